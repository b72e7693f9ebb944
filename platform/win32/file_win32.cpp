// Windows implementation of raw file access: CreateFileW (with the ANSI retry;
// long paths in their extended form), GetFileSizeEx, ReadFile and WriteFile at
// explicit offsets, and the open file's identity.
#include "platform/file.hpp"

#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/win32/file_identity_win32.hpp"
#include "platform/win32/long_path.hpp"
#include "platform/win32/owned_handles.hpp"

namespace kestro::platform {
namespace {

// Turns the raw 32-bit value from OpenRawFile back into the HANDLE it was made from with
// HandleToLong.
HANDLE ToHandle(RawFileHandle handle) { return LongToHandle(handle); }

bool IsValid(HANDLE h) {
  // A handle value that is zero or negative as a 32-bit number is no handle.
  return HandleToLong(h) > 0;
}

// Converts to the system ANSI code page for the CreateFileA retry. The first call measures the
// size and the second fills the string. Characters with no ANSI form get the code page's default
// character. An empty result on empty input or failed measuring makes OpenRawFile give up.
std::string ToAnsi(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int needed = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return {};
  std::string ansi(static_cast<std::size_t>(needed), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.c_str(), static_cast<int>(wide.size()), ansi.data(), needed,
                      nullptr, nullptr);
  return ansi;
}

// Splits a 64-bit offset into the two halves ReadFile and WriteFile read their position from. For
// example, offset 0x100000010 gives OffsetHigh 1 and Offset 0x10.
OVERLAPPED AtOffset(std::uint64_t offset) {
  OVERLAPPED ov{};
  ov.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  ov.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return ov;
}

}  // namespace

// createOption 1 to 4 picks the access and whether the file may be created; shareAccess 1 to 4
// picks the sharing, and each choice allows deletion. Any other value, or any failure, returns 0.
// On success the caller owns the handle and must pass it to CloseRawFile.
RawFileHandle OpenRawFile(const std::filesystem::path& path, int createOption, int shareAccess) {
  DWORD access = 0;
  DWORD disposition = 0;
  switch (createOption) {
    case 1: access = GENERIC_READ; disposition = OPEN_EXISTING; break;
    case 2: access = GENERIC_WRITE; disposition = OPEN_ALWAYS; break;
    case 3: access = GENERIC_READ | GENERIC_WRITE; disposition = OPEN_ALWAYS; break;
    case 4: access = GENERIC_READ | GENERIC_WRITE; disposition = OPEN_EXISTING; break;
    default: return 0;
  }
  access |= READ_CONTROL | SYNCHRONIZE;
  DWORD share = 0;
  switch (shareAccess) {
    case 1: share = FILE_SHARE_DELETE; break;
    case 2: share = FILE_SHARE_WRITE | FILE_SHARE_DELETE; break;
    case 3: share = FILE_SHARE_READ | FILE_SHARE_DELETE; break;
    case 4: share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE; break;
    default: return 0;
  }
  OwnedHandle h(
      CreateFileW(PathForCall(path).c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
  // The ANSI retry runs when the wide open failed or gave a handle value IsValid rejects.
  if (!IsValid(h.get())) {
    h.Reset();  // a real handle whose value does not fit the raw form is closed
    const std::string ansi = ToAnsi(path.wstring());
    if (ansi.empty()) return 0;
    h.Reset(CreateFileA(ansi.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!IsValid(h.get())) return 0;
  }
  // Only files on a disk: a device name (CON, NUL, COM1 ...) or a pipe is not
  // a file to read, and reading one may never end.
  if (GetFileType(h.get()) != FILE_TYPE_DISK) return 0;
  // Release gives up ownership, so the raw value alone keeps the handle open.
  return static_cast<RawFileHandle>(HandleToLong(h.Release()));
}

// On failure the handle is 0, and RawFileSize then sets size to -1.
RawFileHandle OpenRawFileForReading(const std::filesystem::path& path, std::int64_t& size) {
  const RawFileHandle handle = OpenRawFile(path, 1, 4);
  size = RawFileSize(handle);
  return handle;
}

std::int64_t RawFileSize(RawFileHandle handle) {
  if (handle <= 0) return -1;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(ToHandle(handle), &size)) return -1;
  return static_cast<std::int64_t>(size.QuadPart);
}

// Reads in pieces of at most 1 GiB so each count fits a DWORD; 3 GiB takes three calls. The result
// is short only at end of file, and -1 on error or a non-positive handle.
std::int64_t RawFileReadAt(RawFileHandle handle, std::uint64_t offset, std::uint8_t* buffer,
                           std::size_t length) {
  if (handle <= 0) return -1;
  std::size_t done = 0;
  while (done < length) {
    const std::size_t chunk = std::min<std::size_t>(length - done, 1u << 30);
    OVERLAPPED ov = AtOffset(offset + done);
    DWORD got = 0;
    if (!ReadFile(ToHandle(handle), buffer + done, static_cast<DWORD>(chunk), &got, &ov)) {
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      return -1;
    }
    if (got == 0) break;
    done += got;
  }
  return static_cast<std::int64_t>(done);
}

// Passes no OVERLAPPED, so reading starts at the handle's current file position and moves it
// forward. A read at end of file succeeds with zero bytes and ends the loop.
std::int64_t RawFileReadFromStart(RawFileHandle handle, std::uint8_t* buffer, std::size_t length) {
  if (handle <= 0) return -1;
  std::size_t done = 0;
  while (done < length) {
    const std::size_t chunk = std::min<std::size_t>(length - done, 1u << 30);
    DWORD got = 0;
    if (!ReadFile(ToHandle(handle), buffer + done, static_cast<DWORD>(chunk), &got, nullptr)) return -1;
    if (got == 0) break;
    done += got;
  }
  return static_cast<std::int64_t>(done);
}

// A write that puts zero bytes stops the loop, so the count returned can be below length.
std::int64_t RawFileWriteAt(RawFileHandle handle, std::uint64_t offset, const std::uint8_t* buffer,
                            std::size_t length) {
  if (handle <= 0) return -1;
  std::size_t done = 0;
  while (done < length) {
    const std::size_t chunk = std::min<std::size_t>(length - done, 1u << 30);
    OVERLAPPED ov = AtOffset(offset + done);
    DWORD put = 0;
    if (!WriteFile(ToHandle(handle), buffer + done, static_cast<DWORD>(chunk), &put, &ov)) return -1;
    if (put == 0) break;
    done += put;
  }
  return static_cast<std::int64_t>(done);
}

std::optional<FileIdentity> IdentityOfRawFile(RawFileHandle handle) {
  if (handle <= 0) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(ToHandle(handle), &info)) return std::nullopt;
  return IdentityFromInformation(info);
}

// Wrapping the value in OwnedHandle closes it once. The result is false for a non-positive value
// or a failed close.
bool CloseRawFile(RawFileHandle handle) {
  if (handle <= 0) return false;
  return OwnedHandle(ToHandle(handle)).Close();
}

}  // namespace kestro::platform
