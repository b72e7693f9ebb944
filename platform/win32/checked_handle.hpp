#pragma once
// Opening what a path names without following links, and proving afterwards
// that the handle reached the place the path names. FILE_FLAG_OPEN_REPARSE_POINT
// stops at a reparse point in the last component only; a junction or link in a
// parent component is caught by comparing the handle's final path (the system's
// own name for the open file) with the full path that was meant.

#include <windows.h>

#include <filesystem>
#include <string>

#include "platform/win32/owned_handles.hpp"

namespace kestro::platform {

// CreateFileW on PathForCall(path) with FILE_FLAG_OPEN_REPARSE_POINT added to
// `flags`: a reparse point at the end of the path is opened itself.
OwnedHandle OpenNotFollowing(const std::filesystem::path& path, DWORD access, DWORD share, DWORD disposition,
                             DWORD flags);

// The full path of the open file as the system names it, without the
// extended-length prefix; empty when it cannot be learnt. `intended` (a full
// path) lets a kernel device name be put back into its drive letter.
std::wstring FinalPathOf(HANDLE handle, std::wstring_view intended);

// True when the open handle reached exactly the file or folder that `path`
// names: no link, junction or mount point in any component led elsewhere.
// Short (8.3) components and subst drive letters of `path` are expanded first.
bool ReachedAsNamed(HANDLE handle, const std::filesystem::path& path);

}  // namespace kestro::platform
