// POSIX: there is no Windows folder and no system folder.
#include "platform/system_folders.hpp"

namespace kestro::platform {

std::filesystem::path WindowsFolder() {
  return {};
}

std::filesystem::path SystemFolder() {
  return {};
}

}  // namespace kestro::platform
