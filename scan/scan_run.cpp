#include "scan/scan_run.hpp"

#include <cmath>
#include <system_error>
#include <utility>

#include "checks/extension_list.hpp"
#include "platform/folder_listing.hpp"
#include "scan/scan_texts.hpp"

namespace kestro::scan {
namespace fs = std::filesystem;

namespace {

constexpr char kSeparator = static_cast<char>(fs::path::preferred_separator);

std::string FolderText(const fs::path& folder) {
  std::string text = checks::PathUtf8(folder);
  if (text.empty() || text.back() != kSeparator) text.push_back(kSeparator);
  return text;
}

bool IsArchiveName(std::string_view pathText) {
  return checks::PassesExtensionListText(pathText, kArchiveExtension);
}

void HandOverFile(fs::path path, CandidateSink& sink, ScanObserver& observer) {
  observer.FileHandedOver(path);
  sink.ScanFile(std::move(path));
}

bool HandOverArchive(const fs::path& path, CandidateSink& sink, ScanObserver& observer) {
  if (!sink.AcceptsArchive(path)) return false;
  observer.ArchiveHandedOver(path);
  sink.ScanArchive(path);
  return true;
}

}  // namespace

// One folder of the walks: its path, the text a child's path begins with (in
// the system's characters, as `folder / name` would build it), and its UTF-8
// text for the scan-path label and the extension tests. Built once per folder,
// so that a file costs no path parsing unless it is handed over.
struct ScanRun::WalkFolder {
  explicit WalkFolder(fs::path folder) : path(std::move(folder)), text(FolderText(path)) {
    const fs::path::string_type withChild = (path / "x").native();
    childPrefix = withChild.substr(0, withChild.size() - 1);
  }
  fs::path Child(std::basic_string_view<fs::path::value_type> name) const {
    // One block for the whole text (a copy of the prefix, then an append,
    // would take two).
    fs::path::string_type native;
    native.reserve(childPrefix.size() + name.size());
    native.append(childPrefix).append(name);
    return fs::path(std::move(native));
  }

  fs::path path;
  std::string text;
  fs::path::string_type childPrefix;
};

bool HandOverCandidate(const fs::path& path, CandidateSink& sink, ScanObserver& observer) {
  const std::string text = checks::PathUtf8(path);
  if (IsArchiveName(text)) return HandOverArchive(path, sink, observer);
  if (!checks::PassesExtensionListText(text, kScanExtensions)) return false;
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec || size > kWalkSizeLimit) return false;
  HandOverFile(path, sink, observer);
  return true;
}

ScanRun::ScanRun(ScanState& state, ScanObserver& observer, PauseCheckpoint& checkpoint, ScanMarkers& markers,
                 ScanServices& services, CandidateSink& sink, ScanOptions options)
    : state_(state),
      observer_(observer),
      checkpoint_(checkpoint),
      markers_(markers),
      services_(services),
      sink_(sink),
      options_(options) {}

bool ScanRun::IsDriveFolderText(std::string_view target) {
  return target.size() >= 3 && target[1] == ':' && target[2] == '\\';
}

bool ScanRun::StartFromCommand(const std::string& targetText) {
  if (!IsDriveFolderText(targetText)) {
    observer_.ShowMessageAndWait(kPathNotFound, MessageIcon::Exclamation);
    return false;
  }
  if (state_.ScanRunning) {
    observer_.AlreadyRunning();
    return false;
  }
  state_.ScanTarget = fs::path(std::u8string(targetText.begin(), targetText.end()));
  services_.WriteScanHeader(state_.ScanTarget);
  Run();
  return true;
}

bool ScanRun::ScanContextMenu(const std::string& targetText) {
  // The hand-over is judged as given ("C:" is refused), then scanned as a folder.
  if (!IsDriveFolderText(targetText)) return StartFromCommand(targetText);
  std::string text = targetText;
  if (text.back() != '\\') text.push_back('\\');
  return StartFromCommand(text);
}

bool ScanRun::ScanContextMenu(const fs::path& folder) {
  if (state_.ScanRunning) {
    observer_.AlreadyRunning();
    return false;
  }
  const std::string text = FolderText(folder);
  state_.ScanTarget = fs::path(std::u8string(text.begin(), text.end()));
  services_.WriteScanHeader(state_.ScanTarget);
  Run();
  return true;
}

void ScanRun::Run() {
  BeginState();
  // The begin state clears the stop request: a Stop given before the run got
  // here is answered now, as is a Pause.
  checkpoint_.WaitWhilePaused();

  if (!state_.Buffering && options_.CountFirst) {
    state_.Buffering = true;
    observer_.CountingStarted();
    CountingWalk(state_.ScanTarget);
    state_.Buffering = false;
  }
  observer_.CountingEnded();

  if (options_.FixReg) services_.RepairRegistry();

  observer_.WalkStarted();

  std::uint32_t counter = 0;
  ScanningWalk(state_.ScanTarget, counter);
  sink_.Drain();

  Finish(state_.DetectionCount);
}

void ScanRun::Stop() {
  state_.StopRequested = true;
  EndState();
}

bool ScanRun::Enters(const fs::path& folder) const {
  return options_.Filter == nullptr || options_.Filter->EntersFolder(folder);
}

bool ScanRun::Takes(const WalkFolder& folder, platform::FolderListing& listing) const {
  // The file's path is built only for a filter that asks for it.
  if (options_.Filter == nullptr || !options_.Filter->FiltersFiles()) return true;
  return options_.Filter->TakesFile(folder.Child(listing.NativeName()));
}

void ScanRun::BeginState() {
  markers_.SetMarker("MulaiScan", 1);
  markers_.DeleteMarker("VirusDetected");
  state_.StopRequested = false;
  state_.ScanRunning = true;
  observer_.RunStarted();
}

void ScanRun::CountingWalk(const fs::path& folder) {
  platform::FolderListing listing(folder);
  if (!listing.Opened()) return;
  const WalkFolder here(folder);
  while (!state_.StopRequested && listing.Next()) {
    switch (listing.Kind()) {
      case platform::ListedKind::Folder: {
        const fs::path child = here.Child(listing.NativeName());
        if (!Enters(child)) break;
        ++state_.TotalFolders;
        observer_.Counted(state_.TotalFiles, state_.TotalFolders);
        CountingWalk(child);
        break;
      }
      case platform::ListedKind::File:
      case platform::ListedKind::OtherFile:
        if (!Takes(here, listing)) break;
        checkpoint_.WaitWhilePaused();
        ++state_.TotalFiles;
        observer_.Counted(state_.TotalFiles, state_.TotalFolders);
        break;
      case platform::ListedKind::Skipped:
        break;
    }
  }
  if (!listing.Failed() && !state_.StopRequested) observer_.FolderCounted();
}

void ScanRun::ScanningWalk(const fs::path& folder, std::uint32_t& counter) {
  platform::FolderListing listing(folder);
  if (!listing.Opened()) {
    observer_.FolderNotListed(folder);
    return;
  }
  const WalkFolder here(folder);
  while (listing.Next()) {
    if (state_.StopRequested) {
      observer_.Stopping();
      return;
    }
    switch (listing.Kind()) {
      case platform::ListedKind::Folder: {
        const fs::path child = here.Child(listing.NativeName());
        if (Enters(child)) ScanningWalk(child, counter);
        break;
      }
      case platform::ListedKind::File:
      case platform::ListedKind::OtherFile:
        if (Takes(here, listing)) VisitFile(here, listing, counter);
        break;
      case platform::ListedKind::Skipped:
        break;
    }
  }
}

void ScanRun::VisitFile(const WalkFolder& folder, platform::FolderListing& listing, std::uint32_t& counter) {
  checkpoint_.WaitWhilePaused();
  ++counter;
  const std::string_view name = listing.Name();
  if (observer_.WantsVisitedPath()) {
    ShortenScanPathInto(label_, folder.text, name, kSeparator);
    observer_.FileVisited(label_);
  }
  state_.FilesScanned = counter;
  int percent = 0;
  if (state_.TotalFiles > 0) {
    const double ratio = static_cast<double>(state_.FilesScanned) / state_.TotalFiles * 100.0;
    // Files added after the counting pass would carry the bar past its end.
    percent = static_cast<int>(std::min(100.0, std::nearbyint(ratio)));
  }
  observer_.Progress(percent, static_cast<std::uint64_t>(state_.FilesScanned) +
                                  static_cast<std::uint64_t>(state_.ArchiveMembersScanned));

  // The candidate rules on the path text, and a path built only for what is
  // handed over. The size limit is applied here where the listing holds the
  // size; otherwise the file's check applies it when its open learns the size,
  // which saves a system call per candidate.
  pathText_.assign(folder.text).append(name);
  if (IsArchiveName(pathText_)) {
    HandOverArchive(folder.Child(listing.NativeName()), sink_, observer_);
    return;
  }
  if (!checks::PassesExtensionListText(pathText_, kScanExtensions)) return;
  if (const std::optional<std::int64_t> size = listing.KnownFileSize();
      size && (*size < 0 || static_cast<std::uint64_t>(*size) > kWalkSizeLimit)) {
    return;
  }
  HandOverFile(folder.Child(listing.NativeName()), sink_, observer_);
}

void ScanRun::Finish(std::uint32_t detections) {
  finishMessage_ = std::string(state_.StopRequested ? kScanAborted : kScanCompleted);
  observer_.Finished(state_, finishMessage_);
  services_.DeleteExtractFolder();
  markers_.DeleteMarker("MulaiScan");
  if (options_.Sound) services_.PlayFinishedSound();
  if (options_.ShutdownWhenDone) {
    services_.ShutDownComputer();
    return;
  }
  const std::uint32_t value = VirusDetectedValue(detections);
  markers_.SetMarker("VirusDetected", value);
  const MessageIcon icon =
      value == 1 ? MessageIcon::Information : value == 2 ? MessageIcon::Exclamation : MessageIcon::Error;
  observer_.ShowMessageAndWait(finishMessage_, icon);
  markers_.SetMarker("VirusDetected", value);
  state_.StopRequested = true;
  EndState();
}

void ScanRun::EndState() {
  state_.StopRequested = true;
  state_.ScanRunning = false;
  observer_.RunEnded();
  state_.ResetCounts();
}

}  // namespace kestro::scan
