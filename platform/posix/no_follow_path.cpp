/*
 * Walks a path one folder at a time with openat, refusing any link, and returns the last folder's
 * descriptor with the final name for calls relative to it. FolderHandle owns each descriptor, so
 * folders passed or abandoned on error are closed; ErrorFromErrno maps errno to FileError.
 */
#include "platform/posix/no_follow_path.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestro::platform::posix {

FolderHandle::~FolderHandle() {
  if (fd_ >= 0) ::close(fd_);
}

// Closes the descriptor held before taking the other's, which is left at -1 so it closes nothing.
FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

FileError ErrorFromErrno(int error) {
  switch (error) {
    case 0: return FileError::None;
    case ENOENT:
    case ENOTDIR: return FileError::NotFound;
    case EEXIST:
    case ENOTEMPTY: return FileError::Exists;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY: return FileError::AccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return FileError::DiskFull;
    case EXDEV: return FileError::OtherVolume;
    case ELOOP: return FileError::Changed;
    default: return FileError::Other;
  }
}

namespace {

// Opens one component below `at` as a folder, never through a link.
FileError OpenComponent(int at, const std::string& name, FolderHandle& out) {
  int fd;
  do {
    // O_PATH opens the folder only as a place to work from, without needing read permission on it.
    fd = ::openat(at, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd >= 0) {
    out = FolderHandle(fd);
    return FileError::None;
  }
  const int error = errno;
  // O_NOFOLLOW with O_DIRECTORY answers ENOTDIR (or ELOOP) for a link: tell a
  // link from a file that is simply not a folder.
  struct stat st {};
  if (::fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) return FileError::Changed;
  return ErrorFromErrno(error);
}

}  // namespace

ParentOf OpenParentNoFollow(const std::filesystem::path& path) {
  ParentOf result;
  const std::filesystem::path name = path.filename();
  // A path ending in ".", ".." or a separator has no last name to act on, so it is refused.
  if (name.empty() || name == "." || name == "..") {
    result.error = FileError::NotFound;
    return result;
  }
  result.name = name.native();

  FolderHandle current;
  const FileError start = OpenComponent(AT_FDCWD, path.is_absolute() ? "/" : ".", current);
  if (start != FileError::None) {
    result.error = start;
    return result;
  }
  // relative_path drops the root, so "/a/b/c" walks "a" then "b"; "." is skipped while ".." is
  // opened like any name.
  for (const std::filesystem::path& part : path.parent_path().relative_path()) {
    if (part.empty() || part == ".") continue;
    FolderHandle next;
    const FileError error = OpenComponent(current.fd(), part.native(), next);
    if (error != FileError::None) {
      result.error = error;
      return result;
    }
    current = std::move(next);
  }
  result.folder = std::move(current);
  return result;
}

}  // namespace kestro::platform::posix
