#pragma once
// A folder that only the system's administrators may change: made with a
// protected access list (nothing inherited from the folder above it) given as
// SDDL text, so that no other account can add, change or delete what the
// product keeps there.

#include <filesystem>
#include <string_view>

namespace kestro::platform {

// SYSTEM and the Administrators group: full control of the folder, its files and
// subfolders; nothing for anyone else, nothing inherited from the parent.
inline constexpr std::string_view kAdministratorsOnlySddl = "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";

enum class ProtectedFolder {
  Made,      // created now, with the descriptor
  Existing,  // already there as a real folder, used as it is
  Refused,   // a link, junction or other reparse point, or a file: not used
  Failed,    // could not be made (no parent, no rights, bad descriptor)
};

// Makes `folder` (its parent must exist) with the security descriptor `sddl`
// handed to the creating call. A folder that is already there is used when it is
// a real folder and not a reparse point, and its rights are left as they are
// (it lies under the program's folder, where only administrators create
// anything). POSIX: mode 0700 (the owner only); the SDDL text is not used.
ProtectedFolder MakeProtectedFolder(const std::filesystem::path& folder, std::string_view sddl);

// Usable: made now or already there as a real folder.
inline bool Usable(ProtectedFolder result) {
  return result == ProtectedFolder::Made || result == ProtectedFolder::Existing;
}

}  // namespace kestro::platform
