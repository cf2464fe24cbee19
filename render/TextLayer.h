#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/EntryRecord.h"
#include "render/SmoothText.h"
#include "render/Surface.h"
#include "render/TextRasterizer.h"

// One outline copy: drawn at the main text's position plus its offset, in its colour.
struct FrameCopy {
  ColorValue Color = 0;
  int OffsetX = 0;
  int OffsetY = 0;
  bool Enabled = false;
  bool operator==(const FrameCopy&) const = default;
};

// Index of an outline copy in Frames; also its drawing order.
enum FrameIndex : int {
  LeftUp = 0,
  Up = 1,
  RightUp = 2,
  Left = 3,
  Right = 4,
  LeftBottom = 5,
  Bottom = 6,
  RightBottom = 7,
};

// BlendStyle values; every value other than Negative draws as Multiply.
enum ShadowBlend : uint8_t { Multiply = 0, Negative = 1 };

// A stroke around the letters (袋文字): a band of the given width and colour around the
// whole caption, with round corners, under the text and the outline copies and over the
// shadow. Width 0 draws none; widths are drawn up to kMaxWidth.
struct TextStroke {
  static constexpr int kMaxWidth = 60;
  int Width = 0;
  ColorValue Color = 0;
  bool operator==(const TextStroke&) const = default;
};

// Where the lines of a caption of several lines stand within its widest line (for vertical
// text: the columns within the longest, top, middle or bottom).
enum class LineAlign : uint8_t { Left = 0, Center = 1, Right = 2 };

// One styled text: lines, font, outline copies and a blurred drop shadow. The shadow is
// rendered once into Mask (RenderMask) and composited by every DrawTo. All fields are
// public: the settings panel, the entry conversions, the entry list and the drag on the
// preview read and write them directly; set the style first, then SetText or SetBase.
class TextLayer {
 public:
  TextLayer();
  explicit TextLayer(const Surface& base);

  Surface WorkSurface;  // scratch copy of the mask for the negative shadow
  Surface Mask;         // the shadow: all lines in ShadowColor on white, blurred
  int HitX = 0;
  int HitY = 0;
  int BaseWidth = 0;
  int BaseHeight = 0;
  int MaskWidth = 0;
  int MaskHeight = 0;
  std::string Text;  // code page 932, lines separated by CR LF
  FontSpec Font;     // its colour is the main text colour
  int LineSpacing = 0;
  bool Vertical = false;  // lines as columns, right to left (render/VerticalText.h)
  bool ShadowVisible = false;
  ColorValue ShadowColor = 0;
  int ShadowOffsetX = 0;
  int ShadowOffsetY = 0;
  int BlurLevel = 0;
  uint8_t BlendStyle = Multiply;
  std::array<FrameCopy, 8> Frames{};
  int PosX = 0;
  int PosY = 0;
  EntryRecord EntryRec;  // the layer's stored form, kept by the entry conversions
  // Strokes: [0] the inner one, drawn over [1], the outer one, which lies outside it (it
  // reaches the sum of both widths from the letters). Either alone is one stroke of its width.
  // The layer's box grows by the strokes' reach on every side, and the text moves in by it.
  std::array<TextStroke, 2> Strokes{};
  LineAlign Align = LineAlign::Left;
  // Settings of the entry's style line that this program does not know, kept as read
  // ("key=value" pairs joined by TAB) so that they are written back.
  std::string OtherStyleKeys;

  // How far the strokes reach out of the letters: the inner reach and the outer reach (0 for
  // a stroke that is not drawn; with one stroke both are its width).
  struct StrokeReach {
    int Inner = 0;
    int Outer = 0;
    bool operator==(const StrokeReach&) const = default;
  };
  StrokeReach StrokeReaches() const;

  // SetBase and SetText render the mask; when the rendering fails (a caption too large to
  // draw) they throw and the layer stays exactly as it was.
  void SetBase(const Surface& picture);
  void SetText(const std::string& text);
  // Renders the mask from the fields. The mask is a function of the text, the font (all but
  // its colour), ShadowColor, LineSpacing, BlurLevel, BaseWidth, BaseHeight, the strokes'
  // widths, Align and the rasteriser: when none of them changed since the last rendering, the
  // mask is already what rendering would give and is kept. With strokes, the shadow is the
  // outer stroke's shape.
  void RenderMask();
  void DrawTo(Surface& destination, int x, int y);
  bool HitTest(int x, int y);

  // The pixels that DrawTo puts ink on, without the shadow, from the layer's position:
  // Left and Top included, Right and Bottom excluded. The letters, their strokes and every
  // enabled outline copy count; the font's room above and below the letters does not, so a
  // box that centres this centres what the eye sees. A line too large to rasterise whole
  // counts with its whole box. Empty (all 0) when nothing is drawn.
  struct InkExtent {
    int64_t Left = 0;
    int64_t Top = 0;
    int64_t Right = 0;
    int64_t Bottom = 0;
    bool Empty() const { return Right <= Left || Bottom <= Top; }
    bool operator==(const InkExtent&) const = default;
  };
  InkExtent TextInk();

  // Lines whose raster would hold more pixels than this are never rasterised whole: the mask
  // and every drawing rasterise only the part that lands on their surface, so the work and
  // memory follow the picture, not the size of the text. The bytes are the same.
  static inline int64_t WholeLinePixels = int64_t{1} << 22;
  // Masks of more pixels than this are kept with their far white field stretched (see
  // MaskStretch): only the part around the ink is held and blurred.
  static inline int64_t WholeMaskPixels = int64_t{1} << 22;

 private:
  using LineRasterList = std::vector<std::shared_ptr<const TextRaster>>;

  // The weight rasters of Text's lines, from the program's line raster cache. They depend
  // only on the text, the font's name, size and style and the rasteriser, not on any colour,
  // so the mask, every outline copy and the main text share them, and moving or dragging the
  // layer draws without asking the rasteriser again. Checked against the fields on every
  // use, since those are public.
  struct LineRasterSet {
    bool Valid = false;
    const ITextRasterizer* Rasterizer = nullptr;
    uint64_t Generation = 0;
    std::string Text;
    FontSpec Font;  // colour 0
    bool Vertical = false;
    LineRasterList Lines;
  };
  const LineRasterList& LineRasters();
  LineRasterList RastersOf(const std::string& text, const FontSpec& font, bool vertical) const;

  // Where each line's top-left lies from the text's top-left, and the text's size.
  struct LinePlaces {
    std::vector<int64_t> X;
    std::vector<int64_t> Y;
    int64_t Width = 0;
    int64_t Height = 0;
  };
  static LinePlaces PlaceLines(const LineRasterList& lines, int lineSpacing, bool vertical,
                               LineAlign align);

  // The strokes' coverage around the whole caption, the text at (reach, reach) of each.
  struct StrokeSet {
    bool Valid = false;
    LineRasterList Lines;
    std::string Text;
    FontSpec Font;  // colour 0
    int LineSpacing = 0;
    bool Vertical = false;
    LineAlign Align = LineAlign::Left;
    StrokeReach Reach;
    TextRaster Inner;
    TextRaster Outer;
  };
  static StrokeSet MakeStrokes(const LineRasterList& lines, const std::string& text,
                               const FontSpec& font, int lineSpacing, bool vertical,
                               LineAlign align, StrokeReach reach);
  const StrokeSet& StrokeRasters();

  // What the mask was last rendered from.
  struct MaskSource {
    const ITextRasterizer* Rasterizer = nullptr;
    uint64_t Generation = 0;
    std::string Text;
    FontSpec Font;  // colour 0
    ColorValue ShadowColor = 0;
    int LineSpacing = 0;
    int Level = 0;
    int BaseWidth = 0;
    int BaseHeight = 0;
    bool Vertical = false;
    StrokeReach Reach;
    LineAlign Align = LineAlign::Left;
    bool operator==(const MaskSource&) const = default;
  };
  MaskSource CurrentMaskSource(const std::string& text) const;
  // A mask far larger than its ink is held shortened: column AtX of Mask stands for
  // ExtraX + 1 columns of the full mask, and row AtY for ExtraY + 1 rows. The blur settles in
  // the white far from the ink, so those columns (rows) are all alike; the rendering checks
  // this on the pixels before it shortens anything.
  struct MaskStretch {
    int AtX = 0;
    int ExtraX = 0;
    int AtY = 0;
    int ExtraY = 0;
    bool Any() const { return ExtraX != 0 || ExtraY != 0; }
  };
  // Renders the mask of the source without touching the layer.
  struct RenderedMask {
    Surface Pixels;
    int Width = 0;
    int Height = 0;
    MaskStretch Stretch;
  };
  static RenderedMask RenderStretched(Surface ink, int width, int height, int level);
  // Composites the shadow of a shortened mask: the full mask's part that lands on the
  // destination, rebuilt from Mask.
  void DrawStretchedShadow(Surface& destination, int x, int y);
  RenderedMask Render(const MaskSource& source, const LineRasterList& lines,
                      const StrokeSet& strokes) const;
  // DrawTo's text with strokes or aligned lines.
  void DrawPlaced(Surface& destination, int x, int y, StrokeReach reach);

  LineRasterSet lineRasters_;
  StrokeSet strokes_;
  MaskStretch maskStretch_;
  bool maskValid_ = false;
  MaskSource maskSource_;
};

// Takes the next line off the front of text: the part before the first CR; then drops
// everything up to and including the next LF.
void NextLine(std::string& text, std::string& line);
