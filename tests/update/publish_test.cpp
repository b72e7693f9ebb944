// The server folder kestro-sigtool publish writes, read back as the updater reads it.
#include "update/publish.hpp"

#include <gtest/gtest.h>

#include "tests/update/update_fakes.hpp"
#include "update/minisign.hpp"
#include "update/publication_stamp.hpp"
#include "update/signed_index.hpp"
#include "update/update_index.hpp"

namespace kestro::update {
namespace {

namespace fs = std::filesystem;

// A fixed date for the headers of the test databases.
const sigdb::Date kDate{std::chrono::year{2026}, std::chrono::month{3}, std::chrono::day{9}};

TEST(Publish, WritesTheIndexTheFilesAndTheirDigests) {
  kestro::test::TempDir dir;
  const std::vector<std::string> set = test::DatabaseSet("pub", kDate);
  PublishRequest request;
  request.outFolder = dir / "site";
  request.version = "4.3";
  request.programFile = dir / "KESTRO-Setup-4.3.exe";
  request.baseUrl = "http://cdn.example/files";
  request.changeLog = dir / "changes.txt";
  kestro::test::WriteFile(*request.programFile, "MZ setup");
  // Mixes LF, CRLF and a lone CR, with no final newline; the published change log must use CRLF
  // throughout and end with one.
  kestro::test::WriteFile(*request.changeLog, "4.3\nfaster\r\nsmaller\rend");
  for (int k = 0; k < 3; ++k) {
    request.databases[static_cast<std::size_t>(k)] = dir / ("in" + std::to_string(k));
    kestro::test::WriteFile(request.databases[static_cast<std::size_t>(k)], set[static_cast<std::size_t>(k)]);
  }
  request.key = minisign::GenerateKey();
  // A fixed clock makes the stamp's timestamp and expiry predictable.
  request.now = 1773057600;
  const PublishOutcome outcome = PublishUpdate(request);
  ASSERT_EQ(outcome.error, "");

  const fs::path files = dir / "site" / "files";
  // Every file carries the publisher's signature; the index's names the serial
  // (the first publication: 1) and the expiry 14 days on.
  const std::vector<minisign::PublicKey> keys = {request.key.Public()};
  // Each published file is checked against its .minisig with the publisher's public key.
  for (const std::string name : {"update.txt", "DB_0x.avn", "DB_1x.avn", "DB_2x.avn", "KESTRO-Setup-4.3.exe"}) {
    const auto v = minisign::VerifyFile(files / name, test::AsText(kestro::test::ReadFile(files / (name + ".minisig"))),
                                        keys, 1 << 20);
    EXPECT_EQ(v.verdict, minisign::Verdict::Valid) << name;
  }
  const auto indexBytes = kestro::test::ReadFile(files / "update.txt");
  const IndexCheck check = CheckSignedIndex(
      indexBytes, test::AsText(kestro::test::ReadFile(files / "update.txt.minisig")), keys, 0, request.now);
  EXPECT_EQ(check.verdict, IndexVerdict::Accepted);
  EXPECT_EQ(check.stamp, (PublicationStamp{request.now, "update.txt", 1, request.now + 14 * 86400}));
  // The next publication in the folder takes the next serial.
  ASSERT_EQ(PublishUpdate(request).error, "");
  // A second publication into the same folder raises the serial from 1 to 2.
  EXPECT_EQ(PreviousSerial(dir / "site"), 2u);
  UpdateIndex index;
  ReadUpdateIndex(test::AsText(kestro::test::ReadFile(files / "update.txt")), index);
  // The version "4.3" appears with its dot dropped.
  EXPECT_EQ(index.serverDigits, "43");
  // The program was given as a file, so its URL is its bare name, while database URLs get baseUrl
  // prepended.
  EXPECT_EQ(index.programUrl, "KESTRO-Setup-4.3.exe");
  EXPECT_EQ(index.databaseUrls[1], "http://cdn.example/files/DB_1x.avn");
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(test::AsText(kestro::test::ReadFile(files / ("DB_" + std::to_string(k) + "x.avn"))), set[k]);
    EXPECT_EQ(index.digests[k].value, Sha256Of(set[k]));
  }
  EXPECT_EQ(index.digests[kDigestProgram].value, Sha256Of("MZ setup"));
  EXPECT_EQ(test::AsText(kestro::test::ReadFile(files / "KESTRO-Setup-4.3.exe")), "MZ setup");
  EXPECT_EQ(test::AsText(kestro::test::ReadFile(files / "ChangeLog.txt")),
            "4.3\r\nfaster\r\nsmaller\r\nend\r\n");
  // Nothing half-written is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(files), {}), 12);
}

// Each refused request must leave the output folder uncreated, which the last check confirms.
TEST(Publish, RefusalsWriteNothing) {
  kestro::test::TempDir dir;
  const std::vector<std::string> set = test::DatabaseSet("pub", kDate);
  PublishRequest request;
  request.outFolder = dir / "site";
  request.version = "4.3";
  request.programUrl = "http://x/setup.exe";
  for (int k = 0; k < 3; ++k) {
    request.databases[static_cast<std::size_t>(k)] = dir / ("in" + std::to_string(k));
    kestro::test::WriteFile(request.databases[static_cast<std::size_t>(k)], set[static_cast<std::size_t>(k)]);
  }
  // DB_1x in the place of DB_0x: the header date does not decipher.
  request.databases[0] = request.databases[1];
  EXPECT_NE(PublishUpdate(request).error.find("is not a sound DB_0x.avn"), std::string::npos);
  request.databases[0] = dir / "in0";
  // This version string is refused.
  request.version = "10.10";
  EXPECT_NE(PublishUpdate(request).error, "");
  request.version = "4.3";
  // With programUrl cleared and no programFile set, the request names no program and is refused.
  request.programUrl.clear();
  EXPECT_NE(PublishUpdate(request).error, "");
  EXPECT_FALSE(fs::exists(dir / "site"));
}

}  // namespace
}  // namespace kestro::update
