// The process manager panel and the detail window under Wine, with a started
// test program as the process to list, suspend, end and inspect.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "systools/process_model.hpp"
#include "systools/size_text.hpp"
#include "systools/win32/module_window.hpp"
#include "systools/win32/panel_ids.hpp"
#include "systools/win32/process_tools.hpp"
#include "systools/win32/tools_panels.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/wine/com_wine_support.hpp"
#include "tests/wine/systools_wine_support.hpp"

namespace kestro::systools {
namespace {

using test::CellText;
using test::FindRow;
using test::StartedProgram;

constexpr int kPidColumn = static_cast<int>(ProcessColumn::Pid);

// Each test gets a new process manager panel in its own test::PanelHost window, with the list
// control found by its id. The ASSERTs end the test before its body runs if either window is
// missing, so the tests can use panel_ and list_ without checking them.
class ProcessPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    panel_ = CreateProcessManagerPanel(host_.window(), host_.host());
    ASSERT_NE(panel_, nullptr);
    host_.Place(panel_);
    list_ = GetDlgItem(panel_, kIdProcessList);
    ASSERT_NE(list_, nullptr);
  }

  // The panel belongs to this thread, so SendMessageW runs the panel's refresh handling before it
  // returns and the list can be searched right afterwards.
  void Refresh() { SendMessageW(panel_, WM_COMMAND, kCmdRefreshProcess, 0); }

  // Refreshes and selects the row of `pid`; its row number or -1.
  int SelectProcess(DWORD pid) {
    Refresh();
    // FindRow matches the pid column's text against the decimal pid, so for pid 4321 it looks for
    // the cell "4321". Only a row that was found is selected.
    const int row = FindRow(list_, kPidColumn, std::to_wstring(pid));
    if (row >= 0) test::Select(list_, row);
    return row;
  }

  // Suspends and resumes each thread once from here: the count a thread had.
  static std::vector<DWORD> SuspendCounts(DWORD pid) {
    // SuspendThread returns the count a thread had before this call. A thread the panel suspended
    // once gives 1, a running one 0, and one suspended twice would give 2. The ResumeThread right
    // after it undoes this probe's own suspension, so measuring leaves every count as it was.
    // Threads that cannot be opened are skipped, so the vector can be shorter than ThreadIds.
    std::vector<DWORD> counts;
    for (const DWORD id : test::ThreadIds(pid)) {
      HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME, FALSE, id);
      if (thread == nullptr) continue;
      counts.push_back(SuspendThread(thread));
      ResumeThread(thread);
      CloseHandle(thread);
    }
    return counts;
  }

  test::PanelHost host_;
  HWND panel_ = nullptr;
  HWND list_ = nullptr;
};

TEST_F(ProcessPanelTest, ListsAStartedProgramWithItsColumns) {
  // The "wait 0" argument is handed to the sleeper program, which stays running until
  // StartedProgram ends it.
  StartedProgram program(L"wait 0");
  ASSERT_TRUE(program.Running());
  const int row = SelectProcess(program.pid());
  ASSERT_GE(row, 0);
  EXPECT_EQ(CellText(list_, row, 0), L"kestro_systools_sleeper.exe");
  // Windows paths are compared without regard to case, so the path column is checked with _wcsicmp
  // and not with plain equality.
  EXPECT_EQ(_wcsicmp(CellText(list_, row, 1).c_str(), StartedProgram::Path().c_str()), 0)
      << CellText(list_, row, 1);
  // The signature and the size come from the workers a moment later.
  EXPECT_TRUE(test::WaitFor(
      [&] {
        // The worker's answers only reach the list when this thread dispatches its messages, so
        // each round of the wait pumps for 20 ms before it reads the cells. "No" is the signature
        // text expected for the unsigned sleeper.
        test::PumpMessages(std::chrono::milliseconds(20));
        return CellText(list_, row, 2) == L"No" && !CellText(list_, row, 3).empty();
      },
      std::chrono::seconds(10)))
      << CellText(list_, row, 2);
  // The expected size comes from FileSizeText on the same file, so this check follows the panel's
  // formatting and not a fixed number.
  EXPECT_EQ(CellText(list_, row, 3), FileSizeText(StartedProgram::Path()));
  const std::wstring memory = CellText(list_, row, 5);
  // At least four characters means one digit or more in front of the three-character " KB" suffix,
  // so the substr call below stays in range.
  EXPECT_GE(memory.size(), 4u);
  EXPECT_EQ(memory.substr(memory.size() - 3), L" KB");
  // This test program's own row is there too.
  EXPECT_GE(FindRow(list_, kPidColumn, std::to_wstring(GetCurrentProcessId())), 0);
}

TEST_F(ProcessPanelTest, TheMenuKeyOpensThePopupMenu) {
  // The test program's own process is always listed, so it serves as a row to select without
  // starting another program.
  ASSERT_GE(SelectProcess(GetCurrentProcessId()), 0);
  // Shift+F10 or the menu key reach the panel as WM_CONTEXTMENU at (-1, -1).
  std::atomic<bool> shown{false};
  // The panel's pop-up menu runs its own message loop inside the SendMessageW below, so it can
  // only be found and closed from a second thread. `shown` is atomic because that thread writes it
  // and this one reads it after join.
  std::thread closer([&] {
    HWND menu = nullptr;
    shown = test::WaitFor(
        [&] { return (menu = FindWindowW(L"#32768", nullptr)) != nullptr && IsWindowVisible(menu); },
        std::chrono::seconds(10));
    // If no menu was found, nothing is sent to it. The WM_CANCELMODE that follows still ends any
    // menu loop on the panel, so the SendMessageW below can return.
    if (menu != nullptr) PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
    test::WaitFor([&] { return !IsWindowVisible(menu); }, std::chrono::seconds(5));
    PostMessageW(panel_, WM_CANCELMODE, 0, 0);  // in case Escape did not end it
  });
  // An lParam of -1 puts (-1, -1) in both coordinate words, the position that marks a menu asked
  // for from the keyboard.
  SendMessageW(panel_, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list_), -1);
  closer.join();
  EXPECT_TRUE(shown.load()) << "no pop-up menu appeared";
}

TEST_F(ProcessPanelTest, SuspendAndResumeActOnEachThreadOnce) {
  StartedProgram program(L"wait 3");
  // The test waits for four or more threads, so that "each thread once" is checked over several
  // threads and not just the main one.
  ASSERT_TRUE(
      test::WaitFor([&] { return test::ThreadIds(program.pid()).size() >= 4; }, std::chrono::seconds(10)));
  ASSERT_GE(SelectProcess(program.pid()), 0);

  SendMessageW(panel_, WM_COMMAND, kCmdSuspendProcess, 0);
  const std::vector<DWORD> suspended = SuspendCounts(program.pid());
  ASSERT_GE(suspended.size(), 4u);
  // A count of 1 on every thread shows the panel suspended each thread exactly once.
  for (const DWORD count : suspended) EXPECT_EQ(count, 1u);
  // One state for the whole list: Suspend is greyed, Resume offered.
  const auto menu = reinterpret_cast<HMENU>(SendMessageW(panel_, kMsgPrepareMenu, 0, 0));
  EXPECT_NE(GetMenuState(menu, kCmdSuspendProcess, MF_BYCOMMAND) & MF_GRAYED, 0u);
  EXPECT_EQ(GetMenuState(menu, kCmdResumeProcess, MF_BYCOMMAND) & MF_GRAYED, 0u);

  SendMessageW(panel_, WM_COMMAND, kCmdResumeProcess, 0);
  // After Resume, every thread must report 0, so no suspension by the panel is left over.
  for (const DWORD count : SuspendCounts(program.pid())) EXPECT_EQ(count, 0u);
  SendMessageW(panel_, kMsgPrepareMenu, 0, 0);
  EXPECT_EQ(GetMenuState(menu, kCmdSuspendProcess, MF_BYCOMMAND) & MF_GRAYED, 0u);
  EXPECT_NE(GetMenuState(menu, kCmdResumeProcess, MF_BYCOMMAND) & MF_GRAYED, 0u);
}

TEST_F(ProcessPanelTest, EndProcessEndsTheRowsProcessOnlyAndOnlyOnYes) {
  // Two sleepers run, so ending the selected one can be told apart from ending every sleeper.
  StartedProgram first(L"wait 0");
  StartedProgram second(L"wait 0");
  ASSERT_GE(SelectProcess(first.pid()), 0);

  // Answering No first shows the question's text and shows that declining leaves the process
  // running.
  auto declined = test::AnswerMessageBox(test::kTestTitle, IDNO);
  SendMessageW(panel_, WM_COMMAND, kCmdEndProcess, 0);
  EXPECT_EQ(declined.get(), L"Are you sure you want to terminate process kestro_systools_sleeper.exe");
  EXPECT_TRUE(first.Running());

  auto accepted = test::AnswerMessageBox(test::kTestTitle, IDYES);
  SendMessageW(panel_, WM_COMMAND, kCmdEndProcess, 0);
  EXPECT_FALSE(accepted.get().empty());
  // The process gets up to 5 seconds to end after Yes.
  EXPECT_EQ(WaitForSingleObject(first.process(), 5000), WAIT_OBJECT_0);
  // The variable starts at 1, so a failed GetExitCodeProcess cannot pass as the expected exit code
  // 0.
  DWORD exitCode = 1;
  GetExitCodeProcess(first.process(), &exitCode);
  EXPECT_EQ(exitCode, 0u);
  EXPECT_TRUE(second.Running());
  // The list was rebuilt without it.
  EXPECT_LT(FindRow(list_, kPidColumn, std::to_wstring(first.pid())), 0);
  EXPECT_GE(FindRow(list_, kPidColumn, std::to_wstring(second.pid())), 0);
}

TEST_F(ProcessPanelTest, ProcessOperationsRefuseAnIdentifierThatNamesAnotherProcessNow) {
  StartedProgram program(L"wait 0");
  // The operations take a pid together with a creation time. Adding 1 gives the time of a
  // different process that might now hold the same pid, and each call must refuse it: false,
  // false, and 0 threads suspended.
  const std::uint64_t created = ProcessCreationTime(program.pid());
  ASSERT_NE(created, 0u);
  EXPECT_FALSE(TerminateProcessById(program.pid(), created + 1));
  EXPECT_FALSE(SetProcessPriority(program.pid(), created + 1, HIGH_PRIORITY_CLASS));
  EXPECT_EQ(SuspendProcessThreads(program.pid(), created + 1, false), 0);
  EXPECT_TRUE(program.Running());
  // The program's own threads are never suspended from its own list.
  EXPECT_EQ(SuspendProcessThreads(GetCurrentProcessId(), 0, false), 0);
}

TEST_F(ProcessPanelTest, SetPriorityChangesTheClassAndTheMenuChecksIt) {
  StartedProgram program(L"wait 0");
  ASSERT_GE(SelectProcess(program.pid()), 0);
  const auto menu = reinterpret_cast<HMENU>(SendMessageW(panel_, kMsgPrepareMenu, 0, 0));
  // The priority menu items are numbered from kCmdPriorityBase. This lambda reads whether item
  // `item` carries a check mark.
  const auto checked = [&](int item) {
    return (GetMenuState(menu, static_cast<UINT>(kCmdPriorityBase + item), MF_BYCOMMAND) & MF_CHECKED) != 0;
  };
  EXPECT_TRUE(checked(3));  // Normal

  const struct {
    int item;
    DWORD priorityClass;
  } cases[] = {{2, HIGH_PRIORITY_CLASS}, {4, IDLE_PRIORITY_CLASS}, {3, NORMAL_PRIORITY_CLASS}};
  for (const auto& c : cases) {
    SendMessageW(panel_, WM_COMMAND, static_cast<WPARAM>(kCmdPriorityBase + c.item), 0);
    EXPECT_EQ(ProcessPriorityClass(program.pid()), c.priorityClass) << c.item;
    // The rebuilt list keeps the row selected; the menu checks its class alone.
    SendMessageW(panel_, kMsgPrepareMenu, 0, 0);
    // Each of the four items must be checked only when it is the item just chosen. The loop runs
    // after every case, so a check mark left from an earlier choice would fail it.
    for (int item = 1; item <= 4; ++item) EXPECT_EQ(checked(item), item == c.item) << c.item << " " << item;
  }

  // A class outside the four checks nothing.
  SetPriorityClass(program.process(), BELOW_NORMAL_PRIORITY_CLASS);
  SendMessageW(panel_, kMsgPrepareMenu, 0, 0);
  for (int item = 1; item <= 4; ++item) EXPECT_FALSE(checked(item)) << item;
}

TEST_F(ProcessPanelTest, DetailWindowShowsTheParentAndThenThatItIsGone) {
  // The "spawn" argument makes the sleeper start a child sleeper. The child is the process shown
  // in the detail window, and the StartedProgram is its parent.
  auto parent = std::make_unique<StartedProgram>(L"spawn");
  std::vector<DWORD> children;
  ASSERT_TRUE(test::WaitFor(
      [&] {
        return !(children = test::ChildProcesses(parent->pid(), L"kestro_systools_sleeper.exe")).empty();
      },
      std::chrono::seconds(10)));
  const DWORD child = children.front();
  // StartedProgram does not own the child, so the test opens its own handle to end the child at
  // the end, after the parent is gone.
  HANDLE childHandle = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, child);
  ASSERT_NE(childHandle, nullptr);

  ASSERT_GE(SelectProcess(child), 0);
  // kMsgOpenDetail opens the detail window for the selected row and returns its handle.
  HWND detail = reinterpret_cast<HWND>(SendMessageW(panel_, kMsgOpenDetail, 0, 0));
  ASSERT_NE(detail, nullptr);
  // Reads up to 1023 characters of a control's text in the detail window.
  const auto text = [](HWND window, int id) {
    wchar_t buffer[1024] = {};
    GetDlgItemTextW(window, id, buffer, 1024);
    return std::wstring(buffer);
  };
  wchar_t title[256] = {};
  GetWindowTextW(detail, title, 256);
  // The title is the image name without ".exe", a colon, the pid and " properties".
  EXPECT_EQ(std::wstring(title), L"kestro_systools_sleeper:" + std::to_wstring(child) + L" properties");
  EXPECT_EQ(text(detail, kIdDetailPid), std::to_wstring(child));
  EXPECT_EQ(text(detail, kIdDetailParentPid), std::to_wstring(parent->pid()));
  EXPECT_EQ(text(detail, kIdDetailParentName), L"kestro_systools_sleeper.exe");
  // The file's version, size, date and signature are read on a worker and
  // filled in when they come: the window was made without waiting for them.
  ASSERT_TRUE(test::WaitFor(
      [&] {
        test::PumpMessages(std::chrono::milliseconds(20));
        return !text(detail, kIdDetailSignature).empty();
      },
      std::chrono::seconds(10)));
  EXPECT_EQ(text(detail, kIdDetailVersion), L"N/A");
  EXPECT_EQ(text(detail, kIdDetailSize), FileSizeText(StartedProgram::Path()));
  EXPECT_FALSE(text(detail, kIdDetailBuildDate).empty());
  EXPECT_EQ(text(detail, kIdDetailSignature), L"( This file is not contain a valid digital signature )");
  EXPECT_NE(text(detail, kIdDetailUserName).find(L'\\'), std::wstring::npos);
  // The module page: the count label matches the list.
  const HWND modules = GetDlgItem(detail, kIdModuleList);
  const int rows = ListView_GetItemCount(modules);
  EXPECT_GT(rows, 1);
  // The count label must read what ModuleCountText gives for the list's row count, and the first
  // module must be the program file itself.
  EXPECT_EQ(text(detail, kIdModuleCount), ModuleCountText(static_cast<std::size_t>(rows)));
  EXPECT_EQ(_wcsicmp(CellText(modules, 0, 0).c_str(), L"kestro_systools_sleeper.exe"), 0);
  DestroyWindow(detail);

  parent.reset();  // ends the parent
  // With the parent ended, a new detail window for the same child must name the parent as
  // non-existent.
  detail = ShowProcessDetail(host_.window(), test::kTestTitle, StartedProgram::Path(), child);
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(text(detail, kIdDetailParentName), L"<Non-existent Process>");
  DestroyWindow(detail);

  TerminateProcess(childHandle, 0);
  WaitForSingleObject(childHandle, 5000);
  CloseHandle(childHandle);
}

TEST_F(ProcessPanelTest, SelectingAProcessWhoseFileIsGoneSaysSoOnce) {
  test::TempDir dir;
  // The sleeper is copied into a temporary folder and started from there, so the file of a running
  // process can be moved away without touching the shared test program.
  const std::filesystem::path copy = dir / "vanishing_sleeper.exe";
  ASSERT_TRUE(CopyFileW(StartedProgram::Path().c_str(), copy.c_str(), FALSE));
  std::wstring commandLine = L"\"" + copy.wstring() + L"\" wait 0";
  STARTUPINFOW startup{sizeof(startup)};
  PROCESS_INFORMATION info{};
  ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &startup, &info));
  // A short pause before Refresh so the new process can be listed.
  Sleep(300);
  Refresh();
  const int row = FindRow(list_, kPidColumn, std::to_wstring(info.dwProcessId));
  ASSERT_GE(row, 0);
  // A running program's file cannot be deleted, but it can be renamed away.
  const bool deleted = MoveFileW(copy.c_str(), (dir / "renamed.exe").c_str()) != FALSE;
  if (deleted) {
    // The dialog answerer is set up before the row is selected, because the message comes while
    // the messages are being pumped.
    auto first = test::AnswerDialog(test::kTestTitle, IDOK);
    test::Select(list_, row);
    // The file is looked at on the worker; the message comes with its answer.
    test::WaitFor(
        [&] {
          test::PumpMessages(std::chrono::milliseconds(20));
          return first.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        },
        std::chrono::seconds(20));
    const auto text = first.get();
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(_wcsicmp(text->c_str(), (L"File " + copy.wstring() + L" not found !!").c_str()), 0) << *text;
    // The refreshed list keeps the process selected without asking again.
    auto second = test::AnswerDialog(test::kTestTitle, IDOK, std::chrono::milliseconds(1500));
    test::PumpMessages(std::chrono::milliseconds(1500));
    EXPECT_FALSE(second.get().has_value());
    EXPECT_GE(FindRow(list_, kPidColumn, std::to_wstring(info.dwProcessId)), 0);
  }
  // The process is ended before any skip, so a skipped run leaves no sleeper behind.
  TerminateProcess(info.hProcess, 0);
  WaitForSingleObject(info.hProcess, 5000);
  CloseHandle(info.hProcess);
  CloseHandle(info.hThread);
  if (!deleted) GTEST_SKIP() << "the system keeps a running program's file from being renamed";
}

TEST_F(ProcessPanelTest, TheDetailWindowOfAFileOverTheSizeLimitClosesWithAMessage) {
  // Sparse files of the limit's size and one byte more: the first is shown,
  // the second refused once the worker has read its size.
  test::TempDir dir;
  // The two cases sit on both sides of the limit: a file of exactly kDetailSizeLimit bytes is
  // shown, and one byte more is refused.
  const struct {
    std::int64_t size;
    bool refused;
  } cases[] = {{static_cast<std::int64_t>(kDetailSizeLimit), false},
               {static_cast<std::int64_t>(kDetailSizeLimit) + 1, true}};
  for (const auto& c : cases) {
    // The size is part of the file name, so each case gets its own file. CREATE_NEW fails on a
    // file that already exists.
    const std::filesystem::path file = dir / ("large" + std::to_string(c.size) + ".dat");
    HANDLE made = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(made, INVALID_HANDLE_VALUE);
    LARGE_INTEGER end{};
    end.QuadPart = c.size;
    // Moving the file pointer to `size` and calling SetEndOfFile gives the file that length
    // without writing its bytes.
    const bool sized = SetFilePointerEx(made, end, nullptr, FILE_BEGIN) && SetEndOfFile(made);
    CloseHandle(made);
    ASSERT_TRUE(sized) << c.size;

    // The answerer waits 20 seconds when a message is expected. Otherwise it only waits 2 seconds,
    // enough to show that no message came.
    auto box = test::AnswerDialog(test::kTestTitle, IDOK, std::chrono::seconds(c.refused ? 20 : 2));
    // The test program's own pid is passed together with the large file's path. The expected size
    // text is the large file's size, so that path is what gets measured.
    HWND detail = ShowProcessDetail(host_.window(), test::kTestTitle, file.wstring(), GetCurrentProcessId());
    ASSERT_NE(detail, nullptr) << "the window opens before the file is read";
    wchar_t size[64] = {};
    test::WaitFor(
        [&] {
          test::PumpMessages(std::chrono::milliseconds(20));
          // A refused case waits for the message box to be answered. A shown case waits for the
          // size field to fill, since GetDlgItemTextW returns 0 while it is empty.
          if (c.refused) return box.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
          return GetDlgItemTextW(detail, kIdDetailSize, size, 64) > 0;
        },
        std::chrono::seconds(20));
    const auto text = box.get();
    if (c.refused) {
      ASSERT_TRUE(text.has_value()) << "no message came";
      EXPECT_EQ(*text, kTooLargeText);
      EXPECT_FALSE(IsWindow(detail)) << "the refused window is gone";
    } else {
      EXPECT_FALSE(text.has_value()) << *text;
      EXPECT_TRUE(IsWindow(detail));
      // A file of exactly the limit is shown as "1,000 MB".
      EXPECT_STREQ(size, L"1,000 MB");
      DestroyWindow(detail);
    }
  }
}

TEST_F(ProcessPanelTest, EmptyModuleListShowsTheEmptyState) {
  // A process identifier with no modules to walk (none is 0x7FFFFFF0).
  HWND detail = ShowProcessDetail(host_.window(), test::kTestTitle, StartedProgram::Path(), 0x7FFFFFF0);
  ASSERT_NE(detail, nullptr);
  // wParam 1 switches the detail window to its module page, where the list is hidden and the
  // empty-state control shown when there are no modules.
  SendMessageW(detail, kMsgShowDetailPage, 1, 0);
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(detail, kIdModuleList)));
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(detail, kIdModuleEmpty)));
  wchar_t count[64] = {};
  GetDlgItemTextW(detail, kIdModuleCount, count, 64);
  EXPECT_STREQ(count, L"0 - Module(s)");
  wchar_t parent[64] = {};
  GetDlgItemTextW(detail, kIdDetailParentName, parent, 64);
  EXPECT_STREQ(parent, L"<Non-existent Process>");
  DestroyWindow(detail);
}

}  // namespace
}  // namespace kestro::systools
