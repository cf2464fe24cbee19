/*
 * Shows caught exceptions as error boxes and sets the application font. RunGuarded hands what it
 * catches to ShowExceptionBox, which gets its text from ExceptionMessage.
 */
#include "app/AppGlobals.h"

#include <QApplication>
#include <QFontDatabase>
#include <QStringList>

#include "app/Dialogs.h"
#include "platform/Cp932.h"
#include "support/AppError.h"

QString ExceptionMessage(const std::exception& error) {
  // EAppError texts are code page 932 bytes; decoding them as UTF-8 would garble Japanese.
  if (dynamic_cast<const EAppError*>(&error) != nullptr) return FromCp932(error.what());
  return QString::fromUtf8(error.what());
}

void ShowExceptionBox(const std::exception& error) {
  UserDialogs().ErrorBox(ExceptionMessage(error));
}

void RunGuarded(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& error) {
    ShowExceptionBox(error);
  }
}

void UseJapaneseApplicationFont() {
  static const char* const kFamilies[] = {"IPAPGothic", "IPAGothic", "Noto Sans CJK JP",
                                          "VL PGothic", "TakaoPGothic"};
  const QStringList installed = QFontDatabase::families();
  // The first installed family in list order wins; with none, the font stays unchanged.
  for (const char* family : kFamilies) {
    if (installed.contains(QString::fromUtf8(family))) {
      QFont font(QString::fromUtf8(family));
      font.setPointSize(9);
      QApplication::setFont(font);
      return;
    }
  }
}
