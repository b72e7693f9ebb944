#include "update/sodium_init.hpp"

#include <sodium.h>

namespace kestro::update {

bool SodiumReady() {
  // sodium_init is itself safe to call from several threads and more than once.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

}  // namespace kestro::update
