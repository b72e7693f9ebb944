#pragma once
// Whether a downloaded update index may be used: its signature (update.txt.minisig)
// verifies with a held publisher key, its trusted comment names update.txt with
// a serial and an expiry, the serial is not lower than the highest this
// installation has accepted, and it has not expired. Only then is any line of
// it read.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "update/minisign.hpp"
#include "update/publication_stamp.hpp"

namespace kestro::update {

enum class IndexVerdict { Accepted, NoKey, NotSigned, Older, Expired };

struct IndexCheck {
  IndexVerdict verdict = IndexVerdict::NotSigned;
  PublicationStamp stamp;  // when Accepted
  std::string detail;      // what exactly failed, for a second line
};

IndexCheck CheckSignedIndex(std::span<const std::uint8_t> index, std::string_view signatureText,
                            std::span<const minisign::PublicKey> keys, std::uint64_t highestAccepted,
                            std::int64_t now);

// The message of a refusal, as the update page and kestro-update show it.
std::string RefusalMessage(IndexVerdict verdict);

}  // namespace kestro::update
