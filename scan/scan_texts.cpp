/*
 * Turns run counts and paths into the texts a scan shows: status lines, the shortened scan-path
 * and archive-member labels, and the VirusDetected marker value. Each function stands alone and
 * keeps no state.
 */
#include "scan/scan_texts.hpp"

#include "io/utf8_text.hpp"

namespace kestro::scan {

std::string BufferingStatus(std::uint32_t files, std::uint32_t folders) {
  return "STATUS : [ Buffering " + std::to_string(files) + " Files, " + std::to_string(folders) +
         " directories ]";
}

std::string FinishStatus(std::string_view message) {
  return "STATUS : [ " + std::string(message) + " ]";
}

void ShortenScanPathInto(std::string& shown, std::string_view folder, std::string_view fileName, char separator) {
  // Built in the caller's buffer: the walk labels every file it visits, and a
  // buffer kept from file to file makes that cost no allocation.
  shown.assign(folder).append(fileName);
  // A path of 40 characters is shown whole; only from 41 characters on is it cut.
  if (io::Utf8Length(shown) < 41) return;
  // The first separator found from the fourth character on (1-based), inclusive.
  std::string_view head;
  // For a folder "C:\Windows\System32\" the search starts at the "W", so head becomes
  // "C:\Windows\". A folder with no separator from there on leaves head empty, and the label then
  // starts with "...".
  const std::size_t fourth = io::Utf8Offset(folder, 3);
  if (fourth < folder.size()) {
    const std::size_t at = folder.find(separator, fourth);
    if (at != std::string_view::npos) head = folder.substr(0, at + 1);
  }
  shown.assign(head).append("...").push_back(separator);
  if (io::Utf8Length(fileName) <= 19) {
    shown.append(fileName);
  } else {
    // A 29-character name such as "averyveryverylongfilename.txt" becomes "...ongfilename.txt".
    shown.append("...").append(io::Utf8Tail(fileName, 15));
  }
}

std::string ShortenScanPath(std::string_view folder, std::string_view fileName, char separator) {
  std::string shown;
  ShortenScanPathInto(shown, folder, fileName, separator);
  return shown;
}

bool IsLongMemberName(std::string_view memberName) { return io::Utf8Length(memberName) > 40; }

std::string ShortenMemberName(std::string_view memberName) {
  if (!IsLongMemberName(memberName)) return std::string(memberName);
  // A name with no separator at all is taken whole as both head and tail.
  const std::size_t first = memberName.find_first_of("\\/");
  const std::size_t last = memberName.find_last_of("\\/");
  const std::string_view head = first == std::string_view::npos ? memberName : memberName.substr(0, first);
  const std::string_view tail = last == std::string_view::npos ? memberName : memberName.substr(last + 1);
  return std::string(head) + "\\...\\" + std::string(tail);
}

std::uint32_t VirusDetectedValue(std::uint32_t detections) {
  if (detections == 0) return 1;
  if (detections <= 5) return 2;
  return 3;
}

}  // namespace kestro::scan
