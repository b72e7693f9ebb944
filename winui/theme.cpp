/*
 * Makes and caches the fonts, brushes and measures of one Theme per DPI. ForDpi builds a Theme the
 * first time a DPI is asked for and keeps it for the program's life, so the references it returns
 * stay valid. ForWindow finds the window's DPI first. Each Theme creates all its fonts for its DPI
 * in the constructor and measures the body font for dialog units. Brushes are shared by all
 * themes, one per colour, under the same lock as the theme cache.
 */
#include "winui/theme.hpp"

#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <type_traits>

#include "winui/handles.hpp"

namespace kestro::winui {
namespace {

// Any match is enough: the flag is set, and returning 0 stops the enumeration.
int CALLBACK FontFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

const wchar_t* FaceName() {
  // The face is chosen once, on first use, by whether the screen DC lists Segoe UI; if it does
  // not, Tahoma is used.
  static const wchar_t* face = [] {
    bool found = false;
    OwnedWindowDc dc(GetDC(nullptr));
    LOGFONTW query{};
    query.lfCharSet = DEFAULT_CHARSET;
    wcscpy_s(query.lfFaceName, L"Segoe UI");
    EnumFontFamiliesExW(dc.get(), &query, FontFound, reinterpret_cast<LPARAM>(&found), 0);
    return found ? L"Segoe UI" : L"Tahoma";
  }();
  return face;
}

HFONT MakeFont(int points, int weight, int dpi) {
  // The negative height asks for character height. At 9 points this gives -12 at 96 DPI and -18 at
  // 144 DPI.
  return CreateFontW(FontHeightForPoints(points, dpi), 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_SWISS,
                     FaceName());
}

int ScreenDpi() {
  OwnedWindowDc dc(GetDC(nullptr));
  // A screen DC that cannot be had, or a DPI of 0 or less, counts as 96.
  const int dpi = dc ? GetDeviceCaps(dc.get(), LOGPIXELSY) : kBaseDpi;
  return dpi > 0 ? dpi : kBaseDpi;
}

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);

GetDpiForWindowFn DpiForWindowFunction() {
  // Windows 10 1607 and later; looked up so that the program still loads on 7.
  static const auto function = reinterpret_cast<GetDpiForWindowFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  return function;
}

std::mutex& CacheLock() {
  // One function-local mutex guards both the theme map and the brush map.
  static std::mutex lock;
  return lock;
}

}  // namespace

Theme::Theme(int dpi) : dpi_(dpi) {
  struct Face {
    Font font;
    int points;
    int weight;
  };
  static constexpr Face kFaces[] = {
      {Font::Body, 9, FW_NORMAL},      {Font::BodyBold, 9, FW_BOLD},   {Font::Small, 8, FW_NORMAL},
      {Font::SmallBold, 8, FW_BOLD},   {Font::Heading, 10, FW_BOLD},   {Font::Meter, 10, FW_BOLD},
      {Font::Nav, 10, FW_NORMAL},      {Font::PageTitle, 13, FW_BOLD}, {Font::Section, 12, FW_BOLD},
      {Font::Title, 15, FW_BOLD},      {Font::Banner, 16, FW_BOLD}};
  // This ties the table to the size of fonts_, so adding a Font value without a face fails to
  // compile.
  static_assert(std::size(kFaces) == std::extent_v<decltype(fonts_)>, "one face per font");
  for (const Face& face : kFaces)
    fonts_[static_cast<int>(face.font)].Reset(MakeFont(face.points, face.weight, dpi));
  OwnedWindowDc dc(GetDC(nullptr));
  if (dc) {
    // The body font is selected into the screen DC for measuring and put back when font leaves
    // scope.
    Selected font(dc.get(), GetFont(Font::Body));
    TEXTMETRICW metrics{};
    SIZE alphabet{};
    static constexpr wchar_t kLetters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // If either measure fails, units_ keeps its initial value.
    if (GetTextMetricsW(dc.get(), &metrics) && GetTextExtentPoint32W(dc.get(), kLetters, 52, &alphabet))
      units_ = DialogUnits::FromMetrics(alphabet.cx, metrics.tmHeight);
  }
}

const Theme& Theme::ForDpi(int dpi) {
  // Zero or less means the screen's DPI.
  if (dpi <= 0) dpi = ScreenDpi();
  static std::map<int, std::unique_ptr<Theme>> themes;  // one per DPI, for the program's life
  std::lock_guard<std::mutex> hold(CacheLock());
  // operator[] adds an empty slot for a new DPI, and it is filled once, under the lock, so two
  // threads never build the same Theme.
  auto& theme = themes[dpi];
  if (!theme) theme.reset(new Theme(dpi));
  // The map owns the Theme and never erases it, so the reference stays valid.
  return *theme;
}

int Theme::DpiOf(HWND window) {
  if (window != nullptr) {
    // Where GetDpiForWindow is missing or gives 0, the screen's DPI is used.
    if (const GetDpiForWindowFn function = DpiForWindowFunction()) {
      const UINT dpi = function(window);
      if (dpi > 0) return static_cast<int>(dpi);
    }
  }
  return ScreenDpi();
}

const Theme& Theme::ForWindow(HWND window) {
  return ForDpi(DpiOf(window));
}

HFONT Theme::GetFont(Font font) const {
  // System is the stock GUI font, which this Theme does not own.
  if (font == Font::System) return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  return fonts_[static_cast<int>(font)].get();
}

HBRUSH Theme::Brush(COLORREF colour) {
  static std::map<COLORREF, HBRUSH> brushes;  // made once per colour, kept for the program's life
  std::lock_guard<std::mutex> hold(CacheLock());
  HBRUSH& brush = brushes[colour];
  // Brushes are never deleted, so callers may keep the handles returned.
  if (brush == nullptr) brush = CreateSolidBrush(colour);
  return brush;
}

void Theme::UseFont(HWND control, Font font) const {
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(GetFont(font)), TRUE);
}

void Theme::Fill(HDC dc, const RECT& rect, COLORREF colour) {
  FillRect(dc, &rect, Brush(colour));
}

void Theme::Frame(HDC dc, const RECT& rect, COLORREF colour) {
  FrameRect(dc, &rect, Brush(colour));
}

void Theme::FillVertical(HDC dc, const RECT& rect, COLORREF top, COLORREF bottom) {
  // TRIVERTEX channels are 16 bits, so each 8-bit COLORREF channel goes into the high byte: a red
  // of 0x80 becomes 0x8000. The shifts 0, 8 and 16 pick red, green and blue.
  const auto channel = [](COLORREF c, int shift) { return static_cast<COLOR16>(((c >> shift) & 0xFF) << 8); };
  TRIVERTEX vertices[2] = {
      {rect.left, rect.top, channel(top, 0), channel(top, 8), channel(top, 16), 0},
      {rect.right, rect.bottom, channel(bottom, 0), channel(bottom, 8), channel(bottom, 16), 0},
  };
  GRADIENT_RECT span{0, 1};
  // One rectangle runs from vertex 0 to vertex 1, shaded from top to bottom.
  GradientFill(dc, vertices, 2, &span, 1, GRADIENT_FILL_RECT_V);
}

void Theme::DrawBitmap(HDC dc, HBITMAP bitmap, const RECT& target, int sourceX, int sourceY, int width,
                       int height) {
  if (bitmap == nullptr) return;
  OwnedMemoryDc source(CreateCompatibleDC(dc));
  if (!source) return;
  Selected selected(source.get(), bitmap);
  const int targetWidth = target.right - target.left;
  const int targetHeight = target.bottom - target.top;
  // At the same size the bitmap is copied straight; otherwise it is stretched.
  if (targetWidth == width && targetHeight == height) {
    BitBlt(dc, target.left, target.top, width, height, source.get(), sourceX, sourceY, SRCCOPY);
    return;
  }
  // HALFTONE stretching needs the brush origin set, and both the mode and the origin are put back
  // afterwards, so the caller's DC is left as it was.
  const int oldMode = SetStretchBltMode(dc, HALFTONE);
  POINT origin;
  SetBrushOrgEx(dc, 0, 0, &origin);
  StretchBlt(dc, target.left, target.top, targetWidth, targetHeight, source.get(), sourceX, sourceY, width, height,
             SRCCOPY);
  SetBrushOrgEx(dc, origin.x, origin.y, nullptr);
  SetStretchBltMode(dc, oldMode);
}

void Theme::DrawTextIn(HDC dc, std::wstring_view text, RECT rect, Font font, COLORREF colour,
                       UINT format) const {
  // The font is put back when selected leaves scope, but the text colour and background mode stay
  // set on dc.
  Selected selected(dc, GetFont(font));
  SetTextColor(dc, colour);
  SetBkMode(dc, TRANSPARENT);
  // The length is passed, so text needs no terminator. rect is a copy, so formats that change it
  // leave the caller's rectangle untouched.
  DrawTextW(dc, text.data(), static_cast<int>(text.size()), &rect, format);
}

}  // namespace kestro::winui
