/*
 * Turns paths into forms Win32 calls accept, and compares path text. PathForCall leaves short
 * paths as they are. From kLongPathFrom characters on, it asks FullPathOf for the absolute path
 * and adds the extended or extended-UNC prefix. FullPathOf and SamePathText strip such prefixes
 * through WithoutExtendedPrefix, so the same path with or without a prefix comes down to one plain
 * form.
 */
#include "platform/win32/long_path.hpp"

#include <windows.h>

namespace kestro::platform {
namespace {

// CreateDirectoryW refuses MAX_PATH - 12 characters and more (room for an 8.3
// name inside); the other calls MAX_PATH. One threshold serves both.
constexpr std::size_t kLongPathFrom = MAX_PATH - 12;

constexpr std::wstring_view kExtended = L"\\\\?\\";
constexpr std::wstring_view kExtendedUnc = L"\\\\?\\UNC\\";
constexpr std::wstring_view kDevice = L"\\\\.\\";

bool StartsWith(std::wstring_view text, std::wstring_view head) {
  return text.size() >= head.size() && text.substr(0, head.size()) == head;
}

bool StartsWithNoCase(std::wstring_view text, std::wstring_view head) {
  return text.size() >= head.size() &&
         CompareStringOrdinal(text.data(), static_cast<int>(head.size()), head.data(),
                              static_cast<int>(head.size()), TRUE) == CSTR_EQUAL;
}

std::wstring_view WithoutTrailingSeparators(std::wstring_view path) {
  // A drive root keeps its separator ("C:\"), as the system names it.
  while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/')) path.remove_suffix(1);
  return path;
}

}  // namespace

std::wstring WithoutExtendedPrefix(std::wstring_view path) {
  // The UNC prefix is tested first, and without case, because "\\?\UNC\s" also starts with "\\?\";
  // the leading "\\" is put back, so "\\?\UNC\s\x" becomes "\\s\x".
  if (StartsWithNoCase(path, kExtendedUnc)) return L"\\\\" + std::wstring(path.substr(kExtendedUnc.size()));
  if (StartsWith(path, kExtended)) return std::wstring(path.substr(kExtended.size()));
  return std::wstring(path);
}

std::wstring FullPathOf(const std::filesystem::path& path) {
  const std::wstring& given = path.native();
  if (given.empty()) return {};
  if (StartsWith(given, kExtended) || StartsWith(given, kDevice)) return WithoutExtendedPrefix(given);
  std::wstring full(given.size() + MAX_PATH, L'\0');
  // On success GetFullPathNameW returns the length without the terminator. When the buffer is too
  // small it returns the size needed, so the buffer grows to n + 1; after three tries the result
  // is empty.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const DWORD n = GetFullPathNameW(given.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (n == 0) return {};
    if (n < full.size()) {
      full.resize(n);
      return full;
    }
    full.resize(static_cast<std::size_t>(n) + 1);
  }
  return {};
}

std::wstring PathForCall(const std::filesystem::path& path) {
  const std::wstring& given = path.native();
  // With MAX_PATH at 260 the threshold is 248, so a 247-character path is returned unchanged.
  if (given.size() < kLongPathFrom || StartsWith(given, kExtended) || StartsWith(given, kDevice)) return given;
  const std::wstring full = FullPathOf(path);
  // When no full path can be made, the given text is passed on rather than failing.
  if (full.empty()) return given;
  // "\\server\share\x" becomes "\\?\UNC\server\share\x", its two leading separators dropped.
  if (StartsWith(full, L"\\\\")) return std::wstring(kExtendedUnc) + full.substr(2);
  return std::wstring(kExtended) + full;
}

bool SamePathText(std::wstring_view a, std::wstring_view b) {
  const std::wstring plainA = WithoutExtendedPrefix(a);
  const std::wstring plainB = WithoutExtendedPrefix(b);
  // Trimming comes after the prefix is gone, so "\\?\C:\x\" and "c:\X" compare equal.
  const std::wstring_view x = WithoutTrailingSeparators(plainA);
  const std::wstring_view y = WithoutTrailingSeparators(plainB);
  return CompareStringOrdinal(x.data(), static_cast<int>(x.size()), y.data(), static_cast<int>(y.size()), TRUE) ==
         CSTR_EQUAL;
}

}  // namespace kestro::platform
