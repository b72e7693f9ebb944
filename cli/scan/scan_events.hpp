#pragma once
// The events kestro-scan --syslog sends to the system's log: one per detection
// and one per finished scan target, each a single line (control characters of
// names shown as "?", so that a file name cannot forge a line of its own).

#include <cstdint>
#include <filesystem>

#include "platform/system_log.hpp"
#include "scan/scan_one_file.hpp"

namespace kestro::cli {

// The numbers of the events in the Windows log.
inline constexpr std::uint16_t kScanFinishedEventId = 1;
inline constexpr std::uint16_t kDetectionEventId = 2;

class ScanEvents {
 public:
  explicit ScanEvents(platform::SystemLog& log) : log_(log) {}
  // A warning: "detected <name> in <location>".
  void Detection(const scan::DetectionRecord& record);
  // Information: "scan of <target> completed: <files> files scanned, <n> detections"
  // ("stopped" instead of "completed" when it was interrupted).
  void ScanFinished(const std::filesystem::path& target, std::uint64_t files, std::uint32_t detections,
                    bool stopped);

 private:
  platform::SystemLog& log_;
};

}  // namespace kestro::cli
