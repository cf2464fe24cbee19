#include "entries/EntryList.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <string>
#include <utility>

#include "entries/EntryLine.h"
#include "support/AppError.h"
#include "support/DoubleByte.h"

EntryList::EntryList(IListView* listView)
    : ListView(listView), base_(std::make_shared<const Surface>()) {
  Composite.Make32Bit();
}

EntryList::~EntryList() { layers_.clear(); }

void EntryList::Clear() {
  dragCanvasValid_ = false;
  layers_.clear();
  RebuildLines();
  RefreshListView(ListView, Lines);
}

// The lines and the list view stay as they are: a new picture changes no entry's settings.
void EntryList::SetBase(std::shared_ptr<const Surface> picture) {
  dragCanvasValid_ = false;
  base_ = picture ? std::move(picture) : std::make_shared<const Surface>();
  for (auto& layer : layers_) layer->SetBase(*base_);
}

void EntryList::SetBase(const Surface& picture) {
  SetBase(std::make_shared<const Surface>(picture));
}

void EntryList::SetLines(const std::vector<std::string>& lines, const Surface& base) {
  // Read first, kept entries only marked: a line that cannot be read leaves the list whole.
  std::vector<std::string> oldLines;
  oldLines.reserve(layers_.size());
  for (const auto& layer : layers_) oldLines.push_back(ToLine(layer->EntryRec));
  std::vector<bool> taken(layers_.size(), false);
  std::vector<std::unique_ptr<TextLayer>> read(lines.size());
  std::vector<int> kept(lines.size(), -1);
  for (size_t i = 0; i < lines.size(); ++i) {
    for (size_t k = 0; k < oldLines.size(); ++k) {
      if (!taken[k] && oldLines[k] == lines[i]) {
        taken[k] = true;
        kept[i] = static_cast<int>(k);
        break;
      }
    }
    if (kept[i] >= 0) continue;
    read[i] = std::make_unique<TextLayer>(base);
    LineToLayer(read[i]->EntryRec, lines[i], *read[i]);
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    if (kept[i] >= 0) read[i] = std::move(layers_[static_cast<size_t>(kept[i])]);
  }
  layers_ = std::move(read);
  RebuildLines();
}

// Add, Delete and Change touch only the entry they work on: its line in Lines and, when its
// settings changed, its mask. Every other entry's line and mask are already current, since
// each operation that changes an entry updates both (a drag's end calls RebuildLines).
int EntryList::Add(std::unique_ptr<TextLayer> layer) {
  dragCanvasValid_ = false;
  layer->RenderMask();  // kept when registering rendered it already
  Lines.Add(ToLine(layer->EntryRec));
  layers_.push_back(std::move(layer));
  RefreshListView(ListView, Lines);
  return Count() - 1;
}

void EntryList::Delete(int index) {
  dragCanvasValid_ = false;
  if (index >= 0 && index < Count()) {
    layers_.erase(layers_.begin() + index);
    if (Lines.Count() == Count() + 1) {
      Lines.Delete(index);
    } else {
      RebuildLines();
    }
  }
  RefreshListView(ListView, Lines);
}

// The given layer (normally the editing layer) is written into the entry's record and read
// back into the entry, so the entry takes every setting while its mask is rendered once.
// (0, 0) means "keep the entry where it is"; the given layer takes that position too.
//
// The entry is changed as a whole or not at all: the new settings are applied to a copy,
// which takes the entry's place only once its mask is rendered. A caption that cannot be
// drawn leaves the entry (text, record, line, mask) and the given layer as they were, and
// its error reaches the caller. An invalid index changes nothing and reports nothing.
void EntryList::Change(int index, TextLayer& layer, int x, int y) {
  dragCanvasValid_ = false;
  if (index < 0 || index >= Count()) return;
  TextLayer& entry = *layers_[index];
  const int oldX = layer.PosX;
  const int oldY = layer.PosY;
  if (x != 0 || y != 0) {
    layer.PosX = x;
    layer.PosY = y;
  } else {
    layer.PosX = entry.PosX;
    layer.PosY = entry.PosY;
  }
  try {
    TextLayer changed = entry;
    const std::string line = LayerToLine(changed.EntryRec, layer);
    LineToLayer(changed.EntryRec, line, changed);
    std::string newLine = ToLine(changed.EntryRec);
    entry = std::move(changed);
    if (Lines.Count() == Count()) {
      Lines.Put(index, std::move(newLine));
    } else {
      RebuildLines();
    }
  } catch (...) {
    layer.PosX = oldX;
    layer.PosY = oldY;
    throw;
  }
  RefreshListView(ListView, Lines);
}

void EntryList::Draw(IPictureTarget* target) {
  Surface* const canvas = target != nullptr ? target->Canvas() : nullptr;
  Surface& out = canvas != nullptr ? *canvas : Composite;
  const bool dragging = Dragging && Selected >= 0 && Selected < Count();
  if (dragging) {
    if (DragCanvasFits(out)) {
      PutBackUnderDragged(out);
    } else {
      MakeDragCanvas(out);
    }
    // The dragged entry lies on top of every other entry until it is dropped.
    TextLayer& layer = *layers_[Selected];
    KeepUnderDragged(out, layer);
    layer.DrawTo(out, layer.PosX, layer.PosY);
  } else {
    dragCanvasValid_ = false;
    out.Assign(*base_);
    for (auto& layer : layers_) layer->DrawTo(out, layer->PosX, layer->PosY);
  }
  if (canvas != nullptr) Composite = Surface();
  picture_ = &out;
  if (target != nullptr) target->ShowComposite(out);
}

bool EntryList::DragCanvasFits(const Surface& out) const {
  if (!dragCanvasValid_ || dragSelected_ != Selected || dragLayers_.size() + 1 != layers_.size() ||
      dragCanvas_ != &out || dragCanvasBits_ != out.Bits() || out.Width() != base_->Width() ||
      out.Height() != base_->Height()) {
    return false;
  }
  size_t placed = 0;
  for (int i = 0; i < Count(); ++i) {
    if (i == Selected) continue;
    const TextLayer& layer = *layers_[i];
    if (!(dragLayers_[placed++] == PlacedLayer{&layer, layer.PosX, layer.PosY})) return false;
  }
  return true;
}

void EntryList::MakeDragCanvas(Surface& out) {
  out.Assign(*base_);
  dragLayers_.clear();
  for (int i = 0; i < Count(); ++i) {
    if (i == Selected) continue;
    TextLayer& layer = *layers_[i];
    layer.DrawTo(out, layer.PosX, layer.PosY);
    dragLayers_.push_back({&layer, layer.PosX, layer.PosY});
  }
  underDragged_ = Surface();
  dragSelected_ = Selected;
  dragCanvas_ = &out;
  dragCanvasBits_ = out.Bits();
  dragCanvasValid_ = true;
}

namespace {

// Glyphs may reach a little past the boxes their layer is measured by (overhangs, the edge
// of antialiasing); what the drag keeps reaches this much further on every side.
constexpr int64_t kUnderMargin = 32;

// The pixels of a surface a layer drawn at its position can change: its box (the mask's
// size, which holds the text and its strokes) there and moved by every enabled outline
// copy, and the shadow's box, all with the margin, inside the surface.
struct PixelSpan {
  int64_t Left = 0;
  int64_t Top = 0;
  int64_t Right = 0;
  int64_t Bottom = 0;
  void Unite(int64_t x, int64_t y, int64_t width, int64_t height) {
    Left = std::min(Left, x);
    Top = std::min(Top, y);
    Right = std::max(Right, x + width);
    Bottom = std::max(Bottom, y + height);
  }
};

PixelSpan ReachOf(const TextLayer& layer, const Surface& surface) {
  const int64_t x = layer.PosX;
  const int64_t y = layer.PosY;
  const int64_t width = std::max(0, layer.MaskWidth);
  const int64_t height = std::max(0, layer.MaskHeight);
  PixelSpan span{x, y, x + width, y + height};
  for (const FrameCopy& frame : layer.Frames) {
    if (frame.Enabled) span.Unite(x + frame.OffsetX, y + frame.OffsetY, width, height);
  }
  if (layer.ShadowVisible) {
    span.Unite(x + layer.ShadowOffsetX, y + layer.ShadowOffsetY, width, height);
  }
  span.Left = std::clamp<int64_t>(span.Left - kUnderMargin, 0, surface.Width());
  span.Top = std::clamp<int64_t>(span.Top - kUnderMargin, 0, surface.Height());
  span.Right = std::clamp<int64_t>(span.Right + kUnderMargin, span.Left, surface.Width());
  span.Bottom = std::clamp<int64_t>(span.Bottom + kUnderMargin, span.Top, surface.Height());
  return span;
}

}  // namespace

void EntryList::PutBackUnderDragged(Surface& out) const {
  const size_t rowBytes = static_cast<size_t>(underDragged_.Width()) * sizeof(Pixel);
  for (int row = 0; row < underDragged_.Height(); ++row) {
    std::memcpy(out.ScanLine(underY_ + row) + underX_, underDragged_.ScanLine(row), rowBytes);
  }
}

void EntryList::KeepUnderDragged(const Surface& out, const TextLayer& layer) {
  const PixelSpan span = ReachOf(layer, out);
  underX_ = static_cast<int>(span.Left);
  underY_ = static_cast<int>(span.Top);
  const int width = static_cast<int>(span.Right - span.Left);
  const int height = static_cast<int>(span.Bottom - span.Top);
  if (width == 0 || height == 0) {
    underDragged_ = Surface();
    return;
  }
  if (underDragged_.Width() != width || underDragged_.Height() != height) {
    underDragged_ = Surface(width, height);
  }
  const size_t rowBytes = static_cast<size_t>(width) * sizeof(Pixel);
  for (int row = 0; row < height; ++row) {
    std::memcpy(underDragged_.ScanLine(row), out.ScanLine(underY_ + row) + underX_, rowBytes);
  }
}

void EntryList::PickAt(int x, int y) {
  dragCanvasValid_ = false;  // a press starts a new drag
  // The picked entry stays picked where later entries overlap it, so a second press on it
  // keeps dragging the same entry.
  if (Selected >= 0 && Selected < Count() && layers_[Selected]->HitTest(x, y)) return;
  Selected = -1;
  for (int i = Count() - 1; i >= 0; --i) {
    if (layers_[i]->HitTest(x, y)) {
      Selected = i;
      return;
    }
  }
}

TextLayer& EntryList::GetLayer(int index) {
  if (index < 0 || index >= Count()) {
    throw EAppError("リストのインデックスが範囲を超えています (" + std::to_string(index) + ")");
  }
  return *layers_[index];
}

void EntryList::RebuildLines() {
  dragCanvasValid_ = false;
  Lines.Clear();
  for (auto& layer : layers_) {
    Lines.Add(ToLine(layer->EntryRec));
    layer->RenderMask();  // kept when nothing it depends on changed
  }
  RefreshListView(ListView, Lines);
}

void SetupListView(IListView* view, LightStrings& lines) {
  SetColumns(view, EntryColumns());
  RefreshListView(view, lines);
}

std::string EntryColumns() { return "No:40 文字列:200 X位置:45 Y位置:45 "; }

void SetColumns(IListView* view, const std::string& columns) {
  if (view == nullptr) return;
  view->ClearColumns();
  view->SetReportOptions();
  std::string rest = columns;
  while (!rest.empty()) {
    std::string token = CutToken(rest, " ");
    const std::string caption = CutToken(token, ":");
    AddColumn(view, caption, StrToIntDef(token, 100));
  }
}

void AddColumn(IListView* view, const std::string& caption, int width) {
  if (view != nullptr) view->AddColumn(caption, width);
}

namespace {

// Ends the view's update however the refresh leaves.
class UpdateScope {
 public:
  explicit UpdateScope(IListView& view) : view_(view) { view_.BeginUpdate(); }
  ~UpdateScope() { view_.EndUpdate(); }
  UpdateScope(const UpdateScope&) = delete;
  UpdateScope& operator=(const UpdateScope&) = delete;

 private:
  IListView& view_;
};

}  // namespace

void RefreshListView(IListView* view, LightStrings& lines) {
  // A list that holds one empty element came from the text of an empty list; it shows no row.
  if (lines.Count() == 1 && lines.Get(0).empty()) lines.Clear();
  if (view == nullptr) return;
  UpdateScope update(*view);
  if (view->ItemCount() != lines.Count()) view->SetItemCount(lines.Count());
  KeepSelectionVisible(view);
  view->Invalidate();
}

void KeepSelectionVisible(IListView* view) {
  if (view == nullptr) return;
  try {
    const int top = view->TopIndex();
    const int selected = view->SelectedIndex();
    if (top < 0 || selected < 0) return;
    // The selection stays on its entry, so that the next command on the selected row acts on
    // the entry the user chose wherever the list was scrolled; the view comes to it instead.
    if (selected < top || selected > top + view->VisibleRowCount() - 1) {
      view->SelectAndFocus(selected);
    }
  } catch (const std::exception&) {
    // A view that cannot tell or move its selection keeps it as it is.
  }
}
