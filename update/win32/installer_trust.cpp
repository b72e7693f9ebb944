#include "update/win32/installer_trust.hpp"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
#include <softpub.h>
#include <wintrust.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace kestro::update::win32 {
namespace {

// The PE headers are read from this much of the file's head.
constexpr DWORD kHeadBytes = 64 * 1024;
constexpr std::uint32_t kSecurityDirectory = 4;

std::uint32_t Field(const std::vector<std::uint8_t>& bytes, std::size_t offset, std::size_t size) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < size; ++i) value |= static_cast<std::uint32_t>(bytes[offset + i]) << (8 * i);
  return value;
}

// Whether the image's certificate table (data directory 4) is not empty. A
// file that is not a PE image carries no Authenticode signature.
bool CarriesAuthenticodeSignature(const std::filesystem::path& file) {
  HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  std::vector<std::uint8_t> head(kHeadBytes);
  DWORD got = 0;
  const BOOL read = ReadFile(handle, head.data(), kHeadBytes, &got, nullptr);
  CloseHandle(handle);
  if (!read) return false;
  head.resize(got);
  const auto has = [&](std::size_t offset, std::size_t size) {
    return offset <= head.size() && size <= head.size() - offset;
  };
  if (!has(0, 0x40) || head[0] != 'M' || head[1] != 'Z') return false;
  const std::size_t pe = Field(head, 0x3C, 4);
  if (!has(pe, 24) || Field(head, pe, 4) != 0x00004550) return false;
  const std::size_t optional = pe + 24;
  if (!has(optional, 2)) return false;
  const std::uint32_t magic = Field(head, optional, 2);
  if (magic != 0x10B && magic != 0x20B) return false;
  const std::size_t countAt = optional + (magic == 0x20B ? 108 : 92);
  const std::size_t directories = countAt + 4;
  if (!has(countAt, 4) || Field(head, countAt, 4) <= kSecurityDirectory) return false;
  const std::size_t entry = directories + 8 * kSecurityDirectory;
  if (!has(entry, 8)) return false;
  return Field(head, entry + 4, 4) != 0;
}

}  // namespace

std::string AuthenticodeProblem(const std::filesystem::path& file) {
  if (!CarriesAuthenticodeSignature(file)) return {};
  WINTRUST_FILE_INFO fileInfo{};
  fileInfo.cbStruct = sizeof fileInfo;
  fileInfo.pcwszFilePath = file.c_str();
  WINTRUST_DATA data{};
  data.cbStruct = sizeof data;
  data.dwUIChoice = WTD_UI_NONE;
  data.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
  data.dwUnionChoice = WTD_CHOICE_FILE;
  data.pFile = &fileInfo;
  data.dwStateAction = WTD_STATEACTION_VERIFY;
  GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
  const LONG status = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
  data.dwStateAction = WTD_STATEACTION_CLOSE;
  WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
  if (status == ERROR_SUCCESS) return {};
  char text[96];
  std::snprintf(text, sizeof text, "its Authenticode signature does not verify (0x%08lX)",
                static_cast<unsigned long>(status));
  return text;
}

const wchar_t* InstallerFolderSddl() {
  return L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";
}

std::string MakeInstallerFolder(const std::filesystem::path& folder) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(InstallerFolderSddl(), SDDL_REVISION_1, &descriptor,
                                                            nullptr)) {
    return "the program update folder's protection could not be prepared";
  }
  std::string problem;
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
  if (!CreateDirectoryW(folder.c_str(), &attributes)) {
    const DWORD error = GetLastError();
    const DWORD kind = GetFileAttributesW(folder.c_str());
    if (error != ERROR_ALREADY_EXISTS || kind == INVALID_FILE_ATTRIBUTES) {
      problem = "the folder " + folder.filename().string() + " could not be created";
    } else if ((kind & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || (kind & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      problem = "a link or file stands where the folder " + folder.filename().string() + " belongs";
    } else {
      // It was there already: it is given the protected descriptor again, and
      // the administrators its ownership, so nobody else keeps a way in.
      BOOL present = FALSE;
      BOOL defaulted = FALSE;
      PACL dacl = nullptr;
      PSID owner = nullptr;
      GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
      GetSecurityDescriptorOwner(descriptor, &owner, &defaulted);
      std::wstring path = folder.wstring();
      if (SetNamedSecurityInfoW(path.data(), SE_FILE_OBJECT,
                                OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION |
                                    PROTECTED_DACL_SECURITY_INFORMATION,
                                owner, nullptr, dacl, nullptr) != ERROR_SUCCESS) {
        problem = "the folder " + folder.filename().string() + " could not be protected";
      }
    }
  }
  LocalFree(descriptor);
  return problem;
}

}  // namespace kestro::update::win32
