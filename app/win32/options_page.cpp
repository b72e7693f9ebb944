// Page 2: the eleven options, each an on/off picture pair; the visible picture is
// the option's state.
#include <windowsx.h>

#include "app/win32/app_ids.hpp"
#include "app/win32/main_layout.hpp"
#include "app/win32/message_pump.hpp"
#include "app/win32/pages.hpp"
#include "app/win32/pictures.hpp"

namespace kestro::app {
namespace {

namespace colours = winui::colours;
using winui::Font;
using winui::Theme;

// Unscaled layout: each row is 40 high and each group heading 28. The switch is 44 by 24, which is
// also the source area read from each switch picture.
constexpr int kRowHeight = 40;
constexpr int kGroupHeading = 28;
constexpr int kSwitchWidth = 44;
constexpr int kSwitchHeight = 24;

struct OptionText {
  const wchar_t* title;
  const wchar_t* description;
};

// Index order of the option table; the first five are about scanning, the
// others about the program (the USB guard, added last, ends that group).
constexpr OptionText kTexts[kOptionCount] = {
    {L"Check running programs", L"Look at the programs in memory while KESTRO starts."},
    {L"Repair the registry", L"Undo the registry changes of common worms before each scan."},
    {L"Delete threats at once", L"Delete every detected file as soon as it is found."},
    {L"Sound alerts", L"Play a sound on a detection and when a scan ends (from the next start)."},
    {L"Scan RAR archives", L"Look inside RAR archives of up to 5 MB."},
    {L"Keep window on top", L"Show KESTRO Antivirus above other windows."},
    {L"Keep open", L"The close box hides KESTRO in the notification area; Exit in its icon's menu ends it."},
    {L"Hide while scanning", L"A scan you start hides the window; a notification tells the result."},
    {L"Explorer menu", L"Add \"Scan with KESTRO Antivirus\" to the menu of folders and drives."},
    {L"Start automatically", L"Start KESTRO in the notification area when you sign in."},
    {L"Check USB drives when they are plugged in", L"Scan every USB drive that arrives while KESTRO runs."},
};

// Rows 0-4 form the "Scanning" group, 5 to the last the "Program" group.
constexpr int kScanningRows = 5;
// Index 0 to 4 is group 0 and the rest is group 1; e.g. index 7 is group 1, row 2.
int GroupOf(int index) {
  return index < kScanningRows ? 0 : 1;
}
int RowInGroup(int index) {
  return index < kScanningRows ? index : index - kScanningRows;
}
// No rule line is drawn under these rows.
bool LastInGroup(int index) {
  return index == kScanningRows - 1 || index == kOptionCount - 1;
}

}  // namespace

OptionsPage* OptionsPage::Make(HWND parent, AppContext& ctx, SettingsStore& settings, OptionActions& actions) {
  // The page itself is the tab stop that holds the keyboard's place among the options.
  return MakePage(std::make_unique<OptionsPage>(ctx, settings, actions), kOptionsPageClass, parent, ids::kOptionsPage,
                  0, WS_TABSTOP);
}

OptionsPage::OptionsPage(AppContext& ctx, SettingsStore& settings, OptionActions& actions)
    : ctx_(ctx), settings_(settings), actions_(actions) {}

// States are read from ctx_ at paint time, so a switch made elsewhere, such as the USB guard from
// the main window, only needs this repaint.
void OptionsPage::ShowStates() { InvalidateRect(hwnd(), nullptr, FALSE); }

// The top of a row is a 12-pixel margin plus the first heading. For group 1 it adds the whole
// first group (5 × 40), its heading and an 8-pixel gap, then the row's place in its group. E.g.
// index 7: 12+28+236+80 = 356 before scaling, which is applied once to the sum.
int OptionsPage::RowTop(int index) const {
  return theme().Scale(12 + kGroupHeading + GroupOf(index) * (kScanningRows * kRowHeight + kGroupHeading + 8) +
                       RowInGroup(index) * kRowHeight);
}

// The switch is right-aligned inside the page padding and centred in its row; at scale 1 its top
// is RowTop + (40−24)/2 = RowTop + 8.
RECT OptionsPage::SwitchRect(int index) const {
  const Theme& t = theme();
  RECT client;
  GetClientRect(hwnd(), &client);
  const int top = RowTop(index) + t.Scale(kRowHeight - kSwitchHeight) / 2;
  const int left = client.right - t.Scale(layout::kPagePadding + kSwitchWidth);
  return {left, top, left + t.Scale(kSwitchWidth), top + t.Scale(kSwitchHeight)};
}

// Only the switch reacts, not the whole row; the result is -1 elsewhere.
int OptionsPage::SwitchAt(POINT point) const {
  for (int i = 0; i < kOptionCount; ++i) {
    const RECT r = SwitchRect(i);
    if (PtInRect(&r, point)) return i;
  }
  return -1;
}

// Flips the state held in ctx_ through the settings store, passing actions_ along, then repaints.
void OptionsPage::Switch(int index) {
  const auto option = static_cast<Option>(index);
  settings_.Switch(option, !ctx_.OptionOn(option), actions_);
  InvalidateRect(hwnd(), nullptr, FALSE);
}

void OptionsPage::OnPaint(HDC dc, const RECT& client) {
  const Theme& t = theme();
  const auto S = [&t](int pixels) { return t.Scale(pixels); };
  const int padding = S(layout::kPagePadding);
  Theme::Fill(dc, client, colours::kPageBackground);
  const Pictures& pictures = ProgramPictures();
  for (int group = 0; group < 2; ++group) {
    // A heading is placed from the first row of its group less the heading height, and its box
    // ends 4 units short of that row.
    const int top = RowTop(group * kScanningRows) - S(kGroupHeading);
    t.DrawTextIn(dc, group == 0 ? L"Scanning" : L"Program",
                 {padding, top, client.right - padding, top + S(kGroupHeading - 4)}, Font::Heading, colours::kAccent,
                 DT_LEFT | DT_BOTTOM | DT_SINGLELINE | DT_NOPREFIX);
  }
  const bool showFocus = GetFocus() == hwnd() && KeyboardCuesShown();
  for (int i = 0; i < kOptionCount; ++i) {
    const int top = RowTop(i);
    const RECT sw = SwitchRect(i);
    t.DrawTextIn(dc, kTexts[i].title, {padding, top + S(3), sw.left - S(16), top + S(22)}, Font::BodyBold,
                 colours::kText);
    // DT_NOPREFIX keeps any '&' literal, and DT_END_ELLIPSIS cuts descriptions that run into the
    // switch's 16-pixel margin.
    t.DrawTextIn(dc, kTexts[i].description, {padding, top + S(20), sw.left - S(16), top + S(37)}, Font::Small,
                 colours::kTextMuted, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    if (!LastInGroup(i))
      Theme::Fill(dc, {padding, top + S(kRowHeight) - 1, client.right - padding, top + S(kRowHeight)}, colours::kRule);
    // The frame spans the whole row, 6 pixels past the padding on each side.
    if (showFocus && i == focused_) {
      RECT frame{padding - S(6), top + 1, client.right - padding + S(6), top + S(kRowHeight) - 2};
      DrawFocusRect(dc, &frame);
    }
    // Exactly one picture of the pair is shown: "on" (imgA) or "off" (imgB).
    const bool on = ctx_.OptionStates[static_cast<std::size_t>(i)];
    const bool hover = i == hover_;
    // There are four pictures: on and off, each with a hover form for the switch under the
    // pointer. A missing picture falls back to a filled box with ON or OFF text.
    HBITMAP picture = on ? (hover ? pictures.optionOnHover : pictures.optionOn)
                         : (hover ? pictures.optionOffHover : pictures.optionOff);
    if (picture != nullptr) {
      Theme::DrawBitmap(dc, picture, sw, 0, 0, kSwitchWidth, kSwitchHeight);
    } else {
      Theme::Fill(dc, sw, on ? colours::kAccent : colours::kTrack);
      t.DrawTextIn(dc, on ? L"ON" : L"OFF", sw, Font::SmallBold, on ? winui::Rgb(255, 255, 255) : colours::kText,
                   DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
  }
}

std::optional<LRESULT> OptionsPage::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // Arrows and characters are claimed but Tab is not, so Tab still leaves the page.
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN:
      if (wParam == VK_UP || wParam == VK_DOWN) {
        const int next = focused_ + (wParam == VK_UP ? -1 : 1);
        // Up on the first option and Down on the last keep the frame where it is, though the page
        // still repaints.
        if (next >= 0 && next < kOptionCount) focused_ = next;
        InvalidateRect(hwnd(), nullptr, FALSE);
        return 0;
      }
      if (wParam == VK_HOME || wParam == VK_END) {
        focused_ = wParam == VK_HOME ? 0 : kOptionCount - 1;
        InvalidateRect(hwnd(), nullptr, FALSE);
        return 0;
      }
      // Neither Space nor Enter is taken by the pump, since the page is not a push button, so both
      // flip the option in the frame here.
      if (wParam == VK_SPACE || wParam == VK_RETURN) {
        Switch(focused_);
        return 0;
      }
      return std::nullopt;
    case WM_CHAR:
      return wParam == L' ' || wParam == L'\r' ? std::optional<LRESULT>(0) : std::nullopt;  // no beep
    // These repaint the frame or cues and return nullopt so default handling still runs.
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_UPDATEUISTATE:
      InvalidateRect(hwnd(), nullptr, FALSE);
      return std::nullopt;
    case WM_MOUSEMOVE: {
      // Over the page every picture shows its normal form; over a switch, that
      // switch shows its hover form.
      const int over = SwitchAt({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      // A leave notice is requested again after each WM_MOUSELEAVE clears tracking_.
      if (!tracking_) {
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, hwnd(), 0};
        tracking_ = TrackMouseEvent(&track) != FALSE;
      }
      if (over != hover_) {
        hover_ = over;
        InvalidateRect(hwnd(), nullptr, FALSE);
      }
      return 0;
    }
    case WM_MOUSELEAVE:
      tracking_ = false;
      // Repaints only when a switch was showing its hover form.
      if (hover_ != -1) {
        hover_ = -1;
        InvalidateRect(hwnd(), nullptr, FALSE);
      }
      return 0;
    case WM_SETCURSOR:
      return HandCursorWhere(lParam, [&](POINT point) { return SwitchAt(point) >= 0; });
    // A switch flips on button release over it; the keyboard frame moves to that row first.
    case WM_LBUTTONUP: {
      const int index = SwitchAt({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      if (index >= 0) {
        focused_ = index;
        Switch(index);
      }
      return 0;
    }
    default:
      return std::nullopt;
  }
}

}  // namespace kestro::app
