/*
 * Moves a box so that its edges or centre line up with the picture or with other boxes, and
 * reports guides for the lines it then touches. Each axis is solved alone: its targets are
 * collected, the smallest shift within tolerance is chosen, and a second pass finds what the
 * shifted box meets. Both axes append to one guide list.
 */
#include "composition/Snapping.h"

#include <cmath>
#include <cstdlib>

namespace {

struct Target {
  int Position;
  SnapKind Kind;
};

// The targets of one axis, in the order in which a tie is decided.
std::vector<Target> AxisTargets(int pictureLength, const std::vector<PixelBox>& others,
                                bool horizontal) {
  // Order matters: on equal distances the earlier target wins, and a guide keeps the kind of the
  // first target at its position, so the picture comes before other entries.
  std::vector<Target> targets = {{0, SnapKind::PictureEdge},
                                 {pictureLength, SnapKind::PictureEdge},
                                 {CentreOf(0, pictureLength), SnapKind::PictureCentre}};
  for (const PixelBox& box : others) {
    const int start = horizontal ? box.Left : box.Top;
    const int length = horizontal ? box.Width : box.Height;
    targets.push_back({start, SnapKind::EntryEdge});
    targets.push_back({start + length, SnapKind::EntryEdge});
    targets.push_back({CentreOf(start, length), SnapKind::EntryCentre});
  }
  return targets;
}

// Moves start so that the nearest anchor lies on the nearest target within tolerance, and
// adds a guide for every target that an anchor then lies on.
int SnapAxis(int start, int length, const std::vector<Target>& targets, double tolerance,
             bool horizontal, std::vector<SnapGuide>& guides) {
  auto anchors = [length](int s) { return std::vector<int>{s, s + length, CentreOf(s, length)}; };
  // Negative means that nothing is within tolerance yet; 0 is a real match that needs no shift.
  long long best = -1;
  int shift = 0;
  for (const Target& target : targets) {
    for (int anchor : anchors(start)) {
      const long long distance = std::llabs(static_cast<long long>(target.Position) - anchor);
      if (distance > tolerance) continue;
      if (best < 0 || distance < best) {
        best = distance;
        shift = target.Position - anchor;
      }
    }
  }
  if (best < 0) return start;
  const int snapped = start + shift;
  // One shift can satisfy several targets: start 97, length 50 and targets 100 and 150 give shift
  // 3, and both edges get a guide.
  for (const Target& target : targets) {
    for (int anchor : anchors(snapped)) {
      if (anchor != target.Position) continue;
      const SnapGuide guide{horizontal, target.Position, target.Kind};
      bool known = false;
      // Orientation is compared too, since the list may already hold the other axis's guides at
      // the same number.
      for (const SnapGuide& g : guides)
        known = known || (g.Vertical == guide.Vertical && g.Position == guide.Position);
      if (!known) guides.push_back(guide);
    }
  }
  return snapped;
}

}  // namespace

SnapResult SnapBox(const PixelBox& moving, int pictureWidth, int pictureHeight,
                   const std::vector<PixelBox>& others, double tolerance) {
  SnapResult result;
  result.Left = SnapAxis(moving.Left, moving.Width, AxisTargets(pictureWidth, others, true),
                         tolerance, true, result.Guides);
  result.Top = SnapAxis(moving.Top, moving.Height, AxisTargets(pictureHeight, others, false),
                        tolerance, false, result.Guides);
  return result;
}
