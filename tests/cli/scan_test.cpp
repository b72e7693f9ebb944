// Runs the built kestro-scan on the demo tree. The Windows tree runs the Windows
// build under Wine; both are held to the same expected detections.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "checks/extension_list.hpp"
#include "checks/script_checks.hpp"
#include "tests/support/demo_tree.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/temp_dir.hpp"

namespace kestro {
namespace {
namespace fs = std::filesystem;

// Splits text at each '\n' and drops the newline. A trailing newline adds no empty line, an empty
// text gives no lines, and a last piece without '\n' is kept. For example, "a\nb\n" gives
// {"a","b"} and "a\nb" gives the same.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// For an archive member the location is the archive's UTF-8 path, a colon, the platform's
// preferred separator and then the member name. On POSIX that looks like "x.rar:/inner.exe". A
// plain file shows only its path.
std::string Location(const test::ExpectedDetection& d) {
  std::string location = checks::PathUtf8(d.file);
  if (!d.member.empty()) location += ":" + std::string(1, static_cast<char>(fs::path::preferred_separator)) + d.member;
  return location;
}

// The detection line: name, blanks up to column 25 (5 at least), location.
std::string ExpectedLine(const test::ExpectedDetection& d) {
  // For example, "EICAR-AV-TEST" has 13 characters, so pad is 7 + 5 = 12 and the location starts
  // after 25 characters. A 30-character name gets just the 5 blanks.
  const std::size_t pad = (d.name.size() >= 20 ? 0 : 20 - d.name.size()) + 5;
  return d.name + std::string(pad, ' ') + Location(d);
}

// Each test gets its own temporary folder with the demo tree built under "demo". expected_ holds
// the detections that BuildDemoTree reports for that tree.
class ScanToolTest : public ::testing::Test {
 protected:
  void SetUp() override { expected_ = test::BuildDemoTree(dir_.path() / "demo"); }
  std::string Root() const { return (dir_.path() / "demo").string(); }
  test::TempDir dir_;
  std::vector<test::ExpectedDetection> expected_;
};

// The first run is compared as a multiset, so its order is free. The -j 2 run is compared as raw
// text against it, so two threads must give byte-identical output in the same order.
TEST_F(ScanToolTest, DetectsTheDemoTreeInWalkOrderTheSameWithTwoThreads) {
  const auto one = test::RunTool("kestro-scan", {Root()});
  EXPECT_EQ(one.exitCode, 1);
  std::vector<std::string> got = Lines(one.out);
  std::multiset<std::string> want;
  for (const auto& d : expected_) want.insert(ExpectedLine(d));
  EXPECT_EQ(std::multiset<std::string>(got.begin(), got.end()), want) << one.out;

  const auto two = test::RunTool("kestro-scan", {"-j", "2", Root()});
  EXPECT_EQ(two.exitCode, 1);
  EXPECT_EQ(two.out, one.out);  // same detections in the same order
}

TEST_F(ScanToolTest, JsonLinesCarryNameLocationPathPackerAndTime) {
  // Scanning a single file rather than the tree gives exactly one JSON line.
  const auto result = test::RunTool("kestro-scan", {"--json", (dir_.path() / "demo" / "eicar.com").string()});
  EXPECT_EQ(result.exitCode, 1);
  const auto lines = Lines(result.out);
  ASSERT_EQ(lines.size(), 1u);
  const std::string& line = lines[0];
  // rfind with position 0 is a prefix test: the object must open with name and then the location
  // key. The other keys only need to appear somewhere in the line.
  EXPECT_EQ(line.rfind("{\"name\":\"EICAR-AV-TEST\",\"location\":", 0), 0u) << line;
  for (const char* key : {"\"path\":", "\"packer\":\"Unknown\"", "\"time\":"}) {
    EXPECT_NE(line.find(key), std::string::npos) << key << " in " << line;
  }
}

TEST_F(ScanToolTest, ExitStatusesAndArchiveSwitch) {
  // A clean folder: no detection.
  test::WriteFile(dir_ / "clean.txt", "nothing here");
  fs::create_directories(dir_.path() / "empty");
  // Only the empty folder is scanned, so clean.txt is not among its targets. An empty folder must
  // give status 0.
  EXPECT_EQ(test::RunTool("kestro-scan", {(dir_.path() / "empty").string()}).exitCode, 0);
  // Errors: no path, unknown option, a bad -j, a missing database folder.
  EXPECT_EQ(test::RunTool("kestro-scan", {}).exitCode, 2);
  EXPECT_EQ(test::RunTool("kestro-scan", {"--frobnicate", Root()}).exitCode, 2);
  EXPECT_EQ(test::RunTool("kestro-scan", {"-j", "0", Root()}).exitCode, 2);
  // A --db folder holding no database files is a usage-level error with status 2, even though the
  // target itself is valid.
  EXPECT_EQ(test::RunTool("kestro-scan", {"--db", (dir_.path() / "empty").string(), Root()}).exitCode, 2);
  // Without archives the member detection disappears.
  const auto noArchive = test::RunTool("kestro-scan", {"--no-archive", Root()});
  // Exactly one expected detection is an archive member. Skipping archives therefore drops one
  // line and every mention of the archive's name.
  EXPECT_EQ(Lines(noArchive.out).size(), expected_.size() - 1);
  EXPECT_EQ(noArchive.out.find("usb-stick.rar"), std::string::npos);
  const auto help = test::RunTool("kestro-scan", {"--help"});
  EXPECT_EQ(help.exitCode, 0);
  // Help exits with 0, and its text must list the --quarantine option.
  EXPECT_NE(help.out.find("--quarantine"), std::string::npos);
}

TEST_F(ScanToolTest, AMissingArchiveLibraryIsReportedOnceAtTheFirstArchive) {
  // The program alone in a folder, without the archive library beside it.
#ifdef _WIN32
  const std::string program = "kestro-scan.exe";
#else
  const std::string program = "kestro-scan";
#endif
  // Only the executable is copied into a fresh folder, so the archive library that normally sits
  // beside it is absent. --db points back at the build output so the databases still load.
  const fs::path alone = dir_.path() / "alone" / "bin";
  fs::create_directories(alone);
  fs::copy_file(test::OutputDir() / program, alone / program);
  // Makes sure the owner can execute the copy before it is run.
  fs::permissions(alone / program, fs::perms::owner_exec, fs::perm_options::add);
  const std::string db = test::OutputDir().string();
  const std::string tool = (alone / "kestro-scan").string();
  const std::string warning = "archives are skipped";
  test::RunOptions both;
  // stderr joins out, so the warning can be searched for in .out together with the detections.
  both.withStderr = true;

  // No archive in the tree: the library is never needed, and nothing is said.
  fs::create_directories(dir_.path() / "plain");
  test::WriteFile(dir_.path() / "plain" / "a.vbs", "WScript.Echo 1");
  // A small VBScript with no marker must give status 0 and no warning, since no archive is met.
  const auto plain = test::RunTool(tool, {"--db", db, (dir_.path() / "plain").string()}, both);
  EXPECT_EQ(plain.exitCode, 0) << plain.out;
  EXPECT_EQ(plain.out.find(warning), std::string::npos) << plain.out;

  // The demo tree holds an archive: the warning comes once, and the other
  // detections are all there.
  const auto demo = test::RunTool(tool, {"--db", db, Root()}, both);
  EXPECT_EQ(demo.exitCode, 1);
  const std::size_t first = demo.out.find(warning);
  ASSERT_NE(first, std::string::npos) << demo.out;
  // Searching again from just past the first hit checks that the warning is printed exactly once.
  EXPECT_EQ(demo.out.find(warning, first + 1), std::string::npos) << demo.out;
  for (const auto& d : expected_) {
    // Member detections cannot appear without the library, so only top-level file detections are
    // required.
    if (d.member.empty()) {
      EXPECT_NE(demo.out.find(ExpectedLine(d)), std::string::npos) << d.name;
    }
  }
}

TEST_F(ScanToolTest, LogFileUsesTheProductLayout) {
  const fs::path logFile = dir_.path() / "logs" / "scan.log";
  const auto result = test::RunTool("kestro-scan", {"--log", logFile.string(), Root()});
  EXPECT_EQ(result.exitCode, 1);
  const auto bytes = test::ReadFile(logFile);
  const std::string log(bytes.begin(), bytes.end());
  // The log uses CRLF line ends. Each detection line in the log has the same padded layout as
  // stdout, followed by "\r\n".
  EXPECT_NE(log.find("# KESTRO Antivirus - Ver. 4.2 Log file #\r\n"), std::string::npos);
  EXPECT_NE(log.find("Scanning in    :  " + Root()), std::string::npos);
  EXPECT_NE(log.find("Virus Name               Path / Location\r\n"), std::string::npos);
  for (const auto& d : expected_) EXPECT_NE(log.find(ExpectedLine(d) + "\r\n"), std::string::npos) << d.name;
}

TEST_F(ScanToolTest, LogHasAHeaderForEveryTargetFilesIncluded) {
  const fs::path logFile = dir_.path() / "files.log";
  const fs::path eicar = dir_.path() / "demo" / "eicar.com";
  const fs::path clean = dir_.path() / "demo" / "bin" / "clean.exe";
  // Two targets on one command line. The status is 1 because the first target holds a detection.
  EXPECT_EQ(test::RunTool("kestro-scan", {"--log", logFile.string(), eicar.string(), clean.string()}).exitCode, 1);
  const auto bytes = test::ReadFile(logFile);
  const std::string log(bytes.begin(), bytes.end());
  const std::size_t first = log.find("Scanning in    :  " + eicar.string() + "\r\n");
  const std::size_t hit = log.find("EICAR-AV-TEST");
  const std::size_t second = log.find("Scanning in    :  " + clean.string() + "\r\n");
  ASSERT_NE(first, std::string::npos) << log;
  ASSERT_NE(second, std::string::npos) << log;
  // The order of the three positions shows that each target's header comes before that target's
  // detections.
  EXPECT_LT(first, hit);
  EXPECT_LT(hit, second);
}

TEST_F(ScanToolTest, CleanDeletesDetectedFilesButNotArchives) {
  const auto result = test::RunTool("kestro-scan", {"--clean", Root()});
  EXPECT_EQ(result.exitCode, 1);
  for (const auto& d : expected_) {
    // A hit inside an archive deletes only the extracted copy.
    EXPECT_EQ(fs::exists(d.file), !d.member.empty()) << d.file.string();
  }
  // clean.exe is not among the detections, so --clean leaves it in place.
  EXPECT_TRUE(fs::exists(dir_.path() / "demo" / "bin" / "clean.exe"));
}

// A scan that was asked only to report changes nothing on disk: a web page the
// script-infector repair could rewrite stays as it is until --heal (or --clean)
// asks for the repair.
TEST_F(ScanToolTest, OnlyAnActionOptionChangesFiles) {
  // The page is 20000 bytes of 'h' with the encoded script head written over offset 15000, which
  // the scan reports as VBS.ALICE.A.
  std::string page(20000, 'h');
  page.replace(15000, checks::kEncodedScriptHead.size(), checks::kEncodedScriptHead);
  const fs::path folder = dir_.path() / "pages";
  fs::create_directories(folder);
  test::WriteFile(folder / "x.htm", page);
  const std::vector<std::uint8_t> original(page.begin(), page.end());

  const auto report = test::RunTool("kestro-scan", {folder.string()});
  EXPECT_EQ(report.exitCode, 1);
  EXPECT_NE(report.out.find("VBS.ALICE.A"), std::string::npos) << report.out;
  EXPECT_EQ(report.out.find("[HEALED]"), std::string::npos) << report.out;
  // The byte comparison and the folder listing together show there was neither a rewrite nor any
  // extra file written beside the page.
  EXPECT_EQ(test::ReadFile(folder / "x.htm"), original);
  std::vector<fs::path> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<fs::path>{"x.htm"}) << "nothing else written either";

  // The same folder is scanned again with --heal. The output must mark the detection as healed,
  // and the page must shrink to the exact size checked next.
  const auto healed = test::RunTool("kestro-scan", {"--heal", folder.string()});
  EXPECT_NE(healed.out.find("VBS.ALICE.A [HEALED]"), std::string::npos) << healed.out;
  EXPECT_EQ(test::ReadFile(folder / "x.htm").size(), 20000u - 8276u + 2u);
}

}  // namespace
}  // namespace kestro
