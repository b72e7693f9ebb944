// The file check (size limit, sequence, icon step, checksum list) and scanning
// one file (record, count, deletion, log line), and packer identification.
#include <gtest/gtest.h>

#include "checks/extension_list.hpp"
#include "io/sampled_checksum.hpp"
#include "scan/file_check.hpp"
#include "scan/packer_identification.hpp"
#include "scan/scan_one_file.hpp"
#include "tests/support/pe_builder.hpp"
#include "tests/support/temp_dir.hpp"

namespace kestro::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Counts calls, so tests can tell whether the icon step ran. A non-empty name makes every call a
// hit with that name.
class CountingIcon final : public checks::IconCheck {
 public:
  mutable int calls = 0;
  std::string name;  // empty: no hit
  checks::CheckResult Check(const std::filesystem::path&, checks::PositionedReader&) const override {
    ++calls;
    return name.empty() ? checks::CheckResult::Miss() : checks::CheckResult::Hit(name);
  }
};

// Every path answers Unknown, so no check can rest on a shortcut target existing or missing.
class NoTargets final : public checks::TargetExistence {
 public:
  platform::PathExistence Exists(std::string_view) const override { return platform::PathExistence::Unknown; }
};

// The first section is 0x6000 bytes, each byte being the low byte of i*13+1, and it is followed by
// a 0x200-byte .data section. The entry point is the start of the first section. firstName lets a
// test rename that section, for example to UPX0.
Bytes PlainPe(const std::string& firstName = ".text") {
  PeImage image;
  PeSection text;
  text.name = firstName;
  text.raw.assign(0x6000, 0);
  for (std::size_t i = 0; i < text.raw.size(); ++i) text.raw[i] = static_cast<std::uint8_t>(i * 13 + 1);
  PeSection data;
  data.name = ".data";
  data.characteristics = 0x40000040u;
  data.raw.assign(0x200, 1);
  image.sections = {text, data};
  image.entryPoint = image.SectionRva(0);
  return image.Build();
}

// Computes the checksum with the same SampledFileChecksum over an in-memory reader, so a list
// entry built here is hit by FileCheck reading the same bytes from disk.
std::string ChecksumOf(const Bytes& bytes) {
  checks::MemoryReader reader(bytes);
  return checks::SampledFileChecksum(reader);
}

class FileCheckTest : public ::testing::Test {
 protected:
  TempDir dir;
  sigdb::SignatureLists lists;
  CountingIcon icon;
  NoTargets targets;
  scan::FileCheckContext Context() { return {lists, icon, targets, true}; }
  // Overwrites any earlier file of the same name, which big.bat relies on. Returns "hit <name>" or
  // "miss", so each expectation compares one string.
  std::string Check(const std::string& name, const Bytes& bytes) {
    WriteFile(dir / name, bytes);
    const auto r = scan::FileCheck(dir / name, Context());
    return r.hit ? "hit " + r.detectionName : "miss";
  }
};

// Two entries carry the same checksum, and the one appended first names the hit. A .dll skips the
// icon step and an .exe runs it once. Changing byte 0 stops the file being a PE image, so neither
// the icon step nor the list runs, and calls stays 1.
TEST_F(FileCheckTest, ChecksumListNamesPeFilesAndTheFirstEntryWins) {
  const Bytes pe = PlainPe();
  lists.fileChecksums.Append("W32.FIRST", ChecksumOf(pe));
  lists.fileChecksums.Append("W32.SECOND", ChecksumOf(pe));
  EXPECT_EQ(Check("x.dll", pe), "hit W32.FIRST");
  EXPECT_EQ(icon.calls, 0) << "the icon step is for names ending in EXE";
  EXPECT_EQ(Check("x.exe", pe), "hit W32.FIRST");
  EXPECT_EQ(icon.calls, 1);
  Bytes notPe = pe;
  notPe[0] = 'X';
  EXPECT_EQ(Check("y.exe", notPe), "miss") << "steps 5 and 6 are for PE images";
  EXPECT_EQ(icon.calls, 1);
}

// For an .exe, the icon hit wins over the listed checksum. The .dll skips the icon step and falls
// through to the list.
TEST_F(FileCheckTest, IconStepComesBeforeTheChecksumList) {
  const Bytes pe = PlainPe();
  lists.fileChecksums.Append("W32.LISTED", ChecksumOf(pe));
  icon.name = "HEUR[ICON].FOLDER";
  EXPECT_EQ(Check("a.exe", pe), "hit HEUR[ICON].FOLDER");
  EXPECT_EQ(Check("a.dll", pe), "hit W32.LISTED");
}

// A first section named UPX0 gives HEUR[PE].UPX even though the checksum is also listed.
TEST_F(FileCheckTest, HeuristicSequenceNameWinsOverTheList) {
  const Bytes upx = PlainPe("UPX0");
  lists.fileChecksums.Append("W32.LISTED", ChecksumOf(upx));
  EXPECT_EQ(Check("u.exe", upx), "hit HEUR[PE].UPX");
}

TEST_F(FileCheckTest, SequenceOrder) {
  // A script whose path also says AUTORUN: the script check runs first.
  EXPECT_EQ(Check("autorun.vbs", Bytes{'w', 's', 'c', 'r', 'i', 'p', 't', '.', 'e', 'x', 'e', ' ', 'T', 'A', 'S', 'K', 'K', 'I', 'L', 'L'}),
            "hit MAL.SCRIPT.VBS");
  // The same wscript text in autorun.inf is named by the autorun check instead.
  EXPECT_EQ(Check("autorun.inf", Bytes{'w', 's', 'c', 'r', 'i', 'p', 't', '.', 'e', 'x', 'e', ' '}), "hit [ARRS] AUT");
}

// 10,485,759 bytes is checked and hits. 10,485,760 bytes, which is 10 × 1024 × 1024, is a miss, so
// the limit excludes 10 MiB and above; the 20 MiB file confirms it.
TEST_F(FileCheckTest, SizeLimitAtItsBoundary) {
  Bytes digits(10485759, '1');
  EXPECT_EQ(Check("big.bat", digits), "hit MAL.SCRIPT.BAT");
  digits.push_back('1');
  EXPECT_EQ(Check("big.bat", digits), "miss") << "10,485,760 bytes";
  Bytes script(20 * 1024 * 1024, '1');
  EXPECT_EQ(Check("huge.bat", script), "miss");
}

// A path that does not exist gives a plain miss rather than an error.
TEST_F(FileCheckTest, UnopenableFileIsNoHit) {
  const auto r = scan::FileCheck(dir / "missing.exe", Context());
  EXPECT_FALSE(r.hit);
}

// Keeps the rows, the last count shown, and each not-checked file as "filename: reason".
struct RecordingList final : scan::DetectionList {
  std::vector<scan::DetectionRecord> rows;
  std::vector<std::string> notChecked;
  std::uint32_t shown = 0;
  void Append(scan::DetectionRecord r) override { rows.push_back(std::move(r)); }
  void ShowCount(std::uint32_t c) override { shown = c; }
  void NotChecked(const std::filesystem::path& p, std::string_view reason) override {
    notChecked.push_back(p.filename().string() + ": " + std::string(reason));
  }
};
struct CountingSound final : scan::DetectionSound {
  int plays = 0;
  void PlayDetected() override { ++plays; }
};
struct RemovingDeleter final : scan::DetectedFileDeleter {
  std::vector<std::filesystem::path> deleted;
  void Delete(const std::filesystem::path& p) override {
    deleted.push_back(p);
    std::filesystem::remove(p);
  }
};
struct LinesLog final : scan::DetectionLog {
  std::vector<std::string> lines;
  void WriteLine(std::string_view l) override { lines.emplace_back(l); }
};
struct FixedClock final : scan::DetectionClock {
  std::string NowText() const override { return "10/12/2026 01:00:00"; }
};
// Maps any path to LongName.vbs in the same folder. This shows that the record's location uses the
// long form while the tag and the log keep the path as scanned.
struct TildeLongForm final : scan::LongPathForm {
  std::filesystem::path LongForm(const std::filesystem::path& p) const override {
    return p.parent_path() / "LongName.vbs";
  }
};

// The clean file returns false and leaves no trace. The hit gets a row, a count of 1, a count
// shown, one sound, a deletion and a log line. Its bytes also match the UPX entry that the packer
// test shows, so the row's packer is UPX.
TEST_F(FileCheckTest, ScanOneFileRecordsCountsDeletesAndLogs) {
  RecordingList list;
  CountingSound sound;
  RemovingDeleter deleter;
  LinesLog log;
  FixedClock clock;
  TildeLongForm longForm;
  std::uint32_t count = 0;
  scan::ScanOneFileContext context{Context(), list, sound, deleter, log, longForm, clock, count, true, true};

  const Bytes script = {'T', 'A', 'S', 'K', 'K', 'I', 'L', 'L', ' ', 'U', 'P', 'X', '!', 0x0C, 0x09};
  WriteFile(dir / "SHORT~1.vbs", script);
  WriteFile(dir / "clean.vbs", Bytes{'h', 'e', 'l', 'l', 'o'});
  EXPECT_FALSE(scan::ScanOneFile(dir / "clean.vbs", context));
  ASSERT_TRUE(scan::ScanOneFile(dir / "SHORT~1.vbs", context));

  ASSERT_EQ(list.rows.size(), 1u);
  const auto& row = list.rows[0];
  EXPECT_EQ(row.infection, "MAL.SCRIPT.VBS");
  EXPECT_EQ(row.location, checks::PathUtf8(dir / "LongName.vbs"));
  EXPECT_EQ(row.detectionTime, "10/12/2026 01:00:00");
  EXPECT_EQ(row.packer, "UPX");
  EXPECT_EQ(row.tag, dir / "SHORT~1.vbs");
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(list.shown, 1u);
  EXPECT_EQ(sound.plays, 1);
  ASSERT_EQ(deleter.deleted.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(dir / "SHORT~1.vbs"));
  ASSERT_EQ(log.lines.size(), 1u);
  // MAL.SCRIPT.VBS is 14 characters, so the alignment is 20 - 14 = 6, plus the fixed 5, which
  // gives 11 spaces.
  EXPECT_EQ(log.lines[0], "MAL.SCRIPT.VBS" + std::string(6 + 5, ' ') + checks::PathUtf8(dir / "SHORT~1.vbs"));
}

// A file that is gone (or cannot be opened) when its turn comes is reported as
// not checked, in the list and the log, and the scan goes on.
TEST_F(FileCheckTest, AFileThatCannotBeOpenedIsReportedAsNotChecked) {
  RecordingList list;
  CountingSound sound;
  RemovingDeleter deleter;
  LinesLog log;
  FixedClock clock;
  scan::SamePathForm longForm;
  std::uint32_t count = 0;
  scan::ScanOneFileContext context{Context(), list, sound, deleter, log, longForm, clock, count, true, true};
  EXPECT_FALSE(scan::ScanOneFile(dir / "gone.exe", context));
  EXPECT_EQ(list.notChecked, std::vector<std::string>{"gone.exe: it was gone when its turn came"});
  ASSERT_EQ(log.lines.size(), 1u);
  // "* Not checked" is 13 characters, so 7 + 5 = 12 spaces, and the reason follows in parentheses.
  // The count stays 0 and no row is added.
  EXPECT_EQ(log.lines[0], "* Not checked" + std::string(7 + 5, ' ') + checks::PathUtf8(dir / "gone.exe") +
                              " (it was gone when its turn came)");
  EXPECT_EQ(count, 0u);
  EXPECT_TRUE(list.rows.empty());
}

// Alignment is 20 minus the name length, floored at 0: 9 characters give 11 and 1 gives 19.
// DetectionLogLine adds 5 more, so 11 + 5 = 16, and a 25-character name still gets 0 + 5 = 5.
TEST(LogAlignment, Columns) {
  EXPECT_EQ(scan::LogAlignment("W32.OLIGA"), 11u);
  EXPECT_EQ(scan::DetectionLogLine("W32.OLIGA", "C:\\a"), "W32.OLIGA" + std::string(16, ' ') + "C:\\a");
  EXPECT_EQ(scan::LogAlignment(std::string(20, 'x')), 0u);
  EXPECT_EQ(scan::LogAlignment("x"), 19u);
  EXPECT_EQ(scan::DetectionLogLine(std::string(25, 'N'), "p"), std::string(25, 'N') + "     p");
}

TEST(PackerIdentification, TableOrderAndCase) {
  TempDir dir;
  // Every case rewrites the same f.exe, so each result comes from that case's content alone.
  const auto identify = [&](const std::string& content) {
    WriteFile(dir / "f.exe", std::string_view(content));
    return scan::IdentifyPacker(dir / "f.exe");
  };
  struct Case { std::string content; const char* expected; };
  // Matches are case-sensitive, since "innosetup" is Unknown. FPException alone gives ASpack, but
  // with the UPX marker also present it gives UPX, so table order decides which name wins.
  // All-zero and empty content give Unknown.
  const Case cases[] = {
      {std::string("ab\0\0\0MEWcd", 10), "MEW Zenix"},
      {"xxUPX!\x0C\x09yy", "UPX"},
      {std::string("\xC0.aspack\0", 9), "Aspack"},
      {"\x89\x08PECompact", "PECompact"},
      {"InnoSetup", "Inno Setup"},
      {"WINRAR.SFX", "Winrar SFX"},
      {"petite", "Petite"},
      {"PEPACK", "PEPack"},
      {"FPException", "ASpack"},
      {"FPException UPX!\x0C\x09", "UPX"},
      {"innosetup", "Unknown"},
      {std::string("\0\0\0\0\0\0", 6), "Unknown"},
      {"", "Unknown"},
  };
  for (const Case& c : cases) EXPECT_EQ(identify(c.content), c.expected) << c.content;
  // A missing file also gives Unknown instead of failing.
  EXPECT_EQ(scan::IdentifyPacker(dir / "none.exe"), "Unknown");
  EXPECT_EQ(scan::PackerTableEntry(2), "555058210c09:UPX");
  EXPECT_EQ(scan::PackerTableEntry(10), "Selesai:Selesai");
  // An index past the last entry gives an empty string.
  EXPECT_EQ(scan::PackerTableEntry(11), "");
  WriteFile(dir / "g.exe", std::string_view("..UPX!\x0C\x09.."));
  // FileContains returns the given name when the hex pattern is found and an empty string when it
  // is not.
  EXPECT_EQ(scan::FileContains(dir / "g.exe", "555058210C09", "UPX"), "UPX");
  EXPECT_EQ(scan::FileContains(dir / "g.exe", "496E6E6F", "Inno"), "");
}

}  // namespace
}  // namespace kestro::test
