#include "scan/scan_one_file.hpp"

#include <exception>
#include <system_error>

#include "checks/extension_list.hpp"
#include "log/scan_log.hpp"
#include "platform/file_ops.hpp"
#include "scan/packer_identification.hpp"
#include "scan/scan_texts.hpp"

namespace kestro::scan {

std::size_t LogAlignment(std::string_view detectionName) { return log::LabelPadding(detectionName); }

std::string DetectionLogLine(std::string_view detectionName, std::string_view pathText) {
  return log::ColumnLine(detectionName, pathText);
}

void CommitHit(DetectionRecord record, std::string_view logText, const std::filesystem::path& fileToDelete,
               ScanOneFileContext& context) {
  if (context.soundOn) context.sound.PlayDetected();
  const std::string name = record.infection;
  const std::optional<platform::FileIdentity> identity = record.identity;
  context.detections.Append(std::move(record));
  ++context.detectionCount;
  context.detections.ShowCount(context.detectionCount);
  if (context.cleanAll) context.deleter.DeleteChecked(fileToDelete, identity);
  context.log.WriteLine(DetectionLogLine(name, logText));
}

namespace {

// The walk's size rule, for a file the walk handed over without its size. A
// file that cannot be opened is measured by its path, so that one over the
// limit stays unreported, as the walk leaves it out where it knows sizes.
bool OverWalkSizeLimit(const checks::FileView& file) {
  if (file.Opened()) return static_cast<std::uint64_t>(file.Size()) > kWalkSizeLimit;
  std::error_code ec;
  const std::uintmax_t bytes = std::filesystem::file_size(file.Path(), ec);
  return !ec && bytes > kWalkSizeLimit;
}

}  // namespace

bool ScanOneFile(std::filesystem::path path, ScanOneFileContext& context) {
  return ScanOneFile(checks::FileView::OpenUnread(std::move(path)), context);
}

bool ScanOneFile(checks::FileView file, ScanOneFileContext& context) {
  // An error while scanning one file ends the work on it; what was done stays.
  try {
    if (OverWalkSizeLimit(file)) return false;
    file.Load();
    if (!file.Opened()) {
      const std::string_view reason = platform::NativeFileOps().Exists(file.Path())
                                          ? "it could not be read (in use or access denied)"
                                          : "it was gone when its turn came";
      context.detections.NotChecked(file.Path(), reason);
      context.log.WriteLine(
          log::ColumnLine(kNotCheckedLabel, std::string(file.PathText()) + " (" + std::string(reason) + ")"));
      return false;
    }
    const checks::CheckResult result = FileCheck(file, context.check);
    if (!result) return false;

    const std::filesystem::path& checked = file.Path();
    const std::string_view pathText = file.PathText();
    DetectionRecord record;
    record.infection = result.detectionName;
    record.location = pathText.find('~') != std::string_view::npos
                          ? checks::PathUtf8(context.longPaths.LongForm(checked))
                          : std::string(pathText);
    record.detectionTime = context.clock.NowText();
    // A file the check repaired has changed on disk: identify the file as it is now.
    if (file.Opened() && !result.detectionName.ends_with("[HEALED]")) {
      record.packer = IdentifyPacker(file);
    } else {
      record.packer = IdentifyPacker(checked);
    }
    record.tag = checked;
    // Taken from the handle the check read, unless the check rewrote the file.
    if (file.Opened() && !result.detectionName.ends_with("[HEALED]")) record.identity = file.Identity();
    file.ReleaseHandle();
    CommitHit(std::move(record), pathText, checked, context);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace kestro::scan
