#pragma once

// What the application's Qt Test executables share: a main that sets up the program's
// surroundings, and a way to answer a real modal dialog from inside its own event loop.

#include <QApplication>
#include <QDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include "app/AppGlobals.h"
#include "platform/QtTextRasterizer.h"
#include "render/TextRasterizer.h"

// Runs the test object on the offscreen platform (unless another one is asked for, e.g. xcb
// under Xvfb), with the program's Japanese font and the Qt text rasteriser, as main() does.
// Recovery copies go to a state folder of the test's own.
#define HB_APP_TEST_MAIN(TestObject)                      \
  int main(int argc, char** argv) {                       \
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) { \
      qputenv("QT_QPA_PLATFORM", "offscreen");            \
    }                                                     \
    QTemporaryDir stateHome;                              \
    qputenv("XDG_STATE_HOME", stateHome.path().toUtf8()); \
    QApplication app(argc, argv);                         \
    UseJapaneseApplicationFont();                         \
    QtTextRasterizer rasterizer;                          \
    InstallTextRasterizer(&rasterizer);                   \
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
