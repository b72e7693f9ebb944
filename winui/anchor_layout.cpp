#include "winui/anchor_layout.hpp"

namespace kestro::winui {
namespace {

// One axis: the edges [low, high] of a control in a parent of length `was`,
// now `now` long.
void Axis(int& low, int& high, int was, int now, bool keepLow, bool keepHigh) {
  const int grow = now - was;
  if (keepHigh) {
    high += grow;
    if (!keepLow) low += grow;
  }
  if (high < low) high = low;
}

}  // namespace

Box AnchoredBox(const Box& declared, Size declaredIn, std::uint8_t anchors, Size now) {
  Box box = declared;
  Axis(box.left, box.right, declaredIn.width, now.width, (anchors & kAnchorLeft) != 0,
       (anchors & kAnchorRight) != 0);
  Axis(box.top, box.bottom, declaredIn.height, now.height, (anchors & kAnchorTop) != 0,
       (anchors & kAnchorBottom) != 0);
  return box;
}

}  // namespace kestro::winui
