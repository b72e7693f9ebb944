#pragma once
// Ed25519 signatures in minisign's file formats, so that a publisher can sign
// with the standard `minisign` tool and anyone can check our files with it.
//
//   public key   "untrusted comment: ..." line, then base64 of
//                "Ed" | key id (8) | Ed25519 public key (32)
//   secret key   "untrusted comment: ..." line, then base64 of
//                "Ed" | kdf "Sc" (scrypt) or 0 0 (none) | "B2" | salt (32) |
//                opslimit (8, LE) | memlimit (8, LE) |
//                [key id (8) | Ed25519 secret key (64) | BLAKE2b-256 check (32)]
//                where the bracketed part is XORed with scrypt(passphrase)
//                when the kdf is "Sc"; check = BLAKE2b-256("Ed" | id | key)
//   signature    (FILE.minisig) four lines:
//                "untrusted comment: ..." (not covered by any signature)
//                base64 of algorithm "Ed" (over the file) or "ED" (over its
//                  BLAKE2b-512) | key id (8) | signature (64)
//                "trusted comment: ..." (covered by the global signature)
//                base64 of the global signature (64) over signature | trusted comment
//
// Every parser here takes untrusted text: lengths are checked before any field
// is read, and malformed input gives nothing, never a crash.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestro::update::minisign {

inline constexpr std::string_view kUntrustedPrefix = "untrusted comment: ";
inline constexpr std::string_view kTrustedPrefix = "trusted comment: ";
inline constexpr std::string_view kSignatureSuffix = ".minisig";
// minisign's own limits: comments, and the whole signature file with room to spare.
inline constexpr std::size_t kMaxCommentBytes = 1024;
inline constexpr std::size_t kMaxTrustedCommentBytes = 8192;
inline constexpr std::size_t kMaxSignatureFileBytes = 16 * 1024;
inline constexpr std::size_t kMaxKeyFileBytes = 16 * 1024;

using KeyId = std::array<std::uint8_t, 8>;

struct PublicKey {
  KeyId id{};
  std::array<std::uint8_t, 32> key{};
  bool operator==(const PublicKey&) const = default;
};

// The key id as minisign prints it: 16 upper-case hexadecimal digits.
std::string KeyIdText(const KeyId& id);

// A public key file's text, or the base64 line alone (as `minisign -P` takes it).
std::optional<PublicKey> ParsePublicKey(std::string_view text);
// The base64 line of a public key ("RW...").
std::string PublicKeyLine(const PublicKey& key);
// The whole public key file.
std::string FormatPublicKey(const PublicKey& key);

// A secret key in memory; the bytes are wiped when it goes.
class SecretKey {
 public:
  SecretKey() = default;
  SecretKey(const KeyId& id, std::span<const std::uint8_t, 64> key);
  ~SecretKey();
  SecretKey(const SecretKey& other);
  SecretKey& operator=(const SecretKey& other);

  const KeyId& id() const { return id_; }
  const std::array<std::uint8_t, 64>& key() const { return key_; }
  PublicKey Public() const;

 private:
  KeyId id_{};
  std::array<std::uint8_t, 64> key_{};
};

// A fresh key pair with a random key id.
SecretKey GenerateKey();

// scrypt cost of an encrypted secret key.
struct KdfLimits {
  std::uint64_t opsLimit = 0;
  std::uint64_t memLimit = 0;
};
// What `minisign -G` writes (scrypt "sensitive": 1 GiB of memory).
inline constexpr KdfLimits kMinisignKdfLimits{1ULL << 25, 1ULL << 30};
// Keys that ask for more than this are refused rather than tried.
inline constexpr std::uint64_t kMaxKdfMemory = 4ULL << 30;

struct SecretKeyRead {
  std::optional<SecretKey> key;
  bool encrypted = false;
  std::string error;  // why there is no key ("the passphrase is wrong"); empty with a key
};

// Whether a secret key file is encrypted; nothing when it is not a secret key.
std::optional<bool> SecretKeyIsEncrypted(std::string_view text);
// Reads a secret key file; `passphrase` is used only when the key is encrypted.
SecretKeyRead ReadSecretKey(std::string_view text, std::string_view passphrase);
// The secret key file: encrypted with `passphrase` at `limits`, or unencrypted
// (as `minisign -W` writes) when `passphrase` is nothing.
std::string WriteSecretKey(const SecretKey& key, const std::optional<std::string>& passphrase,
                           const KdfLimits& limits = kMinisignKdfLimits);

struct Signature {
  bool prehashed = true;  // "ED": over the BLAKE2b-512 of the file
  KeyId keyId{};
  std::array<std::uint8_t, 64> signature{};
  std::string untrustedComment;
  std::string trustedComment;
  std::array<std::uint8_t, 64> globalSignature{};
};

std::optional<Signature> ParseSignature(std::string_view text);
std::string FormatSignature(const Signature& signature);

// Signs `data` ("ED", prehashed) with a trusted comment.
std::string Sign(std::span<const std::uint8_t> data, const SecretKey& key, std::string_view trustedComment,
                 std::string_view untrustedComment = "signature from KESTRO secret key");

enum class Verdict {
  Valid,
  Malformed,     // the signature file is not one
  UnknownKey,    // signed by a key that is not among the given ones
  BadSignature,  // the key is known but the file or the trusted comment does not match
  Unreadable,    // the signed file cannot be read (or is larger than allowed)
};

struct Verification {
  Verdict verdict = Verdict::Malformed;
  KeyId keyId{};               // the key that signed (when the signature parses)
  std::string trustedComment;  // only meaningful when Valid
};

Verification Verify(std::span<const std::uint8_t> data, std::string_view signatureText,
                    std::span<const PublicKey> keys);
// The same for a file, read in pieces for an "ED" signature; an "Ed" signature
// needs the file whole, so it is refused above `maxBytes`.
Verification VerifyFile(const std::filesystem::path& path, std::string_view signatureText,
                        std::span<const PublicKey> keys, std::uint64_t maxBytes);

// A verdict in words, for messages.
std::string VerdictText(Verdict verdict);

}  // namespace kestro::update::minisign
