// The main window's side of the notification icon and the USB guard
// (MainWindowControl, the "Keep open" hiding, the "Auto" and "USB Guard"
// switches), kept apart from the window's own code.
#include <windows.h>

#include "app/autostart.hpp"
#include "app/scan_page/scan_page.hpp"
#include "app/win32/main_window.hpp"
#include "app/win32/tray_host.hpp"

namespace kestro::app {

void MainWindow::OnDestroy() {
  // The notification window calls back into this object (its drive timer, its
  // menu): it goes with the main window, its icon with it.
  if (trayHost_ != nullptr) DestroyWindow(trayHost_);
  trayHost_ = nullptr;
}

bool MainWindow::HideToNotificationArea() {
  if (!TrayIconPresent(trayHost_)) return false;
  ShowWindow(hwnd(), SW_HIDE);
  return true;
}

void MainWindow::SetAutostart(bool on) {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return;
  ApplyAutostart(platform::NativeRegistry(), on, path);
}

void MainWindow::SetUsbGuard(bool on) {
  app::SetUsbGuard(trayHost_, on);
}

void MainWindow::SwitchUsbGuard(bool on) {
  settings_.Switch(Option::UsbGuard, on, *this);
  if (options_ != nullptr) options_->ShowStates();
}

void MainWindow::ShowMainWindow(bool scanPage) {
  if (scanPage) Select(Page::Scan);
  ShowWindow(hwnd(), IsIconic(hwnd()) ? SW_RESTORE : SW_SHOW);
  SetForegroundWindow(hwnd());
}

void MainWindow::HideMainWindow() {
  ShowWindow(hwnd(), SW_HIDE);
}

void MainWindow::ScanFolder(const std::wstring& folder) {
  Select(Page::Scan);
  if (!ctx_.OptionOn(Option::HideApp)) ShowMainWindow(true);
  ScanContextMenu(ctx_.ScanPage, folder);
}

void MainWindow::ScanDrive(const std::wstring& root) {
  // The scan page is filled as for any scan; the window stays as it is.
  Select(Page::Scan);
  app::ScanDrive(ctx_.ScanPage, root);
}

bool MainWindow::RestoreHiddenFiles() {
  return app::RestoreHiddenFiles(ctx_.ScanPage);
}

void MainWindow::Exit() {
  if (closing_) return;
  closing_ = true;
  RunCloseRequest(*this, CloseRequest::ExitCommand, ctx_.OptionOn(Option::Unclose));
  closing_ = false;
}

}  // namespace kestro::app
