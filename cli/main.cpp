// hakubeta-render: the pictures of a caption project without a window.
#include <signal.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QStringList>
#include <atomic>

#include "cli/RenderCommand.h"
#include "platform/QtTextRasterizer.h"
#include "render/TextRasterizer.h"

namespace {

std::atomic<bool> stopRequested{false};

// Standard error is where the user reads the program's own messages: Qt's notice that it
// made up a runtime folder for the offscreen platform is no news to them.
QtMessageHandler qtHandler = nullptr;
void FilterQtMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtWarningMsg && text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR"))) {
    return;
  }
  qtHandler(type, context, text);
}

// An interrupt, a hang-up or a termination request lets the rows being drawn finish (so no
// half-written file is left) and hands out no more; a second one ends the program at once
// (the handler is reset as it runs).
void OnStopSignal(int) { stopRequested.store(true); }

// A signal the program was started with ignored stays ignored: "nohup" ignores the hang-up
// and a shell ignores the interrupt for a job in the background, and both mean it.
void HandleStopSignals() {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction inherited {};
    if (::sigaction(signal, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    ::sigaction(signal, &action, nullptr);
  }
}

// --help, --version and a mistaken command line: no fonts, no platform, Qt's core alone.
int RunWithoutPictures(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("hakubeta-render"));
  QCoreApplication::setApplicationVersion(QStringLiteral(HAKUBETA_VERSION));
  return RunRenderCommand(QCoreApplication::arguments(), stopRequested);
}

}  // namespace

int main(int argc, char** argv) {
  {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    if (!RenderDrawsPictures(arguments)) return RunWithoutPictures(argc, argv);
  }
  // No display is needed: Qt draws text on its offscreen platform unless told otherwise.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qtHandler = qInstallMessageHandler(FilterQtMessages);
  QGuiApplication app(argc, argv);
  QGuiApplication::setApplicationName(QStringLiteral("hakubeta-render"));
  QGuiApplication::setApplicationVersion(QStringLiteral(HAKUBETA_VERSION));

  HandleStopSignals();

  // The main thread reads the project; the workers draw with rasterisers of their own. Fonts
  // are looked up when the first text is measured.
  QtTextRasterizer rasterizer;
  InstallTextRasterizer(&rasterizer);
  const int status = RunRenderCommand(QGuiApplication::arguments(), stopRequested);
  InstallTextRasterizer(nullptr);
  return status;
}
