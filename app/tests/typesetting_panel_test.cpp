// The typesetting tab of the style panel, driven as a user drives it: its Japanese labels,
// the preview of a stroke, the entry registered with its typesetting, undo of a change, the
// panel filled from an opened project, and the weights a font offers.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>
#include <cstdlib>
#include <memory>

#include "app/preview/ImageFrame.h"
#include "app/project/ProjectCommands.h"
#include "app/tests/AppTestMain.h"
#include "app/tests/AppWindows.h"
#include "app/tests/ProjectTestHelpers.h"
#include "app/tests/TestDialogs.h"
#include "app/widgets/ColorPanel.h"
#include "app/widgets/Editor.h"
#include "app/widgets/FontNameBox.h"
#include "app/widgets/ImageView.h"
#include "app/widgets/SpinEdit.h"
#include "app/widgets/TypesettingPanel.h"
#include "entries/EntryLine.h"
#include "entries/EntryList.h"
#include "entries/EntryStyle.h"
#include "project/CaptionProject.h"

namespace {

// Pixels of exactly this colour (0x00RRGGBB in memory), the fourth byte aside.
int PixelsOf(const Surface& bitmap, Pixel color) {
  int count = 0;
  for (int y = 0; y < bitmap.Height(); ++y) {
    const Pixel* row = bitmap.ScanLine(y);
    for (int x = 0; x < bitmap.Width(); ++x) count += (row[x] & 0xFFFFFF) == color;
  }
  return count;
}

// Pixels near this colour, within 40 levels in each channel: the colour where a stroke's band
// covers the pixel wholly or nearly.
int PixelsNear(const Surface& bitmap, Pixel color) {
  int count = 0;
  for (int y = 0; y < bitmap.Height(); ++y) {
    const Pixel* row = bitmap.ScanLine(y);
    for (int x = 0; x < bitmap.Width(); ++x) {
      bool near = true;
      for (int shift : {0, 8, 16}) {
        near = near && std::abs(int((row[x] >> shift) & 0xFF) - int((color >> shift) & 0xFF)) <= 40;
      }
      count += near;
    }
  }
  return count;
}

constexpr Pixel kNavyInMemory = 0x000080;
constexpr Pixel kOrangeInMemory = 0xFF8000;

}  // namespace

class TypesettingPanelTest : public QObject {
  Q_OBJECT

  std::unique_ptr<RunningApp> app;

  MainWindow& Main() { return app->Main(); }
  TestDialogs& Dialogs() { return app->Dialogs; }
  template <class T>
  T* Find(const char* name) {
    T* found = Main().findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr) qFatal("no control %s", name);
    return found;
  }
  const Surface& Pane() { return Named<ImageView>(Main(), "Image1")->Bitmap(); }
  std::string Style(int entry) { return SplitStyledLine(LinesOf(Main())[entry]).Style; }

 private slots:
  void init() { app = std::make_unique<RunningApp>(); }
  void cleanup() {
    QVERIFY2(Dialogs().Unscripted.isEmpty(), qPrintable(Dialogs().Unscripted.join(u',')));
    app.reset();
  }

  void theTabCarriesTheJapaneseLabels() {
    auto* tabs = Find<QTabWidget>("PageControl1");
    auto* panel = Find<TypesettingPanel>("TypesettingPanel");
    QCOMPARE(tabs->tabText(tabs->indexOf(panel)), QStringLiteral("文字組み"));
    QStringList labels;
    for (const QLabel* label : panel->findChildren<QLabel*>()) labels << label->text();
    for (const char* expected :
         {"字間", "境界線 1（内側）", "境界線 2（外側）", "太さ", "色", "揃え", "ウェイト"}) {
      QVERIFY2(labels.contains(QString::fromUtf8(expected)), expected);
    }
    QCOMPARE(Find<QCheckBox>("cbProportional")->text(), QStringLiteral("プロポーショナル"));
    auto* align = Find<QComboBox>("cbAlign");
    QCOMPARE(align->count(), 3);
    QCOMPARE(align->itemText(1), QStringLiteral("中央"));
    QCOMPARE(Find<QComboBox>("cbWeight")->itemText(0), QStringLiteral("標準"));
  }

  void aStrokeShowsInThePreviewAndGoesWithTheRegisteredEntry() {
    Named<Editor>(Main(), "edTestStr")->SetWholeText(QStringLiteral("見出し\r\n"));
    QCOMPARE(PixelsOf(Pane(), kNavyInMemory), 0);
    Find<SpinEdit>("seStroke1Width")->setValue(6);  // the inner stroke's swatch starts navy
    QVERIFY(PixelsOf(Pane(), kNavyInMemory) > 100);
    app->Register(10, 10);
    QCOMPARE(Style(0), std::string("stroke1=6,$00800000"));
    // The entry on the picture has it too.
    QVERIFY(PixelsOf(app->Preview().Frame->PictureView->Bitmap(), kNavyInMemory) > 100);
  }

  // The panel's white letters with each stroke as it starts: every band shows in its own
  // colour, the inner one beside the letters and the outer one beyond it.
  void eachStrokeShowsWithTheFirstColours() {
    Named<Editor>(Main(), "edTestStr")->SetWholeText(QStringLiteral("見出し\r\n"));
    QCOMPARE(Find<ColorPanel>("pnFontColor")->Color(), ColorValue{0xFFFFFF});
    struct Case {
      int inner;
      int outer;
      int navyAtLeast;
      int orangeAtLeast;
    };
    for (const Case& c : {Case{4, 0, 100, 0}, Case{0, 4, 0, 100}, Case{3, 3, 100, 100}}) {
      Find<SpinEdit>("seStroke1Width")->setValue(c.inner);
      Find<SpinEdit>("seStroke2Width")->setValue(c.outer);
      const int navy = PixelsNear(Pane(), kNavyInMemory);
      const int orange = PixelsNear(Pane(), kOrangeInMemory);
      QVERIFY2(navy >= c.navyAtLeast && (c.navyAtLeast > 0 || navy == 0),
               qPrintable(QStringLiteral("navy %1 for %2/%3").arg(navy).arg(c.inner).arg(c.outer)));
      QVERIFY2(
          orange >= c.orangeAtLeast && (c.orangeAtLeast > 0 || orange == 0),
          qPrintable(QStringLiteral("orange %1 for %2/%3").arg(orange).arg(c.inner).arg(c.outer)));
    }
  }

  void aChangedTypesettingIsOneStepOfUndo() {
    Named<Editor>(Main(), "edTestStr")->SetWholeText(QStringLiteral("字間\r\n"));
    app->Register(0, 0);
    const std::vector<std::string> plain = LinesOf(Main());
    Named<QTableView>(Main(), "lvStrs")->selectRow(0);
    Find<SpinEdit>("seTracking")->setValue(200);
    Find<QComboBox>("cbAlign")->setCurrentIndex(1);
    Click(Main(), "btnChangeString");
    QCOMPARE(Style(0), std::string("tracking=200\talign=center"));
    Main().Projects->tbUndo->trigger();
    QCOMPARE(LinesOf(Main()), plain);
    Main().Projects->tbRedo->trigger();
    QCOMPARE(Style(0), std::string("tracking=200\talign=center"));
  }

  void anOpenedProjectFillsThePanel() {
    const QString file = app->Path(QStringLiteral("styled.hbproj"));
    TextLayer layer;
    layer.Text = "panel";
    layer.Font.Proportional = true;
    layer.Font.Tracking = -50;
    layer.Font.Weight = 700;
    layer.Strokes = {TextStroke{9, 0x0000FFFF}, TextStroke{0, 0}};
    layer.Align = LineAlign::Right;
    EntryRecord rec;
    CaptionProject project;
    project.Editing = LayerToLine(rec, layer);
    WriteProjectFile(project, file);
    QVERIFY(Main().Projects->OpenProject(file));
    QVERIFY(Find<QCheckBox>("cbProportional")->isChecked());
    QCOMPARE(Find<SpinEdit>("seTracking")->value(), -50);
    QCOMPARE(Find<SpinEdit>("seStroke1Width")->value(), 9);
    QCOMPARE(Find<ColorPanel>("pnStroke1Color")->Color(), ColorValue{0x0000FFFF});
    QCOMPARE(Find<SpinEdit>("seStroke2Width")->value(), 0);
    QCOMPARE(Find<QComboBox>("cbAlign")->currentIndex(), 2);
    QCOMPARE(Find<QComboBox>("cbWeight")->currentData().toInt(), 700);
    // And the panel, registered, gives the same typesetting back.
    app->Register(0, 0);
    QCOMPARE(Style(0), SplitStyledLine(*project.Editing).Style);
  }

  // The font list names each family once: no entry is another entry and a weight, and of
  // the regional families only the Japanese one is listed; its weights are in ウェイト.
  void theFontListShowsEachFamilyOnce() {
    auto* font = Find<QComboBox>("cbFontName");
    QStringList entries;
    for (int i = 0; i < font->count(); ++i) entries << font->itemText(i);
    QCOMPARE(FontNameBox::WithoutWeightsAndRegions(
                 entries, [](const QString&, const QString&) { return true; }),
             entries);
    if (!entries.contains(QStringLiteral("Noto Sans CJK JP"))) {
      QSKIP("Noto Sans CJK JP is not installed (fonts-noto-cjk)");
    }
    QCOMPARE(entries.filter(QStringLiteral("Noto Sans CJK")),
             QStringList{QStringLiteral("Noto Sans CJK JP")});
    font->setCurrentIndex(font->findText(QStringLiteral("Noto Sans CJK JP")));
    QVERIFY(Find<QComboBox>("cbWeight")->findData(700) > 0);
  }

  // The names as the fonts give them when every weight of Noto CJK is installed.
  void weightsAndRegionsAreFolded_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("listed");
    const auto list = [](const char* names) {
      return QString::fromUtf8(names).split(u'|', Qt::SkipEmptyParts);
    };
    QTest::newRow("Noto weights and regions")
        << list(
               "Noto Sans CJK JP|Noto Sans CJK JP Black|Noto Sans CJK JP DemiLight|"
               "Noto Sans CJK JP Light|Noto Sans CJK JP Medium|Noto Sans CJK JP Thin|"
               "Noto Sans CJK KR|Noto Sans CJK KR Black|Noto Sans CJK SC|Noto Sans CJK TC|"
               "Noto Sans CJK HK|Noto Sans Mono CJK JP|Noto Sans Mono CJK KR|"
               "Noto Serif CJK JP|Noto Serif CJK JP ExtraLight|Noto Serif CJK JP SemiBold|"
               "Noto Serif CJK SC")
        << list("Noto Sans CJK JP|Noto Sans Mono CJK JP|Noto Serif CJK JP");
    QTest::newRow("a weight whose family is not listed stays")
        << list("Foo Black|Noto Sans CJK KR") << list("Foo Black|Noto Sans CJK KR");
    QTest::newRow("other words stay") << list("DejaVu Sans|DejaVu Sans Condensed|IPAGothic")
                                      << list("DejaVu Sans|DejaVu Sans Condensed|IPAGothic");
    QTest::newRow("a region without a Japanese one stays")
        << list("Source Han Sans KR|Source Han Sans SC")
        << list("Source Han Sans KR|Source Han Sans SC");
  }

  void weightsAndRegionsAreFolded() {
    QFETCH(QStringList, names);
    QFETCH(QStringList, listed);
    QCOMPARE(FontNameBox::WithoutWeightsAndRegions(
                 names, [](const QString&, const QString&) { return true; }),
             listed);
  }

  // A caption saved with a family the list now leaves out keeps its font in the panel and
  // when it is registered again.
  void aFamilyLeftOutOfTheListStillOpens() {
    if (!QFontDatabase::hasFamily(QStringLiteral("Noto Sans CJK KR"))) {
      QSKIP("Noto Sans CJK KR is not installed (fonts-noto-cjk)");
    }
    const QString file = app->Path(QStringLiteral("korean.hbproj"));
    TextLayer layer;
    layer.Text = "KR";
    layer.Font.Name = "Noto Sans CJK KR";
    EntryRecord rec;
    CaptionProject project;
    project.Editing = LayerToLine(rec, layer);
    WriteProjectFile(project, file);
    QVERIFY(Main().Projects->OpenProject(file));
    QCOMPARE(Find<QComboBox>("cbFontName")->currentText(), QStringLiteral("Noto Sans CJK KR"));
    QCOMPARE(Find<QComboBox>("cbFontName2")->currentText(), QStringLiteral("Noto Sans CJK KR"));
    app->Register(0, 0);
    QCOMPARE(app->Entry(0).Font.Name, std::string("Noto Sans CJK KR"));
  }

  void theWeightBoxOffersTheFontsWeights() {
    auto* font = Find<QComboBox>("cbFontName");
    const int noto = font->findText(QStringLiteral("Noto Sans CJK JP"));
    if (noto < 0) QSKIP("Noto Sans CJK JP is not installed (fonts-noto-cjk)");
    font->setCurrentIndex(noto);
    auto* weights = Find<QComboBox>("cbWeight");
    QVERIFY(weights->findData(400) > 0);
    QVERIFY(weights->findData(700) > 0);
    weights->setCurrentIndex(weights->findData(700));
    // Another font keeps the chosen weight, listed by its number when the font lacks it.
    font->setCurrentIndex(font->findText(QStringLiteral("IPAPGothic")));
    QCOMPARE(weights->currentData().toInt(), 700);
  }
};

HB_APP_TEST_MAIN(TypesettingPanelTest)
#include "typesetting_panel_test.moc"
