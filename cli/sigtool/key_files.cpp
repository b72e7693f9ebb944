/*
 * Reads keys and passphrases for the signing commands. LoadSecretKey reads the key file through
 * ReadSmallFile and asks SecretKeyIsEncrypted whether a passphrase is needed. It gets one through
 * ReadPassphrase, from a file's first line or a prompt without echo, and then decodes the key.
 * LoadPublicKey only reads and parses. Every failure returns nothing and leaves a message in the
 * caller's error string.
 */
#include "cli/sigtool/key_files.hpp"

#include <fstream>
#include <iostream>
#include <iterator>

#ifdef _WIN32
#include <conio.h>
#else
#include <termios.h>
#include <unistd.h>
#endif

#include "cli/common/entry.hpp"

namespace kestro::sigtool {
namespace {

namespace ms = update::minisign;

// One line from the terminal without echo.
std::optional<std::string> AskHidden(const std::string& prompt) {
  std::cerr << prompt << std::flush;
  std::string line;
#ifdef _WIN32
  // On Windows, keys are read one at a time. 3 (Ctrl-C) cancels the prompt and 8 (backspace)
  // removes the last character.
  for (int c; (c = _getwch()) != '\r' && c != '\n';) {
    if (c == 3) return std::nullopt;
    if (c == 8) {
      if (!line.empty()) line.pop_back();
    } else {
      line.push_back(static_cast<char>(c));
    }
  }
#else
  // Echo is switched off only when standard input is a terminal. It is restored right after the
  // read, even when the read fails.
  termios old{};
  const bool terminal = tcgetattr(STDIN_FILENO, &old) == 0;
  if (terminal) {
    termios quiet = old;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  const bool got = static_cast<bool>(std::getline(std::cin, line));
  if (terminal) tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
  if (!got) return std::nullopt;
#endif
  // The user's Enter was not echoed, so a newline is printed to end the prompt line.
  std::cerr << "\n";
  return line;
}

}  // namespace

std::optional<std::string> ReadSmallFile(const std::filesystem::path& file, std::size_t maxBytes) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text;
  // Reads one byte more than allowed, so getting maxBytes + 1 bytes proves the file is too big.
  // For example, with maxBytes 4096 a 5000-byte file yields 4097 bytes and is refused, while a
  // file of exactly 4096 bytes fits.
  text.resize(maxBytes + 1);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // Reaching end of file sets eof and fail but not bad, so only a real read error returns nothing
  // here.
  if (in.bad()) return std::nullopt;
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > maxBytes) return std::nullopt;
  return text;
}

std::optional<std::string> ReadPassphrase(const std::optional<std::filesystem::path>& file, bool confirm,
                                          std::string& error) {
  if (file) {
    auto text = ReadSmallFile(*file, 4096);
    if (!text) {
      error = "cannot read the passphrase file " + cli::PathText(*file);
      return std::nullopt;
    }
    // Only the first line is used. "secret\r\n" gives "secret", and an empty file gives an empty
    // passphrase.
    const std::size_t end = text->find_first_of("\r\n");
    if (end != std::string::npos) text->resize(end);
    return text;
  }
  auto first = AskHidden("Passphrase: ");
  if (!first) {
    error = "no passphrase was given";
    return std::nullopt;
  }
  if (confirm) {
    const auto second = AskHidden("Passphrase (again): ");
    if (!second || *second != *first) {
      error = "the passphrases differ";
      return std::nullopt;
    }
  }
  return first;
}

std::optional<ms::SecretKey> LoadSecretKey(const SecretKeyOptions& options, std::string& error) {
  const auto text = ReadSmallFile(options.file, ms::kMaxKeyFileBytes);
  if (!text) {
    error = "cannot read the secret key " + cli::PathText(options.file);
    return std::nullopt;
  }
  // SecretKeyIsEncrypted returns nothing for text that is not a secret key. An unencrypted key is
  // decoded with an empty passphrase, and no passphrase is asked for.
  const auto encrypted = ms::SecretKeyIsEncrypted(*text);
  if (!encrypted) {
    error = cli::PathText(options.file) + " is not a minisign secret key";
    return std::nullopt;
  }
  std::string passphrase;
  if (*encrypted) {
    const auto given = ReadPassphrase(options.passphraseFile, false, error);
    if (!given) return std::nullopt;
    passphrase = *given;
  }
  ms::SecretKeyRead read = ms::ReadSecretKey(*text, passphrase);
  if (!read.key) {
    error = cli::PathText(options.file) + ": " + read.error;
    return std::nullopt;
  }
  return read.key;
}

std::optional<ms::PublicKey> LoadPublicKey(const std::filesystem::path& file, std::string& error) {
  const auto text = ReadSmallFile(file, ms::kMaxKeyFileBytes);
  if (!text) {
    error = "cannot read the public key " + cli::PathText(file);
    return std::nullopt;
  }
  const auto key = ms::ParsePublicKey(*text);
  if (!key) error = cli::PathText(file) + " is not a minisign public key";
  return key;
}

}  // namespace kestro::sigtool
