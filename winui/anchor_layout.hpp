// Layout by anchors (portable arithmetic, tested natively; the Win32 side is
// winui/anchors.hpp). A control is declared once with its rectangle inside a
// parent of a known size and the parent edges it keeps its distance to. When
// the parent changes size:
// - anchored left and right: it stretches with the parent;
// - anchored right only: it moves with the right edge, keeping its width;
// - anchored left only (or neither): it stays where it is;
// and the same vertically with top and bottom. A size never goes below zero.
#pragma once

#include <cstdint>

namespace kestro::winui {

enum Anchor : std::uint8_t {
  kAnchorLeft = 1,
  kAnchorTop = 2,
  kAnchorRight = 4,
  kAnchorBottom = 8,
  kAnchorTopLeft = kAnchorLeft | kAnchorTop,
  kAnchorAll = kAnchorLeft | kAnchorTop | kAnchorRight | kAnchorBottom,
};

struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
  constexpr int Width() const { return right - left; }
  constexpr int Height() const { return bottom - top; }
  friend constexpr bool operator==(const Box&, const Box&) = default;
};

struct Size {
  int width = 0, height = 0;
};

// Where a control declared at `declared` in a parent of size `declaredIn`
// goes in a parent of size `now`.
Box AnchoredBox(const Box& declared, Size declaredIn, std::uint8_t anchors, Size now);

}  // namespace kestro::winui
