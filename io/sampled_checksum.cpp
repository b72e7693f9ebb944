#include "io/sampled_checksum.hpp"

#include <array>
#include <string_view>

#include "io/crc32.hpp"
#include "io/mdl_pe.hpp"

namespace kestro::checks {
namespace {

// Reads nothing: every position counts as 0.
class NoFileReader final : public PositionedReader {
 public:
  std::int64_t Size() const override { return -1; }
  std::int32_t ReadAt(std::int32_t, std::int32_t, Bytes& out) override {
    out.clear();
    return -1;
  }
};

// The sampled text in a buffer on the stack: the checksum of every candidate is
// taken from it without an allocation.
struct SampledChars {
  std::array<char, kSamplePositions.size() * 3> chars{};
  std::size_t length = 0;
  std::string_view Text() const { return {chars.data(), length}; }
};

SampledChars SampleChars(PositionedReader& reader) {
  SampledChars sampled;
  Bytes scratch;
  for (const std::int32_t pos : kSamplePositions) {
    const std::span<const std::uint8_t> one = reader.ViewAt(pos, 1, scratch);
    const unsigned value = one.size() == 1 ? one[0] : 0;
    // The decimal digits of a byte, without leading zeros.
    if (value >= 100) sampled.chars[sampled.length++] = static_cast<char>('0' + value / 100);
    if (value >= 10) sampled.chars[sampled.length++] = static_cast<char>('0' + value / 10 % 10);
    sampled.chars[sampled.length++] = static_cast<char>('0' + value % 10);
  }
  return sampled;
}

}  // namespace

std::string SampledText(PositionedReader& reader) { return std::string(SampleChars(reader).Text()); }

std::string SampledFileChecksum(PositionedReader& reader) {
  return clsCRC32{}.StringChecksum(SampleChars(reader).Text());
}

std::string SampledFileChecksum(const std::filesystem::path& path) {
  const std::int32_t handle = mdlPE::OpenForChecking(path);
  if (handle <= 0) {
    NoFileReader none;
    return SampledFileChecksum(none);
  }
  HandleReader reader(handle);
  std::string result = SampledFileChecksum(reader);
  mdlPE::CloseFile(handle);
  return result;
}

}  // namespace kestro::checks
