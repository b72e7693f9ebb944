// The update flow: the text box lines of every branch, the verified database
// replacement, and the background download of the installer with its events.
#include "update/update_flow.hpp"

#include <gtest/gtest.h>

#include "tests/update/update_fakes.hpp"
#include "update/minisign.hpp"
#include "update/publication_stamp.hpp"
#include "update/serial_state.hpp"
#include "update/update_texts.hpp"

namespace kestro::update {
namespace {

namespace fs = std::filesystem;
using test::Served;

// A run whose today is kSameDay treats the installed databases as current, and kNextDay treats
// them as one day out of date, as the tests below expect.
const sigdb::Date kDbDate{std::chrono::year{2026}, std::chrono::month{3}, std::chrono::day{9}};
const sigdb::Date kSameDay = kDbDate;
const sigdb::Date kNextDay{std::chrono::year{2026}, std::chrono::month{3}, std::chrono::day{10}};
const std::string kBase = "https://srv.example/files/";
// Twenty-five dashes: the rule line that the expected texts place between sections of the text
// box.
const std::string kRuleText(25, '-');
// The clock value in seconds that is given to the flow and used for every stamp. Signatures are
// dated 100 seconds before it, and the index expires kDefaultExpirySeconds after it.
constexpr std::int64_t kNow = 1773057600;  // 9 March 2026

// Views the string's own storage as bytes for signing. The span is valid only while text lives and
// stays unchanged.
std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// One key pair is generated on first use and then reused by every fixture, so the served
// signatures and Settings().keys agree.
const minisign::SecretKey& PublisherKey() {
  static const minisign::SecretKey key = minisign::GenerateKey();
  return key;
}

// This is the second line of the served index. The same line is written into KESTRO.tmp to show
// that a stale local file is not read in place of the index.
std::string VersionLine(std::string_view version) {
  return "Latest version      : " + std::string(version);
}

// Each test gets a temporary program folder that holds the old database set. Its downloader serves
// the new set, a change log, a signed installer and a signed 4.3 index. A test changes the table
// or the fields before it calls MakeFlow.
class Flow : public ::testing::Test {
 protected:
  Flow() {
    fs::create_directories(programFolder);
    fs::create_directories(appData);
    // The old set goes on disk, and its version and kDbDate go into values, as the installed
    // databases.
    for (int k = 0; k < 3; ++k) kestro::test::WriteFile(Db(k), oldSet[static_cast<std::size_t>(k)]);
    values.DatabaseVersion = "old version";
    values.DatabaseDate = kDbDate;
    // The new set is what the server offers. The old set written above is what must remain after
    // any failure.
    for (int k = 0; k < 3; ++k) downloader.table[DbUrl(k)] = {newSet[static_cast<std::size_t>(k)], {}};
    downloader.table[kBase + "ChangeLog.txt"] = {"Version 4.3\r\n- faster scans\r\n", {}};
    ServeSigned("KESTRO-Setup.exe", installer);
    for (int k = 0; k < 3; ++k) ServeSignature(DbUrl(k), newSet[static_cast<std::size_t>(k)]);
    ServeIndex("4.3", true);
  }

  // A file and its signature by `key`, as a publication serves them.
  void ServeSignature(const std::string& url, const std::string& bytes,
                      const minisign::SecretKey& key = PublisherKey()) {
    // The stamp is issued 100 seconds before kNow. It names the file as the text after the last
    // slash, for example DB_0x.avn. It carries the current serial and, unlike the index stamp, no
    // expiry.
    const PublicationStamp stamp{kNow - 100, url.substr(url.rfind('/') + 1), serial, std::nullopt};
    // The signature is served beside the file at url + .minisig. Passing another key lets a test
    // serve a signature that the flow must not trust.
    downloader.table[url + ".minisig"] = {minisign::Sign(Bytes(bytes), key, FormatStamp(stamp)), {}};
  }
  void ServeSigned(const std::string& name, const std::string& bytes) {
    downloader.table[kBase + name] = {bytes, {}};
    ServeSignature(kBase + name, bytes);
  }

  // k 0 gives kBase followed by DB_0x.avn.
  static std::string DbUrl(int k) { return kBase + "DB_" + std::to_string(k) + "x.avn"; }
  fs::path Db(int k) const { return programFolder / ("DB_" + std::to_string(k) + "x.avn"); }
  std::string Current(int k) const { return test::AsText(kestro::test::ReadFile(Db(k))); }

  // Builds the index as a header, the version line, the installer address (an empty line when
  // program is empty) and the three database addresses. With digests, it then adds four sha256
  // lines: databases 0 to 2, then the installer. The text is signed with indexKey, which a test
  // may set to a key other than the publisher's.
  void ServeIndex(const std::string& version, bool digests, const std::string& program = "KESTRO-Setup.exe") {
    std::string text = "KESTRO update index\r\n" + VersionLine(version) + "\r\n" +
                       (program.empty() ? "" : kBase + program) + "\r\n";
    for (int k = 0; k < 3; ++k) text += DbUrl(k) + "\r\n";
    if (digests) {
      for (int k = 0; k < 3; ++k)
        text += "sha256 " + DigestText(Sha256Of(newSet[static_cast<std::size_t>(k)])) + "\r\n";
      text += "sha256 " + DigestText(Sha256Of(installer)) + "\r\n";
    }
    downloader.table[kBase + "update.txt"] = {text, {}};
    // Unlike the file stamps, the index stamp expires kDefaultExpirySeconds after kNow; this
    // expiry is what the expired case below goes past.
    const PublicationStamp stamp{kNow - 100, "update.txt", serial, kNow + kDefaultExpirySeconds};
    downloader.table[kBase + "update.txt.minisig"] = {minisign::Sign(Bytes(text), indexKey, FormatStamp(stamp)), {}};
  }

  // The product name and installed version 4.2 match the expected texts. Only the publisher's
  // public key is trusted. Each call returns a fresh copy, so a test may clear keys or change
  // fields on it.
  UpdateSettings Settings() const {
    UpdateSettings settings{kBase, programFolder, appData, "KESTRO Antivirus", "4.2"};
    settings.keys = {PublisherKey().Public()};
    return settings;
  }

  // Every file of a folder with its bytes, to show that nothing changed.
  static std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
      files[entry.path().filename().string()] = test::AsText(kestro::test::ReadFile(entry.path()));
    return files;
  }

  // The services hold the fixture's members by reference, so the fixture must outlive the flow.
  // The replaced callback counts into replacedCalls. The clock reads now at each call, so changing
  // now after MakeFlow still takes effect.
  UpdateFlow MakeFlow(sigdb::Date today) {
    UpdateSettings settings = Settings();
    UpdateServices services{probe,
                            downloader,
                            background,
                            NativeUpdateFiles(),
                            view,
                            values,
                            [today] { return today; },
                            [this] { ++replacedCalls; },
                            [this] { return now; }};
    return UpdateFlow(settings, services);
  }

  // Plays the background download: writes `bytes` where the flow asked for them.
  void Deliver(UpdateFlow& flow, const std::string& bytes, std::uint64_t total) {
    // Uses the destination of the latest start and writes the bytes there. It then raises one
    // progress event at half the written size, followed by the completion with the announced
    // total. That total may differ from the bytes, to model a short download.
    ASSERT_FALSE(background.started.empty());
    const fs::path destination = background.started.back().destination;
    kestro::test::WriteFile(destination, bytes);
    flow.OnDownloadProgress(bytes.size() / 2, total, destination);
    flow.OnDownloadComplete(total, destination);
  }

  kestro::test::TempDir dir;
  fs::path programFolder = dir / "Program";
  fs::path appData = dir / "AppData";
  std::vector<std::string> oldSet = test::DatabaseSet("old", kDbDate);
  std::vector<std::string> newSet = test::DatabaseSet("new", kNextDay);
  std::string installer = std::string("MZ installer of version 4.3 ") + std::string(3000, 'i');
  sigdb::DatabaseValues values;
  test::FixedProbe probe;
  test::TableDownloader downloader;
  test::RecordingBackground background;
  test::RecordingView view;
  int replacedCalls = 0;
  // Read by ServeIndex and ServeSignature when they are called, so after changing it a test must
  // serve again for the new serial to appear.
  std::uint64_t serial = 5;
  std::int64_t now = kNow;
  // The key that ServeIndex signs with. A test swaps it to sign the index with a key the flow does
  // not trust.
  minisign::SecretKey indexKey = PublisherKey();
};

// With no connection the flow must fetch nothing, not even the index.
TEST_F(Flow, NotConnected) {
  probe.connected = false;
  auto flow = MakeFlow(kSameDay);
  flow.Run();
  EXPECT_EQ(view.text, "Error !\r\n" + kRuleText + "\r\nYour computer is not connected to Internet.\r\n");
  EXPECT_EQ(flow.state(), UpdateFlow::State::NotConnected);
  EXPECT_TRUE(downloader.fetched.empty());
}

// kNextDay makes the installed databases out of date. All three are fetched and checked, and only
// then are they replaced and the callback called once.
TEST_F(Flow, OutOfDateDatabasesAreReplacedWhenAllThreeVerify) {
  auto flow = MakeFlow(kNextDay);
  flow.Run();
  // The first database line has no break before SUCCESS while the next two do; the expected text
  // pins that exact layout.
  EXPECT_EQ(view.text, "Check for update\r\n" + kRuleText +
                           "\r\n"
                           "Update found !\r\n"
                           "Downloading database update 1 ...  SUCCESS\r\n"
                           "Downloading database update 2 ... \r\n SUCCESS\r\n"
                           "Downloading database update 3 ... \r\n SUCCESS\r\n"
                           "Update complete, please restart the program to take effect !\r\n");
  EXPECT_EQ(flow.state(), UpdateFlow::State::DatabasesReplaced);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(Current(k), newSet[static_cast<std::size_t>(k)]);
  EXPECT_EQ(replacedCalls, 1);
  // The program version is not compared in that run, and KESTRO.tmp is gone.
  EXPECT_TRUE(background.started.empty());
  EXPECT_FALSE(fs::exists(appData / "KESTRO.tmp"));
  // The databases and the serial accepted.
  EXPECT_EQ(std::distance(fs::directory_iterator(programFolder), {}), 4);
}

// Without digest lines the first database cannot be checked, so the run stops there and every
// database keeps its old bytes.
TEST_F(Flow, WithoutDigestsNothingIsReplaced) {
  ServeIndex("4.3", false);
  auto flow = MakeFlow(kNextDay);
  flow.Run();
  EXPECT_EQ(view.text, "Check for update\r\n" + kRuleText +
                           "\r\n"
                           "Update found !\r\n"
                           "Downloading database update 1 ...  FAILED: the update index gives no SHA-256 digest "
                           "for it\r\n"
                           "Update failed, your databases were not changed !\r\n");
  for (int k = 0; k < 3; ++k) EXPECT_EQ(Current(k), oldSet[static_cast<std::size_t>(k)]);
}

TEST_F(Flow, AFailedDatabaseSaysWhyAndKeepsTheOldOnes) {
  // Cutting seven bytes off the second database keeps its signature file but breaks its digest.
  // Database 2 then fails after database 1 has succeeded, and database 1 must still not be
  // installed.
  downloader.table[DbUrl(1)].bytes.resize(newSet[1].size() - 7);
  auto flow = MakeFlow(kNextDay);
  flow.Run();
  EXPECT_EQ(view.text, "Check for update\r\n" + kRuleText +
                           "\r\n"
                           "Update found !\r\n"
                           "Downloading database update 1 ...  SUCCESS\r\n"
                           "Downloading database update 2 ... \r\n"
                           " FAILED: the file does not match the SHA-256 digest of the update index\r\n"
                           "Update failed, your databases were not changed !\r\n");
  EXPECT_EQ(flow.state(), UpdateFlow::State::DatabasesFailed);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(Current(k), oldSet[static_cast<std::size_t>(k)]);
  EXPECT_EQ(replacedCalls, 0);
  // The databases and the serial accepted.
  EXPECT_EQ(std::distance(fs::directory_iterator(programFolder), {}), 4);
  // A failed database is reported in the text box only, and nothing goes through ShowError.
  EXPECT_TRUE(view.errors.empty());
}

TEST_F(Flow, AnUnreachableIndexIsTheReasonUnlessAnEarlierCheckGaveAddresses) {
  downloader.table[kBase + "update.txt"].error = "the server could not be reached";
  auto flow = MakeFlow(kNextDay);
  flow.Run();
  EXPECT_EQ(view.text, "Check for update\r\n" + kRuleText +
                           "\r\n"
                           "Update found !\r\n"
                           "Downloading database update 1 ...  FAILED: the server could not be reached\r\n"
                           "Update failed, your databases were not changed !\r\n");
  for (int k = 0; k < 3; ++k) EXPECT_EQ(Current(k), oldSet[static_cast<std::size_t>(k)]);

  // An index read earlier in the run still gives the addresses.
  downloader.table[kBase + "update.txt"].error.clear();
  sigdb::Date today = kSameDay;
  UpdateSettings settings = Settings();
  // This flow reads today through a captured reference, so the same object runs once with current
  // databases and then with out-of-date ones. Its replaced callback is empty.
  UpdateServices services{probe, downloader, background, NativeUpdateFiles(), view, values, [&] { return today; },
                          {},    [] { return kNow; }};
  UpdateFlow later(settings, services);
  later.Run();  // up to date: reads the index
  downloader.table[kBase + "update.txt"].error = "the server could not be reached";
  today = kNextDay;
  later.Run();  // out of date now, and the index cannot be fetched
  // The second run succeeds although update.txt now fails, so the addresses must come from the
  // index read in the first run.
  EXPECT_TRUE(view.text.ends_with("Update complete, please restart the program to take effect !\r\n"))
      << view.text;
  for (int k = 0; k < 3; ++k) EXPECT_EQ(Current(k), newSet[static_cast<std::size_t>(k)]);
}

TEST_F(Flow, ARenameThatFailsIsReported) {
  test::RefusingFiles files;
  // Only the rename onto DB_2x.avn fails, after all three downloads have passed. All three files
  // must still hold the old bytes afterwards.
  files.refuseReplaceOnto = {"DB_2x.avn"};
  UpdateSettings settings = Settings();
  UpdateServices services{probe, downloader, background, files, view, values, [] { return kNextDay; }, {},
                          [] { return kNow; }};
  UpdateFlow flow(settings, services);
  flow.Run();
  EXPECT_TRUE(
      view.text.ends_with(" SUCCESS\r\n"
                          "Replacing the databases ...  FAILED: DB_2x.avn could not be replaced\r\n"
                          "Update failed, your databases were not changed !\r\n"))
      << view.text;
  for (int k = 0; k < 3; ++k) EXPECT_EQ(Current(k), oldSet[static_cast<std::size_t>(k)]);
}

TEST_F(Flow, UpToDateWithTheLatestProgram) {
  // Versions 4.2, 4.10, 4.1 and an empty version line must all count as no newer than the
  // installed 4.2. In particular, the expected text requires 4.10 not to be treated as newer.
  for (const std::string version : {"4.2", "4.10", "4.1", ""}) {
    SCOPED_TRACE(version);
    ServeIndex(version, true);
    view.text.clear();
    auto flow = MakeFlow(kSameDay);
    flow.Run();
    EXPECT_EQ(view.text, "Check for update\r\n" + kRuleText +
                             "\r\n"
                             "Your all KESTRO database already up to date !\r\n"
                             "You already have the latest version of KESTRO Antivirus program !\r\n");
    EXPECT_EQ(flow.state(), UpdateFlow::State::UpToDate);
    EXPECT_TRUE(background.started.empty());
    // No index copy named KESTRO.tmp may be left in appData after a check.
    EXPECT_FALSE(fs::exists(appData / "KESTRO.tmp"));
  }
}

TEST_F(Flow, AnUnreachableIndexIsNotReportedAsTheLatestVersion) {
  downloader.table[kBase + "update.txt"].error = "the server answered 404 Not Found";
  auto flow = MakeFlow(kSameDay);
  flow.Run();
  EXPECT_EQ(view.text,
            "Check for update\r\n" + kRuleText +
                "\r\n"
                "Your all KESTRO database already up to date !\r\n"
                "Could not check for a newer program version: the server answered 404 Not Found\r\n");
  // A stale index of an earlier check is never read in its place.
  kestro::test::WriteFile(appData / "KESTRO.tmp", "x\r\n" + VersionLine("9.9") + "\r\n");
  view.text.clear();
  flow.Run();
  EXPECT_NE(view.text.find("Could not check"), std::string::npos);
  EXPECT_TRUE(background.started.empty());
}

// At kSameDay the databases are current and the index's 4.3 is newer than 4.2. The flow therefore
// starts the installer download in the background, with the program cap, and shows the change log
// between rules.
TEST_F(Flow, ANewerProgramIsDownloadedCheckedAndOffered) {
  auto flow = MakeFlow(kSameDay);
  flow.Run();
  EXPECT_EQ(view.text, "Check for update\r\n" + kRuleText +
                           "\r\n"
                           "Your all KESTRO database already up to date !\r\n" +
                           kRuleText +
                           "\r\nUpdate found !\r\n"
                           "Downloading program update ...  SUCCESS\r\n" +
                           kRuleText + "Version 4.3\r\n- faster scans\r\n" + kRuleText + "\r\n");
  EXPECT_EQ(flow.state(), UpdateFlow::State::ProgramUpdateFound);
  ASSERT_EQ(background.started.size(), 1u);
  EXPECT_EQ(background.started[0].url, kBase + "KESTRO-Setup.exe");
  EXPECT_EQ(background.started[0].maxBytes, kMaxProgramBytes);
  // A private name beside the final one, in the program folder.
  const fs::path partial = background.started[0].destination;
  EXPECT_EQ(partial.parent_path(), programFolder);
  // The partial name begins with UPDATE_, the version digits 43 and .exe., and ends with .part.
  // The test does not fix what lies between.
  EXPECT_TRUE(partial.filename().string().starts_with("UPDATE_43.exe.")) << partial;
  EXPECT_TRUE(partial.filename().string().ends_with(".part")) << partial;
  EXPECT_FALSE(fs::exists(appData / "KESTRO.tmp"));
  EXPECT_FALSE(fs::exists(appData / "Log.tmp"));

  // Completion replaces the text, asks once, opens the final UPDATE_43.exe with the delivered
  // bytes and leaves no partial file.
  Deliver(flow, installer, installer.size());
  EXPECT_EQ(view.progress,
            (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{installer.size() / 2, installer.size()}}));
  EXPECT_EQ(view.text, "Update complete !!\r\n");
  EXPECT_EQ(view.questions, std::vector<std::string>{"Are you sure want to install new update ?"});
  EXPECT_EQ(view.opened, std::vector<fs::path>{programFolder / "UPDATE_43.exe"});
  EXPECT_EQ(test::AsText(kestro::test::ReadFile(programFolder / "UPDATE_43.exe")), installer);
  EXPECT_FALSE(fs::exists(partial));
  EXPECT_EQ(flow.programDownload(), UpdateFlow::ProgramDownload::Completed);

  // Answering No leaves the file and opens nothing.
  view.opened.clear();
  view.answer = false;
  // A second flow repeats the check. Declining the question keeps the installer from the first run
  // in place, and nothing is opened.
  auto second = MakeFlow(kSameDay);
  second.Run();
  Deliver(second, installer, installer.size());
  EXPECT_TRUE(view.opened.empty());
  EXPECT_TRUE(fs::exists(programFolder / "UPDATE_43.exe"));
}

TEST_F(Flow, NoOfferForADownloadThatIsNotTheRightFile) {
  struct Case {
    std::string label;
    std::string bytes;
    std::uint64_t total;
    std::string reason;
  };
  // Each case delivers bytes that cannot pass: nothing at all, 100 bytes against the full
  // announced size, or the right length with other content. Each must be deleted, not offered.
  const std::vector<Case> cases = {
      {"empty", "", 0, "the server sent no data"},
      {"shorter than announced", installer.substr(0, 100), installer.size(),
       "the download is incomplete (100 of " + std::to_string(installer.size()) + " bytes)"},
      {"another file", std::string(installer.size(), 'x'), installer.size(),
       "the file does not match the SHA-256 digest of the update index"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    background.started.clear();
    view.questions.clear();
    auto flow = MakeFlow(kSameDay);
    flow.Run();
    Deliver(flow, c.bytes, c.total);
    EXPECT_EQ(view.text, "Error Download ...\r\n" + c.reason);
    EXPECT_TRUE(view.questions.empty());
    EXPECT_FALSE(fs::exists(programFolder / "UPDATE_43.exe"));
    // The partial file is deleted on failure as well.
    EXPECT_FALSE(fs::exists(background.started.back().destination));
    EXPECT_EQ(flow.programDownload(), UpdateFlow::ProgramDownload::Failed);
  }
}

TEST_F(Flow, NoCompletionOfferAfterADownloadError) {
  auto flow = MakeFlow(kSameDay);
  flow.Run();
  const fs::path partial = background.started.at(0).destination;
  // An error with an empty message still shows the bare error title.
  flow.OnDownloadError(partial, "");
  EXPECT_EQ(view.text, "Error Download ...");
  // The completion that some downloaders raise after their error changes nothing.
  kestro::test::WriteFile(partial, "");
  flow.OnDownloadComplete(0, partial);
  EXPECT_EQ(view.text, "Error Download ...");
  EXPECT_TRUE(view.questions.empty());
  EXPECT_TRUE(view.opened.empty());

  // Events for another file are not this download's.
  auto other = MakeFlow(kSameDay);
  other.Run();
  view.text = "kept";
  // Events that name a path other than this flow's partial file must leave the view untouched;
  // here the text stays "kept".
  other.OnDownloadError(programFolder / "something else", "x");
  other.OnDownloadComplete(1, programFolder / "something else");
  EXPECT_EQ(view.text, "kept");
}

TEST_F(Flow, ProgramStepsThatCannotStart) {
  struct Case {
    std::string label;
    std::function<void()> arrange;
    std::string line;
  };
  // Each case breaks one precondition of the installer download. The flow must report it on the
  // program line and still go on to show the change log.
  const std::vector<Case> cases = {
      {"download refused", [&] { background.startError = "a program download is already under way"; },
       " FAILED: a program download is already under way"},
      {"no address", [&] { ServeIndex("4.3", false, ""); },
       " FAILED: the update index gives no address for it"},
      {"no digest", [&] { ServeIndex("4.3", false); }, " FAILED: the update index gives no SHA-256 digest for it"},
      {"not a program", [&] { ServeIndex("4.3", true, "KESTRO-Setup.hta"); },
       " FAILED: the program update is not a .exe file"},
      {"no signature", [&] { downloader.table.erase(kBase + "KESTRO-Setup.exe.minisig"); },
       " FAILED: the update is not signed by KESTRO (its signature could not be downloaded)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case starts from a default index and a background downloader that accepts, so only its
    // own arrange step differs.
    background.startError.clear();
    ServeIndex("4.3", true);
    c.arrange();
    auto flow = MakeFlow(kSameDay);
    flow.Run();
    EXPECT_NE(view.text.find("Downloading program update ... " + c.line + "\r\n" + kRuleText + "Version 4.3"),
              std::string::npos)
        << view.text;
  }
}

TEST_F(Flow, AMissingChangeLogIsAServerError) {
  downloader.table.erase(kBase + "ChangeLog.txt");
  auto flow = MakeFlow(kSameDay);
  flow.Run();
  // Without a change log the run reports through ShowError and ends in ServerError.
  EXPECT_EQ(view.errors, std::vector<std::string>{"Server error !"});
  EXPECT_EQ(flow.state(), UpdateFlow::State::ServerError);
}

TEST_F(Flow, ASecondCheckUsesTheNewIndex) {
  auto flow = MakeFlow(kSameDay);
  flow.Run();
  // The held index is replaced on each run, so serverDigits goes from 43 to 44.
  EXPECT_EQ(flow.held().serverDigits, "43");
  ServeIndex("4.4", true, "KESTRO-Setup44.exe");
  ServeSigned("KESTRO-Setup44.exe", installer);
  flow.Run();
  EXPECT_EQ(flow.held().serverDigits, "44");
  // The first download is still under way, so the second is not started.
  EXPECT_EQ(background.started.size(), 1u);
  EXPECT_NE(view.text.find(" FAILED: a program download is already under way"), std::string::npos);
  Deliver(flow, installer, installer.size());
  // Delivering completes the first download, which still opens UPDATE_43.exe and not a 4.4 file.
  EXPECT_EQ(view.opened, std::vector<fs::path>{programFolder / "UPDATE_43.exe"});

  // With the first download finished, a third run starts the 4.4 download under its own partial
  // name.
  flow.Run();
  ASSERT_EQ(background.started.size(), 2u);
  EXPECT_TRUE(background.started[1].destination.filename().string().starts_with("UPDATE_44.exe."));
}

// Publications an attacker can serve: each is refused with its message, and the
// program folder (databases, serial state) stays byte for byte.
TEST_F(Flow, ForgedOrStaleIndexesAreRefusedAndChangeNothing) {
  // Serial 5 is recorded in the program folder, so an index stamped 4 counts as older while 5 and
  // 6 pass.
  RecordSerial(NativeUpdateFiles(), programFolder, 5);
  const minisign::SecretKey stranger = minisign::GenerateKey();
  struct Case {
    std::string label;
    std::function<void()> arrange;
    std::string message;
    IndexVerdict verdict;
  };
  // "another key" signs the index with a fresh key. "changed after signing" appends one byte to
  // the signed text. "replayed older" stamps serial 4. "expired" moves the clock one second past
  // the index's expiry.
  const std::vector<Case> cases = {
      {"unsigned", [&] { downloader.table.erase(kBase + "update.txt.minisig"); }, "the update is not signed by KESTRO",
       IndexVerdict::NotSigned},
      {"another key", [&] { indexKey = stranger; ServeIndex("4.3", true); }, "the update is not signed by KESTRO",
       IndexVerdict::NotSigned},
      {"changed after signing", [&] { downloader.table[kBase + "update.txt"].bytes += "x"; },
       "the update is not signed by KESTRO", IndexVerdict::NotSigned},
      {"replayed older", [&] { serial = 4; ServeIndex("4.3", true); }, "the update is older than the one installed",
       IndexVerdict::Older},
      {"expired", [&] { now = kNow + kDefaultExpirySeconds + 1; },
       "the update has expired: the server may be blocked or out of date", IndexVerdict::Expired},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case resets the serial, clock and key and serves the index again, so one case's arrange
    // step does not carry into the next.
    serial = 5;
    now = kNow;
    indexKey = PublisherKey();
    ServeIndex("4.3", true);
    c.arrange();
    const auto before = Snapshot(programFolder);
    view.text.clear();
    auto flow = MakeFlow(kNextDay);
    flow.Run();
    EXPECT_EQ(view.text, "Check for update\r\n" + kRuleText + "\r\n" + c.message +
                             "\r\nUpdate failed, your databases were not changed !\r\n");
    EXPECT_EQ(flow.state(), UpdateFlow::State::Refused);
    EXPECT_EQ(flow.refusal(), c.verdict);
    // Nothing in the program folder may change, the serial state included.
    EXPECT_EQ(Snapshot(programFolder), before);
    EXPECT_TRUE(background.started.empty());
  }
  // A newer serial is accepted and recorded.
  now = kNow;
  indexKey = PublisherKey();
  serial = 6;
  ServeIndex("4.3", true);
  // The database signatures are served again so that their stamps carry serial 6 as well.
  for (int k = 0; k < 3; ++k) ServeSignature(DbUrl(k), newSet[static_cast<std::size_t>(k)]);
  auto flow = MakeFlow(kNextDay);
  flow.Run();
  EXPECT_EQ(flow.state(), UpdateFlow::State::DatabasesReplaced) << view.text;
  EXPECT_EQ(ReadHighestSerial(NativeUpdateFiles(), programFolder), 6u);
}

TEST_F(Flow, ADatabaseOrInstallerNotSignedByThePublisherIsRefused) {
  const minisign::SecretKey stranger = minisign::GenerateKey();
  // A database signed by another key (its digest in the signed index matches).
  ServeSignature(DbUrl(2), newSet[2], stranger);
  const auto before = Snapshot(programFolder);
  auto flow = MakeFlow(kNextDay);
  flow.Run();
  EXPECT_NE(view.text.find("Downloading database update 3 ... \r\n FAILED: the update is not signed by KESTRO (it "
                           "is signed by a key that is not trusted)\r\nUpdate failed"),
            std::string::npos)
      << view.text;
  auto after = Snapshot(programFolder);
  // The serial state file is left out of the comparison, since the accepted index may record its
  // serial before database 3 fails.
  after.erase(std::string(kSerialStateFileName));
  EXPECT_EQ(after, before);

  // An installer whose signature is another's: never offered, never started.
  ServeSignature(kBase + "KESTRO-Setup.exe", installer, stranger);
  auto program = MakeFlow(kSameDay);
  program.Run();
  // The download is started and delivered, but the other key's signature makes completion fail,
  // with no question asked and no file kept.
  Deliver(program, installer, installer.size());
  EXPECT_EQ(view.text, "Error Download ...\r\nthe update is not signed by KESTRO (it is signed by a key that is not "
                       "trusted)");
  EXPECT_TRUE(view.questions.empty());
  EXPECT_TRUE(view.opened.empty());
  EXPECT_FALSE(fs::exists(programFolder / "UPDATE_43.exe"));
}

TEST_F(Flow, ABuildWithoutAKeyRefusesToUpdate) {
  UpdateSettings settings = Settings();
  settings.keys.clear();
  UpdateServices services{probe, downloader, background, NativeUpdateFiles(), view, values,
                          [] { return kNextDay; }, {}, [] { return kNow; }};
  UpdateFlow flow(settings, services);
  flow.Run();
  // With an empty key list the flow refuses before any fetch, and the databases keep their old
  // bytes.
  EXPECT_EQ(view.text, "Check for update\r\n" + kRuleText + "\r\nthis build holds no publisher key: it cannot update\r\n");
  EXPECT_TRUE(downloader.fetched.empty());
  for (int k = 0; k < 3; ++k) EXPECT_EQ(Current(k), oldSet[static_cast<std::size_t>(k)]);
}

TEST_F(Flow, OnlyHttpsOrAnAdministratorsHttpServerIsAsked) {
  struct Case {
    std::string label;
    std::string server;
    bool chosenByAdministrator;
    bool asked;
    // The default expected refusal text. Only the case of a built-in http server expects a
    // different message.
    std::string refusal = "only https:// and http:// addresses are fetched";
  };
  const std::vector<Case> cases = {
      {"https", kBase, false, true},
      {"http set by an administrator", "http://srv.example/files/", true, true},
      {"http built in or from elsewhere", "http://srv.example/files/", false, false,
       "used only when an administrator sets an http:// update server"},
      {"file", "file:///C:/KESTRO/files/", true, false},
      {"UNC path", "\\\\host\\share\\files\\", true, false},
      {"other scheme", "ftp://srv.example/files/", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    downloader.fetched.clear();
    UpdateSettings settings = Settings();
    settings.serverBase = c.server;
    // transport comes from PolicyForServer, so an http server allows plain HTTP only when
    // chosenByAdministrator is true.
    settings.transport = PolicyForServer(c.server, c.chosenByAdministrator);
    UpdateServices services{probe, downloader, background, NativeUpdateFiles(), view, values,
                            [] { return kNextDay; }, {}, [this] { return now; }};
    UpdateFlow flow(settings, services);
    const auto before = Snapshot(programFolder);
    flow.Run();
    // A refused server must fetch nothing, not even the index, and must leave the program folder
    // byte for byte.
    EXPECT_EQ(!downloader.fetched.empty(), c.asked) << view.text;
    if (!c.asked) {
      EXPECT_EQ(flow.state(), UpdateFlow::State::Refused);
      EXPECT_NE(view.text.find(c.refusal), std::string::npos) << view.text;
      EXPECT_EQ(Snapshot(programFolder), before);
    }
  }
}

TEST_F(Flow, EveryFetchHasItsSizeCap) {
  auto flow = MakeFlow(kNextDay);
  flow.Run();
  ASSERT_EQ(flow.state(), UpdateFlow::State::DatabasesReplaced) << view.text;
  ASSERT_EQ(downloader.fetched.size(), downloader.limits.size());
  for (std::size_t i = 0; i < downloader.fetched.size(); ++i) {
    const std::string& url = downloader.fetched[i];
    // Files ending in .minisig get the signature limit, databases 64 MiB and the index
    // kMaxIndexBytes. Any other address, such as the change log, would be expected to have cap 0.
    const std::uint64_t expected = url.ends_with(".minisig")  ? minisign::kMaxSignatureFileBytes
                                   : url.ends_with(".avn")    ? 64u * 1024 * 1024
                                   : url.ends_with("update.txt") ? kMaxIndexBytes
                                                                 : 0;
    EXPECT_EQ(downloader.limits[i], expected) << url;
  }
  // A database larger than its cap never arrives: nothing is replaced.
  downloader.table[kBase + "DB_1x.avn"].bytes.assign(64u * 1024 * 1024 + 1, 'x');
  view.text.clear();
  auto second = MakeFlow(kNextDay);
  second.Run();
  EXPECT_NE(view.text.find("the download is larger than the 64 MiB allowed"), std::string::npos) << view.text;
}

TEST_F(Flow, TheProgramUpdateLivesInItsProtectedFolderAndPassesTheSystemsCheck) {
  const fs::path updates = programFolder / "Updates";
  std::vector<fs::path> prepared;
  std::string folderProblem;
  std::string trustProblem;
  // makeInstallerFolder records each folder it prepares, creates it only when folderProblem is
  // empty and returns that problem. installerTrustProblem returns trustProblem for any file.
  const auto makeFlow = [&] {
    UpdateSettings settings = Settings();
    settings.installerFolder = updates;
    UpdateServices services{probe, downloader, background, NativeUpdateFiles(), view, values,
                            [] { return kSameDay; }, {}, [this] { return now; }};
    services.makeInstallerFolder = [&](const fs::path& folder) {
      prepared.push_back(folder);
      if (folderProblem.empty()) fs::create_directories(folder);
      return folderProblem;
    };
    services.installerTrustProblem = [&](const fs::path&) { return trustProblem; };
    return UpdateFlow(settings, services);
  };

  // Made ready before the download, which goes there and is started from there.
  auto flow = makeFlow();
  flow.Run();
  // The folder is prepared exactly once, before the start, and the partial file and the final file
  // both live in it.
  EXPECT_EQ(prepared, std::vector<fs::path>{updates});
  ASSERT_EQ(background.started.size(), 1u);
  EXPECT_EQ(background.started[0].destination.parent_path(), updates);
  Deliver(flow, installer, installer.size());
  EXPECT_EQ(view.opened, std::vector<fs::path>{updates / "UPDATE_43.exe"});

  // A file the system's signature check turns away is not kept or started.
  view.opened.clear();
  // The earlier final file is removed, so fs::is_empty below shows that both the partial and the
  // final file were deleted.
  fs::remove(updates / "UPDATE_43.exe");
  trustProblem = "its Authenticode signature does not verify (0x80096010)";
  auto distrusted = makeFlow();
  distrusted.Run();
  Deliver(distrusted, installer, installer.size());
  EXPECT_EQ(view.text, "Error Download ...\r\nits Authenticode signature does not verify (0x80096010)");
  EXPECT_TRUE(view.opened.empty());
  EXPECT_TRUE(fs::is_empty(updates));

  // A folder that cannot be protected: nothing is downloaded.
  trustProblem.clear();
  folderProblem = "a link or file stands where the folder Updates belongs";
  // The start count is taken first, so an unchanged count shows that the folder problem stopped
  // the flow before BeginDownload.
  const std::size_t starts = background.started.size();
  auto refused = makeFlow();
  refused.Run();
  EXPECT_EQ(background.started.size(), starts);
  EXPECT_NE(view.text.find("Downloading program update ...  FAILED: a link or file stands where the folder Updates "
                           "belongs"),
            std::string::npos)
      << view.text;
}

}  // namespace
}  // namespace kestro::update
