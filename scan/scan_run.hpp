#pragma once
// The scan run over one folder tree, as a state machine that knows nothing of
// windows: begin state, the counting pass, the optional registry repair, the
// scanning walk, the finish and the end state. Its events go to a ScanObserver,
// which decides what to show for them; Pause and Stop are answered at a
// PauseCheckpoint; the registry markers, sounds, shutdown and the other side
// effects go through ScanServices; every candidate file goes to a CandidateSink
// (the file pipeline and the archive scanner).

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "scan/scan_state.hpp"

namespace kestro::platform {
class FolderListing;
}

namespace kestro::scan {

enum class MessageIcon { Information, Exclamation, Error };

// The events of a scan run, in the order a run reports them, and the one thing
// the run asks of whoever follows it (a message the user closes). The run says
// what happened; the window or the console decides what to show for it. Every
// method has an empty default so that a console or a test implements only what
// it uses.
class ScanObserver {
 public:
  virtual ~ScanObserver() = default;
  // The Scan command or a hand-over came while a run is active; nothing starts.
  virtual void AlreadyRunning() {}
  // The begin state is applied: the run has begun.
  virtual void RunStarted() {}
  // The counting pass begins; Counted follows as it finds entries.
  virtual void CountingStarted() {}
  virtual void Counted(std::uint32_t /*files*/, std::uint32_t /*folders*/) {}
  // The counting pass has listed one folder to its end (not stopped, not failed).
  virtual void FolderCounted() {}
  // The counting pass is over (or was not made); the registry repair may follow.
  virtual void CountingEnded() {}
  // The scanning walk begins.
  virtual void WalkStarted() {}
  // The walk visits a file: its path as shown (a long one shortened by ShortenScanPath).
  // The view lasts only for the call.
  virtual void FileVisited(std::string_view /*shownPath*/) {}
  // False when FileVisited would not use the path: the walk then does not build
  // the label at all.
  virtual bool WantsVisitedPath() const { return true; }
  // After each visited file: the bar's percent of the counted files (0 without
  // a count), and the files and archive members scanned so far.
  virtual void Progress(int /*percent*/, std::uint64_t /*scanned*/) {}
  // A file goes to the file check.
  virtual void FileHandedOver(const std::filesystem::path& /*path*/) {}
  // An archive goes to the archive scanner.
  virtual void ArchiveHandedOver(const std::filesystem::path& /*path*/) {}
  // An archive member has been checked: its name (UTF-8, as stored) and the
  // files and archive members scanned so far.
  virtual void ArchiveMemberScanned(std::string_view /*memberName*/, std::uint64_t /*scanned*/) {}
  // A folder of the scanning walk could not be listed (missing, no access); the
  // walk skips it and goes on.
  virtual void FolderNotListed(const std::filesystem::path& /*folder*/) {}
  // The walk has seen the stop request and returns.
  virtual void Stopping() {}
  // The run is finishing with `message` ("Scanning completed !" / "Scanning
  // aborted !"); the counts are still those of the run (the end state resets
  // them afterwards).
  virtual void Finished(const ScanState& /*state*/, std::string_view /*message*/) {}
  // A message the user must close; returns when it is closed. The run waits
  // for it (the finish message, "Path not found !").
  virtual void ShowMessageAndWait(std::string_view /*text*/, MessageIcon /*icon*/) {}
  // The end state is applied: no run is active any more.
  virtual void RunEnded() {}
};

// Where the walks and the archive scanner hold at every entry: returns once the
// run may go on (Pause released), and sets the run's stop request when Stop has
// been given meanwhile.
class PauseCheckpoint {
 public:
  virtual ~PauseCheckpoint() = default;
  virtual void WaitWhilePaused() = 0;
};

class NoPauseCheckpoint final : public PauseCheckpoint {
 public:
  void WaitWhilePaused() override {}
};

// The scan markers ("MulaiScan", "VirusDetected") kept in the settings store.
class ScanMarkers {
 public:
  virtual ~ScanMarkers() = default;
  virtual void SetMarker(std::string_view name, std::uint32_t value) = 0;
  virtual void DeleteMarker(std::string_view name) = 0;
};

class NoScanMarkers final : public ScanMarkers {
 public:
  void SetMarker(std::string_view, std::uint32_t) override {}
  void DeleteMarker(std::string_view) override {}
};

// Side effects of a run other than showing things.
class ScanServices {
 public:
  virtual ~ScanServices() = default;
  virtual void WriteScanHeader(const std::filesystem::path& /*target*/) {}
  virtual void RepairRegistry() {}
  virtual void DeleteExtractFolder() {}
  virtual void PlayFinishedSound() {}
  virtual void ShutDownComputer() {}
};

// Where the walk hands candidate files.
class CandidateSink {
 public:
  virtual ~CandidateSink() = default;
  // A listed file whose name passed (the path is handed over, not copied). Its
  // size is at most the walk's limit where the listing holds sizes; elsewhere
  // the file's check, which learns the size when it opens the file, leaves a
  // larger one alone (ScanOneFile).
  virtual void ScanFile(std::filesystem::path path) = 0;
  // True when an archive name may be scanned (not a numbered volume).
  virtual bool AcceptsArchive(const std::filesystem::path& path) = 0;
  virtual void ScanArchive(const std::filesystem::path& path) = 0;
  // Waits until every file handed over has been checked and its results committed
  // (a sink that works in parallel); the walk calls it before counting results.
  virtual void Drain() {}
};

// Hands one file to the sink by the walk's candidate rules: an archive name goes
// to the archive scanner when the sink accepts it; any other file of at most the
// size limit whose name passes the extension list goes to the file pipeline.
// False when the file was not handed over.
bool HandOverCandidate(const std::filesystem::path& path, CandidateSink& sink, ScanObserver& observer);

// Which entries the walks visit (the console's exclusions and its one file
// system rule); without one, every entry is visited.
class WalkFilter {
 public:
  virtual ~WalkFilter() = default;
  // A folder below the target: false prunes it, unlisted and uncounted.
  virtual bool EntersFolder(const std::filesystem::path& folder) const = 0;
  // A file: false passes over it, uncounted and unscanned.
  virtual bool TakesFile(const std::filesystem::path& file) const = 0;
  // False when TakesFile takes every file: the walks then build no path to ask.
  virtual bool FiltersFiles() const { return true; }
};

struct ScanOptions {
  bool FixReg = false;            // repair the registry before the walk
  bool Sound = true;              // play the finished sound
  bool ShutdownWhenDone = false;  // the "Shutdown PC when scanning is complete" box
  const WalkFilter* Filter = nullptr;  // every entry when null
  // The counting pass before the walk, which only scales the progress bar. A
  // caller that shows no progress turns it off and saves a walk of the tree.
  bool CountFirst = true;
};

class ScanRun {
 public:
  ScanRun(ScanState& state, ScanObserver& observer, PauseCheckpoint& checkpoint, ScanMarkers& markers,
          ScanServices& services, CandidateSink& sink, ScanOptions options);

  // True when characters 2 and 3 of a target text are ":\" (a drive folder).
  static bool IsDriveFolderText(std::string_view target);

  // The Scan command: refuses a target that is not a drive folder with "Path not
  // found !"; while a run is active it only reports AlreadyRunning (the
  // running scan keeps its target). True when a run was made.
  bool StartFromCommand(const std::string& targetText);

  // A folder handed over from the shell (the program's command line): the same
  // rules as the Scan command, and the target gets a trailing separator.
  bool ScanContextMenu(const std::string& targetText);
  bool ScanContextMenu(const char* targetText) { return ScanContextMenu(std::string(targetText)); }
  // A folder whose hand-over text the caller has already accepted (a window
  // that checks the text itself): only the busy rule applies, and the target
  // gets a trailing separator of the platform.
  bool ScanContextMenu(const std::filesystem::path& folder);

  // Runs the whole scan of state.ScanTarget.
  void Run();

  // The Stop command: requests the stop and applies the end state.
  void Stop();

  // The finish message of the last run ("Scanning completed !" / "Scanning aborted !").
  const std::string& FinishMessage() const { return finishMessage_; }

 private:
  struct WalkFolder;

  void BeginState();
  bool Enters(const std::filesystem::path& folder) const;
  bool Takes(const WalkFolder& folder, platform::FolderListing& listing) const;
  void CountingWalk(const std::filesystem::path& folder);
  void ScanningWalk(const std::filesystem::path& folder, std::uint32_t& counter);
  void VisitFile(const WalkFolder& folder, platform::FolderListing& listing, std::uint32_t& counter);
  void Finish(std::uint32_t detections);
  void EndState();

  ScanState& state_;
  ScanObserver& observer_;
  PauseCheckpoint& checkpoint_;
  ScanMarkers& markers_;
  ScanServices& services_;
  CandidateSink& sink_;
  ScanOptions options_;
  std::string finishMessage_;
  std::string pathText_;  // the visited file's path as UTF-8, reused from file to file
  std::string label_;     // the visited file's shown path, reused from file to file
};

}  // namespace kestro::scan
