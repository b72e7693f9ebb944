#include "checks/nul_free_text.hpp"

#include <array>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KESTRO_NUL_FREE_X86 1
#endif

namespace kestro::checks {
namespace {

// Branch-free: every byte is stored, and the output moves on past it unless it was NUL.
std::size_t CopyScalar(const std::uint8_t* in, std::size_t count, std::uint8_t* out) {
  std::size_t written = 0;
  for (std::size_t i = 0; i < count; ++i) {
    out[written] = in[i];
    written += in[i] != 0 ? 1 : 0;
  }
  return written;
}

#if KESTRO_NUL_FREE_X86

// For each set of NUL places in eight bytes (bit k: byte k is NUL), the places
// of the other bytes in order: the shuffle that packs them to the front.
constexpr std::array<std::array<std::uint8_t, 8>, 256> MakePackTable() {
  std::array<std::array<std::uint8_t, 8>, 256> table{};
  for (unsigned nul = 0; nul < 256; ++nul) {
    std::size_t n = 0;
    for (std::uint8_t k = 0; k < 8; ++k) {
      if (((nul >> k) & 1u) == 0) table[nul][n++] = k;
    }
    while (n < 8) table[nul][n++] = 0x80;  // shuffles in a zero
  }
  return table;
}
constexpr auto kPackTable = MakePackTable();

// For each set of NUL places in eight bytes, how many bytes are kept (a table:
// the processors this kernel runs on need not count bits in one instruction).
constexpr std::array<std::uint8_t, 256> MakeKeptTable() {
  std::array<std::uint8_t, 256> table{};
  for (unsigned nul = 0; nul < 256; ++nul) {
    unsigned kept = 0;
    for (unsigned k = 0; k < 8; ++k) kept += ((nul >> k) & 1u) == 0 ? 1u : 0u;
    table[nul] = static_cast<std::uint8_t>(kept);
  }
  return table;
}
constexpr auto kKeptCount = MakeKeptTable();

// Sixteen bytes at a time: a block without NUL is stored whole (the usual case
// in text); a block with NULs is packed by one shuffle per eight bytes (the
// usual case in programs, where NULs come every few dozen bytes).
__attribute__((target("ssse3"))) std::size_t CopySsse3(const std::uint8_t* in, std::size_t count, std::uint8_t* out) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i eight = _mm_set_epi8(8, 8, 8, 8, 8, 8, 8, 8, 0, 0, 0, 0, 0, 0, 0, 0);
  std::size_t i = 0;
  std::size_t written = 0;
  for (; count - i >= 16; i += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    const auto nul = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, zero)));
    if (nul == 0) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + written), block);
      written += 16;
      continue;
    }
    const unsigned low = nul & 0xFFu;
    const unsigned high = nul >> 8;
    std::uint64_t lowOrder = 0;
    std::uint64_t highOrder = 0;
    __builtin_memcpy(&lowOrder, kPackTable[low].data(), 8);
    __builtin_memcpy(&highOrder, kPackTable[high].data(), 8);
    // The high half's places move up by eight; its zero places (0x80) keep their top bit.
    const __m128i order = _mm_add_epi8(
        _mm_set_epi64x(static_cast<long long>(highOrder), static_cast<long long>(lowOrder)), eight);
    const __m128i packed = _mm_shuffle_epi8(block, order);
    // Each store writes eight bytes, of which the packed ones count: the rest
    // are overwritten next, and never lie past what the input could fill.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + written), packed);
    written += kKeptCount[low];
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + written), _mm_srli_si128(packed, 8));
    written += kKeptCount[high];
  }
  return written + CopyScalar(in + i, count - i, out + written);
}

bool HasSsse3() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") != 0;
  }();
  return has;
}

#endif

}  // namespace

std::size_t CopyWithoutNul(std::span<const std::uint8_t> bytes, std::uint8_t* out) {
#if KESTRO_NUL_FREE_X86
  if (HasSsse3()) return CopySsse3(bytes.data(), bytes.size(), out);
#endif
  return CopyScalar(bytes.data(), bytes.size(), out);
}

}  // namespace kestro::checks
