#include <windows.h>

#include <string>

#include "platform/system_folders.hpp"

namespace kestro::platform {

namespace {

// A system folder from one of the two GetXxxDirectoryW calls, without a
// trailing backslash (a drive root keeps its own).
std::filesystem::path FolderFrom(UINT(WINAPI* query)(LPWSTR, UINT)) {
  std::wstring buffer(MAX_PATH + 1, L'\0');
  UINT n = query(buffer.data(), static_cast<UINT>(buffer.size()));
  if (n > buffer.size()) {
    buffer.assign(n, L'\0');
    n = query(buffer.data(), static_cast<UINT>(buffer.size()));
  }
  if (n == 0 || n >= buffer.size()) return {};
  buffer.resize(n);
  while (buffer.size() > 3 && buffer.back() == L'\\') buffer.pop_back();
  return std::filesystem::path(buffer);
}

}  // namespace

std::filesystem::path WindowsFolder() { return FolderFrom(GetWindowsDirectoryW); }

std::filesystem::path SystemFolder() { return FolderFrom(GetSystemDirectoryW); }

}  // namespace kestro::platform
