// POSIX: a folder only its owner can enter (mode 0700); an existing one is
// examined without following a link.
#include <sys/stat.h>

#include <cerrno>

#include "platform/protected_folder.hpp"

namespace kestro::platform {

ProtectedFolder MakeProtectedFolder(const std::filesystem::path& folder, std::string_view) {
  if (mkdir(folder.c_str(), 0700) == 0) return ProtectedFolder::Made;
  if (errno != EEXIST) return ProtectedFolder::Failed;
  struct stat status {};
  if (lstat(folder.c_str(), &status) != 0) return ProtectedFolder::Failed;
  return S_ISDIR(status.st_mode) ? ProtectedFolder::Existing : ProtectedFolder::Refused;
}

}  // namespace kestro::platform
