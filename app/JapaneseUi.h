#pragma once

#include <QString>

// The application title; the main window's caption has " - " in it, this one does not.
inline const QString kApplicationTitle =
    QStringLiteral("ヘッダー画像文字入れ補助ツール Hakubeta 7号");

// Qt's own texts in Japanese: the colour and file dialogs, standard buttons, context menus
// of the editors and the toolkit's error messages (pictures that cannot be read, ...).
// Loads Qt's Japanese catalogue (qtbase_ja.qm, Debian package qt6-translations-l10n) and
// makes Japanese the default locale, whatever the desktop's language. Returns false when
// the catalogue is not installed; the program then runs with the toolkit's English texts.
// Call once, after the application object exists.
bool InstallJapaneseTranslations();

// Makes an installed Japanese-capable gothic the application's font (the windows' captions
// and controls are Japanese); keeps the toolkit's font when none is installed.
void UseJapaneseApplicationFont();
