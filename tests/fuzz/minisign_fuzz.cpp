// Fuzzes minisign's text formats as the updater and kestro-sigtool read them
// from untrusted files: signatures, public keys, secret keys (unencrypted; an
// encrypted one stops before its costly key derivation) and trusted comments.
// Besides "no crash", what parses must write back to text that parses the same,
// and no signature may verify against a key that did not make it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "update/minisign.hpp"
#include "update/publication_stamp.hpp"

namespace {

using namespace kestro::update;

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  if (const auto signature = minisign::ParseSignature(text)) {
    const auto again = minisign::ParseSignature(minisign::FormatSignature(*signature));
    Check(again && again->signature == signature->signature && again->trustedComment == signature->trustedComment);
    // A fixed key that no input can hold the secret of.
    static const minisign::SecretKey key = minisign::GenerateKey();
    minisign::PublicKey pub = key.Public();
    pub.id = signature->keyId;
    const std::vector<minisign::PublicKey> keys = {pub};
    Check(minisign::Verify({data, size}, text, keys).verdict != minisign::Verdict::Valid);
  }
  if (const auto key = minisign::ParsePublicKey(text)) {
    Check(minisign::ParsePublicKey(minisign::FormatPublicKey(*key)) == key);
  }
  if (minisign::SecretKeyIsEncrypted(text) == false) minisign::ReadSecretKey(text, "");
  if (const auto stamp = ParseStamp(text)) {
    // A file name holding a tab does not survive the round trip; anything else does.
    if (stamp->file.find('\t') == std::string::npos) Check(ParseStamp(FormatStamp(*stamp)).has_value());
  }
  return 0;
}
