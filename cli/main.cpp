// hakubeta-render: the pictures of a caption project without a window.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QStringList>
#include <atomic>

#include "cli/RenderCommand.h"
#include "cli/StopSignals.h"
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

  HandleStopSignals(stopRequested);

  // The main thread reads the project; the workers draw with rasterisers of their own. Fonts
  // are looked up when the first text is measured.
  QtTextRasterizer rasterizer;
  InstallTextRasterizer(&rasterizer);
  const int status = RunRenderCommand(QGuiApplication::arguments(), stopRequested);
  InstallTextRasterizer(nullptr);
  return status;
}
