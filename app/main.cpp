#include <QApplication>
#include <QCommandLineParser>
#include <QFont>
#include <QFontDatabase>
#include <QTextStream>
#include <cstdlib>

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
// they work anywhere); otherwise the files named. Every text is the program's own Japanese:
// Qt's own option texts would be English before its translations are loaded.
QStringList ParseCommandLine(int argc, char** argv) {
  QCoreApplication probe(argc, argv);
  QCommandLineParser parser;
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral("この説明を表示して終了します"));
  const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                   QStringLiteral("版を表示して終了します"));
  parser.addOption(help);
  parser.addOption(version);
  const QString file = QStringLiteral("FILE");
  const QString fileText = QStringLiteral(
      "開くプロジェクト (.hbproj) または画像 (.jpg .jpeg .bmp .png .webp .heic "
      ".heif .avif)");
  parser.addPositionalArgument(file, fileText, QStringLiteral("[FILE]"));
  QTextStream out(stdout);
  QTextStream err(stderr);
  if (!parser.parse(probe.arguments())) {
    const QStringList unknown = parser.unknownOptionNames();
    err << (unknown.isEmpty() ? QStringLiteral("コマンドラインを読めません")
                              : QStringLiteral("知らないオプションです: ") + unknown.join(u' '))
        << QStringLiteral("\n（hakubeta --help で使い方を表示します）\n");
    err.flush();
    std::exit(2);
  }
  if (parser.isSet(version)) {
    out << QStringLiteral("hakubeta ") << QStringLiteral(HB_VERSION) << '\n';
    out.flush();
    std::exit(0);
  }
  if (parser.isSet(help)) {
    out << QStringLiteral("使い方: hakubeta [オプション] [FILE]\n") << kApplicationTitle
        << QStringLiteral("\n\nオプション:\n  -h, --help     ") << help.description()
        << QStringLiteral("\n  -v, --version  ") << version.description()
        << QStringLiteral("\n\n引数:\n  ") << file << QStringLiteral("           ") << fileText
        << '\n';
    out.flush();
    std::exit(0);
  }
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
    mainWindow.OpenAtStart(files);
    result = app.exec();
  }
  InstallTextRasterizer(nullptr);
  return result;
}
