#pragma once
// Folders that only the product may write: a temporary folder private to one run
// (archive members are extracted there) and the quarantine folder. Anyone else
// who could create, swap or change entries in them could make an elevated run
// write, read or restore where they choose.
//
// POSIX: mode 0700, owned by the running user, never a link. Windows: created
// with a protected DACL that grants full control to SYSTEM, Administrators and
// the account running the program, and nothing to anyone else; on every use a
// folder that is a reparse point or is owned outside that set is refused.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_ops.hpp"

namespace kestro::platform {

// Why a protected folder cannot be used.
enum class FolderTrust {
  Trusted,
  Missing,       // not there, and it could not be created
  IsLink,        // a link, junction or mount point stands at the path
  NotAFolder,    // a file stands at the path
  ForeignOwner,  // owned by an account outside the allowed set
  OpenToOthers,  // others may write in it (POSIX: group or other write bits)
};

// The reason in words for a message: "it is a link or junction", ...
std::string_view FolderTrustText(FolderTrust trust);

// The security descriptor, in SDDL, that protected folders are created with:
// owner the running account, a protected DACL of full control (inherited by
// what is created inside) for SYSTEM, Administrators and `accountSid`.
std::string ProtectedFolderSddl(std::string_view accountSid);

// SYSTEM and the Administrators group only, nothing inherited: for what only
// administrators may change (the registry repair's undo files).
inline constexpr std::string_view kAdministratorsOnlySddl = "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";

// Creates the folder (one level: its parent must exist) when missing, with the
// protected descriptor (0700 on POSIX), and checks it either way.
FolderTrust MakeProtectedFolder(const std::filesystem::path& folder);
// The same with another descriptor (ignored on POSIX, where it is 0700).
FolderTrust MakeProtectedFolder(const std::filesystem::path& folder, std::string_view sddl);

// Checks an existing folder without changing it.
FolderTrust CheckProtectedFolder(const std::filesystem::path& folder);

// A folder with a random name under the system's temporary folder, created
// protected, and removed with everything in it when the object goes (links
// inside are removed themselves, never followed).
class PrivateFolder {
 public:
  // Null when no such folder could be made.
  static std::unique_ptr<PrivateFolder> Create(std::string_view prefix);
  ~PrivateFolder();
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Removes everything inside and keeps the folder itself for more use.
  void Empty();

 private:
  explicit PrivateFolder(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path path_;
};

// Removes `folder` and everything below it without following any link,
// junction or mount point (they are removed themselves). Errors are skipped.
void RemoveTreeWithoutFollowing(FileOps& files, const std::filesystem::path& folder);

// Removes everything inside `folder` the same way and keeps the folder (a
// private folder keeps its protection and its unguessable name for reuse).
void EmptyFolderWithoutFollowing(FileOps& files, const std::filesystem::path& folder);

}  // namespace kestro::platform
