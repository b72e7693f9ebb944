#pragma once
// Skips the bytes where no marker can be. Each marker is known by one to four
// of its bytes in a row (its anchor), taken where the marker's bytes are
// rarest in the data searched (text, or executables by a byte count of real
// programs), so that anchors seldom occur by chance. Anchors are spread over
// eight buckets, and a position passes when, for some bucket, every anchor
// byte matches one of that bucket's anchors at the same place; it is a
// candidate when its bytes are also one of the anchors exactly (a small hash
// table), whose lead (the most bytes it lies into a marker) says how far
// before the candidate a marker may begin.
// The vector kernels test 16 or 32 positions at once with two nibble look-ups per
// fingerprint byte; the scalar kernel tests one position with a byte look-up per
// fingerprint byte. Candidates may be false: the caller verifies them.
//
// The kernel is chosen at run time from what the processor offers, so one build
// runs on every x86-64 processor (the scalar kernel serves any other).

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kestro::checks {

enum class SearchKernel { Scalar, Ssse3, Avx2 };

// What the searched bytes mostly are, for choosing anchors rare in them.
enum class MarkerData { Text, Executable };

// The fastest kernel this processor runs (decided once).
SearchKernel BestSearchKernel();
// Every kernel this processor runs, the scalar one first.
std::vector<SearchKernel> SupportedSearchKernels();
const char* SearchKernelName(SearchKernel kernel);

// What a kernel reads: the fingerprint width and the bucket masks.
struct PrefilterTables {
  std::size_t width = 0;  // anchor bytes, 1 to 4; 0 when there is nothing to find
  // Per anchor byte: bucket bits by the byte's low and high nibble.
  alignas(16) std::array<std::array<std::uint8_t, 16>, 4> low{};
  alignas(16) std::array<std::array<std::uint8_t, 16>, 4> high{};
  // Per anchor byte: bucket bits by the whole byte (scalar kernel, exact per byte).
  std::array<std::array<std::uint8_t, 256>, 4> exact{};
  // Every anchor exactly, by its bytes read as a little-endian number, open
  // addressed, with the most bytes it lies after a marker's start.
  struct AnchorSlot {
    std::uint32_t key = 0;
    std::uint16_t lead = 0;
    bool used = false;
  };
  static constexpr std::size_t kAnchorSlots = 1024;  // at least twice the anchors
  std::array<AnchorSlot, kAnchorSlots> anchors{};
};

// The anchor whose bytes lie at `at` (Width bytes readable), or null.
template <std::size_t Width>
inline const PrefilterTables::AnchorSlot* FindAnchor(const PrefilterTables& t, const std::uint8_t* at) {
  std::uint32_t key = at[0];
  if constexpr (Width > 1) key |= std::uint32_t{at[1]} << 8;
  if constexpr (Width > 2) key |= std::uint32_t{at[2]} << 16;
  if constexpr (Width > 3) key |= std::uint32_t{at[3]} << 24;
  for (std::size_t s = (key * 0x9E3779B1u) >> 22;; s = (s + 1) & (PrefilterTables::kAnchorSlots - 1)) {
    const PrefilterTables::AnchorSlot& slot = t.anchors[s];
    if (!slot.used) return nullptr;
    if (slot.key == key) return &slot;
  }
}

class MarkerPrefilter {
 public:
  // Empty markers are left out.
  MarkerPrefilter(const std::vector<std::string>& markers, SearchKernel kernel, MarkerData data);

  // Anchor width, at most the shortest marker's length and 4; 0 when every
  // marker is empty.
  std::size_t Width() const { return tables_.width; }
  SearchKernel Kernel() const { return kernel_; }
  // The most bytes any anchor lies into its marker.
  std::size_t MostLead() const { return mostLead_; }

  // The first position p with from <= p <= end - Width() where an anchor may
  // lie, or end - Width() + 1 when there is none. Requires from + Width() <= end.
  std::size_t Next(const std::uint8_t* text, std::size_t from, std::size_t end) const {
    return next_(tables_, text, from, end);
  }

  // For a candidate `at` (Width() bytes readable): the most bytes before it a
  // marker whose anchor lies there may begin.
  std::size_t LeadAt(const std::uint8_t* at) const;

  using NextFunction = std::size_t (*)(const PrefilterTables&, const std::uint8_t*, std::size_t, std::size_t);

 private:
  PrefilterTables tables_;
  std::size_t mostLead_ = 0;
  SearchKernel kernel_;
  NextFunction next_;
};

namespace prefilter_kernels {
std::size_t NextScalar(const PrefilterTables& tables, const std::uint8_t* text, std::size_t from, std::size_t end);
// The vector kernels; null where the build has none.
MarkerPrefilter::NextFunction Ssse3(std::size_t width);
MarkerPrefilter::NextFunction Avx2(std::size_t width);
}  // namespace prefilter_kernels

}  // namespace kestro::checks
