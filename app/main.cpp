#include <QApplication>
#include <QCommandLineParser>
#include <QFont>
#include <QFontDatabase>

#include "app/GuardedActions.h"
#include "app/JapaneseUi.h"
#include "app/MainWindow.h"
#include "app/document/CaptionDocument.h"
#include "app/document/WorkHistory.h"
#include "app/preview/PreviewWindow.h"
#include "app/project/ProjectCommands.h"
#include "platform/QtTextRasterizer.h"
#include "render/TextRasterizer.h"
#include "settings/SettingsFile.h"

namespace {

// An exception that reaches the event loop is shown in the standard error box; the action
// it came from ends and the program goes on.
class Application : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
      ShowExceptionBox(error);
    } catch (...) {
      ShowExceptionBox(std::runtime_error("unexpected error"));
    }
    return false;
  }
};

// The command line: --help and --version print and end the program (without a display, so
// they work anywhere); otherwise the files named.
QStringList ParseCommandLine(int argc, char** argv) {
  QCoreApplication probe(argc, argv);
  probe.setApplicationName(QStringLiteral("hakubeta"));
  probe.setApplicationVersion(QStringLiteral(HB_VERSION));
  QCommandLineParser parser;
  parser.setApplicationDescription(kApplicationTitle);
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument(
      QStringLiteral("FILE"),
      QStringLiteral("開くプロジェクト (.hbproj) または画像 (.jpg .jpeg .bmp .png)"),
      QStringLiteral("[FILE]"));
  parser.process(probe);
  return parser.positionalArguments();
}

}  // namespace

int main(int argc, char** argv) {
  const QStringList files = ParseCommandLine(argc, argv);
  Application app(argc, argv);
  app.setApplicationName(QStringLiteral("hakubeta"));
  InstallJapaneseTranslations();
  app.setApplicationVersion(QStringLiteral(HB_VERSION));
  UseJapaneseApplicationFont();

  QtTextRasterizer rasterizer;
  InstallTextRasterizer(&rasterizer);

  int result = 0;
  {
    // The settings file and the work first; both windows show and change them.
    SettingsFile settings;
    CaptionDocument document;
    WorkHistory history(document);
    MainWindow mainWindow(document, history, settings);
    PreviewWindow previewWindow(document);
    mainWindow.StartUp(previewWindow);
    mainWindow.show();
    // Work a crashed run left behind is offered first, then the file asked for, opened as a
    // dropped one opens.
    mainWindow.Projects->OfferRecovery();
    if (!files.isEmpty()) previewWindow.FilesDropped({files.front()});
    result = app.exec();
  }
  InstallTextRasterizer(nullptr);
  return result;
}
