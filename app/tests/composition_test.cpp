// The composition aids: nudging with the arrow keys, snapping while dragging, centring, the
// crop overlay and its marks, the contrast column and the style presets.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTableView>
#include <QToolButton>
#include <QUndoStack>
#include <QtTest>

#include "app/composition/CompositionTools.h"
#include "app/document/WorkHistory.h"
#include "app/preview/ImageFrame.h"
#include "app/preview/PreviewZoom.h"
#include "app/tests/AppTestMain.h"
#include "app/tests/AppWindows.h"
#include "app/tests/TestDialogs.h"
#include "app/widgets/ColorPanel.h"
#include "app/widgets/Editor.h"
#include "app/widgets/EntryTableView.h"
#include "app/widgets/ImageView.h"
#include "app/widgets/SpinEdit.h"
#include "composition/EntryBoxes.h"
#include "composition/Snapping.h"
#include "composition/StylePresets.h"
#include "entries/EntryLine.h"
#include "entries/EntryList.h"
#include "platform/Cp932.h"
#include "platform/JpegCodec.h"
#include "settings/SettingsFile.h"

namespace {

void SendMouseWith(QWidget* widget, QEvent::Type type, QPoint pos, Qt::MouseButton button,
                   Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  QMouseEvent event(type, QPointF(pos), QPointF(widget->mapToGlobal(pos)), button, buttons,
                    modifiers);
  QApplication::sendEvent(widget, &event);
}

const QString kWhiteOutline = QStringLiteral("白文字・黒縁取り");
const QString kBlackGlow = QStringLiteral("黒文字・白グロー");

}  // namespace

class CompositionTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<RunningApp> app;

  MainWindow& Main() { return app->Main(); }
  CompositionTools& Tools() { return *Main().Composition; }
  ImageView* Picture() { return app->Preview().Frame->PictureView; }
  TextLayer& Entry(int index) { return app->Entry(index); }
  QString Cell(int row, int column) { return app->Cell(row, column); }
  int Columns() { return Named<QTableView>(Main(), "lvStrs")->model()->columnCount(); }
  QString Header(int column) {
    return Named<QTableView>(Main(), "lvStrs")
        ->model()
        ->headerData(column, Qt::Horizontal)
        .toString();
  }
  void Register(int x, int y) { app->Register(x, y); }
  void SetText(const QString& text) { Named<Editor>(Main(), "edTestStr")->SetWholeText(text); }
  void SelectRow(int row) {
    QTableView* view = Named<QTableView>(Main(), "lvStrs");
    view->selectionModel()->setCurrentIndex(
        view->model()->index(row, 0),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(Picture(), Qt::Key(key), modifiers);
  }
  // A press in the middle of the entry's text picks it (and ends at once).
  void Pick(int index) {
    const PixelBox box = TextBox(Entry(index));
    const QPoint p(box.Left + box.Width / 2, box.Top + box.Height / 2);
    SendMouseWith(Picture(), QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, {});
    SendMouseWith(Picture(), QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, {});
  }
  // Drags the entry by (dx, dy) in one move, holding the modifiers; stops before the release
  // when release is false.
  void Drag(int index, int dx, int dy, Qt::KeyboardModifiers modifiers = {}, bool release = true) {
    const PixelBox box = TextBox(Entry(index));
    const QPoint from(box.Left + box.Width / 2, box.Top + box.Height / 2);
    const QPoint to = from + QPoint(dx, dy);
    SendMouseWith(Picture(), QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton,
                  modifiers);
    SendMouseWith(Picture(), QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, modifiers);
    if (release) {
      SendMouseWith(Picture(), QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton,
                    modifiers);
    }
  }
  void LoadPicture(int width, int height, Pixel pixel) {
    const QString path = app->Path(QStringLiteral("picture.bmp"));
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(pixel));
    QVERIFY(image.save(path));
    Main().LoadBasePicture(path);
  }
  // The panel's style without outline and shadow: white text alone.
  void PlainWhiteText() {
    Named<QCheckBox>(Main(), "cbUseBlur")->setChecked(false);
    for (const FrameCellControls& cell : FrameCellsOf(Main())) cell.Check->setChecked(false);
    Named<ColorPanel>(Main(), "pnFontColor")->SetColor(0xFFFFFF);
    Click(Main(), "btPreview");
  }

 private slots:
  void init() {
    app = std::make_unique<RunningApp>();
    Trigger(Main(), "tbDisplayPreview");
    // The first-run placement puts the preview beside the main window, narrower than the
    // picture; the drags here reach its right end, so the whole picture is shown.
    app->Preview().move(0, 0);
    app->Preview().resize(1000, 400);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
  void cleanup() {
    QVERIFY2(app->Dialogs.Unscripted.isEmpty(), qPrintable(app->Dialogs.Unscripted.join(u',')));
    app.reset();
  }

  // --- Nudge ---

  void arrowKeysMoveThePickedEntryByOneAndShiftArrowsByTen() {
    Register(90, 30);  // at (100, 40)
    Register(290, 30);
    Pick(0);
    QCOMPARE(Tools().TargetEntry(), 0);
    Key(Qt::Key_Right);
    Key(Qt::Key_Right);
    Key(Qt::Key_Up);
    Key(Qt::Key_Down, Qt::ShiftModifier);
    Key(Qt::Key_Left, Qt::ShiftModifier);
    QCOMPARE(Entry(0).PosX, 92);
    QCOMPARE(Entry(0).PosY, 49);
    QCOMPARE(Entry(0).EntryRec.PosX, std::string("92"));
    // The list shows the new place, as after a drag; the other entry stays.
    QCOMPARE(Cell(0, 2), QStringLiteral("92"));
    QCOMPARE(Cell(0, 3), QStringLiteral("49"));
    QCOMPARE(Entry(1).PosX, 300);
    // The picture shows it there.
    EntryList& entries = Main().Document().Entries();
    entries.Draw(nullptr);
    QVERIFY(Picture()->Bitmap() == entries.Composite);

    // The burst is one step of the undo history; the next burst another.
    Tools().EndNudgeBurst();
    Key(Qt::Key_Right);
    Key(Qt::Key_Right);
    QCOMPARE(Entry(0).PosX, 94);
    Main().History().Stack().undo();
    QCOMPARE(Entry(0).PosX, 92);
    QCOMPARE(Entry(0).PosY, 49);
    Main().History().Stack().undo();
    QCOMPARE(Entry(0).PosX, 100);
    QCOMPARE(Entry(0).PosY, 40);
    QCOMPARE(Cell(0, 2), QStringLiteral("100"));
    Main().History().Stack().redo();
    QCOMPARE(Entry(0).PosX, 92);
  }

  void theListsSelectionIsMovedWhenItChangedLast() {
    Register(90, 30);
    Register(290, 30);
    Pick(0);
    SelectRow(1);
    QCOMPARE(Tools().TargetEntry(), 1);
    Key(Qt::Key_Down);
    QCOMPARE(Entry(1).PosY, 41);
    QCOMPARE(Entry(0).PosY, 40);
    // A press that picks nothing leaves nothing to nudge: the keys scroll as before.
    SendMouseWith(Picture(), QEvent::MouseButtonPress, QPoint(840, 145), Qt::LeftButton,
                  Qt::LeftButton, {});
    SendMouseWith(Picture(), QEvent::MouseButtonRelease, QPoint(840, 145), Qt::LeftButton,
                  Qt::NoButton, {});
    QCOMPARE(Tools().TargetEntry(), -1);
    Key(Qt::Key_Down);
    QCOMPARE(Entry(1).PosY, 41);
  }

  // The picked entry is marked on the preview by a dashed box that is never part of the
  // picture; the list's selection and the pick on the picture follow each other.
  void thePickedEntryIsMarkedAndTheListFollows() {
    Register(90, 30);   // entry 0 at (100, 40)
    Register(390, 60);  // entry 1 at (400, 70)
    QTableView* list = Main().findChild<QTableView*>(QStringLiteral("lvStrs"));
    // How many pixels of the shown picture on the box round the entry are not what the
    // picture itself holds there.
    auto marked = [&](int index) {
      const QImage shown = Picture()->grab().toImage();
      const PixelBox b = TextBox(Entry(index));
      const QRect box(b.Left - 2, b.Top - 2, b.Width + 3, b.Height + 3);
      int count = 0;
      for (int x = box.left(); x <= box.right(); ++x) {
        for (const int y : {box.top(), box.bottom()}) {
          const QPoint at = Picture()->ToView(QPointF(x, y)).toPoint();
          const Pixel pixel = Picture()->Bitmap().ScanLine(y)[x];
          if ((shown.pixel(at) & 0xFFFFFF) != (pixel & 0xFFFFFF)) ++count;
        }
      }
      return count;
    };
    // A click on the list's second row marks entry 1.
    const QRect row = list->visualRect(list->model()->index(1, 1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    QCOMPARE(Tools().TargetEntry(), 1);
    QVERIFY(marked(1) > 10);
    QCOMPARE(marked(0), 0);

    // A pick on the picture moves the mark and the list's selection to entry 0; the keys
    // still move it.
    Pick(0);
    QCOMPARE(list->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(list->selectionModel()->selectedRows().front().row(), 0);
    QVERIFY(marked(0) > 10);
    QCOMPARE(marked(1), 0);
    Key(Qt::Key_Right);
    QCOMPARE(Entry(0).PosX, 101);
    QCOMPARE(list->selectionModel()->selectedRows().front().row(), 0);

    // A press on no entry clears both.
    SendMouseWith(Picture(), QEvent::MouseButtonPress, QPoint(840, 145), Qt::LeftButton,
                  Qt::LeftButton, {});
    SendMouseWith(Picture(), QEvent::MouseButtonRelease, QPoint(840, 145), Qt::LeftButton,
                  Qt::NoButton, {});
    QVERIFY(list->selectionModel()->selectedRows().isEmpty());
    QCOMPARE(marked(0), 0);

    // The mark is never part of the picture that is saved.
    Pick(1);
    QVERIFY(marked(1) > 10);
    EntryList& entries = Main().Document().Entries();
    entries.Draw(nullptr);
    QVERIFY(Picture()->Bitmap() == entries.Composite);
  }

  // --- Snapping ---

  void snapsToEachKindOfTarget_data() {
    QTest::addColumn<QString>("target");
    // Held during the drag: Ctrl or Shift drags freely (window managers take Alt+drag for
    // moving the window, so Alt never reaches the program).
    QTest::addColumn<int>("modifiers");
    for (const char* target : {"picture left edge", "picture centre", "picture right edge",
                               "entry left edge", "entry right edge", "entry centre"}) {
      QTest::newRow(target) << QString::fromLatin1(target) << int(Qt::NoModifier);
    }
    QTest::newRow("Ctrl holds it free")
        << QStringLiteral("picture centre") << int(Qt::ControlModifier);
    QTest::newRow("Shift holds it free")
        << QStringLiteral("picture centre") << int(Qt::ShiftModifier);
  }
  void snapsToEachKindOfTarget() {
    QFETCH(QString, target);
    QFETCH(int, modifiers);
    const bool alt = modifiers != Qt::NoModifier;
    // The menu and the tool tip say which keys free the drag.
    for (const QString& text : {Tools().Snapping->text(), Tools().Snapping->toolTip()}) {
      QVERIFY2(text.contains(QStringLiteral("Ctrl")) && text.contains(QStringLiteral("Shift")) &&
                   !text.contains(QStringLiteral("Alt")),
               qPrintable(text));
    }
    Tools().Snapping->setChecked(true);
    SetText(QStringLiteral("AB"));
    Register(90, 0);    // entry 0 at (100, 10), the one dragged
    Register(490, 90);  // entry 1 at (500, 100), a target
    // Snapping lines up the ink (what the eye sees), which lies inset in the entry's box.
    const PixelBox moving = InkBox(Entry(0));
    const PixelBox other = InkBox(Entry(1));
    const int inset = moving.Left - Entry(0).PosX;
    int wanted = 0;
    int guide = 0;
    if (target == QLatin1String("picture left edge")) wanted = guide = 0;
    if (target == QLatin1String("picture centre")) {
      wanted = CentredStart(850, moving.Width);
      guide = 425;
    }
    if (target == QLatin1String("picture right edge")) {
      wanted = 850 - moving.Width;
      guide = 850;
    }
    if (target == QLatin1String("entry left edge")) wanted = guide = other.Left;
    if (target == QLatin1String("entry right edge")) {
      wanted = other.Right() - moving.Width;
      guide = other.Right();
    }
    if (target == QLatin1String("entry centre")) {
      guide = CentreOf(other.Left, other.Width);
      wanted = guide - moving.Width / 2;
    }
    // Dropped 4 pixels right of the target, and only sideways.
    const int dx = wanted + 4 - moving.Left;
    Drag(0, dx, 0, Qt::KeyboardModifiers(modifiers), false);
    if (alt) {
      QCOMPARE(Entry(0).PosX + inset, wanted + 4);
      QVERIFY(Tools().Guides().empty());
    } else {
      QCOMPARE(Entry(0).PosX + inset, wanted);
      bool shown = false;
      for (const SnapGuide& g : Tools().Guides())
        shown = shown || (g.Vertical && g.Position == guide);
      QVERIFY(shown);
    }
    const PixelBox pressed = TextBox(Entry(0));
    const QPoint end = QPoint(pressed.Left + pressed.Width / 2, pressed.Top + pressed.Height / 2);
    SendMouseWith(Picture(), QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton, {});
    QVERIFY(Tools().Guides().empty());
    QCOMPARE(Cell(0, 2), QString::number(Entry(0).PosX));
  }

  // The reach of snapping is 6 pixels of the screen, so fewer picture pixels at a larger zoom.
  void snappingReachesSixScreenPixelsAtEveryZoom_data() {
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("offBy");  // picture pixels right of the picture's centre
    QTest::addColumn<bool>("snaps");
    QTest::newRow("50 %, 8 px (4 on screen)") << 50 << 8 << true;
    QTest::newRow("50 %, 16 px (8 on screen)") << 50 << 16 << false;
    QTest::newRow("100 %, 5 px") << 100 << 5 << true;
    QTest::newRow("100 %, 8 px") << 100 << 8 << false;
    QTest::newRow("200 %, 2 px (4 on screen)") << 200 << 2 << true;
    QTest::newRow("200 %, 5 px (10 on screen)") << 200 << 5 << false;
  }
  void snappingReachesSixScreenPixelsAtEveryZoom() {
    QFETCH(int, percent);
    QFETCH(int, offBy);
    QFETCH(bool, snaps);
    Tools().Snapping->setChecked(true);
    // Wide enough that its edges stay far from the centre line while its centre comes near it.
    SetText(QStringLiteral("ABCDEFGHIJ"));
    Register(90, 30);
    app->Preview().Frame->Zoom->SetPercent(percent);
    QApplication::processEvents();
    const PixelBox moving = InkBox(Entry(0));
    const int wanted = CentredPosition(850, moving.Left, moving.Width, Entry(0).PosX);
    const PixelBox pressed = TextBox(Entry(0));
    const QPointF from(pressed.Left + pressed.Width / 2, pressed.Top + pressed.Height / 2);
    const QPointF to = from + QPointF(wanted + offBy - Entry(0).PosX, 0);
    SendMouseWith(Picture(), QEvent::MouseButtonPress, Picture()->ToView(from).toPoint(),
                  Qt::LeftButton, Qt::LeftButton, {});
    SendMouseWith(Picture(), QEvent::MouseMove, Picture()->ToView(to).toPoint(), Qt::NoButton,
                  Qt::LeftButton, {});
    bool shown = false;
    for (const SnapGuide& g : Tools().Guides()) shown = shown || (g.Vertical && g.Position == 425);
    QCOMPARE(shown, snaps);
    QCOMPARE(Entry(0).PosX == wanted, snaps);
    SendMouseWith(Picture(), QEvent::MouseButtonRelease, Picture()->ToView(to).toPoint(),
                  Qt::LeftButton, Qt::NoButton, {});
  }

  void withoutSnappingADragFollowsTheMouseExactly() {
    SetText(QStringLiteral("AB"));
    Register(90, 0);
    const PixelBox moving = TextBox(Entry(0));
    Drag(0, CentredStart(850, moving.Width) + 3 - moving.Left, 0);
    QCOMPARE(Entry(0).PosX, CentredStart(850, moving.Width) + 3);
  }

  // --- Centring ---

  void centreCommandsPutTheSelectedEntryInTheMiddle() {
    SetText(QStringLiteral("AB"));
    Register(90, 0);
    SelectRow(0);
    const PixelBox box = InkBox(Entry(0));
    const int x = CentredPosition(850, box.Left, box.Width, 100);
    const int y = CentredPosition(150, box.Top, box.Height, 10);
    Tools().CentreHorizontally->trigger();
    QCOMPARE(Entry(0).PosX, x);
    QCOMPARE(Entry(0).PosY, 10);
    Tools().CentreVertically->trigger();
    QCOMPARE(Entry(0).PosY, y);
    QCOMPARE(Cell(0, 2), QString::number(x));
    QCOMPARE(Cell(0, 3), QString::number(y));
  }

  // A font with a tall ascent (Noto Sans CJK) draws its letters low in its line box; centring
  // puts the letters themselves, strokes included, on the picture's centre lines, as the
  // preview shows them.
  void centringPutsTheInkInTheMiddleForATallAscent_data() {
    QTest::addColumn<QString>("font");
    QTest::addColumn<int>("stroke");
    QTest::newRow("Noto Sans CJK JP") << QStringLiteral("Noto Sans CJK JP") << 0;
    QTest::newRow("Noto Sans CJK JP, stroked") << QStringLiteral("Noto Sans CJK JP") << 6;
    QTest::newRow("IPAPGothic") << QStringLiteral("IPAPGothic") << 0;
  }
  void centringPutsTheInkInTheMiddleForATallAscent() {
    QFETCH(QString, font);
    QFETCH(int, stroke);
    LoadPicture(1000, 600, 0xFFFFFF);
    auto* fonts = Named<QComboBox>(Main(), "cbFontName");
    const int listed = fonts->findText(font);
    QVERIFY2(listed >= 0,
             qPrintable(font + QStringLiteral(" is not installed (scripts/deps.txt)")));
    fonts->setCurrentIndex(listed);
    Named<QCheckBox>(Main(), "cbUseBlur")->setChecked(false);
    for (const FrameCellControls& cell : FrameCellsOf(Main())) cell.Check->setChecked(false);
    Named<ColorPanel>(Main(), "pnFontColor")->SetColor(0x000000);
    Named<SpinEdit>(Main(), "seStroke1Width")->setValue(stroke);
    Named<ColorPanel>(Main(), "pnStroke1Color")->SetColor(0x0000FF);
    Named<SpinEdit>(Main(), "seStroke2Width")->setValue(0);
    Named<SpinEdit>(Main(), "seFontSize")->setValue(48);
    SetText(QStringLiteral("夏のセール"));
    Register(20, 20);
    SelectRow(0);
    Tools().CentreHorizontally->trigger();
    Tools().CentreVertically->trigger();
    // The inked pixels of what the preview shows.
    const Surface& shown = Picture()->Bitmap();
    QCOMPARE(shown.Height(), 600);
    int left = shown.Width(), right = -1, top = shown.Height(), bottom = -1;
    for (int y = 0; y < shown.Height(); ++y) {
      for (int x = 0; x < shown.Width(); ++x) {
        if ((shown.ScanLine(y)[x] & 0xFFFFFF) == 0xFFFFFF) continue;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
    QVERIFY(right >= left && bottom >= top);
    // Twice the ink's centre against the picture's side: within one pixel.
    QVERIFY2(std::abs(left + right + 1 - 1000) <= 2,
             qPrintable(QStringLiteral("ink x %1..%2").arg(left).arg(right)));
    QVERIFY2(std::abs(top + bottom + 1 - 600) <= 2,
             qPrintable(QStringLiteral("ink y %1..%2").arg(top).arg(bottom)));
  }

  void centringWithoutASelectionSaysSo() {
    Register(90, 0);
    // 登録 selects the new entry; the user clears the selection.
    Named<QTableView>(Main(), "lvStrs")->clearSelection();
    Tools().CentreHorizontally->trigger();
    QCOMPARE(app->Dialogs.Errors, QStringList{QStringLiteral("文字列を選択してください")});
    QCOMPARE(Entry(0).PosX, 100);
  }

  // --- Crop overlay ---

  void theCropOverlayMarksEntriesInTheShadeAndIsNeverSaved() {
    SetText(QStringLiteral("A"));
    Register(0, 0);  // at (10, 10): every crop of a banner cuts it
    const PixelBox box = TextBox(Entry(0));
    Register(CentredStart(850, box.Width) - 10, 40);  // in the middle: no crop cuts it
    QCOMPARE(Columns(), 4);
    const Surface before = Picture()->Bitmap();
    const QImage plain = Picture()->grab().toImage();

    Tools().CropOverlay->setChecked(true);
    QCOMPARE(Columns(), 5);
    QCOMPARE(Header(4), QStringLiteral("切り抜き"));
    QCOMPARE(Cell(0, 4), QStringLiteral("※ 16:9 4:3 1:1 1.91:1"));
    QCOMPARE(Cell(1, 4), QString());
    // Shown over the picture, never in it: the bitmap that is saved stays as it was.
    QVERIFY(Picture()->Bitmap() == before);
    QVERIFY(Picture()->grab().toImage() != plain);

    // The marks follow a move.
    SelectRow(1);
    for (int i = 0; i < 31; ++i) QTest::keyClick(Picture(), Qt::Key_Left, Qt::ShiftModifier);
    QTRY_COMPARE(Cell(1, 4), QStringLiteral("※ 16:9 4:3 1:1 1.91:1"));

    Tools().CropOverlay->setChecked(false);
    QCOMPARE(Columns(), 4);
  }

  // The switches are in the preview as well: in the menu of its zoom button.
  void thePreviewsZoomMenuHoldsTheSwitches() {
    QMenu* corner = app->Preview().Frame->Zoom->Button()->menu();
    QVERIFY(corner != nullptr);
    const QList<QAction*> items = corner->actions();
    for (QAction* wanted : {Tools().Snapping, Tools().CropOverlay, Tools().ContrastCheck}) {
      QVERIFY2(items.contains(wanted), qPrintable(wanted->text()));
    }
    Tools().CropOverlay->setChecked(false);
    items[items.indexOf(Tools().CropOverlay)]->trigger();
    QVERIFY(Tools().CropOverlay->isChecked());
    QCOMPARE(Columns(), 5);
  }

  void theUsersOwnRatiosComeFromTheSettingsFile() {
    SetText(QStringLiteral("A"));
    Register(590, 40);  // at (600, 50): the common crops cut it, and so will 2:1 (275 .. 574)
    Tools().CropOverlay->setChecked(true);
    QVERIFY(!Cell(0, 4).contains(QStringLiteral("2:1")));
    QVERIFY(Tools().SetUserCropRatios(QStringLiteral("2:1 9:16")));
    QTRY_VERIFY(Cell(0, 4).contains(QStringLiteral(" 2:1 9:16")));
    QCOMPARE(app->Settings().ReadValue(kCropRatiosKey), std::string("2:1 9:16"));

    // A bad item is named and refused; the good ones beside it are kept, a full-width one
    // (what a Japanese keyboard types) in its ASCII form.
    QVERIFY(!Tools().SetUserCropRatios(QStringLiteral("2:1 wide ３：２")));
    QCOMPARE(app->Dialogs.Errors.size(), 1);
    QVERIFY(app->Dialogs.Errors[0].contains(QStringLiteral("wide")));
    QVERIFY(!app->Dialogs.Errors[0].contains(QStringLiteral("2:1")));
    QCOMPARE(app->Settings().ReadValue(kCropRatiosKey), std::string("2:1 3:2"));
    QTRY_VERIFY(Cell(0, 4).endsWith(QStringLiteral(" 2:1 3:2")));
  }

  // The names of the crops never print over each other, and the list's crop column shows
  // its whole cells.
  void theCropNamesAndMarksCanBeRead() {
    SetText(QStringLiteral("A"));
    Register(0, 0);  // every crop cuts it
    QVERIFY(Tools().SetUserCropRatios(QStringLiteral("16:10 2:1")));
    Tools().CropOverlay->trigger();
    QTRY_COMPARE(Cell(0, 4), QStringLiteral("※ 16:9 4:3 1:1 1.91:1 16:10 2:1"));

    for (const int percent : {100, 50, 200}) {
      app->Preview().Frame->Zoom->SetPercent(percent);
      QApplication::processEvents();
      const QImage shown = Picture()->grab().toImage();
      const std::vector<QRectF>& labels = Tools().CropLabels();
      QCOMPARE(labels.size(), size_t{6});
      for (size_t i = 0; i < labels.size(); ++i) {
        for (size_t j = i + 1; j < labels.size(); ++j) {
          QVERIFY2(
              !labels[i].intersects(labels[j]),
              qPrintable(QStringLiteral("%1 % : labels %2 and %3").arg(percent).arg(i).arg(j)));
        }
        // Each name lies on the picture as shown.
        const QRect onScreen = QRectF(Picture()->ToView(labels[i].topLeft()),
                                      Picture()->ToView(labels[i].bottomRight()))
                                   .toAlignedRect()
                                   .intersected(shown.rect());
        QVERIFY2(!onScreen.isEmpty(), qPrintable(QString::number(i)));
      }
    }

    QTableView* view = Main().findChild<QTableView*>(QStringLiteral("lvStrs"));
    QVERIFY(view->columnWidth(4) >= static_cast<QAbstractItemView*>(view)->sizeHintForColumn(4));
    QVERIFY(view->columnWidth(4) >=
            view->fontMetrics().horizontalAdvance(Cell(0, 4)) +
                2 * view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin));
  }

  // --- Contrast ---

  void theContrastColumnWarnsAndFollowsEveryChange() {
    PlainWhiteText();
    Register(90, 30);
    QCOMPARE(Columns(), 4);
    Tools().ContrastCheck->setChecked(true);
    QCOMPARE(Columns(), 5);
    QCOMPARE(Header(4), QStringLiteral("コントラスト"));
    // White on the white default picture.
    QCOMPARE(Cell(0, 4), QStringLiteral("▲ 1.0:1"));

    LoadPicture(850, 150, 0x000000);
    QTRY_COMPARE(Cell(0, 4), QStringLiteral("21.0:1"));
  }

  void theContrastIsCheckedAfterADragNotDuringIt() {
    PlainWhiteText();
    Register(90, 30);
    Tools().ContrastCheck->setChecked(true);
    // Half black, half white: the entry moves from the white half onto the black one.
    const QString path = app->Path(QStringLiteral("halves.bmp"));
    QImage image(850, 150, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < 150; ++y) {
      for (int x = 425; x < 850; ++x) image.setPixel(x, y, qRgb(0, 0, 0));
    }
    QVERIFY(image.save(path));
    Main().LoadBasePicture(path);
    QTRY_COMPARE(Cell(0, 4), QStringLiteral("▲ 1.0:1"));
    Drag(0, 500, 0, {}, false);
    QCoreApplication::processEvents();
    QCOMPARE(Cell(0, 4), QStringLiteral("▲ 1.0:1"));  // not during the drag
    const PixelBox box = TextBox(Entry(0));
    SendMouseWith(Picture(), QEvent::MouseButtonRelease, QPoint(box.Left + 5, box.Top + 5),
                  Qt::LeftButton, Qt::NoButton, {});
    QTRY_COMPARE(Cell(0, 4), QStringLiteral("21.0:1"));
  }

  // --- Presets ---

  void aBuiltInPresetStylesThePanel() {
    Tools().ApplyPresetToPanel(kWhiteOutline);
    QCOMPARE(Named<ColorPanel>(Main(), "pnFontColor")->Color(), ColorValue{0xFFFFFF});
    QVERIFY(!Named<QCheckBox>(Main(), "cbUseBlur")->isChecked());
    for (const FrameCellControls& cell : FrameCellsOf(Main())) {
      QVERIFY(cell.Check->isChecked());
      QCOMPARE(cell.ColorSwatch->Color(), ColorValue{0x000000});
    }
    QCOMPARE(FrameCellsOf(Main())[Up].OfsY->value(), -1);
    QCOMPARE(Main().EditLayer->Frames[RightBottom].OffsetX, 1);

    Tools().ApplyPresetToPanel(kBlackGlow);
    QCOMPARE(Named<ColorPanel>(Main(), "pnFontColor")->Color(), ColorValue{0x000000});
    QVERIFY(Named<QCheckBox>(Main(), "cbUseBlur")->isChecked());
    QCOMPARE(Named<QComboBox>(Main(), "cbBlurStyle")->currentIndex(), 1);
    QVERIFY(!FrameCellsOf(Main())[0].Check->isChecked());
  }

  void aPresetStylesTheSelectedEntryAndKeepsItsTextAndPlace() {
    SetText(QStringLiteral("見出し\r\n二行目"));
    Register(90, 30);
    const EntryRecord before = Entry(0).EntryRec;
    SelectRow(0);
    Tools().ApplyPresetToEntry(kBlackGlow);
    const EntryRecord& after = Entry(0).EntryRec;
    QCOMPARE(after.Text, before.Text);
    QCOMPARE(after.PosX, std::string("100"));
    QCOMPARE(after.PosY, std::string("40"));
    QCOMPARE(after.FontName, before.FontName);
    QCOMPARE(after.FontSize, before.FontSize);
    QCOMPARE(after.FontColor, std::string("clBlack"));
    QCOMPARE(after.BlendStyle, std::string("1"));
    QCOMPARE(Entry(0).BlendStyle, uint8_t{Negative});
    QCOMPARE(Main().Document().Entries().Lines.Get(0), ToLine(after));
    // One step of the undo history.
    Main().History().Stack().undo();
    QCOMPARE(Entry(0).EntryRec, before);
    QCOMPARE(Entry(0).BlendStyle, uint8_t{Multiply});
    Main().History().Stack().redo();
    QCOMPARE(Entry(0).EntryRec.FontColor, std::string("clBlack"));
    SelectRow(0);
    // Nothing selected: the user is told.
    Named<QTableView>(Main(), "lvStrs")->clearSelection();
    Tools().ApplyPresetToEntry(kWhiteOutline);
    QCOMPARE(app->Dialogs.Errors, QStringList{QStringLiteral("文字列を選択してください")});
  }

  void savedRenamedAndDeletedPresetsAreKeptInTheSettingsFile() {
    Named<SpinEdit>(Main(), "seFontSize")->setValue(44);
    QVERIFY(Tools().SavePanelStyle(QStringLiteral("見出し")));
    QVERIFY(Tools().SavePanelStyle(QStringLiteral("小見出し")));
    QVERIFY(Tools().RenamePreset(QStringLiteral("小見出し"), QStringLiteral("本文")));
    // Names that cannot be used are refused with the reason.
    QVERIFY(!Tools().SavePanelStyle(kWhiteOutline));
    QVERIFY(!Tools().RenamePreset(QStringLiteral("本文"), QStringLiteral("見出し")));
    QVERIFY(!Tools().DeletePreset(kBlackGlow));
    QCOMPARE(app->Dialogs.Errors.size(), 3);

    // Through the menus, with the questions answered.
    Tools().AskText = [](const QString&, const QString&, const QString&) {
      return std::optional<QString>(QStringLiteral("三つ目"));
    };
    Tools().SavePreset->trigger();
    app->Dialogs.YesNoAnswers.push_back(ModalAnswer::Yes);
    for (QAction* action : Tools().DeletePresetMenu->actions()) {
      if (action->text() == QStringLiteral("本文")) {
        action->trigger();
        break;
      }
    }
    QCOMPARE(Tools().Presets().All().size(), size_t{5});

    // The settings file written at close holds them, and a new start reads them back.
    const QString iniPath = app->Path(QStringLiteral("hakubeta.ini"));
    Main().close();
    SettingsFile settings(iniPath.toStdString());
    QVERIFY(settings.Load());
    StylePresets read;
    read.Load(settings);
    QCOMPARE(read.All().size(), size_t{5});
    QVERIFY(read.Find(ToCp932(QStringLiteral("見出し"))) != nullptr);
    QVERIFY(read.Find(ToCp932(QStringLiteral("三つ目"))) != nullptr);
    QVERIFY(read.Find(ToCp932(QStringLiteral("本文"))) == nullptr);
    EntryRecord style;
    FromLine(style, read.Find(ToCp932(QStringLiteral("見出し")))->Style);
    QCOMPARE(style.FontSize, std::string("44"));
  }

  // The list's headers as the view shows them, whatever the aids add and take away, and after
  // a start with an aid remembered on.
  void theListsHeadersStayReadableAsColumnsComeAndGo() {
    const QStringList entries = {QStringLiteral("No"), QStringLiteral("文字列"),
                                 QStringLiteral("X位置"), QStringLiteral("Y位置")};
    const QString contrast = QStringLiteral("コントラスト");
    const QString crop = QStringLiteral("切り抜き");
    auto headers = [](MainWindow& window) {
      QStringList shown;
      QTableView* view = window.findChild<QTableView*>(QStringLiteral("lvStrs"));
      for (int c = 0; c < view->model()->columnCount(); ++c) {
        shown << view->horizontalHeader()->model()->headerData(c, Qt::Horizontal).toString();
      }
      return shown;
    };
    QCOMPARE(headers(Main()), entries);
    Tools().ContrastCheck->trigger();
    QCOMPARE(headers(Main()), entries + QStringList{contrast});
    Tools().CropOverlay->trigger();
    QCOMPARE(headers(Main()), (entries + QStringList{contrast, crop}));
    Tools().ContrastCheck->trigger();
    QCOMPARE(headers(Main()), entries + QStringList{crop});
    Tools().CropOverlay->trigger();
    QCOMPARE(headers(Main()), entries);

    // Remembered on, the aid adds its column at the next start.
    Tools().CropOverlay->trigger();
    app->Dialogs.SaveChangesAnswers = {SaveChangesAnswer::Discard};
    QVERIFY(Main().close());
    AppWindows next(app->Path(QStringLiteral("hakubeta.ini")));
    QVERIFY(next.Main->Composition->CropOverlay->isChecked());
    QCOMPARE(headers(*next.Main), entries + QStringList{crop});
    next.Main->Composition->CropOverlay->trigger();
    QCOMPARE(headers(*next.Main), entries);
  }

  void theSwitchesAreKeptInTheSettingsFile() {
    Tools().Snapping->setChecked(true);
    Tools().ContrastCheck->setChecked(true);
    QCOMPARE(app->Settings().ReadValue("Composition.Snapping"), std::string("1"));
    QCOMPARE(app->Settings().ReadValue("Composition.ContrastCheck"), std::string("1"));
    QCOMPARE(app->Settings().ReadValue("Composition.CropOverlay"), std::string());
  }

  // Two copies of the program running at once on one settings file: whichever closes last,
  // the next start has the switch, the ratios and the presets both of them set.
  void twoRunningCopiesKeepEachOthersSettings() {
    AppWindows other(app->Path(QStringLiteral("hakubeta.ini")));
    CompositionTools& otherTools = *other.Main->Composition;

    Tools().CropOverlay->setChecked(true);
    QVERIFY(Tools().SavePanelStyle(QStringLiteral("見出し")));
    QVERIFY(otherTools.SavePanelStyle(QStringLiteral("本文")));
    QVERIFY(otherTools.SetUserCropRatios(QStringLiteral("2:1")));
    // The other copy's list shows this one's preset beside its own.
    QVERIFY(otherTools.Presets().Find(ToCp932(QStringLiteral("見出し"))) != nullptr);

    QVERIFY(Main().close());
    QVERIFY(other.Main->close());

    AppWindows next(app->Path(QStringLiteral("hakubeta.ini")));
    CompositionTools& nextTools = *next.Main->Composition;
    QVERIFY(nextTools.CropOverlay->isChecked());
    QCOMPARE(next.Settings.ReadValue(kCropRatiosKey), std::string("2:1"));
    QVERIFY(nextTools.Presets().Find(ToCp932(QStringLiteral("見出し"))) != nullptr);
    QVERIFY(nextTools.Presets().Find(ToCp932(QStringLiteral("本文"))) != nullptr);
  }
};

HB_APP_TEST_MAIN(CompositionTest)
#include "composition_test.moc"
