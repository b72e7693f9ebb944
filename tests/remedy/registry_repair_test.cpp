// The registry repair pass against the in-memory registry: the machine a worm
// left behind and a clean one, refusals on HKLM and HKCR, what each step
// reports, the undo file that brings the whole registry back, the worm files
// in quarantine, and the dry run.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/memory_registry.hpp"
#include "remedy/reg_file.hpp"
#include "remedy/registry_undo.hpp"
#include "remedy/undo_selection.hpp"
#include "tests/support/remedy_fakes.hpp"
#include "tests/support/temp_dir.hpp"

namespace kestro::remedy {
namespace {

using platform::kRegOk;
using platform::MemoryRegistry;
using platform::RegistryRoot;
// Short names for the four roots. DumpAll walks them in this order, which is also the sorted order
// of their full names, because HKEY_CLASSES_ROOT < HKEY_CURRENT_USER < HKEY_LOCAL_MACHINE <
// HKEY_USERS.
constexpr RegistryRoot HKCR = RegistryRoot::ClassesRoot;
constexpr RegistryRoot HKCU = RegistryRoot::CurrentUser;
constexpr RegistryRoot HKLM = RegistryRoot::LocalMachine;
constexpr RegistryRoot HKU = RegistryRoot::Users;

// Key paths are relative to a root and use backslashes. kRun and kUserPolicy are used under both
// HKCU and HKLM, so the same constant names two different keys.
constexpr const char* kWinlogon = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
constexpr const char* kRun = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const char* kRestorePolicy = "Software\\Policies\\Microsoft\\Windows NT\\SystemRestore";
constexpr const char* kUserPolicy = "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";
constexpr const char* kAdvanced = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced";
// Copied into values_.siteAddress. The clean run expects both Start Page values to equal it, so
// the pass writes the configured address.
constexpr const char* kSite = "http://www.kestro-antivirus.example/";

// Flattens every root into one list, each line prefixed with the root's full name, so a
// whole-registry before/after check is one vector comparison. One test compares this against a
// sorted list, so the output must already come out sorted.
std::vector<std::string> DumpAll(const MemoryRegistry& registry) {
  std::vector<std::string> lines;
  for (const RegistryRoot root : {HKCR, HKCU, HKLM, HKU}) {
    for (const std::string& line : registry.Dump(root)) lines.push_back(std::string(RootName(root)) + "\\" + line);
  }
  return lines;
}

// Any status other than kRegOk yields the marker "<missing>", so the checks can assert a deletion
// with a plain string comparison.
std::string Text(MemoryRegistry& registry, RegistryRoot root, const std::string& key, const std::string& name) {
  std::string text;
  return registry.ReadText(root, key, name, text) == kRegOk ? text : "<missing>";
}

// The status is ignored and the result starts at 0xFFFFFFFF, so the checks use that number to mean
// the value is not there.
std::uint32_t Number(MemoryRegistry& registry, RegistryRoot root, const std::string& key, const std::string& name) {
  std::uint32_t number = 0xFFFFFFFF;
  registry.ReadNumber(root, key, name, number);
  return number;
}

// Writes a value with an explicit type and raw bytes after making the key. ASSERT_ in a void
// helper returns only from the helper, so the calling test carries on after a failure here.
void Raw(MemoryRegistry& registry, RegistryRoot root, const std::string& key, const std::string& name,
         std::uint32_t type, std::vector<std::uint8_t> data) {
  ASSERT_EQ(registry.CreateKey(root, key), kRegOk);
  ASSERT_EQ(registry.SetValue(root, key, name, type, data), kRegOk);
}

// What worms and the user leave on a machine, in the forms Windows stores them.
void SeedInfected(MemoryRegistry& r) {
  // The shell with a second program appended; after the pass only "Explorer.exe " remains.
  ASSERT_EQ(r.SetText(HKLM, kWinlogon, "Shell", "Explorer.exe C:\\WINDOWS\\system32\\worm.exe"), kRegOk);
  ASSERT_EQ(r.SetText(HKLM, kWinlogon, "UserInit", "C:\\WINDOWS\\system32\\userinit.exe,C:\\worm.exe"), kRegOk);
  // A Winlogon value no step touches; it must still read alice after the pass.
  ASSERT_EQ(r.SetText(HKLM, kWinlogon, "DefaultUserName", "alice"), kRegOk);
  // The exe open command routed through another program; the pass sets it back to "\"%1\" %*".
  ASSERT_EQ(r.SetText(HKCR, "exefile\\shell\\open\\command", "", "worm.exe \"%1\" %*"), kRegOk);
  ASSERT_EQ(r.SetText(HKCR, "exefile", "NeverShowExt", ""), kRegOk);
  // Both differ from the repaired values of 2 for Hidden and 1 for HideFileExt.
  ASSERT_EQ(r.SetNumber(HKCU, kAdvanced, "Hidden", 0), kRegOk);
  ASSERT_EQ(r.SetNumber(HKCU, kAdvanced, "HideFileExt", 0), kRegOk);
  // The pass overwrites owner and organisation with the user and computer names. The quotes and
  // non-ASCII bytes here must survive the trip through the undo file.
  ASSERT_EQ(r.SetText(HKLM, "Software\\Microsoft\\Windows NT\\CurrentVersion", "RegisteredOwner", "Alice Example"),
            kRegOk);
  ASSERT_EQ(r.SetText(HKLM, "Software\\Microsoft\\Windows NT\\CurrentVersion", "RegisteredOrganization",
                      "Example \"Quoted\" Ltd \xC3\xA9"),
            kRegOk);
  // A multi-string held as two-byte characters ending in zero pairs, and an expandable string
  // below it. Together they put non-plain-text value types into the before/after dump comparison.
  Raw(r, HKLM, "SYSTEM\\CurrentControlSet\\Control\\Session Manager", "PendingFileRenameOperations",
      platform::kRegMultiSz, {'\\', 0, '?', 0, '?', 0, '\\', 0, 'a', 0, 0, 0, 0, 0, 0, 0});
  Raw(r, HKLM, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced\\Folder\\Hidden", "Bitmap",
      platform::kRegExpandSz, platform::TextData("%SystemRoot%\\system32\\SHELL32.dll,4"));
  // ctfmon.exe, and the Serviceuser1 name built from userName user1, are expected gone.
  // Serviceuser2 carries another user's name and Keep Me matches no step, so both stay.
  ASSERT_EQ(r.SetText(HKCU, kRun, "ctfmon.exe", "C:\\WINDOWS\\system32\\ctfmon.exe"), kRegOk);
  ASSERT_EQ(r.SetText(HKCU, kRun, "Serviceuser1", "C:\\worm.exe"), kRegOk);
  ASSERT_EQ(r.SetText(HKCU, kRun, "Serviceuser2", "C:\\theirs.exe"), kRegOk);
  ASSERT_EQ(r.SetText(HKCU, kRun, "MSMSGS", "C:\\worm.exe"), kRegOk);
  ASSERT_EQ(r.SetText(HKLM, kRun, "Logonuser1", "C:\\worm.exe"), kRegOk);
  ASSERT_EQ(r.SetText(HKLM, kRun, "System Monitoring", "C:\\worm.exe"), kRegOk);
  ASSERT_EQ(r.SetText(HKLM, kRun, "Keep Me", "C:\\tool.exe"), kRegOk);
  // The Sub subkey makes this policy key one the deleting step keeps whole. It is reported as Kept
  // for step 28.
  ASSERT_EQ(r.SetNumber(HKCU, kUserPolicy, "DisableRegistryTools", 1), kRegOk);
  ASSERT_EQ(r.SetNumber(HKCU, std::string(kUserPolicy) + "\\Sub", "Inner", 5), kRegOk);
  // EnableLUA is expected deleted, while ConsentPromptBehaviorAdmin keeps its 5.
  ASSERT_EQ(r.SetNumber(HKLM, kUserPolicy, "EnableLUA", 0), kRegOk);
  ASSERT_EQ(r.SetNumber(HKLM, kUserPolicy, "ConsentPromptBehaviorAdmin", 5), kRegOk);
  // The whole restore-policy key is expected gone after the pass.
  ASSERT_EQ(r.SetNumber(HKLM, kRestorePolicy, "DisableConfig", 1), kRegOk);
  ASSERT_EQ(r.SetNumber(HKLM, kRestorePolicy, "DisableSR", 1), kRegOk);
  // Made in upper case; the check afterwards looks for the lower-case spelling.
  ASSERT_EQ(r.SetText(HKLM, "Software\\Microsoft\\Windows NT\\CurrentVersion\\Image File Execution Options\\MSCONFIG.EXE",
                      "Debugger", "worm.exe"),
            kRegOk);
  ASSERT_EQ(r.SetText(HKCU, "Software\\Microsoft\\Internet Explorer\\Main", "Start Page", "http://home.example/"),
            kRegOk);
  ASSERT_EQ(r.SetText(HKCU, "Software\\Microsoft\\Internet Explorer\\Main", "Window Title", "Hacked"), kRegOk);
  ASSERT_EQ(r.SetText(HKLM, "Software\\lutil\\FMR", "svchost", "worm"), kRegOk);
  ASSERT_EQ(r.SetText(HKLM, "System\\CurrentControlSet\\Control\\SafeBoot\\Minimal\\keep.sys", "", "Driver"), kRegOk);
  // A user hive under HKU, so the undo round trip covers that root too.
  ASSERT_EQ(r.SetText(HKU, "S-1-5-21-839522115-2052111302-2147137731-500\\Software\\Microsoft\\Windows\\ShellNoRoam\\MUICache",
                      "C:\\WINDOWS\\system32\\ctfmon.exe", "ctfmon"),
            kRegOk);
}

// Records each observer callback as a line in events, plus step numbers and outcome texts in
// parallel vectors. undoThereAtFirstStep notes whether the backup folder already held something
// when the first step was reported.
struct Recorder final : RepairObserver {
  explicit Recorder(std::filesystem::path backup) : backupFolder(std::move(backup)) {}
  void StatusText(std::string_view text) override { events.push_back("text " + std::string(text)); }
  void StatusColour(std::uint32_t bgr) override { events.push_back("colour " + std::to_string(bgr)); }
  void StepDone(const ResolvedStep& step, const StepResult& result) override {
    if (steps.empty()) {
      undoThereAtFirstStep = std::filesystem::exists(backupFolder) && !std::filesystem::is_empty(backupFolder);
    }
    steps.push_back(step.step->number);
    outcomes.push_back(OutcomeText(result));
  }
  void UndoFileWritten(const std::filesystem::path& file) override {
    // Appends " (not there)" when the reported file is absent at callback time, so an event list
    // without it shows the file was on disk.
    events.push_back("undo " + file.filename().string() + (std::filesystem::exists(file) ? "" : " (not there)"));
  }
  void ProcessEvents() override { events.push_back("events"); }
  std::filesystem::path backupFolder;
  std::vector<std::string> events;
  std::vector<int> steps;
  std::vector<std::string> outcomes;
  bool undoThereAtFirstStep = false;
};

class RegistryRepairTest : public ::testing::Test {
 protected:
  // The special folders are made on disk so the file steps have real folders to look in.
  RegistryRepairTest() : store_(dir_ / "[ KESTRO ]", fake_.context, nullptr) {
    values_.userName = "user1";
    values_.computerName = "KESTRO-PC";
    values_.systemFolder = "C:\\WINDOWS\\system32\\";
    values_.siteAddress = kSite;
    values_.specialFolders = {{platform::SpecialFolder::MyPictures, dir_ / "Pictures"},
                              {platform::SpecialFolder::LocalAppData, dir_ / "Local"},
                              {platform::SpecialFolder::Startup, dir_ / "Startup"},
                              {platform::SpecialFolder::AppData, dir_ / "Roaming"}};
    for (const auto& [folder, path] : values_.specialFolders) std::filesystem::create_directories(path);
  }

  std::filesystem::path Backup() const { return dir_ / "Log" / "Backup"; }

  // The fixed stamp makes the undo file name predictable. 2024-05-01 13:45:07 gives
  // RegistryUndo-20240501-134507.reg, and another run in the same second gets the -2 copy.
  RepairRun Run(Recorder& recorder, BackupStamp stamp = {2024, 5, 1, 13, 45, 7}) {
    RepairServices services{registry_, fake_.files, &store_};
    return RepairRegistry(services, values_, Backup(), stamp, recorder);
  }
  RepairRun Run() {
    Recorder recorder(Backup());
    return Run(recorder);
  }

  // Applies an undo file the way the console tool does: only what the steps
  // touch, which for a file the pass wrote is everything in it.
  RegImport Undo(const std::filesystem::path& file) {
    const RegFileParse parse = ParseRegFile(test::ReadFile(file));
    EXPECT_TRUE(parse.recognised);
    EXPECT_TRUE(parse.problems.empty());
    // Every key must be kept and nothing skipped, since a file the pass wrote holds only what its
    // steps touch.
    const UndoSelection selection = SelectRepairUndo(registry_, parse.keys, ResolveSteps(values_));
    EXPECT_EQ(selection.skipped, std::vector<std::string>{});
    EXPECT_EQ(selection.keys.size(), parse.keys.size());
    return ApplyRegFile(registry_, selection.keys);
  }

  // dir_ and fake_ are declared before store_, so they are built before the constructor uses them
  // for store_. Reordering the members would hand store_ unbuilt objects.
  test::TempDir dir_;
  test::FakeRemedy fake_;
  QuarantineStore store_;
  MemoryRegistry registry_;
  RepairValues values_;
};

// Numbers run 1 to 103 in vector order, so results[i] and outcomes[i] belong to step i+1 in every
// test here.
TEST(RegistryRepairStepsTest, HundredAndThreeStepsInOrder) {
  const auto steps = RepairSteps();
  ASSERT_EQ(steps.size(), 103u);
  for (std::size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(steps[i].number, static_cast<int>(i) + 1);
  EXPECT_EQ(steps[9].key, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced\\");  // as it stands
}

// With nothing seeded, later steps overwrite earlier ones. Shell ends as step 39 writes it, and
// the key step 31 makes is gone after step 64 while its parent stays.
TEST_F(RegistryRepairTest, ACleanRegistryGetsEveryWriteAndTheOrderDecidesTheEnd) {
  const RepairRun run = Run();
  ASSERT_TRUE(run.ran);
  EXPECT_EQ(Text(registry_, HKLM, kWinlogon, "Shell"), "Explorer.exe ");  // step 39 after step 1
  EXPECT_EQ(Text(registry_, HKLM, kWinlogon, "UserInit"), "C:\\WINDOWS\\system32\\userinit.exe,");
  EXPECT_FALSE(registry_.KeyExists(HKLM, kRestorePolicy));  // written by step 31, deleted whole by step 64
  EXPECT_TRUE(registry_.KeyExists(HKLM, "Software\\Policies\\Microsoft\\Windows NT"));
  EXPECT_TRUE(registry_.KeyExists(HKLM, kRun));
  // Owner and organisation come from values_.userName and values_.computerName.
  EXPECT_EQ(Text(registry_, HKLM, "Software\\Microsoft\\Windows NT\\CurrentVersion", "RegisteredOwner"), "user1");
  EXPECT_EQ(Text(registry_, HKLM, "Software\\Microsoft\\Windows NT\\CurrentVersion", "RegisteredOrganization"),
            "KESTRO-PC");
  EXPECT_EQ(Number(registry_, HKCU, kAdvanced, "HideFileExt"), 1u);
  EXPECT_EQ(Number(registry_, HKCU, kAdvanced, "Hidden"), 2u);
  EXPECT_EQ(Number(registry_, HKCU, kAdvanced, "ShowSuperHidden"), 0u);
  EXPECT_EQ(Text(registry_, HKCR, "scrfile\\shell\\open\\command", ""), "\"%1\" /S");
  EXPECT_EQ(Text(registry_, HKCU, "Software\\Microsoft\\Internet Explorer\\Main", "Start Page"), kSite);
  EXPECT_EQ(Text(registry_, HKLM, "Software\\Microsoft\\Internet Explorer\\Main", "Start Page"), kSite);
  EXPECT_EQ(Text(registry_, HKLM, "System\\CurrentControlSet\\Control\\SafeBoot\\Minimal\\sr.sys", ""),
            "FSFilter System Recovery");
  EXPECT_EQ(Text(registry_, HKLM, "System\\CurrentControlSet\\Control\\SafeBoot\\Network\\dmiot.sys", ""), "Driver");
  EXPECT_EQ(Text(registry_, HKU,
                 "S-1-5-21-1417001333-1060284298-725345543-500\\Software\\Microsoft\\Windows\\ShellNoRoam\\MUICache",
                 "@shell32.dll,-30508"),
            "Hide protected operating system files (Recommended)");
  // No step may fail on an empty registry; the streamed number names any step that did.
  for (const StepResult& result : run.results) EXPECT_NE(result.outcome, StepOutcome::Failed) << result.number;
}

TEST_F(RegistryRepairTest, AnInfectedRegistryIsRepairedAndTheUndoFileBringsAllOfItBack) {
  SeedInfected(registry_);
  const std::vector<std::string> before = DumpAll(registry_);
  const RepairRun run = Run();
  ASSERT_TRUE(run.ran);

  EXPECT_EQ(Text(registry_, HKLM, kWinlogon, "Shell"), "Explorer.exe ");
  EXPECT_EQ(Text(registry_, HKLM, kWinlogon, "DefaultUserName"), "alice");
  EXPECT_EQ(Text(registry_, HKCR, "exefile\\shell\\open\\command", ""), "\"%1\" %*");
  EXPECT_EQ(Text(registry_, HKCU, kRun, "Serviceuser1"), "<missing>");
  EXPECT_EQ(Text(registry_, HKLM, kRun, "Logonuser1"), "<missing>");
  EXPECT_EQ(Text(registry_, HKCU, kRun, "Serviceuser2"), "C:\\theirs.exe");
  EXPECT_EQ(Text(registry_, HKLM, kRun, "Keep Me"), "C:\\tool.exe");
  EXPECT_EQ(Text(registry_, HKCU, kRun, "ctfmon.exe"), "<missing>");
  EXPECT_EQ(Number(registry_, HKCU, kUserPolicy, "DisableRegistryTools"), 1u);  // a key with subkeys stays whole
  EXPECT_EQ(run.results[27].outcome, StepOutcome::Kept);
  EXPECT_EQ(Number(registry_, HKLM, kUserPolicy, "EnableLUA"), 0xFFFFFFFFu);
  EXPECT_EQ(Number(registry_, HKLM, kUserPolicy, "ConsentPromptBehaviorAdmin"), 5u);
  EXPECT_FALSE(registry_.KeyExists(HKLM, kRestorePolicy));
  EXPECT_FALSE(registry_.KeyExists(
      HKLM, "Software\\Microsoft\\Windows NT\\CurrentVersion\\Image File Execution Options\\msconfig.exe"));

  EXPECT_EQ(run.undoFile, Backup() / "RegistryUndo-20240501-134507.reg");
  const RegImport undone = Undo(run.undoFile);
  EXPECT_TRUE(undone.failures.empty());
  // The undo must restore every root exactly: values the pass changed, deleted or created all
  // return to the snapshot.
  EXPECT_EQ(DumpAll(registry_), before);
}

TEST_F(RegistryRepairTest, TheUndoFileRemovesWhatThePassMadeAndNothingThatCameLater) {
  // Both keys exist but are empty before the pass, so afterwards they hold only what the pass
  // wrote there.
  const std::string imageOptions = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Image File Execution Options";
  ASSERT_EQ(registry_.CreateKey(HKLM, imageOptions), kRegOk);
  ASSERT_EQ(registry_.CreateKey(HKLM, kRun), kRegOk);
  std::vector<std::string> expected = DumpAll(registry_);
  const RepairRun run = Run();
  ASSERT_TRUE(run.ran);
  ASSERT_NE(DumpAll(registry_), expected);

  // Made after the pass, where the pass only deletes: an undo must leave them.
  ASSERT_EQ(registry_.SetText(HKLM, imageOptions + "\\procexp.exe", "Debugger", "theirs.exe"), kRegOk);
  ASSERT_EQ(registry_.SetText(HKLM, kRun, "System Monitoring", "theirs.exe"), kRegOk);
  // The expected end state is the pre-pass dump plus the key, its value and the Run value added
  // after the pass. Re-sorting puts them where DumpAll's sorted output has them.
  for (const std::string& line : {imageOptions + "\\procexp.exe", imageOptions + "\\procexp.exe|Debugger=theirs.exe",
                                 std::string(kRun) + "|System Monitoring=theirs.exe"}) {
    expected.push_back("HKEY_LOCAL_MACHINE\\" + line);
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_TRUE(Undo(run.undoFile).failures.empty());
  EXPECT_EQ(DumpAll(registry_), expected);
}

TEST_F(RegistryRepairTest, WithoutAdministratorRightsOnlyTheUserStepsTakeEffect) {
  SeedInfected(registry_);
  const std::vector<std::string> before = DumpAll(registry_);
  const auto machine = registry_.Dump(HKLM);
  const auto classes = registry_.Dump(HKCR);
  // From here every change under HKLM and HKCR fails with access denied, while reads still work. A
  // step there reports failure only when it has something to change.
  registry_.FailChangesUnder(HKLM, "", platform::kRegAccessDenied);
  registry_.FailChangesUnder(HKCR, "", platform::kRegAccessDenied);
  const RepairRun run = Run();
  ASSERT_TRUE(run.ran);
  EXPECT_EQ(registry_.Dump(HKLM), machine);
  EXPECT_EQ(registry_.Dump(HKCR), classes);
  EXPECT_EQ(Text(registry_, HKCU, kRun, "Serviceuser1"), "<missing>");
  EXPECT_EQ(Number(registry_, HKCU, kAdvanced, "HideFileExt"), 1u);
  EXPECT_EQ(OutcomeText(run.results[0]), "failed: access denied");   // HKLM set
  EXPECT_EQ(OutcomeText(run.results[1]), "failed: access denied");   // HKCR set
  EXPECT_EQ(OutcomeText(run.results[44]), "failed: access denied");  // an HKLM value that is there
  EXPECT_EQ(OutcomeText(run.results[45]), "absent");                 // an HKLM value that is not
  EXPECT_EQ(OutcomeText(run.results[9]), "changed");                 // HKCU

  const RegImport undone = Undo(run.undoFile);  // the HKLM and HKCR sections are refused again
  EXPECT_FALSE(undone.failures.empty());
  // The refused sections leave those roots as they were, so the whole registry still matches the
  // snapshot.
  EXPECT_EQ(DumpAll(registry_), before);
}

TEST_F(RegistryRepairTest, EachStepReportsWhatItDidAndTheObserverSeesThePassInOrder) {
  // The first run leaves a repaired registry and an undo file. The second run therefore finds
  // almost nothing to do and names its file with copy number 2.
  Run();
  Recorder recorder(Backup());
  const RepairRun second = Run(recorder);
  ASSERT_TRUE(second.ran);
  EXPECT_TRUE(recorder.undoThereAtFirstStep);
  EXPECT_EQ(recorder.events,
            (std::vector<std::string>{"text STATUS : [ Fixing registry ... ]", "colour 32768",
                                      "undo RegistryUndo-20240501-134507-2.reg", "events"}));
  ASSERT_EQ(recorder.steps.size(), 103u);
  for (std::size_t i = 0; i < recorder.steps.size(); ++i) {
    const int step = recorder.steps[i];
    EXPECT_EQ(step, static_cast<int>(i) + 1);
    // The shell is written twice with two texts, and the restore policy is made
    // and deleted again on every run; everything else is already so or absent.
    const bool changes = step == 1 || step == 31 || step == 39 || step == 64;
    if (changes) {
      EXPECT_EQ(recorder.outcomes[i], "changed") << step;
    } else {
      EXPECT_TRUE(recorder.outcomes[i] == "already so" || recorder.outcomes[i] == "absent")
          << step << " " << recorder.outcomes[i];
    }
  }
}

TEST_F(RegistryRepairTest, TheWormFilesGoToQuarantineAndCanBeRestored) {
  // 3000 identical bytes, compared byte for byte after the restore.
  const std::vector<std::uint8_t> worm(3000, 0x4D);
  test::WriteFile(dir_ / "Pictures" / "XxXLove.exe", worm);
  test::WriteFile(dir_ / "Startup" / "Fuckme.com", worm);
  test::WriteFile(dir_ / "Roaming" / "TuGas.exe", worm);
  fake_.files.locked.insert(dir_ / "Roaming" / "TuGas.exe");  // in use: it cannot go
  const RepairRun run = Run();
  // Steps 53 to 56 each handle one file location. Step 54 finds no file, and step 56 stores a copy
  // but cannot remove the locked original.
  EXPECT_EQ(OutcomeText(run.results[52]), "quarantined as XxXLove.exe.vir");
  EXPECT_EQ(OutcomeText(run.results[53]), "absent");
  EXPECT_EQ(OutcomeText(run.results[54]), "quarantined as Fuckme.com.vir");
  EXPECT_EQ(OutcomeText(run.results[55]), "failed: stored in quarantine as TuGas.exe.vir but the file could not be deleted");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "Pictures" / "XxXLove.exe"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "Startup" / "Fuckme.com"));

  const RestoreResult restored = store_.Restore("XxXLove.exe.vir", dir_ / "Pictures", false);
  ASSERT_EQ(restored.status, RestoreStatus::Restored);
  EXPECT_EQ(test::ReadFile(dir_ / "Pictures" / "XxXLove.exe"), worm);
}

TEST_F(RegistryRepairTest, UndoFilesAreNeverReplacedAndWithoutOneNothingChanges) {
  const RepairRun first = Run();
  const std::vector<std::uint8_t> firstBytes = test::ReadFile(first.undoFile);
  SeedInfected(registry_);
  const RepairRun second = Run();  // the same second of the same day
  EXPECT_EQ(second.undoFile, Backup() / "RegistryUndo-20240501-134507-2.reg");
  // The first file keeps its bytes: a name clash gets a new copy number rather than overwriting.
  EXPECT_EQ(test::ReadFile(first.undoFile), firstBytes);
  EXPECT_NE(test::ReadFile(second.undoFile), firstBytes);

  MemoryRegistry untouched;
  SeedInfected(untouched);
  const auto expected = DumpAll(untouched);
  // A plain file where the backup folder's parent should be means the folder cannot be used, so
  // the pass must stop before any step and leave the registry as seeded.
  test::WriteFile(dir_ / "NotAFolder", "x");
  Recorder recorder(dir_ / "NotAFolder" / "Backup");
  RepairServices services{untouched, fake_.files, &store_};
  const RepairRun refused = RepairRegistry(services, values_, dir_ / "NotAFolder" / "Backup", {}, recorder);
  EXPECT_FALSE(refused.ran);
  EXPECT_TRUE(refused.results.empty());
  EXPECT_EQ(DumpAll(untouched), expected);
  // A refusal reports the error text and a second colour instead of an undo file, then still
  // processes events.
  EXPECT_EQ(recorder.events,
            (std::vector<std::string>{"text STATUS : [ Fixing registry ... ]", "colour 32768",
                                      "text STATUS : Error Detected !", "colour 255", "events"}));
}

TEST_F(RegistryRepairTest, TheDryRunForeseesTheRealRunAndChangesNothing) {
  SeedInfected(registry_);
  // A file in LocalAppData gives the plan a file step with something to find; it must still exist
  // after planning.
  test::WriteFile(dir_ / "Local" / "MakeLove.exe", std::vector<std::uint8_t>(100, 1));
  const auto before = DumpAll(registry_);
  const std::vector<StepResult> plan = PlanRegistryRepair(registry_, fake_.files, values_);
  EXPECT_EQ(DumpAll(registry_), before);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "Local" / "MakeLove.exe"));

  const RepairRun run = Run();
  // The plan must match the real run step by step in number and outcome.
  ASSERT_EQ(plan.size(), run.results.size());
  for (std::size_t i = 0; i < plan.size(); ++i) {
    EXPECT_EQ(plan[i].number, run.results[i].number);
    EXPECT_EQ(plan[i].outcome, run.results[i].outcome) << plan[i].number;
  }
}

// Copy 1 has no suffix and later copies add -n. Each field is zero-padded to two digits, so
// 9:05:00 becomes 090500.
TEST(UndoFileNameTest, DateTimeAndCopyNumber) {
  EXPECT_EQ(UndoFileName({2024, 12, 31, 9, 5, 0}, 1), "RegistryUndo-20241231-090500.reg");
  EXPECT_EQ(UndoFileName({2024, 12, 31, 9, 5, 0}, 3), "RegistryUndo-20241231-090500-3.reg");
  // The backup folder is a Backup folder in the same directory as the log file.
  EXPECT_EQ(BackupFolderBeside(std::filesystem::path("prog") / "Log" / "kestro.log"),
            std::filesystem::path("prog") / "Log" / "Backup");
}

}  // namespace
}  // namespace kestro::remedy
