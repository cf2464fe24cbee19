// The style settings panel: copying between the controls and a text layer, keeping the twin
// controls of the two tabs equal, the colour picks and the style preview.
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSet>
#include <QTableView>
#include <QTimer>
#include <utility>
#include <vector>

#include "app/GuardedActions.h"
#include "app/MainWindow.h"
#include "app/ProcessorTime.h"
#include "app/dialogs/Dialogs.h"
#include "app/widgets/ColorBox.h"
#include "app/widgets/ColorPanel.h"
#include "app/widgets/DetailSettingsPanel.h"
#include "app/widgets/Editor.h"
#include "app/widgets/EntryTableView.h"
#include "app/widgets/FontNameBox.h"
#include "app/widgets/ImageView.h"
#include "app/widgets/RadioGroup.h"
#include "app/widgets/SpinEdit.h"
#include "app/widgets/TypesettingPanel.h"
#include "platform/Cp932.h"
#include "platform/UnmappableText.h"
#include "support/DoubleByte.h"

namespace {

// Items of rgColorSelector.
enum ColorTarget { ctText = 0, ctFrame = 1, ctShadow = 2, ctOff = 3 };

// Writes only a value that differs, so a control already in step is left alone and two twins
// setting each other come to rest.
void SetSpin(SpinEdit* spin, int value) {
  if (spin->value() != value) spin->setValue(value);
}

void SetCheck(QCheckBox* box, bool checked) {
  if (box->isChecked() != checked) box->setChecked(checked);
}

// Marks the twin controls being set by a change handler.
class TwinEchoScope {
 public:
  // A depth rather than a flag, because scopes nest: a handler run by a twin's change opens a
  // second scope, and leaving it must bring the count back to 1, not to 0, while the outer handler
  // is still working.
  explicit TwinEchoScope(int& depth) : depth_(depth) { ++depth_; }
  ~TwinEchoScope() { --depth_; }
  // A copy would lower the count a second time on destruction and leave it below its true depth.
  TwinEchoScope(const TwinEchoScope&) = delete;
  TwinEchoScope& operator=(const TwinEchoScope&) = delete;

 private:
  int& depth_;
};

}  // namespace

// --- Copies between the controls and a layer ---

void MainWindow::ControlsToLayer(TextLayer& layer) {
  Details->ToLayer(layer);
  Typesetting->ToLayer(layer);
  // Set after both panels have written their part, so the styled layer carries no place of its
  // own, whatever the position fields show.
  layer.PosX = 0;
  layer.PosY = 0;
  // A character code page 932 cannot hold is drawn as "?"; the editors point it out.
  layer.SetText(TrimTrailingLineBreaks(ToCp932(Details->edTestStr->WholeText())));
}

// Fills the panel from the layer and sets the layer's own position to 0. Outside a twin scope the
// handlers may start previews while controls are half filled; LoadLineIntoPanel switches
// cbAutoChange off around the call for that reason.
void MainWindow::LayerToControls(TextLayer& layer) {
  // Setting a control can run a preview that writes the editing layer, which may be the
  // layer being read: the style is taken before any control changes.
  const FontSpec font = layer.Font;
  const int lineSpacing = layer.LineSpacing;
  const bool vertical = layer.Vertical;
  const bool shadowVisible = layer.ShadowVisible;
  const ColorValue shadowColor = layer.ShadowColor;
  const int shadowOffsetX = layer.ShadowOffsetX;
  const int shadowOffsetY = layer.ShadowOffsetY;
  const int blurLevel = layer.BlurLevel;
  const uint8_t blendStyle = layer.BlendStyle;
  const std::array<FrameCopy, 8> frames = layer.Frames;
  const QString text = FromCp932(layer.Text);
  // The typesetting first, so that a preview run by a control below draws with it.
  Typesetting->FromLayer(layer);

  // The cast is unchecked: both boxes must really be FontNameBox objects.
  for (QComboBox* box : {Details->cbFontName, cbFontName2}) {
    static_cast<FontNameBox*>(box)->SelectName(FromCp932(font.Name));
  }
  SetSpin(Details->seFontSize, font.Size);
  Details->pnFontColor->SetColor(font.Color);
  pnStrColor->SetColor(font.Color);
  SetSpin(Details->seLineHeight, lineSpacing);
  SetCheck(Details->cbVertical, vertical);
  SetCheck(Details->cbUseBlur, shadowVisible);
  Details->pnBlurColor->SetColor(shadowColor);
  SetSpin(Details->seBlurOfsX, shadowOffsetX);
  SetSpin(Details->seBlurOfsY, shadowOffsetY);
  SetSpin(Details->seBlurLevel, blurLevel);
  pnBlurColor2->SetColor(shadowColor);
  // Index 1 stands for Negative; a layer with another blend style shows as index 0.
  Details->cbBlurStyle->setCurrentIndex(blendStyle == Negative ? 1 : 0);
  // Cell i shows frame copy i, so FrameCells and Frames must keep the same order and hold at least
  // eight items.
  for (int i = 0; i < 8; ++i) {
    const FrameCell& cell = Details->FrameCells[i];
    cell.ColorSwatch->SetColor(frames[i].Color);
    SetSpin(cell.OfsX, frames[i].OffsetX);
    SetSpin(cell.OfsY, frames[i].OffsetY);
    SetCheck(cell.Check, frames[i].Enabled);
  }
  layer.PosX = 0;
  layer.PosY = 0;
  if (Details->edTestStr->WholeText() != text) Details->edTestStr->SetWholeText(text);
  if (edStr->WholeText() != text) edStr->SetWholeText(text);

  // The change handlers have synced the twins; these only make sure of it.
  SyncFontSize(Details->seFontSize->value());
  SyncLineHeight(Details->seLineHeight->value());
  SyncShadowOn(Details->cbUseBlur->isChecked());
}

// --- Twins ---

void MainWindow::SyncFontName(const QString& name) {
  // The scope covers the weights as well, so a change they cause runs no preview of its own.
  const TwinEchoScope echo(TwinEcho);
  Typesetting->ShowWeightsOf(name);
  for (QComboBox* box : {Details->cbFontName, cbFontName2}) {
    // findText gives -1 for a name the box does not list, which leaves that box with nothing
    // selected.
    if (box->currentText() != name) box->setCurrentIndex(box->findText(name));
  }
}

void MainWindow::SyncText(const QString& text) {
  const TwinEchoScope echo(TwinEcho);
  for (Editor* editor : {edStr, Details->edTestStr}) {
    if (editor->WholeText() != text) editor->SetWholeText(text);
  }
  ShowUnmappable(text);
}

// Example: seFontSize2 goes to 24, and its handler calls this at depth 1. Setting seFontSize may
// run that control's handler, which comes back here at depth 2, finds both at 24 and changes
// nothing; its AutoPreview returns because the depth is still 1. The first handler then previews
// once, at depth 0.
void MainWindow::SyncFontSize(int value) {
  const TwinEchoScope echo(TwinEcho);
  SetSpin(seFontSize2, value);
  SetSpin(Details->seFontSize, value);
}

void MainWindow::SyncLineHeight(int value) {
  const TwinEchoScope echo(TwinEcho);
  SetSpin(seLineHeight2, value);
  SetSpin(Details->seLineHeight, value);
}

void MainWindow::SyncPosX(int value) {
  const TwinEchoScope echo(TwinEcho);
  SetSpin(Details->seStrPosX, value);
  SetSpin(sePosX, value);
}

void MainWindow::SyncPosY(int value) {
  const TwinEchoScope echo(TwinEcho);
  SetSpin(Details->seStrPosY, value);
  SetSpin(sePosY, value);
}

void MainWindow::SyncShadowOn(bool on) {
  const TwinEchoScope echo(TwinEcho);
  SetCheck(Details->cbUseBlur, on);
  SetCheck(cbBlur, on);
}

void MainWindow::ShowUnmappable(const QString& text) {
  std::vector<UnmappableChar> unmappable;
  // The converted text is dropped; the call is made for the list it fills.
  ToCp932(text, &unmappable);
  QString notice;
  if (!unmappable.empty()) {
    notice = QStringLiteral("使えない文字があります（「?」で描かれます）: ") +
             ListUnmappable(unmappable);
  }
  // With nothing unmappable the empty notice is passed on too, replacing one from an earlier text.
  edStr->SetNotice(notice);
  Details->edTestStr->SetNotice(notice);
}

// --- Change handlers ---

void MainWindow::cbFontName2Change() {
  SyncFontName(cbFontName2->currentText());
  AutoPreview();
}

void MainWindow::cbFontNameChange() {
  SyncFontName(Details->cbFontName->currentText());
  AutoPreview();
}

void MainWindow::seFontSize2Change() {
  SyncFontSize(seFontSize2->value());
  AutoPreview();
}

void MainWindow::seFontSizeChange() {
  SyncFontSize(Details->seFontSize->value());
  AutoPreview();
}

void MainWindow::seLineHeight2Change() {
  SyncLineHeight(seLineHeight2->value());
  AutoPreview();
}

void MainWindow::seLineHeightChange() {
  SyncLineHeight(Details->seLineHeight->value());
  AutoPreview();
}

void MainWindow::seStrPosXChange() {
  SyncPosX(Details->seStrPosX->value());
  AutoPreview();
}

void MainWindow::sePosXChange() {
  SyncPosX(sePosX->value());
  AutoPreview();
}

void MainWindow::seStrPosYChange() {
  SyncPosY(Details->seStrPosY->value());
  AutoPreview();
}

void MainWindow::sePosYChange() {
  SyncPosY(sePosY->value());
  AutoPreview();
}

void MainWindow::cbUseBlurClick() {
  SyncShadowOn(Details->cbUseBlur->isChecked());
  AutoPreview();
}

void MainWindow::cbBlurClick() {
  SyncShadowOn(cbBlur->isChecked());
  AutoPreview();
}

void MainWindow::edTestStrChange() {
  SyncText(Details->edTestStr->WholeText());
  AutoPreview();
}

void MainWindow::edStrChange() {
  SyncText(edStr->WholeText());
  AutoPreview();
}

void MainWindow::cbFrameLeftUpClick() { AutoPreview(); }

void MainWindow::seBlurOfsXChange() { AutoPreview(); }

// --- Preview ---

void MainWindow::AutoPreview() {
  // Inside a twin scope the outermost handler makes the preview after its sync, so one edit is
  // drawn once, with both twins already equal.
  if (!Details->cbAutoChange->isChecked() || TwinEcho > 0) return;
  if (LastPreviewSeconds < SlowPreviewSeconds) {
    btPreviewClick();
    return;
  }
  // Slow previews are gathered: several changes before the event loop runs again share the one
  // queued call, which reads the controls as they are by then.
  if (PreviewQueued) return;
  PreviewQueued = true;
  QTimer::singleShot(0, this, [this] {
    // Cleared before drawing, so a change arriving during the preview can queue another.
    PreviewQueued = false;
    // Asked again because the box may have been unticked while the call waited.
    if (Details->cbAutoChange->isChecked()) btPreviewClick();
  });
}

void MainWindow::btPreviewClick() {
  if (!EditLayer) return;
  const double start = ThreadSeconds();
  RunGuarded([&] {
    // A caption that cannot be drawn leaves the editing layer as the last preview made it.
    TextLayer styled = *EditLayer;
    ControlsToLayer(styled);
    *EditLayer = std::move(styled);
    Surface& pane = StylePreview->Bitmap();
    pane.Fill(kWhitePixel);
    EditLayer->DrawTo(pane, 10, 10);
    StylePreview->update();
  });
  // These stand outside the guarded block, so an attempt stopped by a caught error also counts,
  // and its time decides whether the next AutoPreview draws at once or queues.
  ++PreviewsDrawn;
  LastPreviewSeconds = ThreadSeconds() - start;
}

// --- Colours ---

void MainWindow::ApplySummaryColors() {
  Details->pnFontColor->SetColor(pnStrColor->Color());
  Details->pnBlurColor->SetColor(pnBlurColor2->Color());
  // One summary colour goes to every frame cell and replaces colours set there one by one.
  for (FrameCell& cell : Details->FrameCells) cell.ColorSwatch->SetColor(pnFrameColor->Color());
  AutoPreview();
}

void MainWindow::pnStrColorClick(ColorPanel* sender) {
  const std::optional<ColorValue> color = UserDialogs().PickColor(sender->Color());
  if (!color) return;
  sender->SetColor(*color);
  ApplySummaryColors();
}

// Copies the opposite way from ApplySummaryColors, from the detail panels to the summary ones.
// Calling that function here would overwrite the new pick with the old summary colour.
void MainWindow::pnBlurColorClick(ColorPanel* sender) {
  const std::optional<ColorValue> color = UserDialogs().PickColor(sender->Color());
  if (!color) return;
  sender->SetColor(*color);
  pnStrColor->SetColor(Details->pnFontColor->Color());
  pnBlurColor2->SetColor(Details->pnBlurColor->Color());
  AutoPreview();
}

void MainWindow::cbSelectColorChange() {
  const ColorValue color = cbSelectColor->Selected();
  switch (rgColorSelector->ItemIndex()) {
    case ctText:
      pnStrColor->SetColor(color);
      break;
    case ctFrame:
      pnFrameColor->SetColor(color);
      break;
    case ctShadow:
      pnBlurColor2->SetColor(color);
      break;
    default:  // "無効"
      // Returns before anything is applied, so the pick changes neither the panel nor the selected
      // entry.
      return;
  }
  ApplySummaryColors();
  // The selected entry takes the style of the last preview at once.
  if (lvStrs != nullptr && lvStrs->SelectedIndex() >= 0 && cbChangeMode->isChecked()) {
    // The button is passed as sender because the handler reads its Tag to choose between changing
    // in place and moving to the corner. The call opens its own history step.
    btnChangeStringClick(btnChangeString);
  }
}
