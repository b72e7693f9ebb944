// The scan page: the "Directory" tab (target box, folder tree, "&Scan Now !")
// and the "Current Report" tab (counts, archive label, progress, the detection
// list, Pause, Stop, Log and the shutdown box), over a status line. The scan
// itself runs on the controller's worker; this window reads the board on a
// display timer, about 30 times a second, and never works per scanned file.
#include "app/scan_page/scan_page.hpp"

#include <commctrl.h>

#include <atomic>
#include <iterator>
#include <memory>

#include "app/drive_guard.hpp"
#include "app/scan_page/detection_actions.hpp"
#include "app/scan_page/page_texts.hpp"
#include "app/scan_page/run_sinks.hpp"
#include "app/scan_page/scan_controller.hpp"
#include "app/scan_page/settings_markers.hpp"
#include "app/scan_page/win32/detection_list_view.hpp"
#include "app/scan_page/win32/folder_tree.hpp"
#include "app/scan_page/win32/page_factory.hpp"
#include "app/scan_page/win32/scan_glue.hpp"
#include "app/scan_page/win32/taskbar_progress.hpp"
#include "app/scan_page/win32/wide_text.hpp"
#include "icon/cls_heuristic.hpp"
#include "platform/file_ops.hpp"
#include "platform/messages.hpp"
#include "platform/processes.hpp"
#include "platform/registry.hpp"
#include "platform/system_folders.hpp"
#include "remedy/quarantine_store.hpp"
#include "remedy/worm_damage.hpp"
#include "scan/process_scan.hpp"
#include "scan/scan_log_lines.hpp"
#include "scan/scan_texts.hpp"
#include "winui/popup_menu.hpp"
#include "winui/tab_strip.hpp"
#include "winui/window.hpp"

namespace kestro::app {
namespace scan_page {
namespace {

// The id SetTimer and KillTimer use for the display timer; OnTimer ignores every other id.
constexpr UINT_PTR kDisplayTimer = 1;
// Each tick runs the UiCallQueue's pending calls and applies one board snapshot, so queued window
// calls are served at this rate as well as through the wake message.
constexpr UINT kDisplayIntervalMs = 33;    // about 30 refreshes a second
// At 33 ms ticks, new rows are held for about eight ticks: 250 / 33 ≈ 7.6, so the tick at 264 ms
// after the last flush moves them into the list.
constexpr ULONGLONG kRowIntervalMs = 250;  // new detection rows, about 4 times a second
// The UiCallQueue's wake callback posts this when a worker queues a window call; OnMessage then
// runs the queued calls on the window thread.
constexpr UINT kWakeMessage = WM_APP + 1;
constexpr UINT kFolderFactsReady = WM_APP + 2;  // the folder tree's worker has read something
// The finished list's columns are fitted (wParam 0), then its last row shown
// (wParam 1), each step in a message of its own: together with the last rows'
// addition they would hold the window longer than a user waits for an answer.
constexpr UINT kFinishList = WM_APP + 3;
// These indices follow the caption order given to tabs_.Create: Directory first, then Current
// Report.
constexpr int kTabDirectoryIndex = 0;
constexpr int kTabReportIndex = 1;

// The function-local static registers the name on the first call only. RegisterWindowMessageW
// gives every caller the same id for the same name, so the main window can match the notices
// Notify sends.
UINT NotifyMessage() {
  static const UINT message = RegisterWindowMessageW(kScanPageNotifyName);
  return message;
}

namespace colours = winui::colours;

// The margin of the other pages of the main window, at 96 DPI.
constexpr int kPagePadding = 24;

// Layout can compute negative sizes when the page is smaller than its margins; those are clamped
// to 0. Z-order and activation are left untouched.
void Place(HWND control, int x, int y, int width, int height) {
  SetWindowPos(control, nullptr, x, y, width < 0 ? 0 : width, height < 0 ? 0 : height,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

// "E:\" of a removable drive: the roots the worm-damage repair acts on.
bool IsRemovableDriveRoot(const std::wstring& target) {
  // Only a bare three-character root counts. "E:\" qualifies, but "E:\Docs\" or "E:" do not, so
  // scanning a subfolder of a removable drive never makes the run repairable.
  return target.size() == 3 && target[1] == L':' && target[2] == L'\\' &&
         GetDriveTypeW(target.c_str()) == DRIVE_REMOVABLE;
}

// The repair's changes go to the scan log, as a scan's actions do.
class LogRepairJournal final : public remedy::RepairJournal {
 public:
  // log is null when the context holds no scan log; Change then drops the line.
  explicit LogRepairJournal(const log::ScanLog* log) : log_(log) {}
  void Change(const std::string& line) override {
    if (log_ != nullptr) log_->WriteLine(line);
  }

 private:
  const log::ScanLog* log_;
};

// The buffer is one wider than the length, for the terminating null, then trimmed to the count
// copied. For "E:\" the length is 3, the buffer 4 and the result 3. A failed or empty read gives
// an empty string.
std::wstring WindowText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
  return text;
}

// The page window. controller_ is declared after every member its ScanEngine refers to (board,
// queue, markers, clock, sounds, effects, remedy), so it is destroyed before them.
class ScanPage final : public winui::Window {
 public:
  // Null services fall back to the system implementations. The wake callback may run on a worker,
  // so it reads the target atomically; while wakeTarget_ is null (before OnCreate, after
  // OnDestroy) wake-ups are dropped.
  ScanPage(AppContext& ctx, PageServices services)
      : ctx_(ctx),
        dialogs_(services.dialogs != nullptr ? *services.dialogs : SystemDialogs()),
        power_(services.power != nullptr ? *services.power : SystemPower()),
        ui_([this] {
          const HWND target = wakeTarget_.load();
          if (target != nullptr) PostMessageW(target, kWakeMessage, 0, 0);
        }) {}

  // The entry for shell context-menu and drive scans, through ScanContextMenu and ScanDrive.
  void ContextMenuScan(const std::wstring& target);
  void ProcessScan(HWND owner, const std::function<void(const std::wstring&)>& showPath);
  // controller_ is null until the first run starts, and Busy is then false.
  bool Busy() const { return controller_ && controller_->Busy(); }
  // From the start of a run until the page has applied its end state (the
  // worker is done a moment before).
  bool Running() const { return Busy() || runActive_; }
  // Ignored unless a controller exists and is busy.
  void Stop();
  // USB guard: the repair of a shortcut worm's damage after a removable drive's scan.
  bool RestoreHidden();

 protected:
  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  bool OnCreate() override;
  void OnSize(int, int) override { Layout(); }
  bool OnCommand(int id, int code, HWND) override;
  std::optional<LRESULT> OnNotify(NMHDR& header) override;
  void OnTimer(UINT_PTR id) override {
    if (id == kDisplayTimer) OnDisplayTimer();
  }
  void OnDestroy() override;

 private:
  void Layout();
  void ShowTab(int tab);
  void OnScanCommand();
  void StartRun(const std::wstring& target);
  void BringForward();
  void OnPause();
  void OnLog();
  void OnDisplayTimer();
  // `allRows`: every row taken so far goes into the list now.
  void ApplyBoard(BoardView view, bool allRows = false);
  void OnRunEnded();
  void SetRunControls(bool running);
  void SetStatus(const std::wstring& text, COLORREF colour);
  void SetText(HWND control, const std::wstring& text);
  void ShowDetectionMenu();
  void OnDetectionCommand(DetectionCommand command);
  void ApplyOutcome(int row, const ActionOutcome& outcome);
  remedy::RemedyContext& Remedy();
  // Null when the context has no scan log; every user here, including LogRepairJournal and OnLog,
  // accepts null.
  const log::ScanLog* Log() const { return ctx_.ScanLog ? &*ctx_.ScanLog : nullptr; }
  // Falls back to the page's root ancestor when the context names no main window.
  HWND Owner() const { return ctx_.MainWindow != nullptr ? ctx_.MainWindow : GetAncestor(hwnd(), GA_ROOT); }
  LRESULT Notify(ScanPageNotice notice, LPARAM lParam);
  void NotifyFinished();
  std::vector<remedy::DetectedFile> RunDetections() const;
  LRESULT ControlColour(HDC dc, HWND control) const;

  AppContext& ctx_;
  PageDialogs& dialogs_;
  PowerControl& power_;
  // Read by ui_'s wake callback from worker threads, hence atomic.
  std::atomic<HWND> wakeTarget_{nullptr};

  // The scan and what it works with.
  ScanBoard board_;
  // Declared after wakeTarget_, so the atomic is initialised before the queue that can call back
  // into it.
  UiCallQueue ui_;
  RegistrySettingsKey settings_{platform::NativeRegistry()};  // the user's key
  // Built on settings_, which is declared first and therefore initialised first.
  SettingsMarkers markers_{settings_};
  LocalDateTime clock_;
  PlatformLongPaths longPaths_;
  checks::PlatformTargetExistence targets_;
  // Bound on the first run and kept for later runs.
  std::unique_ptr<scan::ArchiveLibrary> archives_;
  // Remade for each run in StartRun, only after the previous controller was reset, so no worker
  // still refers to the old object.
  std::unique_ptr<DetectedSound> detectedSound_;
  std::unique_ptr<PageRunEffects> effects_;
  // Both are created lazily by Remedy() and kept across runs.
  std::unique_ptr<WindowThreadMessages> messages_;
  std::unique_ptr<remedy::RemedyContext> remedy_;
  std::unique_ptr<ScanController> controller_;
  // Set by StartRun and cleared by OnRunEnded. It covers the span after the worker is done (Busy
  // false) until the page has applied its end state.
  bool runActive_ = false;
  // The page's own pause toggle, used for the button caption, the paused status text and the
  // taskbar.
  bool paused_ = false;
  // The board revision last drawn; labels and status are rewritten only when a snapshot carries a
  // different one.
  std::uint64_t shownRevision_ = 0;
  std::vector<scan::DetectionRecord> pendingRows_;  // taken from the board, not yet in the list
  // Tick count of the last flush of pendingRows_ into the list.
  ULONGLONG rowsShownAt_ = 0;
  TaskbarProgress taskbar_;

  // Controls.
  winui::TabStrip tabs_;
  HWND heading_ = nullptr, hint_ = nullptr, targetCaption_ = nullptr, target_ = nullptr, scanNow_ = nullptr;
  FolderTree tree_;
  HWND amountCaption_ = nullptr, amount_ = nullptr, filesCaption_ = nullptr, files_ = nullptr;
  HWND detectedCaption_ = nullptr, detected_ = nullptr, archiveCaption_ = nullptr, archive_ = nullptr;
  HWND pathCaption_ = nullptr, scanPath_ = nullptr, progress_ = nullptr;
  DetectionListView list_;
  HWND shutdown_ = nullptr, pause_ = nullptr, stop_ = nullptr, log_ = nullptr, status_ = nullptr;
  // Filled in OnCreate; ShowTab shows one set and hides the other. The status line is in neither,
  // so it shows on both tabs.
  std::vector<HWND> directoryControls_, reportControls_;
  winui::PopupMenu detectionMenu_;
  // Kept so SetStatus can skip an unchanged text and colour, and reused when a snapshot gives no
  // colour.
  COLORREF statusColour_ = RGB(0, 0, 0);
  // -1 before the first run, so the first percent always differs. StartRun and OnRunEnded reset it
  // to 0 along with the bar.
  int percentShown_ = -1;
  // USB guard: what the last run was, for its end notice and the repair.
  HWND restoreHidden_ = nullptr;
  // These last beyond the run, so NotifyFinished and RestoreHidden can judge whether the
  // removable-drive repair applies.
  std::wstring runTarget_;
  bool removableRun_ = false;
  bool stopPressed_ = false;
};

std::optional<LRESULT> ScanPage::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // Runs the calls a worker is waiting on, such as the finish presenter or a delete routine's
    // message.
    case kWakeMessage:
      ui_.RunPending();
      return 0;
    case kFolderFactsReady:
      tree_.OnFactsReady();
      return 0;
    // Fitting and showing the last row are split over two posted messages, so input and timer
    // messages can be handled between the steps.
    case kFinishList:
      if (wParam == 0) {
        list_.FitColumns();
        PostMessageW(hwnd(), kFinishList, 1, 0);
      } else {
        list_.ShowLast();
      }
      return 0;
    // Static and button controls get the page background and a per-control text colour from
    // ControlColour.
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      return ControlColour(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    default:
      return std::nullopt;
  }
}

void ScanPage::OnDestroy() {
  // Order matters. The timer stops first, then the wake target is cleared so later queue calls
  // post nothing. Cancelling the queue releases a worker waiting on a window call, so Stop and the
  // controller's destruction (which joins the worker) cannot hang.
  KillTimer(hwnd(), kDisplayTimer);
  wakeTarget_ = nullptr;
  // A worker waiting for a message box must not hold the window's end.
  ui_.Cancel();
  if (controller_) controller_->Stop();
  controller_.reset();
}

bool ScanPage::OnCreate() {
  // Set before any run can start, so the first queued window call already has a window to wake.
  wakeTarget_ = hwnd();
  const HWND page = hwnd();
  const std::wstring directoryCaption = Wide(kTabDirectory);
  const std::wstring reportCaption = Wide(kTabReport);
  // The caption order fixes the tab indices kTabDirectoryIndex and kTabReportIndex.
  tabs_.Create(page, kTabs, {directoryCaption.c_str(), reportCaption.c_str()}, theme(),
               winui::TabLook::Accent);

  // Every control is made visible; ShowTab hides the other tab's.
  const auto make = [this](const wchar_t* className, const std::wstring& text, DWORD style, int id,
                           DWORD exStyle = 0, winui::Font font = winui::Font::Body) {
    // WS_VISIBLE is added to every style; the font defaults to the body font.
    return AddControl(className, text.c_str(), WS_VISIBLE | style, id, exStyle, font);
  };
  heading_ = make(L"STATIC", L"Choose a drive or folder to scan", SS_LEFT, 0, 0, winui::Font::Section);
  hint_ = make(L"STATIC", L"Pick it in the tree below or type its full path, then press \"Scan Now !\".",
               SS_LEFT, 0);
  targetCaption_ = make(L"STATIC", Wide(kTargetLabel), SS_LEFT, 0);
  // Preloaded with the last target, which StartRun stores in ctx_.ScanTarget.
  target_ =
      make(L"EDIT", ctx_.ScanTarget.wstring(), ES_AUTOHSCROLL | WS_TABSTOP, kTargetBox, WS_EX_CLIENTEDGE);
  scanNow_ = make(L"BUTTON", Wide(kScanNowCaption), BS_DEFPUSHBUTTON | WS_TABSTOP, kScanNow);
  // The tree posts kFolderFactsReady when its worker has read something; OnMessage passes it back
  // to tree_.OnFactsReady.
  tree_.Create(page, kFolderTree, kFolderFactsReady);
  tree_.LoadDrives();
  directoryControls_ = {heading_, hint_, targetCaption_, target_, scanNow_, tree_.Handle()};

  constexpr winui::Font kBold = winui::Font::BodyBold;
  amountCaption_ = make(L"STATIC", Wide(kAmountLabel), SS_LEFT, 0);
  amount_ = make(L"STATIC", L"0", SS_LEFT, kAmountValue, 0, kBold);
  filesCaption_ = make(L"STATIC", Wide(kFilesScannedLabel), SS_LEFT, 0);
  files_ = make(L"STATIC", L"0", SS_LEFT, kFilesValue, 0, kBold);
  detectedCaption_ = make(L"STATIC", Wide(kDetectedLabel), SS_LEFT, 0);
  detected_ = make(L"STATIC", L"0", SS_LEFT, kDetectedValue, 0, kBold);
  archiveCaption_ = make(L"STATIC", Wide(kArchiveLabelCaption), SS_LEFT, 0);
  // SS_PATHELLIPSIS shortens long paths in the middle rather than cutting off the file name.
  archive_ = make(L"STATIC", Wide(scan::kArchiveLabelIdle), SS_LEFT | SS_PATHELLIPSIS, kArchiveValue);
  pathCaption_ = make(L"STATIC", L"Scanning :", SS_LEFT, 0);
  scanPath_ = make(L"STATIC", L"", SS_LEFT | SS_PATHELLIPSIS, kScanPath);
  progress_ = make(PROGRESS_CLASSW, L"", PBS_SMOOTH, kProgress);
  // A 0–100 range, matching the percent values the board reports.
  SendMessageW(progress_, PBM_SETRANGE32, 0, 100);
  list_.Create(page, kDetectionList);
  shutdown_ = make(L"BUTTON", Wide(kShutdownCaption), BS_AUTOCHECKBOX | WS_TABSTOP, kShutdownBox);
  pause_ = make(L"BUTTON", Wide(kPauseCaption), BS_PUSHBUTTON | WS_TABSTOP, kPause);
  stop_ = make(L"BUTTON", Wide(kStopCaption), BS_PUSHBUTTON | WS_TABSTOP, kStop);
  log_ = make(L"BUTTON", Wide(kLogCaption), BS_PUSHBUTTON | WS_TABSTOP, kLog);
  restoreHidden_ = make(L"BUTTON", Wide(kRestoreHiddenCaption), BS_PUSHBUTTON | WS_TABSTOP, kRestoreHidden);
  reportControls_ = {amountCaption_,  amount_,  filesCaption_, files_,    detectedCaption_, detected_,
                     archiveCaption_, archive_, pathCaption_,  scanPath_, progress_,        list_.Handle(),
                     shutdown_,       pause_,   stop_,         log_,      restoreHidden_};

  status_ = make(L"STATIC", Wide(scan::kStatusWaiting), SS_LEFT | SS_ENDELLIPSIS, kStatusLine, 0, kBold);
  // The tab strip lies under the controls it frames.
  SetWindowPos(tabs_.hwnd(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

  // Each item's id is kMenuClean plus its command's enum value, so OnCommand's
  // kMenuClean…kMenuExplore cases only match if those constants follow the enum's order. Separator
  // items get no id.
  for (const DetectionMenuItem& item : kDetectionMenu) {
    if (item.command == DetectionCommand::Separator) {
      detectionMenu_.AddSeparator();
      continue;
    }
    const int id = kMenuClean + static_cast<int>(item.command);
    detectionMenu_.Add(id, Wide(item.caption).c_str());
    if (item.isDefault) detectionMenu_.SetDefault(id);
  }

  // The idle end state.
  EnableWindow(pause_, FALSE);
  EnableWindow(stop_, FALSE);
  EnableWindow(shutdown_, FALSE);
  EnableWindow(restoreHidden_, FALSE);
  ShowTab(kTabDirectoryIndex);
  return true;
}

void ScanPage::Layout() {
  RECT client{};
  GetClientRect(hwnd(), &client);
  const winui::DialogUnits& u = theme().Units();
  // The margins of the other pages of the main window.
  const int padding = theme().Scale(kPagePadding);
  // The layout margin is 8 scaled pixels less than the page padding; at 96 DPI that is 24 − 8 =
  // 16.
  const int margin = padding - theme().Scale(8);
  const int statusHeight = u.Y(10);
  const int width = client.right - 2 * margin;
  // The status line sits 4 dialog units above the bottom edge; the tab area ends 3 units above it.
  Place(status_, margin, client.bottom - u.Y(4) - statusHeight, width, statusHeight);
  const int tabBottom = client.bottom - u.Y(4) - statusHeight - u.Y(3);
  // The strip is as high as its tabs; the tabs' panels lie below it, unframed.
  RECT tabRect{};
  TabCtrl_GetItemRect(tabs_.hwnd(), 0, &tabRect);
  // The strip is as tall as its first tab's item rectangle plus 2 dialog units, so the panels
  // start right under the tabs.
  const int stripHeight = tabRect.bottom + u.Y(2);
  Place(tabs_.hwnd(), margin, padding / 2, width, stripHeight);
  // Both tabs' controls are placed in this same rectangle; only visibility, set by ShowTab, tells
  // them apart.
  const RECT area{margin, padding / 2 + stripHeight, margin + width, tabBottom};
  const int left = area.left;
  const int right = area.right;
  const int top = area.top + u.Y(5);
  const int bottom = area.bottom - u.Y(5);
  const int line = u.Y(10);
  const int buttonHeight = u.Y(14);

  // "Directory"
  Place(heading_, left, top, right - left, line);
  Place(hint_, left, top + u.Y(11), right - left, line);
  const int rowTop = top + u.Y(25);
  const int captionWidth = u.X(48);
  const int scanWidth = u.X(64);
  Place(targetCaption_, left, rowTop + u.Y(3), captionWidth, line);
  // The target box takes what is left between the caption and the Scan button, less a 4-unit gap.
  Place(target_, left + captionWidth, rowTop, right - left - captionWidth - scanWidth - u.X(4), buttonHeight);
  Place(scanNow_, right - scanWidth, rowTop, scanWidth, buttonHeight);
  const int treeTop = rowTop + buttonHeight + u.Y(6);
  Place(tree_.Handle(), left, treeTop, right - left, bottom - treeTop);

  // "Current Report"
  const int column = (right - left) / 3;
  const int valueOffset = u.X(64);
  Place(amountCaption_, left, top, valueOffset, line);
  Place(amount_, left + valueOffset, top, column - valueOffset, line);
  Place(filesCaption_, left + column, top, valueOffset, line);
  Place(files_, left + column + valueOffset, top, column - valueOffset, line);
  Place(detectedCaption_, left + 2 * column, top, valueOffset, line);
  Place(detected_, left + 2 * column + valueOffset, top, column - valueOffset, line);
  Place(archiveCaption_, left, top + u.Y(13), valueOffset, line);
  Place(archive_, left + valueOffset, top + u.Y(13), right - left - valueOffset, line);
  Place(pathCaption_, left, top + u.Y(26), valueOffset, line);
  Place(scanPath_, left + valueOffset, top + u.Y(26), right - left - valueOffset, line);
  Place(progress_, left, top + u.Y(40), right - left, u.Y(9));
  const int buttonsTop = bottom - buttonHeight;
  const int listTop = top + u.Y(54);
  // The shutdown box has a line of its own above the buttons.
  const int shutdownTop = buttonsTop - u.Y(4) - line;
  // The list fills the space down to the shutdown line. On a small window its height turns
  // negative, and Place clamps it to 0.
  Place(list_.Handle(), left, listTop, right - left, shutdownTop - u.Y(4) - listTop);
  // Called after every resize, so the columns follow the list's new width.
  list_.SpreadColumns();
  const int logWidth = u.X(44);
  const int stopWidth = u.X(66);
  const int pauseWidth = u.X(50);
  const int gap = u.X(4);
  // Log, Stop and Pause are packed leftwards from the right edge with 4-unit gaps; the restore
  // button sits at the left.
  Place(log_, right - logWidth, buttonsTop, logWidth, buttonHeight);
  Place(stop_, right - logWidth - gap - stopWidth, buttonsTop, stopWidth, buttonHeight);
  Place(pause_, right - logWidth - 2 * gap - stopWidth - pauseWidth, buttonsTop, pauseWidth, buttonHeight);
  Place(restoreHidden_, left, buttonsTop, u.X(84), buttonHeight);
  Place(shutdown_, left, shutdownTop, right - left, line);
}

void ScanPage::ShowTab(int tab) {
  // The selection is set here too, so programmatic calls (BringForward, StartRun) move the tab
  // strip along with the panels.
  TabCtrl_SetCurSel(tabs_.hwnd(), tab);
  for (HWND control : directoryControls_) ShowWindow(control, tab == kTabDirectoryIndex ? SW_SHOW : SW_HIDE);
  for (HWND control : reportControls_) ShowWindow(control, tab == kTabReportIndex ? SW_SHOW : SW_HIDE);
}

LRESULT ScanPage::ControlColour(HDC dc, HWND control) const {
  SetBkColor(dc, colours::kPageBackground);
  COLORREF text = colours::kText;
  if (control == status_) {
    text = statusColour_;
  } else if (control == heading_) {
    text = colours::kAccentDark;
  } else if (control == detected_) {
    // The detection count's colour depends on the list's row count, which is why ApplyBoard
    // invalidates detected_ when its text changes.
    text = list_.Rows().Size() > 0 ? RGB(217, 0, 0) : colours::kText;
  } else if (control == hint_ || control == targetCaption_ || control == amountCaption_ ||
             control == filesCaption_ || control == detectedCaption_ || control == archiveCaption_ ||
             control == pathCaption_) {
    text = colours::kTextMuted;
  }
  SetTextColor(dc, text);
  return reinterpret_cast<LRESULT>(winui::Theme::Brush(colours::kPageBackground));
}

LRESULT ScanPage::Notify(ScanPageNotice notice, LPARAM lParam) {
  if (ctx_.MainWindow == nullptr) return 0;
  // SendMessageW is synchronous, so notices passed by pointer in lParam (StatusLineNotice,
  // ScanFinishedNotice) need to live only for the call. Without a main window the result is 0.
  return SendMessageW(ctx_.MainWindow, NotifyMessage(), static_cast<WPARAM>(notice), lParam);
}

void ScanPage::SetText(HWND control, const std::wstring& text) {
  // An unchanged text is not rewritten, so a label is not repainted on every new revision.
  if (WindowText(control) != text) SetWindowTextW(control, text.c_str());
}

void ScanPage::SetStatus(const std::wstring& text, COLORREF colour) {
  const bool changed = WindowText(status_) != text || colour != statusColour_;
  if (!changed) return;
  statusColour_ = colour;
  SetWindowTextW(status_, text.c_str());
  // The invalidate repaints the line even when only the colour changed. The main window gets the
  // same text and colour through the StatusLine notice.
  InvalidateRect(status_, nullptr, TRUE);
  StatusLineNotice notice{text.c_str(), colour};
  Notify(ScanPageNotice::StatusLine, reinterpret_cast<LPARAM>(&notice));
}

bool ScanPage::OnCommand(int id, int code, HWND) {
  switch (id) {
    case kScanNow:
      if (code == BN_CLICKED) OnScanCommand();
      break;
    case kStop:
      if (code == BN_CLICKED) Stop();
      break;
    case kPause:
      if (code == BN_CLICKED) OnPause();
      break;
    case kLog:
      if (code == BN_CLICKED) OnLog();
      break;
    case kRestoreHidden:
      if (code == BN_CLICKED) RestoreHidden();
      break;
    case kShutdownBox:
      // The box's state reaches the controller on each click; the controller reads it only when
      // the run finishes.
      if (code == BN_CLICKED && controller_) {
        controller_->SetShutdownWhenDone(SendMessageW(shutdown_, BM_GETCHECK, 0, 0) == BST_CHECKED);
      }
      break;
    case kMenuClean:
      OnDetectionCommand(DetectionCommand::Clean);
      break;
    case kMenuQuarantine:
      OnDetectionCommand(DetectionCommand::Quarantine);
      break;
    case kMenuSelectAll:
      OnDetectionCommand(DetectionCommand::SelectAll);
      break;
    case kMenuUnselect:
      OnDetectionCommand(DetectionCommand::Unselect);
      break;
    case kMenuExplore:
      OnDetectionCommand(DetectionCommand::Explore);
      break;
    default:
      break;
  }
  // Every command is reported handled, matched or not.
  return true;
}

std::optional<LRESULT> ScanPage::OnNotify(NMHDR& header) {
  if (header.hwndFrom == tabs_.hwnd() && header.code == static_cast<UINT>(TCN_SELCHANGE)) {
    ShowTab(tabs_.Current());
  } else if (header.hwndFrom == list_.Handle()) {
    // An answer from the list's own handler takes precedence; otherwise a right click opens the
    // detection menu.
    if (const auto answer = list_.OnNotify(header)) return answer;
    if (header.code == static_cast<UINT>(NM_RCLICK)) ShowDetectionMenu();
  } else if (header.hwndFrom == tree_.Handle()) {
    // Tree-view notifications begin with their NMHDR, so the header can be read as the full
    // NMTREEVIEWW.
    const auto& info = reinterpret_cast<const NMTREEVIEWW&>(header);
    if (header.code == TVN_ITEMEXPANDINGW) tree_.OnExpanding(info);
    if (header.code == TVN_SELCHANGEDW) {
      // A tree selection with a target writes it into the target box; nothing starts until Scan
      // Now.
      if (const auto text = tree_.TargetOf(info)) SetWindowTextW(target_, text->c_str());
    }
  }
  return 0;
}

void ScanPage::OnScanCommand() {
  const std::wstring text = WindowText(target_);
  // The path is checked before the busy test, so an invalid path is reported even during a run. A
  // valid one is passed exactly as typed.
  if (!scan::ScanRun::IsDriveFolderText(Utf8(text))) {
    dialogs_.Message(Owner(), ctx_.ProgramTitle, Wide(scan::kPathNotFound), MB_ICONEXCLAMATION);
    return;
  }
  if (Busy()) {
    BringForward();
    return;
  }
  StartRun(text);
}

void ScanPage::ContextMenuScan(const std::wstring& target) {
  // Unlike OnScanCommand, the busy test comes first: during a run any request, valid or not, only
  // brings the report tab forward.
  if (Busy()) {
    BringForward();
    return;
  }
  if (!scan::ScanRun::IsDriveFolderText(Utf8(target))) {
    dialogs_.Message(Owner(), ctx_.ProgramTitle, Wide(scan::kPathNotFound), MB_ICONEXCLAMATION);
    return;
  }
  std::wstring folder = target;
  // A missing trailing separator is added, so "D:\Data" becomes "D:\Data\", both in the box and in
  // the run.
  if (folder.back() != L'\\') folder.push_back(L'\\');
  SetWindowTextW(target_, folder.c_str());
  StartRun(folder);
}

void ScanPage::BringForward() {
  ShowTab(kTabReportIndex);
  EnableWindow(pause_, TRUE);
  EnableWindow(scanNow_, FALSE);
  EnableWindow(target_, FALSE);
}

remedy::RemedyContext& ScanPage::Remedy() {
  // messages_ keeps the owner it was first built with. The remedy context is built once and shared
  // by runs, menu actions and the repair.
  if (!messages_) messages_ = std::make_unique<WindowThreadMessages>(ui_, dialogs_, Owner());
  if (!remedy_) {
    remedy_ = std::make_unique<remedy::RemedyContext>(remedy::RemedyContext{
        platform::NativeFileOps(), platform::NativeProcessTerminator(), *messages_, Utf8(ctx_.ProgramTitle)});
  } else if (!Busy()) {
    // The title is refreshed only when no run is busy, because the worker holds this context
    // through its ScanEngine.
    remedy_->programTitle = Utf8(ctx_.ProgramTitle);
  }
  return *remedy_;
}

void ScanPage::StartRun(const std::wstring& target) {
  // Wait and reset come before detectedSound_ and effects_ are replaced below, since the old
  // controller's engine still refers to them.
  if (controller_) {
    controller_->Wait();
    controller_.reset();
  }
  // Stored so the target box starts with this folder the next time the page is created.
  ctx_.ScanTarget = std::filesystem::path(target);
  runTarget_ = target;
  removableRun_ = IsRemovableDriveRoot(target);
  stopPressed_ = false;
  EnableWindow(restoreHidden_, FALSE);
  if (!archives_) archives_ = scan::BindArchiveLibrary(ctx_.ProgramFolder);
  detectedSound_ = std::make_unique<DetectedSound>(ctx_.ProgramFolder);
  effects_ = std::make_unique<PageRunEffects>(ctx_.ProgramFolder, power_, nullptr);

  ShowTab(kTabReportIndex);
  list_.Clear();
  pendingRows_.clear();
  // Counts, path, bar and percentShown_ start from zero, so the first snapshot's values are all
  // written.
  for (HWND label : {amount_, files_, detected_}) SetWindowTextW(label, L"0");
  SetWindowTextW(scanPath_, L"");
  SendMessageW(progress_, PBM_SETPOS, 0, 0);
  percentShown_ = 0;
  paused_ = false;
  SetWindowTextW(pause_, Wide(kPauseCaption).c_str());
  EnableWindow(pause_, TRUE);
  EnableWindow(stop_, TRUE);
  EnableWindow(log_, FALSE);
  EnableWindow(shutdown_, TRUE);
  SetRunControls(true);

  // threads stays 0, so the controller uses one checking thread per core.
  RunSettings settings;
  settings.sound = ctx_.OptionOn(Option::Sound);
  settings.cleanAll = ctx_.CleanAll;
  settings.archive = ctx_.OptionOn(Option::Archive);
  settings.fixReg = ctx_.FixReg;

  ScanEngine engine{ctx_.Signatures, Log(),           Remedy(),  *archives_, ctx_.ExtractFolder,
                    markers_,        *detectedSound_, *effects_, clock_,     longPaths_,
                    targets_};
  controller_ = std::make_unique<ScanController>(
      engine, board_, ui_, [this](const std::string& text, scan::MessageIcon icon) {
        // Everything the run found is on the page before its message shows.
        ApplyBoard(board_.Take(), true);
        // A result the main window tells in a balloon needs no message box.
        if (Notify(ScanPageNotice::FinishMessage, 0) == 1) return;
        dialogs_.Message(Owner(), ctx_.ProgramTitle, Wide(text), MessageBoxIcon(icon));
      });
  // The current box state is copied at the start, because later changes are forwarded only on a
  // click.
  controller_->SetShutdownWhenDone(SendMessageW(shutdown_, BM_GETCHECK, 0, 0) == BST_CHECKED);
  // Set before Start, so the failure path's OnRunEnded has a run to end and resets the controls it
  // just enabled.
  runActive_ = true;
  // The window thread goes before the scan's threads, so that it answers at once
  // however busy the checks keep the processors.
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL);
  // Start returns false only while the controller is busy, and this controller is new. On false
  // the end state is applied at once and the timer is never set.
  const bool started = controller_->Start(std::filesystem::path(target), settings);
  if (!started) {
    OnRunEnded();
    return;
  }
  // The timer starts only after a successful Start; OnRunEnded kills it.
  SetTimer(hwnd(), kDisplayTimer, kDisplayIntervalMs, nullptr);
}

void ScanPage::SetRunControls(bool running) {
  EnableWindow(scanNow_, running ? FALSE : TRUE);
  EnableWindow(target_, running ? FALSE : TRUE);
  // Also tells the main window whether a run is active, as 1 or 0 in wParam.
  Notify(ScanPageNotice::ScanRunning, running ? 1 : 0);
}

void ScanPage::Stop() {
  // The controller stops even while paused, so the page clears its own pause state and caption to
  // match.
  if (!controller_ || !controller_->Busy()) return;
  controller_->Stop();
  // A stopped run never becomes repairable: NotifyFinished and RestoreHidden both check this flag.
  stopPressed_ = true;
  paused_ = false;
  EnableWindow(stop_, FALSE);
  EnableWindow(pause_, FALSE);
  SetWindowTextW(pause_, Wide(kPauseCaption).c_str());
}

void ScanPage::OnPause() {
  if (!controller_ || !controller_->Busy()) return;
  // The page's toggle is the source of the state; the controller holds the walk at its next entry.
  paused_ = !paused_;
  controller_->SetPaused(paused_);
  SetWindowTextW(pause_, Wide(paused_ ? kResumeCaption : kPauseCaption).c_str());
  // Applies a snapshot at once rather than at the next timer tick.
  ApplyBoard(board_.Take());
}

void ScanPage::OnLog() {
  const log::ScanLog* log = Log();
  if (log == nullptr) return;
  // The path is quoted so a folder with spaces reaches notepad as a single argument.
  dialogs_.Open(Owner(), L"notepad", L"\"" + log->LogFile().wstring() + L"\"");
}

void ScanPage::OnDisplayTimer() {
  // Pending window calls run before the snapshot is taken, so a finish the presenter just handled
  // shows in the same tick.
  ui_.RunPending();
  ApplyBoard(board_.Take());
}

void ScanPage::ApplyBoard(BoardView view, bool allRows) {
  // New rows reach the list a few times a second: each addition repaints the
  // list, which costs far more than the labels.
  for (auto& row : view.newRows) pendingRows_.push_back(std::move(row));
  const ULONGLONG now = GetTickCount64();
  // Rows flush when forced, when the run is over, when a column fit is due, or after 250 ms. Rows
  // arriving 40 ms and 100 ms after a flush are held and appended together at the 264 ms tick.
  const bool flush =
      allRows || !view.running || view.fitListRequested || now - rowsShownAt_ >= kRowIntervalMs;
  if (flush && !pendingRows_.empty()) {
    // A moved-from vector is left in a valid but unspecified state, so the clear makes it empty
    // for the next rows.
    list_.Append(std::move(pendingRows_));
    pendingRows_.clear();
    rowsShownAt_ = now;
  }
  // Posted after the rows are appended, so the fitted columns include them.
  if (view.fitListRequested) PostMessageW(hwnd(), kFinishList, 0, 0);
  if (view.revision != shownRevision_) {
    shownRevision_ = view.revision;
    SetText(amount_, std::to_wstring(view.totalFiles));
    SetText(files_, std::to_wstring(view.filesScanned));
    const std::wstring detections = std::to_wstring(view.detections);
    if (WindowText(detected_) != detections) {
      SetWindowTextW(detected_, detections.c_str());
      InvalidateRect(detected_, nullptr, TRUE);
    }
    SetText(archive_, Wide(view.archiveLabel));
    SetText(scanPath_, Wide(view.scanPath));
    // The bar moves only while runActive_; after the end it stays at the 0 that OnRunEnded set.
    if (view.percent != percentShown_ && runActive_) {
      percentShown_ = view.percent;
      SendMessageW(progress_, PBM_SETPOS, static_cast<WPARAM>(view.percent), 0);
    }
    std::wstring status = Wide(view.statusText);
    // During buffering the count of files and folders found so far replaces the board's status
    // text.
    if (view.buffering) status = Wide(scan::BufferingStatus(view.totalFiles, view.totalFolders));
    if (paused_ && view.running) status = Wide(kStatusPaused);
    // A snapshot without a colour keeps the line's current colour.
    const COLORREF colour = view.statusColour ? static_cast<COLORREF>(*view.statusColour) : statusColour_;
    SetStatus(status, colour);
    if (!ctx_.IsWindowsXP) taskbar_.Show(Owner(), view.taskbarActive, view.taskbarPercent, paused_);
  }
  // The end needs both the board saying the run is over and the worker done. OnRunEnded clears
  // runActive_ first, so its own ApplyBoard call cannot re-enter here.
  if (runActive_ && !view.running && !Busy()) OnRunEnded();
}

void ScanPage::OnRunEnded() {
  KillTimer(hwnd(), kDisplayTimer);
  // Undoes the raised priority StartRun gave the window thread.
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
  runActive_ = false;
  paused_ = false;
  // runActive_ is already false, so this last snapshot fills in labels and rows but leaves the bar
  // alone and cannot end the run twice.
  ApplyBoard(board_.Take());
  // After the finish message: the shutdown box and Stop disabled, Log enabled,
  // progress 0, Pause disabled; then the end state.
  EnableWindow(shutdown_, FALSE);
  EnableWindow(stop_, FALSE);
  EnableWindow(log_, TRUE);
  SendMessageW(progress_, PBM_SETPOS, 0, 0);
  percentShown_ = 0;
  EnableWindow(pause_, FALSE);
  SetWindowTextW(pause_, Wide(kPauseCaption).c_str());
  SetRunControls(false);
  SetText(archive_, Wide(scan::kArchiveLabelIdle));
  // The waiting text returns in the colour the last status used.
  SetStatus(Wide(scan::kStatusWaiting), statusColour_);
  if (!ctx_.IsWindowsXP) taskbar_.Show(Owner(), false, 0, false);
  NotifyFinished();
}

std::vector<remedy::DetectedFile> ScanPage::RunDetections() const {
  std::vector<remedy::DetectedFile> detections;
  // Built from the list's rows; rows still pending are not included.
  for (std::size_t i = 0; i < list_.Rows().Size(); ++i) {
    const scan::DetectionRecord& record = list_.Rows().At(i).record;
    detections.push_back({record.tag, record.identity});
  }
  return detections;
}

void ScanPage::NotifyFinished() {
  std::vector<scan::DetectionRecord> rows;
  // The finish notice carries a copy of every listed row by pointer, valid for the synchronous
  // Notify call.
  for (std::size_t i = 0; i < list_.Rows().Size(); ++i) rows.push_back(list_.Rows().At(i).record);
  // Only a complete scan of a removable root is checked for worm damage; any other run leaves the
  // restore button disabled.
  const bool repairable = removableRun_ && !stopPressed_;
  bool hiddenFilesFound = false;
  if (repairable) {
    const auto detections = RunDetections();
    hiddenFilesFound = remedy::FindWormDamage(platform::NativeFileOps(), runTarget_, detections).Found();
  }
  EnableWindow(restoreHidden_, repairable ? TRUE : FALSE);
  // The file count is read back from its label; _wtoi64 gives 0 for text that is not a number.
  const std::wstring files = WindowText(files_);
  ScanFinishedNotice notice{runTarget_.c_str(),
                            static_cast<std::uint64_t>(_wtoi64(files.c_str())),
                            static_cast<std::uint32_t>(rows.size()),
                            stopPressed_,
                            removableRun_,
                            hiddenFilesFound,
                            &rows};
  Notify(ScanPageNotice::ScanFinished, reinterpret_cast<LPARAM>(&notice));
}

bool ScanPage::RestoreHidden() {
  // The same rule as NotifyFinished's repairable, plus no busy run. The damage is searched again
  // at click time, against the listed detections.
  if (Busy() || !removableRun_ || stopPressed_) return false;
  ShowTab(kTabReportIndex);
  const auto detections = RunDetections();
  const remedy::WormDamagePlan plan =
      remedy::FindWormDamage(platform::NativeFileOps(), runTarget_, detections);
  // removableRun_ guarantees a three-character root such as "E:\", so index 0 is its drive letter.
  const wchar_t letter = runTarget_[0];
  if (!plan.Found()) {
    SetStatus(L"STATUS : [ No hidden files to restore on " + std::wstring(1, letter) + L": ]", statusColour_);
    return true;
  }
  remedy::DeleteRoutine routine(Remedy());
  LogRepairJournal journal(Log());
  const remedy::RepairOutcome outcome =
      remedy::RepairWormDamage(platform::NativeFileOps(), routine, plan, journal);
  // Every kind of change counts. With 2 shortcuts removed, 5 entries shown, none moved and 1
  // folder removed, the status reports 8.
  const std::size_t changes =
      outcome.shortcutsRemoved + outcome.entriesShown + outcome.entriesMoved + outcome.foldersRemoved;
  SetStatus(L"STATUS : [ " + RestoreResultText(letter, changes, outcome.failures) + L" ]",
            outcome.failures > 0 ? RGB(217, 0, 0) : RGB(0, 120, 3));
  // The button is disabled after one repair; a new removable run enables it again.
  EnableWindow(restoreHidden_, FALSE);
  return true;
}

void ScanPage::ShowDetectionMenu() {
  // DetectionMenuAllowed decides from the row count and whether a run is busy; the menu opens at
  // the cursor.
  if (!DetectionMenuAllowed(list_.Rows().Size(), Busy())) return;
  POINT at{};
  GetCursorPos(&at);
  detectionMenu_.Show(hwnd(), at);
}

void ScanPage::OnDetectionCommand(DetectionCommand command) {
  // No action runs during a run. Select and unselect need no current row; the other commands need
  // one (row ≥ 0).
  if (Busy()) return;
  const int row = list_.Current();
  switch (command) {
    case DetectionCommand::SelectAll:
      list_.SetAllSelected(true);
      return;
    case DetectionCommand::Unselect:
      list_.SetAllSelected(false);
      return;
    case DetectionCommand::Separator:
      return;
    default:
      break;
  }
  if (row < 0) return;
  const DetectionRow& current = list_.Rows().At(static_cast<std::size_t>(row));
  switch (command) {
    case DetectionCommand::Clean: {
      remedy::DeleteRoutine routine(Remedy());
      // The outcome depends on the row's selection, and ApplyOutcome applies it to the same row.
      ApplyOutcome(row, CleanDetection(current, list_.IsSelected(row), routine, Log()));
      break;
    }
    case DetectionCommand::Quarantine: {
      remedy::QuarantineStore store(ctx_.QuarantineFolder, Remedy(), Log());
      // The folder is prepared before each quarantine. The quarantine panel, when present, is
      // refreshed afterwards.
      store.PrepareFolder();
      ApplyOutcome(row, QuarantineDetection(current, list_.IsSelected(row), store));
      if (ctx_.QuarantinePanel != nullptr) RefreshQuarantineList(ctx_.QuarantinePanel);
      break;
    }
    case DetectionCommand::Explore:
      // ExploreParameters can give nothing for a tag, and then no window opens.
      if (const auto parameters = ExploreParameters(TagText(current.record.tag))) {
        // Explorer by its full path, never one found in the current folder.
        const std::filesystem::path explorer =
            platform::SystemProgram(platform::SystemProgramFolder::Windows, L"explorer.exe");
        // An empty path, when the Windows folder cannot be found, opens nothing.
        if (!explorer.empty()) dialogs_.Open(Owner(), explorer.wstring(), Wide(*parameters));
      }
      break;
    default:
      break;
  }
}

// What the process scan shows: each file name to the caller, a blocked program's
// row in the report tab, and the quarantine list refreshed.
class ProcessScanView final : public scan::ProcessScanObserver {
 public:
  // showPath is held by reference, so the caller's function must outlive the view. In ProcessScan
  // it is the parameter, which does.
  ProcessScanView(const std::function<void(const std::wstring&)>& showPath, std::function<void()> showList,
                  HWND quarantinePanel)
      : showPath_(showPath), showList_(std::move(showList)), quarantinePanel_(quarantinePanel) {}
  void ProcessVisited(std::string_view fileName) override {
    if (showPath_) showPath_(Wide(fileName));
  }
  // Called for each blocked program; the page flushes all rows, shows the report tab and asks the
  // main window to show the list.
  void ProcessBlocked() override { showList_(); }
  void BlockedProcessesEnded() override {
    if (quarantinePanel_ != nullptr) app::RefreshQuarantineList(quarantinePanel_);
  }

 private:
  const std::function<void(const std::wstring&)>& showPath_;
  std::function<void()> showList_;
  HWND quarantinePanel_;
};

void ScanPage::ProcessScan(HWND owner, const std::function<void(const std::wstring&)>& showPath) {
  // The process walk runs on the window thread and until it returns; it is refused while a folder
  // run is busy.
  if (Busy()) return;
  ProcessScanView view(
      showPath,
      [this] {
        ApplyBoard(board_.Take(), true);
        ShowTab(kTabReportIndex);
        Notify(ScanPageNotice::ShowDetectionList, 0);
      },
      ctx_.QuarantinePanel);
  checks::IconHeuristicCheck icon(ctx_.Signatures.icons);
  // Hits go into the same board as a folder scan, so they appear as ordinary rows in the detection
  // list.
  BoardDetections detections(board_);
  scan::ScanLogLines logLines(Log());
  SerialDeleter deleter(Remedy());
  scan::NoDetectionSound silent;  // a program's hit plays no sound
  // The walk's own detection counter, separate from any folder run's.
  std::uint32_t detectionCount = 0;
  scan::ScanOneFileContext file{scan::FileCheckContext{ctx_.Signatures, icon, targets_},
                                detections,
                                silent,
                                deleter,
                                logLines,
                                longPaths_,
                                clock_,
                                detectionCount,
                                false,
                                ctx_.CleanAll};
  // The guard is built on the same settings key the page's markers use.
  SettingsProcessGuard guard(settings_);
  platform::NativeTwoButtonQuestion question(owner);
  scan::ProcessCheckContext check{file,
                                  guard,
                                  platform::NativeProcessFreezer(),
                                  question,
                                  platform::NativeProcessTerminator(),
                                  view,
                                  Utf8(ctx_.ProgramTitle)};
  scan::ProcessCheck processCheck(check);
  scan::ScanLogProcessLines processLines(Log());
  scan::ProcessWalkContext walk{platform::NativeProcessList(), platform::WindowsFolder(), view, processLines};
  // Returns only after every process has been visited.
  scan::WalkProcesses(walk, &processCheck);
  // A final flush, so every row the walk added is in the list.
  ApplyBoard(board_.Take(), true);
}

void ScanPage::ApplyOutcome(int row, const ActionOutcome& outcome) {
  // Each part of the outcome is optional: state, selection and status are changed only when given.
  if (outcome.newState) list_.SetState(row, *outcome.newState);
  if (outcome.clearSelection) list_.SetSelected(row, false);
  if (!outcome.statusText.empty()) SetStatus(Wide(outcome.statusText), outcome.statusColour);
}

}  // namespace

HWND CreateScanPageWith(HWND parent, AppContext& ctx, PageServices services) {
  winui::WindowPlacement placement;
  // WS_EX_CONTROLPARENT lets Tab move into the page's controls; WS_CLIPCHILDREN keeps the page
  // from painting over them.
  placement.exStyle = WS_EX_CONTROLPARENT;
  placement.style = WS_CHILD | WS_CLIPCHILDREN;
  placement.parent = parent;
  // The window takes ownership of the page object.
  return winui::Window::Create(std::make_unique<ScanPage>(ctx, services), {L"KestroScanPage"}, placement);
}

}  // namespace scan_page

HWND CreateScanPage(HWND parent, AppContext& ctx) {
  // Empty services make the page use the system dialogs and power control.
  return scan_page::CreateScanPageWith(parent, ctx, {});
}

void ScanContextMenu(HWND scanPage, const std::wstring& target) {
  // FromHandle gives null for a handle that is not a scan page, and the request is then dropped.
  if (auto* page = winui::Window::FromHandle<scan_page::ScanPage>(scanPage)) page->ContextMenuScan(target);
}

bool ScanIsRunning(HWND scanPage) {
  auto* page = winui::Window::FromHandle<scan_page::ScanPage>(scanPage);
  // Uses Running, not Busy, so the span until the page has applied its end state still counts.
  return page != nullptr && page->Running();
}

void RunProcessScan(HWND scanPage, HWND owner, const std::function<void(const std::wstring&)>& showPath) {
  if (auto* page = winui::Window::FromHandle<scan_page::ScanPage>(scanPage))
    page->ProcessScan(owner, showPath);
}

void StopScan(HWND scanPage) {
  if (auto* page = winui::Window::FromHandle<scan_page::ScanPage>(scanPage)) page->Stop();
}

void ScanDrive(HWND scanPage, const std::wstring& root) {
  // Takes the context-menu path: during a run it only brings the report tab forward.
  ScanContextMenu(scanPage, root);
}

bool RestoreHiddenFiles(HWND scanPage) {
  auto* page = winui::Window::FromHandle<scan_page::ScanPage>(scanPage);
  // False for a handle that is not a scan page, and when RestoreHidden refuses.
  return page != nullptr && page->RestoreHidden();
}

}  // namespace kestro::app
