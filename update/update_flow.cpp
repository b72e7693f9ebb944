/*
 * Runs the update check against a server folder and reports each step as lines in a view. Run
 * tests connectivity and then calls Check, turning any exception into the ServerError state. Check
 * fetches and verifies the signed index, then the database age rule sends it either to the
 * database update or to the program version check. A newer program starts a background download
 * whose events return through the OnDownload methods, which act only on the file started here; it
 * is renamed and offered for install only after its size, digest, signature and optional trust
 * test pass.
 */
#include "update/update_flow.hpp"

#include <chrono>
#include <stdexcept>

#include "update/database_update.hpp"
#include "update/serial_state.hpp"
#include "update/sodium_init.hpp"
#include "update/update_texts.hpp"
#include "update/version_compare.hpp"

namespace kestro::update {
namespace {

namespace fs = std::filesystem;

// Each line given to the view ends with kLineEnd; text without it joins the next append on the
// same line.
std::string Line(std::string_view text) {
  return std::string(text) + std::string(kLineEnd);
}

// Copies one char per byte, matching the view's code-page texts.
std::string TextOf(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// A failure the flow cannot go on from: ends the check with "Server error !".
struct ServerFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Writes the database steps into the text box: the first heading keeps its
// result on the same line, the other two on the next line.
class DatabaseLines final : public DatabaseUpdateObserver {
 public:
  // Holds only a reference, so the view must outlive this observer; UpdateTheDatabases keeps both
  // in one scope.
  explicit DatabaseLines(UpdateView& view) : view_(view) {}

  void DownloadStarting(sigdb::DatabaseKind kind) override {
    // A kind whose value is 0 becomes heading 1, written without a line end so its result follows
    // on the same line.
    const int number = static_cast<int>(kind) + 1;
    view_.AppendText(number == 1 ? DownloadingDatabase(number) : Line(DownloadingDatabase(number)));
  }
  void DownloadProgress(sigdb::DatabaseKind, std::uint64_t received, std::uint64_t total) override {
    // A total of zero means the size is unknown, so no progress is shown.
    if (total != 0) view_.ShowProgress(received, total);
  }
  void DownloadChecked(sigdb::DatabaseKind, const DatabaseCheck& check, const FileDigest&) override {
    view_.ResetProgress();
    if (!check.ok) {
      view_.AppendText(Line(Failed(check.reason)));
      return;
    }
    view_.AppendText(Line(kSuccess));
  }

 private:
  UpdateView& view_;
};

bool IsExeExtension(std::string_view extension) {
  // Exactly four characters, compared case-insensitively: ".EXE" and ".Exe" pass, ".exe " does
  // not.
  if (extension.size() != 4) return false;
  std::string lower(extension);
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return lower == ".exe";
}

bool AllowedInFileName(char c) {
  const auto code = static_cast<unsigned char>(c);
  // Control characters, DEL and the characters Windows forbids in file names all become "_" in
  // ProgramUpdateFileName.
  if (code < 0x20 || code == 0x7F) return false;
  constexpr std::string_view kForbidden = "\\/:*?\"<>|";
  return kForbidden.find(c) == std::string_view::npos;
}

}  // namespace

std::string ProgramUpdateFileName(std::string_view serverDigits, std::string_view extension) {
  // Digits "4.3" with extension ".exe" give "UPDATE_4.3.exe"; the extension "/x:y" gives
  // "UPDATE_4.3_x_y".
  std::string name = "UPDATE_" + std::string(serverDigits) + std::string(extension);
  for (char& c : name) {
    if (!AllowedInFileName(c)) c = '_';
  }
  return name;
}

std::string ServerFolderAddress(std::string_view serverBase) {
  std::string folder(serverBase);
  if (!folder.empty() && folder.back() != '/') folder.push_back('/');
  return folder;
}

UpdateFlow::UpdateFlow(UpdateSettings settings, UpdateServices services)
    : settings_(std::move(settings)), services_(std::move(services)) {}

std::string UpdateFlow::IndexUrl() const {
  return ServerFolderAddress(settings_.serverBase) + std::string(kIndexFileName);
}

void UpdateFlow::Run() {
  UpdateView& view = services_.view;
  // The text box is cleared first so that nothing of an earlier run remains.
  view.SetText("");
  if (!services_.probe.IsConnected()) {
    view.SetText(Line(kErrorTitle) + Line(kRule));
    view.AppendText(Line(kNotConnectedLine));
    state_ = State::NotConnected;
    return;
  }
  try {
    // Any exception from the check, such as ShowChangeLog's ServerFailure, ends here; only the
    // message box reports it.
    Check();
  } catch (const std::exception&) {
    state_ = State::ServerError;
    view.ShowError(std::string(kServerError));
  }
}

void UpdateFlow::Check() {
  UpdateView& view = services_.view;
  UpdateFiles& files = services_.files;
  view.SetText(Line(kCheckForUpdate) + Line(kRule));
  // Reset so that a refusal from an earlier run does not carry over into this one.
  refusal_ = IndexVerdict::Accepted;
  if (settings_.keys.empty()) {
    refusal_ = IndexVerdict::NoKey;
    view.AppendText(Line(RefusalMessage(refusal_)));
    state_ = State::Refused;
    return;
  }

  // Only an https:// server, or an http:// one an administrator chose.
  if (const std::string problem = AddressProblem(IndexUrl(), settings_.transport); !problem.empty()) {
    view.AppendText(Line(problem));
    view.AppendText(Line(kDatabasesNotChanged));
    state_ = State::Refused;
    return;
  }

  // A stale index from an earlier check must not be read as this one.
  const fs::path indexPath = settings_.appDataFolder / kIndexTempName;
  files.Remove(indexPath);
  const DownloadResult fetched = services_.downloader.Fetch(IndexUrl(), indexPath, kMaxIndexBytes, {});
  bool indexRead = false;
  std::string indexError;
  if (!fetched.ok) {
    // An empty downloader error is replaced with a general reason, because this text is later
    // shown after kVersionNotChecked or passed as the databases' missing-address reason.
    indexError = fetched.error.empty() ? "the update index could not be downloaded" : fetched.error;
  } else if (const auto bytes = files.ReadAll(indexPath, kMaxIndexBytes)) {
    // A refused index ends the check here, because AcceptIndex has already written the refusal
    // lines and set the state.
    if (!AcceptIndex(*bytes, IndexUrl())) {
      files.Remove(indexPath);
      return;
    }
    indexRead = true;
  } else {
    indexError = "the update index cannot be read";
  }

  // The age rule picks the branch: true updates the databases, false checks the program. Both also
  // run when the index could not be fetched, and receive its error.
  if (sigdb::DatabaseAgeRule(services_.databaseValues, services_.today())) {
    UpdateTheDatabases(indexRead, indexError);
    files.Remove(indexPath);
    return;
  }
  CheckTheProgram(indexRead, indexError);
}

std::int64_t UpdateFlow::Now() const {
  // An injected clock, when set, replaces the system clock; either way the value is in seconds
  // since 1970.
  if (services_.now) return services_.now();
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

bool UpdateFlow::AcceptIndex(const std::vector<std::uint8_t>& index, const std::string& indexUrl) {
  UpdateFiles& files = services_.files;
  const fs::path signaturePath = settings_.appDataFolder / kIndexSignatureTempName;
  // The signature file is removed before and after use, so a stale one is never read for this
  // index.
  files.Remove(signaturePath);
  std::string signature;
  if (services_.downloader
          .Fetch(indexUrl + std::string(minisign::kSignatureSuffix), signaturePath, minisign::kMaxSignatureFileBytes,
                 {})
          .ok) {
    // A signature that cannot be fetched or read leaves the text empty, and that empty text is
    // passed to the check as it is.
    if (const auto bytes = files.ReadAll(signaturePath, minisign::kMaxSignatureFileBytes)) signature = TextOf(*bytes);
  }
  files.Remove(signaturePath);
  const IndexCheck check = CheckSignedIndex(index, signature, settings_.keys,
                                            ReadHighestSerial(files, settings_.programFolder), Now());
  if (check.verdict != IndexVerdict::Accepted) {
    refusal_ = check.verdict;
    services_.view.AppendText(Line(RefusalMessage(check.verdict)));
    services_.view.AppendText(Line(kDatabasesNotChanged));
    state_ = State::Refused;
    return false;
  }
  // The highest serial seen rises; an older publication is refused from now on.
  RecordSerial(files, settings_.programFolder, check.stamp.serial);
  // held_ is replaced only once an index is accepted, so a failed fetch keeps the addresses of an
  // earlier check in this run.
  held_ = UpdateIndex{};
  ReadUpdateIndex(TextOf(index), held_);
  return true;
}

void UpdateFlow::UpdateTheDatabases(bool indexRead, const std::string& indexError) {
  UpdateView& view = services_.view;
  view.AppendText(Line(kUpdateFound));
  DatabaseUpdateRequest request;
  request.folder = settings_.programFolder;
  request.sources = DatabaseSources(held_, IndexUrl());
  request.keys = settings_.keys;
  // Addresses of an earlier check in this run are still used; without any, the
  // reason is the index that could not be fetched.
  if (!indexRead) request.noAddressReason = indexError;
  DatabaseLines lines(view);
  const DatabaseUpdateOutcome outcome =
      UpdateDatabases(request, services_.downloader, services_.files, lines);
  // Unchanged is reported like Replaced, and both call databasesReplaced when it is set. Only
  // ReplaceFailed adds a reason line; DownloadFailed adds nothing beyond the final not-changed
  // line.
  switch (outcome.result) {
    case DatabaseUpdateOutcome::Result::Replaced:
    case DatabaseUpdateOutcome::Result::Unchanged:
      view.AppendText(Line(kDatabasesUpdated));
      state_ = State::DatabasesReplaced;
      if (services_.databasesReplaced) services_.databasesReplaced();
      return;
    case DatabaseUpdateOutcome::Result::ReplaceFailed:
      view.AppendText(Line(std::string(kReplacingDatabases) + Failed(outcome.reason)));
      break;
    case DatabaseUpdateOutcome::Result::DownloadFailed:
      break;
  }
  view.AppendText(Line(kDatabasesNotChanged));
  state_ = State::DatabasesFailed;
}

void UpdateFlow::CheckTheProgram(bool indexRead, const std::string& indexError) {
  UpdateView& view = services_.view;
  UpdateFiles& files = services_.files;
  const fs::path indexPath = settings_.appDataFolder / kIndexTempName;
  view.AppendText(Line(kDatabasesUpToDate));
  // The index is already parsed into held_, so its file can be removed before the version test.
  files.Remove(indexPath);
  state_ = State::UpToDate;
  if (!indexRead) {
    // Without this check's index nothing is known about the server's version.
    view.AppendText(Line(std::string(kVersionNotChecked) + indexError));
    return;
  }
  // When IsNewerVersion says no, the latest-version line ends the check.
  if (!IsNewerVersion(held_.serverDigits, VersionDigits(settings_.localVersion))) {
    view.AppendText(Line(LatestVersionLine(settings_.programName)));
    return;
  }
  // The downloading text has no line end, so StartProgramDownload's Success or Failed result lands
  // on the same line.
  view.AppendText(kRule + std::string(kLineEnd) + Line(kUpdateFound));
  view.AppendText(std::string(kDownloadingProgram));
  state_ = State::ProgramUpdateFound;
  // A download that fails to start is shown only as text: the state stays ProgramUpdateFound and
  // the change log is still fetched.
  StartProgramDownload();
  files.Remove(indexPath);
  ShowChangeLog();
}

void UpdateFlow::StartProgramDownload() {
  UpdateView& view = services_.view;
  // Only one download runs at a time, so a second check during a running download reports a
  // failure instead of starting another.
  if (programDownload_ == ProgramDownload::Running) {
    view.AppendText(Line(Failed("a program download is already under way")));
    return;
  }
  if (held_.programUrl.empty()) {
    view.AppendText(Line(Failed("the update index gives no address for it")));
    return;
  }
  // The extension comes from the index, so anything but .exe is refused before a byte is fetched.
  if (!IsExeExtension(held_.programExtension)) {
    view.AppendText(Line(Failed("the program update is not a .exe file")));
    return;
  }
  // The digest must be present and well formed now, because the finished download is compared
  // against it.
  const FileDigest digest = held_.digests[kDigestProgram];
  if (digest.state != FileDigest::State::Given) {
    view.AppendText(Line(Failed(digest.state == FileDigest::State::Malformed
                                    ? MalformedDigestReason()
                                    : std::string("the update index gives no SHA-256 digest for it"))));
    return;
  }
  const std::string url = ResolveUrl(IndexUrl(), held_.programUrl);
  // Its signature now, so that the finished download can be checked at once.
  const fs::path signaturePath = settings_.appDataFolder / kIndexSignatureTempName;
  services_.files.Remove(signaturePath);
  std::string signature;
  if (services_.downloader
          .Fetch(url + std::string(minisign::kSignatureSuffix), signaturePath, minisign::kMaxSignatureFileBytes, {})
          .ok) {
    if (const auto bytes = services_.files.ReadAll(signaturePath, minisign::kMaxSignatureFileBytes))
      signature = TextOf(*bytes);
  }
  services_.files.Remove(signaturePath);
  // Only the signature's form is tested here; the verification itself runs on the finished file in
  // OnDownloadComplete.
  if (!minisign::ParseSignature(signature)) {
    view.AppendText(Line(Failed(std::string(kNotSignedByKestro) + " (its signature could not be downloaded)")));
    return;
  }
  const fs::path folder = settings_.installerFolder.empty() ? settings_.programFolder : settings_.installerFolder;
  if (services_.makeInstallerFolder) {
    // A folder that cannot be prepared stops the download before anything is written.
    if (const std::string problem = services_.makeInstallerFolder(folder); !problem.empty()) {
      view.AppendText(Line(Failed(problem)));
      return;
    }
  }
  const fs::path finalPath = folder / ProgramUpdateFileName(held_.serverDigits, held_.programExtension);
  // Downloaded under a private name nobody can guess, in a folder only
  // administrators can write, and renamed only once verified.
  fs::path partial = finalPath;
  // The final path gets a dot, 16 random hex digits and the partial suffix, as in
  // "UPDATE_4.3.exe.<16 digits>.part".
  partial += "." + RandomHex(8) + std::string(kPartialSuffix);
  std::string error;
  if (!services_.background.BeginDownload(url, partial, kMaxProgramBytes, error)) {
    view.AppendText(Line(Failed(error.empty() ? "the download could not be started" : error)));
    return;
  }
  // The digest, the signature and both paths are recorded only after a successful start, and the
  // download events are matched against them.
  programDownload_ = ProgramDownload::Running;
  programDigest_ = digest;
  programSignature_ = signature;
  programFile_ = finalPath;
  programPartial_ = partial;
  view.AppendText(Line(kSuccess));
}

void UpdateFlow::ShowChangeLog() {
  UpdateFiles& files = services_.files;
  const fs::path logPath = settings_.appDataFolder / kChangeLogTempName;
  files.Remove(logPath);
  services_.downloader.Fetch(ServerFolderAddress(settings_.serverBase) + std::string(kChangeLogFileName),
                             logPath, kMaxChangeLogBytes, {});
  const auto bytes = files.ReadAll(logPath, kMaxChangeLogBytes);
  // An unreadable change log throws, which turns the whole check into a server error even though
  // the program download has already begun.
  if (!bytes) throw ServerFailure("the change log cannot be read");
  services_.view.AppendText(kRule + TextOf(*bytes) + kRule + std::string(kLineEnd));
  files.Remove(logPath);
}

void UpdateFlow::OnDownloadProgress(std::uint64_t received, std::uint64_t total,
                                    const fs::path& destination) {
  // Events for another file, for a download no longer running, or with an unknown total are
  // dropped.
  if (programDownload_ != ProgramDownload::Running || destination != programPartial_ || total == 0) return;
  services_.view.ShowProgress(received, total);
}

void UpdateFlow::OnDownloadError(const fs::path& destination, const std::string& reason) {
  if (programDownload_ != ProgramDownload::Running || destination != programPartial_) return;
  FailProgramDownload(reason);
}

void UpdateFlow::FailProgramDownload(const std::string& reason) {
  // Setting Failed first makes every later event for this file return at once.
  programDownload_ = ProgramDownload::Failed;
  services_.files.Remove(programPartial_);
  services_.view.ResetProgress();
  std::string text(kErrorDownload);
  if (!reason.empty()) text += std::string(kLineEnd) + reason;
  // SetText replaces the whole text box, so the error stands alone, with its reason on a second
  // line.
  services_.view.SetText(text);
}

void UpdateFlow::OnDownloadComplete(std::uint64_t total, const fs::path& destination) {
  // After an error (or for any other file) there is nothing to offer.
  if (programDownload_ != ProgramDownload::Running || destination != programPartial_) return;
  UpdateFiles& files = services_.files;
  const auto size = files.FileSize(programPartial_);
  // The tests run from cheapest to costliest: size, expected total, cap, digest, signature, trust
  // test, then the rename. Any failure removes the partial file.
  if (!size || *size == 0) return FailProgramDownload("the server sent no data");
  // A total of zero means the size was never announced, so only the cap applies; 1,000 of 2,000
  // bytes fails here.
  if (total != 0 && *size != total) {
    return FailProgramDownload("the download is incomplete (" + std::to_string(*size) + " of " +
                               std::to_string(total) + " bytes)");
  }
  // kMaxProgramBytes was also given to BeginDownload, and here it is tested again on the file's
  // own size.
  if (*size > kMaxProgramBytes) return FailProgramDownload(OversizeReason(kMaxProgramBytes));
  const auto digest = Sha256OfFile(programPartial_);
  if (!digest) return FailProgramDownload("the downloaded file cannot be read");
  // Both the stored digest's state and its value must match the SHA-256 of the file, byte for
  // byte.
  if (programDigest_.state != FileDigest::State::Given || *digest != programDigest_.value)
    return FailProgramDownload(DigestMismatchReason());
  const minisign::Verification verified =
      minisign::VerifyFile(programPartial_, programSignature_, settings_.keys, kMaxProgramBytes);
  if (verified.verdict != minisign::Verdict::Valid) {
    return FailProgramDownload(std::string(kNotSignedByKestro) + " (" + minisign::VerdictText(verified.verdict) +
                               ")");
  }
  if (services_.installerTrustProblem) {
    if (const std::string problem = services_.installerTrustProblem(programPartial_); !problem.empty())
      return FailProgramDownload(problem);
  }
  // Only a file that passed every test gets its final name, and that name is the one opened for
  // install.
  if (!files.Replace(programPartial_, programFile_)) {
    return FailProgramDownload("the file could not be saved as " + programFile_.filename().string());
  }
  programDownload_ = ProgramDownload::Completed;
  UpdateView& view = services_.view;
  view.ResetProgress();
  view.SetText(Line(kProgramDownloaded));
  // The installer starts only on the user's Yes; No leaves the verified file in place.
  if (view.AskYesNo(std::string(kAskInstall))) view.OpenFile(programFile_);
}

}  // namespace kestro::update
