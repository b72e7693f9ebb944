#pragma once
// Watching for removable drives as they are mounted (kestro-scan --watch-media):
// the mount table is read again and again, and each removable mount that was
// not there at the previous reading is handed over once to be scanned. A drive
// mounted again later is a new arrival and is scanned again.

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestro::cli {

// One line of /proc/self/mountinfo.
struct MountEntry {
  std::string id;          // the mount's own number, new for every mount
  std::string device;      // "major:minor" of the mounted device
  std::filesystem::path mountPoint;
  std::string fsType;
  std::string source;      // "/dev/sdb1", "tmpfs", ...
};

// The entries of a mountinfo text; malformed lines are skipped. Octal escapes
// ("\040" for a blank) in the mount point and source are decoded.
std::vector<MountEntry> ParseMountInfo(std::string_view text);

// Where the mount table comes from.
class MountTable {
 public:
  virtual ~MountTable() = default;
  // The mounts now, or nothing when the table cannot be read this time.
  virtual std::optional<std::vector<MountEntry>> Read() = 0;
};

// The running system's table: /proc/self/mountinfo.
class ProcMountTable final : public MountTable {
 public:
  std::optional<std::vector<MountEntry>> Read() override;
};

// True when the mount lies at or under /media or /run/media (where desktops
// mount drives), or its device's disk says it is removable
// (<sys>/dev/block/<major:minor>, the disk of a partition being its parent,
// has "removable" = 1).
bool IsRemovableMount(const MountEntry& mount, const std::filesystem::path& sysRoot = "/sys");

class MediaWatcher {
 public:
  using RemovableTest = std::function<bool(const MountEntry&)>;
  using ScanMount = std::function<void(const MountEntry&)>;
  MediaWatcher(MountTable& table, RemovableTest removable, ScanMount scan)
      : table_(table), removable_(std::move(removable)), scan_(std::move(scan)) {}

  // Takes the mounts present now as known: they are not arrivals. Answers
  // false when the table cannot be read.
  bool Start();
  // Reads the table and scans each removable mount that arrived since the
  // previous reading, in the table's order. `stopped` is asked between scans.
  void Poll(const std::function<bool()>& stopped = [] { return false; });
  // Polls, then waits, until `stopped`.
  void Run(const std::function<bool()>& stopped, const std::function<void()>& wait);

 private:
  using Key = std::pair<std::string, std::filesystem::path>;
  MountTable& table_;
  RemovableTest removable_;
  ScanMount scan_;
  std::set<Key> known_;
};

}  // namespace kestro::cli
