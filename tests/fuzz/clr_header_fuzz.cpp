// Fuzzes the runtime-header reader and the Win32 family check over arbitrary
// bytes, with the family's native-only text always present so that the reader
// runs on every input.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "checks/clr_header.hpp"
#include "checks/win32_family_check.hpp"
#include "io/file_view.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> bytes(data, data + size);
  static const char kText[] = "runner.dll";
  bytes.insert(bytes.end(), kText, kText + sizeof(kText) - 1);
  kestro::checks::FileView view = kestro::checks::FileView::FromBytes("x.dll", bytes);
  (void)kestro::checks::HasClrRuntimeHeader(view, view.PeProbe());
  (void)kestro::checks::Win32FamilyCheck(view);
  return 0;
}
