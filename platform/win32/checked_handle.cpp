#include "platform/win32/checked_handle.hpp"

#include <winternl.h>

#include <vector>

#include "platform/win32/long_path.hpp"

namespace kestro::platform {
namespace {

bool HasDriveLetter(std::wstring_view path) {
  return path.size() >= 2 && path[1] == L':' &&
         ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z'));
}

// What a drive letter stands for in the kernel's namespace: "\Device\HarddiskVolume3"
// for a volume, "\??\C:\folder" for a subst drive; empty when unknown.
std::wstring DeviceOfDrive(std::wstring_view path) {
  if (!HasDriveLetter(path)) return {};
  const wchar_t drive[3] = {path[0], L':', L'\0'};
  std::vector<wchar_t> target(MAX_PATH * 2, L'\0');
  const DWORD n = QueryDosDeviceW(drive, target.data(), static_cast<DWORD>(target.size()));
  if (n == 0) return {};
  return std::wstring(target.data());  // the first name of the list
}

// The object name of the open file (NtQueryObject), turned into a DOS path.
// It stands in where GetFinalPathNameByHandleW fails: Wine 8's fails for paths
// longer than MAX_PATH. "\??\C:\..." is a DOS path already; a device name is put
// back into the intended path's drive letter when that letter names the device.
std::wstring ObjectNameAsDosPath(HANDLE handle, std::wstring_view intended) {
  using QueryObject = NTSTATUS(NTAPI*)(HANDLE, OBJECT_INFORMATION_CLASS, PVOID, ULONG, PULONG);
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  if (ntdll == nullptr) return {};
  const auto query = reinterpret_cast<QueryObject>(reinterpret_cast<void*>(GetProcAddress(ntdll, "NtQueryObject")));
  if (query == nullptr) return {};
  // UNICODE_STRING lengths are 16-bit byte counts: 64 KiB holds any name.
  std::vector<unsigned char> buffer(sizeof(UNICODE_STRING) + 65536, 0);
  ULONG returned = 0;
  const NTSTATUS status = query(handle, static_cast<OBJECT_INFORMATION_CLASS>(1) /* ObjectNameInformation */,
                                buffer.data(), static_cast<ULONG>(buffer.size()), &returned);
  if (status < 0) return {};
  const auto* name = reinterpret_cast<const UNICODE_STRING*>(buffer.data());
  if (name->Buffer == nullptr) return {};
  const std::wstring_view text(name->Buffer, name->Length / sizeof(wchar_t));
  constexpr std::wstring_view kDosDevices = L"\\??\\";
  if (text.substr(0, kDosDevices.size()) == kDosDevices) return std::wstring(text.substr(kDosDevices.size()));
  const std::wstring device = DeviceOfDrive(intended);
  if (device.empty() || text.size() <= device.size() || text[device.size()] != L'\\' ||
      CompareStringOrdinal(text.data(), static_cast<int>(device.size()), device.data(),
                           static_cast<int>(device.size()), TRUE) != CSTR_EQUAL) {
    return {};
  }
  return std::wstring(intended.substr(0, 2)) + std::wstring(text.substr(device.size()));
}

// The long form of a full path holding short (8.3) components; unchanged otherwise.
std::wstring LongComponents(const std::wstring& full) {
  if (full.find(L'~') == std::wstring::npos) return full;
  const std::wstring call = PathForCall(full);
  const DWORD needed = GetLongPathNameW(call.c_str(), nullptr, 0);
  if (needed == 0) return full;
  std::wstring longForm(needed, L'\0');
  const DWORD n = GetLongPathNameW(call.c_str(), longForm.data(), needed);
  if (n == 0 || n >= needed) return full;
  longForm.resize(n);
  return WithoutExtendedPrefix(longForm);
}

}  // namespace

OwnedHandle OpenNotFollowing(const std::filesystem::path& path, DWORD access, DWORD share, DWORD disposition,
                             DWORD flags) {
  const std::wstring call = PathForCall(path);
  return OwnedHandle(
      CreateFileW(call.c_str(), access, share, nullptr, disposition, flags | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

std::wstring FinalPathOf(HANDLE handle, std::wstring_view intended) {
  std::wstring buffer(MAX_PATH + 1, L'\0');
  for (int attempt = 0; attempt < 3; ++attempt) {
    const DWORD n = GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()),
                                              FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) break;
    if (n < buffer.size()) {
      buffer.resize(n);
      return WithoutExtendedPrefix(buffer);
    }
    buffer.resize(static_cast<std::size_t>(n) + 1);  // too small: n is the size needed
  }
  return ObjectNameAsDosPath(handle, intended);
}

bool ReachedAsNamed(HANDLE handle, const std::filesystem::path& path) {
  const std::wstring intended = LongComponents(FullPathOf(path));
  if (intended.empty()) return false;
  const std::wstring reached = FinalPathOf(handle, intended);
  if (reached.empty()) return false;
  if (SamePathText(reached, intended)) return true;
  // A subst drive: its files are named by the folder it stands for.
  const std::wstring device = DeviceOfDrive(intended);
  constexpr std::wstring_view kDosDevices = L"\\??\\";
  if (device.size() > kDosDevices.size() && device.compare(0, kDosDevices.size(), kDosDevices) == 0) {
    std::wstring substituted = device.substr(kDosDevices.size());
    while (!substituted.empty() && substituted.back() == L'\\') substituted.pop_back();
    substituted += intended.substr(2);
    return SamePathText(reached, substituted);
  }
  return false;
}

}  // namespace kestro::platform
