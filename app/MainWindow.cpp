// The main window: its controls, their layout on the two tabs and the creation handler.
#include "app/MainWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include "app/MainWindowShortcuts.h"
#include "app/document/CaptionDocument.h"
#include "app/project/ProjectCommands.h"
#include "app/widgets/ColorBox.h"
#include "app/widgets/ColorPanel.h"
#include "app/widgets/Editor.h"
#include "app/widgets/EntryTableView.h"
#include "app/widgets/FontNameBox.h"
#include "app/widgets/ImageView.h"
#include "app/widgets/RadioGroup.h"
#include "app/widgets/SpinEdit.h"
#include "app/widgets/TypesettingPanel.h"

namespace {

constexpr ColorValue kWhite = 0xFFFFFF;
constexpr ColorValue kBlack = 0x000000;
constexpr ColorValue kSilver = 0xC0C0C0;

const QString kDefaultFontName = QStringLiteral("ＭＳ Ｐゴシック");
const QString kSampleText = QStringLiteral("サンプル文字列");

// One outline copy as the detailed tab shows it.
struct FrameCellDesign {
  const char* Direction;  // the part of the component names after "cbFrame", "pnFrame", ...
  const char* PanelName;
  const char* Caption;  // the direction as the tool tips name it
  int OffsetX;
  int OffsetY;
  int Row;  // place in the 3 x 3 grid and in the cluster of check boxes
  int Column;
};

// In FrameIndex order. The up copy starts one pixel down, like the bottom one.
constexpr FrameCellDesign kFrameCells[8] = {
    {"LeftUp", "Panel1", "左上", -1, -1, 0, 0}, {"Up", "Panel3", "上", 0, 1, 0, 1},
    {"RightUp", "Panel5", "右上", 1, -1, 0, 2}, {"Left", "Panel7", "左", -1, 0, 1, 0},
    {"Right", "Panel9", "右", 1, 0, 1, 2},      {"LeftBottom", "Panel11", "左下", -1, 1, 2, 0},
    {"Bottom", "Panel13", "下", 0, 1, 2, 1},    {"RightBottom", "Panel15", "右下", 1, 1, 2, 2},
};

// A spin edit just wide enough for the widest text of its range as the user types it.
SpinEdit* MakeSpin(QWidget* parent, const char* name, int minimum, int maximum, int value,
                   const QString& widest) {
  auto* spin = new SpinEdit(parent);
  spin->setObjectName(QString::fromLatin1(name));
  spin->SetRange(minimum, maximum);
  spin->setValue(value);
  // As wide as a box whose whole range is that text: its digits, frame and arrows.
  QSpinBox probe;
  probe.setFont(spin->font());
  const int widestValue = widest.toInt();
  probe.setRange(widestValue, widestValue);
  spin->setFixedWidth(probe.sizeHint().width());
  return spin;
}

ColorPanel* MakePanel(QWidget* parent, const char* name, ColorValue color, const QString& hint) {
  auto* panel = new ColorPanel(parent);
  panel->setObjectName(QString::fromLatin1(name));
  panel->SetColor(color);
  panel->setFixedSize(22, 18);
  panel->setToolTip(hint);
  return panel;
}

QLabel* MakeLabel(const QString& text, QWidget* buddy) {
  auto* label = new QLabel(text, buddy->parentWidget());
  label->setBuddy(buddy);
  return label;
}

QComboBox* MakeFontList(QWidget* parent, const char* name) {
  auto* box = new FontNameBox(parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setEditable(false);  // the user only picks from the listed fonts
  box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  box->setMinimumContentsLength(12);
  box->setMaxVisibleItems(20);
  return box;
}

QGroupBox* MakeGroup(QWidget* parent, const char* name, const QString& caption) {
  auto* group = new QGroupBox(caption, parent);
  group->setObjectName(QString::fromLatin1(name));
  return group;
}

template <class Layout>
Layout* Tight(Layout* layout, int margin = 4, int spacing = 4) {
  layout->setContentsMargins(margin, margin, margin, margin);
  layout->setSpacing(spacing);
  return layout;
}

// Fills a font list with the font names and selects the program's design font when it is
// listed (installed, or drawn by its stand-in); otherwise nothing is selected. Filling raises
// no change handler.
void FillFontList(QComboBox* box) { static_cast<FontNameBox*>(box)->Fill(kDefaultFontName); }

}  // namespace

MainWindow::MainWindow(CaptionDocument& document, WorkHistory& history, SettingsFile& settings,
                       QWidget* parent)
    : QMainWindow(parent), document_(document), history_(history), settings_(settings) {
  setObjectName(QStringLiteral("frmFontSetting"));
  setWindowTitle(QStringLiteral("ヘッダー画像文字入れ補助ツール - Hakubeta 7号"));
  CreateControls();
  ConnectHandlers();
  InstallShortcuts(*this);

  FillFontList(cbFontName);
  StylePreview->SetBitmapSize(550, 99);
  EditLayer = std::make_unique<TextLayer>(StylePreview->Bitmap());
  btPreviewClick();
  FillFontList(cbFontName2);
}

MainWindow::~MainWindow() {
  // The document outlives the window; the list view it shows its entries in does not.
  document_.Entries().ListView = nullptr;
}

void MainWindow::CreateControls() {
  CreateToolBar();

  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("client"));
  auto* column = Tight(new QVBoxLayout(client), 0, 0);

  SettingsTabs = new QTabWidget(client);
  SettingsTabs->setObjectName(QStringLiteral("PageControl1"));
  SettingsTabs->setDocumentMode(true);
  TextSettingsTab = CreateTextSettingsTab();
  DetailSettingsTab = CreateDetailSettingsTab();
  Typesetting = new TypesettingPanel;
  SettingsTabs->addTab(TextSettingsTab, QStringLiteral("文字設定"));
  SettingsTabs->addTab(DetailSettingsTab, QStringLiteral("詳細設定"));
  SettingsTabs->addTab(Typesetting, QStringLiteral("文字組み"));
  SettingsTabs->setCurrentIndex(0);
  column->addWidget(SettingsTabs, 1);

  // The style preview: the pane's bitmap inside a 2-pixel sunken bevel.
  StylePreviewFrame = new QFrame(client);
  StylePreviewFrame->setObjectName(QStringLiteral("Panel2"));
  StylePreviewFrame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  StylePreviewFrame->setLineWidth(2);
  StylePreviewFrame->setFixedHeight(99 + 4);
  auto* paneLayout = Tight(new QHBoxLayout(StylePreviewFrame), 0, 0);
  StylePreview = new ImageView(StylePreviewFrame);
  StylePreview->setObjectName(QStringLiteral("Image1"));
  StylePreview->setFixedSize(550, 99);
  paneLayout->addWidget(StylePreview, 0, Qt::AlignLeft | Qt::AlignTop);
  column->addWidget(StylePreviewFrame);

  setCentralWidget(client);
  // The designed size is the smallest; a taller window shows more of the entry list.
  setMinimumSize(554, 450);
  resize(554, 450);
  // The designed place, the screen's top-left corner, is given by StartUp with the stored
  // placements (WindowPlacements.h).
}

void MainWindow::CreateToolBar() {
  MainToolBar = new QToolBar(this);
  MainToolBar->setObjectName(QStringLiteral("ToolBar1"));
  MainToolBar->setMovable(false);
  MainToolBar->setFloatable(false);
  MainToolBar->setIconSize(QSize(16, 16));
  MainToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  MainToolBar->setContextMenuPolicy(Qt::PreventContextMenu);
  MainToolBar->toggleViewAction()->setVisible(false);
  // A slim bar, as the window's fixed height has room for little more than the buttons.
  MainToolBar->setStyleSheet(
      QStringLiteral("QToolBar { border: 0px; padding: 1px; spacing: 1px; }"));
  addToolBar(Qt::TopToolBarArea, MainToolBar);

  auto action = [&](const char* name, QStyle::StandardPixmap icon, const QString& hint) {
    QAction* created = MainToolBar->addAction(style()->standardIcon(icon), hint);
    created->setObjectName(QString::fromLatin1(name));
    created->setToolTip(hint);
    return created;
  };
  tbNewFile = action("tbNewFile", QStyle::SP_FileIcon, QStringLiteral("新規作成"));
  tbOpenImage = action("tbOpenImage", QStyle::SP_DialogOpenButton, QStringLiteral("画像を開く"));
  tbSaveImage = action("tbSaveImage", QStyle::SP_DialogSaveButton, QStringLiteral("画像を保存"));
  MainToolBar->addSeparator();
  tbDisplayPreview = action("tbDisplayPreview", QStyle::SP_FileDialogContentsView,
                            QStringLiteral("プレビュー画面を表示"));
  MainToolBar->addSeparator();
  tbAbout =
      action("ToolButton5", QStyle::SP_MessageBoxInformation, QStringLiteral("このツールについて"));
}

QWidget* MainWindow::CreateTextSettingsTab() {
  auto* tab = new QWidget;
  tab->setObjectName(QStringLiteral("TabSheet2"));
  auto* column = Tight(new QVBoxLayout(tab));

  // The entry list above the controls, on a splitter: the list takes what the window grows
  // by, and the handle trades the controls' room for more rows.
  auto* split = new QSplitter(Qt::Vertical, tab);
  split->setObjectName(QStringLiteral("entrySplitter"));
  split->setChildrenCollapsible(false);
  column->addWidget(split, 1);
  auto* listView = new QTableView(split);
  listView->setObjectName(QStringLiteral("lvStrs"));
  listView->viewport()->installEventFilter(this);
  lvStrsOwner_ = std::make_unique<EntryTableView>(listView);
  lvStrs = lvStrsOwner_.get();
  split->addWidget(listView);
  auto* controls = new QWidget(split);
  controls->setObjectName(QStringLiteral("entryControls"));
  split->addWidget(controls);
  split->setStretchFactor(0, 1);
  split->setStretchFactor(1, 0);
  auto* below = Tight(new QVBoxLayout(controls));
  below->setContentsMargins(0, 0, 0, 0);

  QGroupBox* basic = MakeGroup(controls, "GroupBox3", QStringLiteral("基本設定"));
  auto* basicRow = Tight(new QHBoxLayout(basic), 6, 10);
  basicRow->setContentsMargins(6, 2, 6, 4);

  // Font, size and line spacing, and the three summary colours.
  auto* styleColumn = Tight(new QVBoxLayout, 0, 3);
  cbFontName2 = MakeFontList(basic, "cbFontName2");
  auto* fontRow = Tight(new QHBoxLayout, 0, 4);
  fontRow->addWidget(MakeLabel(QStringLiteral("フォント名"), cbFontName2));
  fontRow->addWidget(cbFontName2, 1);
  styleColumn->addLayout(fontRow);

  seFontSize2 = MakeSpin(basic, "seFontSize2", 0, 999, 30, QStringLiteral("999"));
  seLineHeight2 = MakeSpin(basic, "seLineHeight2", 0, 0, 0, QStringLiteral("-999"));
  auto* sizeRow = Tight(new QHBoxLayout, 0, 4);
  sizeRow->addWidget(MakeLabel(QStringLiteral("文字サイズ"), seFontSize2));
  sizeRow->addWidget(seFontSize2);
  sizeRow->addSpacing(8);
  sizeRow->addWidget(MakeLabel(QStringLiteral("行間"), seLineHeight2));
  sizeRow->addWidget(seLineHeight2);
  sizeRow->addStretch(1);
  styleColumn->addLayout(sizeRow);

  QGroupBox* colors = MakeGroup(basic, "GroupBox4", QStringLiteral("色設定"));
  auto* colorGrid = Tight(new QGridLayout(colors), 6, 4);
  colorGrid->setContentsMargins(6, 2, 6, 4);
  pnStrColor = MakePanel(colors, "pnStrColor", kWhite, QStringLiteral("文字の色"));
  pnBlurColor2 = MakePanel(colors, "pnBlurColor2", kBlack, QStringLiteral("影の色"));
  pnFrameColor = MakePanel(colors, "pnFrameColor", kSilver, QStringLiteral("八方向すべての枠の色"));
  int colorColumn = 0;
  for (auto [caption, panel] : {std::pair{QStringLiteral("文字色"), pnStrColor},
                                std::pair{QStringLiteral("影色"), pnBlurColor2},
                                std::pair{QStringLiteral("枠色"), pnFrameColor}}) {
    colorGrid->addWidget(new QLabel(caption, colors), 0, colorColumn++, Qt::AlignRight);
    colorGrid->addWidget(panel, 0, colorColumn++);
  }
  cbBlur = new QCheckBox(QStringLiteral("影を表示する"), colors);
  cbBlur->setObjectName(QStringLiteral("cbBlur"));
  cbBlur->setChecked(true);
  colorGrid->addWidget(cbBlur, 1, 0, 1, 6);
  colorGrid->setColumnStretch(6, 1);
  styleColumn->addWidget(colors);
  styleColumn->addStretch(1);
  basicRow->addLayout(styleColumn, 1);

  // Picking a colour from the colour box for one of the summary colours.
  auto* pickColumn = Tight(new QVBoxLayout, 0, 3);
  rgColorSelector = new RadioGroup(QStringLiteral("色変更ターゲット"),
                                   {QStringLiteral("文字色"), QStringLiteral("枠色"),
                                    QStringLiteral("影色"), QStringLiteral("無効")},
                                   2, basic);
  rgColorSelector->setObjectName(QStringLiteral("rgColorSelector"));
  rgColorSelector->SetItemIndex(3);
  pickColumn->addWidget(rgColorSelector);
  cbSelectColor = new ColorBox(basic);
  cbSelectColor->setObjectName(QStringLiteral("cbSelectColor"));
  cbSelectColor->setToolTip(QStringLiteral("色変更ターゲットに選んだ色に設定します"));
  pickColumn->addWidget(cbSelectColor);
  cbChangeMode = new QCheckBox(QStringLiteral("自動変更"), basic);
  cbChangeMode->setObjectName(QStringLiteral("cbChangeMode"));
  cbChangeMode->setToolTip(QStringLiteral("選んだ色を選択中の文字列にすぐ反映します"));
  pickColumn->addWidget(cbChangeMode);
  pickColumn->addStretch(1);
  basicRow->addLayout(pickColumn);

  // The entry commands.
  auto* commandColumn = Tight(new QVBoxLayout, 0, 3);
  auto button = [&](const char* name, const QString& caption, int tag, int points) {
    auto* created = new QPushButton(caption, basic);
    created->setObjectName(QString::fromLatin1(name));
    created->setProperty("Tag", tag);
    if (points > 0) {
      QFont font = created->font();
      font.setPointSize(points);
      created->setFont(font);
    }
    created->setAutoDefault(false);
    commandColumn->addWidget(created);
    return created;
  };
  btRegist = button("btRegist", QStringLiteral("登録"), 0, 12);
  btnChangeString = button("btnChangeString", QStringLiteral("変更"), 0, 12);
  deleteEntryButton = button("Button3", QStringLiteral("削除"), 0, 12);
  btnMove = button("btnMove", QStringLiteral("左上に移動"), 1, 0);
  commandColumn->addStretch(1);
  basicRow->addLayout(commandColumn);
  below->addWidget(basic);

  edStr = new Editor(controls);
  edStr->setObjectName(QStringLiteral("edStr"));
  edStr->SetWholeText(kSampleText);
  edStr->setFixedHeight(50);
  below->addWidget(edStr);

  // The display position is set on the detailed tab; these twins only carry it here.
  sePosX = MakeSpin(tab, "sePosX", 0, 0, 0, QStringLiteral("-9999"));
  sePosY = MakeSpin(tab, "sePosY", 0, 0, 0, QStringLiteral("-9999"));
  sePosX->hide();
  sePosY->hide();
  return tab;
}

QWidget* MainWindow::CreateDetailSettingsTab() {
  auto* tab = new QWidget;
  tab->setObjectName(QStringLiteral("TabSheet1"));
  // Three groups and the editor share the page's height to the pixel: slim margins.
  auto* column = Tight(new QVBoxLayout(tab), 4, 3);
  column->setContentsMargins(4, 2, 4, 2);
  auto* topRow = Tight(new QHBoxLayout, 0, 4);

  // Font, size, line spacing, text colour and the display position.
  QGroupBox* basic = MakeGroup(tab, "GroupBox1", QStringLiteral("基本設定"));
  auto* basicGrid = Tight(new QGridLayout(basic), 6, 4);
  basicGrid->setContentsMargins(6, 2, 6, 4);
  basicGrid->setVerticalSpacing(3);
  cbFontName = MakeFontList(basic, "cbFontName");
  basicGrid->addWidget(MakeLabel(QStringLiteral("フォント名"), cbFontName), 0, 0);
  basicGrid->addWidget(cbFontName, 0, 1, 1, 6);

  seFontSize = MakeSpin(basic, "seFontSize", 0, 999, 30, QStringLiteral("999"));
  seLineHeight = MakeSpin(basic, "seLineHeight", 0, 0, 0, QStringLiteral("-999"));
  pnFontColor = MakePanel(basic, "pnFontColor", kWhite, QStringLiteral("文字の色"));
  basicGrid->addWidget(MakeLabel(QStringLiteral("サイズ"), seFontSize), 1, 0);
  auto* sizeRow = Tight(new QHBoxLayout, 0, 4);
  sizeRow->addWidget(seFontSize);
  sizeRow->addSpacing(10);
  sizeRow->addWidget(MakeLabel(QStringLiteral("行間"), seLineHeight));
  sizeRow->addWidget(seLineHeight);
  sizeRow->addSpacing(10);
  sizeRow->addWidget(new QLabel(QStringLiteral("文字色"), basic));
  sizeRow->addWidget(pnFontColor);
  sizeRow->addStretch(1);
  basicGrid->addLayout(sizeRow, 1, 1, 1, 6);

  seStrPosX = MakeSpin(basic, "seStrPosX", 0, 0, 0, QStringLiteral("-9999"));
  seStrPosY = MakeSpin(basic, "seStrPosY", 0, 0, 0, QStringLiteral("-9999"));
  seStrPosX->setToolTip(QStringLiteral("登録するときの X 位置"));
  seStrPosY->setToolTip(QStringLiteral("登録するときの Y 位置"));
  basicGrid->addWidget(new QLabel(QStringLiteral("表示位置"), basic), 2, 0);
  auto* positionRow = Tight(new QHBoxLayout, 0, 4);
  positionRow->addWidget(MakeLabel(QStringLiteral("X"), seStrPosX));
  positionRow->addWidget(seStrPosX);
  positionRow->addSpacing(6);
  positionRow->addWidget(MakeLabel(QStringLiteral("Y"), seStrPosY));
  positionRow->addWidget(seStrPosY);
  positionRow->addSpacing(10);
  cbVertical = new QCheckBox(QStringLiteral("縦書き"), basic);
  cbVertical->setObjectName(QStringLiteral("cbVertical"));
  cbVertical->setToolTip(QStringLiteral("行を縦に書き、右から左へ並べます"));
  positionRow->addWidget(cbVertical);
  positionRow->addStretch(1);
  basicGrid->addLayout(positionRow, 2, 1, 1, 6);

  basicGrid->setColumnStretch(1, 1);
  topRow->addWidget(basic, 1);

  // The shadow.
  QGroupBox* shadow = MakeGroup(tab, "GroupBox2", QStringLiteral("影設定"));
  auto* shadowGrid = Tight(new QGridLayout(shadow), 6, 4);
  shadowGrid->setContentsMargins(6, 2, 6, 4);
  shadowGrid->setVerticalSpacing(3);
  seBlurLevel = MakeSpin(shadow, "seBlurLevel", 0, 7, 2, QStringLiteral("99"));
  cbBlurStyle = new QComboBox(shadow);
  cbBlurStyle->setObjectName(QStringLiteral("cbBlurStyle"));
  cbBlurStyle->addItems({QStringLiteral("乗算"), QStringLiteral("ネガ")});
  cbBlurStyle->setCurrentIndex(0);
  cbBlurStyle->setToolTip(QStringLiteral("影の重ね方"));
  seBlurOfsX = MakeSpin(shadow, "seBlurOfsX", 0, 0, 1, QStringLiteral("-999"));
  seBlurOfsY = MakeSpin(shadow, "seBlurOfsY", 0, 0, 1, QStringLiteral("-999"));
  pnBlurColor = MakePanel(shadow, "pnBlurColor", kBlack, QStringLiteral("影の色"));
  cbUseBlur = new QCheckBox(QStringLiteral("表示する"), shadow);
  cbUseBlur->setObjectName(QStringLiteral("cbUseBlur"));
  cbUseBlur->setChecked(true);
  shadowGrid->addWidget(MakeLabel(QStringLiteral("ブラーレベル"), seBlurLevel), 0, 0);
  shadowGrid->addWidget(seBlurLevel, 0, 1);
  shadowGrid->addWidget(cbBlurStyle, 0, 2);
  shadowGrid->addWidget(MakeLabel(QStringLiteral("オフセットX"), seBlurOfsX), 1, 0);
  shadowGrid->addWidget(seBlurOfsX, 1, 1);
  shadowGrid->addWidget(pnBlurColor, 1, 2, Qt::AlignLeft);
  shadowGrid->addWidget(MakeLabel(QStringLiteral("オフセットY"), seBlurOfsY), 2, 0);
  shadowGrid->addWidget(seBlurOfsY, 2, 1);
  shadowGrid->addWidget(cbUseBlur, 2, 2);
  shadowGrid->setColumnStretch(3, 1);
  topRow->addWidget(shadow);
  column->addLayout(topRow);

  // The outline: a cell per direction around a cluster of the eight on/off boxes.
  QGroupBox* frames = MakeGroup(tab, "GroupBox5", QStringLiteral("枠設定"));
  auto* frameGrid = Tight(new QGridLayout(frames), 6, 2);
  frameGrid->setContentsMargins(6, 2, 6, 4);
  frameGrid->setHorizontalSpacing(6);
  auto* cluster = new QWidget(frames);
  cluster->setObjectName(QStringLiteral("FrameSwitches"));
  auto* clusterGrid = Tight(new QGridLayout(cluster), 0, 0);
  for (int i = 0; i < 8; ++i) {
    const FrameCellDesign& design = kFrameCells[i];
    const QString direction = QString::fromLatin1(design.Direction);
    const QString caption = QString::fromUtf8(design.Caption);
    FrameCell& cell = FrameCells[i];

    cell.Panel = new QFrame(frames);
    cell.Panel->setObjectName(QString::fromLatin1(design.PanelName));
    cell.Panel->setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    cell.Panel->setToolTip(caption + QStringLiteral("の枠"));
    auto* cellRow = Tight(new QHBoxLayout(cell.Panel), 1, 2);
    cellRow->setContentsMargins(4, 1, 4, 1);
    cell.OfsX = MakeSpin(cell.Panel, ("seFrame" + direction + "OfsX").toLatin1().constData(), -10,
                         99, design.OffsetX, QStringLiteral("-10"));
    cell.OfsY = MakeSpin(cell.Panel, ("seFrame" + direction + "OfsY").toLatin1().constData(), -10,
                         99, design.OffsetY, QStringLiteral("-10"));
    cell.OfsX->setToolTip(caption + QStringLiteral("の枠の X 方向のずれ"));
    cell.OfsY->setToolTip(caption + QStringLiteral("の枠の Y 方向のずれ"));
    cell.ColorSwatch = MakePanel(cell.Panel, ("pnFrame" + direction).toLatin1().constData(),
                                 kSilver, caption + QStringLiteral("の枠の色"));
    cellRow->addWidget(MakeLabel(QStringLiteral("X"), cell.OfsX));
    cellRow->addWidget(cell.OfsX);
    cellRow->addSpacing(6);
    cellRow->addWidget(MakeLabel(QStringLiteral("Y"), cell.OfsY));
    cellRow->addWidget(cell.OfsY);
    cellRow->addSpacing(6);
    cellRow->addWidget(cell.ColorSwatch);
    frameGrid->addWidget(cell.Panel, design.Row, design.Column, Qt::AlignVCenter);

    cell.Check = new QCheckBox(cluster);
    cell.Check->setObjectName("cbFrame" + direction);
    cell.Check->setToolTip(caption + QStringLiteral("の枠を描く"));
    cell.Check->setAccessibleName(caption + QStringLiteral("の枠"));
    clusterGrid->addWidget(cell.Check, design.Row, design.Column, Qt::AlignCenter);
  }
  frameGrid->addWidget(cluster, 1, 1, Qt::AlignCenter);
  column->addWidget(frames);

  // The text, with the preview commands beside it.
  auto* bottomRow = Tight(new QHBoxLayout, 0, 6);
  edTestStr = new Editor(tab);
  edTestStr->setObjectName(QStringLiteral("edTestStr"));
  edTestStr->SetWholeText(kSampleText);
  edTestStr->setMinimumHeight(40);
  bottomRow->addWidget(edTestStr, 1);

  auto* previewColumn = Tight(new QVBoxLayout, 0, 4);
  btPreview = new QPushButton(QStringLiteral("プレビュー"), tab);
  btPreview->setObjectName(QStringLiteral("btPreview"));
  QFont previewFont = btPreview->font();
  previewFont.setPointSize(11);
  previewFont.setBold(true);
  btPreview->setFont(previewFont);
  btPreview->setAutoDefault(false);
  previewColumn->addWidget(btPreview);
  cbAutoChange = new QCheckBox(QStringLiteral("自動変更"), tab);
  cbAutoChange->setObjectName(QStringLiteral("cbAutoChange"));
  cbAutoChange->setChecked(true);
  cbAutoChange->setToolTip(QStringLiteral("設定を変えるたびにプレビューします"));
  previewColumn->addWidget(cbAutoChange);
  previewColumn->addStretch(1);
  bottomRow->addLayout(previewColumn);
  column->addLayout(bottomRow, 1);
  return tab;
}

void MainWindow::ConnectHandlers() {
  connect(tbNewFile, &QAction::triggered, this, [this] { tbNewFileClick(); });
  connect(tbOpenImage, &QAction::triggered, this, [this] { tbOpenImageClick(); });
  connect(tbSaveImage, &QAction::triggered, this, [this] { tbSaveImageClick(); });
  connect(tbDisplayPreview, &QAction::triggered, this, [this] { tbDisplayPreviewClick(); });
  connect(tbAbout, &QAction::triggered, this, [this] { ShowAbout(); });

  connect(btRegist, &QPushButton::clicked, this, [this] { btRegistClick(); });
  connect(btnChangeString, &QPushButton::clicked, this,
          [this] { btnChangeStringClick(btnChangeString); });
  connect(btnMove, &QPushButton::clicked, this, [this] { btnChangeStringClick(btnMove); });
  connect(deleteEntryButton, &QPushButton::clicked, this, [this] { DeleteSelectedEntry(); });

  connect(cbFontName2, &QComboBox::currentIndexChanged, this, [this] { cbFontName2Change(); });
  connect(cbFontName, &QComboBox::currentIndexChanged, this, [this] { cbFontNameChange(); });
  connect(Typesetting, &TypesettingPanel::changed, this, [this] { AutoPreview(); });
  Typesetting->ShowWeightsOf(cbFontName->currentText());
  connect(seFontSize2, &QSpinBox::valueChanged, this, [this] { seFontSize2Change(); });
  connect(seFontSize, &QSpinBox::valueChanged, this, [this] { seFontSizeChange(); });
  connect(seLineHeight2, &QSpinBox::valueChanged, this, [this] { seLineHeight2Change(); });
  connect(seLineHeight, &QSpinBox::valueChanged, this, [this] { seLineHeightChange(); });
  connect(seStrPosX, &QSpinBox::valueChanged, this, [this] { seStrPosXChange(); });
  connect(sePosX, &QSpinBox::valueChanged, this, [this] { sePosXChange(); });
  connect(seStrPosY, &QSpinBox::valueChanged, this, [this] { seStrPosYChange(); });
  connect(sePosY, &QSpinBox::valueChanged, this, [this] { sePosYChange(); });
  // A check box reports a change made from code as well as a click, as the twins need.
  connect(cbUseBlur, &QCheckBox::toggled, this, [this] { cbUseBlurClick(); });
  connect(cbBlur, &QCheckBox::toggled, this, [this] { cbBlurClick(); });
  connect(cbVertical, &QCheckBox::toggled, this, [this] { AutoPreview(); });
  connect(edTestStr, &QPlainTextEdit::textChanged, this, [this] { edTestStrChange(); });
  connect(edStr, &QPlainTextEdit::textChanged, this, [this] { edStrChange(); });

  for (FrameCell& cell : FrameCells) {
    connect(cell.Check, &QCheckBox::toggled, this, [this] { cbFrameLeftUpClick(); });
    connect(cell.OfsX, &QSpinBox::valueChanged, this, [this] { seBlurOfsXChange(); });
    connect(cell.OfsY, &QSpinBox::valueChanged, this, [this] { seBlurOfsXChange(); });
    ColorPanel* panel = cell.ColorSwatch;
    connect(panel, &ColorPanel::clicked, this, [this, panel] { pnBlurColorClick(panel); });
  }
  for (SpinEdit* spin : {seBlurOfsX, seBlurOfsY, seBlurLevel}) {
    connect(spin, &QSpinBox::valueChanged, this, [this] { seBlurOfsXChange(); });
  }
  connect(cbBlurStyle, &QComboBox::currentIndexChanged, this, [this] { seBlurOfsXChange(); });

  for (ColorPanel* panel : {pnFontColor, pnBlurColor}) {
    connect(panel, &ColorPanel::clicked, this, [this, panel] { pnBlurColorClick(panel); });
  }
  for (ColorPanel* panel : {pnStrColor, pnBlurColor2, pnFrameColor}) {
    connect(panel, &ColorPanel::clicked, this, [this, panel] { pnStrColorClick(panel); });
  }
  connect(cbSelectColor, &ColorBox::colorChanged, this, [this] { cbSelectColorChange(); });
  connect(btPreview, &QPushButton::clicked, this, [this] { btPreviewClick(); });
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // A double-click of the left button anywhere in the list counts, also below the last row.
  if (event->type() == QEvent::MouseButtonDblClick && lvStrs != nullptr &&
      watched == lvStrs->View()->viewport() &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    lvStrsDblClick();
  }
  return QMainWindow::eventFilter(watched, event);
}
