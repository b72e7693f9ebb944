// Page 3: the tools tab strip ("Process Manager", "Services", "Peformance Info",
// "Quarantine List") over the system tools' panels and the quarantine panel,
// with the launcher row below. The strip is winui's flat tab strip in its
// accent look, so Ctrl+Tab and the arrow keys move between the tabs.
#include <windows.h>

#include "app/navigation.hpp"
#include "app/scan_page/scan_page.hpp"
#include "app/win32/app_ids.hpp"
#include "app/win32/main_layout.hpp"
#include "app/win32/pages.hpp"

#include "systools/win32/tools_panels.hpp"

namespace kestro::app {
namespace {

constexpr int kTabCount = 4;
constexpr int kStripTop = 12;
constexpr int kStripHeight = 36;
constexpr int kLauncherHeight = 60;

}  // namespace

ToolsPage* ToolsPage::Make(HWND parent, AppContext& ctx) {
  return MakePage(std::make_unique<ToolsPage>(ctx), kToolsPageClass, parent, ids::kToolsPage, WS_EX_CONTROLPARENT);
}

bool ToolsPage::OnCreate() {
  tabs_.Create(hwnd(), ids::kToolsTabs, {L"Process Manager", L"Services", L"Peformance Info", L"Quarantine List"},
               theme(), winui::TabLook::Accent);
  systools::ToolsPanelHost host{ctx_.MainWindow, ctx_.ProgramTitle, ctx_.ProgramFolder, [this](HWND owner) {
                                  if (ctx_.ShowVirtualKeyboard) ctx_.ShowVirtualKeyboard(owner);
                                }};
  panels_[0] = systools::CreateProcessManagerPanel(hwnd(), host);
  panels_[1] = systools::CreateServicesPanel(hwnd(), host);
  panels_[2] = systools::CreatePerformancePanel(hwnd(), host);
  launcher_ = systools::CreateLauncherRow(hwnd(), host);
  panels_[3] = CreateQuarantinePanel(hwnd(), ctx_);
  ctx_.QuarantinePanel = panels_[3];
  if (launcher_ != nullptr) ShowWindow(launcher_, SW_SHOW);

  // The strip and the launcher row keep the page's sides (and the row its foot).
  const winui::Theme& t = theme();
  const RECT& page = layout::kPageRect;
  const winui::Size reference{t.Scale(page.right - page.left), t.Scale(page.bottom - page.top)};
  const int left = t.Scale(layout::kPagePadding - 8);
  const int right = reference.width - left;
  layout().SetReference(reference);
  layout().Add(tabs_.hwnd(), {left, t.Scale(kStripTop), right, t.Scale(kStripTop + kStripHeight)},
               winui::kAnchorLeft | winui::kAnchorTop | winui::kAnchorRight);
  const int rowTop = reference.height - t.Scale(kLauncherHeight + 4);
  if (launcher_ != nullptr)
    layout().Add(launcher_, {left, rowTop, right, rowTop + t.Scale(kLauncherHeight)},
                 winui::kAnchorLeft | winui::kAnchorRight | winui::kAnchorBottom);
  return tabs_.hwnd() != nullptr;
}

void ToolsPage::ApplyTabLayout() {
  const winui::Theme& t = theme();
  RECT client;
  GetClientRect(hwnd(), &client);
  // Before the page has its size there is nothing to lay out (and a panel's
  // first size is the one it fits its columns to).
  if (client.right <= 0 || client.bottom <= 0) return;
  const int selected = SelectedTab();
  const int top = t.Scale(kStripTop + kStripHeight + 8);
  const int left = t.Scale(layout::kPagePadding - 8);
  const int right = client.right - left;
  const int bottom = client.bottom - t.Scale(kLauncherHeight + 8);
  // The quarantine list sits a little further right than the other panels.
  const int shift = t.Scale(ToolsTabPanelLeft(selected) - ToolsTabPanelLeft(1));
  for (int i = 0; i < kTabCount; ++i) {
    if (panels_[i] == nullptr) continue;
    if (i + 1 == selected) {
      const int width = right - left - shift;
      const int height = bottom - top;
      SetWindowPos(panels_[i], nullptr, left + shift, top, width, height, SWP_NOZORDER | SWP_SHOWWINDOW);
      // A resize lets the panel re-apply its own column widths.
      SendMessageW(panels_[i], WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
    } else {
      ShowWindow(panels_[i], SW_HIDE);
    }
  }
  if (selected == kToolsTabQuarantine && panels_[3] != nullptr) RefreshQuarantineList(panels_[3]);
}

std::optional<LRESULT> ToolsPage::OnNotify(NMHDR& header) {
  if (header.hwndFrom != tabs_.hwnd() || header.code != static_cast<UINT>(TCN_SELCHANGE)) return std::nullopt;
  ApplyTabLayout();
  return 0;
}

void ToolsPage::OnPaint(HDC dc, const RECT& client) {
  winui::Theme::Fill(dc, client, winui::colours::kPageBackground);
}

std::optional<LRESULT> ToolsPage::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_CTLCOLORSTATIC || message == WM_CTLCOLORBTN)
    return PageControlColour(reinterpret_cast<HDC>(wParam));
  return std::nullopt;
}

}  // namespace kestro::app
