#pragma once
// Paths handed to Win32 calls, long ones included. The plain form of a path
// stops working at MAX_PATH characters (248 for a folder being created); the
// extended-length form ("\\?\C:\...", "\\?\UNC\server\share\...") reaches up to
// about 32,767 but skips the system's normalisation, so it is made from the full,
// normalised path. Every path-taking call of the Windows file layer goes through
// PathForCall.

#include <filesystem>
#include <string>
#include <string_view>

namespace kestro::platform {

// The absolute, normalised form of `path` (GetFullPathNameW), without an
// extended-length prefix; extended and device paths come back unchanged but
// for the prefix. Empty when the path is empty or cannot be made absolute.
std::wstring FullPathOf(const std::filesystem::path& path);

// `path` as a Win32 call takes it: unchanged while it is short, the
// extended-length form of its full path once it is long. Device ("\\.\") and
// extended paths are passed through.
std::wstring PathForCall(const std::filesystem::path& path);

// The path without an extended-length prefix: "\\?\C:\x" -> "C:\x",
// "\\?\UNC\server\share" -> "\\server\share"; other paths unchanged.
std::wstring WithoutExtendedPrefix(std::wstring_view path);

// True when the two paths name the same place by their text: extended-length
// prefixes and trailing separators aside, letters compared without case as
// the file system does.
bool SamePathText(std::wstring_view a, std::wstring_view b);

}  // namespace kestro::platform
