// The POSIX process list: every process of /proc with the target of its "exe"
// link, read when its turn comes; nothing is frozen or ended.
#include "platform/processes.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <map>

#include "tests/support/child_process.hpp"

namespace kestro::platform {
namespace {

// Keys each entry by process id; if an id were visited twice, the later entry would replace the
// earlier.
std::map<std::uint32_t, ProcessEntry> Snapshot() {
  std::map<std::uint32_t, ProcessEntry> entries;
  NativeProcessList().ForEachProcess([&](const ProcessEntry& e) { entries[e.id] = e; });
  return entries;
}

// Starts the sleeper with argument "30" so it is running during the snapshot. The own entry must
// match the target of /proc/self/exe, the child's must equal the canonical path of the program,
// and the child must not be marked access denied.
TEST(PosixProcessList, ReportsOwnAndChildExecutables) {
  const auto program = test::OwnProgramFolder() / "kestro-test-sleeper";
  test::ChildProcess child(program, {"30"});
  ASSERT_TRUE(child.Started());
  const auto entries = Snapshot();
  const auto self = entries.find(static_cast<std::uint32_t>(getpid()));
  ASSERT_NE(self, entries.end());
  EXPECT_EQ(self->second.executable, std::filesystem::read_symlink("/proc/self/exe").string());
  const auto sleeper = entries.find(child.Id());
  ASSERT_NE(sleeper, entries.end());
  EXPECT_EQ(sleeper->second.executable, std::filesystem::canonical(program).string());
  EXPECT_FALSE(sleeper->second.accessDenied);
}

// SetFrozen must report false and EndProcessesRunning must end nothing for the sleeper's path.
// WaitForExit(100) returning false shows the child is still running afterwards.
TEST(PosixProcessList, NeitherFreezesNorTerminates) {
  test::ChildProcess child(test::OwnProgramFolder() / "kestro-test-sleeper", {"30"});
  ASSERT_TRUE(child.Started());
  EXPECT_FALSE(NativeProcessFreezer().SetFrozen(child.Id(), true));
  EXPECT_EQ(NativeProcessTerminator().EndProcessesRunning("/x/kestro-test-sleeper"), 0);
  EXPECT_FALSE(child.WaitForExit(100));
}

}  // namespace
}  // namespace kestro::platform
