#pragma once
// The publisher keys this build trusts: two slots, so that a key can be
// replaced (programs holding the old and the new key are shipped before the
// publisher switches). They are build values: the release key is given at
// configure time (KESTRO_PUBLISHER_KEY, KESTRO_PUBLISHER_KEY_NEXT); a tree that
// builds the tests without one holds the test key of tests/update/keys; any
// other build holds none and refuses to update.

#include <string>
#include <vector>

#include "update/minisign.hpp"

namespace kestro::update {

std::vector<minisign::PublicKey> HeldPublisherKeys();

// One line for --version: which keys are held ("publisher keys: 46588851AD29E7FD
// (test key, not for release)", or that there is none and updates are refused).
std::string PublisherKeyDescription();

}  // namespace kestro::update
