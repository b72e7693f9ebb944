/*
 * Classifies Windows path text as network or device form by its leading characters alone, with no
 * system access.
 */
#include "platform/path_exists.hpp"

namespace kestro::platform {

bool IsNetworkOrDevicePath(std::string_view windowsPath) {
  const std::size_t start = windowsPath.find_first_not_of(" \t");
  if (start == std::string_view::npos) return false;
  const std::string_view path = windowsPath.substr(start);
  const auto separator = [&](std::size_t at) { return at < path.size() && (path[at] == '\\' || path[at] == '/'); };
  if (separator(0) && separator(1)) return true;
  return separator(0) && path.substr(1, 2) == "??" && separator(3);
}

}  // namespace kestro::platform
