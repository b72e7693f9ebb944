// `publish`: writes an update server folder from three databases.
#include <iostream>

#include "cli/common/entry.hpp"
#include <chrono>
#include <charconv>

#include "cli/sigtool/commands.hpp"
#include "cli/sigtool/key_files.hpp"
#include "update/publish.hpp"

namespace kestro::sigtool {
namespace {

// Printed after the message of every argument error reported through Fail.
constexpr const char* kPublishUsage =
    "usage: kestro-sigtool publish OUTDIR --key SECRET.key [--passphrase-file FILE] [-W]\n"
    "                              [--expires-days N] --version X.Y --program URL\n"
    "                              [--program-file FILE.exe] [--url BASE] [--changelog FILE]\n"
    "                              DB_0x.avn DB_1x.avn DB_2x.avn";

// Returns kExitError so callers can return it directly. Errors reported by PublishUpdate are
// printed separately, without this usage text.
int Fail(const std::string& message) {
  std::cerr << "kestro-sigtool publish: " << message << "\n" << kPublishUsage << "\n";
  return kExitError;
}

}  // namespace

// Fills a PublishRequest from the arguments, checks the required ones, loads the secret key,
// stamps the current time and then calls PublishUpdate. PublishUpdate runs only after every check
// has passed.
int RunPublish(const Args& args) {
  update::PublishRequest request;
  bool haveVersion = false;
  SecretKeyOptions keyOptions;
  bool expectUnencrypted = false;
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "-W") {
      expectUnencrypted = true;
    } else if (a == "--key" || a == "--passphrase-file" || a == "--expires-days") {
      if (i + 1 >= args.size()) return Fail(a + " needs a value");
      const std::string& value = args[++i];
      if (a == "--key") {
        keyOptions.file = cli::PathFromArg(value);
      } else if (a == "--passphrase-file") {
        keyOptions.passphraseFile = cli::PathFromArg(value);
      } else {
        int days = 0;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), days);
        if (ec != std::errc() || end != value.data() + value.size() || days < 1 || days > 3650)
          return Fail("--expires-days needs a number of days from 1 to 3650");
        // Days become seconds. For example, 14 days give 14 × 86400 = 1,209,600, and the 1..3650
        // bound keeps the product well inside int64.
        request.validSeconds = static_cast<std::int64_t>(days) * 86400;
      }
    } else if (a == "--version" || a == "--program" || a == "--program-file" || a == "--url" || a == "--changelog") {
      if (i + 1 >= args.size()) return Fail(a + " needs a value");
      const std::string& value = args[++i];
      if (a == "--version") {
        request.version = value;
        haveVersion = true;
      } else if (a == "--program") {
        request.programUrl = value;
      } else if (a == "--program-file") {
        request.programFile = cli::PathFromArg(value);
      } else if (a == "--url") {
        request.baseUrl = value;
      } else {
        request.changeLog = cli::PathFromArg(value);
      }
    } else if (a.starts_with("--")) {
      // Only "--" arguments are checked here, so a single-dash argument other than -W becomes a
      // positional.
      return Fail("unknown option '" + a + "'");
    } else {
      positional.push_back(a);
    }
  }
  if (keyOptions.file.empty()) return Fail("--key SECRET.key is required (make one with `kestro-sigtool keygen`)");
  if (!haveVersion) return Fail("--version is required");
  if (request.programUrl.empty() && !request.programFile)
    return Fail("--program URL or --program-file FILE is required");
  // Exactly four positionals in order: OUTDIR, then DB_0x, DB_1x and DB_2x, which go to
  // databases[0], [1] and [2].
  if (positional.size() != 4)
    return Fail("expected OUTDIR and the three databases DB_0x.avn DB_1x.avn DB_2x.avn");
  request.outFolder = cli::PathFromArg(positional[0]);
  for (std::size_t k = 0; k < 3; ++k) request.databases[k] = cli::PathFromArg(positional[k + 1]);

  // With -W the key is refused only when SecretKeyIsEncrypted answers true. Unreadable or
  // unrecognised files go on to LoadSecretKey, which reports them.
  if (expectUnencrypted) {
    const auto text = ReadSmallFile(keyOptions.file, update::minisign::kMaxKeyFileBytes);
    if (text && update::minisign::SecretKeyIsEncrypted(*text) == true)
      return Fail("-W: the secret key is encrypted");
  }
  std::string keyError;
  const auto key = LoadSecretKey(keyOptions, keyError);
  if (!key) return Fail(keyError);
  request.key = *key;
  // Whole seconds since the Unix epoch, taken from the system clock.
  request.now = std::chrono::duration_cast<std::chrono::seconds>(
                    std::chrono::system_clock::now().time_since_epoch()).count();
  const update::PublishOutcome outcome = update::PublishUpdate(request);
  // Outcome lines are printed even when publishing failed, so the steps taken before the error
  // remain visible.
  for (const std::string& line : outcome.lines) std::cout << line << "\n";
  if (!outcome.error.empty()) {
    std::cerr << "kestro-sigtool publish: " << outcome.error << "\n";
    return kExitError;
  }
  return kExitOk;
}

}  // namespace kestro::sigtool
