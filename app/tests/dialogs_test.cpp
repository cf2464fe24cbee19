// The message boxes and dialogs: what ShowError and ConfirmDeclined make of the answers,
// and the real boxes and dialogs answered from inside their own event loops.
#include "app/dialogs/Dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "app/tests/AppTestMain.h"
#include "app/tests/TestDialogs.h"

// Checks the application's message boxes and dialogs at two levels. Some tests create a
// TestDialogs, feed it an answer and read back what ShowError or ConfirmDeclined asked of it. The
// others let a real Qt box or dialog open: they first hand WhenModalShown a callback, then make
// the call that blocks, and the callback copies what it sees into locals and ends the dialog so
// that the call can return. Assertions on the look and the result therefore come after the
// blocking call. Table-driven tests pair a _data slot, which fills the rows, with the slot of the
// same name that runs once per row.
Q_DECLARE_METATYPE(ModalAnswer)

namespace {

// What a shown message box looked like.
struct SeenBox {
  QString Caption;
  QString Text;
  QMessageBox::Icon Icon = QMessageBox::NoIcon;
  QStringList Buttons;
  // Label of the button holding the focus; stays empty when the focus is on something other than a
  // button.
  QString Focused;
};

// Copies the values out instead of keeping the pointer, because the tests compare them after the
// modal call has returned.
SeenBox Look(QMessageBox* box) {
  SeenBox seen;
  seen.Caption = box->windowTitle();
  seen.Text = box->text();
  seen.Icon = box->icon();
  for (QAbstractButton* button : box->buttons()) seen.Buttons << button->text();
  // The cast gives null both when nothing has the focus and when the focused widget is no button,
  // so one test covers both.
  if (auto* focused = qobject_cast<QAbstractButton*>(box->focusWidget())) {
    seen.Focused = focused->text();
  }
  return seen;
}

// Matches the whole label, including the "&" that marks the shortcut key, so "はい" alone would not
// find "はい(&Y)". Gives null when no button matches.
QAbstractButton* ButtonNamed(QMessageBox* box, const QString& text) {
  for (QAbstractButton* button : box->buttons()) {
    if (button->text() == text) return button;
  }
  return nullptr;
}

// How the user ends a box.
enum class UserAction { ClickYes, ClickNo, Escape, Enter, CloseTitleBar };

// Keys go to the focused widget rather than to the box, as they would for a real user. The result
// of Enter thus depends on which button was given the focus.
void Perform(QMessageBox* box, UserAction action) {
  switch (action) {
    case UserAction::ClickYes:
      QTest::mouseClick(ButtonNamed(box, QStringLiteral("はい(&Y)")), Qt::LeftButton);
      break;
    case UserAction::ClickNo:
      QTest::mouseClick(ButtonNamed(box, QStringLiteral("いいえ(&N)")), Qt::LeftButton);
      break;
    case UserAction::Escape:
      QTest::keyClick(box->focusWidget(), Qt::Key_Escape);
      break;
    case UserAction::Enter:
      QTest::keyClick(box->focusWidget(), Qt::Key_Return);
      break;
    case UserAction::CloseTitleBar:
      box->close();  // what the window manager's close button asks for
      break;
  }
}

}  // namespace

// Has to stand outside the unnamed namespace, since the macro specialises a Qt template at global
// scope. QFETCH and addColumn need it to carry UserAction in a table.
Q_DECLARE_METATYPE(UserAction)

class DialogsTest : public QObject {
  Q_OBJECT

 private slots:
  // ConfirmDeclined over the answers a user can give.
  void confirmDeclined_data() {
    // Each row below must stream its values in the order of these columns and with exactly these
    // types; QFETCH looks them up by name.
    QTest::addColumn<bool>("quiet");
    QTest::addColumn<bool>("defaultNo");
    QTest::addColumn<bool>("invert");
    QTest::addColumn<ModalAnswer>("answer");
    QTest::addColumn<bool>("declined");
    QTest::addColumn<bool>("asked");
    using A = ModalAnswer;
    // The rows follow one rule: when not quiet, the result is declined if (answer is Yes) equals
    // invert. Here Yes is true and invert is false, so nothing is declined.
    QTest::newRow("yes") << false << false << false << A::Yes << false << true;
    QTest::newRow("no") << false << false << false << A::No << true << true;
    QTest::newRow("closed") << false << false << false << A::Cancel << true << true;
    // The No is supplied but must not be used: quiet means no question and no refusal.
    QTest::newRow("quiet") << true << false << false << A::No << false << false;
    // Inversion applies to a given answer only, so a quiet call is still not declined.
    QTest::newRow("quiet, inverted") << true << false << true << A::No << false << false;
    QTest::newRow("quiet, default no") << true << true << false << A::No << false << false;
    QTest::newRow("inverted yes") << false << false << true << A::Yes << true << true;
    QTest::newRow("inverted no") << false << false << true << A::No << false << true;
    // Closing counts as "not Yes", which under inversion means not declined, the same as No.
    QTest::newRow("inverted close") << false << false << true << A::Cancel << false << true;
    QTest::newRow("default no, yes") << false << true << false << A::Yes << false << true;
    QTest::newRow("default no, no") << false << true << false << A::No << true << true;
    QTest::newRow("default no, inverted no") << false << true << true << A::No << false << true;
  }

  void confirmDeclined() {
    QFETCH(bool, quiet);
    QFETCH(bool, defaultNo);
    QFETCH(bool, invert);
    QFETCH(ModalAnswer, answer);
    QFETCH(bool, declined);
    QFETCH(bool, asked);
    TestDialogs dialogs;
    dialogs.YesNoAnswers = {answer};
    QCOMPARE(ConfirmDeclined(QStringLiteral("新規作成をします"), quiet, defaultNo, invert),
             declined);
    // QCOMPARE wants the same type on both sides, hence the explicit size_t for the expected
    // count.
    QCOMPARE(dialogs.Questions.size(), size_t{asked ? 1u : 0u});
    if (asked) {
      QCOMPARE(dialogs.Questions[0].Message, QStringLiteral("新規作成をします"));
      // The focus request follows defaultNo alone; the last row has invert set as well and still
      // expects FocusNo to be true.
      QCOMPARE(dialogs.Questions[0].FocusNo, defaultNo);
    }
  }

  void showError() {
    TestDialogs dialogs;
    ShowError(QStringLiteral("文字列を選択してください"), true);
    QVERIFY(dialogs.Errors.isEmpty());
    ShowError(QStringLiteral("文字列を選択してください"));
    // Comparing the whole list shows that only the second, non-silent call was recorded.
    QCOMPARE(dialogs.Errors, QStringList{QStringLiteral("文字列を選択してください")});
  }

  // The real confirmation box: its look, and the answer of each way of ending it.
  void confirmationBox_data() {
    QTest::addColumn<bool>("defaultNo");
    QTest::addColumn<UserAction>("action");
    QTest::addColumn<ModalAnswer>("answer");
    using U = UserAction;
    using A = ModalAnswer;
    QTest::newRow("yes clicked") << false << U::ClickYes << A::Yes;
    QTest::newRow("no clicked") << false << U::ClickNo << A::No;
    QTest::newRow("escape") << false << U::Escape << A::No;
    // The title bar gives Cancel where Escape gives No, so the box keeps the two apart even though
    // ConfirmDeclined treats them alike.
    QTest::newRow("title bar") << false << U::CloseTitleBar << A::Cancel;
    // Enter presses the focused button: Yes here, No in the next row where defaultNo moves the
    // focus.
    QTest::newRow("enter") << false << U::Enter << A::Yes;
    QTest::newRow("default no, enter") << true << U::Enter << A::No;
    QTest::newRow("default no, escape") << true << U::Escape << A::No;
    QTest::newRow("default no, title bar") << true << U::CloseTitleBar << A::Cancel;
    QTest::newRow("default no, yes clicked") << true << U::ClickYes << A::Yes;
  }

  void confirmationBox() {
    QFETCH(bool, defaultNo);
    QFETCH(UserAction, action);
    QFETCH(ModalAnswer, answer);
    SeenBox seen;
    bool shown = false;
    // Must be set up before the box opens, because the call that opens it does not return until
    // this callback has ended it. Capturing by reference works since the locals outlive that call.
    WhenModalShown<QMessageBox>([&](QMessageBox* box) {
      shown = true;
      // Look has to come before Perform, which ends the box.
      seen = Look(box);
      Perform(box, action);
    });
    const QString message = QStringLiteral("登録した文字列を削除します\r\n\r\n[サンプル]");
    // Covers two ways in: the free function for the default-No case, and YesNoBox called directly
    // with its focus flag off.
    const ModalAnswer given =
        defaultNo ? AskYesNoDefaultNo(message) : QtUserDialogs().YesNoBox(message, false);
    // Checked first, so that a box that did not appear is reported as such and not as a wrong
    // caption.
    QVERIFY(shown);
    QCOMPARE(given, answer);
    QCOMPARE(seen.Caption, QStringLiteral("確認"));
    QCOMPARE(seen.Text, message);
    QCOMPARE(seen.Icon, QMessageBox::Question);
    // The count together with the two contains checks pins the set of buttons but not their order,
    // which Qt varies with the platform style.
    QCOMPARE(seen.Buttons.size(), 2);
    QVERIFY(seen.Buttons.contains(QStringLiteral("はい(&Y)")));
    QVERIFY(seen.Buttons.contains(QStringLiteral("いいえ(&N)")));
    QCOMPARE(seen.Focused, defaultNo ? QStringLiteral("いいえ(&N)") : QStringLiteral("はい(&Y)"));
  }

  // ConfirmDeclined with the real box: Escape and the title bar both decline.
  void confirmDeclinedWithTheRealBox_data() {
    QTest::addColumn<UserAction>("action");
    QTest::addColumn<bool>("declined");
    QTest::newRow("escape") << UserAction::Escape << true;
    QTest::newRow("title bar") << UserAction::CloseTitleBar << true;
    QTest::newRow("yes") << UserAction::ClickYes << false;
    QTest::newRow("no") << UserAction::ClickNo << true;
  }

  void confirmDeclinedWithTheRealBox() {
    QFETCH(UserAction, action);
    QFETCH(bool, declined);
    WhenModalShown<QMessageBox>([&](QMessageBox* box) { Perform(box, action); });
    QCOMPARE(ConfirmDeclined(QStringLiteral("新規作成をします")), declined);
    // No modal widget may be left open once the answer is in.
    QVERIFY(QApplication::activeModalWidget() == nullptr);
  }

  // The question before saving over a project file that changed on disk.
  void changedOnDiskBox_data() {
    QTest::addColumn<QString>("button");  // empty: Escape; "x": the title bar
    // Held as int because ChangedOnDiskAnswer is not declared as a metatype here; both sides are
    // cast for the comparison.
    QTest::addColumn<int>("answer");
    QTest::newRow("overwrite") << QStringLiteral("上書き(&O)")
                               << int(ChangedOnDiskAnswer::Overwrite);
    QTest::newRow("save as") << QStringLiteral("別名で保存(&A)")
                             << int(ChangedOnDiskAnswer::SaveAs);
    QTest::newRow("cancel") << QStringLiteral("キャンセル") << int(ChangedOnDiskAnswer::Cancel);
    QTest::newRow("escape") << QString() << int(ChangedOnDiskAnswer::Cancel);
    QTest::newRow("title bar") << QStringLiteral("x") << int(ChangedOnDiskAnswer::Cancel);
  }

  void changedOnDiskBox() {
    QFETCH(QString, button);
    QFETCH(int, answer);
    SeenBox seen;
    WhenModalShown<QMessageBox>([&](QMessageBox* box) {
      seen = Look(box);
      if (button.isEmpty()) {
        QTest::keyClick(box->focusWidget(), Qt::Key_Escape);
      } else if (button == QStringLiteral("x")) {
        box->close();
      } else {
        QTest::mouseClick(ButtonNamed(box, button), Qt::LeftButton);
      }
    });
    const QString path = QStringLiteral("/作業/見出し.hbproj");
    QCOMPARE(int(QtUserDialogs().AskChangedOnDisk(path)), answer);
    QCOMPARE(seen.Caption, QStringLiteral("確認"));
    QCOMPARE(seen.Text, ChangedOnDiskMessage(path));
    // Checks the path on its own, since the line above only compares the box with the helper that
    // builds the message.
    QVERIFY(seen.Text.endsWith(QStringLiteral("[/作業/見出し.hbproj]")));
    QCOMPARE(seen.Buttons.size(), 3);
    for (const QString& text : {QStringLiteral("上書き(&O)"), QStringLiteral("別名で保存(&A)"),
                                QStringLiteral("キャンセル")}) {
      QVERIFY2(seen.Buttons.contains(text), qPrintable(text));
    }
    // With the focus here, a plain Enter saves under another name and leaves the changed file
    // alone.
    QCOMPARE(seen.Focused, QStringLiteral("別名で保存(&A)"));
  }

  void errorBox() {
    SeenBox seen;
    WhenModalShown<QMessageBox>([&](QMessageBox* box) {
      seen = Look(box);
      QTest::keyClick(box->focusWidget(), Qt::Key_Return);
    });
    ShowError(QStringLiteral("文字列を選択してください"));
    QCOMPARE(seen.Caption, QStringLiteral("エラー"));
    QCOMPARE(seen.Text, QStringLiteral("文字列を選択してください"));
    QCOMPARE(seen.Icon, QMessageBox::Critical);
    QCOMPARE(seen.Buttons, QStringList{QStringLiteral("OK")});
    QCOMPARE(seen.Focused, QStringLiteral("OK"));
  }

  void infoBox() {
    SeenBox seen;
    WhenModalShown<QMessageBox>([&](QMessageBox* box) {
      seen = Look(box);
      // Escape works although there is no cancel button: QMessageBox lets a lone button answer it.
      QTest::keyClick(box->focusWidget(), Qt::Key_Escape);
    });
    QtUserDialogs().InfoBox(QStringLiteral("ヘッダー画像文字入れ補助ツール Hakubeta 7号"),
                            QStringLiteral("about"));
    QCOMPARE(seen.Caption, QStringLiteral("ヘッダー画像文字入れ補助ツール Hakubeta 7号"));
    QCOMPARE(seen.Icon, QMessageBox::NoIcon);
    QCOMPARE(seen.Buttons, QStringList{QStringLiteral("OK")});
  }

  // Colours cross the dialog as 0x00BBGGRR, red in the low byte.
  void colourDialog() {
    QColor preselected;
    WhenModalShown<QColorDialog>([&](QColorDialog* dialog) {
      preselected = dialog->currentColor();
      dialog->setCurrentColor(QColor(0x12, 0x34, 0x56));
      static_cast<QDialog*>(dialog)->accept();
    });
    // Red 0x12 lands in the low byte, green 0x34 in the middle and blue 0x56 on top, giving
    // 0x00563412.
    QCOMPARE(QtUserDialogs().PickColor(0x00C08040), std::optional<ColorValue>(0x00563412));
    // The opposite direction: 0x00C08040 splits into red 0x40, green 0x80 and blue 0xC0.
    QCOMPARE(preselected, QColor(0x40, 0x80, 0xC0));

    WhenModalShown<QColorDialog>([](QColorDialog* dialog) { dialog->reject(); });
    // A cancelled dialog gives an empty optional, which stays distinct from black, the colour
    // value 0 passed in.
    QCOMPARE(QtUserDialogs().PickColor(0), std::optional<ColorValue>());
  }

  void saveDialog_data() {
    // Numbered from 1, in the order of the filter list checked in saveDialog.
    QTest::addColumn<int>("filter");
    QTest::newRow("JPEG") << 1;
    QTest::newRow("bitmap") << 2;
    QTest::newRow("PNG") << 3;
    QTest::newRow("WebP") << 4;
    QTest::newRow("AVIF") << 5;
  }

  // The name comes back as typed, without an extension added, with the filter's number.
  void saveDialog() {
    QFETCH(int, filter);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QStringList filters;
    // This and the suffix start with values the checks below reject, so those pass only if the
    // callback really read the dialog.
    bool confirmsOverwrite = true;
    QString suffix = QStringLiteral("unset");
    WhenModalShown<QFileDialog>([&](QFileDialog* dialog) {
      filters = dialog->nameFilters();
      confirmsOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
      suffix = dialog->defaultSuffix();
      dialog->setDirectory(folder.path());
      // Turns the number from 1 into a list index: the PNG row, 3, selects filters[2].
      dialog->selectNameFilter(filters.value(filter - 1));
      dialog->selectFile(folder.filePath(QStringLiteral("banner")));
      // QFileDialog makes accept protected, while QDialog has it public. Going through the base
      // class allows the call, and being virtual it still runs the file dialog's own version.
      static_cast<QDialog*>(dialog)->accept();
    });
    const std::optional<IUserDialogs::SaveChoice> choice = QtUserDialogs().SavePicture();
    QCOMPARE(filters, (QStringList{QStringLiteral("JPEG イメージファイル (*.jpg)"),
                                   QStringLiteral("ビットマップ (*.bmp)"),
                                   QStringLiteral("PNG イメージファイル (*.png)"),
                                   QStringLiteral("WebP イメージファイル (*.webp)"),
                                   QStringLiteral("AVIF イメージファイル (*.avif)")}));
    QVERIFY(!confirmsOverwrite);
    QCOMPARE(suffix, QString());
    QVERIFY(choice.has_value());
    QCOMPARE(choice->FileName, folder.filePath(QStringLiteral("banner")));
    QCOMPARE(choice->FilterIndex, filter);

    WhenModalShown<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    QVERIFY(!QtUserDialogs().SavePicture().has_value());
  }

  void openDialog() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString picture = folder.filePath(QStringLiteral("header.jpg"));
    // The file has to exist, as a dialog in ExistingFile mode does not accept a missing name. Its
    // content does not matter here, so it stays empty.
    QFile file(picture);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    QStringList filters;
    // Starts as a mode other than the expected one, so the later check depends on the value read
    // from the dialog.
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    WhenModalShown<QFileDialog>([&](QFileDialog* dialog) {
      filters = dialog->nameFilters();
      mode = dialog->fileMode();
      static_cast<QDialog*>(dialog)->accept();  // the last picture is preselected
    });
    QCOMPARE(QtUserDialogs().OpenPicture(picture), std::optional<QString>(picture));
    QCOMPARE(mode, QFileDialog::ExistingFile);
    // Also guards the indexing below: a failed QCOMPARE leaves the function before filters[3] is
    // reached.
    QCOMPARE(filters.size(), 4);
    for (const QString& pattern : {QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"),
                                   QStringLiteral("*.bmp"), QStringLiteral("*.png")}) {
      // The first filter combines the four patterns; the three after it cover JPEG, bitmap and PNG
      // separately.
      QVERIFY2(filters[0].contains(pattern), qPrintable(pattern));
    }
    QVERIFY(filters[1].contains(QStringLiteral("*.jpg *.jpeg")));
    QVERIFY(filters[2].contains(QStringLiteral("(*.bmp)")));
    QVERIFY(filters[3].contains(QStringLiteral("(*.png)")));

    WhenModalShown<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    QVERIFY(!QtUserDialogs().OpenPicture(QString()).has_value());
  }
};

// The moc include that follows is needed because a Q_OBJECT class defined in a .cpp file has its
// meta-object code compiled in with it; Qt Test finds the private slots through that.
HB_APP_TEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
