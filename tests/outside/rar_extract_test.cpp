// RARExtract's five exports on archives from the stored-RAR writer, in RAR 4
// and RAR 5 form, called through the scanner's binding.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "scan/archive_member_path.hpp"
#include "tests/outside/rar_test_helpers.hpp"
#include "tests/support/rar_fixtures.hpp"

namespace kestro::test {
namespace {

// A stored name with '/' as the library reports it on this platform.
std::string Native(std::string name) {
  // Swaps every '/' for scan::kPathSeparator, so "a/b.txt" becomes "a\b.txt" where the separator
  // is a backslash and stays as it is where it is '/'.
  std::replace(name.begin(), name.end(), '/', scan::kPathSeparator);
  return name;
}

// Copies the file's bytes into a string unchanged, so a written member can be compared with
// literal text, embedded zero bytes included.
std::string Text(const std::filesystem::path& file) {
  const auto bytes = ReadFile(file);
  return std::string(bytes.begin(), bytes.end());
}

// Builds the stored archive in memory with WriteStoredRar, writes it to dir/name and returns that
// path. Options default to an empty RarOptions; only the volume test sets any.
std::filesystem::path WriteArchive(const TempDir& dir, const std::string& name, RarFormat format,
                                   const std::vector<RarMember>& members, const RarOptions& options = {}) {
  const auto path = dir / name;
  WriteFile(path, WriteStoredRar(format, members, options));
  return path;
}

// A folder with no library in it still yields a binding whose every call returns instead of
// failing hard. OpenArchive gives the null handle 0 with a nonzero OpenResult. ReadHeader and
// ProcessFile on handle 1 report nonzero. SetPassword and CloseArchive return nothing, so they
// only have to come back.
TEST(ArchiveLibraryBinding, MissingLibraryMakesEveryCallFail) {
  TempDir empty;
  auto library = scan::BindArchiveLibrary(empty.path());
  EXPECT_FALSE(library->IsAvailable());
  const std::string path = Ansi(empty / "any.rar");
  scan::ArchiveOpenRecord open{};
  open.ArcName = path.c_str();
  open.OpenMode = KESTRO_RAR_OM_EXTRACT;
  EXPECT_EQ(library->OpenArchive(open), 0);
  EXPECT_NE(open.OpenResult, 0u);
  scan::ArchiveHeaderRecord header{};
  EXPECT_NE(library->ReadHeader(1, header), 0);
  EXPECT_NE(library->ProcessFile(1, KESTRO_RAR_EXTRACT, "", path.c_str()), 0);
  library->SetPassword(1, "x");
  library->CloseArchive(1);
}

// On failure the message prints the full path where the library was looked for, OutputDir joined
// with ArchiveLibraryFileName.
TEST(ArchiveLibraryBinding, FindsTheBuiltLibraryByName) {
  auto library = BindBuiltLibrary();
  EXPECT_TRUE(library->IsAvailable()) << (OutputDir() / scan::ArchiveLibraryFileName()).string();
}

// Every TEST_P below runs once per RarFormat value with a fresh dir_. SetUp binds the built
// library again each time, and its ASSERT_TRUE ends the test before any archive call when the
// library is not found.
class RarExtractTest : public ::testing::TestWithParam<RarFormat> {
 protected:
  void SetUp() override {
    library_ = BindBuiltLibrary();
    ASSERT_TRUE(library_->IsAvailable());
  }
  // Opens the archive for extraction; its OpenResult goes to `openResult`.
  scan::ArchiveHandle OpenForExtraction(const std::filesystem::path& archive, unsigned& openResult) {
    // ArcName only points into this local string, so the string must live until OpenArchive
    // returns. The open status comes back through the record, not the return value, which is the
    // handle; hence the out parameter.
    const std::string path = Ansi(archive);
    scan::ArchiveOpenRecord open{};
    open.ArcName = path.c_str();
    open.OpenMode = KESTRO_RAR_OM_EXTRACT;
    const auto handle = library_->OpenArchive(open);
    openResult = open.OpenResult;
    return handle;
  }
  // Every handle opened through library_ is closed within the same test.
  std::unique_ptr<scan::ArchiveLibrary> library_;
  TempDir dir_;
};

// Members must come back in archive order and match the fixture at the same index. Names use the
// platform separator and the archive name is what Ansi gives. The unpack version is 29 for RAR 4
// and 50 for RAR 5, and each result is zero. Folders carry the directory flag and exist on disk
// after the walk. Files carry no flag at all, and their size and written bytes equal the
// fixture's.
TEST_P(RarExtractTest, ListsAndExtractsNestedFolders) {
  const auto archive = WriteArchive(dir_, "nested.rar", GetParam(), NestedFolderMembers());
  const auto out = dir_ / "out";
  std::filesystem::create_directory(out);
  const auto walk = WalkArchive(*library_, archive, out);
  ASSERT_EQ(walk.openResult, 0);
  EXPECT_EQ(walk.endResult, KESTRO_ERAR_END_ARCHIVE);
  const auto expected = NestedFolderMembers();
  ASSERT_EQ(walk.members.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const auto& got = walk.members[i];
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(got.name, Native(expected[i].name));
    EXPECT_EQ(got.archiveName, Ansi(archive));
    EXPECT_EQ(got.version, GetParam() == RarFormat::Rar4 ? 29u : 50u);
    EXPECT_EQ(got.result, 0);
    if (expected[i].folder) {
      EXPECT_EQ(got.flags & KESTRO_RHDF_DIRECTORY, KESTRO_RHDF_DIRECTORY);
      EXPECT_TRUE(std::filesystem::is_directory(got.written));
    } else {
      EXPECT_EQ(got.flags, 0u);
      EXPECT_EQ(got.size, expected[i].data.size());
      EXPECT_EQ(ReadFile(got.written), expected[i].data);
    }
  }
}

#ifndef _WIN32
// A link planted at a member's destination is replaced by the member, never
// written through: the file it points at keeps its bytes.
TEST_P(RarExtractTest, APlantedLinkAtTheDestinationIsNeverWrittenThrough) {
  // Before the walk, the member's destination is taken by a symlink pointing at a file outside
  // "out". Afterwards "<out>/0" must be a regular file with the member's text, and the linked file
  // must still hold its two bytes "ok". The test is built only when _WIN32 is not defined.
  const auto archive = WriteArchive(dir_, "plain.rar", GetParam(), {TextMember("member.exe", "attacker bytes")});
  const auto out = dir_ / "out";
  std::filesystem::create_directory(out);
  WriteFile(dir_ / "victim", std::vector<std::uint8_t>{'o', 'k'});
  // The walk writes the first member to "<out>/0".
  std::filesystem::create_symlink(dir_ / "victim", out / "0");
  const auto walk = WalkArchive(*library_, archive, out);
  ASSERT_EQ(walk.members.size(), 1u);
  EXPECT_EQ(walk.members[0].result, 0);
  EXPECT_EQ(walk.members[0].written, out / "0");
  EXPECT_FALSE(std::filesystem::is_symlink(out / "0"));
  EXPECT_EQ(Text(out / "0"), "attacker bytes");
  EXPECT_EQ(ReadFile(dir_ / "victim"), (std::vector<std::uint8_t>{'o', 'k'}));
}
#endif

// Stores KESTRO_RAR_MAX_MEMBER_BYTES + 4096 bytes of 0x41 and expects a file of exactly
// KESTRO_RAR_MAX_MEMBER_BYTES, 4096 short. The cut member still reports result 0, so the caller
// sees no error for it.
TEST_P(RarExtractTest, MembersAreWrittenUpToTheExaminationLimit) {
  // A member larger than anything the scanner examines is cut just past the
  // limit, so a small archive that unpacks to a huge file cannot fill the disk;
  // the member after it still extracts whole.
  RarMember big{.name = "big.bin", .data = std::vector<std::uint8_t>(KESTRO_RAR_MAX_MEMBER_BYTES + 4096, 0x41)};
  const auto archive =
      WriteArchive(dir_, "big.rar", GetParam(), {big, TextMember("after.txt", "still here")});
  const auto out = dir_ / "out";
  std::filesystem::create_directory(out);
  const auto walk = WalkArchive(*library_, archive, out);
  ASSERT_EQ(walk.members.size(), 2u);
  EXPECT_EQ(walk.members[0].result, 0);
  EXPECT_EQ(std::filesystem::file_size(walk.members[0].written), std::uintmax_t{KESTRO_RAR_MAX_MEMBER_BYTES});
  EXPECT_EQ(walk.members[1].result, 0);
  const auto after = ReadFile(walk.members[1].written);
  EXPECT_EQ(std::string(after.begin(), after.end()), "still here");
}

// Extracts by a full destination path with an empty folder argument, so ProcessFile must create
// both "extract" and "extract/dir" itself. After the only member, ReadHeader reports end of
// archive, and a further call reports it again rather than some other code.
TEST_P(RarExtractTest, CreatesMissingFoldersOfTheDestination) {
  const auto archive = WriteArchive(dir_, "one.rar", GetParam(), {TextMember("dir\\evil.exe", "payload")});
  unsigned openResult = 1;
  const auto handle = OpenForExtraction(archive, openResult);
  ASSERT_EQ(openResult, 0u);
  scan::ArchiveHeaderRecord header{};
  ASSERT_EQ(library_->ReadHeader(handle, header), 0);
  const auto dest = dir_ / "extract" / "dir" / "evil.exe";  // neither folder exists yet
  EXPECT_EQ(library_->ProcessFile(handle, KESTRO_RAR_EXTRACT, "", Ansi(dest).c_str()), 0);
  EXPECT_EQ(Text(dest), "payload");
  EXPECT_EQ(library_->ReadHeader(handle, header), KESTRO_ERAR_END_ARCHIVE);
  EXPECT_EQ(library_->ReadHeader(handle, header), KESTRO_ERAR_END_ARCHIVE);
  library_->CloseArchive(handle);
}

// DamagedMemberMembers yields three members whose middle one, "damaged.bin", has bad data. It must
// report KESTRO_ERAR_BAD_DATA and leave no file behind. The third must still extract whole, and
// the walk must still end with end of archive.
TEST_P(RarExtractTest, DamagedMemberIsSkippedAndTheNextOneStillExtracts) {
  const auto archive = WriteArchive(dir_, "damaged.rar", GetParam(), DamagedMemberMembers());
  const auto out = dir_ / "out";
  std::filesystem::create_directory(out);
  const auto walk = WalkArchive(*library_, archive, out);
  ASSERT_EQ(walk.openResult, 0);
  ASSERT_EQ(walk.members.size(), 3u);
  EXPECT_EQ(walk.members[0].result, 0);
  EXPECT_EQ(walk.members[1].name, "damaged.bin");
  EXPECT_EQ(walk.members[1].result, KESTRO_ERAR_BAD_DATA);
  EXPECT_FALSE(std::filesystem::exists(walk.members[1].written)) << "no damaged copy is left";
  EXPECT_EQ(walk.members[2].result, 0);
  EXPECT_EQ(Text(walk.members[2].written), "after");
  EXPECT_EQ(walk.endResult, KESTRO_ERAR_END_ARCHIVE);
}

// Steps through the damaged archive by hand. TEST on the first member succeeds and uses it up, so
// a second ProcessFile before the next ReadHeader fails. The damaged member then tests as bad
// data. SKIP on "after.txt" returns 0, and the next ReadHeader reports the end.
TEST_P(RarExtractTest, TestAndSkipOperations) {
  const auto archive = WriteArchive(dir_, "damaged.rar", GetParam(), DamagedMemberMembers());
  unsigned openResult = 1;
  const auto handle = OpenForExtraction(archive, openResult);
  ASSERT_EQ(openResult, 0u);
  scan::ArchiveHeaderRecord header{};
  ASSERT_EQ(library_->ReadHeader(handle, header), 0);
  EXPECT_EQ(library_->ProcessFile(handle, KESTRO_RAR_TEST, "", ""), 0);
  EXPECT_NE(library_->ProcessFile(handle, KESTRO_RAR_TEST, "", ""), 0) << "no current member any more";
  ASSERT_EQ(library_->ReadHeader(handle, header), 0);
  EXPECT_EQ(library_->ProcessFile(handle, KESTRO_RAR_TEST, "", ""), KESTRO_ERAR_BAD_DATA);
  ASSERT_EQ(library_->ReadHeader(handle, header), 0);
  EXPECT_STREQ(header.FileName, "after.txt");
  EXPECT_EQ(library_->ProcessFile(handle, KESTRO_RAR_SKIP, "", ""), 0);
  EXPECT_EQ(library_->ReadHeader(handle, header), KESTRO_ERAR_END_ARCHIVE);
  library_->CloseArchive(handle);
}

// Five headers are expected from NestedFolderMembers, folders included, each testing clean. The
// loop stops at the first nonzero ReadHeader, so an early stop shows as a count below five.
TEST_P(RarExtractTest, TestingEveryMemberOfNestedFoldersSucceeds) {
  const auto archive = WriteArchive(dir_, "nested.rar", GetParam(), NestedFolderMembers());
  unsigned openResult = 1;
  const auto handle = OpenForExtraction(archive, openResult);
  ASSERT_EQ(openResult, 0u);
  scan::ArchiveHeaderRecord header{};
  int members = 0;
  while (library_->ReadHeader(handle, header) == 0) {
    ++members;
    EXPECT_EQ(library_->ProcessFile(handle, KESTRO_RAR_TEST, "", ""), 0) << header.FileName;
  }
  library_->CloseArchive(handle);
  EXPECT_EQ(members, 5);
}

// Two rounds share the same "out" folder. With no password set (nullptr), the encrypted member
// reports MISSING_PASSWORD. With the password "guess" it reports BAD_PASSWORD. In both rounds
// nothing exists at its destination, and the unencrypted member after it extracts as "open".
TEST_P(RarExtractTest, EncryptedMemberIsNotExtractable) {
  RarMember secret = TextMember("secret.exe", "ciphertext, as far as anyone knows");
  secret.encrypted = true;
  const auto archive = WriteArchive(dir_, "locked.rar", GetParam(), {secret, TextMember("open.txt", "open")});
  const auto out = dir_ / "out";
  std::filesystem::create_directory(out);
  for (const char* password : {static_cast<const char*>(nullptr), "guess"}) {
    const auto walk = WalkArchive(*library_, archive, out, password);
    ASSERT_EQ(walk.members.size(), 2u);
    EXPECT_EQ(walk.members[0].flags & KESTRO_RHDF_ENCRYPTED, KESTRO_RHDF_ENCRYPTED);
    EXPECT_EQ(walk.members[0].result,
              password == nullptr ? KESTRO_ERAR_MISSING_PASSWORD : KESTRO_ERAR_BAD_PASSWORD);
    EXPECT_FALSE(std::filesystem::exists(walk.members[0].written));
    EXPECT_EQ(walk.members[1].result, 0);
    EXPECT_EQ(Text(walk.members[1].written), "open");
  }
}

// Names must be reported exactly as stored; the first comes back as "../escape.txt" in native
// separators. MemberExtractionPath must turn each one into a nonempty destination that ProcessFile
// writes without error. The scan then covers the whole temporary folder, not just "extract",
// skipping the archive. It requires one regular file per member, each inside "extract".
TEST_P(RarExtractTest, UnsafeNamesAreReportedAsStoredAndExtractedInside) {
  const auto archive = WriteArchive(dir_, "unsafe.rar", GetParam(), UnsafeNameMembers());
  // The extraction folder sits two levels down, so that escapes have somewhere to go.
  const auto extract = dir_ / "a" / "b" / "extract";
  std::filesystem::create_directories(extract);
  unsigned openResult = 1;
  const auto handle = OpenForExtraction(archive, openResult);
  ASSERT_EQ(openResult, 0u);
  scan::ArchiveHeaderRecord header{};
  std::vector<std::string> names;
  while (library_->ReadHeader(handle, header) == 0) {
    names.push_back(header.FileName);
    const std::string dest = scan::MemberExtractionPath(Ansi(extract), header.FileName);
    ASSERT_FALSE(dest.empty()) << header.FileName;
    EXPECT_EQ(library_->ProcessFile(handle, KESTRO_RAR_EXTRACT, "", dest.c_str()), 0) << header.FileName;
  }
  library_->CloseArchive(handle);
  ASSERT_EQ(names.size(), UnsafeNameMembers().size());
  EXPECT_EQ(names.front(), Native("../escape.txt"));

  // Everything written lies inside the extraction folder.
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_.path())) {
    if (!entry.is_regular_file() || entry.path() == archive) continue;
    ++files;
    const auto relative = std::filesystem::relative(entry.path(), extract);
    // relative() gives an empty path when no relative form exists, and a first part ".." when the
    // file lies outside extract. Either fails the check; for example dir_/a/b/escape.txt gives
    // "../escape.txt".
    EXPECT_FALSE(relative.empty() || *relative.begin() == "..") << entry.path().string();
  }
  EXPECT_EQ(files, UnsafeNameMembers().size());
}

// This time ProcessFile gets the folder and an empty file path, so the library joins the stored
// name itself. Only "kept.txt" may be written; every other member must be refused with
// KESTRO_ERAR_ECREATE. The two paths checked at the end lie one and two levels above "extract" and
// must not exist.
TEST_P(RarExtractTest, DestinationFolderModeRefusesNamesThatLeaveIt) {
  const auto archive = WriteArchive(dir_, "unsafe.rar", GetParam(), UnsafeNameMembers());
  const auto extract = dir_ / "a" / "b" / "extract";
  std::filesystem::create_directories(extract);
  const std::string path = Ansi(archive);
  const std::string folder = Ansi(extract);
  scan::ArchiveOpenRecord open{};
  open.ArcName = path.c_str();
  open.OpenMode = KESTRO_RAR_OM_EXTRACT;
  const auto handle = library_->OpenArchive(open);
  ASSERT_EQ(open.OpenResult, 0u);
  scan::ArchiveHeaderRecord header{};
  while (library_->ReadHeader(handle, header) == 0) {
    const int result = library_->ProcessFile(handle, KESTRO_RAR_EXTRACT, folder.c_str(), "");
    EXPECT_EQ(result, std::string(header.FileName) == "kept.txt" ? 0 : KESTRO_ERAR_ECREATE) << header.FileName;
  }
  library_->CloseArchive(handle);
  EXPECT_EQ(Text(extract / "kept.txt"), "plain");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "a" / "b" / "escape.txt"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "a" / "twice.txt"));
}

TEST_P(RarExtractTest, NumberedVolumeOpensLikeAnyArchive) {
  // Whether a volume is scanned is the scanner's name test; the library opens it.
  RarOptions options;
  // With options.volume set and a ".part1" name, the archive still opens, and its one member
  // extracts with result 0.
  options.volume = true;
  const auto archive = WriteArchive(dir_, "setup.part1.rar", GetParam(), {TextMember("setup.exe", "MZ")}, options);
  const auto out = dir_ / "out";
  std::filesystem::create_directory(out);
  const auto walk = WalkArchive(*library_, archive, out);
  ASSERT_EQ(walk.openResult, 0);
  ASSERT_EQ(walk.members.size(), 1u);
  EXPECT_EQ(walk.members[0].result, 0);
  EXPECT_EQ(Text(walk.members[0].written), "MZ");
}

// A missing file must open with KESTRO_ERAR_EOPEN, and plain text or an empty file with
// BAD_ARCHIVE. Each failed open returns the null handle 0, so there is nothing to close.
// signature.rar holds only the first 8 bytes of a good archive.
TEST_P(RarExtractTest, RefusesWhatIsNotAReadableArchive) {
  const auto good = WriteStoredRar(GetParam(), NestedFolderMembers());
  WriteFile(dir_ / "text.rar", "just some text, no archive signature");
  WriteFile(dir_ / "empty.rar", "");
  WriteFile(dir_ / "signature.rar", std::vector<std::uint8_t>(good.begin(), good.begin() + 8));
  struct Case {
    const char* name;
    int openResult;
  } cases[] = {
      {"missing.rar", KESTRO_ERAR_EOPEN},
      {"text.rar", KESTRO_ERAR_BAD_ARCHIVE},
      {"empty.rar", KESTRO_ERAR_BAD_ARCHIVE},
  };
  // Each path string is kept in a local for the duration of the OpenArchive call, since ArcName
  // only points into it.
  for (const auto& c : cases) {
    const std::string path = Ansi(dir_ / c.name);
    scan::ArchiveOpenRecord open{};
    open.ArcName = path.c_str();
    open.OpenMode = KESTRO_RAR_OM_EXTRACT;
    EXPECT_EQ(library_->OpenArchive(open), 0) << c.name;
    EXPECT_EQ(static_cast<int>(open.OpenResult), c.openResult) << c.name;
  }
  // A signature alone: refused, or opened with no member (RAR 5 reads it as an
  // archive that simply ends).
  const auto walk = WalkArchive(*library_, dir_ / "signature.rar", {});
  EXPECT_TRUE(walk.openResult != 0 || (walk.members.empty() && walk.endResult != 0));
}

// Writes every prefix of a good archive, from 0 bytes to one byte short, over the same cut.rar and
// walks it, skipping prefixes that fail to open. For those that open, any member that did not
// succeed must leave no regular file at its destination. Members whose written path has no parent
// part are not checked.
TEST_P(RarExtractTest, EveryTruncationEndsCleanly) {
  const auto good = WriteStoredRar(GetParam(), NestedFolderMembers());
  const auto out = dir_ / "out";
  std::filesystem::create_directory(out);
  for (std::size_t length = 0; length < good.size(); ++length) {
    const auto archive = dir_ / "cut.rar";
    WriteFile(archive, std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length)));
    const auto walk = WalkArchive(*library_, archive, out);
    if (walk.openResult != 0) continue;
    for (const auto& member : walk.members) {
      if (member.result == 0 || !member.written.has_parent_path()) continue;
      EXPECT_FALSE(std::filesystem::is_regular_file(member.written)) << length << " " << member.name;
    }
  }
}

// Two threads share the one library_ object and each walks the same archive 20 times into its own
// folder, t1 or t2. A failed open, a member count other than five, or any nonzero member result
// increments the atomic counter. The counter must read zero once both threads are joined.
TEST_P(RarExtractTest, HandlesAreIndependentAcrossThreads) {
  const auto archive = WriteArchive(dir_, "nested.rar", GetParam(), NestedFolderMembers());
  std::atomic<int> failures{0};
  auto worker = [&](int id) {
    const auto out = dir_ / ("t" + std::to_string(id));
    std::filesystem::create_directory(out);
    for (int round = 0; round < 20; ++round) {
      const auto walk = WalkArchive(*library_, archive, out);
      if (walk.openResult != 0 || walk.members.size() != 5) ++failures;
      for (const auto& m : walk.members) {
        if (m.result != 0) ++failures;
      }
    }
  };
  std::thread a(worker, 1), b(worker, 2);
  a.join();
  b.join();
  EXPECT_EQ(failures.load(), 0);
}

// Names the instantiations "Rar4" and "Rar5", so a failure's test name shows which format it ran
// with.
std::string FormatName(const ::testing::TestParamInfo<RarFormat>& format) {
  return format.param == RarFormat::Rar4 ? "Rar4" : "Rar5";
}

// Instantiates every TEST_P above for both formats.
INSTANTIATE_TEST_SUITE_P(Formats, RarExtractTest, ::testing::Values(RarFormat::Rar4, RarFormat::Rar5), FormatName);

}  // namespace
}  // namespace kestro::test
