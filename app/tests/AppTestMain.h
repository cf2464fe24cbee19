#pragma once

// What the application's Qt Test executables share: a main that sets up the program's
// surroundings, and a way to answer a real modal dialog from inside its own event loop.

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include "app/JapaneseUi.h"
#include "app/MainWindow.h"
#include "app/preview/ImageFrame.h"
#include "platform/QtTextRasterizer.h"
#include "render/TextRasterizer.h"

// The offscreen platform with one screen of width x height (device-independent pixels) at
// the device pixel ratio, unless another platform is asked for (e.g. xcb under Xvfb). The
// offscreen platform's own screen, 800 x 800, is narrower than a common desktop; the tests
// run on a 1280 x 1024 one unless they say otherwise.
inline void UseOffscreenScreen(int width, int height, double ratio = 1.0) {
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if (!platform.isEmpty() && platform != "offscreen") return;
  static QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("screen.json"));
  QFile config(path);
  if (!config.open(QIODevice::WriteOnly)) return;
  config.write(QStringLiteral("{\"screens\": [{\"name\": \"screen\", \"x\": 0, \"y\": 0, "
                              "\"width\": %1, \"height\": %2, \"logicalDpi\": 96, "
                              "\"dpr\": %3}]}")
                   .arg(width)
                   .arg(height)
                   .arg(ratio)
                   .toUtf8());
  config.close();
  qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(path));
}

#ifndef HB_APP_TEST_SCREEN
#define HB_APP_TEST_SCREEN 1280, 1024
#endif

// The tests look at the pictures right after each change, on any machine (a sanitizer build
// draws several times slower): previews and redraws are never put off for being slow, except
// where a test sets these itself.
inline void DrawAtOnce() {
  MainWindow::SlowPreviewSeconds = 1e9;
  ImageFrame::SlowRedrawSeconds = 1e9;
}

// Runs the test object on the offscreen platform (see UseOffscreenScreen), with Qt's and the
// program's Japanese texts, the program's Japanese font and the Qt text rasteriser, as
// main() does, drawing at once (see DrawAtOnce). Recovery copies go to a state folder of the
// test's own.
#define HB_APP_TEST_MAIN(TestObject)                      \
  int main(int argc, char** argv) {                       \
    UseOffscreenScreen(HB_APP_TEST_SCREEN);               \
    QTemporaryDir stateHome;                              \
    qputenv("XDG_STATE_HOME", stateHome.path().toUtf8()); \
    QApplication app(argc, argv);                         \
    InstallJapaneseTranslations();                        \
    UseJapaneseApplicationFont();                         \
    QtTextRasterizer rasterizer;                          \
    InstallTextRasterizer(&rasterizer);                   \
    DrawAtOnce();                                         \
    int result = 0;                                       \
    {                                                     \
      TestObject test;                                    \
      result = QTest::qExec(&test, argc, argv);           \
    }                                                     \
    InstallTextRasterizer(nullptr);                       \
    return result;                                        \
  }

// Acts on the next modal dialog of type T as soon as it is shown: call this, then the code
// that runs the dialog. The dialog is looked for from the dialog's own event loop, so no
// test waits a fixed time; after about ten seconds without such a dialog the watch ends.
template <class T>
void WhenModalShown(std::function<void(T*)> act) {
  auto* timer = new QTimer;
  timer->setInterval(5);
  auto ticks = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [timer, ticks, act] {
    T* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->isVisible()) {
      if (++*ticks < 2000) return;
    } else {
      act(dialog);
    }
    timer->stop();
    timer->deleteLater();
  });
  timer->start();
}
