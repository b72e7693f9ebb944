// The script, test-file and script-infector checks: one case per table row, the
// near misses that are easy to get wrong, and the repair of HTML files.
#include <gtest/gtest.h>

#include "checks/autorun_check.hpp"
#include "checks/script_checks.hpp"
#include "tests/checks/detection_test_util.hpp"
#include "tests/support/temp_dir.hpp"

namespace kestro::test {
namespace {

using checks::CheckResult;
using checks::FileView;

// Letters outweigh the range 32..57, so the character statistic never decides.
const std::string kLetters(200, 'z');

// Runs the script check over a file at the given path holding the given bytes, through the shared
// RunOn helper.
CheckResult Script(const std::string& path, const ByteVec& bytes) {
  return RunOn([](FileView& v) { return checks::ScriptCheck(v); }, path, bytes);
}

// Puts kLetters before and after each marker, so no two markers touch and the character statistic
// cannot decide; skip leaves out the marker at that index, and the default SIZE_MAX leaves out
// none. Example: markers {"A","B"} with skip 0 give kLetters + "B" + kLetters.
std::string Joined(const std::vector<std::string>& markers, std::size_t skip = SIZE_MAX) {
  std::string text = kLetters;
  for (std::size_t i = 0; i < markers.size(); ++i) {
    if (i != skip) text += markers[i] + kLetters;
  }
  return text;
}

// Swaps the case of ASCII letters by 32 ('a' is 97, 'A' is 65); every other byte is kept.
std::string FlipCase(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return text;
}

// A full group hits, leaving out any one marker of a larger group misses, and a one-marker group
// that changes under FlipCase misses once flipped, so matching is case-sensitive.
TEST(ScriptCheck, EveryGeneralGroupHitsAndEveryIncompleteGroupMisses) {
  const auto& groups = checks::GeneralScriptGroups();
  ASSERT_EQ(groups.size(), 45u);
  for (std::size_t g = 0; g < groups.size(); ++g) {
    SCOPED_TRACE("general group " + std::to_string(g + 1));
    const auto& markers = groups[g].markers;
    // The directory part of the path does not affect the extension test.
    EXPECT_EQ(Describe(Script("C:\\x\\a.vbs", ToBytes(Joined(markers)))), "hit MAL.SCRIPT.VBS");
    if (markers.size() > 1) {
      for (std::size_t skip = 0; skip < markers.size(); ++skip) {
        EXPECT_EQ(Describe(Script("a.vbs", ToBytes(Joined(markers, skip)))), "miss") << "without " << skip;
      }
    } else if (FlipCase(markers[0]) != markers[0]) {
      EXPECT_EQ(Describe(Script("a.vbs", ToBytes(Joined({FlipCase(markers[0])})))), "miss") << "case";
    }
  }
}

// Each of the four PHP groups hits only as a whole and only in .php files.
TEST(ScriptCheck, EveryPhpGroupHitsAndPhpFilesSeeOnlyPhpGroups) {
  const auto& groups = checks::PhpGroups();
  ASSERT_EQ(groups.size(), 4u);
  for (std::size_t g = 0; g < groups.size(); ++g) {
    SCOPED_TRACE("php group " + std::to_string(g + 1));
    EXPECT_EQ(Describe(Script("a.php", ToBytes(Joined(groups[g].markers)))), "hit PHP.BACKDOOR");
    for (std::size_t skip = 0; skip < groups[g].markers.size(); ++skip) {
      EXPECT_EQ(Describe(Script("a.php", ToBytes(Joined(groups[g].markers, skip)))), "miss");
    }
    // A PHP group in another script is not a backdoor.
    EXPECT_NE(Describe(Script("a.vbs", ToBytes(Joined(groups[g].markers)))), "hit PHP.BACKDOOR");
  }
  // TASKKILL, which hits in a .vbs file, misses here.
  EXPECT_EQ(Describe(Script("a.php", ToBytes("TASKKILL"))), "miss");
  // The same digit-heavy text hits a .bat file by the character statistic.
  EXPECT_EQ(Describe(Script("a.php", ToBytes("12345678 90"))), "miss") << "no statistic for PHP";
  // The two markers hit without the letter padding.
  EXPECT_EQ(Describe(Script("a.php", ToBytes("$deldir $SERVER_SOFTWARE"))), "hit PHP.BACKDOOR");
  // The \n pairs of group 3 are backslash and n, not line breaks.
  EXPECT_EQ(Describe(Script("a.php", ToBytes("$a5\n$b33\n$c87\n$d23\n$e09\n$f23\n$g32\n$h65 shell($cmd)"))), "miss");
}

// The extension test takes the last three characters of the path, upper-cased, and hits when they
// occur anywhere in the list text; "a.js" gives ".JS", which does not occur.
TEST(ScriptCheck, ExtensionListIsAPlainSubstringTestOfTheLastThreeCharacters) {
  const ByteVec taskkill = ToBytes(kLetters + "TASKKILL");
  struct Case { const char* path; const char* expected; };
  // The reported name is the path after its last dot, upper-cased, or the whole path when it has
  // no dot; "/x.y/filevbs" hits on "VBS" yet is named Y/FILEVBS.
  const Case cases[] = {
      {"a.vbs", "hit MAL.SCRIPT.VBS"}, {"A.VBE", "hit MAL.SCRIPT.VBE"}, {"a.Bat", "hit MAL.SCRIPT.BAT"},
      {"a.cmd", "hit MAL.SCRIPT.CMD"}, {"a.com", "hit MAL.SCRIPT.COM"}, {"a.txt", "miss"},
      {"a.js", "miss"}, {"/x.y/filevbs", "hit MAL.SCRIPT.Y/FILEVBS"}, {"noextBAT", "hit MAL.SCRIPT.NOEXTBAT"},
      {"a.e p", "hit MAL.SCRIPT.E P"},  // "E P" occurs in "VBE PHP"
  };
  for (const Case& c : cases) EXPECT_EQ(Describe(Script(c.path, taskkill)), c.expected) << c.path;
}

// Neither of these texts alone is a complete group.
TEST(ScriptCheck, FirstGroupsAndEdgeCasesOfThePart) {
  EXPECT_EQ(Describe(Script("a.vbs", ToBytes(kLetters + "ILOVEYOU"))), "miss");
  EXPECT_EQ(Describe(Script("a.vbs", ToBytes(kLetters + "%windir%\\system32 Merlin"))), "miss");
  EXPECT_EQ(Describe(Script("a.vbs", ToBytes(kLetters + "TASK" + std::string(3, '\0') + "KILL"))),
            "hit MAL.SCRIPT.VBS") << "NUL characters are removed before the search";
}

// A .bat file hits when more bytes fall in 32..57 than are letters. "1234 5678 90" has 12 such
// bytes and no letters; "12ab" is 2 against 2, so a tie misses; "123ab" is 3 against 2 and hits;
// an empty text is 0 against 0.
TEST(ScriptCheck, CharacterStatistic) {
  EXPECT_EQ(Describe(Script("a.bat", ToBytes("1234 5678 90"))), "hit MAL.SCRIPT.BAT");
  EXPECT_EQ(Describe(Script("a.bat", ToBytes("12ab"))), "miss") << "equal counts";
  EXPECT_EQ(Describe(Script("a.bat", ToBytes("123ab"))), "hit MAL.SCRIPT.BAT");
  EXPECT_EQ(Describe(Script("a.bat", ToBytes(std::string("12\0\0\0a", 6)))), "hit MAL.SCRIPT.BAT")
      << "NULs are not counted";
  EXPECT_EQ(Describe(Script("a.bat", ToBytes(":;<ab"))), "miss") << "58 and up are outside the range";
  EXPECT_EQ(Describe(Script("a.bat", {})), "miss") << "empty text";
}

// A script larger than 512000 bytes is searched in two 4500-byte blocks: TASKKILL at 4492 ends on
// byte 4500 and hits, while at 4493 it runs one byte past the block. Offset 300000 lies between
// the blocks and misses.
TEST(ScriptCheck, LargeScriptsContributeTwoBlocks) {
  const std::size_t size = 600000;
  const auto build = [&](std::size_t at, const std::string& marker) {
    ByteVec bytes(size, 'z');
    Place(bytes, at, marker);
    return bytes;
  };
  // For 600000 bytes, position 344000 counted from 1 is offset 343999 counted from 0.
  const std::size_t secondBlock = size - 256000 - 1;  // 0-based offset of 1-based size - 256000
  EXPECT_EQ(Describe(Script("a.vbs", build(0, "TASKKILL"))), "hit MAL.SCRIPT.VBS");
  EXPECT_EQ(Describe(Script("a.vbs", build(4492, "TASKKILL"))), "hit MAL.SCRIPT.VBS");
  EXPECT_EQ(Describe(Script("a.vbs", build(4493, "TASKKILL"))), "miss");
  EXPECT_EQ(Describe(Script("a.vbs", build(secondBlock, "TASKKILL"))), "hit MAL.SCRIPT.VBS");
  EXPECT_EQ(Describe(Script("a.vbs", build(secondBlock - 1, "TASKKILL"))), "miss");
  EXPECT_EQ(Describe(Script("a.vbs", build(secondBlock + 4492, "TASKKILL"))), "hit MAL.SCRIPT.VBS");
  EXPECT_EQ(Describe(Script("a.vbs", build(secondBlock + 4493, "TASKKILL"))), "miss");
  EXPECT_EQ(Describe(Script("a.vbs", build(300000, "TASKKILL"))), "miss");
  // The blocks join into one text: a marker may span the join.
  ByteVec joined(size, 'z');
  // TASK fills the last four bytes of the first block (4496..4499) and KILL begins the second
  // block, so the joined text holds TASKKILL.
  Place(joined, 4496, "TASK");
  Place(joined, secondBlock, "KILL");
  EXPECT_EQ(Describe(Script("a.vbs", joined)), "hit MAL.SCRIPT.VBS");
  // 512000 bytes are still read whole.
  ByteVec whole(512000, 'z');
  // At 512000 bytes the whole file is searched, so offset 300000 is found.
  Place(whole, 300000, "TASKKILL");
  EXPECT_EQ(Describe(Script("a.vbs", whole)), "hit MAL.SCRIPT.VBS");
}

// The test string hits only in a .com file, and only while the file is at most 10240 bytes; here
// it ends exactly on byte 10240.
TEST(TestFileCheck, ExtensionAndSizeLimit) {
  const auto run = [](const std::string& path, const ByteVec& bytes) {
    return Describe(RunOn([](FileView& v) { return checks::TestFileCheck(v); }, path, bytes));
  };
  const std::string eicar(checks::kEicarTestString);
  EXPECT_EQ(run("eicar.com", ToBytes(eicar)), "hit EICAR-AV-TEST");
  EXPECT_EQ(run("eicar.txt", ToBytes(eicar)), "miss");
  ByteVec limit(10240, ' ');
  Place(limit, 10240 - eicar.size(), eicar);
  EXPECT_EQ(run("e.com", limit), "hit EICAR-AV-TEST");
  limit.push_back(' ');
  EXPECT_EQ(run("e.com", limit), "miss") << "10241 bytes";
  EXPECT_EQ(run("e.com", ToBytes("X5O!P%@AP[4\\PZX54(P^)7CC)7}$eicar-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*")), "miss");
}

// The script check's pass answers the test-file and script-infector checks of
// the same file: every answer equals the one each check finds searching alone,
// also where the shared pass cannot stand in (a file beyond the whole-script
// limit) or its answer is not taken (a test file above its limit).
TEST(SharedTextSearch, LaterChecksAnswerAsTheyDoAlone) {
  // Each case runs the script check with a SharedTextSearch, then the test-file and
  // script-infector checks both with that record and without it, and demands equal answers.
  const std::string eicar(checks::kEicarTestString);
  const std::string head(checks::kEncodedScriptHead);
  // Puts a NUL after every character, so the shared pass must remove NULs the way each check does
  // alone.
  const auto withNuls = [](const std::string& text) {
    std::string out;
    for (const char c : text) out += std::string(1, c) + std::string(1, '\0');
    return out;
  };
  // The encoded head at 599000 lies beyond the second block of a 600000-byte script, so the script
  // pass searches neither string and the later check searches alone.
  ByteVec bigVbe(600000, 'z');
  Place(bigVbe, 600000 - 1000, head);
  ByteVec limitVbe(512000, 'z');
  Place(limitVbe, 512000 - head.size(), head);
  ByteVec bigCom(10241, 'z');
  Place(bigCom, 100, eicar);
  struct Case {
    std::string name;
    ByteVec bytes;
    bool shared;  // the script check's pass answers the later check
  };
  const std::vector<Case> cases = {
      {"e.com", ToBytes(kLetters + eicar + kLetters), true},
      {"E.COM", ToBytes(kLetters + withNuls(eicar) + kLetters), true},
      {"big.com", bigCom, true},  // searched along; the test-file check misses on its size
      {"plain.com", ToBytes(kLetters), true},
      {"s.vbe", ToBytes(kLetters + head + kLetters), true},
      {"t.vbe", ToBytes(kLetters + withNuls(head)), true},
      {"limit.vbe", limitVbe, true},
      {"big.vbe", bigVbe, false},
      {"both.vbe", ToBytes(kLetters + head + "TASKKILL" + kLetters), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    checks::SharedTextSearch shared;
    const std::string script = Describe(RunOn([&](FileView& v) { return checks::ScriptCheck(v, &shared); }, c.name, c.bytes));
    EXPECT_EQ(script, Describe(RunOn([](FileView& v) { return checks::ScriptCheck(v); }, c.name, c.bytes)));
    // The flags record whether the script pass searched for the test string or the encoded head on
    // the later checks' behalf.
    EXPECT_EQ(shared.testStringSearched || shared.encodedHeadSearched, c.shared);
    EXPECT_EQ(Describe(RunOn([&](FileView& v) { return checks::TestFileCheck(v, &shared); }, c.name, c.bytes)),
              Describe(RunOn([](FileView& v) { return checks::TestFileCheck(v); }, c.name, c.bytes)));
    EXPECT_EQ(
        Describe(RunOn([&](FileView& v) { return checks::ScriptInfectorCheck(v, false, &shared); }, c.name, c.bytes)),
        Describe(RunOn([](FileView& v) { return checks::ScriptInfectorCheck(v, false); }, c.name, c.bytes)));
  }
  // The answers themselves, so that agreeing on a miss everywhere cannot pass.
  checks::SharedTextSearch shared;
  // Both found flags must be set here, so the shared answers are hits and not only agreeing
  // misses.
  RunOn([&](FileView& v) { return checks::ScriptCheck(v, &shared); }, "e.com", ToBytes(kLetters + withNuls(eicar)));
  EXPECT_TRUE(shared.testString);
  shared = {};
  RunOn([&](FileView& v) { return checks::ScriptCheck(v, &shared); }, "t.vbe", ToBytes(kLetters + withNuls(head)));
  EXPECT_TRUE(shared.encodedHead);
}

// Infected puts the encoded script head 5000 bytes before the end of a run of 'h' bytes; Run
// writes the file, opens a view on it and runs the script-infector check, healing by default.
class ScriptInfector : public ::testing::Test {
 protected:
  TempDir dir;
  ByteVec Infected(std::size_t size) {
    ByteVec bytes(size, 'h');
    Place(bytes, size - 5000, checks::kEncodedScriptHead);
    return bytes;
  }
  std::string Run(const std::string& name, const ByteVec& bytes, bool heal = true) {
    WriteFile(dir / name, bytes);
    FileView view = FileView::Open(dir / name);
    return Describe(checks::ScriptInfectorCheck(view, heal));
  }
};

TEST_F(ScriptInfector, HtmlIsCutAndHealed) {
  // The repair keeps the first size − 8276 bytes and ends them with CR LF: 20000 − 8276 = 11724.
  // The extension test ignores letter case, and no temporary file is left behind.
  const ByteVec original = Infected(20000);
  for (const char* name : {"page.html", "page.HTM"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Run(name, original), "hit VBS.ALICE.A [HEALED]");
    ByteVec expected(original.begin(), original.begin() + 11724);
    expected.push_back('\r');
    expected.push_back('\n');
    EXPECT_EQ(ReadFile(dir / name), expected);
    EXPECT_FALSE(std::filesystem::exists(dir / (std::string(name) + ".kestro-heal.tmp")));
  }
}

#ifndef _WIN32
// Someone who may write in a scanned folder plants links at the names a repair
// could write to: neither the target they point at nor anything else outside the
// page changes, and the page itself is replaced by a plain file.
TEST_F(ScriptInfector, PlantedLinksAtTheRepairNamesAreNeverWrittenThrough) {
  // Links named as each name the repair could write point at the victim; the victim must keep its
  // text, and x.htm ends as a plain file of 11724 + 2 = 11726 bytes.
  const ByteVec original = Infected(20000);
  WriteFile(dir / "victim", "root's keys");
  for (const char* planted : {"x.htm.kestro-heal.tmp", "x.htm.kestro-part", "x.htm.kestro-part1"}) {
    std::filesystem::create_symlink(dir / "victim", dir / planted);
  }
  EXPECT_EQ(Run("x.htm", original), "hit VBS.ALICE.A [HEALED]");
  EXPECT_EQ(ReadFile(dir / "victim"), ToBytes("root's keys"));
  EXPECT_FALSE(std::filesystem::is_symlink(dir / "x.htm"));
  EXPECT_EQ(ReadFile(dir / "x.htm").size(), 11726u);
}

// The page is swapped for a link after it was checked: the repair notices that
// the name no longer holds the file it read and changes nothing.
TEST_F(ScriptInfector, APageSwappedForALinkAfterTheCheckIsNotRepaired) {
  // The view was opened on the real page before the swap, so the check still finds the head, but
  // the repair does not write through the link.
  const ByteVec original = Infected(20000);
  WriteFile(dir / "victim", "root's keys");
  WriteFile(dir / "y.htm", original);
  FileView view = FileView::Open(dir / "y.htm");
  std::filesystem::remove(dir / "y.htm");
  std::filesystem::create_symlink(dir / "victim", dir / "y.htm");
  EXPECT_EQ(Describe(checks::ScriptInfectorCheck(view, true)), "hit VBS.ALICE.A");
  EXPECT_EQ(ReadFile(dir / "victim"), ToBytes("root's keys"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "y.htm"));
}
#endif

// A .vbe file is reported without being changed.
TEST_F(ScriptInfector, VbeIsReportedAndLeftUnchanged) {
  const ByteVec original = Infected(20000);
  EXPECT_EQ(Run("s.vbe", original), "hit VBS.ALICE.A");
  EXPECT_EQ(ReadFile(dir / "s.vbe"), original);
}

// With 8276 bytes, size − 8276 is zero, so the file is reported but left whole; with 8277 bytes
// one 'h' is kept, followed by CR LF.
TEST_F(ScriptInfector, ShortFilesAreNotCutToNothing) {
  ByteVec small(8276, 'h');
  Place(small, 10, checks::kEncodedScriptHead);
  EXPECT_EQ(Run("p.html", small), "hit VBS.ALICE.A");
  EXPECT_EQ(ReadFile(dir / "p.html"), small);
  small.push_back('h');
  EXPECT_EQ(Run("q.html", small), "hit VBS.ALICE.A [HEALED]");
  EXPECT_EQ(ReadFile(dir / "q.html"), ToBytes("h\r\n"));
}

// With healing off the file is unchanged; .txt and .vbs files are not tested at all, and changing
// the first byte of the head makes the page a miss.
TEST_F(ScriptInfector, WithoutHealingNothingChangesAndOtherFilesAreNotTested) {
  const ByteVec original = Infected(20000);
  EXPECT_EQ(Run("n.html", original, false), "hit VBS.ALICE.A");
  EXPECT_EQ(ReadFile(dir / "n.html"), original);
  EXPECT_EQ(Run("n.txt", original), "miss");
  EXPECT_EQ(Run("n.vbs", original), "miss");
  ByteVec altered = original;
  altered[20000 - 5000] = '$';
  EXPECT_EQ(Run("m.html", altered), "miss");
}

// The marker search is case-sensitive: "[autorun]" hits together with shell, .pif, .bat,
// open\command or explore\command, and wscript.exe hits alone in any file.
TEST(AutorunCheck, MarkersSizeAndName) {
  const auto run = [](const std::string& path, const std::string& text) {
    return Describe(RunOn([](FileView& v) { return checks::AutorunCheck(v); }, path, ToBytes(text)));
  };
  struct Case { const char* text; const char* expected; };
  const Case cases[] = {
      {"[autorun]\r\nshellexecute=x.exe", "hit [ARRS] AUT"},
      {"[autorun]\r\nopen=x.pif", "hit [ARRS] AUT"},
      {"[autorun]\r\nopen=x.bat", "hit [ARRS] AUT"},
      {"[autorun]\r\nx\\open\\command=x", "hit [ARRS] AUT"},
      {"[autorun]\r\nx\\explore\\command=x", "hit [ARRS] AUT"},
      {"wscript.exe x.vbs", "hit [ARRS] AUT"},
      {"[autorun]\r\nopen=x.exe", "miss"},
      {"[AUTORUN]\r\nshellexecute=x.exe", "miss"},
      {"[AUTORUN]\r\nopen=wscript.exe x", "hit [ARRS] AUT"},
      {"[autorun]\r\nShell=x", "miss"},
  };
  for (const Case& c : cases) EXPECT_EQ(run("D:\\autorun.inf", c.text), c.expected) << c.text;
  // The path must contain "autorun" in some letter case, here as a directory; the label is at most
  // three characters of the file name before its dot, so "a.autorun" gives "A".
  EXPECT_EQ(run("/media/Autorun/readme.txt", "wscript.exe"), "hit [ARRS] REA");
  EXPECT_EQ(run("/media/a.autorun", "wscript.exe"), "hit [ARRS] A");
  // The first three characters, upper-cased as letters: never a split character.
  EXPECT_EQ(run("/media/über autorun.inf", "wscript.exe"), "hit [ARRS] ÜBE");
  EXPECT_EQ(run("/media/ü.autorun", "wscript.exe"), "hit [ARRS] Ü");
  // No part of this path holds "autorun", so it misses.
  EXPECT_EQ(run("/media/x/readme.txt", "wscript.exe"), "miss");
  EXPECT_EQ(run("autorun.inf", std::string("[autorun]") + '\0' + "shell"), "hit [ARRS] AUT")
      << "NUL characters are removed";

  // The file is searched only up to 61440 bytes; one more misses, and "[autorun]" alone misses
  // because it needs a second marker.
  std::string limit = "wscript.exe";
  limit.resize(61440, ' ');
  EXPECT_EQ(run("autorun.inf", limit), "hit [ARRS] AUT");
  limit.push_back(' ');
  EXPECT_EQ(run("autorun.inf", limit), "miss") << "61441 bytes";
  EXPECT_EQ(run("autorun.inf", "[autorun]"), "miss") << "9 bytes";
}

}  // namespace
}  // namespace kestro::test
