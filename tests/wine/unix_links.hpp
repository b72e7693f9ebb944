#pragma once
// The folder of Unix symbolic links that the wine_safe_files_links fixture makes
// before the Wine tests run: Wine 8 cannot make links itself (CreateSymbolicLinkW
// answers success and makes nothing, junctions are refused), but it follows
// Unix links, resolves them in final paths and reports a folder link's reparse
// attribute. Holds real\inner.txt ("inside"), real\sub\, via -> real,
// file-link -> real\inner.txt and dangling -> real\nothere.txt.

#include <cstdlib>
#include <filesystem>
#include <string>

namespace kestro::test {

// The fixture's folder as a Windows path (drive Z: is the Unix root); empty
// when the test runs without the fixture.
inline std::filesystem::path UnixLinksFolder() {
  const char* value = std::getenv("KESTRO_UNIX_LINKS");
  if (value == nullptr || value[0] != '/') return {};
  std::wstring path = L"Z:";
  for (const char* c = value; *c != '\0'; ++c) path += (*c == '/') ? L'\\' : static_cast<wchar_t>(*c);
  return std::filesystem::path(path);
}

}  // namespace kestro::test
