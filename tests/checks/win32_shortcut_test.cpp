// The Win32 family check (windows and whole-file markers) and the shortcut check
// (target, then byte markers), with the shell-link reader behind it.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "checks/marker_matcher.hpp"
#include "checks/shell_link.hpp"
#include "checks/shortcut_check.hpp"
#include "checks/win32_family_check.hpp"
#include "tests/checks/detection_test_util.hpp"
#include "tests/support/lnk_builder.hpp"
#include "tests/support/pe_builder.hpp"
#include "tests/support/temp_dir.hpp"
#include "checks/extension_list.hpp"

namespace kestro::test {
namespace {

using checks::FileView;
using checks::MarkerBytes;

// A PE image whose headers start at 0x900, past every fixed window, so the
// windows see only the bytes a test places.
ByteVec FamilyImage(std::size_t extra = 0) {
  // The stub is 0x900 - 64 bytes because it follows the 64-byte DOS header, which puts the PE
  // headers at 0x900. A single .text section of 0x200 bytes follows, then `extra` zero bytes at
  // the end of the file. Whole-file markers are placed in those trailing bytes.
  PeImage image;
  image.stub.assign(0x900 - 64, 0);
  PeSection text;
  text.name = ".text";
  text.raw.assign(0x200, 0x90);
  image.sections = {text};
  image.overlay.assign(extra, 0);
  return image.Build();
}

// Runs only the family check on the bytes and reports the result through Describe as "miss" or
// "hit NAME". The path defaults to an .exe name because the file's extension decides whether the
// check runs at all.
std::string Family(const ByteVec& bytes, const std::string& path = "x.exe") {
  return Describe(RunOn([](FileView& v) { return checks::Win32FamilyCheck(v); }, path, bytes));
}

TEST(Win32FamilyCheck, EveryRowAtItsWindowBounds) {
  const auto& rows = checks::Win32FamilyRows();
  // Pins the table at 13 rows, so adding or removing a row fails here before any window is tested.
  ASSERT_EQ(rows.size(), 13u);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    for (const std::string& marker : row.markers) {
      // A row with length 0 has no window and matches anywhere in the file. Its marker goes 40
      // bytes before the end, inside the 64 trailing bytes and past every fixed window.
      if (row.length == 0) {
        ByteVec bytes = FamilyImage(64);
        Place(bytes, bytes.size() - 40, marker);
        EXPECT_EQ(Family(bytes), std::string("hit ") + row.name);
        continue;
      }
      // Row start is 1-based and end is exclusive. For example, start 1 and length 16 give first 0
      // and end 16. A 4-byte marker then sits at 12 when it ends at the window end, and at 13 when
      // it overruns by one byte.
      const std::size_t first = static_cast<std::size_t>(row.start) - 1;
      const std::size_t end = first + static_cast<std::size_t>(row.length);  // one past the window
      ByteVec atStart = FamilyImage();
      // At first == 0 the marker would overwrite "MZ" and fail the PE gate rather than the window
      // test. Offset 2 is used instead, which relies on the window being long enough to still hold
      // the marker there.
      Place(atStart, first == 0 ? 2 : first, marker);  // keep "MZ"
      EXPECT_EQ(Family(atStart), std::string("hit ") + row.name) << "at the window start";
      ByteVec atEnd = FamilyImage();
      Place(atEnd, end - marker.size(), marker);
      EXPECT_EQ(Family(atEnd), std::string("hit ") + row.name) << "ending at the window end";
      ByteVec past = FamilyImage();
      Place(past, end - marker.size() + 1, marker);
      EXPECT_NE(Family(past), std::string("hit ") + row.name) << "one byte past the window";
      // A window that starts at the file's first byte has no byte before it to test.
      if (first > 0) {
        ByteVec before = FamilyImage();
        Place(before, first - 1, marker);
        EXPECT_NE(Family(before), std::string("hit ") + row.name) << "one byte before the window";
      }
    }
  }
}

TEST(Win32FamilyCheck, GatesAndOrder) {
  // This image carries two markers: a windowed marker at offset 2 and "runner.dll" in the trailing
  // bytes. The reported name shows that rows are tried in table order and the first match is
  // returned.
  ByteVec both = FamilyImage(64);
  Place(both, 2, MarkerBytes({0xA8, 0xB6, 0xC1, 0x58}));
  Place(both, both.size() - 20, "runner.dll");
  EXPECT_EQ(Family(both), "hit W32.ALMAN.B") << "first row wins";
  // Extension matching ignores case (".OcX" still passes), while ".scr" is not accepted at all.
  EXPECT_EQ(Family(both, "x.OcX"), "hit W32.ALMAN.B");
  EXPECT_EQ(Family(both, "x.scr"), "miss");
  ByteVec notPe = both;
  // Replacing the 'M' of "MZ" makes the file fail the PE gate, so even an accepted .dll name
  // misses.
  notPe[0] = 'N';
  EXPECT_EQ(Family(notPe, "x.dll"), "miss");

  // The size limit: below 2 MiB only.
  ByteVec limit = FamilyImage();
  // At exactly 2097152 bytes the file is refused even though it holds a marker. One byte less and
  // it hits, so the limit is strictly below 2 MiB.
  limit.resize(2097152, 0);
  Place(limit, limit.size() - 20, "runner.dll");
  EXPECT_EQ(Family(limit), "miss") << "2 MiB";
  limit.pop_back();
  EXPECT_EQ(Family(limit), "hit W32.SCRIBBLE") << "2 MiB - 1";
  // The bare image holds no marker in any window or in its body.
  EXPECT_EQ(Family(FamilyImage()), "miss");
}

// The family's text marker "runner.dll" names a file any program may mention:
// it counts only in a native image, while a .NET assembly (a runtime header in
// its data directories) carries it as an ordinary string. The binary marker
// counts in both.
TEST(Win32FamilyCheck, TextMarkerOnlyInNativeImages) {
  // The binary marker is the second marker of the last row. The expected "hit W32.SCRIBBLE" below
  // ties that row to this name.
  const std::string binary = checks::Win32FamilyRows().back().markers.at(1);
  // A PE32 image with the text in its code and, for an assembly, a runtime
  // header (directory 14, the 72-byte header at the start of .text).
  const auto image = [](bool assembly, const std::string& carried) {
    // The image has 0x400 zero bytes of .text with the carried string at 0x200. For an assembly,
    // data directory 14 covers the first 72 bytes of .text.
    PeImage pe;
    PeSection text;
    text.name = ".text";
    text.raw.assign(0x400, 0);
    Place(text.raw, 0x200, carried);
    pe.sections = {text};
    if (assembly) pe.directories = {{14, {pe.SectionRva(0), 72}}};
    return pe.Build();
  };
  // Reads the low 16 bits of the little-endian DOS header field at offset 60, which holds the
  // offset of the "PE\0\0" signature. All header offsets below count from there: +20 is the
  // optional header size, +24 the optional header magic, and +116 the PE32 directory count.
  const auto nt = [](const ByteVec& bytes) { return static_cast<std::size_t>(bytes[60] | (bytes[61] << 8)); };
  const auto put16 = [](ByteVec& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
  };

  EXPECT_EQ(Family(image(false, "runner.dll")), "hit W32.SCRIBBLE") << "native image";
  EXPECT_EQ(Family(image(true, "runner.dll")), "miss") << ".NET assembly";
  EXPECT_EQ(Family(image(true, "runner.dll"), "nunit-console-runner.dll"), "miss");
  EXPECT_EQ(Family(image(true, binary)), "hit W32.SCRIBBLE") << "binary marker in an assembly";

  // Runtime headers that the image does not really declare leave it native.
  struct Case { const char* what; std::function<void(ByteVec&, std::size_t)> spoil; };
  // For PE32, entry 14 starts at +24+96+14*8, with its address first and its 4-byte size at +4. An
  // optional header size of 224-16 ends before that entry. Zeroing the size's low byte is enough
  // to make it 0 because 72 fits in that byte. 0x0107 is neither the PE32 nor the PE32+ magic.
  const std::vector<Case> notDeclared = {
      {"14 directories, the runtime entry beyond them", [&](ByteVec& b, std::size_t at) { b[at + 116] = 14; }},
      {"no directories at all", [&](ByteVec& b, std::size_t at) { b[at + 116] = 0; }},
      {"optional header too short for the entry", [&](ByteVec& b, std::size_t at) { put16(b, at + 20, 224 - 16); }},
      {"entry with size 0", [&](ByteVec& b, std::size_t at) { b[at + 24 + 96 + 14 * 8 + 4] = 0; }},
      {"entry with address 0", [&](ByteVec& b, std::size_t at) { put16(b, at + 24 + 96 + 14 * 8 + 1, 0); }},
      {"unknown optional header magic", [&](ByteVec& b, std::size_t at) { put16(b, at + 24, 0x0107); }},
  };
  // Each case spoils a freshly built assembly image. It is expected to be treated as native, so
  // "runner.dll" counts again.
  for (const Case& c : notDeclared) {
    ByteVec bytes = image(true, "runner.dll");
    c.spoil(bytes, nt(bytes));
    EXPECT_EQ(Family(bytes), "hit W32.SCRIBBLE") << c.what;
  }

  // A PE32+ optional header keeps its directories 16 bytes further on.
  ByteVec plus = image(false, "runner.dll");
  const std::size_t at = nt(plus);
  // Switching to the PE32+ magic moves the directory count to optional-header offset 108 and the
  // directories to 112. The optional header size grows to 240 so that entry 14 still fits.
  put16(plus, at + 24, 0x020B);
  put16(plus, at + 20, 240);
  plus[at + 24 + 108] = 16;
  plus[at + 24 + 112 + 14 * 8 + 1] = 0x10;  // address 0x1000
  plus[at + 24 + 112 + 14 * 8 + 4] = 72;
  EXPECT_EQ(Family(plus), "miss") << "PE32+ assembly";
  // With a count of 14, index 14 is no longer declared, so the same bytes read as a native image.
  plus[at + 24 + 108] = 14;
  EXPECT_EQ(Family(plus), "hit W32.SCRIBBLE") << "PE32+ with 14 directories";

  // Cut short inside the runtime entry (the text sits before the headers):
  // nothing to read there, so the image stays native.
  PeImage stubbed;
  // The text sits in the DOS stub, before any header, so truncating the headers leaves it in the
  // file.
  stubbed.stub = ToBytes("runner.dll");
  PeSection text;
  text.name = ".text";
  text.raw.assign(0x200, 0);
  stubbed.sections = {text};
  stubbed.directories = {{14, {stubbed.SectionRva(0), 72}}};
  const ByteVec whole = stubbed.Build();
  EXPECT_EQ(Family(whole), "miss") << "whole assembly";
  // The cut keeps the 4-byte address and only 2 of the 4 size bytes of entry 14. An entry read
  // only in part does not make the image an assembly.
  const ByteVec cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(nt(whole) + 24 + 96 + 14 * 8 + 6));
  EXPECT_EQ(Family(cut), "hit W32.SCRIBBLE") << "headers cut short";
}

TEST(Win32FamilyCheck, RichStampFromTheImageBuilder) {
  PeImage image;
  // The marker begins six bytes into the stub, and the section after it keeps the image a valid
  // PE, so only this row's window can produce the hit.
  image.stub = ToBytes(std::string(6, '\0') + MarkerBytes({0x0C, 0x44, 0x92, 0x52, 0x69, 0x63, 0x68, 0xDF, 0x0C, 0x44, 0x92}));
  PeSection text;
  text.name = ".text";
  text.raw.assign(0x200, 0x90);
  image.sections = {text};
  EXPECT_EQ(Family(image.Build()), "hit W32.OLIGA");
}

// Records every path asked about. When `unknown` is set every answer is Unknown; otherwise only
// exact, case-sensitive members of `existing` exist and everything else is Missing.
class FakeTargets final : public checks::TargetExistence {
 public:
  std::set<std::string> existing;
  bool unknown = false;
  mutable std::vector<std::string> asked;
  platform::PathExistence Exists(std::string_view path) const override {
    asked.emplace_back(path);
    if (unknown) return platform::PathExistence::Unknown;
    return existing.count(std::string(path)) ? platform::PathExistence::Exists : platform::PathExistence::Missing;
  }
};

// Runs the full shortcut check, target step then byte markers. The default .lnk name passes the
// extension gate.
std::string Shortcut(const ByteVec& bytes, const FakeTargets& targets, const std::string& path = "x.lnk") {
  return Describe(RunOn([&](FileView& v) { return checks::ShortcutCheck(v, targets); }, path, bytes));
}

TEST(ShellLink, TargetFromEachForm) {
  struct Case { const char* what; LnkFile link; std::optional<std::string> target; };
  LnkFile local;
  local.localBasePath = "C:\\RECYCLER\\";
  local.commonPathSuffix = "x.exe";
  LnkFile unicode = local;
  unicode.unicodeLinkInfo = true;
  LnkFile network;
  network.networkShare = "\\\\srv\\share";
  network.commonPathSuffix = "dir\\a.exe";
  LnkFile idList;
  idList.idListDrive = "D:\\";
  // An entry's long name is used when present; the next case shows that entries without one yield
  // their short names.
  idList.idListEntries = {{"PROGRA~1", std::string("Program Files"), true, 8},
                          {"APP~1.EXE", std::string("Application.exe"), false, 3}};
  LnkFile shortNames;
  shortNames.idListDrive = "E:\\";
  shortNames.idListEntries = {{"DIR", std::nullopt, true, 8}, {"A.EXE", std::nullopt, false, 9}};
  LnkFile both = idList;
  both.localBasePath = "C:\\info.exe";
  LnkFile env;
  env.environmentTarget = "%windir%\\x.exe";
  // An empty link reads as the empty target, while a bad header gives no target at all (nullopt).
  // The two are kept apart.
  LnkFile empty;
  LnkFile bad;
  bad.validHeader = false;
  std::vector<Case> cases = {
      {"link info", local, "C:\\RECYCLER\\x.exe"},
      {"link info unicode", unicode, "C:\\RECYCLER\\x.exe"},
      {"network", network, "\\\\srv\\share\\dir\\a.exe"},
      {"id list", idList, "D:\\Program Files\\Application.exe"},
      {"id list short names", shortNames, "E:\\DIR\\A.EXE"},
      {"link info before id list", both, "C:\\info.exe"},
      {"environment block", env, "%windir%\\x.exe"},
      {"no target", empty, ""},
      {"not a link", bad, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(checks::ShellLinkTarget(c.link.Build()), c.target) << c.what;
  // Every truncation of a valid link reads safely.
  const ByteVec full = idList.Build();
  // The result is discarded. The loop only requires that no prefix of the link, from zero bytes up
  // to one short of the whole, makes the reader fail hard.
  for (std::size_t n = 0; n < full.size(); ++n) (void)checks::ShellLinkTarget({full.data(), n});
}

TEST(ShortcutCheck, TargetCheck) {
  FakeTargets targets;
  LnkFile link;
  link.localBasePath = "C:\\RECYCLER\\S-1-5\\";
  link.commonPathSuffix = "x.exe";
  EXPECT_EQ(Shortcut(link.Build(), targets), "hit W32.FAKE SHORTCUT") << "missing target";
  targets.existing.insert("C:\\RECYCLER\\S-1-5\\x.exe");
  EXPECT_EQ(Shortcut(link.Build(), targets), "hit W32.FFD.H.ROOT");
  link.localBasePath = "C:\\Recycler\\S-1-5\\";
  targets.existing.insert("C:\\Recycler\\S-1-5\\x.exe");
  // The target exists, yet mixed-case "Recycler" does not match the RECYCLER rule, so neither hit
  // applies.
  EXPECT_EQ(Shortcut(link.Build(), targets), "miss") << "case-sensitive RECYCLER";
  link.localBasePath = "C:\\\"Program\"\\";
  targets.existing.insert("C:\\Program\\x.exe");
  EXPECT_EQ(Shortcut(link.Build(), targets), "miss") << "quotes removed before the test";
  // The last asked path shows the quotes were removed before the existence test.
  EXPECT_EQ(targets.asked.back(), "C:\\Program\\x.exe");
  EXPECT_EQ(Shortcut(link.Build(), targets, "x.txt"), "miss") << "extension";
  targets.unknown = true;
  link.localBasePath = "C:\\gone\\";
  // An Unknown answer gives no target hit, unlike Missing, which gave the fake-shortcut hit above.
  EXPECT_EQ(Shortcut(link.Build(), targets), "miss") << "existence cannot be judged";
}

TEST(ShortcutCheck, ByteMarkersAndTheReplacementOfStepA) {
  FakeTargets targets;
  // With every target Unknown the target step never hits, so only the byte markers decide these
  // cases.
  targets.unknown = true;
  const std::string root = MarkerBytes({0x37, 0xA5, 0x37, 0xB1, 0x37, 0xBA, 0x37, 0xC0, 0x37, 0xCB, 0x37, 0xD2, 0x37, 0xE8, 0x37});
  const std::string computer = MarkerBytes({0x50, 0xE0, 0x4F, 0xD0, 0x20, 0xEA, 0x3A, 0x69, 0x10, 0xA2, 0xD8, 0x08, 0x00, 0x2B, 0x30, 0x30, 0x9D});
  const std::string head = MarkerBytes({0xEC, 0x21, 0xEA, 0x3A, 0x69, 0x10, 0xA2, 0xDD});
  const std::string push = MarkerBytes({0x00, 0x00, 0x00, 0x6A});
  const std::string tail = MarkerBytes({0xEC, 0x21, 0xEA, 0x3A, 0x69, 0x10, 0xA2, 0xDD, 0x08, 0x00, 0x2B, 0x30, 0x30, 0x9D});
  const std::string storage = MarkerBytes({0x53, 0x00, 0x54, 0x00, 0x4F, 0x00, 0x52, 0x00, 0x41, 0x00, 0x47, 0x00, 0x45});
  // Each part is appended to the link's trailing bytes, followed by a '|'.
  const auto link = [](std::initializer_list<std::string> parts) {
    LnkFile l;
    for (const auto& p : parts) {
      l.trailing.insert(l.trailing.end(), p.begin(), p.end());
      l.trailing.push_back('|');
    }
    return l.Build();
  };
  // Replacing the first byte with 'M' shows which markers still count when the file does not start
  // with 'L'.
  const auto notL = [](ByteVec b) { b[0] = 'M'; return b; };
  struct Case { const char* what; ByteVec bytes; const char* expected; };
  // The root marker hits with or without 'L'. Rule 5a needs the computer item, head and push
  // together, and rule 5b needs tail and STORAGE. Both rules require 'L', and when both match, the
  // result is RAMNIT.
  const std::vector<Case> cases = {
      {"root marker", link({root}), "hit W32.FFD.H.ROOT"},
      {"root marker without L", notL(link({root})), "hit W32.FFD.H.ROOT"},
      {"5a", link({computer, head, push}), "hit W32.EXPlOIT"},
      {"5a without the push", link({computer, head}), "miss"},
      {"5a without the computer item", link({head, push}), "miss"},
      {"5b", link({tail, storage}), "hit W32.RAMNIT"},
      {"5b without STORAGE", link({tail}), "miss"},
      {"5a and 5b", link({computer, head, push, tail, storage}), "hit W32.RAMNIT"},
      {"5b without L", notL(link({tail, storage})), "miss"},
      {"5a without L", notL(link({computer, head, push})), "miss"},
  };
  for (const Case& c : cases) EXPECT_EQ(Shortcut(c.bytes, targets), c.expected) << c.what;
  // With a judged target the target check comes first.
  FakeTargets judged;
  // `judged` would answer Missing for any path, yet the result is the marker hit rather than the
  // missing-target hit.
  EXPECT_EQ(Shortcut(link({tail, storage}), judged), "hit W32.RAMNIT") << "empty target exists; markers then";
}

TEST(ShortcutCheck, PlatformExistenceOfTheTarget) {
  TempDir dir;
  WriteFile(dir / "target.exe", "x");
  const checks::PlatformTargetExistence platformTargets;
  const auto check = [&](const std::string& suffix) {
    LnkFile link;
    // The base ends in a backslash so that the suffix joins it as a Windows path.
    link.localBasePath = checks::PathUtf8(dir.path()) + "\\";
    link.commonPathSuffix = suffix;
    return Describe(RunOn([&](FileView& v) { return checks::ShortcutCheck(v, platformTargets); }, "t.lnk", link.Build()));
  };
#ifdef _WIN32
  EXPECT_EQ(check("target.exe"), "miss");
  EXPECT_EQ(check("gone.exe"), "hit W32.FAKE SHORTCUT");
#else
  // A Windows target cannot be judged here: the target check gives no hit.
  EXPECT_EQ(check("target.exe"), "miss");
  // "gone.exe" does not exist either, but off Windows its existence cannot be judged, so there is
  // still no target hit.
  EXPECT_EQ(check("gone.exe"), "miss");
#endif
}

}  // namespace
}  // namespace kestro::test
