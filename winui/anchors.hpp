// Controls declared once with the parent edges they keep (see
// winui/anchor_layout.hpp for the rule), placed together whenever the parent
// changes size. Coordinates are given in a reference parent size, usually the
// layout's design size in dialog units already converted to pixels.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "winui/anchor_layout.hpp"

namespace kestro::winui {

class Anchors {
 public:
  // The parent size the declared boxes are written for.
  void SetReference(Size parentSize) { reference_ = parentSize; }
  // Declares a control (or, with a null control, a painted area) and answers
  // its index for Current().
  std::size_t Add(HWND control, const Box& box, std::uint8_t anchors);
  // Places every control for a parent of `size`, in one deferred move.
  void Apply(Size size);
  Box Current(std::size_t index) const { return items_[index].current; }
  RECT CurrentRect(std::size_t index) const;
  bool Empty() const { return items_.empty(); }

 private:
  struct Item {
    HWND control;
    Box declared;
    std::uint8_t anchors;
    Box current;
  };
  Size reference_{};
  std::vector<Item> items_;
};

}  // namespace kestro::winui
