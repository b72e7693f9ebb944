#include "platform/quarantine_location.hpp"

#include <cstdlib>
#include <unistd.h>

namespace kestro::platform {

std::filesystem::path DefaultQuarantineFolder() {
  // Root keeps its quarantine where only root may write: never under a home
  // that HOME or XDG_DATA_HOME (kept by `sudo -E`) may point into.
  if (::geteuid() == 0) return "/var/lib/kestro/quarantine";
  std::filesystem::path base;
  if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data == '/') {
    base = data;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    base = std::filesystem::path(home) / ".local" / "share";
  } else {
    return {};
  }
  return base / "kestro" / "[ KESTRO ]";
}

}  // namespace kestro::platform
