#pragma once
// The program's notification-area presence and the USB guard: a hidden
// top-level window (top-level, so that the system's WM_DEVICECHANGE broadcasts
// reach it) that owns the notification icon and its menu (Open, Scan a
// folder..., the guard on/off, Update, Exit), shows the balloons, looks at the
// drive letters every two seconds and when a volume arrives, and hands each
// removable drive that arrives to the normal scan, one at a time (the rules are
// app/drive_guard's). It also writes the finished scans and their detections
// to the Application event log.
//
// It knows the main window only through MainWindowControl, and the main window
// knows it only through the functions below (which do nothing for a null
// handle).

#include <windows.h>

#include <string>

#include "app/app_context.hpp"
#include "app/scan_page/scan_page.hpp"
#include "winui/control_ids.hpp"

namespace kestro::app {

inline constexpr const wchar_t* kTrayHostClass = L"KestroTrayHost";

// What the notification area asks of the main window.
class MainWindowControl {
 public:
  virtual ~MainWindowControl() = default;
  virtual void ShowMainWindow(bool scanPage) = 0;  // shown, restored, in front; the scan page when asked
  virtual void HideMainWindow() = 0;
  virtual bool ScanRunning() = 0;
  virtual void ScanFolder(const std::wstring& folder) = 0;  // the Scan command with a target
  virtual void ScanDrive(const std::wstring& root) = 0;     // the same for an arrived drive
  virtual bool RestoreHiddenFiles() = 0;                    // the scan page's repair
  virtual void ShowUpdate() = 0;
  virtual void Exit() = 0;                   // the close flow, as Exit asks it
  virtual void SwitchUsbGuard(bool on) = 0;  // the option, as the options page switches it
};

// The menu's commands, in the block of the notification area.
enum TrayCommand : int {
  kTrayOpen = 6001,
  kTrayScanFolder = 6002,
  kTrayGuard = 6003,
  kTrayUpdate = 6004,
  kTrayExit = 6005,
};
static_assert(winui::InBlock(winui::IdBlock::TrayHost, kTrayOpen) &&
              winui::InBlock(winui::IdBlock::TrayHost, kTrayExit));

// The message the icon sends its window (mouse and balloon events in lParam).
inline constexpr UINT kTrayCallbackMessage = WM_APP + 40;

// Makes the hidden window and the icon. Null when the window cannot be made;
// the icon may still be missing (TrayIconPresent).
HWND CreateTrayHost(AppContext& ctx, MainWindowControl& control);
// True when the icon is in the notification area (a window may then hide there).
bool TrayIconPresent(HWND host);
// Removes the icon (before the program ends).
void RemoveTrayIcon(HWND host);
// The guard option switched (or loaded).
void SetUsbGuard(HWND host, bool on);
// A scan page notice, forwarded by the main window; the answer is the one the
// page expects (FinishMessage: 1 when a balloon tells the result).
LRESULT TrayHostScanNotice(HWND host, ScanPageNotice notice, LPARAM lParam);

}  // namespace kestro::app
