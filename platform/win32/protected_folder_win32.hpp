#pragma once
// The Windows side of platform/protected_folder.hpp, with the creating call as a
// parameter: Wine stores no security descriptors, so a test hands in its own
// call to see the very descriptor that CreateDirectoryW receives.

#include <windows.h>

#include <filesystem>
#include <string_view>

#include "platform/protected_folder.hpp"

namespace kestro::platform {

using CreateFolderCall = BOOL(WINAPI*)(LPCWSTR path, LPSECURITY_ATTRIBUTES attributes);

ProtectedFolder MakeProtectedFolderWith(const std::filesystem::path& folder, std::string_view sddl,
                                        CreateFolderCall create);

}  // namespace kestro::platform
