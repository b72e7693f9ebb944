/*
 * Computes SHA-256 digests with libsodium's incremental state, which sits behind a pointer so
 * sodium.h stays out of the header. A Sha256 object is initialised when built, takes any number of
 * Add calls, and Finish returns the digest and reinitialises the state so the same object can hash
 * again. Sha256Of and Sha256OfFile wrap that sequence for one buffer or a whole file. DigestText
 * and ParseDigestText convert between the 32-byte digest and its 64 hexadecimal digits.
 */
#include "update/sha256.hpp"

#include <sodium.h>

#include <fstream>
#include <vector>

#include "update/sodium_init.hpp"

namespace kestro::update {
namespace {

// Gives 0 to 15 for a hexadecimal digit in either case, and -1 for any other character, which
// makes ParseDigestText reject the text.
int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

struct Sha256::State {
  crypto_hash_sha256_state sodium;
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
  SodiumReady();
  crypto_hash_sha256_init(&state_->sodium);
}

Sha256::~Sha256() = default;

void Sha256::Add(std::span<const std::uint8_t> bytes) {
  crypto_hash_sha256_update(&state_->sodium, bytes.data(), bytes.size());
}

void Sha256::Add(std::string_view bytes) {
  Add(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

Sha256Digest Sha256::Finish() {
  Sha256Digest digest{};
  crypto_hash_sha256_final(&state_->sodium, digest.data());
  // Reinitialising right after final lets the object start a new digest, as the header promises.
  crypto_hash_sha256_init(&state_->sodium);
  return digest;
}

Sha256Digest Sha256Of(std::span<const std::uint8_t> bytes) {
  Sha256 hash;
  hash.Add(bytes);
  return hash.Finish();
}

Sha256Digest Sha256Of(std::string_view bytes) {
  Sha256 hash;
  hash.Add(bytes);
  return hash.Finish();
}

std::optional<Sha256Digest> Sha256OfFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  Sha256 hash;
  std::vector<char> buffer(1 << 16);
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    // The last read of a file stops short, so gcount gives how much to hash; a 100,000-byte file
    // hashes 65,536 bytes and then 34,464.
    const std::streamsize got = in.gcount();
    if (got > 0) hash.Add(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
  }
  // Reaching the end sets eof and fail, which is normal; only bad, a read error, makes the digest
  // unavailable.
  if (in.bad()) return std::nullopt;
  return hash.Finish();
}

std::string DigestText(const Sha256Digest& digest) {
  constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(64);
  for (const std::uint8_t b : digest) {
    // High nibble first: byte 0xA7 gives "a" then "7".
    text.push_back(kDigits[b >> 4]);
    text.push_back(kDigits[b & 0xF]);
  }
  return text;
}

std::optional<Sha256Digest> ParseDigestText(std::string_view text) {
  if (text.size() != 64) return std::nullopt;
  Sha256Digest digest{};
  for (std::size_t i = 0; i < 32; ++i) {
    const int high = HexDigitValue(text[2 * i]);
    const int low = HexDigitValue(text[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    digest[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return digest;
}

}  // namespace kestro::update
