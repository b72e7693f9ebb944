/*
 * Reads, writes, signs and verifies minisign-format keys and signatures with libsodium. Text is
 * split into lines, and each base64 line is decoded to a blob of fixed size whose first two bytes
 * name an algorithm; the fields that follow are copied into PublicKey, SecretKey or Signature.
 * Signing always prehashes the data with BLAKE2b-512 (tag "ED") and then signs the signature bytes
 * plus the trusted comment as a second, global signature. Verification accepts prehashed and plain
 * ("Ed") signatures, and both signatures must check under the trusted key whose id matches. Secret
 * keys may be encrypted: the key id, key and check are XORed with an scrypt stream derived from
 * the passphrase and salt.
 */
#include "update/minisign.hpp"

#include <sodium.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "update/sodium_init.hpp"

namespace kestro::update::minisign {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kAlgBytes = 2;
constexpr std::size_t kKeyIdBytes = 8;
constexpr std::size_t kPublicKeyBlob = kAlgBytes + kKeyIdBytes + 32;      // 42
constexpr std::size_t kSignatureBlob = kAlgBytes + kKeyIdBytes + 64;      // 74
// The part of a secret key that is encrypted: the key id, the 64-byte Ed25519 secret key, then its
// 32-byte BLAKE2b check.
constexpr std::size_t kKeynumSkBytes = kKeyIdBytes + 64 + 32;             // 104
constexpr std::size_t kSaltBytes = 32;
// The secret key blob holds the signature, KDF and checksum algorithm tags (two bytes each), the
// salt, the scrypt ops and memory limits (eight little-endian bytes each), then the encrypted
// part. That gives offset 2 for the KDF tag, 6 for the salt, 38 and 46 for the limits and 54 for
// the encrypted part.
constexpr std::size_t kSecretKeyBlob = 3 * kAlgBytes + kSaltBytes + 8 + 8 + kKeynumSkBytes;  // 158
constexpr std::size_t kPrehashBytes = 64;

// The blob sizes above assume these libsodium sizes; if they differ, the build stops here rather
// than misreading the offsets.
static_assert(crypto_sign_PUBLICKEYBYTES == 32 && crypto_sign_SECRETKEYBYTES == 64 && crypto_sign_BYTES == 64);
static_assert(crypto_pwhash_scryptsalsa208sha256_SALTBYTES == kSaltBytes);

// Splits text at "\n" (a "\r" before it is dropped too).
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  // Empty text gives no lines, and a final "\n" adds no empty line because the loop ends once the
  // text is used up. For example, "a\r\n\nb" gives "a", "", "b".
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Exactly `size` bytes from a base64 line (standard alphabet, with padding).
std::optional<Bytes> DecodeBase64(std::string_view line, std::size_t size) {
  // Padded base64 of `size` bytes is 4*ceil(size/3) characters, so 42 bytes take 56 and 74 take
  // 100; any longer line is refused before decoding. The decode must also consume the whole line
  // and yield exactly `size` bytes, and no characters are ignored, so spaces inside are refused.
  if (line.empty() || line.size() > 4 * ((size + 2) / 3)) return std::nullopt;
  Bytes bytes(size);
  std::size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(bytes.data(), bytes.size(), line.data(), line.size(), nullptr, &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      length != size || end != line.data() + line.size()) {
    return std::nullopt;
  }
  return bytes;
}

std::string EncodeBase64(std::span<const std::uint8_t> bytes) {
  std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  text.resize(text.size() - 1);  // the terminating NUL
  return text;
}

std::uint64_t LoadLe64(const std::uint8_t* p) {
  std::uint64_t value = 0;
  // Little-endian: the loop starts from p[7], so bytes 01 00 00 00 00 00 00 00 read as 1.
  for (int i = 7; i >= 0; --i) value = (value << 8) | p[i];
  return value;
}

void StoreLe64(std::uint8_t* p, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Compares only the first two bytes of `p` with the first two characters of `alg`.
bool HasAlg(const std::uint8_t* p, std::string_view alg) {
  return p[0] == static_cast<std::uint8_t>(alg[0]) && p[1] == static_cast<std::uint8_t>(alg[1]);
}

// BLAKE2b-256 over "Ed" | key id | secret key: the check of a secret key file.
std::array<std::uint8_t, 32> SecretKeyCheck(const KeyId& id, const std::array<std::uint8_t, 64>& key) {
  std::array<std::uint8_t, 32> check{};
  crypto_generichash_state state;
  // Keyless BLAKE2b with a 32-byte output, fed the tag, id and key in that order; WriteSecretKey
  // and ReadSecretKey must agree on this order.
  crypto_generichash_init(&state, nullptr, 0, check.size());
  crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>("Ed"), 2);
  crypto_generichash_update(&state, id.data(), id.size());
  crypto_generichash_update(&state, key.data(), key.size());
  crypto_generichash_final(&state, check.data(), check.size());
  return check;
}

// An Ed25519 secret key is seed | public key: the seed must give that public key.
bool HalvesAgree(const std::array<std::uint8_t, 64>& sk) {
  std::array<std::uint8_t, 32> pk{};
  std::array<std::uint8_t, 64> again{};
  // Rebuilds a keypair from the first 32 bytes as the seed. Comparing all 64 bytes checks the
  // stored public half against the one the seed gives.
  crypto_sign_seed_keypair(pk.data(), again.data(), sk.data());
  const bool agree = sodium_memcmp(again.data(), sk.data(), again.size()) == 0;
  sodium_memzero(again.data(), again.size());
  return agree;
}

// The scrypt key stream that a secret key's middle part is XORed with.
bool KdfStream(std::string_view passphrase, const std::uint8_t* salt, const KdfLimits& limits,
               std::array<std::uint8_t, kKeynumSkBytes>& stream) {
  // False when scrypt fails, for example for lack of memory; the limits come from the key file or
  // from the caller.
  return crypto_pwhash_scryptsalsa208sha256(stream.data(), stream.size(), passphrase.data(),
                                            passphrase.size(), salt, limits.opsLimit,
                                            static_cast<std::size_t>(limits.memLimit)) == 0;
}

// The first line must be a comment with `prefix`; returns its text.
std::optional<std::string_view> CommentOf(std::string_view line, std::string_view prefix, std::size_t max) {
  if (!line.starts_with(prefix)) return std::nullopt;
  line.remove_prefix(prefix.size());
  // The limit counts only the text after the prefix.
  if (line.size() > max) return std::nullopt;
  return line;
}

// Only blank lines may follow the last line of a file.
bool OnlyBlankAfter(const std::vector<std::string_view>& lines, std::size_t used) {
  // `used` must not exceed lines.size(); each caller checks the line count first.
  return std::all_of(lines.begin() + static_cast<std::ptrdiff_t>(used), lines.end(),
                     [](std::string_view l) { return l.empty(); });
}

std::optional<Bytes> SecretKeyBlob(std::string_view text) {
  // The size limit is checked before the text is split.
  if (text.size() > kMaxKeyFileBytes) return std::nullopt;
  const auto lines = Lines(text);
  // Exactly a comment line and a base64 line, with only blank lines after them.
  if (lines.size() < 2 || !CommentOf(lines[0], kUntrustedPrefix, kMaxCommentBytes) || !OnlyBlankAfter(lines, 2))
    return std::nullopt;
  auto blob = DecodeBase64(lines[1], kSecretKeyBlob);
  if (!blob || !HasAlg(blob->data(), "Ed") || !HasAlg(blob->data() + 4, "B2")) return std::nullopt;
  const std::uint8_t* kdf = blob->data() + 2;
  // The KDF tag is "Sc" for a key encrypted with scrypt, or two zero bytes for a plain one; any
  // other value is refused.
  if (!HasAlg(kdf, "Sc") && !(kdf[0] == 0 && kdf[1] == 0)) return std::nullopt;
  return blob;
}

// The message an Ed25519 signature covers: the data or its BLAKE2b-512.
class Prehash {
 public:
  // Keyless BLAKE2b with a 64-byte output: the prehash that "ED" signatures sign.
  Prehash() { crypto_generichash_init(&state_, nullptr, 0, kPrehashBytes); }
  void Add(const std::uint8_t* p, std::size_t n) { crypto_generichash_update(&state_, p, n); }
  std::array<std::uint8_t, kPrehashBytes> Finish() {
    std::array<std::uint8_t, kPrehashBytes> digest{};
    crypto_generichash_final(&state_, digest.data(), digest.size());
    return digest;
  }

 private:
  crypto_generichash_state state_;
};

// Checks a parsed signature against the message it covers (the data, or its prehash).
Verification Check(const Signature& signature, std::span<const std::uint8_t> message,
                   std::span<const PublicKey> keys) {
  Verification result;
  result.keyId = signature.keyId;
  // The first trusted key with the signature's id is used; with no match, no signature is computed
  // at all.
  const auto key = std::find_if(keys.begin(), keys.end(),
                                [&](const PublicKey& k) { return k.id == signature.keyId; });
  if (key == keys.end()) {
    result.verdict = Verdict::UnknownKey;
    return result;
  }
  // Set before both checks, so a failure in either one reports BadSignature.
  result.verdict = Verdict::BadSignature;
  if (crypto_sign_verify_detached(signature.signature.data(), message.data(), message.size(),
                                  key->key.data()) != 0) {
    return result;
  }
  // The global signature covers the 64 signature bytes followed by the trusted comment, so a
  // changed comment fails here. The comment is returned only when both checks pass.
  Bytes global(signature.signature.begin(), signature.signature.end());
  global.insert(global.end(), signature.trustedComment.begin(), signature.trustedComment.end());
  if (crypto_sign_verify_detached(signature.globalSignature.data(), global.data(), global.size(),
                                  key->key.data()) != 0) {
    return result;
  }
  result.verdict = Verdict::Valid;
  result.trustedComment = signature.trustedComment;
  return result;
}

}  // namespace

std::string KeyIdText(const KeyId& id) {
  char text[17];
  // The id is printed as 16 uppercase hex digits of its little-endian value, so its bytes appear
  // in the reverse of their stored order.
  std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(LoadLe64(id.data())));
  return text;
}

std::optional<PublicKey> ParsePublicKey(std::string_view text) {
  if (text.size() > kMaxKeyFileBytes || !SodiumReady()) return std::nullopt;
  const auto lines = Lines(text);
  std::size_t at = 0;
  // The comment line is optional for a public key, so a lone base64 line is accepted.
  if (!lines.empty() && lines[0].starts_with(kUntrustedPrefix)) {
    if (lines[0].size() > kUntrustedPrefix.size() + kMaxCommentBytes) return std::nullopt;
    at = 1;
  }
  if (at >= lines.size() || !OnlyBlankAfter(lines, at + 1)) return std::nullopt;
  const auto blob = DecodeBase64(lines[at], kPublicKeyBlob);
  // Only the algorithm tag is checked; the id and key are copied from offsets 2 and 10.
  if (!blob || !HasAlg(blob->data(), "Ed")) return std::nullopt;
  PublicKey key;
  std::copy_n(blob->data() + kAlgBytes, kKeyIdBytes, key.id.begin());
  std::copy_n(blob->data() + kAlgBytes + kKeyIdBytes, key.key.size(), key.key.begin());
  return key;
}

std::string PublicKeyLine(const PublicKey& key) {
  SodiumReady();
  Bytes blob = {'E', 'd'};
  blob.insert(blob.end(), key.id.begin(), key.id.end());
  blob.insert(blob.end(), key.key.begin(), key.key.end());
  return EncodeBase64(blob);
}

std::string FormatPublicKey(const PublicKey& key) {
  // A comment line naming the key id, then the key line, each ending in "\n"; ParsePublicKey reads
  // this form back.
  return std::string(kUntrustedPrefix) + "minisign public key " + KeyIdText(key.id) + "\n" +
         PublicKeyLine(key) + "\n";
}

SecretKey::SecretKey(const KeyId& id, std::span<const std::uint8_t, 64> key) : id_(id) {
  std::copy(key.begin(), key.end(), key_.begin());
}
SecretKey::~SecretKey() {
  // Each copy holds its own bytes and wipes them here when it is destroyed.
  sodium_memzero(key_.data(), key_.size());
}
SecretKey::SecretKey(const SecretKey& other) = default;
SecretKey& SecretKey::operator=(const SecretKey& other) = default;

PublicKey SecretKey::Public() const {
  PublicKey key;
  key.id = id_;
  // Takes the public half that Ed25519 stores in the last 32 bytes of the secret key.
  crypto_sign_ed25519_sk_to_pk(key.key.data(), key_.data());
  return key;
}

SecretKey GenerateKey() {
  SodiumReady();
  std::array<std::uint8_t, 32> pk{};
  std::array<std::uint8_t, 64> sk{};
  crypto_sign_keypair(pk.data(), sk.data());
  KeyId id{};
  // The key id is eight random bytes, unrelated to the key itself.
  randombytes_buf(id.data(), id.size());
  SecretKey key(id, sk);
  // The SecretKey now holds its own copy, so the local one is wiped.
  sodium_memzero(sk.data(), sk.size());
  return key;
}

std::optional<bool> SecretKeyIsEncrypted(std::string_view text) {
  if (!SodiumReady()) return std::nullopt;
  const auto blob = SecretKeyBlob(text);
  if (!blob) return std::nullopt;
  // Offset 2 holds the KDF tag; nullopt when the text is not a secret key or libsodium did not
  // start.
  return HasAlg(blob->data() + 2, "Sc");
}

SecretKeyRead ReadSecretKey(std::string_view text, std::string_view passphrase) {
  SecretKeyRead read;
  if (!SodiumReady()) {
    read.error = "the cryptography library could not start";
    return read;
  }
  auto blob = SecretKeyBlob(text);
  if (!blob) {
    read.error = "it is not a minisign secret key";
    return read;
  }
  std::uint8_t* p = blob->data();
  read.encrypted = HasAlg(p + 2, "Sc");
  const std::uint8_t* salt = p + 6;
  // The limits are read whether or not the key is encrypted, but they are used only when it is.
  const KdfLimits limits{LoadLe64(p + 6 + kSaltBytes), LoadLe64(p + 6 + kSaltBytes + 8)};
  std::uint8_t* keynum = p + 6 + kSaltBytes + 16;
  if (read.encrypted) {
    // Capped by kMaxKdfMemory and by the size_t range, since KdfStream casts the limit to size_t.
    if (limits.memLimit > kMaxKdfMemory || limits.memLimit > SIZE_MAX) {
      read.error = "the key asks for more memory to decrypt than allowed";
      return read;
    }
    std::array<std::uint8_t, kKeynumSkBytes> stream{};
    if (!KdfStream(passphrase, salt, limits, stream)) {
      read.error = "the key could not be decrypted (not enough memory?)";
      return read;
    }
    // XOR with the same stream undoes the encryption WriteSecretKey applied, in place.
    for (std::size_t i = 0; i < stream.size(); ++i) keynum[i] ^= stream[i];
    sodium_memzero(stream.data(), stream.size());
  }
  KeyId id{};
  std::array<std::uint8_t, 64> sk{};
  std::copy_n(keynum, id.size(), id.begin());
  std::copy_n(keynum + kKeyIdBytes, sk.size(), sk.begin());
  // After a wrong passphrase the decrypted bytes are garbage, so a check mismatch on an encrypted
  // key is reported as a wrong passphrase.
  const auto check = SecretKeyCheck(id, sk);
  const std::uint8_t* stored = keynum + kKeyIdBytes + 64;
  // minisign 0.11 leaves the check of an unencrypted key zero; such a key is
  // still checked below by its own two halves.
  const bool zeroCheck = !read.encrypted && std::all_of(stored, stored + 32, [](std::uint8_t b) { return b == 0; });
  if (!zeroCheck && sodium_memcmp(check.data(), stored, check.size()) != 0) {
    read.error = read.encrypted ? "the passphrase is wrong" : "the key is damaged (its check does not match)";
  } else if (!HalvesAgree(sk)) {
    read.error = "the key is damaged (its public half does not match)";
  } else {
    read.key = SecretKey(id, sk);
  }
  // Both copies of the secret material are wiped on every path, the failures included.
  sodium_memzero(sk.data(), sk.size());
  sodium_memzero(blob->data(), blob->size());
  return read;
}

std::string WriteSecretKey(const SecretKey& key, const std::optional<std::string>& passphrase,
                           const KdfLimits& limits) {
  SodiumReady();
  // The blob starts zeroed, so an unencrypted key keeps a zero KDF tag, salt and limits, which
  // SecretKeyBlob accepts as a plain key.
  Bytes blob(kSecretKeyBlob, 0);
  std::uint8_t* p = blob.data();
  p[0] = 'E';
  p[1] = 'd';
  if (passphrase) {
    p[2] = 'S';
    p[3] = 'c';
    randombytes_buf(p + 6, kSaltBytes);
    StoreLe64(p + 6 + kSaltBytes, limits.opsLimit);
    StoreLe64(p + 6 + kSaltBytes + 8, limits.memLimit);
  }
  p[4] = 'B';
  p[5] = '2';
  std::uint8_t* keynum = p + 6 + kSaltBytes + 16;
  std::copy(key.id().begin(), key.id().end(), keynum);
  std::copy(key.key().begin(), key.key().end(), keynum + kKeyIdBytes);
  // The check is computed over the plain id and key before encryption, which is why ReadSecretKey
  // compares it only after decrypting.
  const auto check = SecretKeyCheck(key.id(), key.key());
  std::copy(check.begin(), check.end(), keynum + kKeyIdBytes + 64);
  if (passphrase) {
    std::array<std::uint8_t, kKeynumSkBytes> stream{};
    // When scrypt fails, the result is an empty string.
    if (!KdfStream(*passphrase, p + 6, limits, stream)) return {};
    for (std::size_t i = 0; i < stream.size(); ++i) keynum[i] ^= stream[i];
    sodium_memzero(stream.data(), stream.size());
  }
  std::string text = std::string(kUntrustedPrefix) +
                     (passphrase ? "minisign encrypted secret key" : "minisign secret key (not encrypted)") +
                     "\n" + EncodeBase64(blob) + "\n";
  sodium_memzero(blob.data(), blob.size());
  return text;
}

std::optional<Signature> ParseSignature(std::string_view text) {
  if (text.size() > kMaxSignatureFileBytes || !SodiumReady()) return std::nullopt;
  const auto lines = Lines(text);
  // Exactly four lines: untrusted comment, signature blob, trusted comment and global signature;
  // only blank lines may follow.
  if (lines.size() < 4 || !OnlyBlankAfter(lines, 4)) return std::nullopt;
  const auto untrusted = CommentOf(lines[0], kUntrustedPrefix, kMaxCommentBytes);
  const auto trusted = CommentOf(lines[2], kTrustedPrefix, kMaxTrustedCommentBytes);
  const auto blob = DecodeBase64(lines[1], kSignatureBlob);
  const auto global = DecodeBase64(lines[3], 64);
  if (!untrusted || !trusted || !blob || !global) return std::nullopt;
  Signature signature;
  // "ED" means the signature covers the BLAKE2b-512 of the data and "Ed" the data itself; any
  // other tag is refused.
  if (HasAlg(blob->data(), "ED")) {
    signature.prehashed = true;
  } else if (HasAlg(blob->data(), "Ed")) {
    signature.prehashed = false;
  } else {
    return std::nullopt;
  }
  std::copy_n(blob->data() + kAlgBytes, kKeyIdBytes, signature.keyId.begin());
  std::copy_n(blob->data() + kAlgBytes + kKeyIdBytes, 64, signature.signature.begin());
  std::copy_n(global->data(), 64, signature.globalSignature.begin());
  signature.untrustedComment = std::string(*untrusted);
  signature.trustedComment = std::string(*trusted);
  return signature;
}

std::string FormatSignature(const Signature& signature) {
  SodiumReady();
  Bytes blob = {'E', static_cast<std::uint8_t>(signature.prehashed ? 'D' : 'd')};
  blob.insert(blob.end(), signature.keyId.begin(), signature.keyId.end());
  blob.insert(blob.end(), signature.signature.begin(), signature.signature.end());
  return std::string(kUntrustedPrefix) + signature.untrustedComment + "\n" + EncodeBase64(blob) + "\n" +
         std::string(kTrustedPrefix) + signature.trustedComment + "\n" + EncodeBase64(signature.globalSignature) +
         "\n";
}

std::string Sign(std::span<const std::uint8_t> data, const SecretKey& key, std::string_view trustedComment,
                 std::string_view untrustedComment) {
  SodiumReady();
  Signature signature;
  signature.prehashed = true;
  signature.keyId = key.id();
  // Comments are cut to the lengths ParseSignature accepts, so the text produced here parses back.
  signature.untrustedComment = std::string(untrustedComment.substr(0, kMaxCommentBytes));
  signature.trustedComment = std::string(trustedComment.substr(0, kMaxTrustedCommentBytes));
  // Comments are single lines: a line break would end them early.
  for (std::string* comment : {&signature.untrustedComment, &signature.trustedComment}) {
    std::replace(comment->begin(), comment->end(), '\n', ' ');
    std::replace(comment->begin(), comment->end(), '\r', ' ');
  }
  Prehash prehash;
  prehash.Add(data.data(), data.size());
  const auto digest = prehash.Finish();
  // Signs the 64-byte digest, not the data itself.
  crypto_sign_detached(signature.signature.data(), nullptr, digest.data(), digest.size(), key.key().data());
  Bytes global(signature.signature.begin(), signature.signature.end());
  global.insert(global.end(), signature.trustedComment.begin(), signature.trustedComment.end());
  // Covers the signature bytes followed by the trusted comment, the same message Check verifies.
  crypto_sign_detached(signature.globalSignature.data(), nullptr, global.data(), global.size(), key.key().data());
  return FormatSignature(signature);
}

Verification Verify(std::span<const std::uint8_t> data, std::string_view signatureText,
                    std::span<const PublicKey> keys) {
  const auto signature = ParseSignature(signatureText);
  // Text that does not parse gives a default-constructed Verification.
  if (!signature) return {};
  if (!signature->prehashed) return Check(*signature, data, keys);
  Prehash prehash;
  prehash.Add(data.data(), data.size());
  const auto digest = prehash.Finish();
  return Check(*signature, digest, keys);
}

Verification VerifyFile(const std::filesystem::path& path, std::string_view signatureText,
                        std::span<const PublicKey> keys, std::uint64_t maxBytes) {
  const auto signature = ParseSignature(signatureText);
  if (!signature) return {};
  // Carries the key id, so the caller can still tell which key the signature names.
  Verification unreadable;
  unreadable.verdict = Verdict::Unreadable;
  unreadable.keyId = signature->keyId;
  std::ifstream in(path, std::ios::binary);
  if (!in) return unreadable;
  Prehash prehash;
  Bytes whole;
  // Reads in 64 KiB chunks: a prehashed signature streams them through the hash, while a plain one
  // keeps the whole file in memory.
  std::vector<char> buffer(1 << 16);
  std::uint64_t total = 0;
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    total += got;
    // Counted chunk by chunk, including the last partial one, so a file larger than maxBytes is
    // refused before it is all read.
    if (total > maxBytes) return unreadable;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(buffer.data());
    if (signature->prehashed)
      prehash.Add(bytes, got);
    else
      whole.insert(whole.end(), bytes, bytes + got);
  }
  // End of file stops the loop by setting failbit; only bad() marks a read error.
  if (in.bad()) return unreadable;
  if (!signature->prehashed) return Check(*signature, whole, keys);
  const auto digest = prehash.Finish();
  return Check(*signature, digest, keys);
}

std::string VerdictText(Verdict verdict) {
  switch (verdict) {
    case Verdict::Valid:
      return "the signature is valid";
    case Verdict::Malformed:
      return "the signature file is missing or malformed";
    case Verdict::UnknownKey:
      return "it is signed by a key that is not trusted";
    case Verdict::BadSignature:
      return "the signature does not match the file";
    case Verdict::Unreadable:
      return "the signed file cannot be read";
  }
  // Reached only for a value outside the enumerators; it gives an empty string.
  return {};
}

}  // namespace kestro::update::minisign
