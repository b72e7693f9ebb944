/*
 * Decides whether a downloaded update index may be used by testing, in order, the key list, the
 * minisign signature, the trusted comment's stamp, the serial and the expiry, and it stops at the
 * first failure. RefusalMessage turns a verdict into the user's text.
 */
#include "update/signed_index.hpp"

#include "update/update_texts.hpp"

namespace kestro::update {

IndexCheck CheckSignedIndex(std::span<const std::uint8_t> index, std::string_view signatureText,
                            std::span<const minisign::PublicKey> keys, std::uint64_t highestAccepted,
                            std::int64_t now) {
  IndexCheck check;
  if (keys.empty()) {
    check.verdict = IndexVerdict::NoKey;
    return check;
  }
  const minisign::Verification verified = minisign::Verify(index, signatureText, keys);
  if (verified.verdict != minisign::Verdict::Valid) {
    // A failed verification keeps the default verdict NotSigned, and detail gives the reason.
    check.detail = minisign::VerdictText(verified.verdict);
    return check;
  }
  const auto stamp = ParseStamp(verified.trustedComment);
  // The stamp must name the index file and carry an expiry, so a stamp signed by the same key for
  // another file is refused.
  if (!stamp || stamp->file != kIndexSignedName || !stamp->expires) {
    check.detail = "the signature's trusted comment is not that of an update index";
    return check;
  }
  check.stamp = *stamp;
  // An equal serial passes, so the same index can be checked again; only a lower serial is Older.
  if (stamp->serial < highestAccepted) {
    check.verdict = IndexVerdict::Older;
    check.detail = "serial " + std::to_string(stamp->serial) + ", installed " + std::to_string(highestAccepted);
    return check;
  }
  // A time equal to the expiry is still accepted.
  if (now > *stamp->expires) {
    check.verdict = IndexVerdict::Expired;
    return check;
  }
  check.verdict = IndexVerdict::Accepted;
  return check;
}

std::string RefusalMessage(IndexVerdict verdict) {
  switch (verdict) {
    case IndexVerdict::Accepted:
      return {};
    case IndexVerdict::NoKey:
      return std::string(kNoPublisherKey);
    case IndexVerdict::NotSigned:
      return std::string(kNotSignedByKestro);
    case IndexVerdict::Older:
      return std::string(kUpdateIsOlder);
    case IndexVerdict::Expired:
      return std::string(kUpdateExpired);
  }
  return {};
}

}  // namespace kestro::update
