#include "update/sodium_init.hpp"

#include <sodium.h>

namespace kestro::update {

bool SodiumReady() {
  // sodium_init is itself safe to call from several threads and more than once.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

std::string RandomHex(std::size_t bytes) {
  SodiumReady();
  std::string raw(bytes, '\0');
  randombytes_buf(raw.data(), raw.size());
  std::string text(2 * bytes + 1, '\0');
  sodium_bin2hex(text.data(), text.size(), reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
  text.pop_back();
  return text;
}

}  // namespace kestro::update
