#pragma once

#include <algorithm>
#include <cstdint>

class TextLayer;

// A rectangle of picture pixels: Left and Top included, Right() and Bottom() excluded.
struct PixelBox {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;

  int Right() const { return Left + Width; }
  int Bottom() const { return Top + Height; }
  bool Empty() const { return Width <= 0 || Height <= 0; }
  bool Contains(const PixelBox& other) const {
    return other.Left >= Left && other.Top >= Top && other.Right() <= Right() &&
           other.Bottom() <= Bottom();
  }
  PixelBox Intersected(const PixelBox& other) const {
    const int left = std::max(Left, other.Left);
    const int top = std::max(Top, other.Top);
    const int right = std::min(Right(), other.Right());
    const int bottom = std::min(Bottom(), other.Bottom());
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
  }
  PixelBox United(const PixelBox& other) const {
    if (Empty()) return other;
    if (other.Empty()) return *this;
    const int left = std::min(Left, other.Left);
    const int top = std::min(Top, other.Top);
    return {left, top, std::max(Right(), other.Right()) - left,
            std::max(Bottom(), other.Bottom()) - top};
  }
  bool operator==(const PixelBox&) const = default;
};

// The box of an entry's lines of text, without the shadow's margins: it starts at the layer's
// position, as wide as the widest line and as high as the lines with their spacing. Aligning
// and centring work on it, so that what lines up is the text itself.
PixelBox TextBox(const TextLayer& layer);

// What the eye sees of the entry: the pixels its letters, strokes and enabled outline copies
// put ink on (the shadow left out: it falls beside the text, and the text is what a designer
// lines up). The font's line box can hold much room above or below the letters (a tall
// ascent), so centring and snapping work on this box, not on TextBox. An entry without ink
// gives its TextBox.
PixelBox InkBox(TextLayer& layer);

// Everything the entry can put ink on: the text's box, every enabled outline copy and, when
// it is shown, the shadow with its blur. The crops test it.
PixelBox CoverBox(const TextLayer& layer);
