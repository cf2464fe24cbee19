#include "composition/EntryBoxes.h"

#include <climits>

#include "render/TextLayer.h"

namespace {

// The mask's margins follow the blur level the layer renders with (0 to 7).
int RenderedLevel(const TextLayer& layer) { return std::clamp(layer.BlurLevel, 0, 7); }

}  // namespace

PixelBox TextBox(const TextLayer& layer) {
  // The mask adds the level left, right and above, and once more after the last line: below
  // rows of horizontal text, left of the last column of vertical text.
  const int level = RenderedLevel(layer);
  const int wideMargin = layer.Vertical ? 3 : 2;
  const int highMargin = layer.Vertical ? 2 : 3;
  return {layer.PosX, layer.PosY, std::max(0, layer.MaskWidth - wideMargin * level),
          std::max(0, layer.MaskHeight - highMargin * level)};
}

PixelBox InkBox(TextLayer& layer) {
  const TextLayer::InkExtent ink = layer.TextInk();
  if (ink.Empty()) return TextBox(layer);
  const auto side = [](int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, INT_MIN / 2, INT_MAX / 2));
  };
  const int left = side(layer.PosX + ink.Left);
  const int top = side(layer.PosY + ink.Top);
  return {left, top, side(layer.PosX + ink.Right) - left, side(layer.PosY + ink.Bottom) - top};
}

PixelBox CoverBox(const TextLayer& layer) {
  const PixelBox text = TextBox(layer);
  PixelBox ink = text;
  for (const FrameCopy& frame : layer.Frames) {
    if (!frame.Enabled) continue;
    PixelBox copy = text;
    copy.Left += frame.OffsetX;
    copy.Top += frame.OffsetY;
    ink = ink.United(copy);
  }
  if (layer.ShadowVisible) {
    ink = ink.United({layer.PosX + layer.ShadowOffsetX, layer.PosY + layer.ShadowOffsetY,
                      std::max(0, layer.MaskWidth), std::max(0, layer.MaskHeight)});
  }
  return ink;
}
