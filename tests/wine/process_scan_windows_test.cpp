// The running-process scan on Windows: a harmless test program, listed in a
// test database by its sampled checksum, runs as two processes from two
// folders. The walk goes over the real Tool Help list; the question is a real
// message box, read and answered from another thread as a user would.
#include <gtest/gtest.h>
// clang-format off
#include <windows.h>
#include <tlhelp32.h>
// clang-format on

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "checks/extension_list.hpp"
#include "icon/icon_check.hpp"
#include "io/sampled_checksum.hpp"
#include "log/scan_log.hpp"
#include "platform/messages.hpp"
#include "platform/processes.hpp"
#include "platform/system_folders.hpp"
#include "scan/process_scan.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/own_dialog.hpp"
#include "tests/support/temp_dir.hpp"

namespace kestro::test {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kName = "Test.Process.Sleeper";
constexpr const wchar_t* kTitle = L"KESTRO Antivirus";
// A name no other test's processes carry.
constexpr const char* kProbeName = "kestro-procscan-probe.exe";

// Lowers each wide character on its own with towlower, so that paths reported by the system and
// paths built here compare without regard to case.
std::wstring Lower(std::wstring text) {
  for (auto& c : text) c = static_cast<wchar_t>(towlower(c));
  return text;
}

// The cast to unsigned char keeps bytes above 0x7F, as in UTF-8 path text, from reaching
// std::tolower as negative values, which it does not accept.
std::string LowerText(std::string text) {
  for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The suspend count of every thread of a process, in thread-id order.
std::map<DWORD, DWORD> SuspendCounts(DWORD processId) {
  std::map<DWORD, DWORD> counts;
  // A thread snapshot holds the threads of every process on the machine, so each entry is filtered
  // by its owning process id below.
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID != processId) continue;
    HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME, FALSE, entry.th32ThreadID);
    if (thread == nullptr) continue;
    // SuspendThread returns the count from before its own increment, and the ResumeThread right
    // after takes that increment back, so reading a count leaves the thread as it was; a thread
    // that cannot be opened is left out of the map.
    const DWORD previous = SuspendThread(thread);
    ResumeThread(thread);
    CloseHandle(thread);
    counts[entry.th32ThreadID] = previous;
  }
  CloseHandle(snapshot);
  return counts;
}

// The scan looks up the checksums of 32-bit images only, and this machine runs
// no 32-bit code: the 64-bit test program is marked as made for a 32-bit
// machine (a flag of its file header that the loader does not look at).
void MarkFor32BitMachine(const fs::path& program) {
  std::vector<std::uint8_t> bytes = ReadFile(program);
  ASSERT_GT(bytes.size(), 0x40u);
  // The 32-bit little-endian value stored at offset 0x3C is the file offset of the PE header.
  const std::uint32_t header = bytes[0x3C] | (bytes[0x3D] << 8) | (bytes[0x3E] << 16) |
                               (static_cast<std::uint32_t>(bytes[0x3F]) << 24);
  // Characteristics follows the 4-byte signature and the 18 bytes of file header fields before it;
  // for example, a header at 0x80 puts it at 0x96, and its high byte at 0x97 takes the flag.
  const std::size_t characteristics = header + 4 + 18;
  ASSERT_LT(characteristics + 1, bytes.size());
  bytes[characteristics + 1] |= 0x01;  // IMAGE_FILE_32BIT_MACHINE (0x0100)
  WriteFile(program, bytes);
}

// The real process list, limited to the processes whose executable lies in one
// folder, so that programs of tests running beside this one are left alone.
class ProcessesUnder final : public platform::ProcessList {
 public:
  // The folder is lowered once here, and each entry's executable, lowered on every visit, must
  // start with it.
  explicit ProcessesUnder(const fs::path& folder) : prefix_(Lower(folder.wstring())) {}
  void ForEachProcess(const std::function<void(const platform::ProcessEntry&)>& visit) override {
    platform::NativeProcessList().ForEachProcess([&](const platform::ProcessEntry& entry) {
      // The executable arrives as UTF-8 text, so it becomes a path through u8string before the
      // wide, lowered comparison.
      if (Lower(fs::path(std::u8string(entry.executable.begin(), entry.executable.end())).wstring())
              .rfind(prefix_, 0) == 0) {
        visit(entry);
      }
    });
  }

 private:
  std::wstring prefix_;
};

struct SeenQuestion {
  std::wstring text;
  std::wstring first;
  std::wstring second;
  // The window that owns the box, compared in the tests with the fixture's splash window.
  HWND owner = nullptr;
  std::map<DWORD, DWORD> countsWhileAsked;  // the asked process's threads
};

// Finds each message box titled "KESTRO Antivirus" of this process, reads it and
// presses one of its two buttons, until stopped.
class Clicker {
 public:
  // `choose`, when given, picks the button for each question's text instead.
  Clicker(int button, std::function<DWORD(const std::wstring&)> processOf,
          std::function<int(const std::wstring&)> choose = nullptr)
      : button_(button),
        processOf_(std::move(processOf)),
        choose_(std::move(choose)),
        thread_([this] { Run(); }) {}
  // Stops the loop and waits for it; the flag is read only between boxes, so a box being answered
  // is finished first.
  ~Clicker() {
    stop_ = true;
    thread_.join();
  }
  // Returns a copy taken under the lock, because the clicking thread may still be appending.
  std::vector<SeenQuestion> Seen() {
    std::lock_guard lock(mutex_);
    return seen_;
  }

 private:
  void Run() {
    const char* hold = std::getenv("KESTRO_QUESTION_HOLD_MS");  // time to photograph the box
    while (!stop_) {
      // Polls every 20 ms until a visible box with the title exists in this process.
      HWND box = test::FindOwnDialog(kTitle);
      if (box == nullptr || !IsWindowVisible(box)) {
        std::this_thread::sleep_for(20ms);
        continue;
      }
      std::this_thread::sleep_for(100ms);  // the hook relabels on activation
      SeenQuestion q;
      wchar_t buffer[1024] = {};
      // Reads the message and both button captions; after relabelling, the captions are no longer
      // the plain Yes and No.
      GetDlgItemTextW(box, 0xFFFF, buffer, 1024);
      q.text = buffer;
      GetDlgItemTextW(box, IDYES, buffer, 1024);
      q.first = buffer;
      GetDlgItemTextW(box, IDNO, buffer, 1024);
      q.second = buffer;
      q.owner = GetWindow(box, GW_OWNER);
      if (processOf_) {
        const DWORD id = processOf_(q.text);
        // Counts taken while the box is still open show whether the named process is frozen during
        // the question; an id of 0 means the text named no PID, and no counts are taken.
        if (id != 0) q.countsWhileAsked = SuspendCounts(id);
      }
      {
        std::lock_guard lock(mutex_);
        seen_.push_back(q);
      }
      // With KESTRO_QUESTION_HOLD_MS set, the box stays open that many milliseconds before it is
      // answered.
      if (hold != nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(hold)));
      // When choose_ is set, it picks the button from the question's text in place of button_.
      SendMessageW(GetDlgItem(box, choose_ ? choose_(q.text) : button_), BM_CLICK, 0, 0);
      // Waits up to 250 × 20 ms = 5 s for the box to close, so the same box is not read and
      // recorded a second time.
      for (int i = 0; i < 250 && IsWindow(box); ++i) std::this_thread::sleep_for(20ms);
    }
  }

  int button_;
  std::function<DWORD(const std::wstring&)> processOf_;
  std::function<int(const std::wstring&)> choose_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<SeenQuestion> seen_;
  // Declared last, so every other member is built before the constructor starts the thread that
  // runs Run.
  std::thread thread_;
};

// Recorders for the scan's outlets: rows keeps every record, plays counts sounds, Delete removes
// nothing, and the clock always answers "now".
class ListRows final : public scan::DetectionList {
 public:
  void Append(scan::DetectionRecord record) override { rows.push_back(std::move(record)); }
  std::vector<scan::DetectionRecord> rows;
};
class NoSound final : public scan::DetectionSound {
 public:
  void PlayDetected() override { ++plays; }
  int plays = 0;
};
class KeepFiles final : public scan::DetectedFileDeleter {
 public:
  void Delete(const fs::path&) override {}
};
class LogLines final : public scan::DetectionLog {
 public:
  explicit LogLines(const log::ScanLog& log) : log_(log) {}
  void WriteLine(std::string_view line) override { log_.WriteLine(line); }

 private:
  const log::ScanLog& log_;
};
class FixedClock final : public scan::DetectionClock {
 public:
  std::string NowText() const override { return "now"; }
};
class NoTargets final : public checks::TargetExistence {
 public:
  // Every target is reported as Unknown, whatever text is asked about.
  platform::PathExistence Exists(std::string_view) const override { return platform::PathExistence::Unknown; }
};
class FixedGuard final : public scan::ProcessGuardSetting {
 public:
  bool IsOn() const override { return on; }
  bool on = true;
};
class Shown final : public scan::ProcessScanObserver {
 public:
  // Names are kept in visiting order, and listShown counts ProcessBlocked calls.
  void ProcessVisited(std::string_view name) override { names.emplace_back(name); }
  void ProcessBlocked() override { ++listShown; }
  std::vector<std::string> names;
  int listShown = 0;
};

class ProcessScanWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both copies come from the same program and get the same marking, so they stay
    // byte-identical, and the checksum of the first, added below, matches the second as well.
    const fs::path program = OwnProgramFolder() / ProgramFileName("kestro-test-sleeper");
    for (const char* folder : {"one", "two"}) {
      fs::create_directories(dir / folder);
      const fs::path copy = dir / folder / kProbeName;
      ASSERT_TRUE(CopyFileW(program.c_str(), copy.c_str(), FALSE));
      MarkFor32BitMachine(copy);
      copies.push_back(copy);
    }
    lists.fileChecksums.Append(kName, checks::SampledFileChecksum(copies[0]));
    for (const fs::path& copy : copies) {
      running.emplace_back(copy, std::vector<std::string>{"60", "--letters"});
      ASSERT_TRUE(running.back().Started());
    }
    // Each copy is ready once it has its three threads.
    for (const ChildProcess& child : running) {
      const auto until = std::chrono::steady_clock::now() + 10s;
      // Polls every 20 ms for up to 10 s until three threads appear, then stores their counts as
      // the baseline the tests compare against.
      while (SuspendCounts(child.Id()).size() < 3 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(20ms);
      }
      before.push_back(SuspendCounts(child.Id()));
      ASSERT_EQ(before.back().size(), 3u);
    }
    fs::create_directories(dir / "program");
    // The log is written under dir/"program", created just above.
    log.StartLog();
    // A visible popup window that owns the questions; each box's owner is compared with it.
    owner = CreateWindowExW(0, L"STATIC", L"splash", WS_POPUP | WS_VISIBLE, 10, 10, 200, 100, nullptr,
                            nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    if (owner != nullptr) DestroyWindow(owner);
  }

  // The process id a question names.
  DWORD ProcessOf(const std::wstring& text) const {
    // The label and its spaces take 14 characters, so the number begins right after them; wcstoul
    // reads decimal digits, and text without the label gives 0.
    const std::size_t at = text.find(L"PID         : ");
    return at == std::wstring::npos ? 0
                                    : static_cast<DWORD>(std::wcstoul(text.c_str() + at + 14, nullptr, 10));
  }

  scan::ProcessWalkCounts Walk() {
    // Each walk builds a fresh question, check and process list, and only processes whose
    // executable lies under dir are visited.
    platform::NativeTwoButtonQuestion question(owner);
    scan::ProcessCheckContext context{file,
                                      guard,
                                      platform::NativeProcessFreezer(),
                                      question,
                                      platform::NativeProcessTerminator(),
                                      shown,
                                      "KESTRO Antivirus"};
    scan::ProcessCheck check(context);
    ProcessesUnder processes(dir.path());
    scan::ScanLogProcessLines processLines(&log);
    scan::ProcessWalkContext walk{processes, platform::WindowsFolder(), shown, processLines};
    // processLines writes each visited path to the log, where the Allow test looks for it as "->
    // path".
    return scan::WalkProcesses(walk, &check);
  }

  std::string LogText() const {
    const auto bytes = ReadFile(log.LogFile());
    return std::string(bytes.begin(), bytes.end());
  }

  // Members are built in declaration order, so dir, lists and the outlets already exist when log,
  // logLines and file take references to them.
  TempDir dir;
  std::vector<fs::path> copies;
  std::vector<ChildProcess> running;
  std::vector<std::map<DWORD, DWORD>> before;
  sigdb::SignatureLists lists;
  checks::NoIconCheck icon;
  NoTargets targets;
  ListRows rows;
  NoSound sound;
  KeepFiles keep;
  log::ScanLog log{dir / "program", {"KESTRO Antivirus", "4.2"}};
  LogLines logLines{log};
  scan::SamePathForm longPaths;
  FixedClock clock;
  std::uint32_t detectionCount = 0;
  // Joins the file check with its outlets; detectionCount is held by reference and rises with each
  // blocked file.
  scan::ScanOneFileContext file{scan::FileCheckContext{lists, icon, targets},
                                rows,
                                sound,
                                keep,
                                logLines,
                                longPaths,
                                clock,
                                detectionCount,
                                true,
                                false};
  FixedGuard guard;
  Shown shown;
  HWND owner = nullptr;
};

TEST_F(ProcessScanWindows, ListReportsEachProcessWithItsExecutable) {
  // Maps every process id to its executable over the whole list, with no folder filter.
  std::map<DWORD, std::string> seen;
  platform::NativeProcessList().ForEachProcess(
      [&](const platform::ProcessEntry& entry) { seen[entry.id] = entry.executable; });
  for (std::size_t i = 0; i < running.size(); ++i) {
    ASSERT_TRUE(seen.count(running[i].Id()));
    EXPECT_EQ(
        Lower(fs::path(std::u8string(seen[running[i].Id()].begin(), seen[running[i].Id()].end())).wstring()),
        Lower(copies[i].wstring()));
  }
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  // The test's own process must appear too, with the same path that GetModuleFileNameW gives.
  const std::string& own = seen[GetCurrentProcessId()];
  EXPECT_EQ(Lower(fs::path(std::u8string(own.begin(), own.end())).wstring()), Lower(self));
}

TEST_F(ProcessScanWindows, AllowResumesEveryThreadAndAddsNoRecord) {
  std::vector<SeenQuestion> questions;
  {
    // IDYES, which reads Allow after relabelling, answers every question, and the thread counts of
    // the named process are taken while it is asked.
    Clicker clicker(IDYES, [this](const std::wstring& text) { return ProcessOf(text); });
    Walk();
    questions = clicker.Seen();
  }
  // One question per process, each with the exact text and relabelled buttons.
  ASSERT_EQ(questions.size(), 2u);
  for (std::size_t i = 0; i < questions.size(); ++i) {
    const SeenQuestion& q = questions[i];
    const DWORD id = ProcessOf(q.text);
    EXPECT_EQ(
        q.text,
        L"Potentially unwanted program has been detected !\r\n\r\nName    : kestro-procscan-probe.exe\r\n"
        L"PID         : " +
            std::to_wstring(id) + L"\r\n\r\nAre you sure want to allow this program ?");
    EXPECT_EQ(q.first, L"Allow");
    EXPECT_EQ(q.second, L"Block");
    EXPECT_EQ(q.owner, owner);
    // Frozen while asked: every thread one more than before.
    const std::size_t which = id == running[0].Id() ? 0 : 1;
    ASSERT_EQ(q.countsWhileAsked.size(), 3u);
    for (const auto& [thread, count] : before[which]) EXPECT_EQ(q.countsWhileAsked.at(thread), count + 1);
  }
  // Thawed: every count as it was (the program's own suspended thread stays so).
  for (std::size_t i = 0; i < running.size(); ++i) {
    // After the walk each process has its baseline counts back and is still running.
    EXPECT_EQ(SuspendCounts(running[i].Id()), before[i]);
    EXPECT_FALSE(running[i].WaitForExit(0));
  }
  EXPECT_TRUE(rows.rows.empty());
  EXPECT_EQ(detectionCount, 0u);
  // Both were shown and logged.
  EXPECT_EQ(shown.names, (std::vector<std::string>{kProbeName, kProbeName}));
  const std::string text = LowerText(LogText());
  for (const fs::path& copy : copies) {
    // Both sides are lowered, so the log may give the path in any case.
    EXPECT_NE(text.find(LowerText("-> " + checks::PathUtf8(copy) + "\r\n")), std::string::npos) << text;
  }
  // The hook is gone: a later box on this thread keeps its own captions.
  Clicker reader(IDNO, nullptr);
  EXPECT_EQ(MessageBoxW(nullptr, L"plain", kTitle, MB_YESNO), IDNO);
  const auto plain = reader.Seen();
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_NE(plain[0].first, L"Allow");
  EXPECT_NE(plain[0].second, L"Block");
}

TEST_F(ProcessScanWindows, BlockRecordsLogsAndEndsTheProcessesOfEachBlockedFile) {
  // A second process of the first copy: ended with the first, never asked about.
  running.emplace_back(copies[0], std::vector<std::string>{"60"});
  ASSERT_TRUE(running.back().Started());
  std::vector<SeenQuestion> questions;
  {
    Clicker clicker(IDNO, nullptr);
    Walk();
    questions = clicker.Seen();
  }
  // One question per file: the copy in the other folder is a program of its
  // own, asked about and blocked on its own.
  EXPECT_EQ(questions.size(), 2u);
  // All three processes, the extra one included, must end within 10 s.
  for (ChildProcess& child : running) EXPECT_TRUE(child.WaitForExit(10000));
  ASSERT_EQ(rows.rows.size(), 2u);
  std::set<std::wstring> blocked;
  for (const scan::DetectionRecord& row : rows.rows) {
    EXPECT_EQ(row.infection, kName);
    EXPECT_EQ(row.packer, "Inno Setup");
    EXPECT_EQ(Lower(fs::path(std::u8string(row.location.begin(), row.location.end())).wstring()),
              Lower(row.tag.wstring()));
    blocked.insert(Lower(row.tag.wstring()));
    // Each log line holds the infection name, five spaces, the location and CRLF.
    EXPECT_NE(LogText().find(std::string(kName) + std::string(5, ' ') + row.location + "\r\n"),
              std::string::npos)
        << LogText();
  }
  EXPECT_EQ(blocked, (std::set<std::wstring>{Lower(copies[0].wstring()), Lower(copies[1].wstring())}));
  EXPECT_EQ(detectionCount, 2u);
  // Blocking here plays no sound, and ProcessBlocked is reported once for each blocked file.
  EXPECT_EQ(sound.plays, 0);
  EXPECT_EQ(shown.listShown, 2);
}

// Blocking one copy leaves a copy of the same name in another folder running.
TEST_F(ProcessScanWindows, BlockingOneCopyLeavesTheOtherFolderAlone) {
  std::vector<SeenQuestion> questions;
  {
    // Block the first copy's process, allow the other's.
    const DWORD first = running[0].Id();
    Clicker clicker(IDYES, nullptr,
                    [first, this](const std::wstring& text) { return ProcessOf(text) == first ? IDNO : IDYES; });
    Walk();
    questions = clicker.Seen();
  }
  EXPECT_EQ(questions.size(), 2u);
  EXPECT_TRUE(running[0].WaitForExit(10000));
  // The allowed process is still running after 200 ms, and its counts are back at the baseline.
  EXPECT_FALSE(running[1].WaitForExit(200));
  EXPECT_EQ(SuspendCounts(running[1].Id()), before[1]);
  ASSERT_EQ(rows.rows.size(), 1u);
  EXPECT_EQ(Lower(rows.rows[0].tag.wstring()), Lower(copies[0].wstring()));
}

TEST_F(ProcessScanWindows, GuardOffNeitherAsksNorStops) {
  guard.on = false;
  std::vector<SeenQuestion> questions;
  {
    Clicker clicker(IDYES, nullptr);
    // With the guard off, both processes are still walked with a path, yet no box appears.
    const scan::ProcessWalkCounts counts = Walk();
    EXPECT_EQ(counts.withPath, 2u);
    questions = clicker.Seen();
  }
  EXPECT_TRUE(questions.empty());
  EXPECT_TRUE(rows.rows.empty());
  for (std::size_t i = 0; i < running.size(); ++i) {
    EXPECT_EQ(SuspendCounts(running[i].Id()), before[i]);
    EXPECT_FALSE(running[i].WaitForExit(0));
  }
}

TEST_F(ProcessScanWindows, FreezerLeavesTheCallerAndUnfrozenProcessesAlone) {
  // Freezing the caller's own process is refused, and unfreezing a process that was never frozen
  // reports false and changes no count.
  EXPECT_FALSE(platform::NativeProcessFreezer().SetFrozen(GetCurrentProcessId(), true));
  EXPECT_FALSE(platform::NativeProcessFreezer().SetFrozen(running[0].Id(), false));
  EXPECT_EQ(SuspendCounts(running[0].Id()), before[0]);
  ASSERT_TRUE(platform::NativeProcessFreezer().SetFrozen(running[0].Id(), true));
  // A second freeze reports true but adds no suspension: the single unfreeze below brings every
  // count back to the baseline.
  EXPECT_TRUE(platform::NativeProcessFreezer().SetFrozen(running[0].Id(), true));  // already frozen
  ASSERT_TRUE(platform::NativeProcessFreezer().SetFrozen(running[0].Id(), false));
  EXPECT_EQ(SuspendCounts(running[0].Id()), before[0]);
}

// A path the system reports under "\SystemRoot\" is read from the Windows folder.
TEST(ProcessScanSystemRoot, PathIsExaminedUnderTheWindowsFolder) {
  const fs::path windows = platform::WindowsFolder();
  ASSERT_FALSE(windows.empty());
  // The file sits under the real Windows folder, so that the "\SystemRoot\" form can be resolved
  // to it.
  const fs::path folder = windows / "kestro-procscan-test";
  fs::create_directories(folder);
  const fs::path file = folder / "probe.exe";
  ASSERT_TRUE(
      CopyFileW((OwnProgramFolder() / ProgramFileName("kestro-test-sleeper")).c_str(), file.c_str(), FALSE));
  MarkFor32BitMachine(file);

  class OneProcess final : public platform::ProcessList {
   public:
    void ForEachProcess(const std::function<void(const platform::ProcessEntry&)>& visit) override {
      // A made-up entry with id 77; of its fields, the walk here needs only the path.
      visit({77, R"(\SystemRoot\kestro-procscan-test\probe.exe)", false});
    }
  } processes;
  sigdb::SignatureLists lists;
  lists.fileChecksums.Append(kName, checks::SampledFileChecksum(file));
  checks::NoIconCheck icon;
  NoTargets targets;
  ListRows rows;
  NoSound sound;
  KeepFiles keep;
  // One object serves as both the detection log and the process log and writes nothing.
  class NoLog final : public scan::DetectionLog, public scan::ProcessLog {
   public:
    void WriteLine(std::string_view) override {}
    void WriteProcessLine(const fs::path&) override {}
  } noLog;
  scan::SamePathForm longPaths;
  FixedClock clock;
  std::uint32_t count = 0;
  scan::ScanOneFileContext context{scan::FileCheckContext{lists, icon, targets},
                                   rows,
                                   sound,
                                   keep,
                                   noLog,
                                   longPaths,
                                   clock,
                                   count,
                                   false,
                                   false};
  scan::ProcessReport report(context);
  scan::ProcessScanObserver observer;
  // The walk is given the real Windows folder as the place that "\SystemRoot\" stands for.
  scan::ProcessWalkContext walk{processes, windows, observer, noLog};
  scan::WalkProcesses(walk, &report);
  ASSERT_EQ(rows.rows.size(), 1u);
  // For example, a Windows folder of "C:\Windows" yields the location
  // "C:\Windows\kestro-procscan-test\probe.exe".
  EXPECT_EQ(rows.rows[0].location, checks::PathUtf8(windows) + "\\kestro-procscan-test\\probe.exe");
  fs::remove_all(folder);
}

}  // namespace
}  // namespace kestro::test
