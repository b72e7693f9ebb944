// Paths a running process reports (any text a program can be started under):
// the process scan's normalisation, and the comparison and rules that decide
// which processes the removal of a file may end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/path_exists.hpp"
#include "platform/process_ending.hpp"
#include "scan/process_scan.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kestro;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const std::string_view folder : {std::string_view("C:\\Windows"), std::string_view()}) {
    const std::string normalised = scan::NormaliseProcessPath(text, folder);
    scan::PathFileName(normalised);
    platform::IsCoreSystemImage(normalised, "C:\\Windows\\System32");
  }
  const std::string comparable = platform::ComparablePath(text);
  // Upper-casing leaves nothing to fold: no lower-case ASCII letter remains.
  for (const char c : comparable) {
    if (c >= 'a' && c <= 'z') std::abort();
  }
  platform::IsNetworkOrDevicePath(text);
  return 0;
}
