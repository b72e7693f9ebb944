#include "platform/system_folders.hpp"

namespace kestro::platform {

std::filesystem::path SystemProgram(SystemProgramFolder folder, const std::filesystem::path& name) {
  const std::filesystem::path base = folder == SystemProgramFolder::System ? SystemFolder() : WindowsFolder();
  // Only a bare file name: a name with a folder part would leave the system's folders.
  if (base.empty() || name.empty() || name != name.filename()) return {};
  return base / name;
}

}  // namespace kestro::platform
