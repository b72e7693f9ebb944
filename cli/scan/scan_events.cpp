/*
 * Formats scan results as single-line messages and hands each one to the SystemLog held by
 * reference, together with a level and a fixed event number. Names pass through DisplayText before
 * they are written.
 */
#include "cli/scan/scan_events.hpp"

#include <string>

#include "cli/common/entry.hpp"
#include "cli/common/named_file.hpp"

namespace kestro::cli {

void ScanEvents::Detection(const scan::DetectionRecord& record) {
  log_.Write(platform::EventLevel::Warning, kDetectionEventId,
             DisplayText("detected " + record.infection + " in " + record.location));
}

void ScanEvents::ScanFinished(const std::filesystem::path& target, std::uint64_t files, std::uint32_t detections,
                              bool stopped) {
  // Nouns are singular only when a count is exactly 1. For example, files=1 and detections=0 give
  // "1 file scanned, 0 detections", while files=0 gives "0 files".
  const std::string text = "scan of " + PathText(target) + (stopped ? " stopped: " : " completed: ") +
                           std::to_string(files) + (files == 1 ? " file" : " files") + " scanned, " +
                           std::to_string(detections) + (detections == 1 ? " detection" : " detections");
  log_.Write(platform::EventLevel::Information, kScanFinishedEventId, DisplayText(text));
}

}  // namespace kestro::cli
