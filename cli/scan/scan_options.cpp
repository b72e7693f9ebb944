/*
 * Turns the kestro-scan argument list into ScanOptions, and supplies the matching help text.
 * ParseScanOptions walks the arguments once, left to right, and fills a ParseResult. The first
 * error, --help or --version returns at once with whatever was gathered so far, so callers must
 * test error, showHelp and showVersion before they use the options. After the walk, cross checks
 * decide whether a scan target was given at all. ListOption recognises the three repeatable list
 * options in both the "--name VALUE" and the "--name=VALUE" form. --watch-media and
 * --restore-hidden are each refused on one platform, and the help text follows the same split.
 */
#include "cli/scan/scan_options.hpp"

#include <charconv>
#include <optional>

#include "cli/common/entry.hpp"

namespace kestro::cli {
namespace {

#ifndef _WIN32
// Message returned as the parse error as soon as --restore-hidden is met on a build that is not
// Windows.
constexpr const char* kRestoreHiddenNotHere =
    "--restore-hidden is not offered on Linux: the hidden and system attributes a shortcut worm sets are not "
    "reachable through the Linux file systems, so the damage can be neither found nor undone here (run it on "
    "Windows)";
#endif

// Records which listed name matched. When inlineValue is empty, the value must be taken from the
// next argument instead.
struct ListedOption {
  std::string name;
  std::optional<std::string> inlineValue;  // "--name=value"
};

// "--name VALUE" or "--name=VALUE" for one of the repeatable options.
template <typename... Names>
std::optional<ListedOption> ListOption(const std::string& arg, const Names&... names) {
  // Names are tried in the order given, and once one has matched the rest are ignored. A match is
  // either the exact name or the name followed by '=' at the start of arg. So "--exclude-dir"
  // never matches "--exclude", because no '=' follows, and "--exclude=" yields an empty inline
  // value that the caller rejects.
  std::optional<ListedOption> found;
  const auto test = [&](const char* name) {
    const std::string n = name;
    if (found) return;
    // substr skips the name and its '='. For example, "--exclude=*.tmp" tested against "--exclude"
    // gives the inline value "*.tmp".
    if (arg == n) found = ListedOption{n, std::nullopt};
    else if (arg.rfind(n + "=", 0) == 0) found = ListedOption{n, arg.substr(n.size() + 1)};
  };
  (test(names), ...);
  return found;
}

}  // namespace

// Each argument is tested against the branches below in order, and the first branch that fits
// consumes it. Any argument starting with '-' that fits no branch ends parsing with an "unknown
// option" error.
ParseResult ParseScanOptions(const std::vector<std::string>& args) {
  ParseResult result;
  ScanOptions& o = result.options;
  // Set by "--". From then on every argument is a path, even one that starts with '-'.
  bool onlyPaths = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Consumes the next argument as the option's value by advancing i, so the loop does not read
    // it again as an option. When no argument is left, it sets the error and returns nothing, and
    // every caller then returns the result at once.
    auto value = [&](const char* option) -> std::optional<std::string> {
      if (i + 1 >= args.size()) {
        result.error = std::string(option) + " needs a value";
        return std::nullopt;
      }
      return args[++i];
    };
    // Arguments not starting with '-', the empty string and a lone "-" all count as paths.
    if (onlyPaths || a.empty() || a[0] != '-' || a == "-") {
      o.paths.push_back(a);
    } else if (a == "--") {
      onlyPaths = true;
    } else if (a == "-h" || a == "--help") {
      result.showHelp = true;
      // Help and version stop parsing immediately. Later arguments, even invalid ones, are never
      // examined, and the final target checks are skipped.
      return result;
    } else if (a == "--db") {
      const auto v = value("--db");
      if (!v) return result;
      o.dbFolder = PathFromArg(*v);
    } else if (a == "--log") {
      const auto v = value("--log");
      if (!v) return result;
      o.logFile = PathFromArg(*v);
    } else if (a == "--clean") {
      o.clean = true;
    } else if (a == "--heal") {
      o.heal = true;
    } else if (a == "--quarantine") {
      o.quarantine = true;
    } else if (a.rfind("--quarantine=", 0) == 0) {
      o.quarantine = true;
      // 13 is the length of "--quarantine=", so "--quarantine=Q" gives the folder "Q". An empty
      // folder is an error rather than a request for the default folder.
      const std::string dir = a.substr(13);
      if (dir.empty()) {
        result.error = "--quarantine= needs a folder";
        return result;
      }
      o.quarantineFolder = PathFromArg(dir);
    } else if (a == "--no-archive") {
      o.archives = false;
    } else if (a == "--json") {
      o.json = true;
    } else if (a == "--processes") {
      o.processes = true;
    } else if (a == "-j" || a.rfind("-j", 0) == 0 || a.rfind("--jobs=", 0) == 0) {
      std::string text;
      if (a == "-j") {
        const auto v = value("-j");
        if (!v) return result;
        text = *v;
      } else {
        // substr(7) drops "--jobs=" and substr(2) drops "-j", so "--jobs=8" and "-j8" both yield
        // "8".
        text = a.rfind("--jobs=", 0) == 0 ? a.substr(7) : a.substr(2);
      }
      unsigned n = 0;
      const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
      // from_chars must consume the whole text, and the count must lie between 1 and 64. For
      // example, "8x" stops at 'x' and is refused, "0" and "65" are out of range, and a number too
      // large for unsigned sets ec and is refused as well.
      if (ec != std::errc() || end != text.data() + text.size() || n < 1 || n > 64) {
        result.error = "-j takes a number of threads from 1 to 64, not '" + text + "'";
        return result;
      }
      o.jobs = n;
    } else if (a == "--version") {
      result.showVersion = true;
      return result;
    } else if (a == "-q" || a == "--quiet") {
      o.quiet = true;
    } else if (a == "--syslog") {
      o.syslog = true;
    } else if (a == "--watch-media") {
#ifdef _WIN32
      // Each platform rejects, at parse time, the option it does not offer. The user gets a
      // message instead of a scan that silently does less.
      result.error = "--watch-media is for Linux; on Windows the desktop program checks drives as they arrive";
      return result;
#else
      o.watchMedia = true;
#endif
    } else if (a == "--restore-hidden") {
#ifdef _WIN32
      o.restoreHidden = true;
#else
      result.error = kRestoreHiddenNotHere;
      return result;
#endif
    } else if (a == "--one-file-system") {
      o.oneFileSystem = true;
    } else if (const auto listed = ListOption(a, "--file-list", "--exclude", "--exclude-dir")) {
      std::string text;
      if (listed->inlineValue) {
        text = *listed->inlineValue;
      } else {
        const auto v = value(listed->name.c_str());
        if (!v) return result;
        text = *v;
      }
      // An empty value is refused both inline ("--exclude=") and as a separate empty argument.
      if (text.empty()) {
        result.error = listed->name + " needs a value";
        return result;
      }
      // Values are appended in command-line order, so "--exclude a --exclude b" keeps both
      // patterns.
      if (listed->name == "--file-list") o.fileLists.push_back(text);
      else if (listed->name == "--exclude") o.excludes.push_back(text);
      else o.excludeDirs.push_back(text);
    } else {
      result.error = "unknown option '" + a + "'";
      return result;
    }
  }
  // These checks run after the walk and do not return early; the result still carries the parsed
  // options, so the error string decides. --watch-media must stand alone. Without it, at least one
  // of a path, a file list or --processes is required.
  if (o.watchMedia && (!o.paths.empty() || !o.fileLists.empty() || o.processes)) {
    result.error = "--watch-media scans drives as they are mounted and takes no PATH, --file-list or --processes";
  } else if (!o.watchMedia && o.paths.empty() && o.fileLists.empty() && !o.processes) {
    result.error = "no folder or file to scan";
  }
  return result;
}

// Built from adjacent raw string literals that the compiler joins into one string. The
// preprocessor keeps only the current platform's usage lines and option texts.
std::string ScanHelpText() {
  return R"(Usage: kestro-scan [OPTIONS] PATH...
       kestro-scan [OPTIONS] --file-list FILE [PATH...]
       kestro-scan --processes [OPTIONS] [PATH...]
)"
#ifndef _WIN32
         R"(       kestro-scan --watch-media [OPTIONS]
)"
#endif
         R"(
Scans folders (recursively) and files with the KESTRO Antivirus checks and
signature databases. Candidate files are those the desktop scan examines: names
ending in EXE SYS OCX DLL VBS VBE PHP BAT CMD HTM HTML COM LNK EML (the last
three characters of the name, in any case) of at most 10,485,760 bytes, and RAR
archives of at most 5,242,880 bytes (members are checked whatever their name;
numbered volumes such as .part1.rar are skipped).

Output:
  stdout   one line per detection: the detection name, blanks up to the log's
           column, the location (archive members as ARCHIVE:/MEMBER)
  stderr   a live progress line when stderr is a terminal, and a summary

Options:
  --db DIR            folder of DB_0x.avn, DB_1x.avn, DB_2x.avn (default: the
                      program's folder, then ../share/kestro beside it, then
                      /usr/local/share/kestro and /usr/share/kestro)
  --log FILE          write the scan log in the product's format to FILE
  --clean             delete detected files with the delete routine, and
                      repair web pages as --heal does
  --heal              repair web pages that carry an appended infecting
                      script (the page is rewritten without it and reported
                      with " [HEALED]"); without --heal, --clean or
                      --quarantine the scan changes nothing on disk
  --quarantine[=DIR]  quarantine detected files (default folder: the product's
                      quarantine folder); the file is deleted only after its
                      container was written and verified
  --no-archive        do not look inside RAR archives
  -j N, --jobs=N      check files with N threads; detections, their order and
                      the log are the same as with -j 1
  --json              one JSON object per detection (name, location, path,
                      path_bytes when needed, packer, time) instead of the
                      column layout
  --file-list FILE    also scan the paths listed in FILE, one per line ("-"
                      reads them from standard input)
  --exclude GLOB      pass over files whose path or name matches GLOB
  --exclude-dir GLOB  do not enter folders whose path or name matches GLOB
                      (both repeatable; "*" matches any run of characters,
                      "/" included, "?" one character, "[a-z]" a set)
  --one-file-system   do not enter folders on another file system than the
                      folder given (mounted disks, /proc)
  --processes         first check the executable of every running process,
                      whatever its name (each file once; executables other
                      than 32-bit Windows programs, such as 64-bit or Linux
                      ones, are looked up in the checksum list too); a
                      detection is reported like a file, its location the
                      executable's path. Processes are never suspended,
                      asked about or ended, and --clean/--quarantine leave
                      these files alone. Processes the tool may not look into
                      (other users', protected ones) are counted on stderr.
  -q, --quiet         print detections only: no progress, summary or warnings
)"
#ifdef _WIN32
         R"(  --syslog            also write one event per detection and one per finished
                      scan to the Windows Application event log (source
                      "KESTRO Antivirus"; warnings for detections)
  --restore-hidden    after scanning a drive's root (E:\), undo a shortcut
                      worm's damage there when the scan found its pattern:
                      the detected shortcuts at the root are deleted, the
                      user's files and folders hidden by the worm are made
                      visible, and the content of a folder with an invisible
                      name (blanks, no-break spaces) is moved back to the
                      root without overwriting anything ("name (2).ext"),
                      the folder removed once empty. Every change is printed.
                      Nothing is deleted that the scan did not detect.
)"
#else
         R"(  --syslog            also send one line per detection (warning) and one per
                      finished scan (info) to syslog, ident "kestro-scan",
                      facility user (journald keeps them too)
  --watch-media       do not scan PATHs: watch for removable drives being
                      mounted (the mount table is read every second) and
                      scan each new one once, with the other options given,
                      until stopped (Ctrl-C or SIGTERM end it with the
                      summary; the exit status is then 0 or 1 as for a
                      scan, 130 when a drive's scan was interrupted; JSON
                      lines and the other outputs work as for PATHs). Removable: mounted under /media or /run/media,
                      or its disk's /sys/block/DISK/removable is 1. Drives
                      already mounted when it starts are not scanned.
  --restore-hidden    not offered on Linux: the hidden and system attributes
                      a shortcut worm sets cannot be reached through the
                      Linux file systems, so the damage can neither be found
                      nor undone here; run kestro-scan --restore-hidden on
                      Windows
)"
#endif
         R"(  --version           show the version
  -h, --help          show this help

Names are printed as they are, except that control characters (line breaks,
tabs, escapes) are shown as "?"; the JSON output keeps every name exactly
(valid UTF-8 always; a name that is not UTF-8 also carries its bytes in
"path_bytes", base64). Only regular files are read: a named pipe, device or
socket given by name is refused with a message, and one met in a folder is
passed over.

Exit status: 0 no detection, 1 detections, 2 an error (bad arguments,
databases missing, a path that does not exist or is not a regular file or
folder; detections outrank errors), 130 interrupted (Ctrl-C).

On Linux, shortcut (.lnk) targets are Windows paths whose existence cannot be
judged: the missing-target check answers no there, and the byte markers of
shortcuts still run. Processes are never terminated on Linux.
)";
}

}  // namespace kestro::cli
