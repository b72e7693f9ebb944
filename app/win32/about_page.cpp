// Page 5: product information and the definition list.
#include <windows.h>
// The Windows headers below build on the types above.
#include <commctrl.h>
#include <uxtheme.h>

#include <algorithm>

#include "app/definition_list.hpp"
#include "app/update_page/update_page.hpp"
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

// Top of the definition list's frame; its heading is drawn above it.
constexpr int kListTop = 300;
constexpr int kInfoTop = 164;
// Row height of the version table; each row's bottom pixel carries the rule line.
constexpr int kInfoRow = 24;
constexpr RECT kSiteLink = {168, 100, 520, 120};
// Width of the "No." column; Layout gives the name column the rest of the list's width.
constexpr int kNumberColumn = 70;

// Each char becomes one wchar_t of the same value, with no code page conversion.
std::wstring Widen(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// Inserts a comma before every group of three digits, counting from the right. For 1234567, the
// first comma goes at index 4 and the second at index 1, giving "1,234,567". Three or fewer digits
// get no comma.
std::wstring Thousands(std::size_t value) {
  std::wstring digits = std::to_wstring(value);
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<std::size_t>(i), L",");
  return digits;
}

}  // namespace

AboutPage* AboutPage::Make(HWND parent, AppContext& ctx) {
  return MakePage(std::make_unique<AboutPage>(ctx), kAboutPageClass, parent, ids::kAboutPage, WS_EX_CONTROLPARENT);
}

// Column 0 shows the 1-based row number, and any other column shows the name. A row past the end
// of the list gives empty text.
std::wstring AboutPage::DefinitionRows::CellText(std::size_t row, int column) const {
  if (row >= names.size()) return {};
  return column == 0 ? std::to_wstring(row + 1) : Widen(*names[row]);
}

// Returns false only when the link button or the list cannot be made. A missing logo does not stop
// the page.
bool AboutPage::OnCreate() {
  const Theme& t = theme();
  link_ = AddControl(L"BUTTON", L"", WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, ids::kAboutLink);
  if (link_ == nullptr) return false;
  // The definition list draws its rows from the loaded lists (no copies).
  list_.Create(hwnd(), ids::kAboutList, LVS_OWNERDATA | LVS_SINGLESEL | LVS_NOSORTHEADER, rows_, t);
  if (list_.hwnd() == nullptr) return false;
  // The page draws the list's frame itself, in the rule colour.
  SetWindowLongPtrW(list_.hwnd(), GWL_STYLE, GetWindowLongPtrW(list_.hwnd(), GWL_STYLE) & ~WS_BORDER);
  SetWindowPos(list_.hwnd(), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  SetWindowTheme(list_.hwnd(), L"Explorer", nullptr);
  const winui::ListColumn columns[] = {{L"No.", false, t.Scale(kNumberColumn)}, {L"Detection name", false, t.Scale(480)}};
  list_.AddColumns(columns);
  bool missing = false;
  logo_.Reset(LoadPictureDLL(ctx_.ProgramFolder, KESTRO_PICTURE_PRODUCT_LOGO, missing));

  // One pixel inside the frame the page draws around it; the list keeps every edge.
  const RECT& page = layout::kPageRect;
  // Layout rectangles are given against the unscaled page size scaled once, and anchors move or
  // stretch them from there.
  const winui::Size reference{t.Scale(page.right - page.left), t.Scale(page.bottom - page.top)};
  const int padding = t.Scale(layout::kPagePadding);
  layout().SetReference(reference);
  const RECT link = t.Scale(kSiteLink);
  layout().Add(link_, {link.left, link.top, link.right, link.bottom}, winui::kAnchorTopLeft);
  // The inset of one pixel on every side matches the frame that OnPaint draws, so the frame shows
  // around the list.
  layout().Add(list_.hwnd(), {padding + 1, t.Scale(kListTop) + 1, reference.width - padding - 1,
                       reference.height - t.Scale(16) - 1},
               winui::kAnchorAll);
  return true;
}

// Reload makes the list pick up the new row count, and invalidating the page repaints the count in
// the heading.
void AboutPage::FillDefinitions() {
  rows_.names = DefinitionNames(ctx_.Signatures);
  list_.Reload();
  InvalidateRect(hwnd(), nullptr, FALSE);
}

// Repaints the page only; the definition rows are not rebuilt.
void AboutPage::Refresh() { InvalidateRect(hwnd(), nullptr, FALSE); }

void AboutPage::Layout() {
  RECT list;
  GetClientRect(list_.hwnd(), &list);
  // Sizes the name column to the width left after the number column. For example, a 552-pixel
  // client width at 96 DPI gives the name column 482 pixels.
  ListView_SetColumnWidth(list_.hwnd(), 1, list.right - theme().Scale(kNumberColumn));
}

void AboutPage::DrawLink(const DRAWITEMSTRUCT& item) const {
  const Theme& t = theme();
  Theme::Fill(item.hDC, item.rcItem, colours::kPageBackground);
  t.DrawTextIn(item.hDC, ctx_.SiteAddress, item.rcItem, Font::Body, colours::kAccent);
  // DT_CALCRECT measures the address, so the focus rectangle hugs the text plus 2 pixels and never
  // goes past the button.
  if ((item.itemState & ODS_FOCUS) != 0 && KeyboardCuesShown()) {
    RECT text = item.rcItem;
    DrawTextW(item.hDC, ctx_.SiteAddress.c_str(), static_cast<int>(ctx_.SiteAddress.size()), &text,
              DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
    RECT focus{item.rcItem.left, item.rcItem.top, std::min(text.right + 2, item.rcItem.right), item.rcItem.bottom};
    DrawFocusRect(item.hDC, &focus);
  }
}

bool AboutPage::OnCommand(int id, int code, HWND) {
  if (id != ids::kAboutLink || code != BN_CLICKED) return false;
  // The click counts as handled even when there is no address to open.
  if (!ctx_.SiteAddress.empty()) update_page::OpenWebLink(ctx_.MainWindow, ctx_.ProgramTitle, ctx_.SiteAddress);
  return true;
}

void AboutPage::OnPaint(HDC dc, const RECT& client) {
  const Theme& t = theme();
  const auto S = [&t](int pixels) { return t.Scale(pixels); };
  const int padding = S(layout::kPagePadding);
  Theme::Fill(dc, client, colours::kPageBackground);
  // The 128 by 128 source logo is stretched to its scaled square.
  Theme::DrawBitmap(dc, logo_.get(), {S(24), S(20), S(24 + 128), S(20 + 128)}, 0, 0, 128, 128);
  t.DrawTextIn(dc, ctx_.ProgramTitle, {S(168), S(30), client.right - S(24), S(62)}, Font::Title, colours::kText);
  t.DrawTextIn(dc,
               L"Version " + ctx_.EngineVersion + L" " + ctx_.EditionTag + L"   \u00B7   Build " + ctx_.EngineBuild,
               {S(168), S(62), client.right - S(24), S(82)}, Font::Body, colours::kTextMuted);
  t.DrawTextIn(dc, L"\u00A9 2013 KESTRO. All rights reserved.", {S(168), S(80), client.right - S(24), S(100)},
               Font::Small, colours::kTextMuted);

  const std::pair<std::wstring, std::wstring> rows[] = {
      {L"Engine library (KESTROEngine.dll)", ctx_.EngineFileVersion},
      {L"Connectivity library (KESTROInet.dll)", ctx_.InetFileVersion},
      {L"Picture library (KESTROGui.dll)", ctx_.GuiFileVersion},
      {L"Signature database", Widen(ctx_.DatabaseValues.DatabaseVersion)},
  };
  int top = S(kInfoTop);
  for (const auto& [label, value] : rows) {
    t.DrawTextIn(dc, label, {S(24), top, S(300), top + S(kInfoRow)}, Font::Body, colours::kTextMuted);
    // An empty version reads "Not available".
    t.DrawTextIn(dc, value.empty() ? L"Not available" : value, {S(300), top, client.right - S(24), top + S(kInfoRow)},
                 Font::Body, colours::kText);
    Theme::Fill(dc, {S(24), top + S(kInfoRow) - 1, client.right - S(24), top + S(kInfoRow)}, colours::kRule);
    top += S(kInfoRow);
  }
  // The frame lies one pixel outside the list's layout rectangle.
  Theme::Frame(dc, {padding, S(kListTop), client.right - padding, client.bottom - S(16)}, colours::kRule);
  // The count sits in the band from 28 to 6 pixels above the frame.
  t.DrawTextIn(dc, L"Virus definitions (" + Thousands(rows_.names.size()) + L")",
               {S(24), S(kListTop - 28), client.right - S(24), S(kListTop - 6)}, Font::Heading, colours::kText);
}

std::optional<LRESULT> AboutPage::OnNotify(NMHDR& header) { return list_.OnNotify(header); }

std::optional<LRESULT> AboutPage::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DRAWITEM:
      // WM_DRAWITEM for any other owner-drawn control gets the default handling.
      if (reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->hwndItem != link_) return std::nullopt;
      DrawLink(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_SETCURSOR:
      // The hand cursor is shown only over the link's client area; everywhere else the cursor is
      // left as usual.
      if (reinterpret_cast<HWND>(wParam) != link_ || LOWORD(lParam) != HTCLIENT) return std::nullopt;
      return winui::ShowHandCursor();
    default:
      return std::nullopt;
  }
}

}  // namespace kestro::app
