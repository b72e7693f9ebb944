#pragma once
// libsodium must be initialised once before its first use; every piece of the
// updater that calls it goes through here first.

namespace kestro::update {

// Initialises libsodium (once, thread-safe). False when it cannot start, which
// the callers treat as "cannot verify": nothing is then accepted.
bool SodiumReady();

}  // namespace kestro::update
