#include "checks/marker_prefilter.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <set>
#include <stdexcept>

#include "checks/executable_byte_frequency.hpp"

namespace kestro::checks {
namespace {

constexpr std::size_t kMaxWidth = 4;
constexpr std::size_t kBuckets = 8;
// A chance of a false candidate per position this low makes more anchor bytes
// not worth their cost (a false candidate costs a return from the vector loop
// and a short automaton run, about what a few hundred bytes of skipping do).
constexpr double kRareEnough = 1.0 / 8192;

SearchKernel DetectKernel() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();
  if (prefilter_kernels::Avx2(1) != nullptr && __builtin_cpu_supports("avx2")) return SearchKernel::Avx2;
  if (prefilter_kernels::Ssse3(1) != nullptr && __builtin_cpu_supports("ssse3")) return SearchKernel::Ssse3;
#endif
  return SearchKernel::Scalar;
}

// Rough share of a byte value in plain text (the tables with many markers are
// the script tables), but no byte rarer than in random data.
double TextFrequency(std::uint8_t byte) {
  double weight = 0.05;
  if (byte >= 'a' && byte <= 'z') weight = 4;
  else if (byte == ' ') weight = 12;
  else if (byte >= 'A' && byte <= 'Z') weight = 1;
  else if (byte >= '0' && byte <= '9') weight = 1;
  else if (byte > ' ' && byte < 0x7F) weight = 0.5;
  else if (byte == '\r' || byte == '\n' || byte == '\t') weight = 1;
  return std::max(weight / 180.0, 1.0 / 256.0);
}

// Share of a byte value in executables, from the count of real programs, but
// no byte rarer than in the compressed or random data programs also carry.
double ExecutableFrequency(std::uint8_t byte) {
  return std::max(kExecutableBytePerMillion[byte] / 1e6, 1.0 / 2048.0);
}

using FrequencyTable = std::array<std::array<double, 16>, 16>;  // by high and low nibble

// Computed once per kind of data: choosing the layout asks for it hundreds of
// thousands of times.
const FrequencyTable& FrequencyByNibbles(MarkerData data) {
  static const auto make = [](double (*frequency)(std::uint8_t)) {
    FrequencyTable t{};
    for (unsigned b = 0; b < 256; ++b) t[b >> 4][b & 0x0F] = frequency(static_cast<std::uint8_t>(b));
    return t;
  };
  static const FrequencyTable text = make(TextFrequency);
  static const FrequencyTable executable = make(ExecutableFrequency);
  return data == MarkerData::Text ? text : executable;
}

double FrequencyOf(const FrequencyTable& table, std::uint8_t byte) { return table[byte >> 4][byte & 0x0F]; }

// The nibble sets of one bucket, position by position.
struct Bucket {
  std::array<std::uint16_t, kMaxWidth> low{};
  std::array<std::uint16_t, kMaxWidth> high{};
  bool used = false;

  void Add(const std::string& anchor, std::size_t width) {
    used = true;
    for (std::size_t k = 0; k < width; ++k) {
      const auto byte = static_cast<std::uint8_t>(anchor[k]);
      low[k] = static_cast<std::uint16_t>(low[k] | (1u << (byte & 0x0F)));
      high[k] = static_cast<std::uint16_t>(high[k] | (1u << (byte >> 4)));
    }
  }
  // Chance that a position passes this bucket's masks.
  double FalseChance(const FrequencyTable& frequency, std::size_t width) const {
    if (!used) return 0;
    double chance = 1;
    for (std::size_t k = 0; k < width; ++k) {
      double admitted = 0;
      for (unsigned l = 0; l < 16; ++l) {
        if (((static_cast<unsigned>(low[k]) >> l) & 1u) == 0) continue;
        for (unsigned h = 0; h < 16; ++h) {
          if (((static_cast<unsigned>(high[k]) >> h) & 1u) != 0) admitted += frequency[h][l];
        }
      }
      chance *= admitted;
    }
    return chance;
  }
};

// An anchor: `width` bytes of a marker and how far into it they lie.
struct Anchor {
  std::string bytes;
  std::size_t lead = 0;
  double chance = 0;
  bool operator<(const Anchor& other) const {
    return bytes != other.bytes ? bytes < other.bytes : lead < other.lead;
  }
};

// The marker's rarest `width` bytes in a row (the earliest of equals), within
// the first 64 KiB of a marker (a lead fits 16 bits).
Anchor RarestAnchor(const FrequencyTable& frequency, const std::string& marker, std::size_t width) {
  Anchor best;
  for (std::size_t at = 0; at + width <= marker.size() && at <= 0xFFFF; ++at) {
    double chance = 1;
    for (std::size_t k = 0; k < width; ++k) chance *= FrequencyOf(frequency, static_cast<std::uint8_t>(marker[at + k]));
    if (at == 0 || chance < best.chance) best = Anchor{marker.substr(at, width), at, chance};
  }
  return best;
}

// Enters the anchor in the exact table (the larger lead where two markers share its bytes).
void AddAnchor(PrefilterTables& tables, const Anchor& anchor) {
  std::uint32_t key = 0;
  for (std::size_t k = 0; k < anchor.bytes.size(); ++k) key |= std::uint32_t{static_cast<std::uint8_t>(anchor.bytes[k])} << (8 * k);
  for (std::size_t s = (key * 0x9E3779B1u) >> 22;; s = (s + 1) & (PrefilterTables::kAnchorSlots - 1)) {
    PrefilterTables::AnchorSlot& slot = tables.anchors[s];
    if (!slot.used) {
      slot = {key, static_cast<std::uint16_t>(anchor.lead), true};
      return;
    }
    if (slot.key == key) {
      slot.lead = std::max(slot.lead, static_cast<std::uint16_t>(anchor.lead));
      return;
    }
  }
}

// Anchors of one width spread over the buckets: each goes, likeliest first,
// to the bucket where it raises the chance of a false candidate least, so
// anchors alike in case and shape end up together. Returns the estimated
// chance that a position is a false candidate.
double Layout(const std::vector<std::string>& markers, std::size_t width, const FrequencyTable& frequency,
              PrefilterTables& tables) {
  tables = PrefilterTables{};
  tables.width = width;
  std::set<Anchor> anchors;
  for (const std::string& m : markers) {
    if (!m.empty()) anchors.insert(RarestAnchor(frequency, m, width));
  }
  std::vector<Anchor> order(anchors.begin(), anchors.end());
  std::stable_sort(order.begin(), order.end(), [](const Anchor& a, const Anchor& b) { return a.chance > b.chance; });
  std::array<Bucket, kBuckets> buckets{};
  std::array<double, kBuckets> chances{};
  for (const Anchor& anchor : order) {
    std::size_t best = 0;
    double bestGrowth = 0;
    double bestChance = 0;
    for (std::size_t b = 0; b < kBuckets; ++b) {
      Bucket widened = buckets[b];
      widened.Add(anchor.bytes, width);
      const double chance = widened.FalseChance(frequency, width);
      if (b == 0 || chance - chances[b] < bestGrowth) {
        best = b;
        bestGrowth = chance - chances[b];
        bestChance = chance;
      }
    }
    buckets[best].Add(anchor.bytes, width);
    chances[best] = bestChance;
    AddAnchor(tables, anchor);
    const auto bit = static_cast<std::uint8_t>(1u << best);
    for (std::size_t k = 0; k < width; ++k) {
      const auto byte = static_cast<std::uint8_t>(anchor.bytes[k]);
      tables.low[k][byte & 0x0F] |= bit;
      tables.high[k][byte >> 4] |= bit;
      tables.exact[k][byte] |= bit;
    }
  }
  double total = 0;
  for (const double c : chances) total += c;
  return total;
}

template <std::size_t Width>
std::uint8_t ScalarBuckets(const PrefilterTables& t, const std::uint8_t* at) {
  std::uint8_t buckets = t.exact[0][at[0]];
  if constexpr (Width > 1) buckets &= t.exact[1][at[1]];
  if constexpr (Width > 2) buckets &= t.exact[2][at[2]];
  if constexpr (Width > 3) buckets &= t.exact[3][at[3]];
  return buckets;
}

template <std::size_t Width>
std::size_t NextScalarOf(const PrefilterTables& t, const std::uint8_t* p, std::size_t from, std::size_t end) {
  const std::size_t last = end - Width;
  std::size_t i = from;
  // Every anchor byte is looked up before the one test per position: in
  // text, where a marker's first byte is common, a test on it alone would
  // often be mispredicted.
  for (; i <= last; ++i) {
    if (ScalarBuckets<Width>(t, p + i) != 0 && FindAnchor<Width>(t, p + i) != nullptr) return i;
  }
  return last + 1;
}

}  // namespace

namespace prefilter_kernels {

std::size_t NextScalar(const PrefilterTables& t, const std::uint8_t* p, std::size_t from, std::size_t end) {
  switch (t.width) {
    case 1: return NextScalarOf<1>(t, p, from, end);
    case 2: return NextScalarOf<2>(t, p, from, end);
    case 3: return NextScalarOf<3>(t, p, from, end);
    default: return NextScalarOf<4>(t, p, from, end);
  }
}

}  // namespace prefilter_kernels

SearchKernel BestSearchKernel() {
  static const SearchKernel best = DetectKernel();
  return best;
}

std::vector<SearchKernel> SupportedSearchKernels() {
  std::vector<SearchKernel> kernels{SearchKernel::Scalar};
  const SearchKernel best = BestSearchKernel();
  if (best == SearchKernel::Avx2 || best == SearchKernel::Ssse3) {
    // Every processor with AVX2 has SSSE3.
    if (prefilter_kernels::Ssse3(1) != nullptr) kernels.push_back(SearchKernel::Ssse3);
  }
  if (best == SearchKernel::Avx2) kernels.push_back(SearchKernel::Avx2);
  return kernels;
}

const char* SearchKernelName(SearchKernel kernel) {
  switch (kernel) {
    case SearchKernel::Scalar: return "scalar";
    case SearchKernel::Ssse3: return "SSSE3";
    case SearchKernel::Avx2: return "AVX2";
  }
  return "?";
}

std::size_t MarkerPrefilter::LeadAt(const std::uint8_t* at) const {
  const PrefilterTables::AnchorSlot* anchor = nullptr;
  switch (tables_.width) {
    case 1: anchor = FindAnchor<1>(tables_, at); break;
    case 2: anchor = FindAnchor<2>(tables_, at); break;
    case 3: anchor = FindAnchor<3>(tables_, at); break;
    default: anchor = FindAnchor<4>(tables_, at); break;
  }
  return anchor != nullptr ? anchor->lead : 0;
}

MarkerPrefilter::MarkerPrefilter(const std::vector<std::string>& markers, SearchKernel kernel, MarkerData data) {
  // The fewest anchor bytes that keep false candidates rare: each byte more
  // costs every block of text two more look-ups. Tables of text markers need
  // all four; the executable family markers do with fewer.
  if (markers.size() > PrefilterTables::kAnchorSlots / 2) throw std::length_error("MarkerPrefilter: too many markers");
  std::size_t longest = kMaxWidth;
  bool any = false;
  for (const std::string& m : markers) {
    if (m.empty()) continue;
    any = true;
    longest = std::min(longest, m.size());
  }
  if (any) {
    for (std::size_t width = 1; width <= longest; ++width) {
      if (Layout(markers, width, FrequencyByNibbles(data), tables_) <= kRareEnough) break;
    }
  }
  for (const auto& slot : tables_.anchors) mostLead_ = std::max<std::size_t>(mostLead_, slot.lead);

  // A kernel the build or the processor lacks falls back to the next one down.
  next_ = nullptr;
  const std::size_t w = std::max<std::size_t>(tables_.width, 1);
  if (kernel == SearchKernel::Avx2 && BestSearchKernel() == SearchKernel::Avx2) next_ = prefilter_kernels::Avx2(w);
  if (next_ != nullptr) {
    kernel_ = SearchKernel::Avx2;
    return;
  }
  if (kernel != SearchKernel::Scalar && BestSearchKernel() != SearchKernel::Scalar) next_ = prefilter_kernels::Ssse3(w);
  if (next_ != nullptr) {
    kernel_ = SearchKernel::Ssse3;
    return;
  }
  kernel_ = SearchKernel::Scalar;
  next_ = prefilter_kernels::NextScalar;
}

}  // namespace kestro::checks
