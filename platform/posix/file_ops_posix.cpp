// POSIX file operations: lstat/unlink/rmdir/readdir, exclusive creation, and
// renames by renameat2 (the copy across file systems is portable code). Every
// call that writes, renames or deletes reaches its folder without following a
// link (posix/no_follow_path) and acts relative to that folder's descriptor.
#include "platform/file_ops.hpp"

#include "platform/posix/no_follow_path.hpp"
#include "platform/posix/read_fully.hpp"
#include "platform/posix/stat_identity.hpp"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestro::platform {
namespace {

using posix::ErrorFromErrno;
using posix::IdentityFromStat;
using posix::OpenParentNoFollow;
using posix::ParentOf;

// StatOf follows links, so it describes a link's target; LstatOf describes the entry itself, a
// link included.
bool StatOf(const std::filesystem::path& path, struct stat& st) { return ::stat(path.c_str(), &st) == 0; }
bool LstatOf(const std::filesystem::path& path, struct stat& st) { return ::lstat(path.c_str(), &st) == 0; }

// Writes a file that CreateNewFile made, and owns its descriptor until Close or the destructor.
class PosixNewFile final : public NewFile {
 public:
  explicit PosixNewFile(int fd) : fd_(fd) {}
  ~PosixNewFile() override { Close(); }
  // Loops until every byte is written, since write may take only part of the buffer; an
  // interrupted call is retried.
  FileError Write(std::span<const std::uint8_t> bytes) override {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t put = ::write(fd_, bytes.data() + done, bytes.size() - done);
      if (put < 0) {
        if (errno == EINTR) continue;
        return ErrorFromErrno(errno);
      }
      // A write that takes nothing and reports no error would loop forever, so it is treated as a
      // full disk.
      if (put == 0) return FileError::DiskFull;
      done += static_cast<std::size_t>(put);
    }
    return FileError::None;
  }
  FileError Close() override {
    // After the first Close the descriptor is -1, so the destructor's call closes nothing a second
    // time.
    if (fd_ < 0) return FileError::None;
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0 ? FileError::None : ErrorFromErrno(errno);
  }

 private:
  int fd_;
};

class PosixFileReader final : public FileReader {
 public:
  // Owns a descriptor that OpenForReading has already checked to be a regular file with this
  // identity.
  PosixFileReader(int fd, FileIdentity identity) : fd_(fd), identity_(identity) {}
  ~PosixFileReader() override { ::close(fd_); }
  const FileIdentity& Identity() const override { return identity_; }
  std::int64_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer) override {
    return posix::ReadFullyAt(fd_, offset, buffer.data(), buffer.size());
  }

 private:
  int fd_;
  FileIdentity identity_;
};

// The status of the last component of `path`, links not followed, in a folder
// reached without links.
FileError StatNoFollow(const ParentOf& parent, struct stat& st) {
  // A failure to reach the parent folder, such as Changed for a link on the way, passes through as
  // it is.
  if (parent.error != FileError::None) return parent.error;
  if (::fstatat(parent.folder.fd(), parent.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return ErrorFromErrno(errno);
  return FileError::None;
}

class PosixFileOps final : public FileOps {
 public:
  // These queries take the path as given, following links in it; IsFile is true for anything not a
  // folder, a device or pipe included.
  bool IsFile(const std::filesystem::path& path) override {
    struct stat st {};
    return StatOf(path, st) && !S_ISDIR(st.st_mode);
  }
  bool IsFolder(const std::filesystem::path& path) override {
    struct stat st {};
    return StatOf(path, st) && S_ISDIR(st.st_mode);
  }
  bool IsLink(const std::filesystem::path& path) override {
    struct stat st {};
    return LstatOf(path, st) && S_ISLNK(st.st_mode);
  }
  // lstat succeeds for a link whose target is gone, so such a link counts as existing.
  bool Exists(const std::filesystem::path& path) override {
    struct stat st {};
    return LstatOf(path, st);
  }
  // The 0777 mode is narrowed by the process umask, and the path is not reached through
  // OpenParentNoFollow.
  bool MakeFolder(const std::filesystem::path& path) override { return ::mkdir(path.c_str(), 0777) == 0; }
  bool SetNormalAttributes(const std::filesystem::path& path) override {
    const ParentOf parent = OpenParentNoFollow(path);
    struct stat st {};
    if (StatNoFollow(parent, st) != FileError::None) return false;
    if (S_ISLNK(st.st_mode)) return true;  // links have no mode of their own to change
    // Changed through a descriptor of the very entry, so that a link put in its
    // place after the status was taken is never followed.
    const int fd = ::openat(parent.folder.fd(), parent.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat now {};
    // Device and inode must match the status taken before the open, so an entry swapped meanwhile
    // is left alone; permission bits are kept and owner read and write added, e.g. 0444 becomes
    // 0644.
    const bool changed = ::fstat(fd, &now) == 0 && now.st_ino == st.st_ino && now.st_dev == st.st_dev &&
                         ::fchmod(fd, (now.st_mode & 07777) | S_IWUSR | S_IRUSR) == 0;
    ::close(fd);
    return changed;
  }
  // POSIX has no hidden or system attributes: setting and clearing succeed whenever the entry
  // exists, and HiddenAttributesOf reports the default.
  bool SetHiddenSystemAttributes(const std::filesystem::path& path) override { return Exists(path); }
  HiddenAttributes HiddenAttributesOf(const std::filesystem::path&) override { return {}; }
  bool ClearHiddenSystemAttributes(const std::filesystem::path& path) override { return Exists(path); }
  bool RemoveFile(const std::filesystem::path& path) override {
    const ParentOf parent = OpenParentNoFollow(path);
    struct stat st {};
    // A folder is refused; a link is unlinked itself, never its target, since its status was taken
    // without following it.
    if (StatNoFollow(parent, st) != FileError::None || S_ISDIR(st.st_mode)) return false;
    return ::unlinkat(parent.folder.fd(), parent.name.c_str(), 0) == 0;
  }
  bool RemoveFileDeviceForm(const std::filesystem::path& path) override { return RemoveFile(path); }
  // The attribute change's answer is ignored, and removal is tried whether it succeeded or not.
  bool ForceRemoveFile(const std::filesystem::path& path) override {
    SetNormalAttributes(path);
    return RemoveFile(path);
  }
  bool RemoveEmptyFolder(const std::filesystem::path& path) override { return RemoveEmptyFolderChecked(path); }
  bool RemoveEmptyFolderChecked(const std::filesystem::path& path) {
    const ParentOf parent = OpenParentNoFollow(path);
    if (parent.error != FileError::None) return false;
    // AT_REMOVEDIR removes only an empty folder; one with entries fails and stays in place.
    return ::unlinkat(parent.folder.fd(), parent.name.c_str(), AT_REMOVEDIR) == 0;
  }
  bool RemoveLinkItself(const std::filesystem::path& path) override {
    const ParentOf parent = OpenParentNoFollow(path);
    struct stat st {};
    if (StatNoFollow(parent, st) != FileError::None || !S_ISLNK(st.st_mode)) return false;
    return ::unlinkat(parent.folder.fd(), parent.name.c_str(), 0) == 0;
  }
  std::vector<FolderEntry> ListFolder(const std::filesystem::path& folder) override {
    std::vector<FolderEntry> entries;
    // opendir follows links in the path, and a folder that cannot be opened gives the same empty
    // result as an empty folder.
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return entries;
    while (const dirent* e = ::readdir(dir)) {
      const std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      // The kind stays File for anything lstat calls neither link nor folder, and when lstat fails
      // for an entry gone meanwhile.
      FolderEntry entry{folder / name, EntryKind::File};
      struct stat st {};
      if (LstatOf(entry.path, st)) {
        if (S_ISLNK(st.st_mode)) entry.kind = EntryKind::Link;
        else if (S_ISDIR(st.st_mode)) entry.kind = EntryKind::Folder;
      }
      entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    return entries;
  }
  std::unique_ptr<NewFile> CreateNewFile(const std::filesystem::path& path, FileError& error) override {
    const ParentOf parent = OpenParentNoFollow(path);
    if (parent.error != FileError::None) {
      error = parent.error;
      return nullptr;
    }
    // O_EXCL refuses any existing entry, a link included (it is never followed).
    int fd;
    // An open interrupted by a signal is retried; the 0666 mode is narrowed by the umask.
    do {
      fd = ::openat(parent.folder.fd(), parent.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      error = ErrorFromErrno(errno);
      return nullptr;
    }
    error = FileError::None;
    return std::make_unique<PosixNewFile>(fd);
  }
  FileError RenameFile(const std::filesystem::path& from, const std::filesystem::path& to, bool replace) override {
    const ParentOf source = OpenParentNoFollow(from);
    if (source.error != FileError::None) return source.error;
    const ParentOf target = OpenParentNoFollow(to);
    if (target.error != FileError::None) return target.error;
    const int a = source.folder.fd();
    const int b = target.folder.fd();
    // RENAME_NOREPLACE has the kernel refuse an existing target itself, answering EEXIST, which
    // maps to Exists.
    const unsigned flags = replace ? 0u : RENAME_NOREPLACE;
    if (::renameat2(a, source.name.c_str(), b, target.name.c_str(), flags) == 0) return FileError::None;
    if (errno == EINVAL && !replace) {
      // The file system cannot refuse replacement itself: check, then rename.
      struct stat st {};
      // The status is not followed, so a link at the target name, even one to nothing, counts as
      // existing.
      if (::fstatat(b, target.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return FileError::Exists;
      if (::renameat(a, source.name.c_str(), b, target.name.c_str()) == 0) return FileError::None;
    }
    // errno comes from the last call that failed: renameat2, or renameat in the fallback.
    return ErrorFromErrno(errno);
  }
  std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path) override {
    struct stat st {};
    // Only a regular file, judged without following the last component, has an identity; a link,
    // folder or missing entry gives nullopt.
    if (StatNoFollow(OpenParentNoFollow(path), st) != FileError::None || !S_ISREG(st.st_mode)) return std::nullopt;
    return IdentityFromStat(st);
  }
  std::unique_ptr<FileReader> OpenForReading(const std::filesystem::path& path,
                                             const std::optional<FileIdentity>& expected, FileError& error) override {
    const ParentOf parent = OpenParentNoFollow(path);
    error = parent.error;
    if (error != FileError::None) return nullptr;
    int fd;
    do {
      // O_NOFOLLOW refuses a link at the last component, and O_NONBLOCK keeps a pipe without a
      // writer from holding the open.
      fd = ::openat(parent.folder.fd(), parent.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      error = ErrorFromErrno(errno);
      return nullptr;
    }
    struct stat st {};
    // The open descriptor's status, not the path's, is checked, so a folder, pipe or device opened
    // here answers Changed.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      error = FileError::Changed;
      return nullptr;
    }
    const FileIdentity identity = IdentityFromStat(st);
    // With no expected identity any regular file is accepted; otherwise a different identity
    // closes the file and answers Changed.
    if (expected && *expected != identity) {
      ::close(fd);
      error = FileError::Changed;
      return nullptr;
    }
    return std::make_unique<PosixFileReader>(fd, identity);
  }
  FileError RemoveFileIfSame(const std::filesystem::path& path, const FileIdentity& expected) override {
    const ParentOf parent = OpenParentNoFollow(path);
    struct stat st {};
    if (const FileError error = StatNoFollow(parent, st); error != FileError::None) return error;
    // The entry is judged and removed in the same folder descriptor: whatever
    // happens to the path meanwhile, only a name in that folder can go.
    if (!S_ISREG(st.st_mode) || IdentityFromStat(st) != expected) return FileError::Changed;
    if (::unlinkat(parent.folder.fd(), parent.name.c_str(), 0) != 0) return ErrorFromErrno(errno);
    return FileError::None;
  }
};

}  // namespace

// A function-local static: one PosixFileOps for the process, made on first call with thread-safe
// initialization.
FileOps& NativeFileOps() {
  static PosixFileOps ops;
  return ops;
}

std::optional<std::uint64_t> VolumeOf(const std::filesystem::path& path) {
  struct stat st {};
  // stat follows links, so a link reports the volume of its target.
  if (!StatOf(path, st)) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_dev);
}

std::filesystem::path LongPathForm(const std::filesystem::path& path) { return path; }

}  // namespace kestro::platform
