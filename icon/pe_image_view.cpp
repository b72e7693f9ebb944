/*
 * Resolves relative virtual addresses of a PE image to file offsets and reads bytes there through
 * a PositionedReader, whose positions are 1-based. Open must run first: it checks the DOS and NT
 * headers, keeps one data directory entry and copies up to kMaxSections section records into the
 * fixed array. FileOffset then searches those records, and the header area is the fallback. Read
 * chains FileOffset and ReadFile, so every read is bounds-checked against both the section's raw
 * data and the file.
 */
#include "icon/pe_image_view.hpp"

#include <algorithm>
#include <limits>

#include "io/le_fields.hpp"

namespace kestro::checks {
namespace {

constexpr std::uint16_t kMz = 0x5A4D;
constexpr std::uint32_t kPeSignature = 0x00004550u;
constexpr std::uint16_t kMagicPe32 = 0x010B;
constexpr std::uint16_t kMagicPe32Plus = 0x020B;
constexpr std::uint32_t kSectionRecordSize = 40;

}  // namespace

// Takes a 0-based file offset and hands the reader offset + 1, so offset 0 with length 64 becomes
// ViewAt(1, 64). Both values must fit an int32. A view shorter than `length`, such as one running
// past the end of the file, counts as not there.
std::optional<std::span<const std::uint8_t>> PeImageView::ViewFile(std::uint64_t offset, std::uint32_t length,
                                                                   Bytes& scratch) {
  constexpr auto kMaxPos = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
  // A zero length answers with an empty span without touching the reader; Open relies on this for
  // an image with no sections.
  if (length == 0) return std::span<const std::uint8_t>{};
  if (offset + 1 > kMaxPos || length > kMaxPos) return std::nullopt;
  const std::span<const std::uint8_t> view =
      reader_.ViewAt(static_cast<std::int32_t>(offset + 1), static_cast<std::int32_t>(length), scratch);
  if (view.size() != length) return std::nullopt;
  return view;
}

std::optional<Bytes> PeImageView::ReadFile(std::uint64_t offset, std::uint32_t length) {
  Bytes scratch;
  const auto view = ViewFile(offset, length, scratch);
  if (!view) return std::nullopt;
  // When the reader filled the scratch buffer, that buffer is returned as it is; otherwise the
  // span points into memory the reader owns and is copied out.
  if (view->data() == scratch.data()) return scratch;
  return Bytes(view->begin(), view->end());
}

PeImageView::OpenResult PeImageView::Open(std::uint32_t directoryIndex) {
  // The headers are looked at in place where the reader holds them; each has
  // its own scratch, as they are used together.
  Bytes dosScratch, ntScratch, optionalScratch, tableScratch;
  // Reset first, so an Open that fails keeps no sections from an earlier Open on the same view.
  sectionCount_ = 0;
  const auto dos = ViewFile(0, 64, dosScratch);
  if (!dos || LoadU16(*dos, 0) != kMz) return OpenResult::NotPe;
  // Dereferencing is sound because all 64 DOS header bytes were viewed; offset 60 holds the
  // position of the NT headers.
  const std::uint32_t lfanew = *LoadU32(*dos, 60);
  // Signature, file header and the magic of the optional header.
  const auto nt = ViewFile(lfanew, 26, ntScratch);
  if (!nt || LoadU32(*nt, 0) != kPeSignature) return OpenResult::NotPe;
  const std::uint16_t magic = *LoadU16(*nt, 24);
  if (magic != kMagicPe32 && magic != kMagicPe32Plus) return OpenResult::NotPe;

  // Within the NT bytes, offset 6 is NumberOfSections and offset 20 is SizeOfOptionalHeader; both
  // are 16-bit, so the optional header is at most 65535 bytes.
  const std::uint32_t sectionCount = *LoadU16(*nt, 6);
  const std::uint32_t optionalSize = *LoadU16(*nt, 20);
  if (sectionCount > kMaxSections) return OpenResult::Malformed;
  // The optional header starts 24 bytes past the NT headers' offset and is viewed at its declared
  // size, so a size that runs past the end of the file makes Open return Malformed.
  const auto optional = ViewFile(static_cast<std::uint64_t>(lfanew) + 24, optionalSize, optionalScratch);
  if (!optional) return OpenResult::Malformed;

  // Offsets inside the optional header differ between the two magics.
  const std::uint64_t countAt = magic == kMagicPe32 ? 92 : 108;
  const std::uint64_t directoriesAt = magic == kMagicPe32 ? 96 : 112;
  // A declared optional header too short for a field yields 0 rather than a failure; a zero
  // SizeOfHeaders means no RVA resolves to the header area.
  sizeOfHeaders_ = LoadU32(*optional, 60).value_or(0);
  const std::uint32_t directoryCount = LoadU32(*optional, countAt).value_or(0);
  directoryRva_ = 0;
  directorySize_ = 0;
  // An index at or beyond the image's directory count, or an entry past the end of the optional
  // header, leaves the directory as 0, 0.
  if (directoryIndex < directoryCount) {
    // Each directory entry is an 8-byte RVA and size pair; for example, index 2 in a PE32 image is
    // read at 96 + 2 * 8 = 112.
    const std::uint64_t at = directoriesAt + static_cast<std::uint64_t>(directoryIndex) * 8;
    directoryRva_ = LoadU32(*optional, at).value_or(0);
    directorySize_ = LoadU32(*optional, at + 4).value_or(0);
  }

  const std::uint64_t tableAt = static_cast<std::uint64_t>(lfanew) + 24 + optionalSize;
  // sectionCount is at most 96 here, so the table is at most 3840 bytes and the product cannot
  // overflow.
  const auto table = ViewFile(tableAt, sectionCount * kSectionRecordSize, tableScratch);
  if (!table) return OpenResult::Malformed;
  for (std::uint32_t i = 0; i < sectionCount; ++i) {
    const std::uint64_t rec = static_cast<std::uint64_t>(i) * kSectionRecordSize;
    Section s;
    // These dereferences cannot fail: the table view holds all sectionCount records in full.
    const std::uint32_t virtualSize = *LoadU32(*table, rec + 8);
    s.virtualAddress = *LoadU32(*table, rec + 12);
    s.rawSize = *LoadU32(*table, rec + 16);
    s.rawPointer = *LoadU32(*table, rec + 20);
    s.virtualSpan = std::max(virtualSize, s.rawSize);
    sections_[sectionCount_++] = s;
  }
  return OpenResult::Ok;
}

// The first section whose virtual range holds `rva` decides. For example, a section at 0x1000 with
// raw size 0x200 at file offset 0x400 maps rva 0x1100 with length 0x80 to 0x500, but refuses
// length 0x180, because 0x100 + 0x180 exceeds 0x200. When a section holds rva but is too short,
// the header area is not tried.
std::optional<std::uint64_t> PeImageView::FileOffset(std::uint32_t rva, std::uint32_t length) const {
  const std::uint64_t end = static_cast<std::uint64_t>(rva) + length;
  for (const Section& s : std::span(sections_).first(sectionCount_)) {
    const std::uint64_t sectionEnd = static_cast<std::uint64_t>(s.virtualAddress) + s.virtualSpan;
    if (rva < s.virtualAddress || rva >= sectionEnd) continue;
    const std::uint64_t into = rva - s.virtualAddress;
    if (into + length > s.rawSize) return std::nullopt;
    return static_cast<std::uint64_t>(s.rawPointer) + into;
  }
  // The headers are mapped at RVA 0 as they stand in the file.
  if (end <= sizeOfHeaders_) return rva;
  return std::nullopt;
}

std::optional<Bytes> PeImageView::Read(std::uint32_t rva, std::uint32_t length) {
  const auto offset = FileOffset(rva, length);
  if (!offset) return std::nullopt;
  return ReadFile(*offset, length);
}

}  // namespace kestro::checks
