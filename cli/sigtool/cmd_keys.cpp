// `keygen` and `verify`: the publisher's key pair, and checking a signed file.
#include <cstdint>
#include <iostream>
#include <memory>
#include <span>

#include "cli/common/entry.hpp"
#include "cli/sigtool/commands.hpp"
#include "cli/sigtool/key_files.hpp"
#include "platform/file_ops.hpp"
#include "update/publisher_keys.hpp"

namespace kestro::sigtool {
namespace {

namespace fs = std::filesystem;
namespace ms = update::minisign;

// Prints "kestro-sigtool COMMAND: message" to stderr and returns kExitError, so callers can return
// its result directly.
int Fail(const std::string& command, const std::string& message) {
  std::cerr << "kestro-sigtool " << command << ": " << message << "\n";
  return kExitError;
}

// Created only when nothing of that name exists (a link counts): a key is never
// overwritten, nor written through a link.
bool WriteNew(const fs::path& path, const std::string& text) {
  platform::FileOps& files = platform::NativeFileOps();
  platform::FileError error = platform::FileError::None;
  std::unique_ptr<platform::NewFile> out = files.CreateNewFile(path, error);
  if (!out) return false;
  // Close is reached only when Write succeeded, because && short-circuits. A failure in either
  // step counts as not written.
  const bool written =
      out->Write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())) ==
          platform::FileError::None &&
      out->Close() == platform::FileError::None;
  // A partly written file is removed. Otherwise a later keygen, which refuses existing names,
  // could not try again.
  if (!written) files.RemoveFile(path);
  return written;
}

}  // namespace

int RunKeygen(const Args& args) {
  bool unencrypted = false;
  std::optional<fs::path> passphraseFile;
  std::vector<std::string> positional;
  // Options and positionals may come in any order. Any other argument starting with '-' is
  // refused.
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--unencrypted" || args[i] == "-W") {
      unencrypted = true;
    } else if (args[i] == "--passphrase-file") {
      if (i + 1 >= args.size()) return Fail("keygen", "--passphrase-file needs a value");
      passphraseFile = cli::PathFromArg(args[++i]);
    } else if (args[i].starts_with("-")) {
      return Fail("keygen", "unknown option '" + args[i] + "'");
    } else {
      positional.push_back(args[i]);
    }
  }
  // Exactly two positionals are expected: the public key file first, then the secret key file.
  if (positional.size() != 2) return Fail("keygen", "expected PUBLIC.pub and SECRET.key");
  const fs::path pubFile = cli::PathFromArg(positional[0]);
  const fs::path secFile = cli::PathFromArg(positional[1]);
  std::error_code ec;
  // Checked before any passphrase is asked, so an existing file fails without prompting. Because
  // symlink_status does not follow links, a dangling link also counts as existing.
  for (const fs::path& f : {pubFile, secFile}) {
    if (fs::exists(fs::symlink_status(f, ec))) return Fail("keygen", cli::PathText(f) + " exists already");
  }
  std::optional<std::string> passphrase;
  if (!unencrypted) {
    std::string error;
    // confirm is true, so a passphrase typed at the terminal is asked for twice. One read from
    // --passphrase-file is taken as is.
    passphrase = ReadPassphrase(passphraseFile, true, error);
    if (!passphrase) return Fail("keygen", error);
  }
  const ms::SecretKey key = ms::GenerateKey();
  const std::string secret = ms::WriteSecretKey(key, passphrase);
  // An empty text from WriteSecretKey is treated as failure.
  if (secret.empty()) return Fail("keygen", "the key could not be encrypted (not enough memory?)");
  if (!WriteNew(secFile, secret)) return Fail("keygen", "cannot write " + cli::PathText(secFile));
  if (!WriteNew(pubFile, ms::FormatPublicKey(key.Public())))
    return Fail("keygen", "cannot write " + cli::PathText(pubFile));
  std::cout << "key id " << ms::KeyIdText(key.id()) << "\npublic key " << ms::PublicKeyLine(key.Public())
            << "\nwrote " << cli::PathText(pubFile) << " and " << cli::PathText(secFile)
            << (passphrase ? " (encrypted)" : " (NOT encrypted)") << "\n";
  return kExitOk;
}

// Without --pubkey, the keys built into the program are tried. Without --sig, the signature path
// is FILE with kSignatureSuffix appended.
int RunVerify(const Args& args) {
  std::optional<fs::path> pubkey;
  std::optional<fs::path> signatureFile;
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // --pubkey and --sig share this branch; the conditional picks which optional receives the
    // path. If an option is repeated, its last value wins.
    if (args[i] == "--pubkey" || args[i] == "--sig") {
      if (i + 1 >= args.size()) return Fail("verify", args[i] + " needs a value");
      (args[i] == "--pubkey" ? pubkey : signatureFile) = cli::PathFromArg(args[++i]);
    } else if (args[i].starts_with("--")) {
      return Fail("verify", "unknown option '" + args[i] + "'");
    } else {
      positional.push_back(args[i]);
    }
  }
  if (positional.size() != 1) return Fail("verify", "expected one FILE");
  const fs::path file = cli::PathFromArg(positional[0]);
  std::vector<ms::PublicKey> keys;
  if (pubkey) {
    std::string error;
    const auto key = LoadPublicKey(*pubkey, error);
    if (!key) return Fail("verify", error);
    keys.push_back(*key);
  } else {
    keys = update::HeldPublisherKeys();
    if (keys.empty()) return Fail("verify", update::PublisherKeyDescription() + " (give --pubkey FILE)");
  }
  fs::path sigPath = signatureFile.value_or(file);
  if (!signatureFile) sigPath += std::string(ms::kSignatureSuffix);
  // The read is capped at kMaxSignatureFileBytes. An oversized file fails with the same message as
  // an unreadable one.
  const auto signature = ReadSmallFile(sigPath, ms::kMaxSignatureFileBytes);
  if (!signature) return Fail("verify", "cannot read the signature " + cli::PathText(sigPath));
  const ms::Verification v = ms::VerifyFile(file, *signature, keys, UINT64_MAX);
  // Every verdict other than Valid exits with kExitFound (1), which keeps signature failures apart
  // from usage errors (2).
  if (v.verdict != ms::Verdict::Valid) {
    std::cerr << "kestro-sigtool verify: " << cli::PathText(file) << ": " << ms::VerdictText(v.verdict) << "\n";
    return kExitFound;
  }
  std::cout << "Signature and comment signature verified (key " << ms::KeyIdText(v.keyId)
            << ")\nTrusted comment: " << v.trustedComment << "\n";
  return kExitOk;
}

}  // namespace kestro::sigtool
