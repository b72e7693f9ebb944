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
// The desktop program's frame: header band, navigation column and foot.
inline constexpr COLORREF kHeaderTop = Rgb(16, 42, 74);
inline constexpr COLORREF kHeaderBottom = Rgb(11, 31, 56);
inline constexpr COLORREF kHeaderSubtitle = Rgb(159, 179, 200);
inline constexpr COLORREF kNavBackground = Rgb(19, 40, 66);
inline constexpr COLORREF kNavHover = Rgb(27, 53, 85);
inline constexpr COLORREF kNavCurrent = Rgb(34, 66, 104);
inline constexpr COLORREF kNavText = Rgb(188, 204, 220);
inline constexpr COLORREF kNavTextCurrent = Rgb(255, 255, 255);
inline constexpr COLORREF kAccentLight = Rgb(86, 204, 242);
inline constexpr COLORREF kFooterBackground = Rgb(245, 247, 250);
inline constexpr COLORREF kFooterNotice = Rgb(200, 30, 30);
inline constexpr COLORREF kTrack = Rgb(228, 231, 235);
inline constexpr COLORREF kStepDone = Rgb(0, 120, 3);      // the splash's "[ OK ]" marks
inline constexpr COLORREF kProtected = Rgb(0, 128, 0);     // "You are protected."
inline constexpr COLORREF kNotProtected = Rgb(255, 0, 0);  // "You are not protected."
}  // namespace colours

// Body 9 pt, BodyBold 9 pt bold, Small 8 pt, SmallBold 8 pt bold, Heading and
// Meter 10 pt bold, Nav 10 pt (the main window's navigation column), PageTitle
// 13 pt bold (a page's title line), Section 12 pt bold (a panel's heading),
// Title 15 pt bold (the product name in the header and splash), Banner 16 pt
// bold (the protection verdict), in "Segoe UI" where the system has it,
// otherwise "Tahoma". System is the stock DEFAULT_GUI_FONT (the virtual
// keyboard's classic look) and stays last.
enum class Font {
  Body, BodyBold, Small, SmallBold, Heading, Meter, Nav, PageTitle, Section, Title, Banner, System
};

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
  // A vertical gradient from `top` to `bottom`.
  static void FillVertical(HDC dc, const RECT& rect, COLORREF top, COLORREF bottom);
  // The part (sourceX, sourceY, width, height) of `bitmap`, drawn into `target`:
  // 1:1 when the sizes agree, otherwise stretched (a 96-DPI picture on a larger
  // screen). Nothing when the bitmap is missing.
  static void DrawBitmap(HDC dc, HBITMAP bitmap, const RECT& target, int sourceX, int sourceY, int width,
                         int height);
  // A rectangle given in pixels at 96 DPI, at this theme's DPI.
  RECT Scale(const RECT& rectAt96) const {
    return {Scale(rectAt96.left), Scale(rectAt96.top), Scale(rectAt96.right), Scale(rectAt96.bottom)};
  }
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
