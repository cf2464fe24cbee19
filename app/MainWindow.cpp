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
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

#include "app/MainWindowShortcuts.h"
#include "app/document/CaptionDocument.h"
#include "app/project/ProjectCommands.h"
#include "app/widgets/ColorBox.h"
#include "app/widgets/ColorPanel.h"
#include "app/widgets/DetailSettingsPanel.h"
#include "app/widgets/Editor.h"
#include "app/widgets/EntryTableView.h"
#include "app/widgets/FontNameBox.h"
#include "app/widgets/FormParts.h"
#include "app/widgets/ImageView.h"
#include "app/widgets/RadioGroup.h"
#include "app/widgets/SpinEdit.h"
#include "app/widgets/TypesettingPanel.h"

namespace {

constexpr ColorValue kWhite = kFormWhite;
constexpr ColorValue kBlack = kFormBlack;
constexpr ColorValue kSilver = kFormSilver;

const QString kDefaultFontName = QStringLiteral("ＭＳ Ｐゴシック");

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

  FillFontList(Details->cbFontName);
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
  CreateMenuBar();

  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("client"));
  auto* column = Tight(new QVBoxLayout(client), 0, 0);

  SettingsTabs = new QTabWidget(client);
  SettingsTabs->setObjectName(QStringLiteral("PageControl1"));
  SettingsTabs->setDocumentMode(true);
  TextSettingsTab = CreateTextSettingsTab();
  Details = new DetailSettingsPanel;
  DetailSettingsTab = Details;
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
  // The designed size is the smallest; a taller window shows more of the entry list. The
  // first size, with room for more rows, is given by StartUp (SizeForEntryRows).
  setMinimumSize(554, 450);
  resize(554, 450);
  // The designed place, the screen's top-left corner, is given by StartUp with the stored
  // placements (WindowPlacements.h).
}

void MainWindow::SizeForEntryRows(int rows) {
  // The list's room: its header, the rows, its frame and a scroll bar below for when the
  // design aids' columns make it wider than the window.
  QTableView* view = lvStrs->View();
  const int listHeight = view->horizontalHeader()->sizeHint().height() +
                         rows * view->verticalHeader()->defaultSectionSize() +
                         2 * view->frameWidth() +
                         view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
  // The window as small as it can be with that much list: its smallest height with the list
  // at its own minimum, and the list's growth. The list keeps that minimum, so that the window
  // can still be made as small as designed.
  const int listMinimum = std::max(view->minimumHeight(), view->minimumSizeHint().height());
  int height = std::max(minimumHeight(), layout()->totalMinimumSize().height()) +
               std::max(0, listHeight - listMinimum);
  // A screen without room for it gets a shorter window (a list of fewer rows).
  if (const QScreen* shown = screen()) {
    const int room =
        shown->availableGeometry().height() - (frameGeometry().height() - this->height());
    height = std::max(minimumHeight(), std::min(height, room));
  }
  EntrySplitter->setSizes({listHeight, EntryControls->minimumSizeHint().height()});
  resize(width(), height);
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
  auto* split = EntrySplitter = new QSplitter(Qt::Vertical, tab);
  split->setObjectName(QStringLiteral("entrySplitter"));
  split->setChildrenCollapsible(false);
  column->addWidget(split, 1);
  auto* listView = new QTableView(split);
  listView->setObjectName(QStringLiteral("lvStrs"));
  listView->viewport()->installEventFilter(this);
  lvStrsOwner_ = std::make_unique<EntryTableView>(listView);
  lvStrs = lvStrsOwner_.get();
  split->addWidget(listView);
  auto* controls = EntryControls = new QWidget(split);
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
  AddLabelled(fontRow, QStringLiteral("フォント名"), cbFontName2, 1);
  styleColumn->addLayout(fontRow);

  seFontSize2 = MakeSpin(basic, "seFontSize2", 0, 999, 30, QStringLiteral("999"));
  seLineHeight2 = MakeSpin(basic, "seLineHeight2", 0, 0, 0, QStringLiteral("-999"));
  auto* sizeRow = Tight(new QHBoxLayout, 0, 4);
  AddLabelled(sizeRow, QStringLiteral("文字サイズ"), seFontSize2);
  sizeRow->addSpacing(8);
  AddLabelled(sizeRow, QStringLiteral("行間"), seLineHeight2);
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
  edStr->SetWholeText(SampleText());
  edStr->setFixedHeight(50);
  below->addWidget(edStr);

  // The display position is set on the detailed tab; these twins only carry it here.
  sePosX = MakeSpin(tab, "sePosX", 0, 0, 0, QStringLiteral("-9999"));
  sePosY = MakeSpin(tab, "sePosY", 0, 0, 0, QStringLiteral("-9999"));
  sePosX->hide();
  sePosY->hide();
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
  connect(Details->cbFontName, &QComboBox::currentIndexChanged, this,
          [this] { cbFontNameChange(); });
  connect(Typesetting, &TypesettingPanel::changed, this, [this] { AutoPreview(); });
  Typesetting->ShowWeightsOf(Details->cbFontName->currentText());
  connect(seFontSize2, &QSpinBox::valueChanged, this, [this] { seFontSize2Change(); });
  connect(Details->seFontSize, &QSpinBox::valueChanged, this, [this] { seFontSizeChange(); });
  connect(seLineHeight2, &QSpinBox::valueChanged, this, [this] { seLineHeight2Change(); });
  connect(Details->seLineHeight, &QSpinBox::valueChanged, this, [this] { seLineHeightChange(); });
  connect(Details->seStrPosX, &QSpinBox::valueChanged, this, [this] { seStrPosXChange(); });
  connect(sePosX, &QSpinBox::valueChanged, this, [this] { sePosXChange(); });
  connect(Details->seStrPosY, &QSpinBox::valueChanged, this, [this] { seStrPosYChange(); });
  connect(sePosY, &QSpinBox::valueChanged, this, [this] { sePosYChange(); });
  // A check box reports a change made from code as well as a click, as the twins need.
  connect(Details->cbUseBlur, &QCheckBox::toggled, this, [this] { cbUseBlurClick(); });
  connect(cbBlur, &QCheckBox::toggled, this, [this] { cbBlurClick(); });
  connect(Details->cbVertical, &QCheckBox::toggled, this, [this] { AutoPreview(); });
  connect(Details->edTestStr, &QPlainTextEdit::textChanged, this, [this] { edTestStrChange(); });
  connect(edStr, &QPlainTextEdit::textChanged, this, [this] { edStrChange(); });

  for (FrameCell& cell : Details->FrameCells) {
    connect(cell.Check, &QCheckBox::toggled, this, [this] { cbFrameLeftUpClick(); });
    connect(cell.OfsX, &QSpinBox::valueChanged, this, [this] { seBlurOfsXChange(); });
    connect(cell.OfsY, &QSpinBox::valueChanged, this, [this] { seBlurOfsXChange(); });
    ColorPanel* panel = cell.ColorSwatch;
    connect(panel, &ColorPanel::clicked, this, [this, panel] { pnBlurColorClick(panel); });
  }
  for (SpinEdit* spin : {Details->seBlurOfsX, Details->seBlurOfsY, Details->seBlurLevel}) {
    connect(spin, &QSpinBox::valueChanged, this, [this] { seBlurOfsXChange(); });
  }
  connect(Details->cbBlurStyle, &QComboBox::currentIndexChanged, this,
          [this] { seBlurOfsXChange(); });

  for (ColorPanel* panel : {Details->pnFontColor, Details->pnBlurColor}) {
    connect(panel, &ColorPanel::clicked, this, [this, panel] { pnBlurColorClick(panel); });
  }
  for (ColorPanel* panel : {pnStrColor, pnBlurColor2, pnFrameColor}) {
    connect(panel, &ColorPanel::clicked, this, [this, panel] { pnStrColorClick(panel); });
  }
  connect(cbSelectColor, &ColorBox::colorChanged, this, [this] { cbSelectColorChange(); });
  connect(Details->btPreview, &QPushButton::clicked, this, [this] { btPreviewClick(); });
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
