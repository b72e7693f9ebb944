// Verified database replacement: a download that is cut short, does not match
// its digest, does not decipher or cannot be put in place leaves the databases
// in use byte for byte as they were, and no temporary file behind.
#include "update/database_update.hpp"

#include <gtest/gtest.h>

#include "sigdb/cls_xor.hpp"
#include "tests/sigdb/sigdb_test_util.hpp"
#include "tests/update/update_fakes.hpp"
#include "update/minisign.hpp"

namespace kestro::update {
namespace {

using sigdb::DatabaseKind;
using test::DatabaseSet;
using test::Served;

// The old and new database sets are built with these two dates, and only the difference between
// them matters to the tests.
const sigdb::Date kOld{std::chrono::year{2024}, std::chrono::month{1}, std::chrono::day{5}};
const sigdb::Date kNew{std::chrono::year{2026}, std::chrono::month{3}, std::chrono::day{9}};

// Records a start note for each kind and an ok or refused note for each check. A test can then see
// that each database is downloaded and judged before the next one starts.
class NoteTaker final : public DatabaseUpdateObserver {
 public:
  void DownloadStarting(DatabaseKind kind) override {
    notes.push_back("start " + std::to_string(static_cast<int>(kind)));
  }
  void DownloadChecked(DatabaseKind kind, const DatabaseCheck& check, const FileDigest&) override {
    notes.push_back((check.ok ? "ok " : "refused ") + std::to_string(static_cast<int>(kind)));
  }
  std::vector<std::string> notes;
};

class DatabaseUpdate : public ::testing::Test {
 protected:
  // Writes the old set to disk and serves the new set, each with its SHA-256 digest in the request
  // and its publisher signature. Tests call it again to start a case from the same state, since it
  // rewrites the files and the table entries for the three addresses.
  void SetUp() override {
    for (int k = 0; k < 3; ++k) kestro::test::WriteFile(Db(k), oldSet[static_cast<std::size_t>(k)]);
    for (int k = 0; k < 3; ++k) {
      const std::string url = "http://srv/files/DB_" + std::to_string(k) + "x.avn";
      request.sources[static_cast<std::size_t>(k)] = {url, Given(newSet[static_cast<std::size_t>(k)])};
      downloader.table[url] = {newSet[static_cast<std::size_t>(k)], {}};
      Sign(url, newSet[static_cast<std::size_t>(k)]);
    }
    request.folder = dir.path();
    request.keys = {Key().Public()};
  }

  // A function-local static, so one key pair is generated per test run, and every fixture signs
  // with it and trusts its public half.
  static const minisign::SecretKey& Key() {
    static const minisign::SecretKey key = minisign::GenerateKey();
    return key;
  }
  // Each database is served with its own signature by the publisher.
  void Sign(const std::string& url, const std::string& bytes) {
    const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    // The signature is served at the database address plus .minisig; the no-signature case removes
    // exactly that entry.
    downloader.table[url + ".minisig"] = {minisign::Sign(data, Key(), "timestamp:1\tfile:db\tserial:1"), {}};
  }

  // A digest in the Given state, as the update index would supply it for a file.
  static FileDigest Given(const std::string& bytes) {
    FileDigest digest;
    digest.state = FileDigest::State::Given;
    digest.value = Sha256Of(bytes);
    return digest;
  }
  std::filesystem::path Db(int k) const { return dir / ("DB_" + std::to_string(k) + "x.avn"); }
  std::string Current(int k) const { return test::AsText(kestro::test::ReadFile(Db(k))); }
  // Served with the publisher's signature, so the digest and the loader judge it.
  void Serve(int k, std::string bytes) {
    // The source keeps the digest SetUp gave it, which is that of the genuine new file. Served
    // bytes that differ therefore fail the digest check unless the test replaces the digest.
    // Signing happens before std::move hands the bytes to the table.
    Sign(request.sources[static_cast<std::size_t>(k)].url, bytes);
    downloader.table[request.sources[static_cast<std::size_t>(k)].url].bytes = std::move(bytes);
  }

  // Passes only if every database still holds its old bytes and the folder holds exactly the three
  // database names, so no temporary or .old file was left.
  void ExpectOldInPlaceAndNoLeftovers() const {
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(Current(k), oldSet[static_cast<std::size_t>(k)]) << "DB_" << k << "x.avn";
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"DB_0x.avn", "DB_1x.avn", "DB_2x.avn"}));
  }

  kestro::test::TempDir dir;
  std::vector<std::string> oldSet = DatabaseSet("old", kOld);
  std::vector<std::string> newSet = DatabaseSet("new", kNew);
  DatabaseUpdateRequest request;
  test::TableDownloader downloader;
  NoteTaker notes;
};

TEST_F(DatabaseUpdate, AllThreeVerifiedAreReplaced) {
  const auto outcome = UpdateDatabases(request, downloader, NativeUpdateFiles(), notes);
  EXPECT_EQ(outcome.result, DatabaseUpdateOutcome::Result::Replaced);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(Current(k), newSet[static_cast<std::size_t>(k)]);
  // Each kind is started and then checked in turn, from 0 to 2.
  EXPECT_EQ(notes.notes, (std::vector<std::string>{"start 0", "ok 0", "start 1", "ok 1", "start 2", "ok 2"}));
  // Exactly three entries remain, so the replacement left nothing beside the databases.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 3);
}

TEST_F(DatabaseUpdate, ARefusedDownloadLeavesTheOldDatabases) {
  // The genuine DB_1x.avn bytes, deciphered with the database key and enciphered again under
  // another key, so they do not decipher with the expected one.
  std::string wrongKey(newSet[1]);
  {
    // The plain text of DB_1x.avn enciphered under another key.
    std::vector<std::uint8_t> bytes(wrongKey.begin(), wrongKey.end());
    sigdb::clsXOR cipher;
    cipher.DecryptByte(bytes, sigdb::kDatabaseKey);
    cipher.EncryptByte(bytes, "OTHER_KEY");
    wrongKey.assign(bytes.begin(), bytes.end());
  }
  struct Case {
    std::string label;
    int kind;
    std::string served;
    bool keepDigest;  // false: the index gives the served file's digest, so only the loader judges
    std::string reasonPart;
  };
  const std::vector<Case> cases = {
      {"cut short, with digest", 1, newSet[1].substr(0, newSet[1].size() / 2), true, "SHA-256"},
      {"cut short mid-line, no digest", 1, newSet[1].substr(0, newSet[1].size() - 5), false, "cut short"},
      {"DB_0x cut in half, no digest", 0, newSet[0].substr(0, newSet[0].size() / 2), false, "cut short"},
      {"another file, with digest", 2, oldSet[2], true, "SHA-256"},
      {"does not decipher, no digest", 1, wrongKey, false, "does not decipher"},
      {"DB_0x does not decipher, no digest", 0, std::string(newSet[0].size(), 'Z'), false,
       "does not decipher"},
      {"DB_0x empty, no digest", 0, "", false, "empty"},
      {"no signature", 1, newSet[1], true, "not signed by KESTRO"},
  };
  // Each case starts from a fresh fixture, and only the case's kind is served wrong. The update
  // must refuse it and leave every database untouched, including any already judged ok.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SetUp();
    Serve(c.kind, c.served);
    // Dropping the .minisig entry leaves that download without any signature.
    if (c.reasonPart == "not signed by KESTRO")
      downloader.table.erase(request.sources[static_cast<std::size_t>(c.kind)].url + ".minisig");
    // With the digest of the served bytes, and the signature made by Serve, both checks pass. The
    // refusal must then come from the loader's reading of the file.
    if (!c.keepDigest) request.sources[static_cast<std::size_t>(c.kind)].digest = Given(c.served);
    notes.notes.clear();
    const auto outcome = UpdateDatabases(request, downloader, NativeUpdateFiles(), notes);
    EXPECT_EQ(outcome.result, DatabaseUpdateOutcome::Result::DownloadFailed);
    EXPECT_EQ(static_cast<int>(outcome.failedKind), c.kind);
    EXPECT_NE(outcome.reason.find(c.reasonPart), std::string::npos) << outcome.reason;
    // Kinds before the failing one may have been judged ok, but the last note must be the refusal,
    // so nothing is checked after it.
    EXPECT_EQ(notes.notes.back(), "refused " + std::to_string(c.kind));
    ExpectOldInPlaceAndNoLeftovers();
  }
}

TEST_F(DatabaseUpdate, FailedOrMissingDownloadsAndMalformedDigests) {
  // A download error is passed through as the reason word for word.
  downloader.table[request.sources[0].url].error = "the server could not be reached";
  auto outcome = UpdateDatabases(request, downloader, NativeUpdateFiles(), notes);
  EXPECT_EQ(outcome.reason, "the server could not be reached");
  ExpectOldInPlaceAndNoLeftovers();

  SetUp();
  downloader.table[request.sources[0].url].error.clear();
  // An empty address is refused before any database is replaced.
  request.sources[2].url.clear();
  outcome = UpdateDatabases(request, downloader, NativeUpdateFiles(), notes);
  EXPECT_EQ(outcome.reason, "the update index gives no address for it");
  ExpectOldInPlaceAndNoLeftovers();

  SetUp();
  // A digest that the index gave in malformed form refuses the update with the shared reason text.
  request.sources[1].digest.state = FileDigest::State::Malformed;
  outcome = UpdateDatabases(request, downloader, NativeUpdateFiles(), notes);
  EXPECT_EQ(outcome.reason, MalformedDigestReason());
  ExpectOldInPlaceAndNoLeftovers();
}

TEST_F(DatabaseUpdate, ARenameThatFailsPutsTheReplacedOnesBack) {
  // Whichever file's replacement is refused, those already replaced are put back from their
  // copies, and the reason names the refused file.
  for (const std::string refused : {"DB_0x.avn", "DB_1x.avn", "DB_2x.avn"}) {
    SCOPED_TRACE(refused);
    SetUp();
    test::RefusingFiles files;
    files.refuseReplaceOnto = {refused};
    const auto outcome = UpdateDatabases(request, downloader, files, notes);
    EXPECT_EQ(outcome.result, DatabaseUpdateOutcome::Result::ReplaceFailed);
    EXPECT_EQ(outcome.reason, refused + " could not be replaced");
    ExpectOldInPlaceAndNoLeftovers();
  }

  // The copy aside cannot be made: nothing is touched.
  SetUp();
  test::RefusingFiles files;
  // With copies refused, the update stops before its first replacement.
  files.refuseCopies = true;
  const auto outcome = UpdateDatabases(request, downloader, files, notes);
  EXPECT_EQ(outcome.result, DatabaseUpdateOutcome::Result::ReplaceFailed);
  EXPECT_TRUE(files.replaced.empty());
  ExpectOldInPlaceAndNoLeftovers();
}

TEST_F(DatabaseUpdate, APutBackThatFailsKeepsTheOnlyOldCopy) {
  // DB_2x.avn cannot be replaced, and DB_0x.avn cannot be put back afterwards.
  class Files final : public UpdateFiles {
   public:
    std::optional<std::vector<std::uint8_t>> ReadAll(const std::filesystem::path& p, std::size_t m) override {
      return NativeUpdateFiles().ReadAll(p, m);
    }
    std::optional<std::uint64_t> FileSize(const std::filesystem::path& p) override {
      return NativeUpdateFiles().FileSize(p);
    }
    bool Remove(const std::filesystem::path& p) override { return NativeUpdateFiles().Remove(p); }
    bool Copy(const std::filesystem::path& f, const std::filesystem::path& t) override {
      return NativeUpdateFiles().Copy(f, t);
    }
    bool Replace(const std::filesystem::path& from, const std::filesystem::path& to) override {
      // Refusing DB_2x.avn makes the update undo the two replacements made before it.
      if (to.filename() == "DB_2x.avn") return false;
      // Undoing DB_0x.avn moves its .old copy back, so refusing that leaves the copy as the only
      // holder of the old bytes.
      if (from.filename() == "DB_0x.avn.old") return false;
      return NativeUpdateFiles().Replace(from, to);
    }
  } files;
  const auto outcome = UpdateDatabases(request, downloader, files, notes);
  EXPECT_EQ(outcome.result, DatabaseUpdateOutcome::Result::ReplaceFailed);
  EXPECT_NE(outcome.reason.find("the old DB_0x.avn could not be put back (it is kept as DB_0x.avn.old)"),
            std::string::npos)
      << outcome.reason;
  // The kept copy holds the old DB_0x.avn bytes, while DB_1x.avn was put back and DB_2x.avn was
  // never replaced.
  EXPECT_EQ(test::AsText(kestro::test::ReadFile(dir / "DB_0x.avn.old")), oldSet[0]);
  EXPECT_EQ(Current(1), oldSet[1]);
  EXPECT_EQ(Current(2), oldSet[2]);
}

TEST_F(DatabaseUpdate, MissingDatabasesAreInstalledAndIdenticalOnesCanBeKept) {
  // A missing database counts as one to replace: the new one is installed and the result is
  // Replaced.
  std::filesystem::remove(Db(1));
  auto outcome = UpdateDatabases(request, downloader, NativeUpdateFiles(), notes);
  EXPECT_EQ(outcome.result, DatabaseUpdateOutcome::Result::Replaced);
  EXPECT_EQ(Current(1), newSet[1]);

  // All three files now match the downloads, so with keepWhenIdentical the run reports Unchanged
  // and leaves exactly the three files.
  request.keepWhenIdentical = true;
  outcome = UpdateDatabases(request, downloader, NativeUpdateFiles(), notes);
  EXPECT_EQ(outcome.result, DatabaseUpdateOutcome::Result::Unchanged);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 3);
}

TEST(DatabaseVerify, ReasonsForTheLoaderOutcomes) {
  // One record gives a database that loads with a record count of 1.
  const std::string good = test::DatabaseBytes(DatabaseKind::SectionHead, {{"A", "1"}}, "", kNew);
  const auto bytes = [](const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
  EXPECT_TRUE(VerifyDatabase(bytes(good), DatabaseKind::SectionHead, {}).ok);
  EXPECT_EQ(VerifyDatabase(bytes(good), DatabaseKind::SectionHead, {}).records, 1u);
  // DB_0x.avn as the tool writes it without records keeps its header and loads;
  // an empty DB_0x.avn is refused (it has no header), while the other two may be
  // empty: that is a database without records, and the loader takes it.
  EXPECT_TRUE(VerifyDatabase(bytes(test::DatabaseBytes(DatabaseKind::FileChecksum, {}, "v", kNew)),
                             DatabaseKind::FileChecksum, {})
                  .ok);
  EXPECT_TRUE(VerifyDatabase({}, DatabaseKind::Icon, {}).ok);
  EXPECT_EQ(VerifyDatabase({}, DatabaseKind::FileChecksum, {}).reason, "the file is empty (it has no header)");
  // The two header lines without the final line end: cut short.
  const auto headerOnly = VerifyDatabase(
      bytes(test::AsText(sigdb::test::Enciphered("3132\r\n" + sigdb::test::HeaderLine("09-Mar-26")))),
      DatabaseKind::FileChecksum, {});
  EXPECT_NE(headerOnly.reason.find("cut short"), std::string::npos) << headerOnly.reason;
  // A first line that is no record, with more lines after it.
  const auto garbage = VerifyDatabase(bytes(test::AsText(sigdb::test::Enciphered("ZZ\r\nZZ\r\n"))),
                                      DatabaseKind::SectionHead, {});
  EXPECT_NE(garbage.reason.find("does not decipher"), std::string::npos) << garbage.reason;
  // A record that is not one, in the middle of the file.
  const auto damaged = VerifyDatabase(
      bytes(test::AsText(sigdb::test::Enciphered(sigdb::test::RecordLine("A;1") + "\r\nZZ\r\n" +
                                                 sigdb::test::RecordLine("B;2") + "\r\n"))),
      DatabaseKind::SectionHead, {});
  EXPECT_EQ(damaged.reason, "line 2 is not a record (the file is damaged)");
}

}  // namespace
}  // namespace kestro::update
