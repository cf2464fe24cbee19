// Japanese throughout: the toolkit's own texts in the colour and file dialogs, and the font
// lists with the Windows Japanese names drawn by their installed stand-ins.
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QtTest>

#include "app/dialogs/Dialogs.h"
#include "app/tests/AppTestMain.h"
#include "app/tests/AppWindows.h"
#include "app/tests/TestDialogs.h"
#include "app/widgets/FontNameBox.h"

namespace {

// findChildren searches all levels and includes hidden widgets, so texts not on screen are
// collected as well. Texts keep their & accelerator marks. Combo box items and tool buttons are
// not gathered.
QStringList Texts(QWidget* dialog) {
  QStringList texts;
  for (const QLabel* label : dialog->findChildren<QLabel*>()) texts << label->text();
  for (const QPushButton* button : dialog->findChildren<QPushButton*>()) texts << button->text();
  return texts;
}

// One character from U+3040 to U+9FFF is enough; the range takes in hiragana, katakana and the
// common kanji. Full-width Latin letters such as Ｍ lie above it and do not count.
bool HasJapanese(const QString& text) {
  for (const QChar c : text) {
    if (c.unicode() >= 0x3040 && c.unicode() <= 0x9FFF) return true;
  }
  return false;
}

}  // namespace

// Opens the real toolkit dialogs for the text checks, and looks at the font boxes both in the main
// window and on their own.
class JapaneseTest : public QObject {
  Q_OBJECT

 private slots:
  void theColourDialogSpeaksJapanese() {
    QStringList texts;
    // Must be set up before PickColor, which does not return while the dialog is open. The
    // callback copies the texts while the widgets exist; reject then ends the dialog, and
    // PickColor returns no colour.
    WhenModalShown<QColorDialog>([&](QColorDialog* dialog) {
      texts = Texts(dialog);
      dialog->reject();
    });
    QVERIFY(!QtUserDialogs().PickColor(0x0000FF));
    // Whole texts are compared, accelerator included. The English must be gone and the Japanese
    // present, so a dialog with missing labels does not pass.
    for (const char* english : {"&Basic colors", "&Custom colors", "Cancel", "&Red:", "&Hue:"}) {
      QVERIFY2(!texts.contains(QString::fromLatin1(english)), english);
    }
    for (const char* japanese : {"基本カラー(&B)", "カスタムカラー(&C)", "キャンセル", "赤(&R):"}) {
      QVERIFY2(texts.contains(QString::fromUtf8(japanese)), qPrintable(texts.join(u'|')));
    }
  }

  void theFileDialogsSpeakJapanese() {
    QStringList texts;
    WhenModalShown<QFileDialog>([&](QFileDialog* dialog) {
      texts = Texts(dialog);
      dialog->reject();
    });
    QVERIFY(!QtUserDialogs().OpenPicture(QString()));
    for (const char* english : {"Look in:", "File &name:", "Files of type:", "Cancel", "&Open"}) {
      QVERIFY2(!texts.contains(QString::fromLatin1(english)), english);
    }
    for (const char* japanese : {"ファイル名(&N):", "ファイルの種類:", "キャンセル"}) {
      QVERIFY2(texts.contains(QString::fromUtf8(japanese)), qPrintable(texts.join(u'|')));
    }
    for (const QString& text : texts) {
      // Every word a user reads: labels and buttons carry Japanese or are empty / symbols.
      bool latinWord = false;
      // ファイル名(&N): has the Latin letter N but Japanese beside it, so it passes. Cancel would fail,
      // while an empty text or a bare symbol has no letter to object to.
      for (const QChar c : text) latinWord |= c.isLetter() && c.unicode() < 0x80;
      QVERIFY2(!latinWord || HasJapanese(text), qPrintable(text));
    }
  }

  void theFontListsStartOnTheWindowsGothicDrawnByItsStandIn() {
    TestDialogs dialogs;
    QTemporaryDir folder;
    // The settings file lies in a new, empty folder, so the lists show their starting choice and
    // not a saved one.
    AppWindows app(folder.filePath(QStringLiteral("hakubeta.ini")));
    for (QComboBox* list :
         {Named<QComboBox>(*app.Main, "cbFontName"), Named<QComboBox>(*app.Main, "cbFontName2")}) {
      auto* box = qobject_cast<FontNameBox*>(list);
      QVERIFY(box != nullptr);
      QCOMPARE(box->currentText(), QStringLiteral("ＭＳ Ｐゴシック"));
      QCOMPARE(box->StandInAt(box->currentIndex()), QStringLiteral("IPAPGothic"));
      QVERIFY(box->ShownTextAt(box->currentIndex()).contains(QStringLiteral("IPAPGothic")));
    }
  }

  void theFontListNamesEveryFamilyOnceWithTheJapaneseFirst() {
    FontNameBox box;
    box.Fill(QString());
    // An empty name selects nothing, not the first family.
    QCOMPARE(box.currentIndex(), -1);
    QSet<QString> seen;
    int firstOther = -1;
    int lastJapanese = -1;
    const QStringList japanese = QFontDatabase::families(QFontDatabase::Japanese);
    for (int i = 0; i < box.count(); ++i) {
      const QString name = box.itemText(i);
      QVERIFY2(!name.contains(u'['), qPrintable(name));  // no foundry tags
      QVERIFY2(!seen.contains(name), qPrintable(name));  // each family once
      seen.insert(name);
      const bool isJapanese = japanese.contains(name) || !box.StandInAt(i).isEmpty();
      if (isJapanese) lastJapanese = i;
      if (!isJapanese && firstOther < 0) firstOther = i;
    }
    QVERIFY(lastJapanese >= 0);
    // With the last Japanese name at 5, the first other one may come at 6 but not at 4. firstOther
    // stays -1 when every family is Japanese.
    QVERIFY(firstOther < 0 || lastJapanese < firstOther);
    // Every Japanese Windows name that has a stand-in here is listed under that name.
    for (const char* name : {"ＭＳ Ｐゴシック", "ＭＳ ゴシック", "ＭＳ 明朝", "ＭＳ Ｐ明朝"}) {
      QVERIFY2(box.findText(QString::fromUtf8(name)) >= 0, name);
    }
    // An installed family draws as itself.
    QVERIFY(box.StandInAt(box.findText(QStringLiteral("IPAGothic"))).isEmpty());
  }
};

HB_APP_TEST_MAIN(JapaneseTest)
#include "japanese_test.moc"
