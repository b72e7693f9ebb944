#include "checks/clr_header.hpp"

#include "io/le_fields.hpp"

namespace kestro::checks {
namespace {

constexpr std::uint16_t kMagicPe32 = 0x010B;
constexpr std::uint16_t kMagicPe32Plus = 0x020B;
constexpr std::uint64_t kFileHeaderAt = 4;          // after "PE\0\0"
constexpr std::uint64_t kOptionalSizeAt = kFileHeaderAt + 16;
constexpr std::uint64_t kOptionalHeaderAt = 24;
constexpr std::uint32_t kDirectoryEntrySize = 8;

}  // namespace

bool HasClrRuntimeHeader(FileView& file, std::int32_t eLfanew) {
  if (eLfanew <= 0) return false;
  // Signature, file header and the fixed part of either optional header, up to
  // the end of the directory table's runtime entry: at most 24 + 112 + 16 * 8.
  constexpr std::int32_t kHeadersLength = 24 + 112 + 16 * 8;
  const auto nt = file.Window(eLfanew + 1, kHeadersLength);
  const auto optionalSize = LoadU16(nt, kOptionalSizeAt);
  const auto magic = LoadU16(nt, kOptionalHeaderAt);
  if (!optionalSize || !magic) return false;
  if (*magic != kMagicPe32 && *magic != kMagicPe32Plus) return false;

  // The two optional headers differ in where the directory count and table sit.
  const std::uint64_t countAt = *magic == kMagicPe32 ? 92 : 108;
  const std::uint64_t tableAt = *magic == kMagicPe32 ? 96 : 112;
  const auto count = LoadU32(nt, kOptionalHeaderAt + countAt);
  if (!count || *count <= kClrDirectoryIndex) return false;
  const std::uint64_t entryAt = tableAt + kClrDirectoryIndex * kDirectoryEntrySize;
  // An entry beyond the declared optional header is not part of it.
  if (entryAt + kDirectoryEntrySize > *optionalSize) return false;
  const auto rva = LoadU32(nt, kOptionalHeaderAt + entryAt);
  const auto size = LoadU32(nt, kOptionalHeaderAt + entryAt + 4);
  return rva && size && *rva != 0 && *size != 0;
}

}  // namespace kestro::checks
