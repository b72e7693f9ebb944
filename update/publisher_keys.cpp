/*
 * Builds the trusted key list from the two build-time key macros, skipping an empty slot and
 * silently dropping a line that does not parse. It also describes the result in one line that
 * names each key id and says whether the build's key origin is "test".
 */
#include "update/publisher_keys.hpp"

#include <string_view>

#if !defined(KESTRO_PUBLISHER_KEY_1) || !defined(KESTRO_PUBLISHER_KEY_2) || !defined(KESTRO_PUBLISHER_KEY_ORIGIN)
#error "the publisher keys are set by the build"
#endif

namespace kestro::update {

std::vector<minisign::PublicKey> HeldPublisherKeys() {
  std::vector<minisign::PublicKey> keys;
  for (const std::string_view line : {std::string_view(KESTRO_PUBLISHER_KEY_1), std::string_view(KESTRO_PUBLISHER_KEY_2)}) {
    if (line.empty()) continue;
    if (const auto key = minisign::ParsePublicKey(line)) keys.push_back(*key);
  }
  return keys;
}

std::string PublisherKeyDescription() {
  const auto keys = HeldPublisherKeys();
  if (keys.empty()) return "no publisher key: this build refuses to update";
  std::string text = keys.size() == 1 ? "publisher key: " : "publisher keys: ";
  for (std::size_t i = 0; i < keys.size(); ++i) text += (i == 0 ? "" : ", ") + minisign::KeyIdText(keys[i].id);
  if (std::string_view(KESTRO_PUBLISHER_KEY_ORIGIN) == "test") text += " (the test key, not for release)";
  return text;
}

}  // namespace kestro::update
