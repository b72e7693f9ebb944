// kestro-repair on the real registry of the test prefix: a machine seeded with
// worm traces is repaired, and the undo file the run wrote brings back every
// key and value the pass touched, imported by the tool itself and by regedit.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "platform/registry.hpp"
#include "platform/system_values.hpp"
#include "remedy/reg_file.hpp"
#include "remedy/registry_repair.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/temp_dir.hpp"

namespace kestro {
namespace {

using platform::RegistryRoot;
constexpr RegistryRoot HKCU = RegistryRoot::CurrentUser;
constexpr RegistryRoot HKLM = RegistryRoot::LocalMachine;

// Keys that hold the seeded traces. TearDown restores or deletes every one of them, so the prefix
// is left as SetUp found it even when a check fails partway through.
constexpr const char* kWinlogon = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
constexpr const char* kRun = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const char* kUserPolicy = "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";
constexpr const char* kRestorePolicy = "Software\\Policies\\Microsoft\\Windows NT\\SystemRestore";
constexpr const char* kMsconfigHijack =
    "Software\\Microsoft\\Windows NT\\CurrentVersion\\Image File Execution Options\\msconfig.exe";
constexpr const char* kSessionManager = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";

// All reads and writes in these tests go through the platform layer's native registry access,
// separately from the tool, which runs as its own process.
platform::RegistryAccess& Registry() { return platform::NativeRegistry(); }

// Each byte becomes two lowercase hex digits, so a value's data compares as text inside a snapshot
// line; for example {0x01, 0xAB} gives "01ab". The 4-byte buffer holds the two digits and the
// terminator.
std::string Hex(const std::vector<std::uint8_t>& data) {
  std::string text;
  char byte[4];
  for (const std::uint8_t b : data) {
    std::snprintf(byte, sizeof byte, "%02x", b);
    text += byte;
  }
  return text;
}

// Drops the last backslash component, so "A\\B\\C" gives "A\\B". A path without a backslash gives
// "", which ends the upward walk in Snapshot.
std::string Parent(const std::string& path) {
  const std::size_t slash = path.rfind('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The values of a key and the names of its subkeys; with `deep`, its subkeys'
// contents too.
void DumpKey(RegistryRoot root, const std::string& path, bool deep, std::vector<std::string>& lines) {
  // Every line starts with the root name and the path, so lines from different hives and steps
  // sort and compare as one flat set.
  const std::string prefix = std::string(remedy::RootName(root)) + "\\" + path;
  std::vector<platform::RegistryValue> values;
  // A key that cannot be listed becomes a single "(missing)" line, and its subkeys are not listed.
  // When a key appears or disappears between two snapshots, this line is what differs.
  if (Registry().ListValues(root, path, values) != platform::kRegOk) {
    lines.push_back(prefix + " (missing)");
    return;
  }
  for (const auto& value : values) {
    // The name, numeric type and hex data are joined with '|', so a change in any one of the three
    // makes the line differ.
    lines.push_back(prefix + "|" + value.name + "|" + std::to_string(value.type) + "|" + Hex(value.data));
  }
  std::vector<std::string> subkeys;
  // The result is not checked. A failure leaves `subkeys` empty, and the key's values are already
  // recorded.
  Registry().ListSubkeys(root, path, subkeys);
  for (const std::string& subkey : subkeys) {
    lines.push_back(prefix + "\\" + subkey);
    // Only a key that a step deletes is dumped deeply, because undo must bring back its whole
    // subtree.
    if (deep) DumpKey(root, path + "\\" + subkey, true, lines);
  }
}

// Everything the pass can change: each step's key (whole, for a key it
// deletes), and the subkey names of the first key on its path that exists, so
// that a key made or deleted shows.
std::vector<std::string> Snapshot() {
  std::vector<std::string> lines;
  // The snapshot follows the tool's own step table, so it covers whatever keys the repair
  // currently acts on.
  for (const remedy::RepairStep& step : remedy::RepairSteps()) {
    // File steps touch no key; the quarantined file is checked directly in the test.
    if (step.action == remedy::RepairAction::DeleteFile) continue;
    // The step's key and tail are joined and passed through remedy's own normalisation before
    // being dumped.
    const std::string key = remedy::NormalisedKeyPath(std::string(step.key) + std::string(step.keyTail));
    DumpKey(step.root, key, step.action == remedy::RepairAction::DeleteKey, lines);
    // Walks upward until it reaches a key that exists. If a key's parent is also missing, the
    // grandparent is dumped shallowly, and a key made or deleted below it then shows as a changed
    // subkey-name line. If no ancestor exists, the walk ends at "".
    std::string existing = Parent(key);
    while (!existing.empty() && !Registry().KeyExists(step.root, existing)) existing = Parent(existing);
    DumpKey(step.root, existing, false, lines);
  }
  // Several steps share a key (Winlogon, Run), so duplicate lines are removed. Sorted, unique
  // input is also what std::set_difference in Difference requires.
  std::sort(lines.begin(), lines.end());
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  return lines;
}

// The lines only one side has, marked "-" (before only) and "+" (now only).
std::string Difference(const std::vector<std::string>& before, const std::vector<std::string>& now) {
  // Both inputs must be sorted, as Snapshot returns them. An empty result means the two snapshots
  // hold exactly the same lines, which is why the tests compare it with "".
  std::vector<std::string> gone;
  std::vector<std::string> added;
  std::set_difference(before.begin(), before.end(), now.begin(), now.end(), std::back_inserter(gone));
  std::set_difference(now.begin(), now.end(), before.begin(), before.end(), std::back_inserter(added));
  std::string text;
  for (const auto& line : gone) text += "- " + line + "\n";
  for (const auto& line : added) text += "+ " + line + "\n";
  return text;
}

// Any read failure yields the text "<missing>", so an absent value can be compared in EXPECT_EQ
// like any other string.
std::string Text(RegistryRoot root, const std::string& key, const std::string& name) {
  std::string text;
  return Registry().ReadText(root, key, name, text) == platform::kRegOk ? text : "<missing>";
}

// Returns the path the tool prints after "undo file: "; 11 is the length of that prefix. Without
// such a line it returns "", which Repair reports as a failure.
std::string UndoFileOf(const std::string& out) {
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("undo file: ", 0) == 0) return line.substr(11);
  }
  return {};
}

bool RunRegedit(const std::string& file) {
  // The UTF-8 path is passed through std::u8string before widening, so a path with non-ASCII
  // characters reaches regedit intact. The /s switch imports without prompting.
  std::wstring command = L"regedit.exe /s \"" + std::filesystem::path(std::u8string(file.begin(), file.end())).wstring() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return false;
  }
  // Waits at most 60 seconds. The result is false if the process could not start or had not ended
  // by then. Its exit code is not read; the snapshot comparison decides the outcome.
  const bool ended = WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return ended;
}

class RepairToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Wine makes its volatile display key (Control\Video) when the first program
    // of a session opens the display; open it here, so that the key is there
    // before the first snapshot and not made by the tools run later.
    DISPLAY_DEVICEW device{};
    device.cb = sizeof device;
    // Opens the display with a zero-initialised request whose cb field is set; only the side
    // effect on the registry matters, so the result is not checked.
    EnumDisplayDevicesW(nullptr, 0, &device, 0);
    // Pins the user name the seeds are built on. Serviceuser1 and Logonuser1 carry "user1" and are
    // expected to be removed; Serviceuser2 does not and is expected to survive the repair.
    _putenv_s("USERNAME", "user1");
    // Read before any seeding, so TearDown can write back the prefix's own Shell and UserInit.
    originalShell_ = Text(HKLM, kWinlogon, "Shell");
    originalUserInit_ = Text(HKLM, kWinlogon, "UserInit");
    // What worms leave behind, in the forms Windows keeps.
    ASSERT_EQ(Registry().SetText(HKLM, kWinlogon, "Shell", "Explorer.exe C:\\windows\\worm.exe"), platform::kRegOk);
    // The worm is appended after the comma. After repair, only the system folder's userinit.exe
    // and its trailing comma are expected to remain.
    ASSERT_EQ(Registry().SetText(HKLM, kWinlogon, "UserInit", "C:\\windows\\system32\\userinit.exe,C:\\worm.exe"),
              platform::kRegOk);
    ASSERT_EQ(Registry().SetText(HKCU, kRun, "Serviceuser1", "C:\\worm.exe"), platform::kRegOk);
    ASSERT_EQ(Registry().SetText(HKCU, kRun, "Serviceuser2", "C:\\theirs.exe"), platform::kRegOk);
    ASSERT_EQ(Registry().SetText(HKLM, kRun, "Logonuser1", "C:\\worm.exe"), platform::kRegOk);
    // Policy values that block the registry tools and System Restore. The repair is expected to
    // delete both keys as a whole.
    ASSERT_EQ(Registry().SetNumber(HKCU, kUserPolicy, "DisableRegistryTools", 1), platform::kRegOk);
    ASSERT_EQ(Registry().SetNumber(HKLM, kRestorePolicy, "DisableSR", 1), platform::kRegOk);
    // A Debugger value under Image File Execution Options makes Windows start that program in
    // place of msconfig.exe.
    ASSERT_EQ(Registry().SetText(HKLM, kMsconfigHijack, "Debugger", "C:\\worm.exe"), platform::kRegOk);
    const std::vector<std::uint8_t> renames = {'\\', 0, '?', 0, '?', 0, '\\', 0, 'C', 0, ':', 0, 0, 0, 0, 0, 0, 0};
    // Stored with the multi-string type. The snapshot compares type and hex data, so undo must
    // bring it back byte for byte.
    ASSERT_EQ(Registry().SetValue(HKLM, kSessionManager, "PendingFileRenameOperations", platform::kRegMultiSz, renames),
              platform::kRegOk);
    const std::vector<std::uint8_t> expand = platform::TextData("%SystemRoot%\\worm.exe");
    // Kept as an expandable string, so the undo has to preserve the value's type as well as its
    // text.
    ASSERT_EQ(Registry().SetValue(HKCU, kRun, "Walpaper", platform::kRegExpandSz, expand), platform::kRegOk);
    worm_ = platform::SpecialFolderPath(platform::SpecialFolder::AppData) / "TuGas.exe";
    // A 4000-byte file in AppData. The repair is expected to move it into the quarantine folder as
    // TuGas.exe.vir.
    test::WriteFile(worm_, std::vector<std::uint8_t>(4000, 0x5A));
    // Taken after all seeding; this is the exact state every undo must restore.
    seeded_ = Snapshot();
  }

  // Runs even after a failed assertion. Deleting a value or key that the repair already removed is
  // harmless here, because the results are ignored.
  void TearDown() override {
    Registry().SetText(HKLM, kWinlogon, "Shell", originalShell_);
    Registry().SetText(HKLM, kWinlogon, "UserInit", originalUserInit_);
    for (const char* name : {"Serviceuser1", "Serviceuser2", "Walpaper"}) Registry().DeleteValue(HKCU, kRun, name);
    Registry().DeleteValue(HKLM, kRun, "Logonuser1");
    Registry().DeleteTree(HKCU, kUserPolicy);
    Registry().DeleteTree(HKLM, kRestorePolicy);
    Registry().DeleteTree(HKLM, kMsconfigHijack);
    Registry().DeleteValue(HKLM, kSessionManager, "PendingFileRenameOperations");
    // The error_code overload keeps a worm file that is already gone from throwing.
    std::error_code ec;
    std::filesystem::remove(worm_, ec);
  }

  std::string Repair() {
    // Backup and quarantine are directed into the test's temp folder, so undo files and
    // quarantined copies stay out of the tool's default folders.
    const test::ProgramResult run = test::RunTool(
        "kestro-repair", {"--backup-dir", (dir_ / "Backup").string(), "--quarantine", (dir_ / "Quarantine").string()});
    EXPECT_EQ(run.exitCode, 0) << run.out;
    // "changed" on the Shell step only holds when the seeded worm value was in place before this
    // run, so this also confirms the seeds or the undo took effect.
    EXPECT_NE(run.out.find(" 39  set HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon \"Shell\" = "
                           "\"Explorer.exe \"  ->  changed\n"),
              std::string::npos)
        << run.out;
    const std::string undo = UndoFileOf(run.out);
    EXPECT_FALSE(undo.empty()) << run.out;
    // The undo file's line must come before step 1's line in the output.
    EXPECT_LT(run.out.find("undo file: "), run.out.find("  1  set "));
    return undo;
  }

  test::TempDir dir_;
  std::string originalShell_;
  std::string originalUserInit_;
  std::filesystem::path worm_;
  std::vector<std::string> seeded_;
};

// The full cycle: repair, undo through the tool, repair again, then undo through regedit. Both
// undo paths must reproduce the seeded snapshot.
TEST_F(RepairToolTest, RepairsTheTracesAndItsUndoFileBringsThemBackThroughTheToolAndThroughRegedit) {
  const std::string undo = Repair();
  EXPECT_EQ(Text(HKLM, kWinlogon, "Shell"), "Explorer.exe ");
  // SystemFolderText supplies the folder prefix in the form the tool writes it.
  EXPECT_EQ(Text(HKLM, kWinlogon, "UserInit"), platform::SystemFolderText() + "userinit.exe,");
  EXPECT_EQ(Text(HKCU, kRun, "Serviceuser1"), "<missing>");
  EXPECT_EQ(Text(HKCU, kRun, "Serviceuser2"), "C:\\theirs.exe");
  EXPECT_EQ(Text(HKLM, kRun, "Logonuser1"), "<missing>");
  EXPECT_FALSE(Registry().KeyExists(HKCU, kUserPolicy));
  EXPECT_FALSE(Registry().KeyExists(HKLM, kRestorePolicy));
  EXPECT_FALSE(Registry().KeyExists(HKLM, kMsconfigHijack));
  EXPECT_FALSE(std::filesystem::exists(worm_));
  EXPECT_TRUE(std::filesystem::exists(dir_ / "Quarantine" / "TuGas.exe.vir"));
  // Confirms the snapshot sees the repair's changes, so the later equality checks cannot pass
  // simply because nothing was captured.
  EXPECT_NE(Snapshot(), seeded_);

  const test::ProgramResult undone = test::RunTool("kestro-repair", {"--undo", undo});
  EXPECT_EQ(undone.exitCode, 0) << undone.out;
  // An empty difference means every key, value, type and byte the steps cover is back as seeded.
  EXPECT_EQ(Difference(seeded_, Snapshot()), "");

  // The undo restored the worm traces, so this second repair again reports the Shell step as
  // "changed" and writes a new undo file.
  const std::string second = Repair();
  EXPECT_NE(second, undo);  // an earlier undo file is never replaced
  // The first undo file must still exist alongside the second one.
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(std::u8string(undo.begin(), undo.end()))));
  // The second undo file is imported by regedit rather than by the tool, and must restore the same
  // state.
  ASSERT_TRUE(RunRegedit(second));
  EXPECT_EQ(Difference(seeded_, Snapshot()), "");
}

// An undo file someone edited: what the steps touch is imported, a new
// autostart value and a key the steps never touch are reported and skipped.
TEST(RepairToolUndoTest, ImportsOnlyWhatTheStepsTouch) {
  test::TempDir dir;
  const std::string run = std::string("HKEY_CURRENT_USER\\") + kRun;
  // A .reg file in the format regedit writes: CRLF line ends and doubled backslashes. ctfmon.exe
  // sits in a key the steps touch, KestroPlanted is an unknown value, and KestroPlantedKey is a
  // key no step covers.
  test::WriteFile(dir / "edited.reg", "Windows Registry Editor Version 5.00\r\n\r\n[" + run +
                                          "]\r\n\"ctfmon.exe\"=\"C:\\\\kestro-ctfmon.exe\"\r\n"
                                          "\"KestroPlanted\"=\"C:\\\\evil.exe\"\r\n\r\n"
                                          "[HKEY_LOCAL_MACHINE\\Software\\KestroPlantedKey]\r\n\"x\"=\"y\"\r\n");
  const test::ProgramResult undone =
      test::RunTool("kestro-repair", {"--undo", (dir / "edited.reg").string()}, {.withStderr = true});
  // Exit code 1 reports the skipped entries, while the permitted value is still imported.
  EXPECT_EQ(undone.exitCode, 1) << undone.out;
  EXPECT_NE(undone.out.find("skipped HKEY_CURRENT_USER\\" + std::string(kRun) +
                            " \"KestroPlanted\": the repair does not touch this value"),
            std::string::npos)
      << undone.out;
  EXPECT_NE(undone.out.find("skipped HKEY_LOCAL_MACHINE\\Software\\KestroPlantedKey: the repair does not touch "
                            "this key"),
            std::string::npos)
      << undone.out;
  EXPECT_EQ(Text(HKCU, kRun, "ctfmon.exe"), "C:\\kestro-ctfmon.exe");
  EXPECT_EQ(Text(HKCU, kRun, "KestroPlanted"), "<missing>");
  EXPECT_FALSE(Registry().KeyExists(HKLM, "Software\\KestroPlantedKey"));
  // Removes the imported value; this runs only if the test gets this far.
  Registry().DeleteValue(HKCU, kRun, "ctfmon.exe");
}

// The default backup folder lies beside the program, not in the Log folder.
TEST(RepairToolUsageTest, UndoFilesGoBesideTheProgramNotIntoTheLogFolder) {
  const test::ProgramResult help = test::RunTool("kestro-repair", {"--help"});
  // The help must name a default backup folder ending in "Backup)", and nothing under Log.
  EXPECT_NE(help.out.find("Backup)"), std::string::npos) << help.out;
  EXPECT_EQ(help.out.find("Log\\Backup"), std::string::npos) << help.out;
}

// Runs on the prefix as it is, with nothing seeded, so the prefix's own Shell must differ from
// "Explorer.exe " for step 39 to say "would change".
TEST(RepairToolDryRunTest, ListsOnlyWhatWouldChangeAndChangesNothing) {
  const auto before = Snapshot();
  const test::ProgramResult run = test::RunTool("kestro-repair", {"--dry-run"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.out.find(" 39  set HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon \"Shell\" = "
                         "\"Explorer.exe \"  ->  would change\n"),
            std::string::npos)
      << run.out;
  // With "already so" absent, the dry run lists only steps that would make a change.
  EXPECT_EQ(run.out.find("already so"), std::string::npos);
  EXPECT_NE(run.out.find("(nothing was changed)"), std::string::npos);
  // The snapshot before and after the dry run must be identical.
  EXPECT_EQ(Difference(before, Snapshot()), "");
}

TEST(RepairToolUsageTest, HelpAndWrongUse) {
  const test::ProgramResult help = test::RunTool("kestro-repair", {"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("--undo FILE"), std::string::npos);
  // Exit code 2 marks wrong usage: an unknown option, or --dry-run combined with --undo.
  EXPECT_EQ(test::RunTool("kestro-repair", {"--bogus"}).exitCode, 2);
  EXPECT_EQ(test::RunTool("kestro-repair", {"--dry-run", "--undo", "x.reg"}).exitCode, 2);
  test::TempDir dir;
  test::WriteFile(dir / "not.reg", "hello");
  // A file that is not a .reg file fails at import with exit code 1, not as a usage error.
  EXPECT_EQ(test::RunTool("kestro-repair", {"--undo", (dir / "not.reg").string()}).exitCode, 1);
}

}  // namespace
}  // namespace kestro
