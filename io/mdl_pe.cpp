/*
 * Decodes 32-bit PE headers read through a PositionedReader, and wraps clsFile's open, read,
 * length and close calls. ProbePE checks the DOS header, the PE signature and the file header in
 * turn, each read placed by what the one before found. LastSectionHead takes the e_lfanew that
 * ProbePE returns, finds the last section-table record and hexes the first bytes of that section's
 * raw data. A failed read or an out-of-range value ends either one with its zero or empty result.
 */
#include "io/mdl_pe.hpp"

#include <algorithm>

#include "io/hex_text.hpp"
#include "io/le_fields.hpp"

namespace kestro::checks::mdlPE {

bool ParseSectionRecord(std::span<const std::uint8_t> record, SectionRecord& out) {
  // Every fixed offset below lies inside 40 bytes, so this length check is what lets each load be
  // dereferenced.
  if (record.size() < static_cast<std::size_t>(kSectionRecordSize)) return false;
  for (std::size_t i = 0; i < 8; ++i) out.Name[i] = record[i];
  out.VirtualSize = *LoadI32(record, 8);
  out.VirtualAddress = *LoadI32(record, 12);
  out.SizeOfRawData = *LoadI32(record, 16);
  out.PointerToRawData = *LoadI32(record, 20);
  out.PointerToRelocations = *LoadI32(record, 24);
  out.PointerToLinenumbers = *LoadI32(record, 28);
  out.NumberOfRelocations = *LoadI16(record, 32);
  out.NumberOfLinenumbers = *LoadI16(record, 34);
  out.Characteristics = *LoadI32(record, 36);
  return true;
}

std::int32_t OpenForChecking(const std::filesystem::path& path) {
  return clsFile{}.VbOpenFile(path, 1, 4);
}

std::int32_t ReadAt(std::int32_t handle, std::int32_t startPos, std::int32_t length, Bytes& block) {
  return clsFile{}.VbReadFileB(handle, startPos, length, block);
}

std::int32_t SizeOf(std::int32_t handle) { return clsFile{}.VbFileLen(handle); }

std::int32_t CloseFile(std::int32_t handle) { return clsFile{}.VbCloseFile(handle); }

bool ReadBlockOfFile(const std::filesystem::path& path, std::int32_t startPos, std::int32_t length,
                     Bytes& block) {
  // Cleared first so that a failed open leaves the block empty; once opened, the handle is closed
  // whatever the read returned.
  block.clear();
  const std::int32_t handle = OpenForChecking(path);
  bool ok = false;
  if (handle >= 1) {
    ok = ReadAt(handle, startPos, length, block) > 0;
    CloseFile(handle);
  }
  return ok;
}

std::int32_t ProbePE(PositionedReader& reader) {
  // Views where the reader holds the bytes: probing a file copies nothing.
  Bytes scratch;
  std::span<const std::uint8_t> block = reader.ViewAt(1, kDosHeaderSize, scratch);
  if (block.empty()) return 0;
  if (LoadU16(block, 0).value_or(0) != 0x5A4D) return 0;
  const std::int32_t eLfanew = LoadI32(block, kLfanewOffset).value_or(0);
  // Positions are 1-based; e_lfanew is a 0-based offset. An offset at the top of
  // the 32-bit range has no 1-based position and cannot be a header.
  if (eLfanew < 0 || eLfanew > INT32_MAX - kNtHeadersSize - 1) return 0;

  // Adding 1 turns the 0-based offset into a 1-based position: e_lfanew 128 reads the signature at
  // 129, and the file header at 133, just past the 4-byte signature.
  block = reader.ViewAt(eLfanew + 1, 4, scratch);
  if (block.empty()) return 0;
  if (LoadU16(block, 0).value_or(0) != 0x4550) return 0;

  block = reader.ViewAt(eLfanew + 5, kFileHeaderSize, scratch);
  if (block.empty()) return 0;
  // kNtCharacteristics counts from the signature, and this block starts after it, so 4 is taken
  // off: 22 - 4 = 18 within the file header.
  const auto characteristics = LoadU16(block, kNtCharacteristics - 4);
  if (!characteristics || (*characteristics & kImageFile32BitMachine) == 0) return 0;
  return eLfanew;
}

std::int32_t ProbePE(std::int32_t handle) {
  HandleReader reader(handle);
  return ProbePE(reader);
}

SectionHeadText LastSectionHead(PositionedReader& reader, std::int32_t eLfanew) {
  // The same bound as in ProbePE keeps eLfanew + kNtHeadersSize + 1 within int32.
  if (eLfanew < 0 || eLfanew > INT32_MAX - kNtHeadersSize - 1) return SectionHeadText{};
  Bytes scratch;
  std::span<const std::uint8_t> block = reader.ViewAt(eLfanew + 1, kNtHeadersSize, scratch);
  if (block.empty()) return SectionHeadText{};
  const std::int16_t sections = LoadI16(block, kNtNumberOfSections).value_or(0);
  if (sections <= 0) return SectionHeadText{};

  // The whole table must lie inside the file; its last record is at its end, so
  // reading that record whole proves it.
  const std::int64_t lastRecordPos = static_cast<std::int64_t>(eLfanew) + kNtHeadersSize +
                                     static_cast<std::int64_t>(sections - 1) * kSectionRecordSize + 1;
  // Summed in 64 bits: e_lfanew 128 with 3 sections gives 128 + 248 + 80 + 1 = 457. A sum past
  // INT32_MAX has no position.
  if (lastRecordPos > INT32_MAX) return SectionHeadText{};
  block = reader.ViewAt(static_cast<std::int32_t>(lastRecordPos), kSectionRecordSize, scratch);
  if (block.size() != static_cast<std::size_t>(kSectionRecordSize)) return SectionHeadText{};
  SectionRecord last;
  ParseSectionRecord(block, last);
  // At INT32_MAX, adding 1 would overflow; a negative pointer is taken as lying outside the file.
  if (last.PointerToRawData < 0 || last.PointerToRawData == INT32_MAX) return SectionHeadText{};
  block = reader.ViewAt(last.PointerToRawData + 1, 9, scratch);
  if (block.empty()) return SectionHeadText{};
  SectionHeadText head;
  // Nine bytes make at most 18 digits, which is the size of head.chars; the length is how far
  // WriteHexOfBytes advanced.
  const std::span<const std::uint8_t> first = block.first(std::min<std::size_t>(block.size(), 9));
  head.length = static_cast<std::size_t>(WriteHexOfBytes(first, head.chars.data()) - head.chars.data());
  return head;
}

std::string LastSectionHeadText(PositionedReader& reader, std::int32_t eLfanew) {
  return std::string(LastSectionHead(reader, eLfanew).Text());
}

std::string LastSectionHeadText(std::int32_t handle, std::int32_t eLfanew) {
  HandleReader reader(handle);
  return LastSectionHeadText(reader, eLfanew);
}

std::string SectionNameText(std::span<const std::uint8_t> nameBytes) {
  std::string text;
  for (std::size_t i = 0; i < nameBytes.size() && i < 8; ++i) {
    if (nameBytes[i] != '.') text.push_back(static_cast<char>(nameBytes[i]));
  }
  return text;
}

}  // namespace kestro::checks::mdlPE
