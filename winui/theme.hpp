// The look every window shares: palette, fonts (made once per DPI), solid
// brushes (made once per colour), dialog units of the body font and scaling of
// 96-DPI pixel sizes to the window's DPI (GetDpiForWindow where the system has
// it, otherwise the screen DC's LOGPIXELSY).
#pragma once

#include <windows.h>

#include <string_view>

#include "winui/dialog_units.hpp"
#include "winui/handles.hpp"

namespace kestro::winui {

constexpr COLORREF Rgb(int r, int g, int b) {
  return static_cast<COLORREF>(static_cast<unsigned>(r) | (static_cast<unsigned>(g) << 8) |
                               (static_cast<unsigned>(b) << 16));
}

namespace colours {
inline constexpr COLORREF kPageBackground = Rgb(255, 255, 255);
inline constexpr COLORREF kCardBackground = Rgb(247, 249, 252);
inline constexpr COLORREF kRule = Rgb(225, 229, 234);
inline constexpr COLORREF kText = Rgb(36, 59, 83);
inline constexpr COLORREF kTextMuted = Rgb(98, 125, 152);
inline constexpr COLORREF kAccent = Rgb(47, 128, 237);
inline constexpr COLORREF kAccentDark = Rgb(28, 104, 205);  // headings
inline constexpr COLORREF kMeterBackground = Rgb(0, 0, 0);
inline constexpr COLORREF kGridGreen = Rgb(0, 128, 64);
}  // namespace colours

// Body 9 pt, BodyBold 9 pt bold, Small 8 pt, Heading and Meter 10 pt bold,
// PageTitle 13 pt bold (a page's title line), Section 12 pt bold (a panel's
// heading), in "Segoe UI" where the system
// has it, otherwise "Tahoma". System is the stock DEFAULT_GUI_FONT (the virtual
// keyboard's classic look) and stays last.
enum class Font { Body, BodyBold, Small, Heading, Meter, PageTitle, Section, System };

class Theme {
 public:
  // The theme at the DPI of `window` (the screen's for a null window).
  static const Theme& ForWindow(HWND window);
  static const Theme& ForDpi(int dpi);
  static int DpiOf(HWND window);

  int Dpi() const { return dpi_; }
  HFONT GetFont(Font font) const;
  const DialogUnits& Units() const { return units_; }
  // A length given in pixels at 96 DPI, at this theme's DPI.
  int Scale(int pixelsAt96) const { return ScaleForDpi(pixelsAt96, dpi_); }

  // Solid brushes live as long as the program; never delete one.
  static HBRUSH Brush(COLORREF colour);

  void UseFont(HWND control, Font font = Font::Body) const;
  static void Fill(HDC dc, const RECT& rect, COLORREF colour);
  static void Frame(HDC dc, const RECT& rect, COLORREF colour);
  void DrawTextIn(HDC dc, std::wstring_view text, RECT rect, Font font, COLORREF colour,
                  UINT format = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS) const;

  Theme(const Theme&) = delete;
  Theme& operator=(const Theme&) = delete;

 private:
  explicit Theme(int dpi);
  int dpi_;
  OwnedFont fonts_[static_cast<int>(Font::System)];
  DialogUnits units_;
};

}  // namespace kestro::winui
