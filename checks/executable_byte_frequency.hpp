#pragma once
// How often each byte value occurs in real programs, in parts per million (at
// least 1): the marker search chooses anchors from the bytes executables
// rarely hold. Made by scripts/byte-frequency.py from installed x86-64 programs.

#include <array>
#include <cstdint>

namespace kestro::checks {

extern const std::array<std::uint32_t, 256> kExecutableBytePerMillion;

}  // namespace kestro::checks
