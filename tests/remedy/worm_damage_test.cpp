// The shortcut-worm damage on a drive root: found from the listing and the
// detections, and undone without deleting what was not detected, without
// overwriting and without following links. The hidden and system attributes
// are the fake file operations' own (POSIX has none).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "remedy/delete_routine.hpp"
#include "remedy/worm_damage.hpp"
#include "tests/support/remedy_fakes.hpp"
#include "tests/support/temp_dir.hpp"

namespace kestro::remedy {
namespace {

namespace fs = std::filesystem;
using test::WriteFile;

std::string ReadFile(const fs::path& path) {
  const std::vector<std::uint8_t> bytes = test::ReadFile(path);
  return std::string(bytes.begin(), bytes.end());
}

constexpr platform::HiddenAttributes kHiddenSystem{true, true};
const fs::path kNoBreakSpace(u8"\u00A0");

class Journal final : public RepairJournal {
 public:
  void Change(const std::string& line) override { lines.push_back(line); }
  bool Has(const std::string& part) const {
    for (const auto& line : lines) {
      if (line.find(part) != std::string::npos) return true;
    }
    return false;
  }
  std::vector<std::string> lines;
};

struct Drive {
  test::TempDir dir;
  fs::path root = dir.path();
  test::FakeRemedy fake;
  DeleteRoutine routine{fake.context};
  Journal journal;
  std::vector<DetectedFile> detections;

  void Hide(const fs::path& name) { fake.files.hiddenEntries[root / name] = kHiddenSystem; }
  // A file the scan detected, with the identity taken when it was checked.
  void Detect(const fs::path& name, const std::string& bytes = "L\0\0\0") {
    WriteFile(root / name, bytes);
    detections.push_back({root / name, platform::NativeFileOps().IdentityOf(root / name)});
  }
  WormDamagePlan Plan() { return FindWormDamage(fake.files, root, detections); }
  RepairOutcome Repair() { return RepairWormDamage(fake.files, routine, Plan(), journal); }
};

TEST(WormDamage, InvisibleNamesAreOnlyBlanksAndCharactersThatShowNothing) {
  const struct {
    std::u8string name;
    bool invisible;
  } cases[] = {
      {u8"\u00A0", true},
      {u8" ", true},
      {u8"\u00A0\u00A0 ", true},
      {u8"\u200B\u3000\uFEFF", true},
      {u8"\u2000\u200F\u202F\u3164", true},
      {u8"", false},
      {u8"\u00A0a", false},
      {u8"_", false},
      {u8".", false},
      {u8"\u00E9", false},
      {std::u8string(1, char8_t(0xC2)), false},                       // a truncated no-break space
      {std::u8string{char8_t(0xE2), char8_t(0x80)}, false},          // a truncated zero-width space
      {std::u8string{char8_t(0xA0)}, false},                          // a lone continuation byte
      {std::u8string{char8_t(0xC0), char8_t(0xA0)}, false},          // an overlong blank
      {std::u8string{char8_t(0xE0), char8_t(0x80), char8_t(0xA0)}, false},  // an overlong blank again
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsInvisibleName(c.name), c.invisible) << std::string(c.name.begin(), c.name.end());
  }
}

TEST(WormDamage, ShortcutsNamedAsHiddenEntriesGoAndTheUsersEntriesShowAgain) {
  Drive d;
  fs::create_directory(d.root / "Documents");
  WriteFile(d.root / "Documents" / "cv.doc", "cv");
  WriteFile(d.root / "report.doc", "report");
  d.Hide("Documents");
  d.Hide("report.doc");
  d.Detect("Documents.lnk");
  d.Detect("REPORT.doc.lnk");
  // Entries the repair never changes, hidden as they are on a real drive.
  for (const char* kept : {"System Volume Information", "$RECYCLE.BIN", "[ KESTRO ]"}) {
    fs::create_directory(d.root / kept);
    d.Hide(kept);
  }
  WriteFile(d.root / "desktop.ini", "[.ShellClassInfo]");
  d.Hide("desktop.ini");
  WriteFile(d.root / "music.lnk", "mine");  // a shortcut of the user's, not detected

  const WormDamagePlan plan = d.Plan();
  EXPECT_TRUE(plan.Found());
  EXPECT_TRUE(plan.namedShortcutFound);
  EXPECT_TRUE(plan.invisibleFolders.empty());

  const RepairOutcome outcome = RepairWormDamage(d.fake.files, d.routine, plan, d.journal);
  EXPECT_EQ(outcome.shortcutsRemoved, 2u);
  EXPECT_EQ(outcome.entriesShown, 2u);
  EXPECT_EQ(outcome.failures, 0u);
  EXPECT_FALSE(fs::exists(d.root / "Documents.lnk"));
  EXPECT_FALSE(fs::exists(d.root / "REPORT.doc.lnk"));
  EXPECT_EQ(ReadFile(d.root / "music.lnk"), "mine");
  EXPECT_EQ(ReadFile(d.root / "Documents" / "cv.doc"), "cv");
  std::vector<fs::path> cleared = d.fake.files.cleared;
  std::sort(cleared.begin(), cleared.end());
  EXPECT_EQ(cleared, (std::vector<fs::path>{d.root / "Documents", d.root / "report.doc"}));
  EXPECT_TRUE(d.journal.Has("Removed shortcut: " + (d.root / "Documents.lnk").string()));
  EXPECT_TRUE(d.journal.Has("Made visible: " + (d.root / "report.doc").string()));
  EXPECT_EQ(d.journal.lines.size(), 4u);
}

TEST(WormDamage, WithoutThePatternNothingIsPlannedOrChanged) {
  Drive d;
  fs::create_directory(d.root / "Private");
  d.Hide("Private");
  d.Detect("setup.lnk");  // detected, but named after nothing hidden
  fs::create_directory(d.root / kNoBreakSpace);  // an empty invisible-name folder holds nothing of the user
  const WormDamagePlan plan = d.Plan();
  EXPECT_FALSE(plan.Found());
  EXPECT_TRUE(plan.shortcuts.empty());
  EXPECT_TRUE(plan.unhide.empty());
  const RepairOutcome outcome = RepairWormDamage(d.fake.files, d.routine, plan, d.journal);
  EXPECT_EQ(outcome.shortcutsRemoved + outcome.entriesShown + outcome.entriesMoved, 0u);
  EXPECT_TRUE(fs::exists(d.root / "setup.lnk"));
  EXPECT_TRUE(d.fake.files.cleared.empty());
  EXPECT_TRUE(d.journal.lines.empty());
}

TEST(WormDamage, TheInvisibleFoldersContentComesBackWithoutOverwritingAndTheFolderGoes) {
  Drive d;
  const fs::path hiding = d.root / kNoBreakSpace;
  fs::create_directory(hiding);
  d.Hide(kNoBreakSpace);
  WriteFile(hiding / "thesis.doc", "the moved thesis");
  WriteFile(hiding / "notes.txt", "notes");
  fs::create_directory(hiding / "photos");
  WriteFile(hiding / "photos" / "a.jpg", "jpg");
  d.fake.files.hiddenEntries[hiding / "notes.txt"] = kHiddenSystem;
  // Names already taken at the root: the user's own files stay as they are.
  WriteFile(d.root / "thesis.doc", "the root thesis");
  WriteFile(d.root / "thesis (2).doc", "an older copy");
  fs::create_directory(d.root / "photos");
  d.Detect(u8"USB Drive (8GB).lnk");  // the worm's one shortcut, named after nothing

  const WormDamagePlan plan = d.Plan();
  ASSERT_TRUE(plan.Found());
  EXPECT_FALSE(plan.namedShortcutFound);
  EXPECT_EQ(plan.invisibleFolders, std::vector<fs::path>{hiding});

  const RepairOutcome outcome = RepairWormDamage(d.fake.files, d.routine, plan, d.journal);
  EXPECT_EQ(outcome.entriesMoved, 3u);
  EXPECT_EQ(outcome.foldersRemoved, 1u);
  EXPECT_EQ(outcome.shortcutsRemoved, 1u);
  EXPECT_EQ(outcome.failures, 0u);
  EXPECT_EQ(ReadFile(d.root / "thesis.doc"), "the root thesis");
  EXPECT_EQ(ReadFile(d.root / "thesis (2).doc"), "an older copy");
  EXPECT_EQ(ReadFile(d.root / "thesis (3).doc"), "the moved thesis");
  EXPECT_EQ(ReadFile(d.root / "notes.txt"), "notes");
  EXPECT_EQ(ReadFile(d.root / "photos (2)" / "a.jpg"), "jpg");
  EXPECT_TRUE(fs::is_empty(d.root / "photos"));
  EXPECT_FALSE(fs::exists(hiding));
  EXPECT_FALSE(fs::exists(d.root / u8"USB Drive (8GB).lnk"));
  // The moved file that was hidden shows again; the others needed nothing.
  EXPECT_EQ(d.fake.files.cleared, std::vector<fs::path>{d.root / "notes.txt"});
  EXPECT_TRUE(d.journal.Has("Moved back: " + (hiding / "thesis.doc").string() + " -> " +
                            (d.root / "thesis (3).doc").string()));
  EXPECT_TRUE(d.journal.Has("Removed empty folder: "));
}

TEST(WormDamage, ALinkInsideTheInvisibleFolderIsNeverFollowedAndTheFolderIsKept) {
  Drive d;
  test::TempDir elsewhere;
  WriteFile(elsewhere.path() / "secret.txt", "secret");
  const fs::path hiding = d.root / fs::path(u8"\u200B\u3000");
  fs::create_directory(hiding);
  d.Hide(hiding.filename());
  WriteFile(hiding / "letter.doc", "letter");
  std::error_code ec;
  fs::create_symlink(elsewhere.path() / "secret.txt", hiding / "planted.txt", ec);
  fs::create_directory_symlink(elsewhere.path(), hiding / "planted folder", ec);
  if (ec) GTEST_SKIP() << "links cannot be made here";

  const RepairOutcome outcome = d.Repair();
  EXPECT_EQ(outcome.entriesMoved, 1u);
  EXPECT_EQ(outcome.foldersRemoved, 0u);
  EXPECT_EQ(ReadFile(d.root / "letter.doc"), "letter");
  // The links stay where they were, as links, and what they point at is untouched.
  EXPECT_TRUE(fs::is_symlink(hiding / "planted.txt"));
  EXPECT_TRUE(fs::is_symlink(hiding / "planted folder"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(d.root / "planted.txt")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(d.root / "planted folder")));
  EXPECT_EQ(ReadFile(elsewhere.path() / "secret.txt"), "secret");
  EXPECT_TRUE(fs::exists(elsewhere.path() / "secret.txt"));
  // The folder that is not empty is kept, and made visible so that what is left is reachable.
  EXPECT_TRUE(fs::is_directory(fs::symlink_status(hiding)));
  EXPECT_EQ(d.fake.files.cleared, std::vector<fs::path>{hiding});
  EXPECT_TRUE(d.journal.Has("Kept folder (not empty): "));
  EXPECT_TRUE(d.journal.Has("Left in place (a link is never followed or moved): "));
}

TEST(WormDamage, AShortcutChangedSinceTheScanStaysAndTheFailureIsLogged) {
  Drive d;
  fs::create_directory(d.root / "Work");
  d.Hide("Work");
  d.Detect("Work.lnk", "worm");
  fs::remove(d.root / "Work.lnk");
  WriteFile(d.root / "Work.lnk", "a different file now");  // another identity
  const RepairOutcome outcome = d.Repair();
  EXPECT_EQ(outcome.shortcutsRemoved, 0u);
  EXPECT_EQ(outcome.failures, 1u);
  EXPECT_EQ(ReadFile(d.root / "Work.lnk"), "a different file now");
  EXPECT_TRUE(d.journal.Has("Could not remove shortcut: "));
  EXPECT_EQ(d.fake.files.cleared, std::vector<fs::path>{d.root / "Work"});
}

}  // namespace
}  // namespace kestro::remedy
