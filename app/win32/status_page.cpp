// Page 0: the protection banner, the status frame and the shortcuts.
#include <windows.h>
#include <windowsx.h>

#include "app/status_frame.hpp"
#include "app/win32/app_ids.hpp"
#include "app/win32/main_layout.hpp"
#include "app/win32/message_pump.hpp"
#include "app/win32/pages.hpp"
#include "app/win32/pictures.hpp"

namespace kestro::app {
namespace {

namespace colours = winui::colours;
using winui::Font;
using winui::Rgb;
using winui::Theme;

// The toggle's frame animation advances one step every 12 milliseconds.
constexpr UINT_PTR kAnimationTimer = 1;
constexpr UINT kAnimationInterval = 12;

constexpr int kFrameTop = 20;
// The frame's height with its details closed; OnPaint draws the detail rows only when the frame is
// taller than this.
constexpr int kBannerHeight = 133;  // the collapsed frame
constexpr int kDetailRowHeight = 26;
constexpr int kCardHeight = 72;

// The options summarised under "Protection settings".
const std::pair<Option, const wchar_t*> kSummaryOptions[4] = {
    {Option::Process, L"Check running programs"},
    {Option::FixReg, L"Repair the registry"},
    {Option::Archive, L"Scan RAR archives"},
    {Option::CleanAll, L"Delete threats at once"},
};

constexpr const wchar_t* kProtectedText = L"You are protected.";
constexpr const wchar_t* kNotProtectedText = L"You are not protected.";

// Texts of the system lines arrive as ": value"; the label says what they are.
std::wstring WithoutLeadingColon(const std::wstring& text) {
  // rfind with position 0 tests for a prefix: L": x86" becomes L"x86", and a text without the
  // prefix is returned unchanged.
  if (text.rfind(L": ", 0) == 0) return text.substr(2);
  return text;
}

std::wstring Thousands(std::size_t value) {
  std::wstring digits = std::to_wstring(value);
  // Commas go in every three digits from the right, stopping before the front: 1234567 gets commas
  // at 4 and 1, giving "1,234,567", and 123456 gives "123,456".
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<std::size_t>(i), L",");
  return digits;
}

}  // namespace

StatusPage* StatusPage::Make(HWND parent, AppContext& ctx, std::function<void(Page)> navigate) {
  return MakePage(std::make_unique<StatusPage>(ctx, std::move(navigate)), kStatusPageClass, parent, ids::kStatusPage,
                  WS_EX_CONTROLPARENT);
}

StatusPage::StatusPage(AppContext& ctx, std::function<void(Page)> navigate)
    : ctx_(ctx), navigate_(std::move(navigate)) {}

bool StatusPage::OnCreate() {
  // Owner-drawn, so DrawButton paints all three buttons through WM_DRAWITEM.
  const DWORD style = WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW;
  toggle_ = AddControl(L"BUTTON", L"More", style, ids::kStatusToggle);
  scanCard_ = AddControl(L"BUTTON", L"Scan your computer", style, ids::kStatusScanCard);
  updateCard_ = AddControl(L"BUTTON", L"Update virus definitions", style, ids::kStatusUpdateCard);
  // Creation fails if any of the three buttons could not be made.
  return toggle_ != nullptr && scanCard_ != nullptr && updateCard_ != nullptr;
}

RECT StatusPage::FrameRect() const {
  const Theme& t = theme();
  RECT client;
  GetClientRect(hwnd(), &client);
  // The frame's height comes from frame_.HeightTwips, converted to pixels and then scaled, so it
  // changes on every animation step.
  return {t.Scale(layout::kPagePadding), t.Scale(kFrameTop), client.right - t.Scale(layout::kPagePadding),
          t.Scale(kFrameTop + TwipsToPixels(frame_.HeightTwips()))};
}

void StatusPage::Layout() {
  // The frame grows while its details open, pushing what is below it down: the
  // controls follow the frame rather than the page's edges.
  const Theme& t = theme();
  const RECT frame = FrameRect();
  // The toggle sits at the frame's top right: 80 pixels wide, with its left edge 96 pixels in from
  // the frame's right edge, which leaves a 16-pixel margin.
  MoveWindow(toggle_, frame.right - t.Scale(96), frame.top + t.Scale(18), t.Scale(80), t.Scale(28), TRUE);
  // The 48-pixel gap leaves room for the "Quick actions" heading that OnPaint draws from 16 to 40
  // pixels below the frame.
  const int cardsTop = frame.bottom + t.Scale(48);
  // Two cards with a 16-pixel gap between them: a 600-pixel frame gives two cards of 292 pixels
  // each.
  const int cardWidth = (frame.right - frame.left - t.Scale(16)) / 2;
  MoveWindow(scanCard_, frame.left, cardsTop, cardWidth, t.Scale(kCardHeight), TRUE);
  MoveWindow(updateCard_, frame.right - cardWidth, cardsTop, cardWidth, t.Scale(kCardHeight), TRUE);
  InvalidateRect(hwnd(), nullptr, FALSE);
}

void StatusPage::RefreshProtection() {
  const bool outOfDate = ctx_.DatabaseValues.DatabaseOutOfDate;
  // The first call always repaints; later calls repaint only when the out-of-date flag has
  // changed.
  if (bannerShown_ && outOfDate == shownOutOfDate_) return;
  bannerShown_ = true;
  shownOutOfDate_ = outOfDate;
  InvalidateRect(hwnd(), nullptr, FALSE);
}

void StatusPage::SetDatabaseText(std::wstring text) {
  databaseText_ = std::move(text);
  InvalidateRect(hwnd(), nullptr, FALSE);
}

void StatusPage::OnPaint(HDC dc, const RECT& client) {
  const Theme& t = theme();
  const auto S = [&t](int pixels) { return t.Scale(pixels); };
  Theme::Fill(dc, client, colours::kPageBackground);
  const RECT frame = FrameRect();
  Theme::Fill(dc, frame, colours::kCardBackground);
  Theme::Frame(dc, frame, colours::kRule);

  // Banner: picture, verdict and its explanation.
  const Pictures& pictures = ProgramPictures();
  // The banner uses the flag stored by RefreshProtection, not the live context value.
  const bool outOfDate = shownOutOfDate_;
  HBITMAP picture = outOfDate ? pictures.notProtected : pictures.protectedPicture;
  if (picture != nullptr) {
    // The pictures are drawn on white; a white tile keeps them clean on the card.
    Theme::Fill(dc, {frame.left + 1, frame.top + 1, frame.left + S(130), frame.top + S(kBannerHeight) - 1},
                colours::kPageBackground);
    // The 96 × 96 picture is drawn at its own size before scaling, inset 18 pixels.
    Theme::DrawBitmap(dc, picture, {frame.left + S(18), frame.top + S(18), frame.left + S(114), frame.top + S(114)},
                      0, 0, 96, 96);
  }
  const int textLeft = frame.left + S(146);
  t.DrawTextIn(dc, outOfDate ? kNotProtectedText : kProtectedText,
               {textLeft, frame.top + S(20), frame.right - S(110), frame.top + S(52)}, Font::Banner,
               outOfDate ? colours::kNotProtected : colours::kProtected);
  t.DrawTextIn(dc,
               outOfDate ? L"Your virus definitions are out of date. Update them to stay protected."
                         : L"Your virus definitions are up to date.",
               {textLeft, frame.top + S(54), frame.right - S(16), frame.top + S(76)}, Font::Body, colours::kText);
  // "-" stands in while no database text has been set.
  std::wstring database = L"Database version : " + (databaseText_.empty() ? std::wstring(L"-") : databaseText_);
  if (ctx_.DatabaseValues.DatabaseDate) {
    const auto& d = *ctx_.DatabaseValues.DatabaseDate;
    wchar_t date[32];
    // The release date is written year-month-day with zero-padded month and day.
    swprintf(date, 32, L"%04d-%02u-%02u", static_cast<int>(d.year()), static_cast<unsigned>(d.month()),
             static_cast<unsigned>(d.day()));
    database += L"     Released : ";
    database += date;
  }
  t.DrawTextIn(dc, database, {textLeft, frame.top + S(80), frame.right - S(16), frame.top + S(100)}, Font::Small,
               colours::kTextMuted);
  // The count adds the three signature lists: 1200000, 3000 and 45 entries show as "1,203,045".
  t.DrawTextIn(dc,
               L"Virus definitions : " + Thousands(ctx_.Signatures.fileChecksums.Count() +
                                                   ctx_.Signatures.sectionHeads.Count() + ctx_.Signatures.icons.Count()),
               {textLeft, frame.top + S(100), frame.right - S(16), frame.top + S(120)}, Font::Small,
               colours::kTextMuted);

  // Details, revealed as the frame grows.
  if (frame.bottom - frame.top > S(kBannerHeight)) {
    const int saved = SaveDC(dc);
    // The clip keeps detail rows that fall below the frame's current height inside the frame while
    // the frame grows or shrinks.
    IntersectClipRect(dc, frame.left + 1, frame.top + S(kBannerHeight), frame.right - 1, frame.bottom - 1);
    Theme::Fill(dc,
                {frame.left + S(16), frame.top + S(kBannerHeight), frame.right - S(16),
                 frame.top + S(kBannerHeight) + 1},
                colours::kRule);
    const std::pair<const wchar_t*, std::wstring> rows[] = {
        {L"Engine version", ctx_.EngineVersion + L" " + ctx_.EditionTag},
        {L"Engine build", ctx_.EngineBuild},
        {L"Engine library", ctx_.EngineFileVersion},
        {L"Operating system", WithoutLeadingColon(ctx_.OsCaption)},
        {L"System version", WithoutLeadingColon(ctx_.OsVersionLine)},
        {L"Processor", WithoutLeadingColon(ctx_.ProcessorLine)},
        {L"Quarantine folder", ctx_.QuarantineFolder.wstring()},
        {L"Program folder", ctx_.ProgramFolder.wstring()},
    };
    int top = frame.top + S(kBannerHeight + 10);
    for (const auto& [label, value] : rows) {
      t.DrawTextIn(dc, label, {frame.left + S(24), top, frame.left + S(170), top + S(kDetailRowHeight)}, Font::Body,
                   colours::kTextMuted);
      // An empty value shows "Not available", and long paths are shortened in the middle.
      t.DrawTextIn(dc, value.empty() ? L"Not available" : value,
                   {frame.left + S(170), top, frame.right - S(24), top + S(kDetailRowHeight)}, Font::Body,
                   colours::kText, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_PATH_ELLIPSIS);
      top += S(kDetailRowHeight);
    }
    RestoreDC(dc, saved);
  }

  t.DrawTextIn(dc, L"Quick actions", {frame.left, frame.bottom + S(16), frame.right, frame.bottom + S(40)},
               Font::Heading, colours::kText);

  // The options that decide what a scan does, at a glance (a click opens the options page).
  const int settingsTop = frame.bottom + S(48 + kCardHeight + 20);
  t.DrawTextIn(dc, L"Protection settings", {frame.left, settingsTop, frame.right, settingsTop + S(24)},
               Font::Heading, colours::kText);
  for (int i = 0; i < 4; ++i) {
    const RECT tile = SettingRect(i);
    const auto& [option, label] = kSummaryOptions[i];
    // The tile shows the option's state as held in the context; each repaint reads it again.
    const bool on = ctx_.OptionOn(option);
    Theme::Fill(dc, tile, colours::kCardBackground);
    Theme::Frame(dc, tile, colours::kRule);
    const int cy = (tile.top + tile.bottom) / 2;
    {
      winui::Selected pen(dc, GetStockObject(NULL_PEN));
      winui::Selected brush(dc, Theme::Brush(on ? colours::kProtected : Rgb(188, 204, 220)));
      // A green dot for an option that is on and a grey one for an option that is off, with no
      // outline because of the null pen.
      Ellipse(dc, tile.left + S(14), cy - S(5), tile.left + S(25), cy + S(6));
    }
    t.DrawTextIn(dc, label, {tile.left + S(34), tile.top, tile.right - S(60), tile.bottom}, Font::Body,
                 colours::kText);
    t.DrawTextIn(dc, on ? L"On" : L"Off", {tile.right - S(60), tile.top, tile.right - S(14), tile.bottom},
                 Font::BodyBold, on ? colours::kProtected : colours::kTextMuted,
                 DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
  }
}

RECT StatusPage::SettingRect(int index) const {
  const Theme& t = theme();
  const RECT frame = FrameRect();
  // Two columns and two rows, 46 pixels apart and 38 pixels high: index 3 is the right column,
  // second row, with top at frame.bottom + S(216).
  const int top = frame.bottom + t.Scale(48 + kCardHeight + 20 + 30 + (index / 2) * 46);
  const int width = (frame.right - frame.left - t.Scale(16)) / 2;
  const int left = index % 2 == 0 ? frame.left : frame.right - width;
  return {left, top, left + width, top + t.Scale(38)};
}

void StatusPage::DrawButton(const DRAWITEMSTRUCT& item) {
  const Theme& t = theme();
  const auto S = [&t](int pixels) { return t.Scale(pixels); };
  HDC dc = item.hDC;
  const RECT r = item.rcItem;
  const bool pressed = (item.itemState & ODS_SELECTED) != 0;
  // The toggle draws its thicker focus ring only while keyboard cues are shown.
  const bool focused = (item.itemState & ODS_FOCUS) != 0 && KeyboardCuesShown();
  if (item.CtlID == ids::kStatusToggle) {
    Theme::Fill(dc, r, colours::kCardBackground);
    winui::OwnedPen pen(CreatePen(PS_SOLID, focused ? S(2) : 1, colours::kAccent));
    {
      winui::Selected usePen(dc, pen.get());
      winui::Selected brush(dc, Theme::Brush(pressed ? Rgb(225, 236, 252) : colours::kPageBackground));
      RoundRect(dc, r.left, r.top, r.right, r.bottom, S(8), S(8));
    }
    const std::wstring caption(frame_.Caption());
    // The arrow follows the caption: "More" points down, any other caption points up.
    t.DrawTextIn(dc, caption + (frame_.Caption() == L"More" ? L"  \u25BE" : L"  \u25B4"), r, Font::BodyBold,
                 colours::kAccent, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    return;
  }
  const bool scan = item.CtlID == ids::kStatusScanCard;
  Theme::Fill(dc, r, pressed ? Rgb(235, 242, 252) : colours::kCardBackground);
  // Unlike the toggle, the cards show focus with an accent frame whether or not keyboard cues are
  // shown.
  Theme::Frame(dc, r, (item.itemState & ODS_FOCUS) != 0 ? colours::kAccent : colours::kRule);
  // An app-tile with the page's navigation icon.
  const int tile = S(40);
  const int tileTop = r.top + (r.bottom - r.top - tile) / 2;
  {
    winui::Selected pen(dc, GetStockObject(NULL_PEN));
    winui::Selected brush(dc, Theme::Brush(colours::kNavCurrent));
    RoundRect(dc, r.left + S(16), tileTop, r.left + S(16) + tile + 1, tileTop + tile + 1, S(10), S(10));
  }
  const int icon = scan ? static_cast<int>(Page::Scan) : static_cast<int>(Page::Update);
  const int iconSize = S(layout::kNavIconSize);
  const int iconLeft = r.left + S(16) + (tile - iconSize) / 2;
  const int iconTop = tileTop + (tile - iconSize) / 2;
  // The icon is taken from the navigation strip's third row (y = 2 × icon size), in the column of
  // the page it opens.
  Theme::DrawBitmap(dc, ProgramPictures().navigation, {iconLeft, iconTop, iconLeft + iconSize, iconTop + iconSize},
                    icon * layout::kNavIconSize, 2 * layout::kNavIconSize, layout::kNavIconSize, layout::kNavIconSize);
  const int textLeft = r.left + S(16) + tile + S(14);
  const int middle = (r.top + r.bottom) / 2;
  t.DrawTextIn(dc, scan ? L"Scan your computer" : L"Update virus definitions",
               {textLeft, middle - S(20), r.right - S(12), middle}, Font::BodyBold, colours::kText);
  t.DrawTextIn(dc, scan ? L"Check a folder or a whole drive." : L"Get the newest databases.",
               {textLeft, middle, r.right - S(12), middle + S(20)}, Font::Small, colours::kTextMuted);
}

bool StatusPage::OnCommand(int id, int code, HWND) {
  if (code != BN_CLICKED) return false;
  // The animation timer starts only when Click reports that the frame has something to animate.
  if (id == ids::kStatusToggle && frame_.Click()) SetTimer(hwnd(), kAnimationTimer, kAnimationInterval, nullptr);
  if (id == ids::kStatusScanCard && navigate_) navigate_(Page::Scan);
  if (id == ids::kStatusUpdateCard && navigate_) navigate_(Page::Update);
  return true;
}

void StatusPage::OnTimer(UINT_PTR id) {
  if (id != kAnimationTimer) return;
  // When Step reports the end, the timer stops and the toggle is repainted with its new caption;
  // Layout runs on every tick, so the controls move with the frame.
  if (!frame_.Step()) {
    KillTimer(hwnd(), kAnimationTimer);
    InvalidateRect(toggle_, nullptr, FALSE);  // the caption changed
  }
  Layout();
}

std::optional<LRESULT> StatusPage::OnMessage(UINT message, WPARAM, LPARAM lParam) {
  switch (message) {
    case WM_DRAWITEM:
      DrawButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_SETCURSOR:
      // The hand cursor shows only over the four settings tiles.
      return HandCursorWhere(lParam, [&](POINT point) {
        for (int i = 0; i < 4; ++i) {
          const RECT tile = SettingRect(i);
          if (PtInRect(&tile, point)) return true;
        }
        return false;
      });
    case WM_LBUTTONUP: {
      const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      for (int i = 0; i < 4; ++i) {
        const RECT tile = SettingRect(i);
        // The tiles do not overlap, so a release over one of them opens the options page once.
        if (PtInRect(&tile, point) && navigate_) navigate_(Page::Options);
      }
      return 0;
    }
    default:
      return std::nullopt;
  }
}

LRESULT PageControlColour(HDC dc) {
  // Controls on the page get the page's background and text colours, and the page's background
  // brush is returned for them to paint with.
  SetBkColor(dc, colours::kPageBackground);
  SetTextColor(dc, colours::kText);
  return reinterpret_cast<LRESULT>(Theme::Brush(colours::kPageBackground));
}

}  // namespace kestro::app
