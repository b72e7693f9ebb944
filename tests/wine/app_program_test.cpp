// The desktop program end to end under Wine: started from a copy of the output
// folder, driven like a user would (close requests, message-box answers) and
// judged by what it leaves: the registry, the files, its process.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/scan_page/win32/page_factory.hpp"
#include "app/win32/tray_host.hpp"
#include "tests/support/lnk_builder.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/wine/removable_drive.hpp"

namespace kestro {
namespace {

namespace fs = std::filesystem;

constexpr const wchar_t* kKeyPath = L"Software\\KESTRO";
constexpr const wchar_t* kMainClass = L"KestroMainWindow";
constexpr DWORD kStartSeconds = 90;

const wchar_t* const kProgramFiles[] = {L"KESTRO Antivirus.exe", L"KESTROEngine.dll", L"KESTROGui.dll",
                                        L"KESTROInet.dll",       L"KESTROKeyboard.dll", L"KESTROExtc.dll",
                                        L"RARExtract.dll",       L"DB_0x.avn",        L"DB_1x.avn",
                                        L"DB_2x.avn"};
const wchar_t* const kOptionNames[] = {L"Process", L"FixReg", L"CleanAll", L"Sound",  L"Archive",
                                       L"On Top",  L"Unclose", L"Hide App", L"Shell", L"Auto"};
constexpr const wchar_t* kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const wchar_t* kRunValue = L"KESTRO Antivirus";

std::optional<DWORD> ReadNumber(const wchar_t* name) {
  DWORD value = 0;
  DWORD size = sizeof(value);
  if (RegGetValueW(HKEY_CURRENT_USER, kKeyPath, name, RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  return value;
}

void WriteNumber(const wchar_t* name, DWORD value) {
  RegSetKeyValueW(HKEY_CURRENT_USER, kKeyPath, name, REG_DWORD, &value, sizeof(value));
}

// A running copy of the program.
class Program {
 public:
  Program(const fs::path& exe, const std::wstring& arguments) {
    std::wstring commandLine = L"\"" + exe.wstring() + L"\"";
    if (!arguments.empty()) commandLine += L" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    started_ = CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                              exe.parent_path().c_str(), &startup, &info_) != FALSE;
  }
  ~Program() {
    if (!started_) return;
    if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(info_.hProcess, 99);
    WaitForSingleObject(info_.hProcess, 10000);
    CloseHandle(info_.hThread);
    CloseHandle(info_.hProcess);
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  bool Started() const { return started_; }
  DWORD Id() const { return info_.dwProcessId; }
  bool Running() const { return WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT; }
  // The exit code once the process has ended within `seconds`; nothing otherwise.
  std::optional<DWORD> WaitExit(DWORD seconds) const {
    if (WaitForSingleObject(info_.hProcess, seconds * 1000) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(info_.hProcess, &code);
    return code;
  }

  // A visible top-level window of this process with that class (and title);
  // with `hiddenToo`, a hidden one as well.
  HWND WaitWindow(const wchar_t* className, const wchar_t* title, DWORD seconds,
                  bool hiddenToo = false) const {
    const ULONGLONG end = GetTickCount64() + seconds * 1000ull;
    for (;;) {
      Search search{Id(), className, title, nullptr, hiddenToo};
      EnumWindows(Find, reinterpret_cast<LPARAM>(&search));
      if (search.found != nullptr) return search.found;
      if (GetTickCount64() >= end || !Running()) return nullptr;
      Sleep(50);
    }
  }

 private:
  struct Search {
    DWORD process;
    const wchar_t* className;
    const wchar_t* title;
    HWND found;
    bool hiddenToo;
  };
  static BOOL CALLBACK Find(HWND window, LPARAM lParam) {
    auto* search = reinterpret_cast<Search*>(lParam);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t className[64] = {};
    wchar_t title[256] = {};
    GetClassNameW(window, className, 64);
    GetWindowTextW(window, title, 256);
    if (process == search->process && (search->hiddenToo || IsWindowVisible(window)) &&
        wcscmp(className, search->className) == 0 &&
        (search->title == nullptr || wcscmp(title, search->title) == 0)) {
      search->found = window;
      return FALSE;
    }
    return TRUE;
  }

  PROCESS_INFORMATION info_{};
  bool started_ = false;
};

std::wstring MessageText(HWND box) {
  wchar_t text[1024] = {};
  GetDlgItemTextW(box, 0xFFFF, text, 1024);
  return text;
}

void Answer(HWND box, int button) { SendMessageW(GetDlgItem(box, button), BM_CLICK, 0, 0); }

// A button with this caption that the user can see (its page is the one shown).
bool VisibleButton(HWND main, const wchar_t* caption) {
  struct Search {
    const wchar_t* caption;
    bool found;
  } search{caption, false};
  EnumChildWindows(
      main,
      [](HWND child, LPARAM lParam) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lParam);
        wchar_t text[128] = {};
        GetWindowTextW(child, text, 128);
        if (wcscmp(text, s->caption) == 0 && IsWindowVisible(child)) s->found = true;
        return !s->found;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const wchar_t* name : kProgramFiles) {
      std::error_code error;
      fs::copy_file(test::OutputDir() / name, folder_.path() / name, error);
      ASSERT_FALSE(error) << fs::path(name).string() << ": " << error.message();
    }
    RegDeleteTreeW(HKEY_CURRENT_USER, kKeyPath);  // a first start: no settings yet
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, kRunValue);
  }
  // "Start automatically" is on by default: the Run value the program wrote
  // must not start the test's copy at the prefix's next sign-in.
  void TearDown() override {
    RegDeleteTreeW(HKEY_CURRENT_USER, kKeyPath);
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, kRunValue);
  }

  fs::path Exe() const { return folder_.path() / L"KESTRO Antivirus.exe"; }

  test::TempDir folder_;
};

TEST_F(ProgramTest, FirstStartWritesTheDefaultsAndTheCloseFlowEndsOnlyOnYes) {
  // A companion library without a registration entry point is loaded, found
  // lacking and skipped: the start goes on.
  std::error_code error;
  fs::copy_file(folder_.path() / L"KESTROGui.dll", folder_.path() / L"COMCTL32.OCX", error);
  ASSERT_FALSE(error);

  Program program(Exe(), L"");
  ASSERT_TRUE(program.Started());
  HWND main = program.WaitWindow(kMainClass, nullptr, kStartSeconds);
  ASSERT_NE(main, nullptr) << "the main window did not appear";
  wchar_t caption[128] = {};
  GetWindowTextW(main, caption, 128);
  EXPECT_STREQ(caption, L"KESTRO Antivirus 2013");

  const DWORD defaults[] = {1, 1, 0, 1, 1, 0, 0, 0, 1, 1};
  for (std::size_t i = 0; i < std::size(kOptionNames); ++i) {
    EXPECT_EQ(ReadNumber(kOptionNames[i]), std::optional<DWORD>(defaults[i])) << fs::path(kOptionNames[i]).string();
  }

  // Scan markers as a scan leaves them.
  WriteNumber(L"MulaiScan", 1);
  WriteNumber(L"VirusDetected", 1);

  PostMessageW(main, WM_CLOSE, 0, 0);
  HWND question = program.WaitWindow(L"#32770", L"KESTRO Antivirus", 30);
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(MessageText(question), L"Are you sure want to exit ?");
  Answer(question, IDNO);
  Sleep(500);
  EXPECT_TRUE(program.Running());
  EXPECT_TRUE(IsWindowVisible(main));
  EXPECT_TRUE(ReadNumber(L"MulaiScan").has_value());

  WriteNumber(L"Sound", 7);  // the close saves the shown states over it
  PostMessageW(main, WM_CLOSE, 0, 0);
  question = program.WaitWindow(L"#32770", L"KESTRO Antivirus", 30);
  ASSERT_NE(question, nullptr);
  Answer(question, IDYES);
  EXPECT_TRUE(program.WaitExit(30).has_value()) << "the program did not end";
  EXPECT_FALSE(ReadNumber(L"MulaiScan").has_value());
  EXPECT_FALSE(ReadNumber(L"VirusDetected").has_value());
  EXPECT_EQ(ReadNumber(L"Sound"), std::optional<DWORD>(1));
}

TEST_F(ProgramTest, TheUpdateSwitchBringsTheUpdatePageForward) {
  Program program(Exe(), L"/U");
  ASSERT_TRUE(program.Started());
  HWND main = program.WaitWindow(kMainClass, nullptr, kStartSeconds);
  ASSERT_NE(main, nullptr);
  const ULONGLONG end = GetTickCount64() + 10000;
  while (!VisibleButton(main, L"&Update Now") && GetTickCount64() < end) Sleep(100);
  EXPECT_TRUE(VisibleButton(main, L"&Update Now"));
}

TEST_F(ProgramTest, AMissingDatabaseEndsTheStart) {
  fs::remove(folder_.path() / L"DB_1x.avn");
  Program program(Exe(), L"");
  ASSERT_TRUE(program.Started());
  HWND box = program.WaitWindow(L"#32770", L"KESTRO Antivirus", kStartSeconds);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(MessageText(box), L"Virus database or signature file not found !\r\nKESTRO will be terminate now ...");
  EXPECT_EQ(program.WaitWindow(kMainClass, nullptr, 0), nullptr);
  Answer(box, IDOK);
  EXPECT_EQ(program.WaitExit(30), std::optional<DWORD>(1));
  EXPECT_FALSE(ReadNumber(L"Auto").has_value());  // the main window never loaded the settings
}

TEST_F(ProgramTest, AReplacedLibraryFailsTheIntegrityCheck) {
  ASSERT_TRUE(CopyFileW((folder_.path() / L"KESTROGui.dll").c_str(), (folder_.path() / L"RARExtract.dll").c_str(), FALSE));
  Program program(Exe(), L"");
  ASSERT_TRUE(program.Started());
  HWND box = program.WaitWindow(L"#32770", L"KESTRO Antivirus", kStartSeconds);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(MessageText(box), L"File RARExtract.dll is damaged or has been replaced !!\r\nPlease reinstall KESTRO Antivirus.");
  Answer(box, IDOK);
  EXPECT_EQ(program.WaitExit(30), std::optional<DWORD>(1));
}

TEST_F(ProgramTest, ASecondStartChangesNothingAndSaysTheProgramRuns) {
  Program first(Exe(), L"");
  ASSERT_TRUE(first.Started());
  ASSERT_NE(first.WaitWindow(kMainClass, nullptr, kStartSeconds), nullptr);

  // What a second start must leave alone: the settings and the extraction folder
  // (a scan of the first copy may be using it).
  WriteNumber(L"Process", 0);
  RegDeleteKeyValueW(HKEY_CURRENT_USER, kKeyPath, L"Auto");  // a start would write the defaults again
  wchar_t windows[MAX_PATH] = {};
  GetWindowsDirectoryW(windows, MAX_PATH);
  const fs::path extract = fs::path(windows) / L"Temp" / L"KESTRO";
  fs::create_directories(extract);
  test::WriteFile(extract / "member.bin", "in use by a scan");

  Program second(Exe(), L"");
  ASSERT_TRUE(second.Started());
  HWND box = second.WaitWindow(L"#32770", L"KESTRO Antivirus", kStartSeconds);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(MessageText(box), L"Already running on your system");
  Answer(box, IDOK);
  EXPECT_TRUE(second.WaitExit(30).has_value());

  // A folder path is handed over to the running copy, which scans it: no message.
  Program third(Exe(), L"C:\\windows");
  ASSERT_TRUE(third.Started());
  EXPECT_TRUE(third.WaitExit(30).has_value());
  EXPECT_EQ(third.WaitWindow(L"#32770", nullptr, 0), nullptr);

  EXPECT_TRUE(fs::exists(extract / "member.bin"));
  EXPECT_EQ(ReadNumber(L"Process"), std::optional<DWORD>(0));
  EXPECT_FALSE(ReadNumber(L"Auto").has_value());
  EXPECT_TRUE(first.Running());
  fs::remove_all(extract);
}

}  // namespace
}  // namespace kestro

// ----- the notification area, the start at sign-in and the USB guard

namespace kestro {
namespace {

std::optional<std::wstring> RunValue() {
  wchar_t text[1024] = {};
  DWORD size = sizeof(text);
  if (RegGetValueW(HKEY_CURRENT_USER, kRunKey, kRunValue, RRF_RT_REG_SZ, nullptr, text, &size) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  return std::wstring(text);
}

// Every option stored, the defaults with some changed.
void StoreOptions(std::initializer_list<std::pair<const wchar_t*, DWORD>> changed) {
  const DWORD defaults[] = {1, 1, 0, 1, 1, 0, 0, 0, 1, 1};
  for (std::size_t i = 0; i < std::size(kOptionNames); ++i) WriteNumber(kOptionNames[i], defaults[i]);
  WriteNumber(L"USB Guard", 1);
  for (const auto& [name, value] : changed) WriteNumber(name, value);
}

bool WaitFor(DWORD seconds, const std::function<bool()>& condition) {
  const ULONGLONG end = GetTickCount64() + seconds * 1000ull;
  for (;;) {
    if (condition()) return true;
    if (GetTickCount64() >= end) return false;
    Sleep(100);
  }
}

std::wstring Title(HWND window) {
  wchar_t text[512] = {};
  GetWindowTextW(window, text, 512);
  return text;
}

// A control of the main window by its id (the pages are its children).
HWND Control(HWND main, int id) {
  struct Search {
    int id;
    HWND found;
  } search{id, nullptr};
  EnumChildWindows(
      main,
      [](HWND child, LPARAM lParam) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lParam);
        if (GetDlgCtrlID(child) == s->id) s->found = child;
        return s->found == nullptr;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

void Command(HWND window, int id) {
  PostMessageW(window, WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

TEST_F(ProgramTest, KeepOpenHidesToTheNotificationIconWhoseMenuOpensSwitchesTheGuardAndExits) {
  StoreOptions({{L"Unclose", 1}});
  Program program(Exe(), L"");
  ASSERT_TRUE(program.Started());
  HWND main = program.WaitWindow(kMainClass, nullptr, kStartSeconds);
  ASSERT_NE(main, nullptr);
  HWND tray = program.WaitWindow(app::kTrayHostClass, nullptr, 10, true);
  ASSERT_NE(tray, nullptr) << "no notification-area window";

  // "Start automatically" is on: the Run value starts this copy hidden.
  const auto run = RunValue();
  ASSERT_TRUE(run.has_value());
  EXPECT_EQ(run->front(), L'"');
  EXPECT_TRUE(run->ends_with(L"\\KESTRO Antivirus.exe\" /tray")) << fs::path(*run).string();

  // The close box hides the window; nothing is asked and the program runs on.
  WriteNumber(L"MulaiScan", 1);
  PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_TRUE(WaitFor(10, [&] { return !IsWindowVisible(main); })) << "the close box did not hide the window";
  Sleep(500);
  EXPECT_TRUE(program.Running());
  EXPECT_EQ(program.WaitWindow(L"#32770", nullptr, 0), nullptr);
  EXPECT_TRUE(ReadNumber(L"MulaiScan").has_value());

  // The icon's menu: Open brings it back; a click on the icon does too.
  Command(tray, app::kTrayOpen);
  EXPECT_TRUE(WaitFor(10, [&] { return IsWindowVisible(main) != FALSE; }));
  PostMessageW(main, WM_CLOSE, 0, 0);
  ASSERT_TRUE(WaitFor(10, [&] { return !IsWindowVisible(main); }));
  PostMessageW(tray, app::kTrayCallbackMessage, 1, WM_LBUTTONDBLCLK);
  EXPECT_TRUE(WaitFor(10, [&] { return IsWindowVisible(main) != FALSE; }));

  // The guard switched from the menu is kept at once, both ways.
  Command(tray, app::kTrayGuard);
  EXPECT_TRUE(WaitFor(10, [] { return ReadNumber(L"USB Guard") == std::optional<DWORD>(0); }));
  Command(tray, app::kTrayGuard);
  EXPECT_TRUE(WaitFor(10, [] { return ReadNumber(L"USB Guard") == std::optional<DWORD>(1); }));

  // Exit asks as the close box used to, also while the window is hidden, and
  // ends the program on Yes.
  PostMessageW(main, WM_CLOSE, 0, 0);
  ASSERT_TRUE(WaitFor(10, [&] { return !IsWindowVisible(main); }));
  Command(tray, app::kTrayExit);
  HWND question = program.WaitWindow(L"#32770", L"KESTRO Antivirus", 30);
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(MessageText(question), L"Are you sure want to exit ?");
  Answer(question, IDYES);
  EXPECT_TRUE(program.WaitExit(30).has_value());
  EXPECT_FALSE(ReadNumber(L"MulaiScan").has_value());
}

TEST_F(ProgramTest, StartedAtSignInItLoadsUnseenAndWaitsInTheNotificationArea) {
  // "Start automatically" off: a Run value left from before goes.
  StoreOptions({{L"Auto", 0}});
  const std::wstring stale = L"\"C:\\old\\KESTRO Antivirus.exe\" /tray";
  RegSetKeyValueW(HKEY_CURRENT_USER, kRunKey, kRunValue, REG_SZ, stale.c_str(),
                  static_cast<DWORD>((stale.size() + 1) * sizeof(wchar_t)));

  Program program(Exe(), L"/tray");
  ASSERT_TRUE(program.Started());
  HWND main = program.WaitWindow(kMainClass, nullptr, kStartSeconds, true);
  ASSERT_NE(main, nullptr);
  // The splash loads unseen and closes; the main window stays hidden.
  ASSERT_NE(program.WaitWindow(L"KestroSplashWindow", nullptr, kStartSeconds, true), nullptr);
  bool splashSeen = false;
  EXPECT_TRUE(WaitFor(kStartSeconds, [&] {
    splashSeen = splashSeen || program.WaitWindow(L"KestroSplashWindow", nullptr, 0) != nullptr;
    return program.WaitWindow(L"KestroSplashWindow", nullptr, 0, true) == nullptr;
  })) << "the loading did not end";
  EXPECT_FALSE(splashSeen);
  Sleep(1000);
  EXPECT_FALSE(IsWindowVisible(main));
  EXPECT_TRUE(program.Running());
  EXPECT_FALSE(RunValue().has_value());

  // A second copy started at sign-in ends without a word.
  Program second(Exe(), L"/tray");
  ASSERT_TRUE(second.Started());
  EXPECT_TRUE(second.WaitExit(30).has_value());
  EXPECT_EQ(program.WaitWindow(L"#32770", nullptr, 0), nullptr);
  EXPECT_EQ(second.WaitWindow(L"#32770", nullptr, 0), nullptr);

  HWND tray = program.WaitWindow(app::kTrayHostClass, nullptr, 10, true);
  ASSERT_NE(tray, nullptr);
  Command(tray, app::kTrayOpen);
  EXPECT_TRUE(WaitFor(10, [&] { return IsWindowVisible(main) != FALSE; }));
}

TEST_F(ProgramTest, HideWhileScanningHidesTheWindowAndTellsTheResultInABalloon) {
  StoreOptions({{L"Hide App", 1}, {L"Process", 0}});
  test::TempDir target;
  test::WriteFile(target.path() / "letter.txt", "nothing to find here");
  Program program(Exe(), L"");
  ASSERT_TRUE(program.Started());
  HWND main = program.WaitWindow(kMainClass, nullptr, kStartSeconds);
  ASSERT_NE(main, nullptr);
  HWND tray = program.WaitWindow(app::kTrayHostClass, nullptr, 10, true);
  ASSERT_NE(tray, nullptr);

  // A scan handed to the window (as from Explorer's menu) hides it; its result
  // comes in a balloon, not in a message box.
  std::wstring folder = target.path().wstring();
  if (folder.back() != L'\\') folder.push_back(L'\\');
  Program handOver(Exe(), folder);
  ASSERT_TRUE(handOver.Started());
  ASSERT_TRUE(handOver.WaitExit(30).has_value());
  const std::wstring result = L"Scan of " + folder + L" finished: no threats found";
  EXPECT_TRUE(WaitFor(30, [&] { return Title(tray) == result; })) << fs::path(Title(tray)).string();
  EXPECT_FALSE(IsWindowVisible(main));
  EXPECT_EQ(program.WaitWindow(L"#32770", nullptr, 2), nullptr) << "the result came in a message box";

  // A click on the balloon opens the scan page.
  PostMessageW(tray, app::kTrayCallbackMessage, 1, WM_USER + 5);
  EXPECT_TRUE(WaitFor(10, [&] { return IsWindowVisible(main) != FALSE; }));
  EXPECT_TRUE(WaitFor(10, [&] { return IsWindowVisible(Control(main, app::scan_page::kStop)) != FALSE; }));
}

std::string Contents(const fs::path& path) {
  const auto bytes = test::ReadFile(path);
  return std::string(bytes.begin(), bytes.end());
}

std::string LogText(const fs::path& programFolder) {
  std::error_code error;
  if (!fs::exists(programFolder / L"Log" / L"kestro.log", error)) return {};
  return Contents(programFolder / L"Log" / L"kestro.log");
}

bool Hidden(const fs::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
}

// Answers every message box of the program with OK (or Yes) for `seconds`.
void AnswerBoxes(const Program& program, DWORD seconds) {
  const ULONGLONG end = GetTickCount64() + seconds * 1000ull;
  while (GetTickCount64() < end) {
    if (HWND box = program.WaitWindow(L"#32770", nullptr, 0)) {
      if (GetDlgItem(box, IDOK) != nullptr)
        Answer(box, IDOK);
      else if (GetDlgItem(box, IDYES) != nullptr)
        Answer(box, IDYES);
    }
    Sleep(100);
  }
}

TEST_F(ProgramTest, AUsbDriveThatArrivesIsCheckedAfterTheRunningScanAndItsHiddenFilesRestored) {
  StoreOptions({{L"Process", 0}});
  // The stick as a shortcut worm leaves it: the user's files in a folder whose
  // name is one no-break space, hidden; a shortcut named like it that starts
  // the worm (its target is gone, which the scan detects); an autorun file.
  test::TempDir stick;
  const fs::path hiding = stick.path() / fs::path(L"\u00A0");
  fs::create_directory(hiding);
  test::WriteFile(hiding / "thesis.doc", "the thesis, chapter one");
  fs::create_directory(hiding / "Photos");
  test::WriteFile(hiding / "Photos" / "beach.jpg", "jpeg bytes");
  ASSERT_TRUE(SetFileAttributesW(hiding.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  test::LnkFile lnk;
  lnk.localBasePath = "C:\\kestro-missing\\worm.exe";
  test::WriteFile(stick.path() / fs::path(L"\u00A0.lnk"), lnk.Build());
  test::WriteFile(stick.path() / "autorun.inf", "[autorun]\r\nopen=kestro-missing.exe\r\n");
  // A second, clean stick.
  test::TempDir clean;
  test::WriteFile(clean.path() / "notes.txt", "shopping list");

  Program program(Exe(), L"");
  ASSERT_TRUE(program.Started());
  HWND main = program.WaitWindow(kMainClass, nullptr, kStartSeconds);
  ASSERT_NE(main, nullptr);
  HWND tray = program.WaitWindow(app::kTrayHostClass, nullptr, 10, true);
  ASSERT_NE(tray, nullptr);

  // A long scan runs (held by Pause) when the stick arrives: it waits.
  Program handOver(Exe(), L"C:\\windows");
  ASSERT_TRUE(handOver.Started());
  ASSERT_TRUE(handOver.WaitExit(30).has_value());
  HWND pause = Control(main, app::scan_page::kPause);
  ASSERT_NE(pause, nullptr);
  ASSERT_TRUE(WaitFor(10, [&] { return IsWindowEnabled(pause) != FALSE; })) << "the scan did not start";
  SendMessageW(pause, BM_CLICK, 0, 0);

  const wchar_t letter = test::FreeDriveLetter(L'R');  // Q: belongs to the drive repair's test
  ASSERT_NE(letter, 0);
  test::RemovableDrive drive(letter, stick.path());
  ASSERT_TRUE(drive.Defined()) << "the mount manager did not define the drive";
  ASSERT_EQ(GetDriveTypeW(drive.Root().c_str()), static_cast<UINT>(DRIVE_REMOVABLE));
  const std::string header = "Scanning in    :  " + drive.Root().string();
  Sleep(5000);
  EXPECT_EQ(Title(tray), L"") << "a drive was checked during the scan";
  EXPECT_EQ(LogText(folder_.path()).find(header), std::string::npos);

  // The scan ends (resumed, then stopped; its message answered): the stick is next.
  SendMessageW(pause, BM_CLICK, 0, 0);
  SendMessageW(Control(main, app::scan_page::kStop), BM_CLICK, 0, 0);
  const std::wstring checking = L"Checking USB drive " + std::wstring(1, letter) + L": ...";
  const std::wstring found = L"1 threat found on " + std::wstring(1, letter) + L":";
  bool checked = false;
  const ULONGLONG end = GetTickCount64() + 30000;
  while (!checked && GetTickCount64() < end) {
    AnswerBoxes(program, 1);
    checked = Title(tray).starts_with(found);
  }
  ASSERT_TRUE(checked) << "the stick was not checked after the scan: " << fs::path(Title(tray)).string();
  EXPECT_TRUE(Title(tray).ends_with(L"\nFiles hidden by a worm: click here to restore them."));
  EXPECT_NE(LogText(folder_.path()).find(header), std::string::npos);
  EXPECT_EQ(program.WaitWindow(L"#32770", nullptr, 0), nullptr) << "a drive's result came in a message box";

  // "Restore hidden files" on the scan page: the documents are back at the
  // root, unchanged and visible; the shortcut is gone; the autorun file, not
  // detected as a shortcut, stays.
  HWND restore = Control(main, app::scan_page::kRestoreHidden);
  ASSERT_NE(restore, nullptr);
  ASSERT_TRUE(IsWindowEnabled(restore));
  SendMessageW(restore, BM_CLICK, 0, 0);
  const fs::path root = drive.Root();
  EXPECT_EQ(Contents(root / "thesis.doc"), "the thesis, chapter one");
  EXPECT_EQ(Contents(root / "Photos" / "beach.jpg"), "jpeg bytes");
  EXPECT_FALSE(Hidden(root / "thesis.doc"));
  EXPECT_FALSE(Hidden(root / "Photos"));
  EXPECT_FALSE(fs::exists(root / fs::path(L"\u00A0.lnk")));
  EXPECT_FALSE(fs::exists(root / fs::path(L"\u00A0")));
  EXPECT_TRUE(fs::exists(root / "autorun.inf"));
  EXPECT_FALSE(IsWindowEnabled(restore));

  // With no scan running, a stick is checked within ten seconds of arriving.
  const wchar_t second = test::FreeDriveLetter(letter);
  ASSERT_NE(second, 0);
  test::RemovableDrive cleanDrive(second, clean.path());
  ASSERT_TRUE(cleanDrive.Defined());
  const std::wstring isClean = std::wstring(1, second) + L": is clean";
  EXPECT_TRUE(WaitFor(10, [&] { return Title(tray) == isClean; })) << fs::path(Title(tray)).string();
  EXPECT_NE(LogText(folder_.path()).find("Scanning in    :  " + cleanDrive.Root().string()),
            std::string::npos);

  // A click on the result opens the scan page.
  PostMessageW(tray, app::kTrayCallbackMessage, 1, WM_USER + 5);
  EXPECT_TRUE(WaitFor(10, [&] { return IsWindowVisible(Control(main, app::scan_page::kStop)) != FALSE; }));
}

}  // namespace
}  // namespace kestro
