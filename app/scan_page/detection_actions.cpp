/*
 * Carries out the scan page's actions on one detection row and reports each as an ActionOutcome:
 * whether something happened, the row's new state, whether to clear the selection, and the status
 * text and colour. Clean goes through the delete routine and logs a cure line; Quarantine maps
 * each store status to an outcome. Small helpers gate the context menu and build Explorer's select
 * parameters.
 */
#include "app/scan_page/detection_actions.hpp"

#include "checks/extension_list.hpp"
#include "platform/ansi_text.hpp"

namespace kestro::app::scan_page {

// The menu opens only on a non-empty list and never while a scan runs.
bool DetectionMenuAllowed(std::size_t rows, bool scanRunning) { return rows > 0 && !scanRunning; }

ActionOutcome CleanDetection(const DetectionRow& row, bool selected, remedy::DeleteRoutine& routine,
                             const log::ScanLog* log) {
  ActionOutcome outcome;
  // An unselected row leaves the outcome at its defaults.
  if (!selected) return outcome;
  const std::filesystem::path& path = row.record.tag;
  // The record's identity is passed to the delete routine; a refused delete leaves both the row
  // and the status unchanged.
  if (!routine.Delete(path, row.record.identity)) return outcome;
  outcome.acted = true;
  outcome.newState = RowState::Cleaned;
  outcome.clearSelection = true;
  outcome.statusText = kStatusCleaned;
  outcome.statusColour = kStatusBlue;
  if (log != nullptr) log->WriteLine(log::ColumnLine("* Cure", platform::AnsiPathText(path)));
  return outcome;
}

ActionOutcome QuarantineDetection(const DetectionRow& row, bool selected, remedy::QuarantineStore& store) {
  ActionOutcome outcome;
  if (!selected) return outcome;
  const remedy::QuarantineResult result = store.Quarantine(row.record.tag, row.record.identity);
  switch (result.status) {
    case remedy::QuarantineStatus::Quarantined:
      outcome.acted = true;
      outcome.newState = RowState::Quarantined;
      outcome.clearSelection = true;
      outcome.statusText = kStatusQuarantined;
      outcome.statusColour = kStatusBlue;
      break;
    case remedy::QuarantineStatus::DeleteFailed:
      // The verified container stays; the file is still there and the row too.
      break;
    case remedy::QuarantineStatus::Changed:
    case remedy::QuarantineStatus::FolderRefused:
      // Nothing was done and the user was told why; the row stays as it was.
      break;
    case remedy::QuarantineStatus::SourceMissing:
    case remedy::QuarantineStatus::EncodeFailed:
    case remedy::QuarantineStatus::VerifyFailed:
    // These failures count as acted so that the red error status shows, but the row keeps its
    // state.
    case remedy::QuarantineStatus::NoFreeName:
      outcome.acted = true;
      outcome.statusText = kStatusError;
      outcome.statusColour = kStatusRed;
      break;
  }
  return outcome;
}

std::optional<std::string> ExploreParameters(std::string_view path) {
  const auto first = path.find_first_not_of(" \t");
  // A path made only of blanks gives no parameters at all.
  if (first == std::string_view::npos) return std::nullopt;
  const auto last = path.find_last_not_of(" \t");
  // Quoted, so that a path with spaces or commas reaches Explorer whole.
  return "/select,\"" + std::string(path.substr(first, last - first + 1)) + "\"";
}

std::string TagText(const std::filesystem::path& tag) { return checks::PathUtf8(tag); }

}  // namespace kestro::app::scan_page
