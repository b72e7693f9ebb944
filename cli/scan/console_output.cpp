/*
 * Formats a scan's output for the console. Detections and unchecked paths are written either as
 * one JSON object per line or as plain text, and a live progress line goes to the error stream.
 * JsonString, Base64 and PathBytes build the JSON fields: a path that is not valid UTF-8 appears
 * repaired in "path" and byte-exact in "path_bytes". ConsoleDetections counts and writes each
 * record as it arrives, flushes it, then calls the optional onDetection callback. ConsoleProgress
 * keeps the current counts and path and redraws one fixed-width line at most every 100 ms. It
 * clears that line before warnings and when a run finishes, and Finished adds each run's totals to
 * its public counters.
 */
#include "cli/scan/console_output.hpp"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "cli/common/named_file.hpp"
#include "io/utf8_text.hpp"
#include "scan/scan_texts.hpp"

namespace kestro::cli {

std::string JsonString(std::string_view text) {
  const std::string valid = io::Utf8Repaired(text);
  std::string out = "\"";
  for (const char ch : valid) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char buffer[8];
          std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
          out += buffer;
        } else {
          out.push_back(ch);
        }
    }
  }
  out += '"';
  return out;
}

// Standard base64 with '=' padding. Each group of three bytes becomes four digits, six bits each
// from the top. For example "M" is 0x4D, so the group is 0x4D0000, giving "TQ" plus two '='.
std::string Base64(std::string_view bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < 3; ++k) {
      group = (group << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    }
    for (std::size_t k = 0; k < 4; ++k) {
      // A last group of n bytes yields n+1 real digits and 3−n '=': n=1 writes k=0,1 then two '=',
      // n=2 writes three digits and one '=', and n=3 writes no padding.
      out.push_back(k <= n ? kDigits[(group >> (18 - 6 * k)) & 0x3Fu] : '=');
    }
  }
  return out;
}

// The path as UTF-8 text. On Windows it is converted from UTF-16 here by hand; elsewhere the
// native bytes are returned unchanged and may not be valid UTF-8, which the callers test for.
std::string PathBytes(const std::filesystem::path& path) {
#ifdef _WIN32
  // UTF-16 names: an unpaired surrogate becomes U+FFFD.
  std::string out;
  const std::wstring& wide = path.native();
  for (std::size_t i = 0; i < wide.size(); ++i) {
    std::uint32_t c = static_cast<std::uint16_t>(wide[i]);
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) {
      // A high surrogate followed by a low one combines into one code point, and i moves past the
      // pair: 0xD83D, 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<std::uint16_t>(wide[++i]) - 0xDC00u);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    // UTF-8 of c in one to four bytes by range; 0xFFFD from a lone surrogate takes the three-byte
    // branch.
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
#else
  return path.native();
#endif
}

// record.tag holds the file's path. The "path" field is always present, and "path_bytes" is added
// only for a non-UTF-8 name.
std::string DetectionJson(const scan::DetectionRecord& record) {
  const std::string path = PathBytes(record.tag);
  std::string json = "{\"name\":" + JsonString(record.infection) + ",\"location\":" + JsonString(record.location) +
                     ",\"path\":" + JsonString(path);
  // A name that is not UTF-8 (Linux names are bytes) keeps its exact bytes.
  if (!io::IsValidUtf8(path)) json += ",\"path_bytes\":\"" + Base64(path) + "\"";
  return json + ",\"packer\":" + JsonString(record.packer) + ",\"time\":" + JsonString(record.detectionTime) + "}";
}

// Every record is counted and written, then flushed at once so a program reading the stream sees
// each detection as it is found. The callback runs last, after the record is already out.
void ConsoleDetections::Append(scan::DetectionRecord record) {
  ++count_;
  if (json_) {
    out_ << DetectionJson(record) << '\n';
  } else {
    out_ << DisplayText(scan::DetectionLogLine(record.infection, record.location)) << '\n';
  }
  out_.flush();
  if (onDetection) onDetection(record);
}

// Same path handling as DetectionJson, with the reason as its own field.
std::string NotCheckedJson(const std::filesystem::path& path, std::string_view reason) {
  const std::string text = PathBytes(path);
  std::string json = "{\"not_checked\":" + JsonString(text);
  if (!io::IsValidUtf8(text)) json += ",\"path_bytes\":\"" + Base64(text) + "\"";
  return json + ",\"reason\":" + JsonString(std::string(reason)) + "}";
}

// Always counted. In JSON mode the entry goes to the output stream even when quiet; in text mode a
// warning goes to standard error only when not quiet.
void ConsoleDetections::NotChecked(const std::filesystem::path& path, std::string_view reason) {
  ++notChecked_;
  if (json_) {
    out_ << NotCheckedJson(path, reason) << '\n';
    out_.flush();
  } else if (!quiet_) {
    err_ << "kestro-scan: warning: " << DisplayText(PathBytes(path)) << " not checked: " << reason << "\n";
  }
}

// The live line is drawn only when requested and not quiet; quiet turns it off even when live was
// asked for.
ConsoleProgress::ConsoleProgress(std::ostream& err, bool live, bool quiet, const ConsoleDetections& detections)
    : err_(err), live_(live && !quiet), quiet_(quiet), detections_(detections) {}

// Only the file count is kept; the second count is ignored. Draw(false) may skip the redraw within
// 100 ms of the last one.
void ConsoleProgress::Counted(std::uint32_t files, std::uint32_t) {
  runCounted_ = files;
  Draw(false);
}

// Assigned over the kept string: no allocation once it has grown to a long path.
void ConsoleProgress::FileVisited(std::string_view shownPath) { path_.assign(shownPath); }

void ConsoleProgress::Progress(int, std::uint64_t scanned) { Scanned(scanned); }

void ConsoleProgress::ArchiveMemberScanned(std::string_view memberName, std::uint64_t scanned) {
  // The line shows a member's name when it is short, as the window's scan-path
  // label does; a long one leaves the archive's own path.
  if (!scan::IsLongMemberName(memberName)) path_.assign(memberName);
  Scanned(scanned);
}

// Both Progress and ArchiveMemberScanned end here, so a member count and a file count share one
// displayed number.
void ConsoleProgress::Scanned(std::uint64_t count) {
  runScanned_ = count;
  Draw(false);
}

// Totals add up over several runs, and aborted stays set once any run aborts. The per-run counts
// are reset so the next run's line starts again with "counting".
void ConsoleProgress::Finished(const scan::ScanState& state, std::string_view message) {
  filesScanned += state.FilesScanned;
  archiveMembers += static_cast<std::uint64_t>(state.ArchiveMembersScanned);
  if (message == scan::kScanAborted) aborted = true;
  runScanned_ = 0;
  runCounted_ = 0;
  ClearLine();
}

// The line is cleared even when quiet, so that no half-drawn progress line remains.
void ConsoleProgress::FolderNotListed(const std::filesystem::path& folder) {
  ClearLine();
  if (quiet_) return;
  err_ << "kestro-scan: warning: cannot list " << DisplayText(PathBytes(folder)) << ", skipped\n";
}

// A redraw is skipped unless it is forced, nothing is drawn yet, or 100 ms have passed. While
// runScanned_ is 0 the line shows the counting phase.
void ConsoleProgress::Draw(bool force) {
  if (!live_) return;
  const auto now = std::chrono::steady_clock::now();
  if (!force && drawn_ && now - lastDraw_ < std::chrono::milliseconds(100)) return;
  lastDraw_ = now;
  drawn_ = true;
  std::ostringstream line;
  if (runScanned_ == 0) {
    line << "counting: " << runCounted_ << " files";
  } else {
    line << "scanned " << runScanned_ << " of " << runCounted_ << ", detections " << detections_.Count()
         << "  " << path_;
  }
  // One line of a terminal 80 columns wide, drawn over with blanks rather than
  // an escape sequence, which older Windows consoles print as text.
  std::string text(io::Utf8Head(DisplayText(line.str()), kLineWidth));
  // Padding to the full width in displayed characters blanks whatever is left of a longer previous
  // line. For example, 30 characters of text followed by kLineWidth−30 spaces.
  const std::size_t shown = io::Utf8Length(text);
  err_ << '\r' << text << std::string(kLineWidth - shown, ' ') << std::flush;
}

void ConsoleProgress::ClearLine() {
  // Only erased if something was drawn. Resetting drawn_ also lifts the 100 ms throttle, so the
  // next Draw shows at once.
  if (live_ && drawn_) err_ << '\r' << std::string(kLineWidth, ' ') << '\r' << std::flush;
  drawn_ = false;
}

// Seconds with two decimals; for example, 10 files, 2 members, 1 detection, 3.456 s and nothing
// unchecked give "10 files scanned, 2 archive members scanned, 1 detections, 3.46 s". The "not
// checked" part appears only when its count is nonzero.
std::string SummaryLine(std::uint64_t files, std::uint64_t members, std::uint32_t detections, double seconds,
                        std::uint64_t notChecked) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f", seconds);
  std::string line = std::to_string(files) + " files scanned, " + std::to_string(members) +
                     " archive members scanned, " + std::to_string(detections) + " detections, ";
  if (notChecked > 0) line += std::to_string(notChecked) + " not checked, ";
  return line + buffer + " s";
}

}  // namespace kestro::cli
