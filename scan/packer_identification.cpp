/*
 * Names the packer of a file by matching its bytes against the packer signature table that
 * PackerTableEntry reads. Each table entry is split at its first colon into hex-decoded signature
 * bytes and a name, and entries are read in order up to and including the end marker. The decoded
 * entries, and one MarkerMatcher over all of their signatures, are built once on first use.
 * IdentifyPacker returns the name of the first entry in table order whose signature occurs in the
 * file.
 */
#include "scan/packer_identification.hpp"

#include <vector>

#include "checks/marker_matcher.hpp"
#include "sigdb/hex_decode.hpp"

namespace kestro::scan {
namespace {

constexpr std::string_view kEndMarker = "Selesai:Selesai";
constexpr std::string_view kEndName = "Selesai";

struct PackerEntry {
  std::string bytes;  // decoded signature
  std::string name;   // text after the first ":"
  bool end = false;
};

// Without a colon the whole entry is hex and the name is empty, and an entry with an empty name is
// never reported.
PackerEntry Split(std::string_view entry) {
  const std::size_t colon = entry.find(':');
  PackerEntry out;
  const std::string_view hex = colon == std::string_view::npos ? entry : entry.substr(0, colon);
  out.name = colon == std::string_view::npos ? std::string() : std::string(entry.substr(colon + 1));
  out.bytes = sigdb::HexDecode(hex);
  // Only an entry that exactly equals the end-marker text ends the table.
  out.end = entry == kEndMarker;
  return out;
}

// The table decoded once, and one automaton over all its signatures.
struct DecodedTable {
  std::vector<PackerEntry> entries;
  checks::MarkerMatcher matcher;
  // entries is declared before matcher, so it is filled first; matcher result i then corresponds
  // to entries[i].
  DecodedTable() : entries(Decode()), matcher(Signatures(entries), checks::MarkerData::Executable) {}

  static std::vector<PackerEntry> Decode() {
    std::vector<PackerEntry> out;
    // Indexes are one-based, as PackerTableEntry expects; reading stops at kPackerTableRoom even
    // when no end marker appears.
    for (std::size_t index = 1; index <= kPackerTableRoom; ++index) {
      out.push_back(Split(PackerTableEntry(index)));
      if (out.back().end) break;
    }
    return out;
  }
  static std::vector<std::string> Signatures(const std::vector<PackerEntry>& entries) {
    std::vector<std::string> out;
    for (const PackerEntry& e : entries) out.push_back(e.bytes);
    return out;
  }
};

const DecodedTable& Table() {
  // A function-local static, so the table is decoded once, on the first call.
  static const DecodedTable table;
  return table;
}

// Substring search as the text search does it: nothing is found in an empty text.
bool Found(const checks::MarkerHits& hits, std::size_t index, bool emptyText) {
  return !emptyText && hits[index];
}

}  // namespace

std::string PackerTableEntry(std::size_t index) {
  // An index out of range yields an empty text, which Split turns into an entry with no name.
  if (index < 1 || index > kPackerTable.size()) return {};
  return std::string(kPackerTable[index - 1]);
}

std::string IdentifyPacker(checks::FileView& file) {
  const std::span<const std::uint8_t> bytes = file.Whole();
  const DecodedTable& table = Table();
  const checks::MarkerHits hits = table.matcher.Find(bytes);
  for (std::size_t i = 0; i < table.entries.size(); ++i) {
    const PackerEntry& entry = table.entries[i];
    // When several signatures match, table order decides; the end entry's name is never returned,
    // and no entry after it is looked at.
    if (Found(hits, i, bytes.empty()) && !entry.name.empty() && entry.name != kEndName) return entry.name;
    if (entry.end) break;
  }
  // Returned for an empty file, for no match, or when only nameless entries match.
  return "Unknown";
}

std::string IdentifyPacker(const std::filesystem::path& path) {
  checks::FileView file = checks::FileView::Open(path);
  return IdentifyPacker(file);
}

std::string FileContains(const std::filesystem::path& path, std::string_view hexText, std::string_view name) {
  checks::FileView file = checks::FileView::Open(path);
  const std::span<const std::uint8_t> bytes = file.Whole();
  // An empty file contains nothing, as in Found.
  if (bytes.empty()) return {};
  return checks::ContainsBytes(bytes, sigdb::HexDecode(hexText)) ? std::string(name) : std::string();
}

}  // namespace kestro::scan
