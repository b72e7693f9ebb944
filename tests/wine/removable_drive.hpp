// A drive that comes and goes as a USB stick does under Wine: defined through
// the mount manager, as winecfg does, with the removable type, on a folder.
// Wine then lists the letter, reports DRIVE_REMOVABLE for it and announces the
// arrival to the running programs. (Wine has no removable hardware to plug.)
#pragma once

#include <windows.h>
// The device control codes build on the types above.
#include <winioctl.h>

#include <cstring>
#include <cwctype>
#include <filesystem>
#include <string>
#include <vector>

namespace kestro::test {

namespace wine_mount {

struct UnixDrive {  // the mount manager's mountmgr_unix_drive record
  ULONG size;
  ULONG type;
  ULONG fsType;
  DWORD serial;
  ULONGLONG unixDev;
  WCHAR letter;
  USHORT mountPointOffset;
  USHORT deviceOffset;
  USHORT labelOffset;
};

// Defines `letter` on the Unix folder `mountPoint` with the drive type `type`;
// DRIVE_NO_ROOT_DIR with no folder removes it.
inline bool Define(wchar_t letter, ULONG type, const char* mountPoint) {
  std::vector<char> buffer(sizeof(UnixDrive) + (mountPoint != nullptr ? std::strlen(mountPoint) + 1 : 0));
  auto* drive = reinterpret_cast<UnixDrive*>(buffer.data());
  drive->size = static_cast<ULONG>(buffer.size());
  drive->type = type;
  drive->fsType = 1;  // unknown: Wine looks at the folder itself
  drive->letter = static_cast<WCHAR>(std::towlower(letter));
  if (mountPoint != nullptr) {
    drive->mountPointOffset = sizeof(UnixDrive);
    std::memcpy(buffer.data() + sizeof(UnixDrive), mountPoint, std::strlen(mountPoint) + 1);
  }
  HANDLE manager = CreateFileW(L"\\\\.\\MountPointManager", GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (manager == INVALID_HANDLE_VALUE) return false;
  constexpr DWORD kDefineUnixDrive =
      CTL_CODE(0x6D, 32, METHOD_BUFFERED, FILE_READ_ACCESS | FILE_WRITE_ACCESS);
  DWORD returned = 0;
  const BOOL done = DeviceIoControl(manager, kDefineUnixDrive, buffer.data(),
                                    static_cast<DWORD>(buffer.size()), nullptr, 0, &returned, nullptr);
  CloseHandle(manager);
  return done != FALSE;
}

// The Unix path of a Windows path (Wine's own export), or "".
inline std::string UnixPath(const std::filesystem::path& path) {
  using UnixName = char*(CDECL*)(const wchar_t*);
  const auto unixName = reinterpret_cast<UnixName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (unixName == nullptr) return {};
  char* name = unixName(path.c_str());
  if (name == nullptr) return {};
  std::string text = name;
  HeapFree(GetProcessHeap(), 0, name);
  return text;
}

}  // namespace wine_mount

// The drive for the life of the object.
class RemovableDrive {
 public:
  RemovableDrive(wchar_t letter, const std::filesystem::path& folder) : letter_(letter) {
    const std::string unixPath = wine_mount::UnixPath(folder);
    defined_ = !unixPath.empty() && wine_mount::Define(letter, DRIVE_REMOVABLE, unixPath.c_str());
  }
  ~RemovableDrive() {
    if (defined_) wine_mount::Define(letter_, DRIVE_NO_ROOT_DIR, nullptr);
  }
  RemovableDrive(const RemovableDrive&) = delete;
  RemovableDrive& operator=(const RemovableDrive&) = delete;

  bool Defined() const { return defined_; }
  std::filesystem::path Root() const { return std::wstring(1, letter_) + L":\\"; }

 private:
  wchar_t letter_;
  bool defined_ = false;
};

// The first letter after `after` (up to Y:) that no drive uses; 0 when none.
inline wchar_t FreeDriveLetter(wchar_t after) {
  const DWORD used = GetLogicalDrives();
  for (wchar_t letter = static_cast<wchar_t>(after + 1); letter <= L'Y'; ++letter) {
    if ((used & (1u << (letter - L'A'))) == 0) return letter;
  }
  return 0;
}

}  // namespace kestro::test
