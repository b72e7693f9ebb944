// The checked file calls on Windows: a file's identity, reading and deleting
// only the file that was checked, exclusive creation, links in any component
// of a path, and paths beyond MAX_PATH.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/file.hpp"
#include "platform/file_ops.hpp"
#include "platform/folder_listing.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/wine/unix_links.hpp"

namespace kestro::platform {
namespace {

// Every check goes through the platform's native FileOps, the layer the tests are about.
FileOps& files() { return NativeFileOps(); }

// Puts `text` at `path` as a brand-new file: another file index than whatever
// stood there before.
void ReplaceWith(const std::filesystem::path& path, std::string_view text) {
  // The new text is written beside the file, then moved over its name with
  // MOVEFILE_REPLACE_EXISTING. The name now refers to a different file even when the bytes are the
  // same.
  const std::filesystem::path fresh = path.native() + L".fresh";
  test::WriteFile(fresh, text);
  // This assertion ends only this helper on failure; the calling test continues.
  ASSERT_TRUE(MoveFileExW(fresh.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING));
}

std::string ReadAll(FileReader& reader) {
  // Reads up to 4096 bytes from offset 0 in a single call, so longer files are cut off there. A
  // negative count becomes "<error>".
  std::vector<std::uint8_t> bytes(4096);
  const std::int64_t got = reader.ReadAt(0, bytes);
  if (got < 0) return "<error>";
  return std::string(bytes.begin(), bytes.begin() + got);
}

std::string Contents(const std::filesystem::path& path) {
  const auto bytes = test::ReadFile(path);
  return std::string(bytes.begin(), bytes.end());
}

TEST(SafeFilesWindows, IdentityIsTheSameThroughEveryHandleAndChangesWhenTheFileIsReplaced) {
  test::TempDir dir;
  const auto file = dir / "sample.exe";
  test::WriteFile(file, "MZ sample");
  const auto identity = files().IdentityOf(file);
  ASSERT_TRUE(identity.has_value());
  // 9 is the length of "MZ sample".
  EXPECT_EQ(identity->size, 9);
  EXPECT_NE(identity->fileId, 0u);
  // A second lookup must give the same identity, so identity is stable across separate opens.
  EXPECT_EQ(files().IdentityOf(file), identity);

  // The same file named in other letter case, relatively, or through its
  // short (8.3) form is still the file itself, not a link.
  std::wstring upper = file.native();
  // Uppercases the whole path in place, drive and folders included.
  CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
  EXPECT_EQ(files().IdentityOf(upper), identity);
  wchar_t shortForm[MAX_PATH] = {};
  // GetShortPathNameW returns 0 on failure.
  ASSERT_NE(GetShortPathNameW(file.c_str(), shortForm, MAX_PATH), 0u);
  EXPECT_EQ(files().IdentityOf(shortForm), identity) << std::filesystem::path(shortForm).string();
  wchar_t previous[MAX_PATH] = {};
  // The current directory belongs to the whole process, so it is restored right after the relative
  // lookup.
  GetCurrentDirectoryW(MAX_PATH, previous);
  ASSERT_TRUE(SetCurrentDirectoryW(dir.path().c_str()));
  EXPECT_EQ(files().IdentityOf("sample.exe"), identity);
  SetCurrentDirectoryW(previous);

  // The raw handle of the scan and the checked reader agree.
  const RawFileHandle raw = OpenRawFile(file, 1, 4);
  // The raw handle counts as open only when it is positive.
  ASSERT_GT(raw, 0);
  EXPECT_EQ(IdentityOfRawFile(raw), identity);
  CloseRawFile(raw);
  {
    FileError error = FileError::Other;
    const auto reader = files().OpenForReading(file, identity, error);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(error, FileError::None);
    EXPECT_EQ(reader->Identity(), *identity);
  }

  // Same size, new file, so only the file index can tell the two apart, and the next checks
  // require it to.
  ReplaceWith(file, "MZ sample");
  const auto replaced = files().IdentityOf(file);
  ASSERT_TRUE(replaced.has_value());
  EXPECT_NE(replaced, identity);
  EXPECT_NE(replaced->fileId, identity->fileId);
}

TEST(SafeFilesWindows, IdentityIsOnlyForRegularFiles) {
  test::TempDir dir;
  std::filesystem::create_directories(dir / "folder");
  EXPECT_FALSE(files().IdentityOf(dir / "folder").has_value());
  EXPECT_FALSE(files().IdentityOf(dir / "missing.exe").has_value());
  // The NUL device opens but is not a regular file, so it gets no identity.
  EXPECT_FALSE(files().IdentityOf(L"\\\\.\\NUL").has_value());
  // A raw handle of 0 gives no identity.
  EXPECT_EQ(IdentityOfRawFile(0), std::nullopt);
}

TEST(SafeFilesWindows, ReadingAndDeletingRefuseWhatIsNoLongerTheCheckedFile) {
  struct Case {
    const char* name;
    void (*change)(const std::filesystem::path& file);
    FileError expected;
  };
  // Each case changes the file after its identity was taken. The three changed-file cases expect
  // Changed, and a missing file expects NotFound.
  const Case cases[] = {
      {"replaced by another file of the same bytes", [](const std::filesystem::path& f) { ReplaceWith(f, "MZ detected"); },
       FileError::Changed},
      {"rewritten in place with other bytes", [](const std::filesystem::path& f) { test::WriteFile(f, "MZ other bytes"); },
       FileError::Changed},
      {"replaced by a folder",
       [](const std::filesystem::path& f) {
         // The folder gets a file inside, so it is not empty.
         std::filesystem::remove(f);
         std::filesystem::create_directory(f);
         test::WriteFile(f / "inside.txt", "keep");
       },
       FileError::Changed},
      {"gone", [](const std::filesystem::path& f) { std::filesystem::remove(f); }, FileError::NotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh folder for each case, so leftovers from one case cannot affect the next.
    test::TempDir dir;
    const auto file = dir / "detected.exe";
    test::WriteFile(file, "MZ detected");
    const auto identity = files().IdentityOf(file);
    ASSERT_TRUE(identity.has_value());
    c.change(file);
    // Starts at None, so the expected value can only come from the call itself.
    FileError error = FileError::None;
    EXPECT_EQ(files().OpenForReading(file, identity, error), nullptr);
    EXPECT_EQ(error, c.expected);
    // Removal refuses with the same error as opening for reading.
    EXPECT_EQ(files().RemoveFileIfSame(file, *identity), c.expected);
    if (c.expected == FileError::Changed) {
      // In the Changed cases, whatever now stands at the name must survive the refused removal.
      EXPECT_TRUE(files().Exists(file)) << "the new file was left alone";
    }
  }
}

TEST(SafeFilesWindows, CheckedReaderReadsAtOffsetsAndWithoutAnExpectedIdentity) {
  test::TempDir dir;
  test::WriteFile(dir / "data.bin", "0123456789");
  FileError error = FileError::Other;
  // With no expected identity, any regular file at the name is opened.
  const auto reader = files().OpenForReading(dir / "data.bin", std::nullopt, error);
  ASSERT_NE(reader, nullptr);
  std::vector<std::uint8_t> buffer(4);
  // Offset 6 of "0123456789" gives the 4 bytes "6789". Offset 8 has only 2 bytes left, and offset
  // 10 is the end, so that read returns 0.
  ASSERT_EQ(reader->ReadAt(6, buffer), 4);
  EXPECT_EQ(std::string(buffer.begin(), buffer.end()), "6789");
  EXPECT_EQ(reader->ReadAt(8, buffer), 2);
  EXPECT_EQ(reader->ReadAt(10, buffer), 0);
  std::filesystem::create_directories(dir / "folder");
  // A folder is refused with Other, not Changed.
  EXPECT_EQ(files().OpenForReading(dir / "folder", std::nullopt, error), nullptr);
  EXPECT_EQ(error, FileError::Other);
}

TEST(SafeFilesWindows, RemoveFileIfSameDeletesAReadOnlyHiddenSystemFileThroughItsHandle) {
  test::TempDir dir;
  const auto file = dir / "locked.exe";
  test::WriteFile(file, "MZ");
  const auto identity = files().IdentityOf(file);
  ASSERT_TRUE(identity.has_value());
  // Read-only, hidden and system attributes are set after the identity is taken.
  ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  // Attributes are not part of the identity: the file is still the one checked.
  EXPECT_EQ(files().RemoveFileIfSame(file, *identity), FileError::None);
  // INVALID_FILE_ATTRIBUTES means the name no longer exists.
  EXPECT_EQ(GetFileAttributesW(file.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(SafeFilesWindows, RemoveFileIfSameLeavesAFileOthersHoldWithoutDeleteSharing) {
  test::TempDir dir;
  const auto file = dir / "running.exe";
  test::WriteFile(file, "MZ");
  ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  const DWORD attributes = GetFileAttributesW(file.c_str());
  const auto identity = files().IdentityOf(file);
  ASSERT_TRUE(identity.has_value());
  // Shares only reading, not deleting, so any attempt to open the file for deletion fails while
  // this handle is held.
  HANDLE held = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_EQ(files().RemoveFileIfSame(file, *identity), FileError::AccessDenied);
  CloseHandle(held);
  // The attributes read before the attempt must be the same afterwards, so a refused removal
  // leaves read-only and hidden as they were.
  EXPECT_EQ(GetFileAttributesW(file.c_str()), attributes);
}

TEST(SafeFilesWindows, CreateNewFileNeverOpensAnExistingName) {
  test::TempDir dir;
  test::WriteFile(dir / "taken.doc", "original");
  std::filesystem::create_directories(dir / "folder");
  for (const char* name : {"taken.doc", "folder"}) {
    SCOPED_TRACE(name);
    FileError error = FileError::None;
    // Both an existing file and an existing folder are refused. Only the file case requires Exists
    // specifically.
    EXPECT_EQ(files().CreateNewFile(dir / name, error), nullptr);
    EXPECT_NE(error, FileError::None);
    if (std::string(name) == "taken.doc") {
      EXPECT_EQ(error, FileError::Exists);
    }
  }
  EXPECT_EQ(Contents(dir / "taken.doc"), "original");

  FileError error = FileError::Other;
  auto created = files().CreateNewFile(dir / "fresh.doc", error);
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(error, FileError::None);
  const std::string bytes = "rescued";
  // Write takes a byte span built directly over the string's characters.
  EXPECT_EQ(created->Write({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}), FileError::None);
  EXPECT_EQ(created->Close(), FileError::None);
  EXPECT_EQ(Contents(dir / "fresh.doc"), "rescued");
}

// Unix links made by the fixture (see unix_links.hpp): Wine follows them the
// way Windows follows a junction or symbolic link.
class SafeFilesThroughLinks : public ::testing::Test {
 protected:
  void SetUp() override {
    links_ = test::UnixLinksFolder();
    // An empty folder path means the test is not running under the CTest fixture, so it is skipped
    // rather than failed.
    if (links_.empty()) GTEST_SKIP() << "run through CTest, whose fixture makes the Unix links";
    // Confirms the fixture's real file is reachable before any link is tried.
    ASSERT_TRUE(files().Exists(links_ / "real" / "inner.txt"));
  }
  std::filesystem::path links_;
};

TEST_F(SafeFilesThroughLinks, ALinkInAParentComponentIsRefusedEvenForTheSameFile) {
  const auto real = links_ / "real" / "inner.txt";
  const auto throughLink = links_ / "via" / "inner.txt";
  const auto identity = files().IdentityOf(real);
  ASSERT_TRUE(identity.has_value());
  // The identity alone would match: the path check is what refuses.
  EXPECT_FALSE(files().IdentityOf(throughLink).has_value());
  // A link at the last component is refused the same way.
  EXPECT_FALSE(files().IdentityOf(links_ / "file-link").has_value());
  FileError error = FileError::None;
  EXPECT_EQ(files().OpenForReading(throughLink, identity, error), nullptr);
  EXPECT_EQ(error, FileError::Changed);
  // Even without an expected identity, opening through a link fails with Changed.
  EXPECT_EQ(files().OpenForReading(links_ / "file-link", std::nullopt, error), nullptr);
  EXPECT_EQ(error, FileError::Changed);
  EXPECT_EQ(files().RemoveFileIfSame(throughLink, *identity), FileError::Changed);
  EXPECT_EQ(files().RemoveFileIfSame(links_ / "file-link", *identity), FileError::Changed);
  // The real file behind the links keeps its contents.
  EXPECT_EQ(Contents(real), "inside");
}

TEST_F(SafeFilesThroughLinks, CreationThroughALinkLeavesNothingBehind) {
  FileError error = FileError::None;
  // Creating through a folder link fails, and nothing appears in the real folder behind it.
  EXPECT_EQ(files().CreateNewFile(links_ / "via" / "planted.txt", error), nullptr);
  EXPECT_EQ(error, FileError::Changed);
  EXPECT_FALSE(files().Exists(links_ / "real" / "planted.txt"));
  // A link of the name counts as existing, dangling or not; its target is not made.
  EXPECT_EQ(files().CreateNewFile(links_ / "dangling", error), nullptr);
  EXPECT_EQ(error, FileError::Exists);
  EXPECT_FALSE(files().Exists(links_ / "real" / "nothere.txt"));
  // A link to an existing file also counts as an existing name.
  EXPECT_EQ(files().CreateNewFile(links_ / "file-link", error), nullptr);
  EXPECT_EQ(error, FileError::Exists);
  EXPECT_EQ(Contents(links_ / "real" / "inner.txt"), "inside");
}

TEST_F(SafeFilesThroughLinks, AFolderLinkIsListedAndReportedAsALink) {
  // The link is reported as a link, not as the folder it points to.
  EXPECT_TRUE(files().IsLink(links_ / "via"));
  bool listed = false;
  for (const FolderEntry& entry : files().ListFolder(links_)) {
    if (entry.path.filename() == "via") {
      listed = true;
      // The listing reports the entry as Link rather than following it.
      EXPECT_EQ(entry.kind, EntryKind::Link);
    }
  }
  EXPECT_TRUE(listed);
}

// A folder chain deeper than MAX_PATH, made and taken apart only through the
// file layer, as a scan and a clean of such a tree would.
TEST(SafeFilesWindows, PathsBeyondMaxPathWorkThroughEveryCall) {
  test::TempDir dir;
  std::filesystem::path folder = dir.path();
  std::vector<std::filesystem::path> chain;
  // Each component is 40 copies of a letter (a, b, c and so on), added until the path reaches 320
  // characters. Each step adds 41, so from a 60-character temp path it takes 7 levels: 101, 142,
  // 183, 224, 265, 306, 347.
  while (folder.native().size() < 320) {
    folder /= std::wstring(40, static_cast<wchar_t>(L'a' + chain.size()));
    // Folders are made one level at a time, and `chain` keeps them for removal later.
    ASSERT_TRUE(files().MakeFolder(folder)) << folder.native().size();
    chain.push_back(folder);
  }
  EXPECT_TRUE(files().IsFolder(folder));
  const auto file = folder / "deep.exe";
  ASSERT_GT(file.native().size(), 300u);

  FileError error = FileError::Other;
  auto created = files().CreateNewFile(file, error);
  ASSERT_NE(created, nullptr) << static_cast<int>(error);
  const std::string bytes = "MZ deep file";
  ASSERT_EQ(created->Write({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}), FileError::None);
  ASSERT_EQ(created->Close(), FileError::None);
  EXPECT_TRUE(files().IsFile(file));
  // A second creation at the same deep name is refused with Exists.
  EXPECT_FALSE(files().CreateNewFile(file, error));
  EXPECT_EQ(error, FileError::Exists);

  // Listed by the scan's walk and by the file layer.
  {
    // FolderListing is the scan's own walker. The scope closes it before the file is renamed and
    // removed.
    FolderListing listing(folder);
    ASSERT_TRUE(listing.Opened());
    ASSERT_TRUE(listing.Next());
    EXPECT_EQ(listing.Name(), "deep.exe");
    EXPECT_EQ(listing.Kind(), ListedKind::File);
    EXPECT_EQ(listing.FileSize(), static_cast<std::int64_t>(bytes.size()));
  }
  ASSERT_EQ(files().ListFolder(folder).size(), 1u);

  const auto identity = files().IdentityOf(file);
  ASSERT_TRUE(identity.has_value());
  EXPECT_EQ(identity->size, static_cast<std::int64_t>(bytes.size()));
  // The scan's raw handle must also open the deep path, with the same identity as the file layer.
  const RawFileHandle raw = OpenRawFile(file, 1, 4);
  ASSERT_GT(raw, 0);
  EXPECT_EQ(IdentityOfRawFile(raw), identity);
  CloseRawFile(raw);
  {
    const auto reader = files().OpenForReading(file, identity, error);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(ReadAll(*reader), bytes);
  }
  // The deep file's volume can still be determined.
  EXPECT_TRUE(VolumeOf(file).has_value());

  // Renamed within the deep folder, made read-only, then removed by identity.
  const auto renamed = folder / "renamed.exe";
  ASSERT_EQ(files().RenameFile(file, renamed, false), FileError::None);
  // Hidden and system attributes are set; removal by identity must still succeed afterwards.
  ASSERT_TRUE(files().SetHiddenSystemAttributes(renamed));
  EXPECT_EQ(files().RemoveFileIfSame(renamed, *identity), FileError::None);
  EXPECT_FALSE(files().Exists(renamed));
  // Deepest folder first, because each folder is empty only once its child is gone.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) EXPECT_TRUE(files().RemoveEmptyFolder(*it));
  // The top of the chain is gone, so no part of the deep tree remains.
  EXPECT_FALSE(files().Exists(chain.front()));
}

}  // namespace
}  // namespace kestro::platform
