// Dialog units and DPI scaling, as plain arithmetic (portable, tested natively).
//
// A dialog unit is a quarter of the body font's average character width
// horizontally and an eighth of its height vertically, so a layout written in
// dialog units follows the font and therefore the screen's DPI. Pixel sizes
// that are not text-bound (icons, one-pixel rules) are scaled from 96 DPI.
#pragma once

namespace kestro::winui {

inline constexpr int kBaseDpi = 96;

// a * b / c rounded half away from zero, as Win32's MulDiv (c of 0 gives -1).
constexpr int MulDivRound(int a, int b, int c) {
  if (c == 0) return -1;
  const long long product = static_cast<long long>(a) * b;
  const long long half = (c < 0 ? -c : c) / 2;
  const bool negative = (product < 0) != (c < 0);
  const long long magnitude = ((product < 0 ? -product : product) + half) / (c < 0 ? -c : c);
  return static_cast<int>(negative ? -magnitude : magnitude);
}

// A length given at 96 DPI, at `dpi` (a DPI of 0 or less counts as 96).
constexpr int ScaleForDpi(int pixelsAt96, int dpi) {
  return dpi <= 0 ? pixelsAt96 : MulDivRound(pixelsAt96, dpi, kBaseDpi);
}

// Font height for CreateFont: a point size at `dpi`, negative (character height).
constexpr int FontHeightForPoints(int points, int dpi) {
  return -MulDivRound(points, dpi <= 0 ? kBaseDpi : dpi, 72);
}

struct DialogUnits {
  int baseX = 6;   // average character width in pixels
  int baseY = 13;  // character height in pixels
  constexpr int X(int units) const { return MulDivRound(units, baseX, 4); }
  constexpr int Y(int units) const { return MulDivRound(units, baseY, 8); }

  // From the body font's measures: the width of the 52 letters A-Z a-z and the
  // text height (as the system derives dialog base units). Zero or negative
  // measures keep the defaults.
  static constexpr DialogUnits FromMetrics(int alphabetWidth, int textHeight) {
    DialogUnits units;
    if (alphabetWidth > 0) units.baseX = (alphabetWidth / 26 + 1) / 2;
    if (textHeight > 0) units.baseY = textHeight;
    return units;
  }
};

}  // namespace kestro::winui
