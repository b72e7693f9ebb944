/*
 * Turns a PublicationStamp into minisign-style tab-separated name:value text and back. FormatStamp
 * writes timestamp, file and serial, and adds expires only when it is set. ParseStamp accepts the
 * fields in any order and gives nothing unless the three required ones are present and numeric.
 */
#include "update/publication_stamp.hpp"

#include <charconv>

namespace kestro::update {
namespace {

// Only plain decimal digits pass: an empty text, a leading sign or any trailing character gives
// nothing, so "12x", "+5" and "" fail, and a value out of the type's range fails through
// from_chars.
template <typename Number>
std::optional<Number> ParseNumber(std::string_view text) {
  Number value{};
  if (text.empty() || text.front() == '-' || text.front() == '+') return std::nullopt;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::string FormatStamp(const PublicationStamp& stamp) {
  std::string text = "timestamp:" + std::to_string(stamp.published) + "\tfile:" + stamp.file +
                     "\tserial:" + std::to_string(stamp.serial);
  if (stamp.expires) text += "\texpires:" + std::to_string(*stamp.expires);
  return text;
}

std::optional<PublicationStamp> ParseStamp(std::string_view comment) {
  PublicationStamp stamp;
  bool havePublished = false, haveFile = false, haveSerial = false;
  while (true) {
    // Each field runs up to the next tab. A field with no colon or with an unknown name is
    // skipped, and a repeated name overwrites the earlier one. The value is everything after the
    // first colon, so "file:a:b" names "a:b".
    const std::size_t tab = comment.find('\t');
    const std::string_view field = comment.substr(0, tab);
    const std::size_t colon = field.find(':');
    if (colon != std::string_view::npos) {
      const std::string_view name = field.substr(0, colon);
      const std::string_view value = field.substr(colon + 1);
      if (name == "timestamp") {
        const auto number = ParseNumber<std::int64_t>(value);
        if (!number) return std::nullopt;
        stamp.published = *number;
        havePublished = true;
      } else if (name == "file") {
        stamp.file = std::string(value);
        haveFile = true;
      } else if (name == "serial") {
        const auto number = ParseNumber<std::uint64_t>(value);
        if (!number) return std::nullopt;
        stamp.serial = *number;
        haveSerial = true;
      } else if (name == "expires") {
        const auto number = ParseNumber<std::int64_t>(value);
        if (!number) return std::nullopt;
        stamp.expires = *number;
      }
    }
    if (tab == std::string_view::npos) break;
    comment.remove_prefix(tab + 1);
  }
  if (!havePublished || !haveFile || !haveSerial) return std::nullopt;
  return stamp;
}

}  // namespace kestro::update
