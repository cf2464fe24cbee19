#pragma once

#include <QByteArray>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Runs the built hakubeta-render as a user would, with no display: QT_QPA_PLATFORM and
// DISPLAY are removed from its environment, so it must find its offscreen platform itself.
struct ProgramRun {
  int Status = -1;
  QString Out;
  QString Err;
};

// What else a run is given: a working folder, variables added to the environment, bytes on
// its standard input.
struct ProgramInput {
  QString Folder;
  QStringList Environment;  // "NAME=value"
  QByteArray Stdin;
};

// Prepares the process to run hakubeta-render (or another program, such as a shell that
// starts it) with the input's folder and environment; the caller starts it.
inline void SetUpRenderProcess(QProcess& process, const ProgramInput& input) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
  environment.remove(QStringLiteral("DISPLAY"));
  environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
  // A job array's index in the test's own environment must not pick a shard.
  for (const char* name : {"JOB_COMPLETION_INDEX", "SLURM_ARRAY_TASK_ID", "SLURM_ARRAY_TASK_MIN",
                           "SLURM_ARRAY_TASK_COUNT", "SLURM_ARRAY_TASK_STEP"}) {
    environment.remove(QString::fromLatin1(name));
  }
  for (const QString& variable : input.Environment) {
    const qsizetype equals = variable.indexOf(QLatin1Char('='));
    environment.insert(variable.left(equals), variable.mid(equals + 1));
  }
  process.setProcessEnvironment(environment);
  if (!input.Folder.isEmpty()) process.setWorkingDirectory(input.Folder);
}

// Waits for a started run and collects what it printed.
inline ProgramRun FinishRenderProgram(QProcess& process) {
  ProgramRun run;
  if (!process.waitForFinished(120000)) {
    process.kill();
    process.waitForFinished();
    run.Err = QStringLiteral("did not finish");
    return run;
  }
  run.Status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.Out = QString::fromUtf8(process.readAllStandardOutput());
  run.Err = QString::fromUtf8(process.readAllStandardError());
  return run;
}

inline ProgramRun RunRenderProgram(const QStringList& arguments, const ProgramInput& input) {
  QProcess process;
  SetUpRenderProcess(process, input);
  process.start(QStringLiteral(HAKUBETA_RENDER), arguments);
  if (process.waitForStarted()) {
    if (!input.Stdin.isEmpty()) process.write(input.Stdin);
    process.closeWriteChannel();
  }
  return FinishRenderProgram(process);
}

// Variables are set in its environment beside (NAME, VALUE).
inline ProgramRun RunRenderProgram(const QStringList& arguments, const QString& folder = {},
                                   const QList<QPair<QString, QString>>& variables = {}) {
  ProgramInput input{folder, {}, {}};
  for (const auto& [name, value] : variables) input.Environment << name + QLatin1Char('=') + value;
  return RunRenderProgram(arguments, input);
}

// Every file and folder under a folder, hidden ones included, relative and sorted: what a
// run left behind.
inline QStringList EverythingUnder(const QString& folder) {
  QStringList names;
  QDir dir(folder);
  for (const QString& name :
       dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)) {
    names << name;
    // Joined by hand: QDir::filePath takes a name that starts with ":" for a resource.
    const QString path = folder + QLatin1Char('/') + name;
    if (QFileInfo(path).isDir()) {
      for (const QString& inner : EverythingUnder(path)) {
        names << name + QLatin1Char('/') + inner;
      }
    }
  }
  return names;
}
