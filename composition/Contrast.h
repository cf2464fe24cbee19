#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "composition/EntryBoxes.h"
#include "render/Surface.h"
#include "render/TextLayer.h"

// WCAG 2 relative luminance of an 8-bit sRGB colour, 0 (black) to 1 (white).
double RelativeLuminance(uint8_t red, uint8_t green, uint8_t blue);
double RelativeLuminance(ColorValue color);  // 0x00BBGGRR; a system colour is resolved first
// (lighter + 0.05) / (darker + 0.05): 1 for equal colours, 21 for black and white.
double ContrastRatio(double luminanceA, double luminanceB);

// The glyphs of one entry's main text: a weight 0 (no ink) to 255 (fully inked) for each pixel
// of a box of the picture.
struct GlyphInk {
  PixelBox Box;
  std::vector<uint8_t> Weights;  // Box.Width x Box.Height, rows top to bottom
  uint8_t At(int x, int y) const {
    if (x < Box.Left || y < Box.Top || x >= Box.Right() || y >= Box.Bottom()) return 0;
    return Weights[static_cast<size_t>(y - Box.Top) * Box.Width + (x - Box.Left)];
  }
};

// The main text of the layer at its position, drawn as it is drawn on the picture but alone:
// without outline copies, strokes and shadow.
GlyphInk MainTextInk(const TextLayer& layer);
// The outer edge of the layer's strokes (the text with every stroke), alone as above.
GlyphInk StrokeInk(const TextLayer& layer);

// A pixel at least this inked is part of a glyph's body; the edge is sampled on pixels with no
// ink at all, at most kEdgeReach pixels (in any of the eight directions) from a body pixel, so
// that the smoothing of the glyphs' own edge is not taken for what lies around them.
inline constexpr uint8_t kGlyphBody = 128;
inline constexpr int kEdgeReach = 2;

// The contrast between the text colour and the picture's pixels directly around the glyphs,
// taken at the worst 10 % of the edge: the edge's samples sorted from the lowest contrast, the
// one at rank ceil(n / 10). None when no edge pixel lies on the picture.
std::optional<double> EdgeContrast(const Surface& picture, const GlyphInk& glyphs,
                                   ColorValue textColor);

// The contrast of a caption with outline copies (the enabled ones, in drawing order; each is
// the glyphs moved by its offset, in its colour). Two edges can make it readable:
// - the text against what touches it: the edge samples of EdgeContrast, except the pixels
//   that the outline stands between the text and (a no-ink pixel beside the outline's body,
//   not on it, is the picture beyond the outline);
// - the outline's silhouette against the picture: the pixels with no ink of the text or any
//   copy within kEdgeReach of their body, each against the colour of the body nearest to it
//   (the outline's where the outline is as near as the text).
// Both are taken at the worst 10 % as EdgeContrast takes them, on the picture as composed, so a
// shadow under the caption counts with what it darkened. The text against its outline is the
// figure when it reaches required; a text the outline drowns is read as the outline's
// silhouette, so then the better of the two counts. None when neither edge lies on the picture.
std::optional<double> OutlinedContrast(const Surface& picture, const GlyphInk& glyphs,
                                       ColorValue textColor, const std::vector<FrameCopy>& outline,
                                       double required);

// The contrast of an entry on the composed picture (the picture with every entry on it):
// EdgeContrast of its main text, or OutlinedContrast when it has outline copies. For a caption
// with strokes, the lower of that and the outer stroke (in its colour) against what lies
// around it.
std::optional<double> EntryContrast(const TextLayer& layer, const Surface& composed);

// The contrast a text needs: 4.5, or 3 for large text (24 pixels and more; the point size
// is drawn at round(points * 96 / 72) pixels).
double RequiredContrast(int fontPoints);
