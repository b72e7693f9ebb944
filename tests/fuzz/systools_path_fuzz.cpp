// The tools page's path rules over any UTF-16 text a process can report: the
// normalisation, the device-to-drive form and the file name part.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "systools/path_normalise.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kestro::systools;
  std::wstring text;
  for (std::size_t i = 0; i + 1 < size; i += 2) text.push_back(static_cast<wchar_t>(data[i] | (data[i + 1] << 8)));
  const std::wstring normalised = NormaliseProcessPath(text, L"C:\\Windows");
  NormaliseProcessPath(text, L"");
  const std::vector<DriveDevice> drives = {{L"C:", L"\\Device\\HarddiskVolume1"},
                                           {L"D:", L"\\Device\\HarddiskVolume10"}};
  DevicePathToDrivePath(text, drives);
  DevicePathToDrivePath(normalised, drives);
  const std::wstring name = FileNameOf(text);
  if (name.size() > text.size()) std::abort();
  const std::size_t half = text.size() / 2;
  ReplaceIgnoringCase(text.substr(0, half), text.substr(half, 3), L"\\\\");
  return 0;
}
