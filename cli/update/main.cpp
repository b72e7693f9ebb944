// kestro-update: brings the signature databases up to date from the update
// server, with the desktop program's checks: each database is downloaded beside
// the one in use, verified, and the three are replaced together or not at all.
#include <chrono>
#include <fstream>
#include <iostream>
#include <optional>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "cli/common/database_folders.hpp"
#include "cli/common/entry.hpp"
#include "cli/update/console_progress.hpp"
#include "engine/identity.hpp"
#include "platform/registry.hpp"
#include "sigdb/database_loader.hpp"
#include "sigdb/database_values.hpp"
#include "update/database_update.hpp"
#include "update/native_downloader.hpp"
#include "update/publisher_keys.hpp"
#include "update/serial_state.hpp"
#include "update/signed_index.hpp"
#include "update/transport_policy.hpp"
#include "update/update_texts.hpp"
#include "update/update_flow.hpp"
#include "update/update_index.hpp"
#include "update/update_server.hpp"
#include "update/version_compare.hpp"

namespace kestro::cli {
namespace {

namespace fs = std::filesystem;

// Run returns only kExitOk or kExitFailed; kExitUsage comes from ToolMain for bad arguments and
// from Run for a --pubkey file that does not parse.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// A non-empty error means parsing stopped at that argument, so flags after it stay unset. ToolMain
// checks help and version before error: "--help --bogus" prints help and exits 0, while "--bogus
// --help" exits 2.
struct Options {
  std::optional<std::string> server;
  std::optional<fs::path> dbFolder;
  std::optional<fs::path> pubkey;
  bool force = false;
  bool help = false;
  bool version = false;
  std::string error;
};

// A single pass over the arguments, in which a repeated option overwrites the earlier value.
// --server and --db also take a "name=value" form, while --pubkey takes only a separate value.
Options ParseOptions(const std::vector<std::string>& args) {
  Options options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "-h" || a == "--help") {
      options.help = true;
    } else if (a == "--version") {
      options.version = true;
    } else if (a == "--force") {
      options.force = true;
    } else if (a == "--server" || a == "--db" || a == "--pubkey") {
      // A value option given as the last argument has nothing to take, so parsing ends with an
      // error.
      if (i + 1 >= args.size()) {
        options.error = a + " needs a value";
        return options;
      }
      if (a == "--server")
        options.server = args[++i];
      else if (a == "--db")
        options.dbFolder = PathFromArg(args[++i]);
      else
        options.pubkey = PathFromArg(args[++i]);
    } else if (a.starts_with("--server=")) {
      // 9 and 5 are the lengths of "--server=" and "--db=", so the rest of the argument is the
      // value.
      options.server = a.substr(9);
    } else if (a.starts_with("--db=")) {
      options.dbFolder = PathFromArg(a.substr(5));
    } else {
      options.error = "unknown argument '" + a + "'";
      return options;
    }
  }
  // Catches "--server=" and an empty separate value alike; an earlier error would already have
  // returned.
  if (options.server && options.server->empty()) options.error = "--server needs an address";
  return options;
}

// Gives both the default shown in the help and the server Run uses when --server is absent, so the
// two agree.
update::UpdateServerChoice ConfiguredServer() {
  return update::ConfiguredUpdateServer(platform::NativeRegistry());
}

#ifdef _WIN32
constexpr const char* kServerSettingNote =
    ";\n                HKLM\\Software\\KESTRO \"UpdateServer\" overrides the built-in one";
#else
constexpr const char* kServerSettingNote = "";
#endif

void PrintHelp(std::ostream& out) {
  out << "Usage: kestro-update [--server URL] [--db DIR] [--pubkey FILE] [--force]\n\n"
         "Brings the KESTRO Antivirus signature databases DB_0x.avn, DB_1x.avn and\n"
         "DB_2x.avn up to date from the update server. Databases count as out of date\n"
         "from the day after the date in DB_0x.avn's header. Each new database is\n"
         "downloaded beside the one in use and verified (the update index's signature,\n"
         "serial and expiry; each database's digest, own signature and a full load);\n"
         "the three are then replaced\n"
         "together, or, when anything fails, not at all. A newer program version on\n"
         "the server is reported; kestro-update installs no program.\n\n"
         "Options:\n"
         "  --server URL  the server folder that holds update.txt: https://, or\n"
         "                http:// given here or by an administrator (signatures are\n"
         "                checked either way; file:// and other schemes are refused)\n"
         "                (default: "
      << ConfiguredServer().address
      << kServerSettingNote
      << ")\n"
         "  --db DIR      the database folder (default: the first of the program's\n"
         "                folder, ../share/kestro beside it"
#ifndef _WIN32
         ", /usr/local/share/kestro,\n"
         "                /usr/share/kestro"
#endif
         " that holds DB_0x.avn; else the\n"
         "                program's folder)\n"
         "  --pubkey FILE trust this minisign public key instead of the publisher keys\n"
         "                the program holds (a private mirror with its own databases)\n"
         "  --force       download even when the databases are not out of date\n"
         "  -h, --help    show this help\n"
         "  --version     show the version\n\n"
         "Exit status: 0 the databases were updated or are already up to date,\n"
         "1 the update failed (nothing was replaced), 2 bad arguments.\n";
}

bool StderrIsTerminal() {
#ifdef _WIN32
  return _isatty(_fileno(stderr)) != 0;
#else
  return isatty(STDERR_FILENO) != 0;
#endif
}

std::string DateText(const std::optional<sigdb::Date>& date) {
  return date ? sigdb::FormatDatabaseDate(*date) : std::string("no date");
}

// The header values of the DB_0x.avn in `folder` (empty when it has none).
sigdb::DatabaseValues InstalledValues(const fs::path& folder) {
  // The signatures are loaded and thrown away, and the load's result is ignored: only the header
  // values of DB_0x.avn are wanted, and they keep their defaults when loading fails.
  sigdb::SignatureList list;
  sigdb::DatabaseValues values;
  sigdb::LoadDatabaseFile(folder / "DB_0x.avn", sigdb::DatabaseKind::FileChecksum, list, values);
  return values;
}

// Reports a newer program version, as the desktop program would find it.
void ReportProgramVersion(const update::UpdateIndex& index, const std::string& indexUrl) {
  // Only the digits of the two versions are compared; when the server's version is not newer,
  // nothing is printed.
  const std::string local = update::VersionDigits(engine::kVersion);
  if (!update::IsNewerVersion(index.serverDigits, local)) return;
  std::cout << "A newer program version is available: " << index.serverVersion << " (this is "
            << engine::kVersion << ")";
  if (!index.programUrl.empty()) std::cout << ", from " << update::ResolveUrl(indexUrl, index.programUrl);
  std::cout << ". kestro-update installs no program.\n";
}

// Holds its own copy of the trusted keys and a reference to the downloader, which must outlive it.
// Each failure overwrites error_, so error() gives the latest reason.
class Session {
 public:
  Session(update::UrlDownloader& downloader, std::vector<update::minisign::PublicKey> keys)
      : downloader_(downloader), keys_(std::move(keys)) {}

  // Fetches the index and its signature and checks them; false (with the reason
  // kept) when it fails. `refused` tells a refusal of the publication apart
  // from a server that could not be reached.
  bool FetchIndex(const std::string& indexUrl, const fs::path& folder, update::UpdateIndex& index) {
    // A failed index download returns false with refused_ still false, so Run can still report
    // up-to-date databases.
    const auto bytes = FetchSmall(indexUrl, folder / "update.txt.download", update::kMaxIndexBytes);
    if (!bytes) return false;
    const auto signature =
        FetchSmall(indexUrl + std::string(update::minisign::kSignatureSuffix), folder / "update.txt.minisig.download",
                   update::minisign::kMaxSignatureFileBytes);
    // A signature that could not be fetched becomes an empty text and still goes to the check, so
    // the verdict, not the download, decides the outcome.
    const std::string signatureText = signature ? std::string(signature->begin(), signature->end()) : std::string();
    update::UpdateFiles& files = update::NativeUpdateFiles();
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch()).count();
    const update::IndexCheck check =
        update::CheckSignedIndex(*bytes, signatureText, keys_, update::ReadHighestSerial(files, folder), now);
    if (check.verdict != update::IndexVerdict::Accepted) {
      refused_ = true;
      error_ = update::RefusalMessage(check.verdict);
      if (!check.detail.empty()) error_ += " (" + check.detail + ")";
      return false;
    }
    // The serial is only kept here; Run records it after a successful fetch.
    serial_ = check.stamp.serial;
    update::ReadUpdateIndex(std::string(bytes->begin(), bytes->end()), index);
    return true;
  }
  const std::string& error() const { return error_; }
  bool refused() const { return refused_; }
  std::uint64_t serial() const { return serial_; }

 private:
  // A leftover file at `path` is removed before the download, and the file is removed again in
  // every case, so only the bytes in memory remain. On failure it returns nothing and sets error_.
  std::optional<std::vector<std::uint8_t>> FetchSmall(const std::string& url, const fs::path& path,
                                                     std::size_t maxBytes) {
    update::UpdateFiles& files = update::NativeUpdateFiles();
    files.Remove(path);
    const update::DownloadResult fetched = downloader_.Fetch(url, path, maxBytes, {});
    std::optional<std::vector<std::uint8_t>> bytes;
    if (fetched.ok) bytes = files.ReadAll(path, maxBytes);
    files.Remove(path);
    if (!fetched.ok) {
      error_ = "cannot download " + url + ": " + fetched.error;
    } else if (!bytes) {
      error_ = url + " cannot be read (missing or larger than " + std::to_string(maxBytes) + " bytes)";
    }
    return bytes;
  }

  update::UrlDownloader& downloader_;
  std::vector<update::minisign::PublicKey> keys_;
  std::string error_;
  bool refused_ = false;
  std::uint64_t serial_ = 0;
};

// Works in order: it finds the folder, chooses the server and transport policy, judges the
// installed databases' age, gathers the keys and fetches the index. Only then does it decide
// whether to download. A problem found before the database update exits with 1 and changes no
// database.
int Run(const Options& options) {
  const fs::path folder = options.dbFolder
                              ? *options.dbFolder
                              : FindDefaultDatabaseFolder(ExecutableFolder()).value_or(ExecutableFolder());
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    std::cerr << "kestro-update: the database folder " << PathText(folder) << " does not exist\n";
    return kExitFailed;
  }
  // An address given on the command line was chosen by whoever runs the tool.
  const update::UpdateServerChoice choice =
      options.server ? update::UpdateServerChoice{*options.server, true} : ConfiguredServer();
  const std::string server = update::ServerFolderAddress(choice.address);
  const std::string indexUrl = server + std::string(update::kIndexFileName);
  // The second field of the choice marks an administrator's choice; a command-line address counts
  // as one, which the policy takes into account.
  const update::TransportPolicy transport = update::PolicyForServer(server, choice.chosenByAdministrator);
  // The index address is checked against the policy before anything is downloaded.
  if (const std::string problem = update::AddressProblem(indexUrl, transport); !problem.empty()) {
    std::cerr << "kestro-update: " << problem << "; nothing was replaced.\n";
    return kExitFailed;
  }

  const sigdb::DatabaseValues installed = InstalledValues(folder);
  // Judged before the index is fetched, but used only after the serial is recorded.
  const bool outOfDate = sigdb::DatabaseAgeRule(installed, sigdb::LocalToday());

  std::vector<update::minisign::PublicKey> keys = update::HeldPublisherKeys();
  // A given key file replaces the held publisher keys entirely instead of adding to them.
  if (options.pubkey) {
    std::ifstream in(*options.pubkey, std::ios::binary);
    // At most kMaxKeyFileBytes are read and the text is cut to what was read; a file that cannot
    // be opened gives an empty text for the parser.
    std::string text(update::minisign::kMaxKeyFileBytes, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    const auto key = update::minisign::ParsePublicKey(text);
    if (!key) {
      std::cerr << "kestro-update: " << PathText(*options.pubkey) << " is not a minisign public key\n";
      return kExitUsage;
    }
    keys = {*key};
  }
  if (keys.empty()) {
    std::cerr << "kestro-update: " << update::kNoPublisherKey << " (" << update::PublisherKeyDescription()
              << "); nothing was replaced.\n";
    return kExitFailed;
  }

  // The same downloader, under the same transport policy, fetches the index and then the
  // databases.
  const std::unique_ptr<update::UrlDownloader> downloader = update::MakeNativeDownloader(transport);
  Session session(*downloader, keys);
  update::UpdateIndex index;
  const bool indexRead = session.FetchIndex(indexUrl, folder, index);
  // A refused index ends the run with status 1 even when the databases are up to date.
  if (session.refused()) {
    std::cerr << "kestro-update: " << session.error() << "; nothing was replaced.\n";
    return kExitFailed;
  }
  // The highest serial accepted rises: an older publication is refused from now on.
  if (indexRead) update::RecordSerial(update::NativeUpdateFiles(), folder, session.serial());

  // For example, when the databases are not out of date and --force is not given, the exit status
  // is 0 even if the index could not be fetched; only the program version check is reported as
  // failed.
  if (!outOfDate && !options.force) {
    std::cout << "The databases in " << PathText(folder) << " are up to date (version "
              << installed.DatabaseVersion << ", dated " << DateText(installed.DatabaseDate) << ").\n";
    if (indexRead)
      ReportProgramVersion(index, indexUrl);
    else
      std::cerr << "kestro-update: could not check for a newer program version: " << session.error() << "\n";
    return kExitOk;
  }
  // A download needs the index's sources, so an unfetched index now ends the run with status 1.
  if (!indexRead) {
    std::cerr << "kestro-update: " << session.error() << "; nothing was replaced.\n";
    return kExitFailed;
  }

  // No DatabaseDate means InstalledValues found no usable header in DB_0x.avn.
  if (installed.DatabaseDate) {
    std::cout << "The databases in " << PathText(folder) << " (dated " << DateText(installed.DatabaseDate)
              << ") " << (outOfDate ? "are out of date" : "are not out of date, fetching anyway (--force)")
              << "; fetching from " << server << "\n";
  } else {
    std::cout << "No usable DB_0x.avn in " << PathText(folder) << "; fetching the databases from " << server
              << "\n";
  }
  update::DatabaseUpdateRequest request;
  request.folder = folder;
  // The database addresses in the index are resolved against the index's own URL.
  request.sources = update::DatabaseSources(index, indexUrl);
  // Databases the same as those in use are kept, which the update reports as Unchanged.
  request.keepWhenIdentical = true;
  request.keys = keys;
  // Progress goes to stdout and stderr, with the terminal flag passed for stderr.
  ConsoleDatabaseProgress progress(std::cout, std::cerr, StderrIsTerminal());
  const update::DatabaseUpdateOutcome outcome =
      update::UpdateDatabases(request, *downloader, update::NativeUpdateFiles(), progress);

  int status = kExitOk;
  switch (outcome.result) {
    case update::DatabaseUpdateOutcome::Result::Replaced: {
      // The header is read again from the folder, so the version shown is that of the databases
      // now in place.
      const sigdb::DatabaseValues now = InstalledValues(folder);
      std::cout << "Updated: DB_0x.avn, DB_1x.avn and DB_2x.avn replaced in " << PathText(folder)
                << " (version " << now.DatabaseVersion << ", dated " << DateText(now.DatabaseDate) << ").\n";
      break;
    }
    case update::DatabaseUpdateOutcome::Result::Unchanged:
      std::cout << "The server has the same databases as " << PathText(folder) << ": nothing replaced.\n";
      break;
    case update::DatabaseUpdateOutcome::Result::DownloadFailed:
      // failedKind names the database whose download or check failed.
      std::cerr << "kestro-update: " << sigdb::DatabaseFileName(outcome.failedKind) << ": " << outcome.reason
                << "; nothing was replaced.\n";
      status = kExitFailed;
      break;
    case update::DatabaseUpdateOutcome::Result::ReplaceFailed:
      std::cerr << "kestro-update: " << outcome.reason << "; the databases were not changed.\n";
      status = kExitFailed;
      break;
  }
  // Runs after every outcome, failed ones included, since the index was accepted by this point.
  ReportProgramVersion(index, indexUrl);
  return status;
}

}  // namespace
}  // namespace kestro::cli

// Help, then version, then a parse error are handled before Run, so either flag works even beside
// a bad argument that comes after it.
int kestro::cli::ToolMain(const std::vector<std::string>& args) {
  const Options options = ParseOptions(args);
  if (options.help) {
    PrintHelp(std::cout);
    return kExitOk;
  }
  if (options.version) {
    // The version output also describes the publisher keys the program holds.
    std::cout << VersionLine("kestro-update") << "\n" << update::PublisherKeyDescription() << "\n";
    return kExitOk;
  }
  if (!options.error.empty()) {
    std::cerr << "kestro-update: " << options.error << " (see kestro-update --help)\n";
    return kExitUsage;
  }
  return Run(options);
}
