// PathFileExistsW on the path converted from UTF-8, for paths on local disks
// only: network and device paths, and paths on network drives, are not asked about.
#include "platform/path_exists.hpp"

#include <windows.h>
#include <shlwapi.h>

#include <cwctype>
#include <string>

#include "platform/win32/wide_text.hpp"

namespace kestro::platform {
namespace {

// "X:" at the start of a path whose drive is a network drive. Asking for the
// type of a drive letter does not reach the server behind it.
bool OnNetworkDrive(const std::wstring& path) {
  if (path.size() < 2 || path[1] != L':' || !std::iswalpha(path[0])) return false;
  const wchar_t root[] = {path[0], L':', L'\\', L'\0'};
  return GetDriveTypeW(root) == DRIVE_REMOTE;
}

}  // namespace

PathExistence WindowsPathExists(std::string_view windowsPath) {
  if (windowsPath.empty()) return PathExistence::Missing;
  if (IsNetworkOrDevicePath(windowsPath)) return PathExistence::Unknown;
  const std::wstring wide = WideFromUtf8(windowsPath);
  if (wide.empty()) return PathExistence::Missing;
  if (OnNetworkDrive(wide)) return PathExistence::Unknown;
  return PathFileExistsW(wide.c_str()) == TRUE ? PathExistence::Exists : PathExistence::Missing;
}

}  // namespace kestro::platform
