// The drive repair on Windows with real hidden and system attributes, and the
// Application event log the console scanner writes to.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/file_ops.hpp"
#include "platform/system_log.hpp"
#include "remedy/delete_routine.hpp"
#include "remedy/worm_damage.hpp"
#include "tests/support/lnk_builder.hpp"
#include "tests/support/remedy_fakes.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/temp_dir.hpp"

namespace kestro {
namespace {
namespace fs = std::filesystem;

// Every test here runs against the native file operations, so attribute changes reach the real
// file system.
platform::FileOps& files() { return platform::NativeFileOps(); }

// For a missing path GetFileAttributesW returns INVALID_FILE_ATTRIBUTES, which has every bit set,
// so a masked check on a missing path reads as set.
DWORD Attributes(const fs::path& path) { return GetFileAttributesW(path.c_str()); }

// Reads the whole file and keeps its bytes unchanged, so tests can compare contents exactly.
std::string Contents(const fs::path& path) {
  const auto bytes = test::ReadFile(path);
  return std::string(bytes.begin(), bytes.end());
}

// Collects each change line the repair reports, in the order it reports them.
class Journal final : public remedy::RepairJournal {
 public:
  void Change(const std::string& line) override { lines.push_back(line); }
  std::vector<std::string> lines;
};

TEST(DriveGuardWindows, HiddenAndSystemAreReadAndClearedAloneReadOnlyKept) {
  test::TempDir dir;
  const fs::path file = dir / "report.doc";
  test::WriteFile(file, "report");
  // Read-only is set along with hidden and system, to show that clearing leaves it alone.
  ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY));
  const fs::path folder = dir / "Photos";
  fs::create_directory(folder);
  ASSERT_TRUE(SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_HIDDEN));

  EXPECT_TRUE(files().HiddenAttributesOf(file).hidden);
  EXPECT_TRUE(files().HiddenAttributesOf(file).system);
  EXPECT_TRUE(files().HiddenAttributesOf(folder).hidden);
  EXPECT_FALSE(files().HiddenAttributesOf(folder).system);
  // A missing path reports not hidden instead of failing.
  EXPECT_FALSE(files().HiddenAttributesOf(dir / "missing").hidden);

  EXPECT_TRUE(files().ClearHiddenSystemAttributes(file));
  EXPECT_TRUE(files().ClearHiddenSystemAttributes(folder));
  // Of the three bits, only read-only remains, so the masked value equals FILE_ATTRIBUTE_READONLY
  // alone.
  EXPECT_EQ(Attributes(file) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY),
            DWORD{FILE_ATTRIBUTE_READONLY});
  EXPECT_EQ(Attributes(folder) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY), DWORD{FILE_ATTRIBUTE_DIRECTORY});
  EXPECT_FALSE(files().ClearHiddenSystemAttributes(dir / "missing"));
  // Leaves the file with plain attributes before the temporary folder is removed.
  SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(DriveGuardWindows, TheWormLayoutIsUndoneWithRealAttributes) {
  test::TempDir dir;
  const fs::path root = dir.path();
  // The hiding folder is named by a single no-break space (U+00A0) and marked hidden and system,
  // like the worm's layout.
  const fs::path hiding = root / fs::path(L"\u00A0");
  fs::create_directory(hiding);
  ASSERT_TRUE(SetFileAttributesW(hiding.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  test::WriteFile(hiding / "thesis.doc", "the moved thesis");
  // A thesis.doc already at the root makes the moved one come back as "thesis (2).doc", not
  // overwrite it.
  test::WriteFile(root / "thesis.doc", "the root thesis");
  fs::create_directory(root / "Music");
  ASSERT_TRUE(SetFileAttributesW((root / "Music").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  // Hidden and system here belong to Windows itself; the check at the end expects the repair to
  // leave this folder hidden.
  fs::create_directory(root / "System Volume Information");
  ASSERT_TRUE(SetFileAttributesW((root / "System Volume Information").c_str(),
                                 FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  // A shortcut named after the hidden Music folder; its contents are no real shortcut, because the
  // detection is handed in directly.
  test::WriteFile(root / "Music.lnk", "L worm shortcut");
  // Each detection carries the file's identity as well as its path.
  const std::vector<remedy::DetectedFile> detections{{root / "Music.lnk", files().IdentityOf(root / "Music.lnk")}};

  test::RecordingTerminator processes;
  test::RecordingMessages messages;
  // The recording fakes stand in for ending processes and showing messages; the empty shown list
  // at the end means the repair asked the user nothing.
  remedy::RemedyContext context{files(), processes, messages, "KESTRO Antivirus"};
  remedy::DeleteRoutine routine(context);
  Journal journal;
  // FindWormDamage only plans. RepairWormDamage then carries out that plan through the delete
  // routine and reports each change to the journal.
  const remedy::WormDamagePlan plan = remedy::FindWormDamage(files(), root, detections);
  ASSERT_TRUE(plan.Found());
  EXPECT_TRUE(plan.namedShortcutFound);
  const remedy::RepairOutcome outcome = remedy::RepairWormDamage(files(), routine, plan, journal);
  EXPECT_EQ(outcome.failures, 0u);
  EXPECT_FALSE(fs::exists(root / "Music.lnk"));
  EXPECT_FALSE(fs::exists(hiding));
  EXPECT_EQ(Contents(root / "thesis.doc"), "the root thesis");
  EXPECT_EQ(Contents(root / "thesis (2).doc"), "the moved thesis");
  EXPECT_EQ(Attributes(root / "Music") & FILE_ATTRIBUTE_HIDDEN, 0u);
  EXPECT_NE(Attributes(root / "System Volume Information") & FILE_ATTRIBUTE_HIDDEN, 0u);
  EXPECT_TRUE(messages.shown.empty());
}

// kestro-scan.exe --restore-hidden on drive Q:, an empty folder the test run
// links into the prefix (drive_guard.cmake): the worm's layout is found by the
// scan and undone, the documents' bytes unchanged.
TEST(DriveGuardWindows, TheConsoleScannerRestoresAWormDamagedDrive) {
  // Q: is the drive the fixture links in. Its contents are built below, inside the test itself.
  const fs::path stick = L"Q:\\";
  std::error_code ec;
  // (An empty root lists nothing at all, not even "." under Wine, which the
  // standard library takes for an error: the fixture empties it instead.)
  if (!fs::is_directory(stick, ec)) GTEST_SKIP() << "drive Q: of the test is not there";
  const fs::path hiding = stick / fs::path(L"\u00A0");
  fs::create_directory(hiding);
  ASSERT_TRUE(SetFileAttributesW(hiding.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  test::WriteFile(hiding / "letter.doc", "the letter's bytes");
  fs::create_directory(hiding / "Holiday");
  test::WriteFile(hiding / "Holiday" / "beach.jpg", "jpeg");
  // A file already named Holiday at the root forces the restored folder to become "Holiday (2)".
  test::WriteFile(stick / "Holiday", "a file of the same name already at the root");
  // The worm's shortcut: its target is gone, which the scan detects.
  test::LnkFile lnk;
  // A target path that does not exist is what makes the scan detect the shortcut.
  lnk.localBasePath = "C:\\kestro-missing\\worm.exe";
  test::WriteFile(stick / "STICK.lnk", lnk.Build());

  // Exit code 1 here means something was detected and repaired; the second run expects 0 when
  // nothing is found.
  const test::ProgramResult run = test::RunTool("kestro-scan", {"--restore-hidden", "Q:\\"}, {.withStderr = true});
  EXPECT_EQ(run.exitCode, 1) << run.out;
  EXPECT_NE(run.out.find("W32.FAKE SHORTCUT"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("restore-hidden: Removed shortcut: Q:\\STICK.lnk"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("restore-hidden: Removed empty folder: "), std::string::npos) << run.out;
  EXPECT_FALSE(fs::exists(stick / "STICK.lnk"));
  EXPECT_FALSE(fs::exists(hiding));
  EXPECT_EQ(Contents(stick / "letter.doc"), "the letter's bytes");
  EXPECT_EQ(Contents(stick / "Holiday"), "a file of the same name already at the root");
  EXPECT_EQ(Contents(stick / "Holiday (2)" / "beach.jpg"), "jpeg");
  EXPECT_EQ(Attributes(stick / "letter.doc") & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM), 0u);

  // A second run finds nothing more to do and changes nothing.
  const test::ProgramResult again = test::RunTool("kestro-scan", {"--restore-hidden", "Q:\\"}, {.withStderr = true});
  EXPECT_EQ(again.exitCode, 0) << again.out;
  EXPECT_NE(again.out.find("restore-hidden: no shortcut-worm damage on Q:\\"), std::string::npos) << again.out;
}

// Reads the Application log's newest records from the end and collects the
// first string of each record of `source`. Nothing when the log cannot be read.
std::optional<std::vector<std::wstring>> ReadBackEvents(const std::wstring& source) {
  // A null server name opens the log of the local machine.
  HANDLE log = OpenEventLogW(nullptr, L"Application");
  if (log == nullptr) return std::nullopt;
  std::vector<std::wstring> found;
  // Records are read into a 64 KiB buffer; a single record larger than this makes the read fail
  // and ends the loop.
  std::vector<BYTE> buffer(64 * 1024);
  DWORD read = 0, needed = 0;
  bool any = false;
  // Reads batches newest first until ReadEventLogW fails, which happens at the end of the log as
  // well as on errors.
  while (ReadEventLogW(log, EVENTLOG_SEQUENTIAL_READ | EVENTLOG_BACKWARDS_READ, 0, buffer.data(),
                       static_cast<DWORD>(buffer.size()), &read, &needed)) {
    any = true;
    // Records lie back to back in the buffer: each header is followed by its source name, and
    // Length gives the offset of the next record.
    for (DWORD at = 0; at + sizeof(EVENTLOGRECORD) <= read;) {
      const auto* record = reinterpret_cast<const EVENTLOGRECORD*>(buffer.data() + at);
      const auto* name = reinterpret_cast<const wchar_t*>(record + 1);
      if (source == name && record->NumStrings > 0) {
        // StringOffset counts from the start of the record and points at its first insertion
        // string.
        found.emplace_back(reinterpret_cast<const wchar_t*>(buffer.data() + at + record->StringOffset));
      }
      at += record->Length;
    }
  }
  CloseEventLog(log);
  // If even the first read failed, the log counts as unreadable, which is different from a log
  // with no matching records.
  if (!any) return std::nullopt;
  return found;
}

TEST(DriveGuardWindows, EventsGoToTheApplicationLogUnderTheProductsSource) {
  const auto log = platform::OpenSystemLog("kestro-scan", "KESTRO Antivirus");
  ASSERT_NE(log, nullptr);
  // "\xC2\xA0" is the UTF-8 encoding of U+00A0, so the final check expects the wide no-break space
  // back.
  log->Write(platform::EventLevel::Warning, 2, "detected Worm.Test in E:\\\xC2\xA0\\run.lnk");
  log->Write(platform::EventLevel::Information, 1, "scan of E:\\ completed: 3 files scanned, 1 detection");
  const auto events = ReadBackEvents(L"KESTRO Antivirus");
  if (!events) GTEST_SKIP() << "this system's event log cannot be read back (Wine 8 stubs ReadEventLogW)";
  ASSERT_GE(events->size(), 2u);
  // Because the log is read backwards, the record written last comes first.
  EXPECT_EQ((*events)[0], L"scan of E:\\ completed: 3 files scanned, 1 detection");
  EXPECT_EQ((*events)[1], L"detected Worm.Test in E:\\\u00A0\\run.lnk");
}

}  // namespace
}  // namespace kestro
