/*
 * Downloads every signature database into a staged ".new" file, checks its size, its index digest
 * (through VerifyDatabase) and its minisign signature, and then puts all of them in place together
 * or leaves the current files as they are. UpdateDatabases walks the kinds in order through
 * FetchOne and reports each step to the observer. The first refusal removes every staged file and
 * ends the update. When the request asks for it, staged files identical to the current ones are
 * dropped as Unchanged. ReplaceDatabases copies each current file aside to ".old", replaces the
 * files in order, and on a failure puts back the ones already replaced.
 */
#include "update/database_update.hpp"

#include "sigdb/database_loader.hpp"
#include "update/update_texts.hpp"

namespace kestro::update {
namespace {

namespace fs = std::filesystem;
using sigdb::DatabaseKind;

// Maps a loop index from 0 to kDatabaseCount - 1 onto the enum, so every loop here relies on the
// kinds being numbered from 0 in that order.
DatabaseKind KindAt(int k) {
  return static_cast<DatabaseKind>(k);
}

std::string FileName(DatabaseKind kind) {
  return std::string(sigdb::DatabaseFileName(kind));
}

fs::path TargetPath(const fs::path& folder, DatabaseKind kind) {
  return folder / FileName(kind);
}

// Removes the staged database of every kind and ignores each result; staged signature files are
// not touched here.
void RemoveStaged(const fs::path& folder, UpdateFiles& files) {
  for (int k = 0; k < kDatabaseCount; ++k) files.Remove(StagedDatabasePath(folder, KindAt(k)));
}

// Downloads and checks one database into its staged path.
DatabaseCheck FetchOne(const DatabaseUpdateRequest& request, DatabaseKind kind, UrlDownloader& downloader,
                       UpdateFiles& files, DatabaseUpdateObserver& observer) {
  // Every early return below hands back this object with only its reason set.
  DatabaseCheck refused;
  const DatabaseSource& source = request.sources[static_cast<std::size_t>(kind)];
  if (source.url.empty()) {
    refused.reason = request.noAddressReason;
    return refused;
  }
  const fs::path staged = StagedDatabasePath(request.folder, kind);
  // A staged file left over from an earlier run must go first; if it cannot be removed, this kind
  // is refused before anything is fetched.
  if (!files.Remove(staged)) {
    refused.reason = "the old temporary file " + staged.filename().string() + " cannot be removed";
    return refused;
  }
  // A missing digest refuses the kind before any download.
  if (source.digest.state == FileDigest::State::Absent) {
    refused.reason = "the update index gives no SHA-256 digest for it";
    return refused;
  }
  // The signature first: it is small, and nothing is fetched for a file that
  // cannot be vouched for.
  const fs::path stagedSignature = StagedSignaturePath(request.folder, kind);
  // The staged signature is removed before and after its download without checking the result, and
  // only its bytes are kept in memory.
  files.Remove(stagedSignature);
  const DownloadResult signatureDownload =
      downloader.Fetch(source.url + std::string(minisign::kSignatureSuffix), stagedSignature,
                       minisign::kMaxSignatureFileBytes, {});
  // A failed download and a failed read both leave nullopt, so both get the same refusal below.
  const auto signature =
      signatureDownload.ok ? files.ReadAll(stagedSignature, minisign::kMaxSignatureFileBytes) : std::nullopt;
  files.Remove(stagedSignature);
  if (!signature) {
    refused.reason = std::string(kNotSignedByKestro) + " (its signature could not be downloaded)";
    return refused;
  }
  // The download is capped at the database size limit, and its progress is passed to the observer
  // for this kind.
  const DownloadResult download = downloader.Fetch(
      source.url, staged, static_cast<std::uint64_t>(sigdb::kMaxDatabaseBytes),
      [&](std::uint64_t received, std::uint64_t total) { observer.DownloadProgress(kind, received, total); });
  if (!download.ok) {
    refused.reason = download.error.empty() ? "the download failed" : download.error;
    return refused;
  }
  // The size is checked again on disk. When FileSize gives no value this check is skipped, and the
  // read below is still bounded by the same limit.
  const auto size = files.FileSize(staged);
  if (size && *size > static_cast<std::uint64_t>(sigdb::kMaxDatabaseBytes)) {
    refused.reason = "the file is too large for a database";
    return refused;
  }
  const auto bytes = files.ReadAll(staged, static_cast<std::size_t>(sigdb::kMaxDatabaseBytes));
  if (!bytes) {
    refused.reason = "the downloaded file cannot be read";
    return refused;
  }
  // A failed content check is returned as it is, with its own reason; the signature is checked
  // last, and on success the check from VerifyDatabase is what the caller gets.
  DatabaseCheck check = VerifyDatabase(*bytes, kind, source.digest);
  if (!check.ok) return check;
  // Views the signature bytes as text without copying them, so the view is valid only while
  // signature lives.
  const std::string_view signatureText(reinterpret_cast<const char*>(signature->data()), signature->size());
  const minisign::Verification verified = minisign::Verify(*bytes, signatureText, request.keys);
  if (verified.verdict != minisign::Verdict::Valid) {
    refused.reason = std::string(kNotSignedByKestro) + " (" + minisign::VerdictText(verified.verdict) + ")";
    return refused;
  }
  return check;
}

// True only when every kind has both files readable and byte for byte equal; a missing current
// file counts as different.
bool StagedEqualCurrent(const fs::path& folder, UpdateFiles& files) {
  const auto limit = static_cast<std::size_t>(sigdb::kMaxDatabaseBytes);
  for (int k = 0; k < kDatabaseCount; ++k) {
    const auto current = files.ReadAll(TargetPath(folder, KindAt(k)), limit);
    const auto staged = files.ReadAll(StagedDatabasePath(folder, KindAt(k)), limit);
    if (!current || !staged || *current != *staged) return false;
  }
  return true;
}

}  // namespace

// Relative database URLs are resolved against the index URL. An empty URL stays empty and is later
// refused in FetchOne with noAddressReason; digests are copied as the index gives them.
std::array<DatabaseSource, kDatabaseCount> DatabaseSources(const UpdateIndex& index,
                                                           const std::string& indexUrl) {
  std::array<DatabaseSource, kDatabaseCount> sources;
  for (std::size_t k = 0; k < sources.size(); ++k) {
    sources[k].url =
        index.databaseUrls[k].empty() ? std::string() : ResolveUrl(indexUrl, index.databaseUrls[k]);
    sources[k].digest = index.digests[k];
  }
  return sources;
}

// For a database file name N this gives N.new; the signature path below is N.new plus the
// signature suffix, and the kept copy is N.old.
fs::path StagedDatabasePath(const fs::path& folder, DatabaseKind kind) {
  return folder / (FileName(kind) + ".new");
}

fs::path StagedSignaturePath(const fs::path& folder, DatabaseKind kind) {
  return folder / (FileName(kind) + ".new" + std::string(minisign::kSignatureSuffix));
}

fs::path KeptDatabasePath(const fs::path& folder, DatabaseKind kind) {
  return folder / (FileName(kind) + ".old");
}

DatabaseUpdateOutcome UpdateDatabases(const DatabaseUpdateRequest& request, UrlDownloader& downloader,
                                      UpdateFiles& files, DatabaseUpdateObserver& observer) {
  DatabaseUpdateOutcome outcome;
  // The observer gets DownloadStarting and then DownloadChecked for each kind attempted, failures
  // included; no later kind is attempted after a failure.
  for (int k = 0; k < kDatabaseCount; ++k) {
    const DatabaseKind kind = KindAt(k);
    observer.DownloadStarting(kind);
    const DatabaseCheck check = FetchOne(request, kind, downloader, files, observer);
    observer.DownloadChecked(kind, check, request.sources[static_cast<std::size_t>(k)].digest);
    if (!check.ok) {
      RemoveStaged(request.folder, files);
      outcome.result = DatabaseUpdateOutcome::Result::DownloadFailed;
      outcome.failedKind = kind;
      outcome.reason = check.reason;
      return outcome;
    }
  }
  // Reached only when every kind has passed its checks.
  if (request.keepWhenIdentical && StagedEqualCurrent(request.folder, files)) {
    RemoveStaged(request.folder, files);
    outcome.result = DatabaseUpdateOutcome::Result::Unchanged;
    return outcome;
  }
  // ReplaceDatabases removes the staged files itself on each failure path, so no cleanup is done
  // here.
  const ReplaceOutcome replaced = ReplaceDatabases(request.folder, files);
  if (!replaced.ok) {
    outcome.result = DatabaseUpdateOutcome::Result::ReplaceFailed;
    outcome.reason = replaced.reason;
    return outcome;
  }
  outcome.result = DatabaseUpdateOutcome::Result::Replaced;
  return outcome;
}

ReplaceOutcome ReplaceDatabases(const fs::path& folder, UpdateFiles& files) {
  ReplaceOutcome outcome;
  // Records which kinds had a current file, so a rollback knows whether to put a copy back or to
  // delete the new file.
  std::array<bool, kDatabaseCount> hadFile{};
  const auto removeKept = [&] {
    for (int k = 0; k < kDatabaseCount; ++k) files.Remove(KeptDatabasePath(folder, KindAt(k)));
  };

  // A copy of each file in use, so a failure half-way can put it back. The files
  // in use stay where they are meanwhile.
  for (int k = 0; k < kDatabaseCount; ++k) {
    const DatabaseKind kind = KindAt(k);
    // A FileSize with a value is taken as proof that the file exists.
    hadFile[static_cast<std::size_t>(k)] = files.FileSize(TargetPath(folder, kind)).has_value();
    if (hadFile[static_cast<std::size_t>(k)] &&
        !files.Copy(TargetPath(folder, kind), KeptDatabasePath(folder, kind))) {
      // Nothing has been replaced yet, so removing the copies and the staged files leaves the
      // current databases untouched.
      removeKept();
      RemoveStaged(folder, files);
      outcome.reason = "a copy of " + FileName(kind) + " could not be kept aside";
      return outcome;
    }
  }

  for (int k = 0; k < kDatabaseCount; ++k) {
    const DatabaseKind kind = KindAt(k);
    // Replace puts the staged file over the target. On the first failure at kind k, kinds 0 to k -
    // 1 are rolled back.
    if (files.Replace(StagedDatabasePath(folder, kind), TargetPath(folder, kind))) continue;
    outcome.reason = FileName(kind) + " could not be replaced";
    // Put back the ones already replaced. A copy that could not be put back
    // stays beside the database, the one place the old file still exists.
    std::array<bool, kDatabaseCount> keepCopy{};
    for (int j = 0; j < k; ++j) {
      const DatabaseKind back = KindAt(j);
      // A kind that had a file gets its .old copy back; one that had none has its new file
      // removed, so it is absent again.
      const bool restored = hadFile[static_cast<std::size_t>(j)]
                                ? files.Replace(KeptDatabasePath(folder, back), TargetPath(folder, back))
                                : files.Remove(TargetPath(folder, back));
      if (!restored) {
        keepCopy[static_cast<std::size_t>(j)] = true;
        outcome.reason += "; the old " + FileName(back) + " could not be put back (it is kept as " +
                          KeptDatabasePath(folder, back).filename().string() + ")";
      }
    }
    // For example, if kind 1 cannot be replaced and kind 0's copy cannot be put back, only kind
    // 0's .old file stays, and its name is added to the reason.
    for (int j = 0; j < kDatabaseCount; ++j) {
      if (!keepCopy[static_cast<std::size_t>(j)]) files.Remove(KeptDatabasePath(folder, KindAt(j)));
    }
    RemoveStaged(folder, files);
    return outcome;
  }
  // Every kind was replaced, so the kept copies are no longer needed.
  removeKept();
  outcome.ok = true;
  return outcome;
}

}  // namespace kestro::update
