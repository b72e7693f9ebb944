#include "app/win32/tray_host.hpp"

// The Windows headers below build on <windows.h>.
#include <dbt.h>
#include <shellapi.h>
#include <shlobj.h>

#include <memory>
#include <optional>

#include "app/drive_guard.hpp"
#include "cli/scan/scan_events.hpp"
#include "platform/system_log.hpp"
#include "winui/handles.hpp"
#include "winui/popup_menu.hpp"
#include "winui/window.hpp"

namespace kestro::app {
namespace {

constexpr UINT kIconId = 1;
constexpr UINT_PTR kDriveTimer = 1;
constexpr UINT kDriveIntervalMs = 2000;
constexpr UINT kStartNextDrive = WM_APP + 41;
// Sent by the shell when a balloon is clicked (NIN_BALLOONUSERCLICK).
constexpr UINT kBalloonClicked = WM_USER + 5;
// The event source the setup registers.
constexpr const char* kEventSource = "KESTRO Antivirus";

UINT TaskbarCreatedMessage() {
  static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
  return message;
}

template <std::size_t N>
void CopyText(wchar_t (&field)[N], const std::wstring& text) {
  const std::size_t count = text.size() < N - 1 ? text.size() : N - 1;
  text.copy(field, count);
  field[count] = L'\0';
}

// What a click on the balloon shown last does.
enum class BalloonClick { Nothing, OpenScanPage, RestoreHiddenFiles };

class TrayHost final : public winui::Window {
 public:
  TrayHost(AppContext& ctx, MainWindowControl& control)
      : ctx_(ctx),
        control_(control),
        guard_([](wchar_t letter) { return GetDriveTypeW(DriveRoot(letter).c_str()) == DRIVE_REMOVABLE; }) {}

  bool IconPresent() const { return iconPresent_; }
  void RemoveIcon();
  void SetGuard(bool on);
  LRESULT ScanNotice(ScanPageNotice notice, LPARAM lParam);

 protected:
  bool OnCreate() override;
  bool OnCommand(int id, int code, HWND control) override;
  void OnTimer(UINT_PTR id) override;
  void OnDestroy() override;
  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  NOTIFYICONDATAW IconData(UINT flags) const;
  void AddIcon();
  void Balloon(const std::wstring& text, bool warning, BalloonClick click);
  void ShowMenu();
  void ChooseFolderAndScan();
  void LookAtDrives();
  void StartNextDrive();
  void OnIconEvent(UINT event);
  void WriteEvents(const ScanFinishedNotice& finished);

  AppContext& ctx_;
  MainWindowControl& control_;
  DriveGuard guard_;
  winui::OwnedIcon icon_;
  winui::PopupMenu menu_;
  bool iconPresent_ = false;
  std::optional<wchar_t> currentDrive_;  // the drive whose scan runs now
  bool hiddenForScan_ = false;           // "Hide while scanning" hid the window for the running scan
  BalloonClick balloonClick_ = BalloonClick::Nothing;
  std::unique_ptr<platform::SystemLog> systemLog_;
};

NOTIFYICONDATAW TrayHost::IconData(UINT flags) const {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof(data);
  data.hWnd = hwnd();
  data.uID = kIconId;
  data.uFlags = flags;
  return data;
}

bool TrayHost::OnCreate() {
  const int size = GetSystemMetrics(SM_CXSMICON);
  icon_.Reset(static_cast<HICON>(
      LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, LR_DEFAULTCOLOR)));
  menu_.Add(kTrayOpen, L"&Open KESTRO Antivirus");
  menu_.Add(kTrayScanFolder, L"&Scan a folder...");
  menu_.Add(kTrayGuard, L"Check &USB drives when they are plugged in");
  menu_.Add(kTrayUpdate, L"&Update");
  menu_.AddSeparator();
  menu_.Add(kTrayExit, L"E&xit");
  menu_.SetDefault(kTrayOpen);
  AddIcon();
  systemLog_ = platform::OpenSystemLog("kestro", kEventSource);
  // The drives there now are the baseline: only later arrivals are checked.
  guard_.Observe(GetLogicalDrives());
  SetTimer(hwnd(), kDriveTimer, kDriveIntervalMs, nullptr);
  return true;
}

void TrayHost::AddIcon() {
  NOTIFYICONDATAW data = IconData(NIF_ICON | NIF_MESSAGE | NIF_TIP);
  data.hIcon = icon_.get();
  data.uCallbackMessage = kTrayCallbackMessage;
  CopyText(data.szTip, ctx_.ProgramTitle.empty() ? L"KESTRO Antivirus" : ctx_.ProgramTitle);
  iconPresent_ = Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
}

void TrayHost::RemoveIcon() {
  if (!iconPresent_) return;
  NOTIFYICONDATAW data = IconData(0);
  Shell_NotifyIconW(NIM_DELETE, &data);
  iconPresent_ = false;
}

void TrayHost::OnDestroy() {
  KillTimer(hwnd(), kDriveTimer);
  RemoveIcon();
}

void TrayHost::Balloon(const std::wstring& text, bool warning, BalloonClick click) {
  // The last balloon's text is also this hidden window's title, where a person
  // or a test tool can read what was shown last.
  SetWindowTextW(hwnd(), text.c_str());
  if (!iconPresent_) return;
  balloonClick_ = click;
  NOTIFYICONDATAW data = IconData(NIF_INFO);
  CopyText(data.szInfo, text);
  CopyText(data.szInfoTitle, ctx_.ProgramTitle.empty() ? L"KESTRO Antivirus" : ctx_.ProgramTitle);
  data.dwInfoFlags = warning ? NIIF_WARNING : NIIF_INFO;
  Shell_NotifyIconW(NIM_MODIFY, &data);
}

void TrayHost::SetGuard(bool on) {
  guard_.SetEnabled(on);
  winui::PopupMenu::Check(menu_.handle(), kTrayGuard, on);
}

void TrayHost::ShowMenu() {
  winui::PopupMenu::Check(menu_.handle(), kTrayGuard, guard_.Enabled());
  POINT at{};
  GetCursorPos(&at);
  // The menu closes when the user clicks elsewhere only if its owner is in front.
  SetForegroundWindow(hwnd());
  menu_.Show(hwnd(), at);
  PostMessageW(hwnd(), WM_NULL, 0, 0);
}

void TrayHost::ChooseFolderAndScan() {
  BROWSEINFOW info{};
  info.hwndOwner = hwnd();
  info.lpszTitle = L"Choose a drive or folder to scan";
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
  if (chosen == nullptr) return;
  wchar_t path[MAX_PATH] = {};
  const bool found = SHGetPathFromIDListW(chosen, path) != FALSE;
  CoTaskMemFree(chosen);
  if (found && path[0] != L'\0') control_.ScanFolder(path);
}

bool TrayHost::OnCommand(int id, int, HWND) {
  switch (id) {
    case kTrayOpen:
      control_.ShowMainWindow(false);
      return true;
    case kTrayScanFolder:
      ChooseFolderAndScan();
      return true;
    case kTrayGuard:
      control_.SwitchUsbGuard(!guard_.Enabled());
      return true;
    case kTrayUpdate:
      control_.ShowUpdate();
      return true;
    case kTrayExit:
      control_.Exit();
      return true;
    default:
      return false;
  }
}

void TrayHost::OnTimer(UINT_PTR id) {
  if (id != kDriveTimer) return;
  // A program started at sign-in may come before the notification area.
  if (!iconPresent_) AddIcon();
  LookAtDrives();
}

void TrayHost::LookAtDrives() {
  guard_.Observe(GetLogicalDrives());
  StartNextDrive();
}

void TrayHost::StartNextDrive() {
  if (currentDrive_) return;
  const auto next = guard_.Next(control_.ScanRunning());
  if (!next) return;
  currentDrive_ = *next;
  Balloon(CheckingDriveText(*next), false, BalloonClick::OpenScanPage);
  control_.ScanDrive(DriveRoot(*next));
  // A drive that could not be scanned (gone meanwhile) does not hold the queue.
  if (!control_.ScanRunning()) {
    currentDrive_.reset();
    PostMessageW(hwnd(), kStartNextDrive, 0, 0);
  }
}

void TrayHost::WriteEvents(const ScanFinishedNotice& finished) {
  if (!systemLog_) return;
  cli::ScanEvents events(*systemLog_);
  if (finished.rows != nullptr) {
    for (const scan::DetectionRecord& record : *finished.rows) events.Detection(record);
  }
  events.ScanFinished(std::filesystem::path(finished.target), finished.files, finished.detections,
                      finished.stopped);
}

LRESULT TrayHost::ScanNotice(ScanPageNotice notice, LPARAM lParam) {
  switch (notice) {
    case ScanPageNotice::ScanRunning:
      // A scan the user started (not a drive's) hides the window while it runs
      // (one started from the icon's menu finds it hidden already); either way
      // its result comes in a balloon.
      if (lParam != 0 && !currentDrive_ && iconPresent_ && ctx_.OptionOn(Option::HideApp)) {
        if (IsWindowVisible(ctx_.MainWindow)) control_.HideMainWindow();
        hiddenForScan_ = true;
      }
      return 0;
    case ScanPageNotice::FinishMessage:
      return iconPresent_ && (currentDrive_ || hiddenForScan_) ? 1 : 0;
    case ScanPageNotice::ScanFinished: {
      const auto& finished = *reinterpret_cast<const ScanFinishedNotice*>(lParam);
      WriteEvents(finished);
      if (currentDrive_) {
        std::wstring text = DriveResultText(*currentDrive_, finished.detections, finished.stopped);
        if (finished.hiddenFilesFound) {
          Balloon(text + L"\n" + HiddenFilesText(), true, BalloonClick::RestoreHiddenFiles);
        } else {
          Balloon(text, finished.detections > 0, BalloonClick::OpenScanPage);
        }
      } else if (hiddenForScan_) {
        Balloon(ScanResultText(finished.target, finished.detections, finished.stopped),
                finished.detections > 0, BalloonClick::OpenScanPage);
      }
      currentDrive_.reset();
      hiddenForScan_ = false;
      // The next drive waits until this notice has returned to the page.
      PostMessageW(hwnd(), kStartNextDrive, 0, 0);
      return 0;
    }
    default:
      return 0;
  }
}

void TrayHost::OnIconEvent(UINT event) {
  switch (event) {
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
      control_.ShowMainWindow(false);
      break;
    case WM_RBUTTONUP:
    case WM_CONTEXTMENU:
      ShowMenu();
      break;
    case kBalloonClicked: {
      const BalloonClick click = balloonClick_;
      balloonClick_ = BalloonClick::Nothing;
      if (click == BalloonClick::Nothing) break;
      control_.ShowMainWindow(true);
      if (click == BalloonClick::RestoreHiddenFiles) control_.RestoreHiddenFiles();
      break;
    }
    default:
      break;
  }
}

std::optional<LRESULT> TrayHost::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kTrayCallbackMessage) {
    OnIconEvent(LOWORD(lParam));
    return 0;
  }
  if (message == kStartNextDrive) {
    StartNextDrive();
    return 0;
  }
  if (message == WM_DEVICECHANGE) {
    // A volume came or went: look at the letters now rather than at the next tick.
    const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(lParam);
    if ((wParam == DBT_DEVICEARRIVAL || wParam == DBT_DEVICEREMOVECOMPLETE) && header != nullptr &&
        header->dbch_devicetype == DBT_DEVTYP_VOLUME) {
      LookAtDrives();
    }
    return TRUE;
  }
  if (message == TaskbarCreatedMessage() && message != 0) {
    // The notification area was made again (Explorer restarted): the icon goes back.
    iconPresent_ = false;
    AddIcon();
    return 0;
  }
  return std::nullopt;
}

TrayHost* HostOf(HWND host) {
  return host != nullptr ? winui::Window::FromHandle<TrayHost>(host) : nullptr;
}

}  // namespace

HWND CreateTrayHost(AppContext& ctx, MainWindowControl& control) {
  winui::WindowPlacement placement;
  placement.style = WS_POPUP;  // top-level (device broadcasts reach it), never shown
  placement.exStyle = WS_EX_TOOLWINDOW;
  placement.title = L"";
  return winui::Window::Create(std::make_unique<TrayHost>(ctx, control), {kTrayHostClass}, placement);
}

bool TrayIconPresent(HWND host) {
  const TrayHost* tray = HostOf(host);
  return tray != nullptr && tray->IconPresent();
}

void RemoveTrayIcon(HWND host) {
  if (TrayHost* tray = HostOf(host)) tray->RemoveIcon();
}

void SetUsbGuard(HWND host, bool on) {
  if (TrayHost* tray = HostOf(host)) tray->SetGuard(on);
}

LRESULT TrayHostScanNotice(HWND host, ScanPageNotice notice, LPARAM lParam) {
  TrayHost* tray = HostOf(host);
  return tray != nullptr ? tray->ScanNotice(notice, lParam) : 0;
}

}  // namespace kestro::app
