// The update page under Wine, against a loopback HTTP server that serves a
// published update folder: out-of-date databases are replaced (or, when the
// server cuts one short, kept); a newer program is downloaded in the background
// with progress and completion, and an empty one raises the error and no offer.
#include "app/update_page/update_page.hpp"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "sigdb/database_loader.hpp"
#include "sigdb/database_writer.hpp"
#include "tests/support/own_dialog.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/update/http_test_server.hpp"
#include "update/minisign.hpp"
#include "update/publish.hpp"
#include "update/win32/installer_trust.hpp"

namespace kestro::update_page {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The installed databases carry this fixed past date, so the databases published with today's date
// count as newer.
const sigdb::Date kOldDate{std::chrono::year{2024}, std::chrono::month{1}, std::chrono::day{5}};
// Message boxes and dialogs are looked up by this title.
const std::wstring kTitle = L"KESTRO Antivirus";
// The line of 25 dashes that the page writes between sections of its info text.
const std::wstring kRule(25, L'-');

// Builds a database of kind `kind` (0 to 2) with two records whose names and data differ by tag
// and kind. For example, kind 1 with tag "new" gives "Test.new.A" with "AB121". The old and new
// sets therefore differ byte for byte and the tests can tell which one is installed. The header
// carries the tag and `date`.
std::vector<std::uint8_t> Database(int kind, const std::string& tag, sigdb::Date date) {
  const std::vector<sigdb::SignatureRecord> records = {{"Test." + tag + ".A", "AB12" + std::to_string(kind)},
                                                       {"Test." + tag + ".B", "CD34" + std::to_string(kind)}};
  return sigdb::BuildDatabase(static_cast<sigdb::DatabaseKind>(kind), {tag + " databases", date}, records)
      .bytes;
}

// Runs the window messages of this thread until `done` answers true.
bool PumpUntil(const std::function<bool()>& done,
               std::chrono::milliseconds limit = std::chrono::seconds(30)) {
  // Each round dispatches all waiting messages, checks `done`, then waits up to 20 ms for new
  // input. A last check after the deadline still counts a condition met at the very end.
  const auto end = Clock::now() + limit;
  while (Clock::now() < end) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (done()) return true;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  return done();
}

// Answers the next message box titled kTitle from another thread: records its
// text and presses `button`.
class MessageBoxAnswerer {
 public:
  // The page's message box is modal on the test's thread, so it must be answered from another
  // thread. That thread polls every 20 ms for up to 30 seconds and answers the first box it finds.
  // The answerer has to exist before the call that shows the box.
  explicit MessageBoxAnswerer(int button) {
    thread_ = std::thread([this, button] {
      const auto end = Clock::now() + std::chrono::seconds(30);
      while (!stop_ && Clock::now() < end) {
        HWND box = test::FindOwnDialog(kTitle.c_str());
        if (box != nullptr) {
          wchar_t text[512] = {};
          GetDlgItemTextW(box, 0xFFFF, text, 512);
          text_ = text;
          // Records whether the box offered both Yes and No, which tests use to check that a
          // question was asked.
          hadYesNo_ = GetDlgItem(box, IDYES) != nullptr && GetDlgItem(box, IDNO) != nullptr;
          // The click is sent with a 5-second timeout and SMTO_ABORTIFHUNG, so a box that stops
          // responding cannot hold this thread forever.
          SendMessageTimeoutW(GetDlgItem(box, button), BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, 5000, nullptr);
          answered_ = true;
          return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    });
  }
  // Stops the polling and joins, so a box that never came ends the thread without waiting out the
  // 30 seconds.
  ~MessageBoxAnswerer() {
    stop_ = true;
    thread_.join();
  }
  bool answered() const { return answered_; }
  // The text stays empty until the box has been answered.
  std::wstring text() const { return answered_ ? text_ : std::wstring(); }
  bool hadYesNo() const { return hadYesNo_; }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<bool> answered_{false};
  bool hadYesNo_ = false;
  std::wstring text_;
  std::thread thread_;
};

// Records the highest position and range the progress bar was given.
LRESULT CALLBACK WatchProgress(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                               DWORD_PTR data) {
  // `data` points at the fixture's progressSeen. The first member keeps the highest position set,
  // the second the highest upper limit of the range, which PBM_SETRANGE32 passes in lParam. Every
  // message still goes on to DefSubclassProc, so the bar keeps working.
  auto* seen = reinterpret_cast<std::pair<WPARAM, LPARAM>*>(data);
  if (message == PBM_SETPOS) seen->first = std::max(seen->first, wParam);
  if (message == PBM_SETRANGE32) seen->second = std::max(seen->second, lParam);
  return DefSubclassProc(window, message, wParam, lParam);
}

class UpdatePage : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(programFolder);
    fs::create_directories(appData);
    fs::create_directories(sources);
    // For each kind, the old database is installed in the program folder and the new one is
    // written to the sources that Publish serves.
    for (int k = 0; k < 3; ++k) {
      oldSet.push_back(Database(k, "old", kOldDate));
      newSet.push_back(Database(k, "new", sigdb::LocalToday()));
      test::WriteFile(Installed(k), oldSet.back());
      test::WriteFile(sources / ("DB_" + std::to_string(k) + "x.avn"), newSet.back());
    }
    // Without a running loopback server, no test could reach the published folder.
    ASSERT_TRUE(server.ok());
  }
  void TearDown() override {
    // The page is a child of `parent`, so destroying the frame also destroys the page.
    if (parent != nullptr) DestroyWindow(parent);
  }

  // For example, k = 2 gives Program/DB_2x.avn.
  fs::path Installed(int k) const { return programFolder / ("DB_" + std::to_string(k) + "x.avn"); }

  // The test key, which the test build holds as its publisher key.
  static update::minisign::SecretKey TestKey() {
    const auto bytes = test::ReadFile(test::SourceDir() / "tests/update/keys/test.key");
    // The key is read with an empty password. If reading fails, the EXPECT reports the error and
    // an empty key is returned, so the later publishing fails instead of the test stopping here.
    const auto read = update::minisign::ReadSecretKey(std::string(bytes.begin(), bytes.end()), "");
    EXPECT_TRUE(read.key.has_value()) << read.error;
    return read.key.value_or(update::minisign::SecretKey{});
  }

  // A signed publication of today with version 4.3 and its program file.
  void Publish(const std::string& programBytes) {
    // Version 4.3 is newer than the engineVersion 4.2 that OpenPage gives the page, so every
    // publication offers a program update.
    update::PublishRequest request;
    request.outFolder = site;
    request.version = "4.3";
    request.programFile = sources / "KESTRO-Setup.exe";
    test::WriteFile(*request.programFile, programBytes);
    for (int k = 0; k < 3; ++k)
      request.databases[static_cast<std::size_t>(k)] = sources / ("DB_" + std::to_string(k) + "x.avn");
    request.key = TestKey();
    // The publication is stamped with the current time in whole seconds since the epoch.
    request.now = std::chrono::duration_cast<std::chrono::seconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
    // An empty error string means the publication was written.
    ASSERT_EQ(update::PublishUpdate(request).error, "");
  }

  // The names in the program folder other than the three databases and the
  // serial state file.
  std::vector<std::string> OtherProgramFiles() const {
    std::vector<std::string> names;
    // The walk is recursive and the names are relative, sorted and joined with '/'. This gives
    // entries such as "Updates" and "Updates/UPDATE_43.exe" and shows any file left behind.
    for (const auto& entry : fs::recursive_directory_iterator(programFolder)) {
      const std::string name = entry.path().filename().string();
      if (name != "DB_0x.avn" && name != "DB_1x.avn" && name != "DB_2x.avn" && name != "update-serial.txt")
        names.push_back(fs::relative(entry.path(), programFolder).generic_string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // The page in a visible top-level window, with the databases dated `date`.
  void OpenPage(std::optional<sigdb::Date> date, bool connected = true, bool giveValues = true) {
    // `date` is given to the page through `values` as the installed databases' date.
    values.DatabaseVersion = "installed";
    values.DatabaseDate = date;
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"UpdatePageTestFrame";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    // The result is not checked: after the first test the class already exists, the call fails,
    // and the existing registration is used.
    RegisterClassW(&wc);
    // Visible only for screenshots: under Xvfb without a window manager, Wine
    // takes about two seconds to destroy a shown top-level window.
    const DWORD visible = std::getenv("KESTRO_SCREENSHOT_DIR") != nullptr ? WS_VISIBLE : 0;
    parent = CreateWindowExW(0, wc.lpszClassName, L"Update page test", WS_POPUP | visible, 0, 0, 640, 480,
                             nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(parent, nullptr);
    // The callback counts how often the page reports that the databases were replaced.
    UpdatePageHost host{parent, kTitle, programFolder, {}, [this] { ++replacedCalls; }};
    host.serverBase = std::wstring(L"http://127.0.0.1:") + std::to_wstring(server.port()) + L"/files/";
    host.engineVersion = L"4.2";
    // Without `values`, the page has to read the date from the installed header.
    if (giveValues) host.databaseValues = &values;
    host.appDataFolder = appData;
    // When not connected, no probe is given, and the page treats the computer as offline.
    if (connected) host.connectivityProbe = [] { return true; };
    page = CreateUpdatePage(parent, host);
    ASSERT_NE(page, nullptr);
    MoveWindow(page, 0, 0, 640, 480, TRUE);
    ShowUpdate(page);
    UpdateWindow(parent);
    // The progress bar is subclassed after the page exists, so everything the update sets on the
    // bar is recorded.
    SetWindowSubclass(GetDlgItem(page, kIdProgress), WatchProgress, 1,
                      reinterpret_cast<DWORD_PTR>(&progressSeen));
  }

  void ClickUpdateNow() {
    // Sends the same WM_COMMAND a click on the button sends. The database result is complete when
    // this returns, while the program download ends later through messages that PumpUntil
    // dispatches.
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(kIdUpdateNow, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(page, kIdUpdateNow)));
  }

  std::wstring InfoText() const {
    HWND info = GetDlgItem(page, kIdInfo);
    // One extra character leaves room for the terminator, and the string is then cut to the length
    // actually copied.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(info)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(info, text.data(), static_cast<int>(text.size()))));
    return text;
  }

  // Saves the frame as a bitmap when KESTRO_SCREENSHOT_DIR is set.
  void Screenshot(const std::string& name) const {
    const char* folder = std::getenv("KESTRO_SCREENSHOT_DIR");
    if (folder == nullptr) return;
    RECT r{};
    GetClientRect(parent, &r);
    HDC screen = GetDC(parent);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    // A 24-bit DIB with a positive height, so its rows are stored bottom-up as a bitmap file
    // expects.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), r.right, r.bottom, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    // PrintWindow draws the frame into the memory bitmap, then BitBlt copies what the window shows
    // over it.
    PrintWindow(parent, memory, 0);
    BitBlt(memory, 0, 0, r.right, r.bottom, screen, 0, 0, SRCCOPY);
    // Each row is rounded up to a multiple of 4 bytes, e.g. a width of 640 gives 1920 bytes and a
    // width of 641 gives 1924.
    const DWORD stride = static_cast<DWORD>((r.right * 3 + 3) & ~3);
    const DWORD size = stride * static_cast<DWORD>(r.bottom);
    // The pixels start right after the two headers, so the offset is the sum of their sizes.
    BITMAPFILEHEADER file{0x4D42,
                          static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + size), 0,
                          0, sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER)};
    std::ofstream out(fs::path(folder) / (name + ".bmp"), std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof file);
    out.write(reinterpret_cast<const char*>(&info.bmiHeader), sizeof info.bmiHeader);
    out.write(static_cast<const char*>(bits), size);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(parent, screen);
  }

  // The members are built in the order they are declared: every folder is built from `dir`, and
  // `server` serves `site`, which is declared before it.
  test::TempDir dir;
  fs::path programFolder = dir / "Program";
  fs::path appData = dir / "AppData";
  fs::path sources = dir / "sources";
  fs::path site = dir / "site";
  std::vector<std::vector<std::uint8_t>> oldSet;
  std::vector<std::vector<std::uint8_t>> newSet;
  test::HttpTestServer server{site};
  sigdb::DatabaseValues values;
  HWND parent = nullptr;
  HWND page = nullptr;
  int replacedCalls = 0;
  // The highest progress position and the highest range limit seen, filled by WatchProgress.
  std::pair<WPARAM, LPARAM> progressSeen{0, 0};
};

TEST_F(UpdatePage, ReplacesOutOfDateDatabases) {
  Publish("MZ setup");
  OpenPage(kOldDate);
  ClickUpdateNow();
  // All three databases are downloaded and reported in order, and the page asks for a restart.
  EXPECT_EQ(InfoText(), L"Check for update\r\n" + kRule +
                            L"\r\n"
                            L"Update found !\r\n"
                            L"Downloading database update 1 ...  SUCCESS\r\n"
                            L"Downloading database update 2 ... \r\n SUCCESS\r\n"
                            L"Downloading database update 3 ... \r\n SUCCESS\r\n"
                            L"Update complete, please restart the program to take effect !\r\n");
  for (int k = 0; k < 3; ++k)
    EXPECT_EQ(test::ReadFile(Installed(k)), newSet[static_cast<std::size_t>(k)]) << k;
  // The host is told once for the whole set, not once per database.
  EXPECT_EQ(replacedCalls, 1);
  EXPECT_FALSE(fs::exists(appData / "KESTRO.tmp"));
  Screenshot("update_page_databases");
}

TEST_F(UpdatePage, ADatabaseCutShortKeepsTheOldOnes) {
  Publish("MZ setup");
  // The third database is served with only half of its bytes.
  server.CutShort("/files/DB_2x.avn", newSet[2].size() / 2);
  OpenPage(kOldDate);
  ClickUpdateNow();
  const std::wstring text = InfoText();
  EXPECT_NE(text.find(L"Downloading database update 3 ... \r\n FAILED: "), std::wstring::npos) << text;
  EXPECT_TRUE(text.ends_with(L"Update failed, your databases were not changed !\r\n")) << text;
  // One failed download leaves all three old databases in place, and no partial or temporary file
  // remains in the program folder.
  for (int k = 0; k < 3; ++k)
    EXPECT_EQ(test::ReadFile(Installed(k)), oldSet[static_cast<std::size_t>(k)]) << k;
  EXPECT_EQ(OtherProgramFiles(), std::vector<std::string>{});
  EXPECT_EQ(replacedCalls, 0);
  Screenshot("update_page_cut_short");
}

TEST_F(UpdatePage, DownloadsANewerProgramWithProgressAndOffersIt) {
  std::string installer = "MZ";
  // An installer of about 3 MB makes the download report progress over many steps.
  for (int i = 0; installer.size() < 3 * 1024 * 1024; ++i)
    installer += "installer block " + std::to_string(i) + "\n";
  Publish(installer);
  // Today's date leaves the databases up to date, so only the program is downloaded.
  OpenPage(sigdb::LocalToday());
  ClickUpdateNow();
  const std::wstring text = InfoText();
  EXPECT_NE(text.find(L"Your all KESTRO database already up to date !\r\n" + kRule +
                      L"\r\nUpdate found !\r\nDownloading program update ...  SUCCESS\r\n" + kRule +
                      L"KESTRO Antivirus 4.3"),
            std::wstring::npos)
      << text;
  Screenshot("update_page_program_found");

  // Answering No leaves the downloaded file in place without starting it.
  MessageBoxAnswerer answer(IDNO);
  ASSERT_TRUE(PumpUntil([&] { return answer.answered() && InfoText() == L"Update complete !!\r\n"; }))
      << InfoText();
  EXPECT_EQ(answer.text(), L"Are you sure want to install new update ?");
  EXPECT_TRUE(answer.hadYesNo());
  // The file is named after version 4.3 and holds exactly the published bytes.
  EXPECT_EQ(test::ReadFile(programFolder / "Updates" / "UPDATE_43.exe"),
            std::vector<std::uint8_t>(installer.begin(), installer.end()));
  // Downloaded under a private name in its own folder, and only the verified file remains.
  EXPECT_EQ(OtherProgramFiles(), (std::vector<std::string>{"Updates", "Updates/UPDATE_43.exe"}));
  // Progress was shown in bytes, up to the whole file.
  EXPECT_EQ(progressSeen.second, static_cast<LPARAM>(installer.size()));
  // Progress moved during the download and was set back to 0 at the end.
  EXPECT_GT(progressSeen.first, 0u);
  EXPECT_EQ(SendMessageW(GetDlgItem(page, kIdProgress), PBM_GETPOS, 0, 0), 0);
}

TEST_F(UpdatePage, AnEmptyProgramFileRaisesTheErrorAndNoOffer) {
  Publish("MZ setup");
  // The program file is emptied after it was published and signed, so the server sends no bytes
  // for it.
  test::WriteFile(site / "files" / "KESTRO-Setup.exe", "");
  OpenPage(sigdb::LocalToday());
  ClickUpdateNow();
  EXPECT_NE(InfoText().find(L"Downloading program update ...  SUCCESS"), std::wstring::npos) << InfoText();
  ASSERT_TRUE(PumpUntil([&] { return InfoText().starts_with(L"Error Download ..."); })) << InfoText();
  EXPECT_EQ(InfoText(), L"Error Download ...\r\nthe server sent no data");
  // Nothing more arrives: no question, no file.
  PumpUntil([] { return false; }, std::chrono::milliseconds(500));
  EXPECT_EQ(test::FindOwnDialog(kTitle.c_str()), nullptr);
  // The Updates folder is made, but nothing is kept in it.
  EXPECT_EQ(OtherProgramFiles(), std::vector<std::string>{"Updates"});
  Screenshot("update_page_empty_program");
}

TEST_F(UpdatePage, AnUnsignedIndexChangesNothing) {
  Publish("MZ setup");
  // Without the signature of the update index, the page must refuse the whole publication before
  // it asks for any file.
  fs::remove(site / "files" / "update.txt.minisig");
  OpenPage(kOldDate);
  ClickUpdateNow();
  EXPECT_EQ(InfoText(), L"Check for update\r\n" + kRule +
                            L"\r\n"
                            L"the update is not signed by KESTRO\r\n"
                            L"Update failed, your databases were not changed !\r\n");
  for (int k = 0; k < 3; ++k)
    EXPECT_EQ(test::ReadFile(Installed(k)), oldSet[static_cast<std::size_t>(k)]) << k;
  EXPECT_EQ(OtherProgramFiles(), std::vector<std::string>{});
  EXPECT_EQ(replacedCalls, 0);
  // Not one database was asked for.
  for (const std::string& path : server.Requests()) EXPECT_EQ(path.find(".avn"), std::string::npos) << path;
}

TEST_F(UpdatePage, AnInstallerNotSignedByThePublisherIsNeitherKeptNorOffered) {
  Publish("MZ setup");
  // A signature of the same bytes, by a key this build does not hold.
  const std::string bytes = "MZ setup";
  // The file's bytes are unchanged, but the signature beside them now comes from a newly generated
  // key.
  test::WriteFile(site / "files" / "KESTRO-Setup.exe.minisig",
                  update::minisign::Sign(std::vector<std::uint8_t>(bytes.begin(), bytes.end()),
                                         update::minisign::GenerateKey(), "file:KESTRO-Setup.exe"));
  OpenPage(sigdb::LocalToday());
  ClickUpdateNow();
  EXPECT_NE(InfoText().find(L"Downloading program update ...  SUCCESS"), std::wstring::npos) << InfoText();
  ASSERT_TRUE(PumpUntil([&] { return InfoText().starts_with(L"Error Download ..."); })) << InfoText();
  // The error names the missing publisher signature, and a detail follows in parentheses.
  EXPECT_TRUE(InfoText().starts_with(L"Error Download ...\r\nthe update is not signed by KESTRO (")) << InfoText();
  PumpUntil([] { return false; }, std::chrono::milliseconds(500));
  EXPECT_EQ(test::FindOwnDialog(kTitle.c_str()), nullptr);
  EXPECT_EQ(OtherProgramFiles(), std::vector<std::string>{"Updates"});
}

TEST_F(UpdatePage, WithoutValuesFromTheHostThePageReadsTheInstalledHeader) {
  Publish("MZ setup");
  // The page reads the header of the installed DB_0x.avn, whose 2024 date makes the published
  // databases newer.
  OpenPage(sigdb::LocalToday(), true, false);  // the installed DB_0x.avn is of 2024
  ClickUpdateNow();
  EXPECT_NE(InfoText().find(L"Update found !\r\nDownloading database update 1 ...  SUCCESS"),
            std::wstring::npos)
      << InfoText();
}

TEST_F(UpdatePage, WithoutTheConnectivityLibraryTheComputerCountsAsOffline) {
  Publish("MZ setup");
  // No connectivity probe is given, so the check never reaches the server and the installed
  // databases stay as they are.
  OpenPage(kOldDate, false);
  ClickUpdateNow();
  EXPECT_EQ(InfoText(), L"Error !\r\n" + kRule + L"\r\nYour computer is not connected to Internet.\r\n");
  EXPECT_TRUE(server.Requests().empty());
  for (int k = 0; k < 3; ++k) EXPECT_EQ(test::ReadFile(Installed(k)), oldSet[static_cast<std::size_t>(k)]);
}

TEST(WebLink, OfflineShowsNotConnected) {
  // No KESTROInet.dll beside the test program: the probe reports no connection.
  MessageBoxAnswerer answer(IDOK);
  // OpenWebLink shows its message box before it returns, so the answerer constructed first is the
  // one that answers it.
  OpenWebLink(nullptr, kTitle, L"http://www.kestro-antivirus.example/p/help.html");
  EXPECT_TRUE(answer.answered());
  EXPECT_EQ(answer.text(), L"Not Connected\r\nYour computer is not connected to Internet");
}

TEST(WebLink, UpdateServerAddressComesFromTheMachineWideSettingOnly) {
  // The built-in address, used when no machine-wide value is set.
  const std::wstring builtIn = UpdateServerAddress();
  EXPECT_TRUE(builtIn.starts_with(L"https://")) << builtIn;
  const std::wstring mine = L"http://127.0.0.1:9/files/";
  // The size passed to the registry is in bytes and includes the terminating null.
  const auto bytes = static_cast<DWORD>((mine.size() + 1) * sizeof(wchar_t));
  // The user's own key is not read: any program of the user could write it.
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\KESTRO", L"UpdateServer", REG_SZ, mine.c_str(), bytes),
            ERROR_SUCCESS);
  EXPECT_EQ(UpdateServerAddress(), builtIn);
  RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Software\\KESTRO", L"UpdateServer");

  ASSERT_EQ(RegSetKeyValueW(HKEY_LOCAL_MACHINE, L"Software\\KESTRO", L"UpdateServer", REG_SZ, mine.c_str(), bytes),
            ERROR_SUCCESS);
  // The value in HKEY_LOCAL_MACHINE is used, and after it is deleted the built-in address comes
  // back.
  EXPECT_EQ(UpdateServerAddress(), mine);
  RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, L"Software\\KESTRO", L"UpdateServer");
  EXPECT_EQ(UpdateServerAddress(), builtIn);
}

// The program update's own checks with the system: its folder, and WinVerifyTrust
// for a file that carries an Authenticode signature.
TEST(ProgramUpdateTrust, TheFolderIsMadeForAdministratorsOnly) {
  // Wine keeps no descriptor on files: the descriptor handed to the creating
  // call is tested with the protected folders themselves (protected_folder_test).
  test::TempDir dir;
  const fs::path folder = dir / "Updates";
  // An empty string means the folder was made.
  EXPECT_EQ(update::win32::MakeInstallerFolder(folder), "");
  EXPECT_TRUE(fs::is_directory(folder));
  // Calling it again on the existing folder still gives an empty string.
  EXPECT_EQ(update::win32::MakeInstallerFolder(folder), "");  // again: made safe again, not refused
  test::WriteFile(dir / "Planted", "x");
  // A file at the folder's path is refused with a message that names the folder.
  EXPECT_EQ(update::win32::MakeInstallerFolder(dir / "Planted"), "the folder Planted cannot be used: a file stands in its place");
  // A folder whose parent does not exist gives an error.
  EXPECT_NE(update::win32::MakeInstallerFolder(dir / "missing" / "Updates"), "");
}

TEST(ProgramUpdateTrust, AnAuthenticodeSignatureMustVerify) {
  wchar_t self[MAX_PATH] = {};
  const fs::path folder = fs::path(std::wstring(self, GetModuleFileNameW(nullptr, self, MAX_PATH))).parent_path();
  const fs::path unsignedFile = folder / "kestro_systools_signee.exe";
  const fs::path signedFile = folder / "kestro_systools_signee_signed.exe";
  // The signed test program is only built when its signing tools are found, so without it the test
  // is skipped.
  if (!fs::exists(signedFile)) GTEST_SKIP() << "no signed test program (osslsigncode or openssl missing)";
  // No signature: the publisher's signature alone decides.
  EXPECT_EQ(update::win32::AuthenticodeProblem(unsignedFile), "");
  // A file that does not exist also gives no problem, because this check only objects to a
  // signature that is there.
  EXPECT_EQ(update::win32::AuthenticodeProblem(folder / "missing.exe"), "");
  // A sound signature (Wine accepts a self-signed one).
  EXPECT_EQ(update::win32::AuthenticodeProblem(signedFile), "");
  // The same file with one byte of its code changed after signing.
  test::TempDir dir;
  auto bytes = test::ReadFile(signedFile);
  // Checking the size keeps the changed byte inside the file.
  ASSERT_GT(bytes.size(), 0x500u);
  // Changing one byte after signing must make the signature fail to verify.
  bytes[0x480] ^= 0x5A;
  test::WriteFile(dir / "tampered.exe", bytes);
  EXPECT_TRUE(update::win32::AuthenticodeProblem(dir / "tampered.exe").starts_with("its Authenticode signature does not verify"));
}

}  // namespace
}  // namespace kestro::update_page
