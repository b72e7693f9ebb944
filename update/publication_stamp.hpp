#pragma once
// The trusted comment of a signed publication: what the publisher vouches for
// beside the file's bytes. In minisign's own style (tab-separated fields):
//
//   timestamp:<publication time>\tfile:<name>\tserial:<n>[\texpires:<time>]
//
// Times are seconds since 1970 (UTC). The serial rises with every publication;
// the index's signature also carries the expiry time.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestro::update {

inline constexpr std::int64_t kDefaultExpirySeconds = 14 * 24 * 60 * 60;

struct PublicationStamp {
  std::int64_t published = 0;
  std::string file;
  std::uint64_t serial = 0;
  std::optional<std::int64_t> expires;
  bool operator==(const PublicationStamp&) const = default;
};

std::string FormatStamp(const PublicationStamp& stamp);
// Nothing when a field the stamp needs (timestamp, file, serial) is missing or
// not a number; unknown fields are ignored.
std::optional<PublicationStamp> ParseStamp(std::string_view trustedComment);

}  // namespace kestro::update
