/*
 * Tests ScanArchive against a fake archive library that serves members from an in-memory list,
 * writes each extracted member to the destination the scanner picks, and counts opens, header
 * reads and closes. Every fixture test builds its context from the same fixture members: the fake
 * library, the scan state, the observer, the checkpoint and a one-file scanning context whose
 * list, sound, deleter and log all go to one Recorder. Archive() writes a placeholder of a chosen
 * size, so the size limit can be tested without real archive content. The tests cover volume
 * names, the size limit and setting, detection records, Stop, climbing member names, the
 * extraction folder's ownership on POSIX, a missing library and the member-count ceiling.
 */
#include "scan/archive_scanner.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "icon/icon_check.hpp"
#include "checks/shortcut_check.hpp"
#include "scan/archive_member_path.hpp"
#include "tests/support/temp_dir.hpp"

namespace kestro::scan {
namespace {
namespace fs = std::filesystem;

// The tests expect a member holding this string to be named EICAR-AV-TEST, so members holding it
// are the hits below.
constexpr std::string_view kTestFile =
    "X5O!P%@AP[4\\PZX54(P^)7CC)7}$EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*";

// An archive library that serves members from a list and records the calls.
class FakeArchiveLibrary final : public ArchiveLibrary {
 public:
  // With extractable false, ProcessFile returns KESTRO_ERAR_BAD_DATA and writes nothing, but the
  // destination is still recorded.
  struct Member {
    std::string name;
    std::string data;
    bool extractable = true;
  };
  std::vector<Member> members;
  // This runs after the member's bytes are on disk, so a test can change scan state in the middle
  // of an archive, as the Stop test does when member 1 is written.
  std::function<void(std::size_t)> onExtract;  // called after member i was written
  int opens = 0, closes = 0, headersRead = 0;
  std::vector<std::string> destinations;

  bool IsAvailable() const override { return true; }
  // Resetting next_ makes every ScanArchive call on the same fake start again at the first member.
  // The handle value is ignored by every other method.
  ArchiveHandle OpenArchive(ArchiveOpenRecord& record) override {
    ++opens;
    record.OpenResult = 0;
    next_ = 0;
    return 7;
  }
  void SetPassword(ArchiveHandle, const char*) override {}
  // The header is zeroed and at most sizeof FileName - 1 bytes are copied, so the name stays
  // null-terminated. The call that returns KESTRO_ERAR_END_ARCHIVE is still counted in
  // headersRead.
  int ReadHeader(ArchiveHandle, ArchiveHeaderRecord& header) override {
    ++headersRead;
    if (next_ >= members.size()) return KESTRO_ERAR_END_ARCHIVE;
    header = {};
    std::strncpy(header.FileName, members[next_].name.c_str(), sizeof header.FileName - 1);
    current_ = next_++;
    return 0;
  }
  // The destination is recorded before the extractable check, so tests can see where the scanner
  // asked to write even for a member that fails.
  int ProcessFile(ArchiveHandle, int operation, const char*, const char* destName) override {
    EXPECT_EQ(operation, kExtractOperation);
    destinations.emplace_back(destName);
    if (!members[current_].extractable) return KESTRO_ERAR_BAD_DATA;
    const fs::path path(destName);
    fs::create_directories(path.parent_path());
    test::WriteFile(path, members[current_].data);
    if (onExtract) onExtract(current_);
    return 0;
  }
  void CloseArchive(ArchiveHandle) override { ++closes; }

 private:
  std::size_t next_ = 0, current_ = 0;
};

// One object stands in for the list, the sound, the deleter and the log. Delete passes an
// error_code, so removing a copy that is already gone does not throw.
struct Recorder : DetectionList, DetectionSound, DetectedFileDeleter, DetectionLog {
  std::vector<DetectionRecord> records;
  std::vector<fs::path> deleted;
  std::vector<std::string> lines;
  void Append(DetectionRecord r) override { records.push_back(std::move(r)); }
  void PlayDetected() override {}
  void Delete(const fs::path& p) override {
    deleted.push_back(p);
    std::error_code ec;
    fs::remove(p, ec);
  }
  void WriteLine(std::string_view l) override { lines.emplace_back(l); }
};

struct FixedClock : DetectionClock {
  std::string NowText() const override { return "now"; }
};

class ArchiveScannerTest : public ::testing::Test {
 protected:
  // Passing archiveSetting false turns archive scanning off. The extraction folder is always
  // dir/extract, so tests can inspect it or create it beforehand.
  ArchiveScanContext Context(bool archiveSetting = true) {
    return ArchiveScanContext{library, state, observer, checkpoint, member, dir.path() / "extract", archiveSetting};
  }
  // resize_file pads or cuts the file to size. Only the size matters, because the fake library
  // never reads the file.
  fs::path Archive(const std::string& name, std::uintmax_t size = 100) {
    const fs::path p = dir.path() / "in" / name;
    fs::create_directories(p.parent_path());
    test::WriteFile(p, "Rar!");
    fs::resize_file(p, size);
    return p;
  }

  test::TempDir dir;
  sigdb::SignatureLists lists;
  checks::NoIconCheck icon;
  checks::PlatformTargetExistence targets;
  Recorder recorder;
  SamePathForm longPaths;
  FixedClock clock;
  ScanState state;
  // state.DetectionCount is the counter, so detections inside archives raise the count that tests
  // read from state.
  ScanOneFileContext member{FileCheckContext{lists, icon, targets}, recorder, recorder, recorder, recorder,
                            longPaths, clock, state.DetectionCount, false, false};
  FakeArchiveLibrary library;
  ScanObserver observer;
  NoPauseCheckpoint checkpoint;
};

// partN with N from 1 to 25, with no leading zero and in any case, is refused. part26 and part01
// are scanned, so this is not a general numbered-part match.
TEST(ArchiveVolumeTest, NumberedVolumesAreNeverScanned) {
  struct Case {
    const char* name;
    bool scannable;
  };
  const Case cases[] = {{"setup.rar", true},        {"setup.part1.rar", false}, {"SETUP.PART2.RAR", false},
                        {"setup.part9.rar", false}, {"setup.part10.rar", false}, {"setup.part25.rar", false},
                        {"setup.part26.rar", true}, {"setup.part01.rar", true}, {"pack.RAR", true}};
  for (const Case& c : cases) EXPECT_EQ(IsScannableArchive(c.name), c.scannable) << c.name;
}

// An archive of exactly kArchiveSizeLimit bytes is opened and one byte more is not. With the
// setting off, a small archive is not opened either, so opens stays 1 across all three calls.
TEST_F(ArchiveScannerTest, SizeLimitIsInclusiveAndTheSettingIsHonoured) {
  library.members = {{"a.txt", "x"}};
  auto context = Context();
  ScanArchive(Archive("exact.rar", kArchiveSizeLimit), "", context);
  EXPECT_EQ(library.opens, 1);
  ScanArchive(Archive("over.rar", kArchiveSizeLimit + 1), "", context);
  EXPECT_EQ(library.opens, 1);
  auto off = Context(false);
  ScanArchive(Archive("small.rar"), "", off);
  EXPECT_EQ(library.opens, 1);
}

// readme.txt scans clean, dir/evil.com is the hit and broken.com fails to extract. The location
// joins the archive path, a colon, a separator and the stored name. cleanAll deletes only the
// extracted copy, and the archive itself stays.
TEST_F(ArchiveScannerTest, HitNamesArchiveAndMemberAndCleanAllDeletesOnlyTheCopy) {
  const std::string stored = std::string("dir") + kPathSeparator + "evil.com";
  library.members = {{"readme.txt", "hello"}, {stored, std::string(kTestFile)}, {"broken.com", "", false}};
  member.cleanAll = true;
  auto context = Context();
  const fs::path archive = Archive("pack.rar");
  EXPECT_EQ(ScanArchive(archive, "", context), 2);  // the member that failed to extract is not counted

  ASSERT_EQ(recorder.records.size(), 1u);
  const DetectionRecord& r = recorder.records[0];
  EXPECT_EQ(r.infection, "EICAR-AV-TEST");
  EXPECT_EQ(r.location, archive.string() + ":" + kPathSeparator + stored);
  EXPECT_EQ(r.tag, archive);
  EXPECT_EQ(r.packer, "Unknown");
  EXPECT_EQ(state.DetectionCount, 1u);
  ASSERT_EQ(recorder.lines.size(), 1u);
  // The 13-character name gets an alignment of 20 - 13 = 7, plus the fixed 5, which gives these 12
  // spaces.
  EXPECT_EQ(recorder.lines[0], "EICAR-AV-TEST" + std::string(12, ' ') + r.location);
  ASSERT_EQ(recorder.deleted.size(), 1u);
  EXPECT_EQ(recorder.deleted[0].filename(), "evil.com");
  EXPECT_TRUE(fs::exists(archive));
  EXPECT_EQ(library.closes, 1);
  // Every extracted copy is gone again.
  for (const auto& d : library.destinations) EXPECT_FALSE(fs::is_regular_file(d)) << d;
}

// onExtract sets StopRequested while member 1 is written. The scanner reads two headers, checks
// only member 0, which gives one record, and still closes the archive once.
TEST_F(ArchiveScannerTest, StopEndsTheArchiveAfterTheMemberBeingExtracted) {
  library.members = {{"one.com", std::string(kTestFile)}, {"two.com", std::string(kTestFile)},
                     {"three.com", std::string(kTestFile)}};
  library.onExtract = [&](std::size_t i) {
    if (i == 1) state.StopRequested = true;
  };
  auto context = Context();
  ScanArchive(Archive("pack.rar"), "", context);
  EXPECT_EQ(recorder.records.size(), 1u);  // the member extracted when Stop came is not checked
  EXPECT_EQ(library.headersRead, 2);
  EXPECT_EQ(library.closes, 1);
}

// The stored name ../../outside.com must be extracted inside dir/extract, and nothing may appear
// two levels up. The record still shows the name as stored.
TEST_F(ArchiveScannerTest, UnsafeMemberNamesAreExtractedInsideAndShownAsStored) {
  const std::string stored = std::string("..") + kPathSeparator + ".." + kPathSeparator + "outside.com";
  library.members = {{stored, std::string(kTestFile)}};
  auto context = Context();
  const fs::path archive = Archive("pack.rar");
  ScanArchive(archive, "", context);
  ASSERT_EQ(library.destinations.size(), 1u);
  EXPECT_TRUE(LiesInsideFolder((dir.path() / "extract").string(), library.destinations[0]))
      << library.destinations[0];
  EXPECT_FALSE(fs::exists(dir.path() / "outside.com"));
  ASSERT_EQ(recorder.records.size(), 1u);
  EXPECT_EQ(recorder.records[0].location, archive.string() + ":" + kPathSeparator + stored);
}

#ifndef _WIN32
// The extraction folder's name is taken by someone else first (a link to a
// folder the attacker wants written, or a folder others may write in): no
// member is extracted there.
TEST_F(ArchiveScannerTest, AnExtractionFolderOthersControlIsNotUsed) {
  // A directory link named extract points at target. The scanner gives up before opening the
  // archive, and target stays empty.
  library.members = {{"payload.exe", "attacker bytes"}};
  fs::create_directories(dir.path() / "target");
  fs::create_directory_symlink(dir.path() / "target", dir.path() / "extract");
  auto context = Context();
  EXPECT_EQ(ScanArchive(Archive("pack.rar"), "", context), 0);
  EXPECT_EQ(library.opens, 0);
  EXPECT_TRUE(fs::is_empty(dir.path() / "target"));

  // A real folder that everyone may write in is refused as well, and the archive is still not
  // opened.
  fs::remove(dir.path() / "extract");
  fs::create_directories(dir.path() / "extract");
  fs::permissions(dir.path() / "extract", fs::perms::all);
  EXPECT_EQ(ScanArchive(Archive("pack.rar"), "", context), 0);
  EXPECT_EQ(library.opens, 0);
}
#endif

// Binding to a folder that does not exist gives a library whose IsAvailable is false. ScanArchive
// then returns 0 and records nothing.
TEST_F(ArchiveScannerTest, MissingLibrarySkipsArchives) {
  const auto missing = BindArchiveLibrary(dir.path() / "no-such-folder");
  EXPECT_FALSE(missing->IsAvailable());
  ArchiveScanContext context{*missing, state, observer, checkpoint, member, dir.path() / "extract", true};
  EXPECT_EQ(ScanArchive(Archive("pack.rar"), "", context), 0);
  EXPECT_TRUE(recorder.records.empty());
}

// Starting from 32766, the three members would make 32769, but the result stops at 32767.
TEST_F(ArchiveScannerTest, MemberCountStopsAt32767) {
  state.ArchiveMembersScanned = 32766;
  library.members = {{"a.txt", "a"}, {"b.txt", "b"}, {"c.txt", "c"}};
  auto context = Context();
  EXPECT_EQ(ScanArchive(Archive("pack.rar"), "", context), 32767);
}

}  // namespace
}  // namespace kestro::scan
