/*
 * Builds flat-drawn tab controls and gives them Ctrl+Tab through one message hook per thread.
 * Create inserts the captions, subclasses the control with FlatTabs, which paints it and watches
 * for selection changes, and adds it to this thread's list. WM_NCDESTROY removes it from the list,
 * and the hook goes when the list is empty. The hook finds the registered strip for the window
 * that gets a Ctrl+Tab. SelectAndNotify then moves that strip's selection, sending TCN_SELCHANGING
 * and TCN_SELCHANGE to the parent just as a click does.
 */
#include "winui/tab_strip.hpp"

// The Windows headers below build on the types above.
#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "winui/theme.hpp"

namespace kestro::winui {
namespace {

// This identifier lets RemoveWindowSubclass remove only this subclass.
constexpr UINT_PTR kSubclassId = 0x4B54;  // "KT"

// The strips of this thread and the hook that gives them Ctrl+Tab.
struct ThreadStrips {
  std::vector<HWND> strips;
  HHOOK hook = nullptr;
};
// The list is thread_local because each thread keeps its own strips and its own hook, and the hook
// sees only that thread's messages.
thread_local ThreadStrips threadStrips;

int TabCount(HWND tabs) {
  return static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
}

void SelectAndNotify(HWND tabs, int index) {
  const int count = TabCount(tabs);
  if (count <= 0) return;
  // The index wraps both ways. With 4 tabs, -1 becomes 3 and 4 becomes 0, so Ctrl+Shift+Tab on the
  // first tab goes to the last.
  index = ((index % count) + count) % count;
  // Choosing the tab that is already current sends nothing.
  if (index == TabCtrl_GetCurSel(tabs)) return;
  HWND parent = GetParent(tabs);
  NMHDR header{tabs, static_cast<UINT_PTR>(GetDlgCtrlID(tabs)), static_cast<UINT>(TCN_SELCHANGING)};
  // A nonzero answer to TCN_SELCHANGING vetoes the change, and the selection stays where it was.
  if (SendMessageW(parent, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header)) != 0) return;
  TabCtrl_SetCurSel(tabs, index);
  header.code = static_cast<UINT>(TCN_SELCHANGE);
  SendMessageW(parent, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

// The strip nearest to `target` among its ancestors' children: the one whose
// parent is the closest ancestor (or `target` itself).
HWND StripFor(HWND target) {
  // The search walks up from target, and the nearest ancestor that has a visible, enabled strip
  // among its children wins. Hidden or disabled strips are passed over.
  for (HWND window = target; window != nullptr; window = GetAncestor(window, GA_PARENT)) {
    for (HWND strip : threadStrips.strips) {
      if (GetParent(strip) == window && IsWindowVisible(strip) && IsWindowEnabled(strip)) return strip;
    }
    if ((GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) == 0) break;  // the top-level window
  }
  return nullptr;
}

LRESULT CALLBACK GetMessageHook(int code, WPARAM wParam, LPARAM lParam) {
  // Only messages being removed from the queue are looked at, so a message that is peeked and then
  // removed is not handled twice.
  if (code == HC_ACTION && wParam == PM_REMOVE) {
    auto* message = reinterpret_cast<MSG*>(lParam);
    // Ctrl must be down and Alt up, so Ctrl+Alt+Tab is left alone.
    if (message->message == WM_KEYDOWN && message->wParam == VK_TAB && GetKeyState(VK_CONTROL) < 0 &&
        GetKeyState(VK_MENU) >= 0) {
      if (HWND strip = StripFor(message->hwnd)) {
        const int step = GetKeyState(VK_SHIFT) < 0 ? -1 : 1;
        SelectAndNotify(strip, TabCtrl_GetCurSel(strip) + step);
        message->message = WM_NULL;  // handled: no one else sees the key
      }
    }
  }
  // The message is passed on even when handled, and later hooks then see WM_NULL.
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

void Register(HWND strip) {
  threadStrips.strips.push_back(strip);
  // The hook is set once, for this thread only, when the first strip registers.
  if (threadStrips.hook == nullptr)
    threadStrips.hook = SetWindowsHookExW(WH_GETMESSAGE, &GetMessageHook, nullptr, GetCurrentThreadId());
}

void Unregister(HWND strip) {
  auto& strips = threadStrips.strips;
  strips.erase(std::remove(strips.begin(), strips.end(), strip), strips.end());
  // The hook is removed only when the last strip of this thread is gone.
  if (strips.empty() && threadStrips.hook != nullptr) {
    UnhookWindowsHookEx(threadStrips.hook);
    threadStrips.hook = nullptr;
  }
}

void Paint(HWND tabs, TabLook look) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(tabs, &ps);
  const Theme& theme = Theme::ForWindow(tabs);
  RECT client;
  GetClientRect(tabs, &client);
  // The whole client area is painted here, and WM_ERASEBKGND is skipped, so none of the control's
  // own drawing shows.
  Theme::Fill(dc, client, colours::kPageBackground);
  const bool accent = look == TabLook::Accent;
  // The Accent look draws a one-pixel rule along the bottom of the strip.
  if (accent) Theme::Fill(dc, {client.left, client.bottom - 1, client.right, client.bottom}, colours::kRule);
  const int current = TabCtrl_GetCurSel(tabs);
  const bool focused = GetFocus() == tabs;
  // Focus rectangles follow the window's keyboard-cue state and stay hidden while UISF_HIDEFOCUS
  // is set.
  const bool cues = (SendMessageW(tabs, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS) == 0;
  for (int i = 0; i < TabCount(tabs); ++i) {
    wchar_t caption[128] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = caption;
    item.cchTextMax = 128;
    TabCtrl_GetItem(tabs, i, &item);
    RECT box{};
    TabCtrl_GetItemRect(tabs, i, &box);
    const bool selected = i == current;
    if (accent) box.bottom = client.bottom;  // the underline sits on the rule
    const COLORREF currentColour = accent ? colours::kAccent : colours::kText;
    theme.DrawTextIn(dc, caption, box, selected || accent ? Font::BodyBold : Font::Body,
                     selected ? currentColour : colours::kTextMuted, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (selected) {
      // The underline is 3 theme-scaled pixels tall and inset from the tab's sides by 6 scaled
      // pixels for Accent or 4 for Plain.
      const int inset = theme.Scale(accent ? 6 : 4);
      const RECT underline = {box.left + inset, box.bottom - theme.Scale(3), box.right - inset, box.bottom};
      Theme::Fill(dc, underline, colours::kAccent);
      if (focused && cues) {
        RECT focus = box;
        InflateRect(&focus, -2, -2);
        if (accent) focus.bottom -= 3;
        DrawFocusRect(dc, &focus);
      }
    }
  }
  EndPaint(tabs, &ps);
}

LRESULT CALLBACK FlatTabs(HWND tabs, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR look) {
  switch (message) {
    case WM_PAINT:
      Paint(tabs, static_cast<TabLook>(look));
      return 0;
    case WM_ERASEBKGND:
      // Returning 1 reports the background as erased; Paint fills it instead, which avoids a flash
      // of the default colour.
      return 1;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // A change of focus repaints the strip so that the focus rectangle appears or goes, and the
      // message still reaches the control.
      InvalidateRect(tabs, nullptr, FALSE);
      break;
    case WM_NCDESTROY:
      // On the last message, the strip leaves the thread's list and its subclass is removed before
      // the default handling runs.
      Unregister(tabs);
      RemoveWindowSubclass(tabs, &FlatTabs, kSubclassId);
      return DefSubclassProc(tabs, message, wParam, lParam);
    default:
      break;
  }
  // The control repaints only the tabs' own boxes when the current tab changes;
  // the accent underline lies below them, so the whole strip is repainted.
  // (Asked of the control itself: a message sent here would come back round.)
  const LRESULT before = DefSubclassProc(tabs, TCM_GETCURSEL, 0, 0);
  const LRESULT result = DefSubclassProc(tabs, message, wParam, lParam);
  if (DefSubclassProc(tabs, TCM_GETCURSEL, 0, 0) != before) InvalidateRect(tabs, nullptr, FALSE);
  return result;
}

}  // namespace

void TabStrip::Create(HWND parent, int id, std::initializer_list<const wchar_t*> captions, const Theme& theme,
                      TabLook look) {
  tabs_ = CreateWindowExW(0, WC_TABCONTROLW, L"",
                          WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | TCS_FOCUSONBUTTONDOWN, 0, 0,
                          0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                          reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE)), nullptr);
  if (tabs_ == nullptr) return;
  theme.UseFont(tabs_, Font::BodyBold);  // items are measured for the wider, bold caption
  // Accent pads with scaled pixels and Plain with dialog units, so Plain padding follows the font.
  // With base units 6 by 13, X(6) is 9 and Y(2) is 3.
  if (look == TabLook::Accent)
    TabCtrl_SetPadding(tabs_, theme.Scale(12), theme.Scale(8));
  else
    TabCtrl_SetPadding(tabs_, theme.Units().X(6), theme.Units().Y(2));
  int index = 0;
  for (const wchar_t* caption : captions) {
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<wchar_t*>(caption);
    TabCtrl_InsertItem(tabs_, index++, &item);
  }
  // The look travels as the subclass's reference data, which FlatTabs receives as its last
  // argument on every message.
  SetWindowSubclass(tabs_, &FlatTabs, kSubclassId, static_cast<DWORD_PTR>(look));
  Register(tabs_);
}

int TabStrip::Current() const {
  return TabCtrl_GetCurSel(tabs_);
}

int TabStrip::Count() const {
  return TabCount(tabs_);
}

void TabStrip::Select(int index) const {
  SelectAndNotify(tabs_, index);
}

void TabStrip::Move(const RECT& where) const {
  // TRUE repaints the strip at its new place.
  MoveWindow(tabs_, where.left, where.top, where.right - where.left, where.bottom - where.top, TRUE);
}

}  // namespace kestro::winui
