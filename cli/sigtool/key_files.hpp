#pragma once
// Reading the publisher's key files for kestro-sigtool: a secret key in
// minisign's format (encrypted: the passphrase from a file or asked on the
// terminal; unencrypted as `minisign -W` writes), and public keys.

#include <filesystem>
#include <optional>
#include <string>

#include "update/minisign.hpp"

namespace kestro::sigtool {

struct SecretKeyOptions {
  std::filesystem::path file;
  std::optional<std::filesystem::path> passphraseFile;
};

// The key, or nothing with `error` set.
std::optional<update::minisign::SecretKey> LoadSecretKey(const SecretKeyOptions& options, std::string& error);
std::optional<update::minisign::PublicKey> LoadPublicKey(const std::filesystem::path& file, std::string& error);

// A passphrase: the first line of `file`, or asked on the terminal (twice when
// `confirm`). Nothing when none can be had.
std::optional<std::string> ReadPassphrase(const std::optional<std::filesystem::path>& file, bool confirm,
                                          std::string& error);

// The whole file as text; nothing when it cannot be read or exceeds `maxBytes`.
std::optional<std::string> ReadSmallFile(const std::filesystem::path& file, std::size_t maxBytes);

}  // namespace kestro::sigtool
