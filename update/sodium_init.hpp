#pragma once
// libsodium must be initialised once before its first use; every piece of the
// updater that calls it goes through here first.

#include <cstddef>
#include <string>

namespace kestro::update {

// Initialises libsodium (once, thread-safe). False when it cannot start, which
// the callers treat as "cannot verify": nothing is then accepted.
bool SodiumReady();

// `bytes` random bytes as lower-case hexadecimal, for private file names.
std::string RandomHex(std::size_t bytes);

}  // namespace kestro::update
