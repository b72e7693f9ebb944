/*
 * Turns numbers and bytes into upper-case hexadecimal text from one digit table; HexOfBytes and
 * HexText size their string first, then fill it through WriteHexOfBytes.
 */
#include "io/hex_text.hpp"

namespace kestro::checks {
namespace {
constexpr char kDigits[] = "0123456789ABCDEF";
}

std::string HexOfUnsigned(std::uint32_t value) {
  // Eight digits hold any 32-bit value; they are gathered lowest first and then copied out in
  // reverse, so 0x1A0 fills the buffer as "0A1" and returns "1A0".
  char buffer[8];
  int n = 0;
  do {
    buffer[n++] = kDigits[value & 0xFu];
    value >>= 4;
  } while (value != 0);
  std::string text;
  text.reserve(static_cast<std::size_t>(n));
  while (n > 0) text.push_back(buffer[--n]);
  return text;
}

std::string HexOfNumber(std::int32_t value) { return HexOfUnsigned(static_cast<std::uint32_t>(value)); }

char* WriteHexOfBytes(std::span<const std::uint8_t> bytes, char* out) {
  for (const std::uint8_t b : bytes) {
    *out++ = kDigits[b >> 4];
    *out++ = kDigits[b & 0xFu];
  }
  return out;
}

std::string HexOfBytes(std::span<const std::uint8_t> bytes) {
  std::string text(bytes.size() * 2, '\0');
  WriteHexOfBytes(bytes, text.data());
  return text;
}

std::string HexText(std::string_view byteText) {
  return HexOfBytes(std::span(reinterpret_cast<const std::uint8_t*>(byteText.data()), byteText.size()));
}

}  // namespace kestro::checks
