/*
 * Builds an update server folder from a publish request. Every input is read and checked before
 * anything is written: the version, the program address, the three databases against the updater's
 * own verification, the program file and the change log. Each file then goes through
 * WriteFileWhole with a minisign signature whose trusted comment is a PublicationStamp. That stamp
 * carries the serial after the one already in the folder, and the index is written last.
 */
#include "update/publish.hpp"

#include <fstream>
#include <iterator>

#include "io/utf8_text.hpp"
#include "sigdb/database_date.hpp"
#include "sigdb/database_loader.hpp"
#include "update/database_verify.hpp"
#include "update/update_flow.hpp"
#include "update/update_index.hpp"

namespace kestro::update {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return text;
}

// Written under a temporary name and renamed, so a server never serves half a file.
bool WriteFileWhole(const fs::path& path, std::string_view bytes) {
  // The temporary is the target name plus ".publishing", in the same folder as the target; on any
  // failure it is removed and false is returned.
  fs::path temporary = path;
  temporary += ".publishing";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      std::error_code ec;
      fs::remove(temporary, ec);
      return false;
    }
  }
  std::error_code ec;
  fs::rename(temporary, path, ec);
  if (ec) fs::remove(temporary, ec);
  return !ec;
}

std::string PathText(const fs::path& path) { return io::PathUtf8(path); }

std::span<const std::uint8_t> BytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A case-insensitive test on the last four characters, so "SETUP.EXE" passes and a name shorter
// than four characters fails.
bool IsExeName(const std::string& name) {
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return tail == ".exe";
}

}  // namespace

// Each LF, each lone CR and each CR LF pair becomes one CR LF: "a\rb\r\nc\n" becomes
// "a\r\nb\r\nc\r\n". The reserve leaves room for one added CR per 32 bytes.
std::string WithCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 32);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      out += "\r\n";
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += "\r\n";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// A missing, unreadable or malformed index signature, or a trusted comment that is not a stamp,
// counts as 0, so the first publication in an empty folder gets serial 1.
std::uint64_t PreviousSerial(const fs::path& outFolder) {
  const auto text = ReadText(outFolder / "files" / (std::string(kIndexFileName) + std::string(minisign::kSignatureSuffix)));
  if (!text) return 0;
  const auto signature = minisign::ParseSignature(*text);
  if (!signature) return 0;
  const auto stamp = ParseStamp(signature->trustedComment);
  return stamp ? stamp->serial : 0;
}

PublishOutcome PublishUpdate(const PublishRequest& request) {
  PublishOutcome outcome;
  if (const std::string problem = VersionProblem(request.version); !problem.empty()) {
    outcome.error = problem;
    return outcome;
  }
  std::string programUrl = request.programUrl;
  if (programUrl.empty() && request.programFile) programUrl = PathText(request.programFile->filename());
  if (programUrl.empty()) {
    outcome.error = "no program address (give --program URL or --program-file FILE)";
    return outcome;
  }

  // Every database must pass the updater's verification.
  std::array<std::string, 3> databases;
  sigdb::DatabaseValues values;
  // The loop index doubles as the DatabaseKind, so request.databases must be in DB_0x, DB_1x,
  // DB_2x order.
  for (std::size_t k = 0; k < databases.size(); ++k) {
    const auto kind = static_cast<sigdb::DatabaseKind>(k);
    const auto text = ReadText(request.databases[k]);
    if (!text) {
      outcome.error = "cannot read " + PathText(request.databases[k]);
      return outcome;
    }
    const std::vector<std::uint8_t> bytes(text->begin(), text->end());
    const DatabaseCheck check = VerifyDatabase(bytes, kind, {});
    if (!check.ok) {
      outcome.error = PathText(request.databases[k]) + " is not a sound " +
                      std::string(sigdb::DatabaseFileName(kind)) + ": " + check.reason;
      return outcome;
    }
    // Only the file checksum database is loaded, and only to fill values with the database version
    // and date for the default change log; the loaded list is discarded.
    if (kind == sigdb::DatabaseKind::FileChecksum) {
      sigdb::SignatureList list;
      sigdb::LoadDatabaseBytes(bytes, kind, list, values);
    }
    databases[k] = *text;
  }

  std::optional<std::string> program;
  if (request.programFile && !IsExeName(PathText(request.programFile->filename()))) {
    outcome.error = "the program file must be a .exe (the updater starts nothing else)";
    return outcome;
  }
  if (request.programFile) {
    program = ReadText(*request.programFile);
    if (!program || program->empty()) {
      outcome.error = "cannot read the program file " + PathText(*request.programFile) + " (or it is empty)";
      return outcome;
    }
  }
  std::string changeLog;
  if (request.changeLog) {
    const auto text = ReadText(*request.changeLog);
    if (!text) {
      outcome.error = "cannot read the change log " + PathText(*request.changeLog);
      return outcome;
    }
    changeLog = WithCrLf(*text);
  } else {
    changeLog =
        "KESTRO Antivirus " + request.version + "\r\nSignature databases " + values.DatabaseVersion + " of " +
        (values.DatabaseDate ? sigdb::FormatDatabaseDate(*values.DatabaseDate) : std::string()) + "\r\n";
  }
  // A change log that does not end with a line break gets one; an empty one stays empty.
  if (!changeLog.empty() && !changeLog.ends_with("\r\n")) changeLog += "\r\n";

  const fs::path files = request.outFolder / "files";
  std::error_code ec;
  fs::create_directories(files, ec);
  if (!fs::is_directory(files, ec)) {
    outcome.error = "cannot create the folder " + PathText(files);
    return outcome;
  }

  IndexContent index;
  index.version = request.version;
  index.programUrl = programUrl;
  // PreviousSerial reads the serial the folder already carries, so each publication into the same
  // folder raises it by one.
  const std::uint64_t serial = PreviousSerial(request.outFolder) + 1;
  // Each file, then its signature; the stamp names the file and the serial
  // (the index's also its expiry).
  const auto write = [&](const std::string& name, std::string_view bytes, bool expires = false) {
    // Every file shares the one publication time and serial; only the index call passes expires,
    // which gives it request.now plus validSeconds.
    PublicationStamp stamp{request.now, name, serial, std::nullopt};
    if (expires) stamp.expires = request.now + request.validSeconds;
    const std::string signature = minisign::Sign(BytesOf(bytes), request.key, FormatStamp(stamp));
    const std::string signatureName = name + std::string(minisign::kSignatureSuffix);
    // The file is written before its signature. On failure outcome.error is set and false makes
    // the caller return at once, with the files written so far left in place.
    if (!WriteFileWhole(files / name, bytes) || !WriteFileWhole(files / signatureName, signature)) {
      outcome.error = "cannot write " + PathText(files / name);
      return false;
    }
    outcome.lines.push_back("wrote " + PathText(files / name) + " and " + signatureName);
    return true;
  };
  for (std::size_t k = 0; k < databases.size(); ++k) {
    const std::string name(sigdb::DatabaseFileName(static_cast<sigdb::DatabaseKind>(k)));
    if (!write(name, databases[k])) return outcome;
    // With no base address the index names each database relative to itself; otherwise
    // ServerFolderAddress prefixes the base.
    index.databaseUrls[k] = request.baseUrl.empty() ? name : ServerFolderAddress(request.baseUrl) + name;
    index.digests[k] = Sha256Of(databases[k]);
  }
  if (program) {
    if (!write(PathText(request.programFile->filename()), *program)) return outcome;
    // The program's digest goes into the kDigestProgram slot of index.digests, beside the database
    // digests.
    index.digests[kDigestProgram] = Sha256Of(*program);
  }
  if (!write(std::string(kChangeLogFileName), changeLog)) return outcome;
  // The index last: a server never names files that are not there yet.
  if (!write(std::string(kIndexFileName), WriteUpdateIndex(index), true)) return outcome;
  outcome.lines.push_back("publication serial " + std::to_string(serial) + ", signed by key " +
                          minisign::KeyIdText(request.key.id()));
  return outcome;
}

}  // namespace kestro::update
