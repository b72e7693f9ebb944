// Protected and private folders on Windows. A protected folder is created with
// a security descriptor made from ProtectedFolderSddl (owner the running
// account, a protected DACL for SYSTEM, Administrators and that account), and
// on every use it is refused when it is a reparse point, is reached through a
// link in a parent component, or is owned by anyone outside that set.
#include "platform/private_folder.hpp"

#include <windows.h>
#include <aclapi.h>
#include <bcrypt.h>
#include <sddl.h>

#include <atomic>
#include <vector>

#include "platform/win32/checked_handle.hpp"
#include "platform/win32/long_path.hpp"
#include "platform/win32/protected_folder_win32.hpp"
#include "platform/win32/wide_text.hpp"

namespace kestro::platform {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// NT SERVICE\TrustedInstaller, which owns the system's own folders.
constexpr wchar_t kTrustedInstallerSid[] = L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";

BOOL CreateDirectoryCall(const wchar_t* path, SECURITY_ATTRIBUTES* attributes) {
  return CreateDirectoryW(path, attributes);
}

std::atomic<CreateFolderCall> createFolder{&CreateDirectoryCall};

// The running account's SID, as the process token holds it.
std::vector<unsigned char> RunningAccount() {
  OwnedHandle token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Out())) return {};
  DWORD size = 0;
  GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> user(size);
  if (size == 0 || !GetTokenInformation(token.get(), TokenUser, user.data(), size, &size)) return {};
  return user;
}

bool IsAllowedOwner(PSID owner) {
  if (owner == nullptr || !IsValidSid(owner)) return false;
  if (IsWellKnownSid(owner, WinLocalSystemSid) || IsWellKnownSid(owner, WinBuiltinAdministratorsSid)) return true;
  PSID trustedInstaller = nullptr;
  if (ConvertStringSidToSidW(kTrustedInstallerSid, &trustedInstaller)) {
    const bool same = EqualSid(owner, trustedInstaller) != 0;
    LocalFree(trustedInstaller);
    if (same) return true;
  }
  const std::vector<unsigned char> user = RunningAccount();
  return !user.empty() && EqualSid(owner, reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid) != 0;
}

// The descriptor of protected folders for the running account; empty when the
// token does not tell the account.
std::string AccountProtectedSddl() {
  const std::string sid = CurrentAccountSid();
  return sid.empty() ? std::string() : ProtectedFolderSddl(sid);
}

// Creates the folder with the descriptor `sddlText`; the reason of a failure
// stays in GetLastError.
bool CreateProtected(const std::filesystem::path& folder, std::string_view sddlText) {
  if (sddlText.empty()) {
    SetLastError(ERROR_INVALID_SID);
    return false;
  }
  const std::wstring sddl = WideFromUtf8(sddlText);
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr)) {
    return false;
  }
  SECURITY_ATTRIBUTES attributes{};
  attributes.nLength = sizeof attributes;
  attributes.lpSecurityDescriptor = descriptor;
  attributes.bInheritHandle = FALSE;
  const std::wstring call = PathForCall(folder);
  const BOOL created = createFolder.load()(call.c_str(), &attributes);
  const DWORD error = GetLastError();
  LocalFree(descriptor);
  SetLastError(error);
  return created != 0;
}

// The system's temporary folder with its short (8.3) components expanded, so
// that the final-path check compares like with like.
std::filesystem::path TemporaryFolder() {
  wchar_t buffer[MAX_PATH + 2] = {};
  const DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
  if (n == 0 || n > MAX_PATH + 1) return {};
  return LongPathForm(std::filesystem::path(std::wstring(buffer, n)));
}

// `prefix` and 16 hexadecimal digits from the system's random generator; empty
// when the generator fails.
std::wstring RandomName(std::string_view prefix) {
  unsigned char bytes[8] = {};
  if (BCryptGenRandom(nullptr, bytes, sizeof bytes, BCRYPT_USE_SYSTEM_PREFERRED_RNG) < 0) return {};
  static constexpr wchar_t kHex[] = L"0123456789abcdef";
  std::wstring name = WideFromUtf8(prefix);
  for (const unsigned char b : bytes) {
    name += kHex[b >> 4];
    name += kHex[b & 0x0F];
  }
  return name;
}

// True when the folder that will hold `folder` is reached without a link,
// junction or mount point on the way, so that creating there creates there.
bool ParentReachedAsNamed(const std::filesystem::path& folder) {
  const std::filesystem::path parent = std::filesystem::path(FullPathOf(folder)).parent_path();
  const OwnedHandle handle =
      OpenNotFollowing(parent, FILE_READ_ATTRIBUTES, kShareAll, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
  if (!handle) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  return GetFileInformationByHandle(handle.get(), &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 &&
         ReachedAsNamed(handle.get(), parent);
}

}  // namespace

std::string CurrentAccountSid() {
  const std::vector<unsigned char> user = RunningAccount();
  if (user.empty()) return {};
  wchar_t* text = nullptr;
  if (!ConvertSidToStringSidW(reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid, &text)) return {};
  const std::string sid = Utf8FromWide(text);
  LocalFree(text);
  return sid;
}

CreateFolderCall ReplaceProtectedFolderCreation(CreateFolderCall call) {
  return createFolder.exchange(call != nullptr ? call : &CreateDirectoryCall);
}

FolderTrust CheckProtectedFolder(const std::filesystem::path& folder) {
  const DWORD attributes = GetFileAttributesW(PathForCall(folder).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return FolderTrust::Missing;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return FolderTrust::IsLink;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return FolderTrust::NotAFolder;
  // Everything else is read from one handle that stops at a reparse point.
  const OwnedHandle handle = OpenNotFollowing(folder, READ_CONTROL | FILE_READ_ATTRIBUTES, kShareAll, OPEN_EXISTING,
                                              FILE_FLAG_BACKUP_SEMANTICS);
  if (!handle) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return FolderTrust::Missing;
    return FolderTrust::ForeignOwner;  // not even its owner can be read
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle.get(), &info)) return FolderTrust::Missing;
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return FolderTrust::IsLink;
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return FolderTrust::NotAFolder;
  if (!ReachedAsNamed(handle.get(), folder)) return FolderTrust::IsLink;
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(handle.get(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                      &descriptor) != ERROR_SUCCESS) {
    return FolderTrust::ForeignOwner;
  }
  const bool allowed = IsAllowedOwner(owner);
  LocalFree(descriptor);
  return allowed ? FolderTrust::Trusted : FolderTrust::ForeignOwner;
}

FolderTrust MakeProtectedFolder(const std::filesystem::path& folder) {
  return MakeProtectedFolder(folder, AccountProtectedSddl());
}

// Gives a folder that is already there, and whose owner may be trusted, the
// protected access list again (a folder from an earlier version may still carry
// the rights it inherited), through a handle that stops at a reparse point.
void ProtectExisting(const std::filesystem::path& folder, std::string_view sddlText) {
  const std::wstring sddl = WideFromUtf8(sddlText);
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr)) {
    return;
  }
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  PACL dacl = nullptr;
  const OwnedHandle handle = OpenNotFollowing(folder, READ_CONTROL | WRITE_DAC | FILE_READ_ATTRIBUTES, kShareAll,
                                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
  if (handle && ReachedAsNamed(handle.get(), folder) &&
      GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted) && present) {
    SetSecurityInfo(handle.get(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                    nullptr, nullptr, dacl, nullptr);
  }
  LocalFree(descriptor);
}

FolderTrust MakeProtectedFolder(const std::filesystem::path& folder, std::string_view sddl) {
  if (GetFileAttributesW(PathForCall(folder).c_str()) != INVALID_FILE_ATTRIBUTES) {
    const FolderTrust trust = CheckProtectedFolder(folder);
    if (trust == FolderTrust::Trusted) ProtectExisting(folder, sddl);
    return trust;
  }
  // Nothing is created beyond a link: the check below would refuse it, too late.
  if (!ParentReachedAsNamed(folder)) {
    return GetFileAttributesW(PathForCall(folder.parent_path()).c_str()) == INVALID_FILE_ATTRIBUTES
               ? FolderTrust::Missing
               : FolderTrust::IsLink;
  }
  if (!CreateProtected(folder, sddl) && GetLastError() != ERROR_ALREADY_EXISTS) return FolderTrust::Missing;
  return CheckProtectedFolder(folder);
}

std::unique_ptr<PrivateFolder> PrivateFolder::Create(std::string_view prefix) {
  const std::filesystem::path base = TemporaryFolder();
  if (base.empty() || !ParentReachedAsNamed(base / L"x")) return nullptr;
  // A name taken already (by chance or planted) is passed over, never reused.
  for (int attempt = 0; attempt < 8; ++attempt) {
    const std::wstring name = RandomName(prefix);
    if (name.empty()) return nullptr;
    const std::filesystem::path folder = base / name;
    if (!CreateProtected(folder, AccountProtectedSddl())) {
      if (GetLastError() == ERROR_ALREADY_EXISTS) continue;
      return nullptr;
    }
    if (CheckProtectedFolder(folder) != FolderTrust::Trusted) {
      RemoveDirectoryW(PathForCall(folder).c_str());
      return nullptr;
    }
    return std::unique_ptr<PrivateFolder>(new PrivateFolder(folder));
  }
  return nullptr;
}

}  // namespace kestro::platform
