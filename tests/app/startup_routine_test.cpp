/*
 * Checks RunStartupRoutine, which runs a sequence of startup steps through the StartupPlatform
 * interface and fills the AppContext. The steps cover system information, the quarantine folder,
 * the debug privilege, component registration, pictures, the signature databases in the program
 * folder, common controls, preloads, the engine identity and integrity checks, and a private
 * extraction folder. Most failing steps are collected in failedSteps and skipped. A missing
 * database, a missing picture library, an empty identity value or a failed integrity check ends
 * the start with one message, and lastStep names the step that stopped it. The fixture builds a
 * complete, consistent setup that each test breaks in one place.
 */
#include "app/startup_routine.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "engine/identity.hpp"
#include "sigdb/database_writer.hpp"
#include "tests/support/temp_dir.hpp"

namespace kestro::app {
namespace {

namespace fs = std::filesystem;

// Records every call in order; each answer can be changed by a test.
class FakePlatform : public StartupPlatform {
 public:
  // Returns the configured system lines. Resetting system makes both the operating-system and the
  // processor steps fail.
  std::optional<SystemLines> QuerySystemInformation() override {
    calls.push_back("system");
    return system;
  }
  fs::path WindowsFolder() override { return windowsFolder; }
  bool PrepareQuarantineFolder(const fs::path& folder) override {
    calls.push_back("quarantine " + folder.string());
    return true;
  }
  bool EnableDebugPrivilege() override {
    calls.push_back("privilege");
    return privilege;
  }
  // Existence is decided by file name alone, and only files named in existing are registered.
  bool FileExists(const fs::path& path) override { return existing.count(path.filename().string()) != 0; }
  bool RegisterComponent(const fs::path& path) override {
    calls.push_back("register " + path.filename().string());
    return true;
  }
  PictureLoad LoadPictures() override {
    calls.push_back("pictures");
    return pictures;
  }
  bool InitCommonControls() override {
    calls.push_back("common controls");
    return true;
  }
  bool Preload(const fs::path& path) override {
    calls.push_back("preload " + path.filename().string());
    return true;
  }
  bool LoadShellLibrary() override {
    calls.push_back("shell32");
    return true;
  }
  // Looks up an engine export by name. A name absent from the map counts as missing.
  std::optional<std::string> EngineExport(const char* name) override {
    const auto it = exports.find(name);
    if (it == exports.end()) return std::nullopt;
    return it->second;
  }
  // A file without an entry returns an empty version, which the identity check treats as an empty
  // value.
  std::wstring FileVersion(const fs::path& path) override {
    const auto it = versions.find(path.filename().string());
    return it == versions.end() ? std::wstring() : it->second;
  }
  // A file without an entry has no fingerprint. The integrity check then reports that file.
  std::optional<FileFingerprint> Fingerprint(const fs::path& path) override {
    const auto it = fingerprints.find(path.filename().string());
    if (it == fingerprints.end()) return std::nullopt;
    return it->second;
  }
  // Returns a fixed path, so the test can compare ExtractFolder with it.
  fs::path MakePrivateExtractFolder() override {
    calls.push_back("private extract folder");
    return "C:\\Users\\me\\AppData\\Local\\Temp\\KESTRO-0123456789abcdef";
  }
  void ShowMessage(std::wstring_view title, std::wstring_view text, MessageKind kind) override {
    messages.push_back({std::wstring(title), std::wstring(text), kind});
  }

  struct Message {
    std::wstring title, text;
    MessageKind kind;
  };

  std::optional<SystemLines> system = SystemLines{L"Microsoft Windows 7 Professional ( Service Pack 1 )",
                                                  L": 7601", L": Intel(R) Core(TM) i5"};
  fs::path windowsFolder = "C:\\windows";
  bool privilege = true;
  PictureLoad pictures = PictureLoad::Loaded;
  std::set<std::string> existing;
  // Engine strings as the library returns them: UTF-16 bytes, so every other byte is NUL.
  std::map<std::string, std::string> exports;
  std::map<std::string, std::wstring> versions = {
      {"KESTROEngine.dll", L"9.05.0013"}, {"KESTROInet.dll", L"1.0.0.2"}, {"KESTROGui.dll", L"1.0.0.3"}};
  std::map<std::string, FileFingerprint> fingerprints;
  std::vector<std::string> calls;
  std::vector<Message> messages;
};

// Turns ASCII text into UTF-16LE bytes by following each character with a zero byte. For example,
// "4.2" becomes six bytes.
std::string Utf16Bytes(std::string_view ascii) {
  std::string bytes;
  for (const char c : ascii) {
    bytes.push_back(c);
    bytes.push_back('\0');
  }
  return bytes;
}

class StartupRoutineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx.ProgramFolder = dir.path();
    WriteDatabases();
    // The integrity value is computed from the same four texts the engine exports, so the
    // untouched fixture passes. Changing any one of those texts breaks the match.
    const std::wstring crc = EngineIntegrityValue(L"KESTRO Antivirus", L"4.2", L"1 May 2013", L"http://kestro.example/");
    platform.exports = {{"KESTRO_Program", Utf16Bytes("KESTRO Antivirus")},
                        {"KESTRO_Version", Utf16Bytes("4.2")},
                        {"KESTRO_Build", Utf16Bytes("1 May 2013")},
                        {"KESTRO_Site", Utf16Bytes("http://kestro.example/")},
                        {"KESTRO_GetCRC", Utf16Bytes(std::string(crc.begin(), crc.end()))}};
    // The size and CRC of every library match the expected table below, so each library passes
    // until a test changes one.
    platform.fingerprints = {{"KESTROEngine.dll", {100, 1}}, {"KESTROInet.dll", {200, 2}}, {"RARExtract.dll", {300, 3}}};
  }

  void WriteDatabases() {
    // Writes three signature databases, each with the same header and one record. The database
    // step reads them from the program folder.
    const sigdb::DatabaseHeader header{"2013.05.01", sigdb::Date{std::chrono::year{2013}, std::chrono::May, std::chrono::day{1}}};
    const std::vector<sigdb::SignatureRecord> records = {{"Worm.Test", "ABC"}};
    for (const auto& [kind, name] : {std::pair{sigdb::DatabaseKind::FileChecksum, "DB_0x.avn"},
                                     std::pair{sigdb::DatabaseKind::SectionHead, "DB_1x.avn"},
                                     std::pair{sigdb::DatabaseKind::Icon, "DB_2x.avn"}}) {
      test::WriteFile(dir / name, sigdb::BuildDatabase(kind, header, records).bytes);
    }
  }

  StartupResult Run() { return RunStartupRoutine(platform, ctx, table); }

  test::TempDir dir;
  FakePlatform platform;
  AppContext ctx;
  // The expected size and CRC of each library the integrity check covers.
  std::vector<ExpectedLibrary> table = {
      {L"KESTROEngine.dll", {100, 1}}, {L"KESTROInet.dll", {200, 2}}, {L"RARExtract.dll", {300, 3}}};
};

TEST_F(StartupRoutineTest, RunsEveryStepInOrderAndFillsTheValues) {
  // Every component file exists except COMCTL32.OCX, so registration skips only that one.
  platform.existing = {"KESTROEngine.dll", "KESTROKeyboard.dll", "KESTROGui.dll", "KESTROInet.dll", "RARExtract.dll"};
  const auto result = Run();
  EXPECT_FALSE(result.endProgram);
  EXPECT_TRUE(result.failedSteps.empty());
  EXPECT_EQ(result.lastStep, StartupStep::RemoveExtractFolder);
  // The exact call list fixes the step order. Registration follows the component order, and the
  // extraction folder is made last.
  EXPECT_EQ(platform.calls,
            (std::vector<std::string>{"system", "quarantine C:\\[ KESTRO ]", "privilege",
                                      // COMCTL32.OCX is absent: not registered
                                      "register KESTROEngine.dll", "register KESTROKeyboard.dll",
                                      "register KESTROGui.dll", "register KESTROInet.dll", "register RARExtract.dll",
                                      "pictures", "common controls", "preload RARExtract.dll",
                                      "preload KESTROEngine.dll", "preload KESTROInet.dll", "shell32",
                                      "private extract folder"}));
  EXPECT_TRUE(platform.messages.empty());
  // The engine texts arrive as UTF-16 bytes and are stored without their zero bytes.
  EXPECT_EQ(ctx.ProgramTitle, L"KESTRO Antivirus");
  EXPECT_EQ(ctx.EngineVersion, L"4.2");  // NUL characters removed
  EXPECT_EQ(ctx.EngineBuild, L"1 May 2013");
  EXPECT_EQ(ctx.EditionTag, L"( Beta )");
  EXPECT_EQ(ctx.EngineFileVersion, L"9.05.0013");
  EXPECT_EQ(ctx.OsCaption, L"Microsoft Windows 7 Professional ( Service Pack 1 )");
  EXPECT_EQ(ctx.ProcessorLine, L": Intel(R) Core(TM) i5");
  // A Windows 7 caption clears IsWindowsXP.
  EXPECT_FALSE(ctx.IsWindowsXP);
  // The one record in the file checksum database gives a count of one.
  EXPECT_EQ(ctx.Signatures.fileChecksums.Count(), 1u);
  EXPECT_EQ(ctx.DatabaseValues.DatabaseVersion, "2013.05.01");
  EXPECT_EQ(ctx.QuarantineFolder.wstring(), L"C:\\[ KESTRO ]");
  EXPECT_EQ(ctx.ExtractFolder.wstring(), L"C:\\Users\\me\\AppData\\Local\\Temp\\KESTRO-0123456789abcdef");
}

TEST_F(StartupRoutineTest, FailingStepsAreSkipped) {
  platform.system.reset();  // no WMI: both system-information steps fail
  platform.privilege = false;
  platform.pictures = PictureLoad::SomeMissing;
  // IsWindowsXP is set beforehand to show that, without a caption, the rule leaves the flag alone.
  ctx.IsWindowsXP = true;
  const auto result = Run();
  EXPECT_FALSE(result.endProgram);
  // The failed steps are listed in the order they ran, and the routine still goes on to the
  // extraction folder.
  EXPECT_EQ(result.failedSteps, (std::vector<StartupStep>{StartupStep::OperatingSystem, StartupStep::Processor,
                                                          StartupStep::DebugPrivilege, StartupStep::Pictures}));
  EXPECT_TRUE(ctx.IsWindowsXP);  // unchanged
  EXPECT_TRUE(ctx.OsCaption.empty());
  EXPECT_EQ(platform.calls.back(), "private extract folder");
}

TEST_F(StartupRoutineTest, AMissingDatabaseEndsTheStartWithItsMessage) {
  fs::remove(dir / "DB_1x.avn");
  const auto result = Run();
  EXPECT_TRUE(result.endProgram);
  // The database step runs after pictures and before common controls, so the recorded calls stop
  // at pictures.
  EXPECT_EQ(result.lastStep, StartupStep::Databases);
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].title, L"KESTRO Antivirus");
  EXPECT_EQ(platform.messages[0].text, L"Virus database or signature file not found !\r\nKESTRO will be terminate now ...");
  EXPECT_EQ(platform.messages[0].kind, MessageKind::Error);
  EXPECT_EQ(platform.calls.back(), "pictures");  // nothing after it ran; the extraction folder stays
}

TEST_F(StartupRoutineTest, AMissingPictureLibraryEndsTheStart) {
  // LibraryMissing, unlike SomeMissing, is fatal. It is reported with an exclamation message
  // naming the picture library.
  platform.pictures = PictureLoad::LibraryMissing;
  const auto result = Run();
  EXPECT_TRUE(result.endProgram);
  EXPECT_EQ(result.lastStep, StartupStep::Pictures);
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text, L"Sorry, file KESTROGui.dll not found !!\r\nThis program not running.");
  EXPECT_EQ(platform.messages[0].kind, MessageKind::Exclamation);
}

TEST_F(StartupRoutineTest, AnEmptyIdentityValueEndsTheStart) {
  struct Case {
    const char* what;
    std::function<void(FakePlatform&)> change;
  };
  // Emptying all engine exports or just the site, or losing the version of either library, each
  // counts as an empty identity value.
  const Case cases[] = {
      {"engine missing", [](FakePlatform& p) { p.exports.clear(); }},
      {"no site", [](FakePlatform& p) { p.exports.erase("KESTRO_Site"); }},
      {"Gui without version", [](FakePlatform& p) { p.versions.erase("KESTROGui.dll"); }},
      {"Inet without version", [](FakePlatform& p) { p.versions.erase("KESTROInet.dll"); }},
  };
  for (const auto& c : cases) {
    // Each case works on its own copy of the platform and a fresh context with the same program
    // folder, so one case's change does not reach the next.
    FakePlatform platformCopy = platform;
    c.change(platformCopy);
    AppContext fresh;
    fresh.ProgramFolder = dir.path();
    const auto result = RunStartupRoutine(platformCopy, fresh, table);
    EXPECT_TRUE(result.endProgram) << c.what;
    EXPECT_EQ(result.lastStep, StartupStep::IdentityCheck) << c.what;
    ASSERT_EQ(platformCopy.messages.size(), 1u) << c.what;
    EXPECT_EQ(platformCopy.messages[0].text, L"Engine error, not loaded !!\r\nPlease restart application");
    EXPECT_EQ(platformCopy.messages[0].title, L"KESTRO Antivirus");
  }
}

TEST_F(StartupRoutineTest, TheIntegrityCheckNamesTheFileThatFails) {
  struct Case {
    const char* what;
    std::function<void(FakePlatform&)> change;
    std::wstring file;
  };
  // The first three cases break a library's fingerprint. The fourth changes an engine text, so the
  // text no longer matches the exported integrity value, and that failure names the engine
  // library.
  const Case cases[] = {
      {"replaced archive library", [](FakePlatform& p) { p.fingerprints["RARExtract.dll"].crc32 = 9; }, L"RARExtract.dll"},
      {"archive library missing", [](FakePlatform& p) { p.fingerprints.erase("RARExtract.dll"); }, L"RARExtract.dll"},
      {"other size", [](FakePlatform& p) { p.fingerprints["KESTROInet.dll"].size = 201; }, L"KESTROInet.dll"},
      {"engine texts altered", [](FakePlatform& p) { p.exports["KESTRO_Version"] = Utf16Bytes("4.3"); }, L"KESTROEngine.dll"},
  };
  for (const auto& c : cases) {
    FakePlatform platformCopy = platform;
    c.change(platformCopy);
    AppContext fresh;
    fresh.ProgramFolder = dir.path();
    const auto result = RunStartupRoutine(platformCopy, fresh, table);
    EXPECT_TRUE(result.endProgram) << c.what;
    EXPECT_EQ(result.lastStep, StartupStep::IntegrityCheck) << c.what;
    ASSERT_EQ(platformCopy.messages.size(), 1u) << c.what;
    EXPECT_EQ(platformCopy.messages[0].text, IntegrityFailureMessage(c.file, L"KESTRO Antivirus")) << c.what;
    EXPECT_NE(platformCopy.messages[0].text.find(c.file), std::wstring::npos);
    // rfind with position 0 returns 0 only for a prefix, so this asserts that the last recorded
    // call does not start with "delete".
    EXPECT_NE(platformCopy.calls.back().rfind("delete", 0), 0u) << c.what;  // the extraction folder stays
  }
}

TEST(StartupRules, WindowsXPRule) {
  struct Case {
    const wchar_t* caption;
    bool before, after;
  };
  // An XP caption sets the flag, and a 7 or Vista caption clears it. Any other caption, the empty
  // one included, leaves the flag as it was.
  const Case cases[] = {
      {L"Microsoft Windows XP Professional", false, true},
      {L"Microsoft Windows 7 Professional", true, false},
      {L"Microsoft Windows Vista Business", true, false},
      {L"Microsoft Windows 10 Pro", true, true},  // neither: unchanged
      {L"Microsoft Windows 10 Pro", false, false},
      {L"", true, true},
  };
  for (const auto& c : cases) {
    bool value = c.before;
    ApplyWindowsXPRule(c.caption, value);
    EXPECT_EQ(value, c.after) << c.caption;
  }
}

TEST(StartupRules, EngineTextWidensBytesAndDropsNuls) {
  // Each byte becomes the character with the same value and zero bytes are dropped. So "\xE9"
  // becomes U+00E9 and is not read as UTF-8.
  EXPECT_EQ(EngineText(std::string("4\0.\0" "2\0", 6)), L"4.2");
  EXPECT_EQ(EngineText(""), L"");
  EXPECT_EQ(EngineText("\xE9"), L"\u00E9");
}

TEST(StartupRules, TheEngineBuiltWithThisProgramPassesTheIdentityTest) {
  const auto widen = [](std::string_view text) { return std::wstring(text.begin(), text.end()); };
  // The engine's integrity text holds the expected value in its first eight characters. The value
  // computed from the engine's own four texts must equal it.
  const std::string expected(engine::kIntegrityText.data(), 8);
  EXPECT_EQ(EngineIntegrityValue(widen(engine::kProgram), widen(engine::kVersion), widen(engine::kBuild),
                                 widen(engine::kSite)),
            widen(expected));
}

TEST(StartupRules, EngineIntegrityValueIsEightDigits) {
  const auto value = EngineIntegrityValue(L"KESTRO Antivirus", L"4.2", L"1 May 2013", L"http://www.kestro-antivirus.example/");
  // The value is eight characters long and the same for the same inputs. It changes when only the
  // version changes.
  EXPECT_EQ(value.size(), 8u);
  EXPECT_EQ(value, EngineIntegrityValue(L"KESTRO Antivirus", L"4.2", L"1 May 2013", L"http://www.kestro-antivirus.example/"));
  EXPECT_NE(value, EngineIntegrityValue(L"KESTRO Antivirus", L"4.3", L"1 May 2013", L"http://www.kestro-antivirus.example/"));
}

}  // namespace
}  // namespace kestro::app
