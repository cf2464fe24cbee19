#pragma once

// Qt's own texts in Japanese: the colour and file dialogs, standard buttons, context menus
// of the editors and the toolkit's error messages (pictures that cannot be read, ...).
// Loads Qt's Japanese catalogue (qtbase_ja.qm, Debian package qt6-translations-l10n) and
// makes Japanese the default locale, whatever the desktop's language. Returns false when
// the catalogue is not installed; the program then runs with the toolkit's English texts.
// Call once, after the application object exists.
bool InstallJapaneseTranslations();
