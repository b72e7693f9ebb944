// End to end: kestro-sigtool publish writes a server folder, a loopback HTTP
// server serves it, and kestro-update brings out-of-date databases up to date,
// or, when the server cuts a file short or serves the wrong one, leaves the
// databases in use untouched and exits 1.
#include <gtest/gtest.h>

#include <algorithm>

#include "sigdb/database_writer.hpp"
#include "update/native_downloader.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/update/http_test_server.hpp"

namespace kestro {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::RunTool;
using test::WriteFile;

const sigdb::Date kOldDate{std::chrono::year{2024}, std::chrono::month{1}, std::chrono::day{5}};

std::vector<std::uint8_t> Database(int kind, const std::string& tag, sigdb::Date date) {
  const std::vector<sigdb::SignatureRecord> records = {
      {"Test." + tag + ".A", "AB12" + std::to_string(kind)},
      {"Test." + tag + ".B", "CD34" + std::to_string(kind)},
  };
  return sigdb::BuildDatabase(static_cast<sigdb::DatabaseKind>(kind), {tag + " databases", date}, records)
      .bytes;
}

std::string PathArg(const fs::path& path) {
  const std::u8string u8 = path.u8string();
  return std::string(u8.begin(), u8.end());
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class UpdateEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(sources);
    fs::create_directories(installed);
    for (int k = 0; k < 3; ++k) {
      oldSet.push_back(Database(k, "old", kOldDate));
      newSet.push_back(Database(k, "new", sigdb::LocalToday()));
      WriteFile(Source(k), newSet.back());
      WriteFile(Installed(k), oldSet.back());
    }
    ASSERT_TRUE(server.ok());
  }

  fs::path Source(int k) const { return sources / ("DB_" + std::to_string(k) + "x.avn"); }
  fs::path Installed(int k) const { return installed / ("DB_" + std::to_string(k) + "x.avn"); }
  fs::path Served(int k) const { return site / "files" / ("DB_" + std::to_string(k) + "x.avn"); }

  test::ProgramResult Publish(std::vector<std::string> extra = {}) {
    // Signed with the test key, which the test build holds.
    std::vector<std::string> args = {"publish", PathArg(site), "--key", PathArg(test::SourceDir() / "tests/update/keys/test.key"),
                                     "--version", "4.3",     "--program",   "KESTRO-Setup.exe"};
    args.insert(args.end(), extra.begin(), extra.end());
    for (int k = 0; k < 3; ++k) args.push_back(PathArg(Source(k)));
    return RunTool("kestro-sigtool", args);
  }
  test::ProgramResult Update() {
    return RunTool("kestro-update", {"--server", server.Url("files/"), "--db", PathArg(installed)});
  }
  // kestro-update from `address` with its messages (stderr joins stdout).
  test::ProgramResult UpdateFrom(const std::string& address) {
    test::RunOptions options;
    options.withStderr = true;
    return RunTool("kestro-update", {"--server", address, "--db", PathArg(installed)}, options);
  }
  // The old databases byte for byte and no leftovers (the serial of a signed
  // index that was accepted may be recorded).
  void ExpectOldInstalled() const {
    for (int k = 0; k < 3; ++k) EXPECT_EQ(ReadFile(Installed(k)), oldSet[static_cast<std::size_t>(k)]) << k;
    auto names = Names(installed);
    std::erase(names, "update-serial.txt");
    EXPECT_EQ(names, (std::vector<std::string>{"DB_0x.avn", "DB_1x.avn", "DB_2x.avn"}));
  }

  test::TempDir dir;
  fs::path sources = dir / "sources";
  fs::path installed = dir / "installed";
  fs::path site = dir / "site";
  std::vector<std::vector<std::uint8_t>> oldSet;
  std::vector<std::vector<std::uint8_t>> newSet;
  test::HttpTestServer server{site};
};

TEST_F(UpdateEndToEnd, PublishedDatabasesReplaceOutOfDateOnes) {
  ASSERT_EQ(Publish().exitCode, 0);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(ReadFile(Served(k)), newSet[static_cast<std::size_t>(k)]);

  const auto first = Update();
  EXPECT_EQ(first.exitCode, 0) << first.out;
  for (int k = 0; k < 3; ++k) EXPECT_EQ(ReadFile(Installed(k)), newSet[static_cast<std::size_t>(k)]) << k;
  // Beside the databases, the serial of the publication they came from.
  EXPECT_EQ(Names(installed), (std::vector<std::string>{"DB_0x.avn", "DB_1x.avn", "DB_2x.avn", "update-serial.txt"}));
  const auto state = ReadFile(installed / "update-serial.txt");
  EXPECT_EQ(std::string(state.begin(), state.end()), "serial 1\r\n");
  EXPECT_NE(first.out.find("Updated: DB_0x.avn, DB_1x.avn and DB_2x.avn replaced"), std::string::npos)
      << first.out;
  EXPECT_NE(first.out.find("A newer program version is available: 4.3"), std::string::npos) << first.out;
  const auto requests = server.Requests();
  EXPECT_EQ(requests.front(), "/files/update.txt");

  // Dated today, the databases are now up to date: nothing more is fetched.
  const auto second = Update();
  EXPECT_EQ(second.exitCode, 0);
  EXPECT_NE(second.out.find("are up to date"), std::string::npos) << second.out;
  EXPECT_EQ(server.Requests().size(), requests.size() + 2);  // the index and its signature only
}

TEST_F(UpdateEndToEnd, AServerThatCutsADatabaseShortChangesNothing) {
  ASSERT_EQ(Publish().exitCode, 0);
  server.CutShort("/files/DB_1x.avn", newSet[1].size() / 2);
  const auto result = Update();
  EXPECT_EQ(result.exitCode, 1) << result.out;
  ExpectOldInstalled();
}

TEST_F(UpdateEndToEnd, WrongOrMissingFilesOnTheServerChangeNothing) {
  ASSERT_EQ(Publish().exitCode, 0);
  // A sound database, but not the one the index's digest names.
  WriteFile(Served(2), oldSet[2]);
  auto result = Update();
  EXPECT_EQ(result.exitCode, 1);
  ExpectOldInstalled();

  fs::remove(Served(2));
  result = Update();
  EXPECT_EQ(result.exitCode, 1);
  ExpectOldInstalled();

  fs::remove(site / "files" / "update.txt");
  result = Update();
  EXPECT_EQ(result.exitCode, 1);
  ExpectOldInstalled();
}

TEST_F(UpdateEndToEnd, NoServerChangesNothing) {
  ASSERT_EQ(Publish().exitCode, 0);
  std::string address;
  {
    // A server that has stopped: its port no longer listens.
    test::HttpTestServer stopped{site};
    ASSERT_TRUE(stopped.ok());
    address = stopped.Url("files/");
  }
  const auto result = RunTool("kestro-update", {"--server", address, "--db", PathArg(installed)});
  EXPECT_EQ(result.exitCode, 1);
  ExpectOldInstalled();
}

TEST_F(UpdateEndToEnd, PublishRefusesUnsoundInput) {
  WriteFile(Source(1), std::vector<std::uint8_t>(newSet[1].begin(), newSet[1].end() - 3));
  auto result = Publish();
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_FALSE(fs::exists(site / "files" / "update.txt"));

  WriteFile(Source(1), newSet[1]);
  result = RunTool("kestro-sigtool", {"publish", PathArg(site), "--version", "4.3.1", "--program", "x.exe",
                                      PathArg(Source(0)), PathArg(Source(1)), PathArg(Source(2))});
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_FALSE(fs::exists(site / "files" / "update.txt"));
}

// The server plays the attacker with its transport: a redirect to a local file
// or a share, and downloads that never end. Each is refused with its reason
// and the databases stay byte for byte.
TEST_F(UpdateEndToEnd, RedirectsToAnotherSchemeAreRefused) {
  ASSERT_EQ(Publish().exitCode, 0);
  // A file the redirect would read, holding a sound database of the right kind.
  const fs::path local = dir / "local-DB_1x.avn";
  WriteFile(local, newSet[1]);
  const std::string localUrl = "file://" + PathArg(local);
  for (const std::string& path : {std::string("/files/DB_1x.avn"), std::string("/files/update.txt")}) {
    SCOPED_TRACE(path);
    test::HttpTestServer attacker{site};
    ASSERT_TRUE(attacker.ok());
    attacker.Redirect(path, localUrl);
    const auto result = UpdateFrom(attacker.Url("files/"));
    EXPECT_EQ(result.exitCode, 1) << result.out;
    EXPECT_NE(result.out.find("redirected the download to another kind of address"), std::string::npos)
        << result.out;
    ExpectOldInstalled();
  }
}

TEST_F(UpdateEndToEnd, OversizedDownloadsAreCutOff) {
  ASSERT_EQ(Publish().exitCode, 0);
  // Past the 64 MiB cap, with and without an announced length.
  for (const bool announce : {true, false}) {
    SCOPED_TRACE(announce ? "announced" : "unannounced");
    server.Flood("/files/DB_2x.avn", 64ull * 1024 * 1024 + 4096, announce);
    const auto result = UpdateFrom(server.Url("files/"));
    EXPECT_EQ(result.exitCode, 1) << result.out;
    EXPECT_NE(result.out.find("DB_2x.avn: the download is larger than the 64 MiB allowed"), std::string::npos)
        << result.out;
    ExpectOldInstalled();
  }
}

TEST_F(UpdateEndToEnd, OnlyHttpAndHttpsServersAreAsked) {
  ASSERT_EQ(Publish().exitCode, 0);
  for (const std::string& address : {"file://" + PathArg(site / "files") + "/", std::string("ftp://127.0.0.1/files/"),
                                     std::string("\\\\127.0.0.1\\files\\")}) {
    SCOPED_TRACE(address);
    const auto result = UpdateFrom(address);
    EXPECT_EQ(result.exitCode, 1) << result.out;
    EXPECT_NE(result.out.find("only https:// and http:// addresses are fetched"), std::string::npos) << result.out;
    ExpectOldInstalled();
  }
  EXPECT_TRUE(server.Requests().empty());
}

// The downloader writes a new file only: a link planted at the name (here to a
// file outside) is refused and what it points at stays as it was.
TEST_F(UpdateEndToEnd, DownloadsGoToNewFilesNeverThroughALink) {
  fs::create_directories(site / "files");
  WriteFile(site / "files" / "piece.bin", std::vector<std::uint8_t>{1, 2, 3});
  const auto downloader = update::MakeNativeDownloader({.allowPlainHttp = true});

  const fs::path fresh = dir / "fresh.bin";
  const auto fetched = downloader->Fetch(server.Url("files/piece.bin"), fresh, 1024, {});
  EXPECT_TRUE(fetched.ok) << fetched.error;
  EXPECT_EQ(ReadFile(fresh), (std::vector<std::uint8_t>{1, 2, 3}));

  const fs::path outside = dir / "outside.txt";
  WriteFile(outside, std::vector<std::uint8_t>{'k', 'e', 'e', 'p'});
  const fs::path planted = dir / "planted.bin";
  std::error_code ec;
  fs::create_symlink(outside, planted, ec);
  if (ec) GTEST_SKIP() << "links cannot be made here: " << ec.message();
  const auto refused = downloader->Fetch(server.Url("files/piece.bin"), planted, 1024, {});
  EXPECT_FALSE(refused.ok);
  EXPECT_NE(refused.error.find("could not be created"), std::string::npos) << refused.error;
  EXPECT_EQ(ReadFile(outside), (std::vector<std::uint8_t>{'k', 'e', 'e', 'p'}));
}

}  // namespace
}  // namespace kestro
