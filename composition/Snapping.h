#pragma once

#include <algorithm>
#include <climits>
#include <vector>

#include "composition/EntryBoxes.h"

// What a dragged box can snap to.
enum class SnapKind {
  PictureEdge,    // the picture's left, right, top or bottom edge
  PictureCentre,  // the picture's vertical or horizontal centre line
  EntryEdge,      // another entry's left, right, top or bottom edge
  EntryCentre,    // another entry's centre line
};

// A guide line that holds: a vertical line at x = Position when Vertical, else a horizontal
// line at y = Position, in picture coordinates.
struct SnapGuide {
  bool Vertical = true;
  int Position = 0;
  SnapKind Kind = SnapKind::PictureEdge;
  bool operator==(const SnapGuide&) const = default;
};

struct SnapResult {
  int Left = 0;  // where the box goes
  int Top = 0;
  std::vector<SnapGuide> Guides;  // every line that the box's edges or centre now lie on
};

// The centre line of a box or of a picture side, as snapping and the centre commands take it:
// start + length / 2, rounded down.
inline int CentreOf(int start, int length) { return start + length / 2; }

// Snaps a box being dragged: on each axis, of its two edges and its centre line the one
// nearest to a target (the picture's edges and centre lines, the other boxes' edges and
// centre lines) moves onto it when it lies within tolerance picture pixels; the axis keeps
// its place otherwise. On a tie the first target in that order wins (the picture first).
SnapResult SnapBox(const PixelBox& moving, int pictureWidth, int pictureHeight,
                   const std::vector<PixelBox>& others, double tolerance);

// The left (or top) that centres a box of the given length on a picture side.
inline int CentredStart(int pictureLength, int length) { return pictureLength / 2 - length / 2; }

// The layer position that centres a box on a picture side, for a box (the ink box) that lies
// at boxStart while the layer lies at position: the layer moves by as much as the box must.
inline int CentredPosition(int pictureLength, int boxStart, int boxLength, int position) {
  const long long moved =
      static_cast<long long>(position) + CentredStart(pictureLength, boxLength) - boxStart;
  return static_cast<int>(std::clamp<long long>(moved, INT_MIN, INT_MAX));
}
