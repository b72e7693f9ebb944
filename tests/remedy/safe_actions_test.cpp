// Actions on files that others control: what an attacker who may write in a
// scanned folder tries (planted links, a file or folder swapped between the scan
// and the action) never makes the delete routine, the document rescue or the
// quarantine write, delete or read anything but the file that was checked.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/private_folder.hpp"
#include "remedy/delete_routine.hpp"
#include "remedy/quarantine_store.hpp"
#include "tests/support/remedy_fakes.hpp"
#include "tests/support/temp_dir.hpp"

namespace kestro::remedy {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// An executable carrying a workbook, as the document rescue looks for it.
std::vector<std::uint8_t> InvoiceWithWorkbook() {
  std::vector<std::uint8_t> bytes(4096, 0x90);
  bytes[0] = 'M';
  bytes[1] = 'Z';
  std::copy(std::begin(kDocumentSignature), std::end(kDocumentSignature), bytes.begin() + 1000);
  return bytes;
}

struct Scanned {
  fs::path path;
  platform::FileIdentity identity;
};

// A detected file as a scan leaves it: its path and the identity it had.
Scanned ScannedFile(const fs::path& path, std::string_view content) {
  WriteFile(path, content);
  const auto identity = platform::NativeFileOps().IdentityOf(path);
  EXPECT_TRUE(identity.has_value());
  return {path, identity.value_or(platform::FileIdentity{})};
}

bool ShowedChangedMessage(const test::FakeRemedy& fake) {
  return !fake.messages.shown.empty() && fake.messages.shown.back().text == kChangedSinceScanText;
}

TEST(SafeActions, TheDocumentRescueNeverWritesThroughAPlantedLink) {
  test::TempDir dir;
  test::FakeRemedy fake;
  WriteFile(dir / "victim", "ld.so.preload");
  WriteFile(dir / "invoice.exe", InvoiceWithWorkbook());
  fs::create_symlink(dir / "victim", dir / "invoice_Repaired.xls");
  EXPECT_TRUE(DeleteRoutine(fake.context).Delete(dir / "invoice.exe"));
  EXPECT_EQ(ReadFile(dir / "victim"), Bytes("ld.so.preload"));
  EXPECT_TRUE(fs::is_symlink(dir / "invoice_Repaired.xls"));
  // The rescued workbook takes the next free name instead.
  const auto rescued = ReadFile(dir / "invoice_Repaired (2).xls");
  ASSERT_EQ(rescued.size(), 4096u - 1000u);
  EXPECT_TRUE(std::equal(std::begin(kDocumentSignature), std::end(kDocumentSignature), rescued.begin()));
}

// Between the scan and the click on Clean or Quarantine the detected file's
// folder becomes a link to a folder the attacker may not touch, or the file is
// replaced: nothing is deleted or read, and the user is told to scan again.
TEST(SafeActions, ActionsLeaveAFileThatChangedSinceTheScan) {
  struct Case {
    const char* name;
    bool quarantine;
    void (*swap)(const fs::path& folder, const fs::path& protectedFolder);
  };
  const auto folderBecomesLink = [](const fs::path& folder, const fs::path& protectedFolder) {
    fs::rename(folder, folder.parent_path() / "moved");
    fs::create_symlink(protectedFolder, folder);
  };
  const auto fileReplaced = [](const fs::path& folder, const fs::path&) {
    fs::remove(folder / "evil.exe");
    WriteFile(folder / "evil.exe", "someone else's file");
  };
  const auto fileBecomesLink = [](const fs::path& folder, const fs::path& protectedFolder) {
    fs::remove(folder / "evil.exe");
    fs::create_symlink(protectedFolder / "evil.exe", folder / "evil.exe");
  };
  const std::vector<Case> cases = {
      {"clean, folder swapped for a link", false, folderBecomesLink},
      {"clean, file replaced", false, fileReplaced},
      {"clean, file swapped for a link", false, fileBecomesLink},
      {"quarantine, folder swapped for a link", true, folderBecomesLink},
      {"quarantine, file replaced", true, fileReplaced},
      {"quarantine, file swapped for a link", true, fileBecomesLink},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    test::FakeRemedy fake;
    fs::create_directories(dir / "system");
    WriteFile(dir / "system" / "evil.exe", "the system's own file");
    fs::create_directories(dir / "usb");
    const Scanned scanned = ScannedFile(dir / "usb" / "evil.exe", "MZ detected");
    c.swap(dir / "usb", dir / "system");

    if (c.quarantine) {
      QuarantineStore store(dir / "quarantine", fake.context, nullptr);
      ASSERT_TRUE(store.PrepareFolder());
      EXPECT_EQ(store.Quarantine(scanned.path, scanned.identity).status, QuarantineStatus::Changed);
      EXPECT_TRUE(store.List().empty()) << "nothing is read into the quarantine";
    } else {
      EXPECT_FALSE(DeleteRoutine(fake.context).Delete(scanned.path, scanned.identity));
    }
    EXPECT_EQ(ReadFile(dir / "system" / "evil.exe"), Bytes("the system's own file"));
    EXPECT_TRUE(ShowedChangedMessage(fake));
  }
}

// The swap happens at the last moment, after the routine compared the
// identity and before the deletion reaches the file: the deletion itself
// refuses to go through the link.
TEST(SafeActions, ASwapRightBeforeTheDeletionIsCaughtByTheDeletionItself) {
  test::TempDir dir;
  test::FakeRemedy fake;
  fs::create_directories(dir / "system");
  WriteFile(dir / "system" / "evil.exe", "MZ detected");  // same bytes, another file
  fs::create_directories(dir / "usb");
  const Scanned scanned = ScannedFile(dir / "usb" / "evil.exe", "MZ detected");
  fake.files.beforeCheckedAction = [&](const fs::path&) {
    fake.files.beforeCheckedAction = nullptr;
    fs::rename(dir / "usb", dir / "moved");
    fs::create_symlink(dir / "system", dir / "usb");
  };
  EXPECT_FALSE(DeleteRoutine(fake.context).Delete(scanned.path, scanned.identity));
  EXPECT_EQ(ReadFile(dir / "system" / "evil.exe"), Bytes("MZ detected"));
  EXPECT_TRUE(fs::exists(dir / "moved" / "evil.exe"));
}

TEST(SafeActions, TheCheckedFileIsDeletedAndQuarantinedAsBefore) {
  test::TempDir dir;
  test::FakeRemedy fake;
  const Scanned cleaned = ScannedFile(dir / "a.exe", "MZ one");
  EXPECT_TRUE(DeleteRoutine(fake.context).Delete(cleaned.path, cleaned.identity));
  EXPECT_FALSE(fs::exists(cleaned.path));

  const Scanned held = ScannedFile(dir / "b.exe", "MZ two");
  QuarantineStore store(dir / "quarantine", fake.context, nullptr);
  ASSERT_TRUE(store.PrepareFolder());
  EXPECT_EQ(store.Quarantine(held.path, held.identity).status, QuarantineStatus::Quarantined);
  EXPECT_FALSE(fs::exists(held.path));
  EXPECT_EQ(store.List(), std::vector<fs::path>{"b.exe.vir"});
  EXPECT_TRUE(fake.messages.shown.empty());
}

// The quarantine folder is refused when someone else could have put or changed
// containers in it, and made private when it is new.
TEST(SafeActions, AQuarantineFolderOthersControlIsRefused) {
  test::TempDir dir;
  {
    test::FakeRemedy fake;
    QuarantineStore store(dir / "new", fake.context, nullptr);
    ASSERT_TRUE(store.PrepareFolder());
    struct stat st {};
    ASSERT_EQ(::stat((dir / "new").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(fs::exists(dir / "new" / fs::path(kNoteFileName)));
  }
  fs::create_directories(dir / "real");
  fs::create_symlink(dir / "real", dir / "link");
  fs::create_directories(dir / "open");
  fs::permissions(dir / "open", fs::perms::all);
  for (const char* name : {"link", "open"}) {
    SCOPED_TRACE(name);
    test::FakeRemedy fake;
    QuarantineStore store(dir / name, fake.context, nullptr);
    EXPECT_FALSE(store.PrepareFolder());
    ASSERT_EQ(fake.messages.shown.size(), 1u);
    EXPECT_NE(fake.messages.shown[0].text.find("cannot be used"), std::string::npos);
    const Scanned file = ScannedFile(dir / (std::string(name) + ".exe"), "MZ");
    EXPECT_EQ(store.Quarantine(file.path, file.identity).status, QuarantineStatus::FolderRefused);
    EXPECT_TRUE(fs::exists(file.path));
    EXPECT_TRUE(fs::is_empty(dir / "real"));
  }
}

TEST(SafeActions, APrivateFolderIsOurOwnAndGoesWithoutFollowingLinks) {
  test::TempDir outside;
  WriteFile(outside / "keep.txt", "keep");
  fs::path made;
  {
    const auto folder = platform::PrivateFolder::Create("kestro-test");
    ASSERT_NE(folder, nullptr);
    made = folder->path();
    struct stat st {};
    ASSERT_EQ(::lstat(made.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(platform::CheckProtectedFolder(made), platform::FolderTrust::Trusted);
    const auto second = platform::PrivateFolder::Create("kestro-test");
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->path(), made) << "a new name for every folder";
    fs::create_directories(made / "member" / "deep");
    WriteFile(made / "member" / "deep" / "x.exe", "x");
    fs::create_directory_symlink(outside.path(), made / "member" / "link");
    folder->Empty();
    EXPECT_TRUE(fs::is_empty(made));
    fs::create_directory_symlink(outside.path(), made / "again");
  }
  EXPECT_FALSE(fs::exists(made));
  EXPECT_EQ(ReadFile(outside / "keep.txt"), Bytes("keep"));
}

}  // namespace
}  // namespace kestro::remedy
