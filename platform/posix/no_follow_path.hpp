#pragma once
// Reaching a file's folder without following a symbolic link in any component,
// so that a later call made relative to the folder's descriptor (openat,
// fstatat, unlinkat, renameat2) acts inside the folder that was reached, even
// when someone swaps a folder of the path for a link meanwhile.

#include <filesystem>
#include <string>

#include "platform/file_ops.hpp"

namespace kestro::platform::posix {

// An open folder descriptor (O_PATH), closed with the object.
class FolderHandle {
 public:
  FolderHandle() = default;
  explicit FolderHandle(int fd) : fd_(fd) {}
  ~FolderHandle();
  FolderHandle(FolderHandle&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FolderHandle& operator=(FolderHandle&& other) noexcept;
  FolderHandle(const FolderHandle&) = delete;
  FolderHandle& operator=(const FolderHandle&) = delete;

  int fd() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// The folder that holds `path` and the last component's name. Every component
// of the folder's path is opened with O_NOFOLLOW from the root (or from the
// current folder for a relative path): a link anywhere answers Changed, a
// missing component NotFound. The name is never "", "." or "..".
struct ParentOf {
  FolderHandle folder;
  std::string name;
  FileError error = FileError::None;
};
ParentOf OpenParentNoFollow(const std::filesystem::path& path);

// An errno value as a FileError (ELOOP: a link where none may be, Changed).
FileError ErrorFromErrno(int error);

}  // namespace kestro::platform::posix
