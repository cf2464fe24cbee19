#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <memory>

#include "app/AppGlobals.h"
#include "app/JapaneseTranslations.h"
#include "app/MainWindow.h"
#include "app/PreviewWindow.h"
#include "platform/QtTextRasterizer.h"
#include "render/TextRasterizer.h"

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

}  // namespace

int main(int argc, char** argv) {
  Application app(argc, argv);
  app.setApplicationName(QStringLiteral("hakubeta"));
  InstallJapaneseTranslations();
  UseJapaneseApplicationFont();

  QtTextRasterizer rasterizer;
  InstallTextRasterizer(&rasterizer);

  int result = 0;
  {
    auto mainWindow = std::make_unique<MainWindow>();
    auto previewWindow = std::make_unique<PreviewWindow>(*mainWindow);
    mainWindow->StartUp(*previewWindow);
    mainWindow->show();
    result = app.exec();
    // The preview window, created last, goes first: it owns what the main window refers to.
    previewWindow.reset();
    mainWindow.reset();
  }
  InstallTextRasterizer(nullptr);
  return result;
}
