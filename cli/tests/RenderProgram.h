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

// variables are set in its environment beside (NAME, VALUE).
inline ProgramRun RunRenderProgram(const QStringList& arguments, const QString& folder = {},
                                   const QList<QPair<QString, QString>>& variables = {}) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
  environment.remove(QStringLiteral("DISPLAY"));
  environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
  for (const char* name : {"JOB_COMPLETION_INDEX", "SLURM_ARRAY_TASK_ID", "SLURM_ARRAY_TASK_MIN",
                           "SLURM_ARRAY_TASK_COUNT"}) {
    environment.remove(QString::fromLatin1(name));
  }
  for (const auto& [name, value] : variables) environment.insert(name, value);
  process.setProcessEnvironment(environment);
  if (!folder.isEmpty()) process.setWorkingDirectory(folder);
  process.start(QStringLiteral(HAKUBETA_RENDER), arguments);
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

// Every file and folder under a folder, hidden ones included, relative and sorted: what a
// run left behind.
inline QStringList EverythingUnder(const QString& folder) {
  QStringList names;
  QDir dir(folder);
  for (const QString& name :
       dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)) {
    names << name;
    if (QFileInfo(dir.filePath(name)).isDir()) {
      for (const QString& inner : EverythingUnder(dir.filePath(name))) {
        names << name + QLatin1Char('/') + inner;
      }
    }
  }
  return names;
}
