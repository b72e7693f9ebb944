// The scan page and the quarantine panel in-process under Wine: real windows,
// a real scan of a generated tree, the system's registry; message boxes, the
// folder dialog, the shell's "open" and the shutdown are recorded instead.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/scan_page/scan_page.hpp"
#include "app/scan_page/win32/page_factory.hpp"
#include "tests/support/temp_dir.hpp"

namespace kestro::app::scan_page {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The content written into every file these tests expect the scan to report as a detection.
constexpr std::string_view kTestFile =
    "X5O!P%@AP[4\\PZX54(P^)7CC)7}$EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*";

// One recorded dialog call. ChooseFolder records its title as text, with an empty caption and icon
// 0.
struct Shown {
  std::wstring caption, text;
  UINT icon;
};

// Replaces every dialog the page would show. Messages are recorded and then run onMessage when it
// is set. Yes/no questions are answered from the front of answers, ChooseFolder returns folder,
// and Open records the file and parameters instead of launching anything.
class RecordingDialogs final : public PageDialogs {
 public:
  void Message(HWND, const std::wstring& caption, const std::wstring& text, UINT icon) override {
    shown.push_back({caption, text, icon});
    if (onMessage) onMessage();
  }
  bool AskYesNo(HWND, const std::wstring& caption, const std::wstring& text, UINT icon) override {
    asked.push_back({caption, text, icon});
    // An empty queue answers false, so any unplanned question is declined.
    if (answers.empty()) return false;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
  }
  std::optional<std::wstring> ChooseFolder(HWND, const std::wstring& title) override {
    asked.push_back({L"", title, 0});
    return folder;
  }
  void Open(HWND, const std::wstring& file, const std::wstring& parameters) override {
    opened.emplace_back(file, parameters);
  }
  std::vector<Shown> shown, asked;
  std::deque<bool> answers;
  std::optional<std::wstring> folder;
  std::vector<std::pair<std::wstring, std::wstring>> opened;
  std::function<void()> onMessage;
};

// Counts shutdown requests instead of performing them.
struct CountingPower final : PowerControl {
  int shutdowns = 0;
  void ShutDown() override { ++shutdowns; }
};

// Reads a DWORD under the user's key; a missing key or value, or one of another type, gives
// nullopt.
std::optional<DWORD> ReadMarker(const wchar_t* name) {
  DWORD value = 0;
  DWORD size = sizeof value;
  if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\KESTRO", name, RRF_RT_REG_DWORD, nullptr, &value, &size) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  return value;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Reads the text in-process, up to 1023 characters.
std::wstring Text(HWND window) {
  wchar_t text[1024] = {};
  GetWindowTextW(window, text, 1024);
  return text;
}

// The host: a top-level window standing in for the main window; it records the
// page's notices.
class HostWindow {
 public:
  // A second RegisterClassExW in a later test fails, but the class from the first stays registered
  // with the same procedure, so creation still succeeds. this is stored only after CreateWindowExW
  // returns, so messages sent during creation find null and go to DefWindowProcW.
  HostWindow() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &HostWindow::Procedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"KestroScanPageTestHost";
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    RegisterClassExW(&wc);
    hwnd = CreateWindowExW(0, wc.lpszClassName, L"host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 900, 640,
                           nullptr, nullptr, wc.hInstance, nullptr);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~HostWindow() { DestroyWindow(hwnd); }
  HWND hwnd = nullptr;
  std::vector<std::pair<WPARAM, std::wstring>> notices;

 private:
  // The registered message id is fetched once. The notice kind arrives in wParam. For StatusLine,
  // lParam points to a StatusLineNotice whose text is copied during the call, and every other
  // notice is recorded with empty text.
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    static const UINT notify = RegisterWindowMessageW(kScanPageNotifyName);
    auto* self = reinterpret_cast<HostWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self != nullptr && message == notify) {
      std::wstring text;
      if (wParam == static_cast<WPARAM>(ScanPageNotice::StatusLine)) {
        text = reinterpret_cast<const StatusLineNotice*>(lParam)->text;
      }
      self->notices.emplace_back(wParam, text);
      return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
};

// Dispatches everything already queued for this thread without waiting for more.
void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// Works like a polling wait but keeps this thread's messages flowing, which the page needs because
// its scan reports back through window messages. Each pass waits at most 5 ms, or less when input
// arrives.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 60s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    Pump();
  }
  return true;
}

class ScanPageTest : public ::testing::Test {
 protected:
  // Common controls are registered once for the suite, and this thread joins a single-threaded COM
  // apartment for the shell calls.
  static void SetUpTestSuite() {
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  }

  // Every context field the page reads is filled before CreateScanPageWith receives it. Only then
  // is ScanPage set to the returned window. The log is started first so that a scan can write to
  // it at once.
  ScanPageTest() {
    fs::create_directories(dir_ / "program");
    fs::create_directories(dir_ / "tree");
    ctx_.ProgramTitle = L"KESTRO Antivirus";
    ctx_.EngineVersion = L"4.2";
    ctx_.ProgramFolder = dir_ / "program";
    ctx_.QuarantineFolder = dir_ / "[ KESTRO ]";
    ctx_.ExtractFolder = dir_ / "extract";
    ctx_.MainWindow = host_.hwnd;
    ctx_.ScanLog.emplace(ctx_.ProgramFolder, log::LogIdentity{"KESTRO Antivirus", "4.2"});
    ctx_.ScanLog->StartLog();
    ctx_.OptionStates[static_cast<std::size_t>(Option::Sound)] = true;
    ctx_.OptionStates[static_cast<std::size_t>(Option::Archive)] = true;
    page_ = CreateScanPageWith(host_.hwnd, ctx_, {&dialogs_, &power_});
    ctx_.ScanPage = page_;
    MoveWindow(page_, 0, 0, 880, 600, TRUE);
    // The host stays hidden: without a window manager, Wine waits for a shown
    // top-level window to be unmapped when it is destroyed.
    ShowWindow(page_, SW_SHOW);
    Pump();
  }
  ~ScanPageTest() override {
    // Pumping after DestroyWindow handles whatever teardown posted, before the host window and
    // temporary folder are destroyed along with the members.
    DestroyWindow(page_);
    Pump();
  }

  // `detected` test files and `clean` harmless programs spread over folders; the
  // walk meets the detections first.
  void MakeTree(int detected, int clean = 0) {
    // Detections go round a0..a2 in turn; with 4, for example, t0 and t3 land in a0, t1 in a1 and
    // t2 in a2. Clean files go round z0..z6, 256 bytes each.
    for (int i = 0; i < detected; ++i) {
      const fs::path folder = dir_ / "tree" / ("a" + std::to_string(i % 3));
      fs::create_directories(folder);
      test::WriteFile(folder / ("t" + std::to_string(i) + ".com"), kTestFile);
    }
    for (int i = 0; i < clean; ++i) {
      const fs::path folder = dir_ / "tree" / ("z" + std::to_string(i % 7));
      fs::create_directories(folder);
      test::WriteFile(folder / ("c" + std::to_string(i) + ".exe"), std::string(256, 'c'));
    }
  }

  HWND Control(int id) const { return GetDlgItem(page_, id); }
  // BM_CLICK is sent, so the click's handler has run by the time this returns.
  void Click(int id) { SendMessageW(Control(id), BM_CLICK, 0, 0); }
  // Ends in a backslash, the form the target box shows once a scan has taken the folder.
  std::wstring TreeTarget() const { return (dir_ / "tree").wstring() + L"\\"; }

  void ScanFromBox(const std::wstring& target) {
    SetWindowTextW(Control(kTargetBox), target.c_str());
    Click(kScanNow);
  }
  // Pumps until at least count messages have been recorded, or until PumpUntil's default 60 s
  // limit passes.
  bool WaitForMessage(std::size_t count = 1) {
    return PumpUntil([&] { return dialogs_.shown.size() >= count; });
  }
  bool WaitForIdle() {
    // Idle needs both the scan to have ended and Scan Now to be enabled again.
    return PumpUntil([&] { return !ScanIsRunning(page_) && IsWindowEnabled(Control(kScanNow)); });
  }

  int RowCount() const { return static_cast<int>(SendMessageW(Control(kDetectionList), LVM_GETITEMCOUNT, 0, 0)); }
  // In-process, the list writes directly into this local buffer, with no remote copy needed; text
  // is capped at 511 characters.
  std::wstring Cell(int row, int column) const {
    wchar_t text[512] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = 512;
    SendMessageW(Control(kDetectionList), LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return text;
  }
  int IconNumber(int row) const {
    LVITEMW item{};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    SendMessageW(Control(kDetectionList), LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    // Image index 0 reads as 1.
    return item.iImage + 1;
  }
  // Adds selection without clearing other rows; with alsoFocus false, focus stays where it was.
  void SelectRow(int row, bool alsoFocus = true) {
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED | (alsoFocus ? LVIS_FOCUSED : 0u);
    item.state = item.stateMask;
    SendMessageW(Control(kDetectionList), LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  }
  bool IsRowSelected(int row) const {
    return (SendMessageW(Control(kDetectionList), LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED) &
            LVIS_SELECTED) != 0;
  }
  // A command with no control handle, as a menu choice sends it.
  void Menu(int id) { SendMessageW(page_, WM_COMMAND, static_cast<WPARAM>(id), 0); }

  test::TempDir dir_;
  HostWindow host_;
  AppContext ctx_;
  RecordingDialogs dialogs_;
  CountingPower power_;
  HWND page_ = nullptr;
};

TEST_F(ScanPageTest, AScanFillsTheListLabelsLogAndMarkersAndEndsIdle) {
  MakeTree(3, 5);
  ScanFromBox(TreeTarget());
  // Checked before any pumping: the click itself has already switched the buttons over.
  EXPECT_FALSE(IsWindowEnabled(Control(kScanNow)));
  EXPECT_FALSE(IsWindowEnabled(Control(kLog)));
  EXPECT_TRUE(IsWindowEnabled(Control(kStop)));
  ASSERT_TRUE(WaitForMessage());
  ASSERT_TRUE(WaitForIdle());

  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].text, L"Scanning completed !");
  EXPECT_EQ(dialogs_.shown[0].caption, L"KESTRO Antivirus");
  EXPECT_EQ(dialogs_.shown[0].icon, static_cast<UINT>(MB_ICONEXCLAMATION));
  // Three detections give marker 2 and the exclamation icon.
  EXPECT_EQ(ReadMarker(L"VirusDetected"), 2u);
  EXPECT_FALSE(ReadMarker(L"MulaiScan"));

  ASSERT_EQ(RowCount(), 3);
  for (int row = 0; row < 3; ++row) {
    EXPECT_EQ(Cell(row, 0), L"EICAR-AV-TEST");
    EXPECT_NE(Cell(row, 1).find((dir_ / "tree").wstring()), std::wstring::npos) << Cell(row, 1);
    EXPECT_FALSE(Cell(row, 2).empty());
    EXPECT_EQ(Cell(row, 3), L"Unknown");
    EXPECT_EQ(IconNumber(row), 2);
  }
  EXPECT_EQ(Text(Control(kDetectedValue)), L"3");
  // The 3 test files plus the 5 clean programs make the 8 files counted.
  EXPECT_EQ(Text(Control(kFilesValue)), L"8");
  EXPECT_EQ(Text(Control(kAmountValue)), L"8");
  EXPECT_EQ(Text(Control(kArchiveValue)), L"-");
  EXPECT_EQ(Text(Control(kStatusLine)), L"STATUS : [ Waiting For Instructions ]");
  EXPECT_EQ(SendMessageW(Control(kProgress), PBM_GETPOS, 0, 0), 0);
  EXPECT_TRUE(IsWindowEnabled(Control(kScanNow)));
  EXPECT_TRUE(IsWindowEnabled(Control(kTargetBox)));
  EXPECT_TRUE(IsWindowEnabled(Control(kLog)));
  EXPECT_FALSE(IsWindowEnabled(Control(kStop)));
  EXPECT_FALSE(IsWindowEnabled(Control(kPause)));
  EXPECT_FALSE(IsWindowEnabled(Control(kShutdownBox)));

  const std::string log = ReadText(ctx_.ScanLog->LogFile());
  EXPECT_NE(log.find("Scanning in    :  " + (dir_ / "tree").string() + "\\\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("EICAR-AV-TEST" + std::string(12, ' ')), std::string::npos) << log;

  // The main window heard about the run and its status line.
  bool sawRunning = false, sawCompleted = false;
  for (const auto& [notice, text] : host_.notices) {
    if (notice == static_cast<WPARAM>(ScanPageNotice::ScanRunning)) sawRunning = true;
    if (text == L"STATUS : [ Scanning completed ! ]") sawCompleted = true;
  }
  EXPECT_TRUE(sawRunning);
  EXPECT_TRUE(sawCompleted);

  Click(kLog);
  ASSERT_EQ(dialogs_.opened.size(), 1u);
  EXPECT_EQ(dialogs_.opened[0].first, L"notepad");
  EXPECT_EQ(dialogs_.opened[0].second, L"\"" + ctx_.ScanLog->LogFile().wstring() + L"\"");
}

// Files accumulate from case to case because made carries over. The second case writes t0..t4, and
// the third adds only t5, so each run rescans the earlier files. 0 detections give information and
// marker 1, 5 give exclamation and 2, and 6 give error and 3.
TEST_F(ScanPageTest, TheFinishIconAndMarkerFollowTheCount) {
  struct Case {
    int detections;
    UINT icon;
    DWORD marker;
  };
  int made = 0;
  for (const Case& c : {Case{0, MB_ICONINFORMATION, 1}, Case{5, MB_ICONEXCLAMATION, 2}, Case{6, MB_ICONERROR, 3}}) {
    for (; made < c.detections; ++made) test::WriteFile(dir_ / "tree" / ("t" + std::to_string(made) + ".com"), kTestFile);
    dialogs_.shown.clear();
    ScanFromBox(TreeTarget());
    ASSERT_TRUE(WaitForMessage());
    ASSERT_TRUE(WaitForIdle());
    EXPECT_EQ(dialogs_.shown[0].icon, c.icon) << c.detections;
    EXPECT_EQ(ReadMarker(L"VirusDetected"), c.marker) << c.detections;
    EXPECT_EQ(RowCount(), c.detections) << "a new run empties the list first";
  }
}

TEST_F(ScanPageTest, TargetsThatAreNotDriveFoldersAreRefused) {
  // A drive without a backslash, the computer root's name, a network share and an empty box are
  // each refused with one message, and none of them starts a run.
  for (const wchar_t* target : {L"C:", L"My Computer", L"\\\\server\\share", L""}) {
    dialogs_.shown.clear();
    ScanFromBox(target);
    Pump();
    ASSERT_EQ(dialogs_.shown.size(), 1u) << target;
    EXPECT_EQ(dialogs_.shown[0].text, L"Path not found !");
    EXPECT_EQ(dialogs_.shown[0].icon, static_cast<UINT>(MB_ICONEXCLAMATION));
    EXPECT_FALSE(ScanIsRunning(page_));
  }
}

TEST_F(ScanPageTest, StopMidScanKeepsTheRowsSoFarAndAbortsWhilePausedToo) {
  // 60 test files and 1500 clean programs make 1560 files. That is enough that the walk is still
  // running after the first row appears.
  MakeTree(60, 1500);
  ScanFromBox(TreeTarget());
  ASSERT_TRUE(PumpUntil([&] { return RowCount() > 0; }));
  Click(kPause);
  ASSERT_TRUE(ScanIsRunning(page_)) << "the tree was scanned before the test could pause it";
  EXPECT_EQ(Text(Control(kPause)), L"&Resume");
  ASSERT_TRUE(PumpUntil([&] { return Text(Control(kStatusLine)) == L"STATUS : [ Scanning paused ]"; }));
  const std::wstring held = Text(Control(kFilesValue));
  // A check that is never true simply pumps for 300 ms; the false result is ignored.
  PumpUntil([] { return false; }, 300ms);
  EXPECT_EQ(Text(Control(kFilesValue)), held) << "the walk holds while paused";
  Click(kStop);
  ASSERT_TRUE(WaitForMessage());
  ASSERT_TRUE(WaitForIdle());
  EXPECT_EQ(dialogs_.shown[0].text, L"Scanning aborted !");
  EXPECT_GT(RowCount(), 0);
  // Fewer than the 1560 files counted shows the walk ended early.
  EXPECT_LT(std::stoi(Text(Control(kFilesValue))), 1560);
  EXPECT_EQ(Text(Control(kDetectedValue)), std::to_wstring(RowCount()));
  EXPECT_EQ(Text(Control(kPause)), L"&Pause");
}

TEST_F(ScanPageTest, TheShutdownBoxTickedDuringTheScanShutsDownInsteadOfTheMessage) {
  MakeTree(1, 200);
  ScanFromBox(TreeTarget());
  // The shutdown box is enabled only while a scan runs. Ticking it replaces the finish message
  // with a single ShutDown call.
  ASSERT_TRUE(IsWindowEnabled(Control(kShutdownBox)));
  Click(kShutdownBox);
  ASSERT_TRUE(WaitForIdle());
  EXPECT_EQ(power_.shutdowns, 1);
  EXPECT_TRUE(dialogs_.shown.empty());
}

TEST_F(ScanPageTest, CleanQuarantineSelectionAndExploreFromTheMenu) {
  MakeTree(4);
  ScanFromBox(TreeTarget());
  ASSERT_TRUE(WaitForMessage());
  ASSERT_TRUE(WaitForIdle());
  ASSERT_EQ(RowCount(), 4);
  std::vector<fs::path> files;
  // The paths are saved first, because cleaning and quarantining change what the rows hold.
  for (int row = 0; row < 4; ++row) files.emplace_back(Cell(row, 1));

  // Clean acts on the current row only when it is selected.
  SelectRow(0);
  // Unselect leaves row 0 as the current row but unselected, so the following Clean removes
  // nothing.
  Menu(kMenuUnselect);
  Menu(kMenuClean);
  EXPECT_TRUE(fs::exists(files[0]));
  SelectRow(0);
  Menu(kMenuClean);
  EXPECT_FALSE(fs::exists(files[0]));
  EXPECT_EQ(IconNumber(0), 1);
  EXPECT_FALSE(IsRowSelected(0));
  EXPECT_EQ(Text(Control(kStatusLine)), L"STATUS : Object Cleaned.");

  // Select All, then Clean: only the current row goes.
  SelectRow(1);
  // Every row is now selected, yet Clean removes only row 1, the current one.
  Menu(kMenuSelectAll);
  for (int row = 0; row < 4; ++row) EXPECT_TRUE(IsRowSelected(row));
  Menu(kMenuClean);
  EXPECT_FALSE(fs::exists(files[1]));
  EXPECT_TRUE(fs::exists(files[2]));
  EXPECT_TRUE(fs::exists(files[3]));

  // Quarantine: the container holds the file, the row shows icon 3.
  SelectRow(2);
  Menu(kMenuQuarantine);
  EXPECT_FALSE(fs::exists(files[2]));
  EXPECT_EQ(IconNumber(2), 3);
  EXPECT_EQ(Text(Control(kStatusLine)), L"STATUS : Object Quarantined.");
  EXPECT_TRUE(fs::exists(ctx_.QuarantineFolder / (files[2].filename().wstring() + L".vir")));

  SelectRow(3);
  Menu(kMenuExplore);
  ASSERT_EQ(dialogs_.opened.size(), 1u);
  // Explorer by its full path in the Windows folder.
  wchar_t windows[MAX_PATH] = {};
  ASSERT_GT(GetWindowsDirectoryW(windows, MAX_PATH), 0u);
  EXPECT_EQ(dialogs_.opened[0].first, std::wstring(windows) + L"\\explorer.exe");
  EXPECT_EQ(dialogs_.opened[0].second, L"/select,\"" + files[3].wstring() + L"\"");

  const std::string log = ReadText(ctx_.ScanLog->LogFile());
  // "* Cure" padded with 19 spaces and "* Quarantine" padded with 13 are both 25 characters, so
  // the path starts in the same column on both log lines.
  EXPECT_NE(log.find("* Cure" + std::string(19, ' ') + files[0].string()), std::string::npos);
  EXPECT_NE(log.find("* Quarantine" + std::string(13, ' ') + files[2].string()), std::string::npos);
}

TEST_F(ScanPageTest, AFolderFromTheShellScansWhenIdleAndOnlyShowsTheReportWhenBusy) {
  MakeTree(2, 200);
  const std::wstring target = (dir_ / "tree").wstring();

  // Idle: the folder is scanned; the target gets its trailing backslash.
  ScanContextMenu(page_, target);
  ASSERT_TRUE(WaitForMessage());
  ASSERT_TRUE(WaitForIdle());
  EXPECT_EQ(Text(Control(kTargetBox)), target + L"\\");
  EXPECT_EQ(RowCount(), 2);
  EXPECT_EQ(SendMessageW(Control(kTabs), TCM_GETCURSEL, 0, 0), 1) << "the report tab is shown";

  // Busy (held by Pause): a second folder starts nothing.
  dialogs_.shown.clear();
  // Pause holds the second scan so the page is still busy when the shell's folder arrives.
  // Switching to tab 0 first shows that the hand-over only brings the report tab back.
  ScanFromBox(TreeTarget());
  Click(kPause);
  SendMessageW(Control(kTabs), TCM_SETCURSEL, 0, 0);
  ScanContextMenu(page_, L"C:\\windows");
  EXPECT_EQ(SendMessageW(Control(kTabs), TCM_GETCURSEL, 0, 0), 1);
  EXPECT_NE(GetWindowLongW(Control(kDetectionList), GWL_STYLE) & WS_VISIBLE, 0) << "the report tab's list is shown";
  // Resuming lets the held scan finish; its one message must be the only one, and the target box
  // must still name the tree.
  Click(kPause);
  ASSERT_TRUE(WaitForMessage());
  ASSERT_TRUE(WaitForIdle());
  Pump();
  EXPECT_EQ(dialogs_.shown.size(), 1u) << "the busy hand-over started no second run";
  EXPECT_EQ(Text(Control(kTargetBox)), TreeTarget());
}

TEST_F(ScanPageTest, SelectingATreeNodeWritesItsFolderAndTheRootWritesMyComputer) {
  HWND tree = Control(kFolderTree);
  const HTREEITEM root = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
  ASSERT_NE(root, nullptr);
  // The root's "My Computer" icon comes from the worker once the shell has answered.
  SHFILEINFOW computer{};
  PIDLIST_ABSOLUTE computerItem = nullptr;
  ASSERT_TRUE(SUCCEEDED(SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &computerItem)));
  SHGetFileInfoW(reinterpret_cast<LPCWSTR>(computerItem), 0, &computer, sizeof computer,
                 SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
  CoTaskMemFree(computerItem);
  const auto rootImage = [&] {
    TVITEMW item{};
    item.mask = TVIF_IMAGE;
    item.hItem = root;
    SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    return item.iImage;
  };
  // The icon index is compared with the system's small-icon index for the computer folder. Up to
  // 20 s are allowed because that icon arrives later.
  EXPECT_TRUE(PumpUntil([&] { return rootImage() == computer.iIcon; }, 20s)) << rootImage();
  const HTREEITEM drive = reinterpret_cast<HTREEITEM>(
      SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(root)));
  ASSERT_NE(drive, nullptr);
  wchar_t caption[128] = {};
  TVITEMW item{};
  item.mask = TVIF_TEXT;
  item.hItem = drive;
  item.pszText = caption;
  item.cchTextMax = 128;
  SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
  EXPECT_EQ(std::wstring(caption), L"Local Disk (C:)");
  SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(drive));
  // Selecting a drive writes its root with a backslash.
  EXPECT_EQ(Text(Control(kTargetBox)), L"C:\\");
  SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(drive));
  // The drive's folders are read on a worker when it is expanded, and added
  // when they come.
  HTREEITEM folder = nullptr;
  EXPECT_TRUE(PumpUntil([&] {
    folder = reinterpret_cast<HTREEITEM>(
        SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(drive)));
    return folder != nullptr;
  }));
  ASSERT_NE(folder, nullptr) << "the drive's folders are read when it is expanded";
  EXPECT_NE(SendMessageW(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(drive), TVIS_EXPANDED) & TVIS_EXPANDED, 0)
      << "the drive shows its folders";
  SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(folder));
  const std::wstring folderTarget = Text(Control(kTargetBox));
  EXPECT_EQ(folderTarget.substr(0, 3), L"C:\\");
  EXPECT_EQ(folderTarget.back(), L'\\');
  SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(root));
  // Selecting the root writes the computer's name, which Scan Now then refuses like any target
  // that is not a drive folder.
  EXPECT_EQ(Text(Control(kTargetBox)), L"My Computer");
  Click(kScanNow);
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].text, L"Path not found !");
}

class QuarantinePanelTest : public ScanPageTest {
 protected:
  QuarantinePanelTest() {
    // The panel shares the page's context and test doubles and is a child of the same host.
    panel_ = CreateQuarantinePanelWith(host_.hwnd, ctx_, {&dialogs_, &power_});
    MoveWindow(panel_, 0, 0, 700, 400, TRUE);
  }
  ~QuarantinePanelTest() override { DestroyWindow(panel_); }

  int Items() const { return static_cast<int>(SendMessageW(GetDlgItem(panel_, kQuarantineList), LVM_GETITEMCOUNT, 0, 0)); }
  void SelectItem(int index) {
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = item.stateMask;
    SendMessageW(GetDlgItem(panel_, kQuarantineList), LVM_SETITEMSTATE, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(&item));
  }

  HWND panel_ = nullptr;
};

TEST_F(QuarantinePanelTest, QuarantinedFromTheListThenRestoredAfterAskingBeforeReplacing) {
  MakeTree(1);
  ScanFromBox(TreeTarget());
  ASSERT_TRUE(WaitForMessage());
  ASSERT_TRUE(WaitForIdle());
  const fs::path file = Cell(0, 1);
  const std::string bytes = ReadText(file);
  SelectRow(0);
  // With QuarantinePanel set, the page's quarantine refreshes the panel's list itself.
  ctx_.QuarantinePanel = panel_;
  Menu(kMenuQuarantine);
  ASSERT_FALSE(fs::exists(file));
  ASSERT_EQ(Items(), 1) << "the panel was refreshed after the quarantine";
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(panel_, kRestore)));

  // A file of that name is already where the user restores to: asked, No keeps it.
  fs::create_directories(dir_ / "restore");
  test::WriteFile(dir_ / "restore" / file.filename(), "mine");
  dialogs_.folder = (dir_ / "restore").wstring();
  // The first answer confirms the restore and the second declines replacing the existing file. So
  // asked holds the folder title, the confirmation and the replace question, in that order.
  dialogs_.answers = {true, false};
  SelectItem(0);
  SendMessageW(GetDlgItem(panel_, kRestore), BM_CLICK, 0, 0);
  EXPECT_EQ(ReadText(dir_ / "restore" / file.filename()), "mine");
  EXPECT_EQ(Items(), 1);
  ASSERT_GE(dialogs_.asked.size(), 3u);
  EXPECT_EQ(dialogs_.asked[0].text, L"Select location to restore the file ..");
  EXPECT_EQ(dialogs_.asked[1].text, L"Are you sure restore this file ?");

  // Answering yes to both replaces the user's file with the quarantined bytes and empties the
  // list. Restore is disabled when no item remains.
  dialogs_.answers = {true, true};
  SendMessageW(GetDlgItem(panel_, kRestore), BM_CLICK, 0, 0);
  EXPECT_EQ(ReadText(dir_ / "restore" / file.filename()), bytes);
  EXPECT_EQ(Items(), 0);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(panel_, kRestore)));
}

TEST_F(QuarantinePanelTest, CleanSelectedAndAllSelected) {
  MakeTree(3);
  ScanFromBox(TreeTarget());
  ASSERT_TRUE(WaitForMessage());
  ASSERT_TRUE(WaitForIdle());
  for (int row = 0; row < 3; ++row) {
    SelectRow(row);
    Menu(kMenuQuarantine);
  }
  // ctx_.QuarantinePanel is not assigned in this test, so the list is refreshed directly before it
  // is counted.
  RefreshQuarantineList(panel_);
  ASSERT_EQ(Items(), 3);
  SelectItem(0);
  SendMessageW(panel_, WM_COMMAND, kMenuCleanSelected, 0);  // "Selected"
  EXPECT_EQ(Items(), 2);
  // The single queued answer is for Clean All; the final message confirms that every item was
  // removed.
  dialogs_.answers = {true};
  SelectItem(0);
  SendMessageW(panel_, WM_COMMAND, kMenuCleanAll, 0);  // "All Selected"
  EXPECT_EQ(Items(), 0);
  EXPECT_EQ(dialogs_.shown.back().text, L"All object has been cleaned.");
}

}  // namespace
}  // namespace kestro::app::scan_page
