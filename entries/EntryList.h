#pragma once

#include <memory>
#include <string>
#include <vector>

#include "entries/ListView.h"
#include "render/Surface.h"
#include "render/TextLayer.h"
#include "support/LightStrings.h"

// Where Draw hands the finished composite (the preview's picture on the Qt side).
class IPictureTarget {
 public:
  virtual ~IPictureTarget() = default;
  // The surface Draw composites into, or null for the list's own Composite. A target that
  // shows the picture gives the surface it shows, so that the picture is held once.
  virtual Surface* Canvas() { return nullptr; }
  // composite is Canvas() when the target gave one.
  virtual void ShowComposite(const Surface& composite) = 0;
};

// The registered text entries: owns one layer per entry in entry order, composites them
// onto a copy of the base picture, picks the entry under a point, and mirrors the entries
// as entry lines in a virtual list view.
class EntryList {
 public:
  explicit EntryList(IListView* listView);  // the view may be null
  ~EntryList();
  EntryList(const EntryList&) = delete;
  EntryList& operator=(const EntryList&) = delete;

  IListView* ListView = nullptr;  // not owned
  LightStrings Lines{"="};
  Surface Composite;
  int Selected = -1;
  bool Dragging = false;

  // The entries' layers in entry order, to read. Only the list's own operations change them.
  const std::vector<std::unique_ptr<TextLayer>>& Layers() const { return layers_; }
  int Count() const { return static_cast<int>(layers_.size()); }

  void Clear();
  // The picture the entries lie on. The list shares it with its owner (the window's document
  // and every undo step hold the same one) and never changes it.
  const Surface& Base() const { return *base_; }
  void SetBase(std::shared_ptr<const Surface> picture);
  // The same with a picture of the list's own (a copy).
  void SetBase(const Surface& picture);
  // The one way from entry lines to entries: the list becomes one entry per line, in order,
  // each read from its line onto base. An entry whose line is among the list's entries keeps
  // that entry's layer (its mask is not rendered again). A line the entry line reader rejects
  // throws EAppError and changes nothing.
  void SetLines(const std::vector<std::string>& lines, const Surface& base);
  int Add(std::unique_ptr<TextLayer> layer);
  void Delete(int index);  // an invalid index is ignored
  // An invalid index is ignored; a caption that cannot be drawn throws and changes nothing.
  void Change(int index, TextLayer& layer, int x, int y);
  // Composites the entries onto the base, into the target's canvas when it gives one (the
  // list's own Composite is then emptied), else into Composite. target may be null.
  void Draw(IPictureTarget* target);
  // The picture the last Draw made: the target's canvas or Composite.
  const Surface& Picture() const { return *picture_; }
  void PickAt(int x, int y);
  TextLayer& GetLayer(int index);  // EAppError "リストのインデックスが範囲を超えています (%d)"
  void RebuildLines();

 private:
  std::vector<std::unique_ptr<TextLayer>> layers_;
  std::shared_ptr<const Surface> base_;
  const Surface* picture_ = &Composite;

  // A drag redraws on every mouse move while only the dragged entry moves. The other entries
  // are composited onto the base once per drag, straight into the picture drawn into; each
  // redraw puts back what lay under the dragged entry where it was last drawn and draws it at
  // its new place. So a drag holds no third picture-sized surface (a 16000 x 16000 picture
  // is a gigabyte) and copies only the entry's own area. The list's own operations start
  // again from the base; so does a change of the picked entry, of any other entry's position,
  // or of the surface drawn into.
  bool DragCanvasFits(const Surface& out) const;
  void MakeDragCanvas(Surface& out);
  void PutBackUnderDragged(Surface& out) const;
  void KeepUnderDragged(const Surface& out, const TextLayer& layer);

  struct PlacedLayer {
    const TextLayer* Layer;
    int PosX;
    int PosY;
    bool operator==(const PlacedLayer&) const = default;
  };
  bool dragCanvasValid_ = false;
  int dragSelected_ = -1;
  const Surface* dragCanvas_ = nullptr;
  const uint8_t* dragCanvasBits_ = nullptr;
  std::vector<PlacedLayer> dragLayers_;
  // What lay under the dragged entry where it was last drawn: its pixels and their place.
  Surface underDragged_;
  int underX_ = 0;
  int underY_ = 0;
};

// List-view operations.
void SetupListView(IListView* view, LightStrings& lines);
void SetColumns(IListView* view, const std::string& columns);
void AddColumn(IListView* view, const std::string& caption, int width);
void RefreshListView(IListView* view, LightStrings& lines);
// A selected row scrolled out of view is brought into view; the selection never moves.
void KeepSelectionVisible(IListView* view);

// The columns of the entry list view, as SetColumns reads them: code page 932 text. A
// function rather than a literal in this header, since a literal here would be compiled in
// the including file's own character set (UTF-8 in the Qt code).
std::string EntryColumns();
