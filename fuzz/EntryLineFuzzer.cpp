// The entry line, from any text (entry lines are pasted and loaded): reading it into a layer
// fails only with the program's own error, and a layer's line read back into a layer gives
// the same line again.

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "entries/EntryLine.h"
#include "fuzz/FuzzSupport.h"
#include "render/TextRasterizer.h"
#include "support/AppError.h"
#include "support/LightStrings.h"

namespace {

// Every byte is a cell two pixels wide and a line three pixels high, whatever the font
// says, so that the fuzzer spends its time on the line and not on drawing.
class CellRasterizer final : public ITextRasterizer {
 public:
  TextExtent Measure(const FontSpec&, const std::string& text) override {
    return {static_cast<int>(std::min<size_t>(text.size(), 1 << 20)) * 2, 3};
  }
  void DrawBlack(Surface& surface, const FontSpec&, const std::string& text) override {
    for (size_t k = 0; k < text.size() && static_cast<int>(2 * k) < surface.Width(); ++k) {
      if (surface.Height() > 1) surface.ScanLine(1)[2 * k] = static_cast<uint8_t>(text[k]);
    }
  }
  FontSpec DefaultFont() override { return FontSpec{"Cells", 9, 0, 0}; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CellRasterizer cells;
  static ITextRasterizer* previous = InstallTextRasterizer(&cells);
  (void)previous;

  const std::string line = InputText(data, size);
  const Surface base(64, 32);

  // A caption's mask grows with its line spacing, up to the surface limit (a gigabyte, and
  // seconds to blur): that is the text layer's cost, not the line format's. Keep to masks
  // of a few megabytes so that the fuzzer spends its time on the line.
  EntryRecord fields;
  FromLine(fields, line);
  const int64_t lineCount =
      1 + static_cast<int64_t>(std::count(fields.Text.begin(), fields.Text.end(), '\r'));
  if (std::abs(int64_t{StrToIntDef(fields.LineSpacing, 0)}) * lineCount > (1 << 16)) return 0;

  LightStrings lines("=");
  lines.Add(line);
  EntryRecord listed;
  ListItem item;
  FillListItem(listed, lines, item);

  TextLayer layer(base);
  EntryRecord record;
  try {
    LineToLayer(record, line, layer);
  } catch (const EAppError&) {
    return 0;  // a field that is no colour, or a caption too large to draw
  }
  EntryRecord first;
  const std::string firstLine = LayerToLine(first, layer);

  TextLayer again(base);
  EntryRecord second;
  LineToLayer(second, firstLine, again);
  EntryRecord third;
  FUZZ_CHECK(LayerToLine(third, again) == firstLine);
  return 0;
}
