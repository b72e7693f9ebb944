/*
 * Keeps the highest accepted serial as a one-line "serial N" file. ReadHighestSerial reads it
 * leniently and gives 0 for anything unexpected, while RecordSerial only ever writes a larger
 * value, staging it and placing it over the old file.
 */
#include "update/serial_state.hpp"

#include <charconv>
#include <span>
#include <string>

#include "platform/staged_file.hpp"

namespace kestro::update {
namespace {

constexpr std::size_t kMaxStateBytes = 256;
constexpr std::string_view kPrefix = "serial ";

}  // namespace

std::uint64_t ReadHighestSerial(UpdateFiles& files, const std::filesystem::path& folder) {
  const auto bytes = files.ReadAll(folder / kSerialStateFileName, kMaxStateBytes);
  if (!bytes) return 0;
  std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  if (!text.starts_with(kPrefix)) return 0;
  text.remove_prefix(kPrefix.size());
  std::uint64_t serial = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), serial);
  if (error != std::errc()) return 0;
  const std::string_view rest(end, static_cast<std::size_t>(text.data() + text.size() - end));
  // Only "serial 42", "serial 42\n" or "serial 42\r\n" give 42; any other trailing text, or a
  // number too large for 64 bits, gives 0.
  if (!rest.empty() && rest != "\r\n" && rest != "\n") return 0;
  return serial;
}

bool RecordSerial(UpdateFiles& files, const std::filesystem::path& folder, std::uint64_t serial) {
  // An equal or smaller serial returns true without writing, so the recorded serial never goes
  // down.
  if (serial <= ReadHighestSerial(files, folder)) return true;
  // Written under a new temporary name beside the state file and renamed over
  // it, through the file layer that never writes through a link.
  const std::string text = std::string(kPrefix) + std::to_string(serial) + "\r\n";
  platform::StagedFile staged(platform::NativeFileOps(), folder / kSerialStateFileName);
  staged.Append(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  return staged.PlaceAt(folder / kSerialStateFileName, /*replace=*/true);
}

}  // namespace kestro::update
