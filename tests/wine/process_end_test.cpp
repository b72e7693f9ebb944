// Ending the processes of a file being removed, on Windows: only processes
// started from that very file end. A file whose name (or display title) matches
// a running program's, but that lies elsewhere, ends nothing: neither a copy of
// the program in another folder, nor the system's own services.exe for a
// planted "services.com".
#include <gtest/gtest.h>
// clang-format off
#include <windows.h>
#include <tlhelp32.h>
// clang-format on

#include <algorithm>
#include <cwctype>
#include <set>

#include "platform/process_ending.hpp"
#include "platform/processes.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/temp_dir.hpp"

namespace kestro::test {
namespace {
namespace fs = std::filesystem;

constexpr const char* kProbeName = "kestro-end-probe.exe";

std::wstring Upper(std::wstring text) {
  for (auto& c : text) c = static_cast<wchar_t>(std::towupper(c));
  return text;
}

// The ids of running processes whose executable name is `name` (any case).
std::set<DWORD> ProcessesNamed(const std::wstring& name) {
  std::set<DWORD> ids;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    if (Upper(entry.szExeFile) == Upper(name)) ids.insert(entry.th32ProcessID);
  }
  CloseHandle(snapshot);
  return ids;
}

fs::path OwnExecutable() {
  wchar_t buffer[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  return buffer;
}

class ProcessEndWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path program = OwnProgramFolder() / ProgramFileName("kestro-test-sleeper");
    for (const char* folder : {"one", "two"}) {
      fs::create_directories(dir / folder);
      ASSERT_TRUE(CopyFileW(program.c_str(), (dir / folder / kProbeName).c_str(), FALSE));
    }
    // Two processes of the file in "one", one of the copy in "two".
    for (const char* folder : {"one", "one", "two"}) {
      running.emplace_back(dir / folder / kProbeName, std::vector<std::string>{"60"});
      ASSERT_TRUE(running.back().Started());
    }
  }

  TempDir dir;
  std::vector<ChildProcess> running;
};

TEST_F(ProcessEndWindows, OnlyProcessesOfTheVeryFileEnd) {
  platform::ProcessTerminator& terminator = platform::NativeProcessTerminator();
  // Same name elsewhere, and the same display title with another extension:
  // both are other files, and nothing ends.
  fs::create_directories(dir / "three");
  WriteFile(dir / "three" / kProbeName, "MZ");
  WriteFile(dir / "three" / "kestro-end-probe.com", "MZ");
  EXPECT_EQ(terminator.EndProcessesRunning(dir / "three" / kProbeName), 0);
  EXPECT_EQ(terminator.EndProcessesRunning(dir / "three" / "kestro-end-probe.com"), 0);
  // A missing file, and a name that is no file at all, end nothing either.
  EXPECT_EQ(terminator.EndProcessesRunning(dir / "one" / "missing.exe"), 0);
  EXPECT_EQ(terminator.EndProcessesRunning(kProbeName), 0);
  for (ChildProcess& child : running) EXPECT_FALSE(child.WaitForExit(0));

  // The file in "one", named in another letter case, ends its two processes;
  // the copy in "two" keeps running.
  const fs::path upper = Upper((dir / "one").wstring()) + L"\\KESTRO-END-PROBE.EXE";
  EXPECT_EQ(terminator.EndProcessesRunning(upper), 2);
  EXPECT_TRUE(running[0].WaitForExit(10000));
  EXPECT_TRUE(running[1].WaitForExit(10000));
  EXPECT_FALSE(running[2].WaitForExit(200));

  // The program itself is never ended, even when its own file is named.
  EXPECT_EQ(terminator.EndProcessesRunning(OwnExecutable()), 0);
}

TEST_F(ProcessEndWindows, APlantedSystemNameEndsNoSystemProcess) {
  const std::set<DWORD> services = ProcessesNamed(L"services.exe");
  if (services.empty()) GTEST_SKIP() << "no services.exe runs here";
  // "services.com" has the display title of the system's services.exe.
  WriteFile(dir / "services.com", "MZ");
  WriteFile(dir / "services.exe", "MZ");
  EXPECT_EQ(platform::NativeProcessTerminator().EndProcessesRunning(dir / "services.com"), 0);
  EXPECT_EQ(platform::NativeProcessTerminator().EndProcessesRunning(dir / "services.exe"), 0);
  EXPECT_EQ(ProcessesNamed(L"services.exe"), services);
  for (ChildProcess& child : running) EXPECT_FALSE(child.WaitForExit(0));
}

// The system's own file, named exactly: its process is a core one and stays.
TEST_F(ProcessEndWindows, TheSystemsCoreProcessStaysEvenForItsOwnFile) {
  wchar_t system[MAX_PATH] = {};
  ASSERT_GT(GetSystemDirectoryW(system, MAX_PATH), 0u);
  const std::set<DWORD> services = ProcessesNamed(L"services.exe");
  if (services.empty()) GTEST_SKIP() << "no services.exe runs here";
  EXPECT_EQ(platform::NativeProcessTerminator().EndProcessesRunning(fs::path(system) / "services.exe"), 0);
  EXPECT_EQ(ProcessesNamed(L"services.exe"), services);
}

}  // namespace
}  // namespace kestro::test
