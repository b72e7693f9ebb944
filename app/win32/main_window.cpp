#include "app/win32/main_window.hpp"

#include <windowsx.h>

#include "app/command_line.hpp"
#include "app/component_registration.hpp"
#include "app/scan_page/scan_page.hpp"
#include "app/update_page/update_page.hpp"
#include "app/win32/pictures.hpp"
#include "app/win32/registry_settings_key.hpp"
#include "app/win32/startup_platform_win32.hpp"
#include "app/win32/system_privileges.hpp"
#include "app/win32/app_ids.hpp"
#include "app/win32/main_layout.hpp"
#include "sigdb/database_loader.hpp"

#include "systools/win32/tools_panels.hpp"

namespace kestro::app {
namespace {

namespace colours = winui::colours;
using winui::Font;
using winui::Theme;

constexpr UINT_PTR kHousekeepingTimer = 1;
constexpr UINT kHousekeepingInterval = 100;
constexpr UINT kActOnHandOver = WM_APP + 10;

UINT ScanPageNotifyMessage() {
  static const UINT message = RegisterWindowMessageW(kScanPageNotifyName);
  return message;
}
constexpr const wchar_t* kFooterNotice =
    L"WARNING: This program is protected by copyright law and international treaties.";

std::wstring Widen(std::string_view text) { return std::wstring(text.begin(), text.end()); }

}  // namespace

MainWindow* MainWindow::Create(AppContext& ctx) {
  auto window = std::make_unique<MainWindow>(ctx);
  MainWindow* object = window.get();
  const Theme& t = Theme::ForWindow(nullptr);
  const std::wstring caption = ctx.ProgramTitle + L" 2013";
  winui::WindowPlacement placement;
  placement.exStyle = WS_EX_CONTROLPARENT | WS_EX_APPWINDOW;
  placement.style = WS_POPUP | WS_CLIPCHILDREN | WS_MINIMIZEBOX | WS_SYSMENU;
  placement.title = caption.c_str();
  placement.width = t.Scale(layout::kMainWidth);
  placement.height = t.Scale(layout::kMainHeight);
  placement.x = (GetSystemMetrics(SM_CXSCREEN) - placement.width) / 2;
  placement.y = (GetSystemMetrics(SM_CYSCREEN) - placement.height) / 2;
  HINSTANCE instance = GetModuleHandleW(nullptr);
  const winui::WindowClass windowClass{kMainWindowClass, nullptr, nullptr, LoadIconW(instance, MAKEINTRESOURCEW(1))};
  return Window::Create(std::move(window), windowClass, placement) != nullptr ? object : nullptr;
}

MainWindow::MainWindow(AppContext& ctx) : ctx_(ctx), settings_(ProgramSettingsKey(), ctx) {}

bool MainWindow::OnCreate() {
  ctx_.MainWindow = hwnd();
  if (keyboard_.Create()) {
    ctx_.ShowVirtualKeyboard = [this](HWND owner) { keyboard_.ShowModal(owner); };
  }
  helpMenu_.Add(ids::kMenuContact, L"Contact us");
  helpMenu_.Add(ids::kMenuHelp, L"Help");
  CreatePages();
  settings_.Load();
  // What the options page shows is what the program does: a stored "On Top"
  // puts the window on top from the start.
  SetTopmost(ctx_.OptionOn(Option::OnTop));
  // Notification area and USB guard: the icon, the guard as stored, and the Run
  // value as "Start automatically" says.
  trayHost_ = CreateTrayHost(ctx_, *this);
  app::SetUsbGuard(trayHost_, ctx_.OptionOn(Option::UsbGuard));
  SetAutostart(ctx_.OptionOn(Option::Auto));
  if (options_ != nullptr) options_->ShowStates();
  Select(Page::Status);
  SetTimer(hwnd(), kHousekeepingTimer, kHousekeepingInterval, nullptr);
  return nav_ != nullptr;
}

void MainWindow::CreatePages() {
  // The column first: it comes first in the tab order.
  nav_ = NavColumn::Make(hwnd(), ids::kNavColumn, [this](Page page) { Select(page); });
  status_ = StatusPage::Make(hwnd(), ctx_, [this](Page page) { Select(page); });
  pages_[0] = status_ != nullptr ? status_->hwnd() : nullptr;
  pages_[1] = CreateScanPage(hwnd(), ctx_);
  ctx_.ScanPage = pages_[1];
  options_ = OptionsPage::Make(hwnd(), ctx_, settings_, *this);
  pages_[2] = options_ != nullptr ? options_->hwnd() : nullptr;
  tools_ = ToolsPage::Make(hwnd(), ctx_);
  pages_[3] = tools_ != nullptr ? tools_->hwnd() : nullptr;
  update_page::UpdatePageHost host{hwnd(), ctx_.ProgramTitle, ctx_.ProgramFolder, ctx_.UpdateServer,
                                   [this] { DatabasesReplaced(); }};
  host.engineVersion = ctx_.EngineVersion;
  host.databaseValues = &ctx_.DatabaseValues;
  pages_[4] = update_page::CreateUpdatePage(hwnd(), host);
  ctx_.UpdatePage = pages_[4];
  about_ = AboutPage::Make(hwnd(), ctx_);
  pages_[5] = about_ != nullptr ? about_->hwnd() : nullptr;
  const Theme& t = theme();
  const RECT r = t.Scale(layout::kPageRect);
  for (HWND page : pages_) {
    if (page != nullptr)
      SetWindowPos(page, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_HIDEWINDOW);
  }
  if (nav_ != nullptr) {
    const RECT n = t.Scale(layout::kNavRect);
    SetWindowPos(nav_->hwnd(), nullptr, n.left, n.top, n.right - n.left, n.bottom - n.top, SWP_NOZORDER);
  }
}

void MainWindow::Centre() {
  const Theme& t = theme();
  const int width = t.Scale(layout::kMainWidth);
  const int height = t.Scale(layout::kMainHeight);
  SetWindowPos(hwnd(), nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
               (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::Prepare() {
  SetWindowTextW(hwnd(), (ctx_.ProgramTitle + L" 2013").c_str());
  Centre();
  InvalidateRect(hwnd(), nullptr, FALSE);
  if (about_ != nullptr) about_->Refresh();
}

void MainWindow::HandOver() {
  // Started at sign-in: the window stays in the notification area (unless
  // there is no icon to bring it back from).
  if (!(ctx_.StartHidden && TrayIconPresent(trayHost_))) {
    ShowWindow(hwnd(), SW_SHOW);
    SetForegroundWindow(hwnd());
  }
  if (status_ != nullptr) {
    status_->SetDatabaseText(Widen(sigdb::UpdateDatabaseStatus(ctx_.DatabaseValues, sigdb::LocalToday())));
    status_->RefreshProtection();
  }
  if (about_ != nullptr) about_->Refresh();
  handedOver_ = true;
  // The command line, then any hand-over from a second copy that arrived during
  // the splash, are acted on from the message loop once the splash has closed
  // (a scan started here must not run inside the splash's timer).
  pendingHandOvers_.insert(pendingHandOvers_.begin(), ctx_.CommandLine);
  PostMessageW(hwnd(), kActOnHandOver, 0, 0);
}

void MainWindow::ActOnCommandLine(const std::wstring& commandLine) {
  switch (ClassifyCommandLine(commandLine)) {
    case CommandLineAction::ScanFolder:
      Select(Page::Scan);
      ScanContextMenu(ctx_.ScanPage, commandLine);
      break;
    case CommandLineAction::ShowUpdate:
      Update();
      break;
    case CommandLineAction::StartHidden:
    case CommandLineAction::None:
      break;
  }
}

void MainWindow::Update() {
  Select(Page::Update);
  update_page::ShowUpdate(ctx_.UpdatePage);
}

void MainWindow::Select(Page page) {
  const NavigationStep step = navigation_.Select(page);
  for (int j = 0; j < kPageCount; ++j) {
    if (!step.visible[static_cast<std::size_t>(j)] && pages_[j] != nullptr) ShowWindow(pages_[j], SW_HIDE);
  }
  if (step.reapply == TabLayout::ScanTabs && ctx_.ScanPage != nullptr) {
    // The scan page lays out its tab strip and panels on a resize.
    RECT r;
    GetClientRect(ctx_.ScanPage, &r);
    SendMessageW(ctx_.ScanPage, WM_SIZE, SIZE_RESTORED, MAKELPARAM(r.right, r.bottom));
  }
  if (step.reapply == TabLayout::ToolsTabs && tools_ != nullptr) tools_->ApplyTabLayout();
  HWND shown = pages_[static_cast<int>(page)];
  if (shown != nullptr) ShowWindow(shown, SW_SHOW);
  if (nav_ != nullptr) {
    nav_->SetCurrent(page);
    // A control of a page now hidden keeps no focus: it goes to the column.
    HWND focus = GetFocus();
    if (focus != nullptr && IsChild(hwnd(), focus) && !IsWindowVisible(focus)) SetFocus(nav_->hwnd());
  }
}

LRESULT MainWindow::OnScanPageNotice(ScanPageNotice notice, LPARAM lParam) {
  // The notification area hides the window for a scan and tells its result.
  const LRESULT answer = TrayHostScanNotice(trayHost_, notice, lParam);
  switch (notice) {
    case ScanPageNotice::ScanRunning:
      // The options stay as they are while a run is active: the run read them at its start.
      if (pages_[2] != nullptr) EnableWindow(pages_[2], lParam == 0 ? TRUE : FALSE);
      break;
    case ScanPageNotice::ShowDetectionList:
      Select(Page::Scan);
      break;
    default:
      break;
  }
  return answer;
}

void MainWindow::DatabasesReplaced() {
  // The lists are read by a running scan; new databases then wait for the next start.
  if (ScanIsRunning(ctx_.ScanPage)) return;
  sigdb::SignatureLists lists;
  sigdb::DatabaseValues values;
  if (sigdb::LoadDatabases(ctx_.ProgramFolder, lists, values).status != sigdb::LoadStatus::Loaded) return;
  ctx_.Signatures = std::move(lists);
  ctx_.DatabaseValues = std::move(values);
  if (status_ != nullptr) {
    status_->SetDatabaseText(Widen(sigdb::UpdateDatabaseStatus(ctx_.DatabaseValues, sigdb::LocalToday())));
    status_->RefreshProtection();
  }
  FillDefinitions();
}

// ----- options with an immediate action

void MainWindow::SetTopmost(bool on) {
  SetWindowPos(hwnd(), on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void MainWindow::RegisterShellExtension(bool on) {
  RegisterComponent(ctx_.ProgramFolder / L"KESTROExtc.dll", !on, NativeComponentLoader());
}

// ----- the close flow

void MainWindow::SaveSettings() {
  settings_.Save();
  UnloadShellLibrary();
}

bool MainWindow::ScanRunning() { return ctx_.ScanPage != nullptr && ScanIsRunning(ctx_.ScanPage); }

bool MainWindow::Ask(std::wstring_view question) {
  const std::wstring text(question);
  return MessageBoxW(hwnd(), text.c_str(), ctx_.ProgramTitle.c_str(), MB_YESNO | MB_ICONINFORMATION) == IDYES;
}

void MainWindow::StopScan() { app::StopScan(ctx_.ScanPage); }

void MainWindow::DeleteMarker(std::string_view valueName) { ProgramSettingsKey().DeleteValue(std::string(valueName)); }

void MainWindow::EndProgram() {
  // An ended process leaves its icon behind until the mouse passes over it.
  RemoveTrayIcon(trayHost_);
  EnableDebugPrivilege();
  TerminateProcess(GetCurrentProcess(), 0);
}

// ----- header

RECT MainWindow::ButtonRect(HeaderButton button) const {
  const Theme& t = theme();
  const int index = static_cast<int>(button);
  const int size = t.Scale(layout::kHeaderButtonSize);
  const int right = t.Scale(layout::kMainWidth - 10 - (2 - index) * layout::kHeaderButtonSize);
  const int top = (t.Scale(layout::kHeaderHeight) - size) / 2;
  return {right - size, top, right, top + size};
}

MainWindow::HeaderButton MainWindow::ButtonAt(POINT point) const {
  for (const auto button : {HeaderButton::Menu, HeaderButton::Minimise, HeaderButton::Close}) {
    const RECT r = ButtonRect(button);
    if (PtInRect(&r, point)) return button;
  }
  return HeaderButton::None;
}

void MainWindow::ShowHelpMenu() {
  const RECT button = ButtonRect(HeaderButton::Menu);
  POINT at{button.left, button.bottom};
  ClientToScreen(hwnd(), &at);
  helpMenu_.Show(hwnd(), at);
}

bool MainWindow::OnCommand(int id, int, HWND) {
  if (id == ids::kMenuContact) update_page::OpenHelpMenuLink(hwnd(), ctx_.ProgramTitle, ctx_.SiteAddress, 0);
  else if (id == ids::kMenuHelp) update_page::OpenHelpMenuLink(hwnd(), ctx_.ProgramTitle, ctx_.SiteAddress, 1);
  else return false;
  return true;
}

void MainWindow::OnMouseMove(POINT point) {
  if (!trackingMouse_) {
    TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, hwnd(), 0};
    trackingMouse_ = TrackMouseEvent(&track) != FALSE;
  }
  const HeaderButton button = ButtonAt(point);
  if (button != buttonHover_) {
    buttonHover_ = button;
    InvalidateRect(hwnd(), nullptr, FALSE);
  }
}

void MainWindow::OnLeftDown(POINT point) {
  const HeaderButton button = ButtonAt(point);
  if (button != HeaderButton::None) {
    buttonPressed_ = button;
    SetCapture(hwnd());
    return;
  }
  if (point.y < theme().Scale(layout::kHeaderHeight)) {
    // The header is the title bar: let the system move the window.
    ReleaseCapture();
    SendMessageW(hwnd(), WM_NCLBUTTONDOWN, HTCAPTION, 0);
  }
}

void MainWindow::OnLeftUp(POINT point) {
  const HeaderButton pressed = buttonPressed_;
  buttonPressed_ = HeaderButton::None;
  if (GetCapture() == hwnd()) ReleaseCapture();
  if (pressed == HeaderButton::None || ButtonAt(point) != pressed) return;
  switch (pressed) {
    case HeaderButton::Menu:
      ShowHelpMenu();
      break;
    case HeaderButton::Minimise:
      ShowWindow(hwnd(), SW_MINIMIZE);
      break;
    case HeaderButton::Close:
      SendMessageW(hwnd(), WM_CLOSE, 0, 0);
      break;
    case HeaderButton::None:
      break;
  }
}

void MainWindow::OnPaint(HDC dc, const RECT& client) {
  const Theme& t = theme();
  const auto S = [&t](int pixels) { return t.Scale(pixels); };
  const Pictures& pictures = ProgramPictures();
  if (pictures.mainBackground != nullptr) {
    Theme::DrawBitmap(dc, pictures.mainBackground, client, 0, 0, layout::kMainWidth, layout::kMainHeight);
  } else {
    Theme::Fill(dc, client, colours::kPageBackground);
    Theme::FillVertical(dc, {0, 0, client.right, S(layout::kHeaderHeight)}, colours::kHeaderTop,
                        colours::kHeaderBottom);
    Theme::Fill(dc, {S(layout::kNavWidth), client.bottom - S(layout::kFooterHeight), client.right, client.bottom},
                colours::kFooterBackground);
  }

  // Header: product name and version beside the logo, then the three buttons.
  t.DrawTextIn(dc, ctx_.ProgramTitle, t.Scale(RECT{60, 8, 500, 32}), Font::Title, winui::Rgb(255, 255, 255));
  t.DrawTextIn(dc, L"Version " + ctx_.EngineVersion + L" " + ctx_.EditionTag, t.Scale(RECT{60, 32, 500, 50}), Font::Small,
               colours::kHeaderSubtitle);
  for (const auto button : {HeaderButton::Menu, HeaderButton::Minimise, HeaderButton::Close}) {
    const int row = button == buttonHover_ ? 1 : 0;
    Theme::DrawBitmap(dc, pictures.headerButtons, ButtonRect(button),
                      static_cast<int>(button) * layout::kHeaderButtonSize, row * layout::kHeaderButtonSize,
                      layout::kHeaderButtonSize, layout::kHeaderButtonSize);
  }

  // The notice along the foot, in red.
  t.DrawTextIn(dc, kFooterNotice,
               {S(layout::kNavWidth + layout::kPagePadding), client.bottom - S(layout::kFooterHeight) + 1,
                client.right - S(layout::kPagePadding), client.bottom},
               Font::Small, colours::kFooterNotice);
}

void MainWindow::OnTimer(UINT_PTR id) {
  if (id != kHousekeepingTimer) return;
  systools::HousekeepingTick();
  if (status_ != nullptr) status_->RefreshProtection();
}

std::optional<LRESULT> MainWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOUSEMOVE:
      OnMouseMove({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_MOUSELEAVE:
      trackingMouse_ = false;
      buttonHover_ = HeaderButton::None;
      InvalidateRect(hwnd(), nullptr, FALSE);
      return 0;
    case WM_LBUTTONDOWN:
      OnLeftDown({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_LBUTTONUP:
      OnLeftUp({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_SETCURSOR:
      if (reinterpret_cast<HWND>(wParam) != hwnd()) return std::nullopt;
      return HandCursorWhere(lParam, [&](POINT point) { return ButtonAt(point) != HeaderButton::None; });
    case WM_HELP:  // F1 anywhere in the window
      ShowHelpMenu();
      return TRUE;
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_ENDSESSION:
      // Windows is ending the session: the options are kept as the close box keeps them.
      if (wParam != FALSE) SaveSettings();
      return 0;
    case WM_CLOSE:
      // One question at a time: a second close request while it is asked is ignored.
      if (!closing_) {
        closing_ = true;
        RunCloseRequest(*this, CloseRequest::CloseBox, ctx_.OptionOn(Option::Unclose));
        closing_ = false;
      }
      return 0;
    case WM_COPYDATA: {
      // A second copy of the program hands over its command line; it is acted on
      // after this message returns, so the sender is never kept waiting by a scan.
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      const auto commandLine = DecodeHandOver(static_cast<unsigned long>(data->dwData), data->lpData, data->cbData);
      if (!commandLine) return FALSE;
      pendingHandOvers_.push_back(*commandLine);
      if (handedOver_) PostMessageW(hwnd(), kActOnHandOver, 0, 0);
      return TRUE;
    }
    case kActOnHandOver: {
      if (IsIconic(hwnd())) ShowWindow(hwnd(), SW_RESTORE);
      auto pending = std::move(pendingHandOvers_);
      for (const auto& commandLine : pending) ActOnCommandLine(commandLine);
      return 0;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      return PageControlColour(reinterpret_cast<HDC>(wParam));
    default:
      if (message == ScanPageNotifyMessage()) {
        return OnScanPageNotice(static_cast<ScanPageNotice>(wParam), lParam);
      }
      return std::nullopt;
  }
}

}  // namespace kestro::app
