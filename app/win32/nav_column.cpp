/*
 * Draws and drives the main window's navigation column. current_ marks the entry of the page in
 * view and changes only through SetCurrent. focused_ is the entry under the keyboard frame, and
 * hover_ is the entry under the pointer, or -1. Clicks, Enter, Space and Alt+letter all go through
 * Open, which calls the select callback given at creation and leaves current_ untouched. Painting
 * reads all three indices together with the keyboard-cue state.
 */
#include "app/win32/nav_column.hpp"

#include <windowsx.h>

#include <cwctype>

#include "app/win32/main_layout.hpp"
#include "app/win32/message_pump.hpp"
#include "app/win32/pictures.hpp"

namespace kestro::app {
namespace {

namespace colours = winui::colours;
using winui::Font;
using winui::Theme;

}  // namespace

// The unique_ptr moves into Create, and the raw pointer taken beforehand is returned only when the
// window was made; otherwise the result is null.
NavColumn* NavColumn::Make(HWND parent, int id, SelectFn select) {
  auto column = std::make_unique<NavColumn>(std::move(select));
  NavColumn* object = column.get();
  winui::WindowPlacement placement;
  placement.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
  placement.parent = parent;
  placement.menuOrId = reinterpret_cast<HMENU>(static_cast<INT_PTR>(id));
  placement.title = L"Navigation";
  return Create(std::move(column), {kNavColumnClass}, placement) != nullptr ? object : nullptr;
}

// Takes a handle so the message pump needs no object. It returns false when FromHandle finds no
// column or the column is hidden. Both sides are lowered and the first caption in page order wins,
// e.g. 'c' opens entry 1, "S&can".
bool NavColumn::SelectByMnemonic(HWND column, wchar_t key) {
  auto* self = FromHandle<NavColumn>(column);
  if (self == nullptr || !IsWindowVisible(column)) return false;
  for (int i = 0; i < kPageCount; ++i) {
    if (MnemonicOf(kNavCaptions[i]) != static_cast<wchar_t>(std::towlower(key))) continue;
    self->focused_ = i;
    self->Open(i);
    return true;
  }
  return false;
}

// While the column has focus, the frame stays where the user moved it. Otherwise it follows the
// current page, so the next Tab into the column starts there.
void NavColumn::SetCurrent(Page page) {
  current_ = static_cast<int>(page);
  if (GetFocus() != hwnd()) focused_ = current_;
  InvalidateRect(hwnd(), nullptr, FALSE);
}

// Each edge is scaled from unscaled units separately, so neighbouring entries share an edge with
// no rounding gap. Each entry spans the full client width.
RECT NavColumn::EntryRect(int index) const {
  const Theme& t = theme();
  RECT client;
  GetClientRect(hwnd(), &client);
  const int top = t.Scale(layout::kNavTop + index * layout::kNavEntryHeight);
  return {0, top, client.right, t.Scale(layout::kNavTop + (index + 1) * layout::kNavEntryHeight)};
}

// Returns -1 when the point is above, below or beside every entry.
int NavColumn::EntryAt(POINT point) const {
  for (int i = 0; i < kPageCount; ++i) {
    const RECT r = EntryRect(i);
    if (PtInRect(&r, point)) return i;
  }
  return -1;
}

// Out-of-range indices and an empty callback do nothing.
void NavColumn::Open(int index) {
  if (index < 0 || index >= kPageCount) return;
  if (select_) select_(static_cast<Page>(index));
}

// Clamps rather than wraps: Up on entry 0 stays on 0, and Down on the last entry stays there.
void NavColumn::MoveFocus(int index) {
  if (index < 0) index = 0;
  if (index >= kPageCount) index = kPageCount - 1;
  focused_ = index;
  InvalidateRect(hwnd(), nullptr, FALSE);
}

// The background is the column's cut of the shared window picture, so the column blends with the
// window; a flat colour is used when the picture is absent.
void NavColumn::OnPaint(HDC dc, const RECT& client) {
  const Theme& t = theme();
  const Pictures& pictures = ProgramPictures();
  if (pictures.mainBackground != nullptr) {
    // The column's part of the window's background picture.
    const RECT& part = layout::kNavRect;
    Theme::DrawBitmap(dc, pictures.mainBackground, client, part.left, part.top, part.right - part.left,
                      part.bottom - part.top);
  } else {
    Theme::Fill(dc, client, colours::kNavBackground);
  }
  // Mnemonic underlines follow the keyboard cues; the focus frame also needs the column to have
  // focus.
  const bool cues = KeyboardCuesShown();
  const bool showFocus = GetFocus() == hwnd() && cues;
  const UINT prefix = cues ? 0 : DT_HIDEPREFIX;
  const int icon = t.Scale(layout::kNavIconSize);
  for (int i = 0; i < kPageCount; ++i) {
    const RECT r = EntryRect(i);
    const bool isCurrent = i == current_;
    // The hover fill is skipped on the current entry, which has its own fill and the 4-pixel
    // accent bar.
    const bool hover = i == hover_ && !isCurrent;
    if (isCurrent || hover) Theme::Fill(dc, r, isCurrent ? colours::kNavCurrent : colours::kNavHover);
    if (isCurrent) Theme::Fill(dc, {r.left, r.top, r.left + t.Scale(4), r.bottom}, colours::kAccentLight);
    // The navigation strip has one icon per page in columns and three states in rows: 0 normal, 1
    // hover, 2 current. E.g. hovering entry 3 reads the source square at x 3*kNavIconSize, y
    // kNavIconSize and draws it at the scaled size.
    const int row = isCurrent ? 2 : hover ? 1 : 0;
    const int iconTop = r.top + (r.bottom - r.top - icon) / 2;
    Theme::DrawBitmap(dc, pictures.navigation, {t.Scale(22), iconTop, t.Scale(22) + icon, iconTop + icon},
                      i * layout::kNavIconSize, row * layout::kNavIconSize, layout::kNavIconSize,
                      layout::kNavIconSize);
    t.DrawTextIn(dc, kNavCaptions[i], {t.Scale(60), r.top, r.right - t.Scale(8), r.bottom},
                 isCurrent ? Font::BodyBold : Font::Nav,
                 isCurrent || hover ? colours::kNavTextCurrent : colours::kNavText,
                 DT_LEFT | DT_VCENTER | DT_SINGLELINE | prefix);
    // The frame is inset by 3 scaled pixels, plus 4 more on the left to clear the accent bar.
    if (showFocus && i == focused_) {
      RECT frame = r;
      InflateRect(&frame, -t.Scale(3), -t.Scale(3));
      frame.left += t.Scale(4);
      Theme::Frame(dc, frame, colours::kAccentLight);
    }
  }
}

std::optional<LRESULT> NavColumn::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // Tab is not claimed, so TranslateMainWindowKey moves the focus on past the column.
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_KEYDOWN:
      switch (wParam) {
        case VK_UP:
        case VK_LEFT:
          MoveFocus(focused_ - 1);
          return 0;
        case VK_DOWN:
        case VK_RIGHT:
          MoveFocus(focused_ + 1);
          return 0;
        case VK_HOME:
          MoveFocus(0);
          return 0;
        case VK_END:
          MoveFocus(kPageCount - 1);
          return 0;
        // The column is no push button, so the pump's Enter rule lets the key through to here.
        case VK_RETURN:
        case VK_SPACE:
          Open(focused_);
          return 0;
        default:
          return std::nullopt;
      }
    case WM_SETFOCUS:
      InvalidateRect(hwnd(), nullptr, FALSE);
      return 0;
    case WM_KILLFOCUS:
      // Losing focus puts the frame back on the current entry.
      focused_ = current_;
      InvalidateRect(hwnd(), nullptr, FALSE);
      return 0;
    // Repaints for a cue change, and returns nullopt so default handling still runs.
    case WM_UPDATEUISTATE:
      InvalidateRect(hwnd(), nullptr, FALSE);
      return std::nullopt;
    case WM_MOUSEMOVE: {
      // A leave notice is requested once per entry of the pointer; WM_MOUSELEAVE clears tracking_
      // so the next move asks again. The column repaints only when the entry under the pointer
      // changes.
      if (!tracking_) {
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, hwnd(), 0};
        tracking_ = TrackMouseEvent(&track) != FALSE;
      }
      const int over = EntryAt({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      if (over != hover_) {
        hover_ = over;
        InvalidateRect(hwnd(), nullptr, FALSE);
      }
      return 0;
    }
    case WM_MOUSELEAVE:
      tracking_ = false;
      hover_ = -1;
      InvalidateRect(hwnd(), nullptr, FALSE);
      return 0;
    // A press on an entry moves the keyboard frame there and opens it; a press on empty space does
    // nothing.
    case WM_LBUTTONDOWN: {
      const int entry = EntryAt({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      if (entry >= 0) {
        focused_ = entry;
        Open(entry);
      }
      return 0;
    }
    // The hand cursor appears only over an entry.
    case WM_SETCURSOR:
      return HandCursorWhere(lParam, [&](POINT point) { return EntryAt(point) >= 0; });
    default:
      return std::nullopt;
  }
}

}  // namespace kestro::app
