// A folder made with a security descriptor converted from SDDL text; an
// existing one is examined without following a reparse point.
#include "platform/win32/protected_folder_win32.hpp"

#include <sddl.h>

#include <string>

#include "platform/win32/wide_text.hpp"

namespace kestro::platform {
namespace {

// What is at the path now, the last component not followed.
ProtectedFolder ExistingKind(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return ProtectedFolder::Failed;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return ProtectedFolder::Refused;
  }
  return ProtectedFolder::Existing;
}

}  // namespace

ProtectedFolder MakeProtectedFolderWith(const std::filesystem::path& folder, std::string_view sddl,
                                        CreateFolderCall create) {
  const std::wstring path = folder.wstring();
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(WideFromUtf8(sddl).c_str(), SDDL_REVISION_1,
                                                            &descriptor, nullptr)) {
    return ProtectedFolder::Failed;
  }
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
  const BOOL made = create(path.c_str(), &attributes);
  const DWORD error = made ? ERROR_SUCCESS : GetLastError();
  LocalFree(descriptor);
  if (error != ERROR_SUCCESS && error != ERROR_ALREADY_EXISTS) return ProtectedFolder::Failed;
  // Whatever the call answered, what is there now must be a real folder (Wine
  // reports success for a folder link that already stands at the path).
  const ProtectedFolder there = ExistingKind(path);
  if (there != ProtectedFolder::Existing) return there;
  return made ? ProtectedFolder::Made : ProtectedFolder::Existing;
}

ProtectedFolder MakeProtectedFolder(const std::filesystem::path& folder, std::string_view sddl) {
  return MakeProtectedFolderWith(folder, sddl, CreateDirectoryW);
}

}  // namespace kestro::platform
