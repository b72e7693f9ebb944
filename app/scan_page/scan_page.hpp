#pragma once
// The scan page (page 1, tabs "Directory" and "Current Report") and the quarantine
// panel that the tools page shows in its tab "Quarantine List".
//
// The page tells the main window what concerns it with the registered window
// message kScanPageNotifyName, sent to ctx.MainWindow (wParam: one of
// ScanPageNotice, lParam as described there). A main window that does not
// handle it loses nothing the page itself needs.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/app_context.hpp"
#include "scan/scan_one_file.hpp"

namespace kestro::app {

HWND CreateScanPage(HWND parent, AppContext& ctx);         // page 1 with tabs "Directory" / "Current Report"
HWND CreateQuarantinePanel(HWND parent, AppContext& ctx);  // tools page tab 4 "Quarantine List"
void ScanContextMenu(HWND scanPage, const std::wstring& target);  // the Scan command with a target
bool ScanIsRunning(HWND scanPage);
void StopScan(HWND scanPage);  // close flow "abort scan" answer Yes
void RefreshQuarantineList(HWND quarantinePanel);

// USB guard hooks. A drive's root (E:\) is scanned as the Scan command scans
// a folder; after a removable drive's scan the report offers "Restore hidden
// files", which undoes a shortcut worm's damage on its root (also reachable
// here, for the notification balloon). Answers false when no drive scan is
// there to act on.
void ScanDrive(HWND scanPage, const std::wstring& root);
bool RestoreHiddenFiles(HWND scanPage);

// The running-process scan the splash runs: every running program is checked as
// a scanned file is; a detected one is frozen and put to the user in a question
// owned by `owner` (when the process guard is on). Blocked programs become rows
// of this page's detection list and lines of the scan log. `showPath` gets the
// file name of each process as it is looked at. Runs on the window thread and
// returns when the walk is over; nothing happens while a folder scan runs.
void RunProcessScan(HWND scanPage, HWND owner, const std::function<void(const std::wstring&)>& showPath);

inline constexpr wchar_t kScanPageNotifyName[] = L"KESTRO.ScanPage.Notify";

enum class ScanPageNotice : WPARAM {
  // The status line "txtStatus" changed: lParam points to a StatusLineNotice
  // (valid during the call only).
  StatusLine = 1,
  // A scan run began (lParam 1) or ended (lParam 0): the options frame is
  // disabled while a run is active.
  ScanRunning = 2,
  // The detection list was brought forward (a program was blocked during the
  // process scan): the main window shows this page.
  ShowDetectionList = 3,
  // The run's finish message is about to be shown: the main window answers 1
  // when it tells the result another way (a notification balloon) and the
  // message box is then left out.
  FinishMessage = 4,
  // A run ended (after its finish message): lParam points to a
  // ScanFinishedNotice (valid during the call only).
  ScanFinished = 5,
};

struct StatusLineNotice {
  const wchar_t* text;
  COLORREF colour;
};

struct ScanFinishedNotice {
  const wchar_t* target;
  std::uint64_t files;
  std::uint32_t detections;
  bool stopped;
  bool removableDrive;                             // the target was a removable drive's root
  bool hiddenFilesFound;                           // ... holding a shortcut worm's damage
  const std::vector<scan::DetectionRecord>* rows;  // the run's detections
};

}  // namespace kestro::app
