/*
 * Places the declared controls for a new parent size. Apply computes each box with AnchoredBox
 * from the reference size and stores it as current, painted areas without a control included. It
 * then moves all the controls in one deferred batch.
 */
#include "winui/anchors.hpp"

namespace kestro::winui {

std::size_t Anchors::Add(HWND control, const Box& box, std::uint8_t anchors) {
  items_.push_back({control, box, anchors, box});
  return items_.size() - 1;
}

void Anchors::Apply(Size size) {
  int controls = 0;
  for (Item& item : items_) {
    item.current = AnchoredBox(item.declared, reference_, item.anchors, size);
    controls += item.control != nullptr ? 1 : 0;
  }
  if (controls == 0) return;
  HDWP moves = BeginDeferWindowPos(controls);
  for (const Item& item : items_) {
    if (item.control == nullptr) continue;
    const Box& b = item.current;
    if (moves != nullptr) {
      moves = DeferWindowPos(moves, item.control, nullptr, b.left, b.top, b.Width(), b.Height(),
                             SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
      // Once moves is null, from BeginDeferWindowPos or from a failed DeferWindowPos, the
      // remaining controls are moved one at a time.
      MoveWindow(item.control, b.left, b.top, b.Width(), b.Height(), TRUE);
    }
  }
  if (moves != nullptr) EndDeferWindowPos(moves);
}

RECT Anchors::CurrentRect(std::size_t index) const {
  const Box& b = items_[index].current;
  return {b.left, b.top, b.right, b.bottom};
}

}  // namespace kestro::winui
