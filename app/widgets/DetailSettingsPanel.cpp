/*
 * Builds the detailed style tab in the constructor and reads its controls back into a TextLayer.
 * The constructor stacks the basic and shadow groups, the outline grid and the text editor from
 * top to bottom, and stores the controls in public members that ToLayer reads later. The eight
 * outline copies share one index across kFrameCells, FrameCells and the layer's Frames. No signals
 * are connected here, so reacting to a change is left to whoever holds the panel.
 */
#include "app/widgets/DetailSettingsPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/widgets/ColorPanel.h"
#include "app/widgets/Editor.h"
#include "app/widgets/FormParts.h"
#include "app/widgets/SpinEdit.h"
#include "platform/Cp932.h"

namespace {

// One outline copy as the detailed tab shows it.
struct FrameCellDesign {
  const char* Direction;  // the part of the component names after "cbFrame", "pnFrame", ...
  const char* PanelName;
  const char* Caption;  // the direction as the tool tips name it
  // The start values of the cell's X and Y fields: LeftUp has -1, -1, which puts its copy one
  // pixel up and to the left of the text.
  int OffsetX;
  int OffsetY;
  // Counted from 0. No entry uses row 1, column 1, because the constructor puts the centre label
  // there.
  int Row;  // place in the 3 x 3 grid
  int Column;
};

// In FrameIndex order. The up copy starts one pixel down, like the bottom one.
constexpr FrameCellDesign kFrameCells[8] = {
    {"LeftUp", "Panel1", "左上", -1, -1, 0, 0}, {"Up", "Panel3", "上", 0, 1, 0, 1},
    {"RightUp", "Panel5", "右上", 1, -1, 0, 2}, {"Left", "Panel7", "左", -1, 0, 1, 0},
    {"Right", "Panel9", "右", 1, 0, 1, 2},      {"LeftBottom", "Panel11", "左下", -1, 1, 2, 0},
    {"Bottom", "Panel13", "下", 0, 1, 2, 1},    {"RightBottom", "Panel15", "右下", 1, 1, 2, 2},
};

}  // namespace

DetailSettingsPanel::DetailSettingsPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("TabSheet1"));
  QWidget* tab = this;
  // Three groups and the editor share the page's height to the pixel: slim margins.
  auto* column = Tight(new QVBoxLayout(tab), 4, 3);
  column->setContentsMargins(4, 2, 4, 2);
  auto* topRow = Tight(new QHBoxLayout, 0, 4);

  // Font, size, line spacing, text colour and the display position.
  QGroupBox* basic = MakeGroup(tab, "GroupBox1", QStringLiteral("基本設定"));
  // Column 0 holds the labels; the fields of each row start at column 1 and span six columns, so
  // the three rows line up on the left.
  auto* basicGrid = Tight(new QGridLayout(basic), 6, 4);
  basicGrid->setContentsMargins(6, 2, 6, 4);
  basicGrid->setVerticalSpacing(3);
  cbFontName = MakeFontList(basic, "cbFontName");
  basicGrid->addWidget(MakeLabel(QStringLiteral("フォント名"), cbFontName), 0, 0);
  basicGrid->addWidget(cbFontName, 0, 1, 1, 6);

  seFontSize = MakeSpin(basic, "seFontSize", 0, 999, 30, QStringLiteral("999"));
  seLineHeight = MakeSpin(basic, "seLineHeight", 0, 0, 0, QStringLiteral("-999"));
  pnFontColor = MakePanel(basic, "pnFontColor", kFormWhite, QStringLiteral("文字の色"));
  basicGrid->addWidget(MakeLabel(QStringLiteral("サイズ"), seFontSize), 1, 0);
  // Made without a parent; addLayout below hands it to the grid, which then owns it.
  auto* sizeRow = Tight(new QHBoxLayout, 0, 4);
  sizeRow->addWidget(seFontSize);
  sizeRow->addSpacing(10);
  AddLabelled(sizeRow, QStringLiteral("行間"), seLineHeight);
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
  AddLabelled(positionRow, QStringLiteral("X"), seStrPosX);
  positionRow->addSpacing(6);
  AddLabelled(positionRow, QStringLiteral("Y"), seStrPosY);
  positionRow->addSpacing(10);
  cbVertical = new QCheckBox(QStringLiteral("縦書き"), basic);
  cbVertical->setObjectName(QStringLiteral("cbVertical"));
  cbVertical->setToolTip(QStringLiteral("行を縦に書き、右から左へ並べます"));
  positionRow->addWidget(cbVertical);
  positionRow->addStretch(1);
  basicGrid->addLayout(positionRow, 2, 1, 1, 6);

  basicGrid->setColumnStretch(1, 1);
  // The stretch of 1 gives this group the extra width, while the shadow group beside it, added
  // without one, stays near its preferred width.
  topRow->addWidget(basic, 1);

  // The shadow.
  QGroupBox* shadow = MakeGroup(tab, "GroupBox2", QStringLiteral("影設定"));
  auto* shadowGrid = Tight(new QGridLayout(shadow), 6, 4);
  shadowGrid->setContentsMargins(6, 2, 6, 4);
  shadowGrid->setVerticalSpacing(3);
  seBlurLevel = MakeSpin(shadow, "seBlurLevel", 0, 7, 2, QStringLiteral("99"));
  cbBlurStyle = new QComboBox(shadow);
  cbBlurStyle->setObjectName(QStringLiteral("cbBlurStyle"));
  // The order matters: ToLayer takes index 1 as Negative and any other index, even -1 for no
  // selection, as Multiply. A new style needs a change there too.
  cbBlurStyle->addItems({QStringLiteral("乗算"), QStringLiteral("ネガ")});
  cbBlurStyle->setCurrentIndex(0);
  cbBlurStyle->setToolTip(QStringLiteral("影の重ね方"));
  seBlurOfsX = MakeSpin(shadow, "seBlurOfsX", 0, 0, 1, QStringLiteral("-999"));
  seBlurOfsY = MakeSpin(shadow, "seBlurOfsY", 0, 0, 1, QStringLiteral("-999"));
  pnBlurColor = MakePanel(shadow, "pnBlurColor", kFormBlack, QStringLiteral("影の色"));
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
  // Column 3 holds no widget; it takes up spare width so that the shadow fields stay together on
  // the left.
  shadowGrid->setColumnStretch(3, 1);
  topRow->addWidget(shadow);
  column->addLayout(topRow);

  // The outline: a cell per direction, as a compass around the text, each cell with its own
  // on/off switch first, so that every switch is as large as the fields beside it.
  QGroupBox* frames = MakeGroup(tab, "GroupBox5", QStringLiteral("枠設定"));
  auto* frameGrid = Tight(new QGridLayout(frames), 6, 2);
  frameGrid->setContentsMargins(6, 2, 6, 4);
  frameGrid->setHorizontalSpacing(6);
  // Entry i of the table fills FrameCells[i]. For i = 0 the name part LeftUp gives cbFrameLeftUp,
  // seFrameLeftUpOfsX, seFrameLeftUpOfsY and pnFrameLeftUp, and the cell lands at row 0, column 0.
  // Changing a name part renames all four controls at once.
  for (int i = 0; i < 8; ++i) {
    const FrameCellDesign& design = kFrameCells[i];
    const QString direction = QString::fromLatin1(design.Direction);
    // The captions are Japanese, so they need UTF-8 decoding; fromLatin1 would garble them.
    const QString caption = QString::fromUtf8(design.Caption);
    FrameCell& cell = FrameCells[i];

    cell.Panel = new QFrame(frames);
    cell.Panel->setObjectName(QString::fromLatin1(design.PanelName));
    cell.Panel->setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    cell.Panel->setToolTip(caption + QStringLiteral("の枠"));
    auto* cellRow = Tight(new QHBoxLayout(cell.Panel), 1, 2);
    cellRow->setContentsMargins(4, 1, 4, 1);
    // Left unchecked, so every outline copy starts switched off. The box has no text of its own,
    // so screen readers depend on the accessible name set below.
    cell.Check = new QCheckBox(cell.Panel);
    cell.Check->setObjectName("cbFrame" + direction);
    cell.Check->setToolTip(caption + QStringLiteral("の枠を描く"));
    cell.Check->setAccessibleName(caption + QStringLiteral("の枠"));
    // The byte array is a temporary that lives to the end of this statement, so the pointer from
    // constData() is valid during the call but not after it.
    cell.OfsX = MakeSpin(cell.Panel, ("seFrame" + direction + "OfsX").toLatin1().constData(), -10,
                         99, design.OffsetX, QStringLiteral("-10"));
    cell.OfsY = MakeSpin(cell.Panel, ("seFrame" + direction + "OfsY").toLatin1().constData(), -10,
                         99, design.OffsetY, QStringLiteral("-10"));
    cell.OfsX->setToolTip(caption + QStringLiteral("の枠の X 方向のずれ"));
    cell.OfsY->setToolTip(caption + QStringLiteral("の枠の Y 方向のずれ"));
    cell.ColorSwatch = MakePanel(cell.Panel, ("pnFrame" + direction).toLatin1().constData(),
                                 kFormSilver, caption + QStringLiteral("の枠の色"));
    cellRow->addWidget(cell.Check);
    cellRow->addSpacing(2);
    AddLabelled(cellRow, QStringLiteral("X"), cell.OfsX);
    cellRow->addSpacing(6);
    AddLabelled(cellRow, QStringLiteral("Y"), cell.OfsY);
    cellRow->addSpacing(6);
    cellRow->addWidget(cell.ColorSwatch);
    frameGrid->addWidget(cell.Panel, design.Row, design.Column, Qt::AlignVCenter);
  }
  // The compass's centre: the text the copies lie around.
  auto* centre = new QLabel(QStringLiteral("文字"), frames);
  centre->setObjectName(QStringLiteral("FrameCentre"));
  centre->setAlignment(Qt::AlignCenter);
  centre->setEnabled(false);
  frameGrid->addWidget(centre, 1, 1);
  column->addWidget(frames);

  // The text, with the preview commands beside it.
  auto* bottomRow = Tight(new QHBoxLayout, 0, 6);
  edTestStr = new Editor(tab);
  edTestStr->setObjectName(QStringLiteral("edTestStr"));
  edTestStr->SetWholeText(SampleText());
  edTestStr->setMinimumHeight(40);
  bottomRow->addWidget(edTestStr, 1);

  auto* previewColumn = Tight(new QVBoxLayout, 0, 4);
  btPreview = new QPushButton(QStringLiteral("プレビュー"), tab);
  btPreview->setObjectName(QStringLiteral("btPreview"));
  // font() gives a const reference, so the change is made on a copy and set back; the family and
  // other attributes stay as they were.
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
  // The only row with a stretch factor, so extra height of the tab goes to the editor.
  column->addLayout(bottomRow, 1);
}

// Overwrites only the fields assigned below; the rest of the layer keeps its values.
void DetailSettingsPanel::ToLayer(TextLayer& layer) const {
  const QString fontName = cbFontName->currentText();
  // With no font name in the box the layer keeps the one it has. The layer's name is in CP932,
  // hence the conversion from QString.
  if (!fontName.isEmpty()) layer.Font.Name = ToCp932(fontName);
  layer.Font.Size = seFontSize->value();
  layer.Font.Color = pnFontColor->Color();
  layer.LineSpacing = seLineHeight->value();
  layer.Vertical = cbVertical->isChecked();
  layer.ShadowVisible = cbUseBlur->isChecked();
  layer.ShadowColor = pnBlurColor->Color();
  layer.ShadowOffsetX = seBlurOfsX->value();
  layer.ShadowOffsetY = seBlurOfsY->value();
  layer.BlurLevel = seBlurLevel->value();
  layer.BlendStyle = cbBlurStyle->currentIndex() == 1 ? Negative : Multiply;
  // Colour and offsets are copied even for an outline copy that is switched off, so the layer
  // holds its settings along with Enabled = false.
  for (int i = 0; i < 8; ++i) {
    const FrameCell& cell = FrameCells[i];
    FrameCopy& frame = layer.Frames[i];
    frame.Color = cell.ColorSwatch->Color();
    frame.OffsetX = cell.OfsX->value();
    frame.OffsetY = cell.OfsY->value();
    frame.Enabled = cell.Check->isChecked();
  }
}
