#include "update/serial_state.hpp"

#include <charconv>
#include <fstream>
#include <string>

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
  if (!rest.empty() && rest != "\r\n" && rest != "\n") return 0;
  return serial;
}

bool RecordSerial(UpdateFiles& files, const std::filesystem::path& folder, std::uint64_t serial) {
  if (serial <= ReadHighestSerial(files, folder)) return true;
  const std::filesystem::path target = folder / kSerialStateFileName;
  std::filesystem::path temporary = target;
  temporary += ".new";
  files.Remove(temporary);
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << kPrefix << serial << "\r\n";
    out.close();
    if (!out) {
      files.Remove(temporary);
      return false;
    }
  }
  if (files.Replace(temporary, target)) return true;
  files.Remove(temporary);
  return false;
}

}  // namespace kestro::update
