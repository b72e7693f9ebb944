#pragma once
// File and folder operations of the delete routine and the quarantine store:
// attributes, the several ways of deleting, folder listing that tells links
// apart, and moving. Every call absorbs OS errors and answers by its result.
//
// The files acted on belong to whoever made them, and the product may run with
// more rights than they have. So nothing here writes, renames or deletes through
// a link, junction or mount point: new files are created exclusively (an
// existing name, link included, is never opened for writing), and the checked
// calls (IdentityOf, OpenForReading, RemoveFileIfSame) reach the file without
// following a link in any component of its path and act through the handle (or
// the parent folder's handle) that was checked.
//
// Method names avoid the Win32 function names, which <windows.h> defines as macros.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestro::platform {

// Why a file operation failed, so that a message can name the real cause.
enum class FileError {
  None,
  NotFound,
  Exists,
  AccessDenied,
  DiskFull,
  OtherVolume,  // a rename whose destination lies on another volume
  Changed,      // the path no longer names the file that was checked (or goes through a link)
  Other,
};

// The cause in words for a message: "the disk is full", "access is denied", ...
std::string_view FileErrorText(FileError error);

// A file being written that did not exist before.
class NewFile {
 public:
  virtual ~NewFile() = default;
  virtual FileError Write(std::span<const std::uint8_t> bytes) = 0;
  // Closes the file (a late write error shows here); later calls answer None.
  virtual FileError Close() = 0;
};

// What tells one file from every other on this machine, as taken from an open
// handle when the file was checked: an action later compares it with the file
// the path names then and does nothing when they differ.
struct FileIdentity {
  std::uint64_t volume = 0;     // device (POSIX) or volume serial number (Windows)
  std::uint64_t fileId = 0;     // inode or file index
  std::int64_t size = -1;
  std::int64_t lastWrite = 0;   // modification time in the platform's own units
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// A file opened for reading through a checked path (see FileOps::OpenForReading).
class FileReader {
 public:
  virtual ~FileReader() = default;
  virtual const FileIdentity& Identity() const = 0;
  // Reads up to `length` bytes at the 0-based `offset`; the count read, or -1.
  virtual std::int64_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer) = 0;
};

enum class EntryKind {
  File,
  Folder,
  Link,  // a symbolic link, junction or other reparse point: never followed
};

// The two attributes Windows hides an entry from Explorer with.
struct HiddenAttributes {
  bool hidden = false;
  bool system = false;
};

struct FolderEntry {
  std::filesystem::path path;
  EntryKind kind = EntryKind::File;
};

class FileOps {
 public:
  virtual ~FileOps() = default;
  // True when the path exists and is not a folder.
  virtual bool IsFile(const std::filesystem::path& path) = 0;
  virtual bool IsFolder(const std::filesystem::path& path) = 0;
  // True for a symbolic link, junction or other reparse point (not followed).
  virtual bool IsLink(const std::filesystem::path& path) = 0;
  // True when the path now exists as something (file, folder or link).
  virtual bool Exists(const std::filesystem::path& path) = 0;
  // Creates one folder; true when it was created.
  virtual bool MakeFolder(const std::filesystem::path& path) = 0;
  // Normal attributes: clears read-only, hidden and system (owner-writable on POSIX).
  virtual bool SetNormalAttributes(const std::filesystem::path& path) = 0;
  // Hidden and system attributes (Windows); POSIX has none and answers true.
  virtual bool SetHiddenSystemAttributes(const std::filesystem::path& path) = 0;
  // The hidden and system attributes of the entry itself (a link is not
  // followed); POSIX has no such attributes and answers neither.
  virtual HiddenAttributes HiddenAttributesOf(const std::filesystem::path& path) = 0;
  // Clears only the hidden and system attributes of the entry itself, keeping
  // the others (read-only included), through a handle opened without following
  // a link; POSIX answers true when the entry exists.
  virtual bool ClearHiddenSystemAttributes(const std::filesystem::path& path) = 0;
  // The plain deletion of a file.
  virtual bool RemoveFile(const std::filesystem::path& path) = 0;
  // Deletion through the Win32 device namespace ("\\.\" + path), which reaches
  // names the plain form cannot; on POSIX the plain deletion again.
  virtual bool RemoveFileDeviceForm(const std::filesystem::path& path) = 0;
  // Forced deletion: clear the attributes (read-only included) and delete.
  virtual bool ForceRemoveFile(const std::filesystem::path& path) = 0;
  // Removes an empty folder.
  virtual bool RemoveEmptyFolder(const std::filesystem::path& path) = 0;
  // Removes a link itself (file or folder link, junction), never its target.
  virtual bool RemoveLinkItself(const std::filesystem::path& path) = 0;
  // Every entry of a folder, hidden and system ones included, without "." and "..".
  virtual std::vector<FolderEntry> ListFolder(const std::filesystem::path& folder) = 0;
  // Creates a file that must not exist yet (a link of that name counts as
  // existing) in a folder reached without following links, and opens it for
  // writing; null, with `error` set, when it cannot.
  virtual std::unique_ptr<NewFile> CreateNewFile(const std::filesystem::path& path, FileError& error) = 0;
  // The identity of the regular file at `path`, reached without following a
  // link, junction or mount point in any component; nothing otherwise.
  virtual std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path) = 0;
  // Opens the regular file at `path` for reading, reached as IdentityOf reaches
  // it. With `expected`, a file of another identity is refused with Changed (as is
  // a link anywhere in the path). Null, with `error` set, when it cannot.
  virtual std::unique_ptr<FileReader> OpenForReading(const std::filesystem::path& path,
                                                     const std::optional<FileIdentity>& expected,
                                                     FileError& error) = 0;
  // Deletes the regular file at `path` only when it is reached as IdentityOf
  // reaches it and still has the `expected` identity (Changed otherwise). The
  // deletion acts on what was checked: by the open handle (Windows) or by name
  // in the parent folder's open handle (POSIX), read-only attributes cleared
  // through the same handle.
  virtual FileError RemoveFileIfSame(const std::filesystem::path& path, const FileIdentity& expected) = 0;
  // Renames a file within its volume; an existing destination is replaced only
  // when `replace` is true. OtherVolume when `to` lies on another volume.
  virtual FileError RenameFile(const std::filesystem::path& from, const std::filesystem::path& to,
                               bool replace) = 0;
};

// Moves a file, across volumes too. Across volumes the file is copied under a
// temporary name in the destination's folder and renamed into place only when
// complete, so a failed copy (a full disk) leaves nothing behind; the source is
// deleted last. An existing destination is replaced only when `replace` is true.
FileError RelocateFile(FileOps& files, const std::filesystem::path& from, const std::filesystem::path& to,
                       bool replace);

// The operating system's implementation.
FileOps& NativeFileOps();

// The volume (file system) a file or folder lies on, as a number equal for
// every path of that volume; nothing when the path cannot be examined.
std::optional<std::uint64_t> VolumeOf(const std::filesystem::path& path);

// The long form of a path holding short (8.3) components; other paths unchanged.
std::filesystem::path LongPathForm(const std::filesystem::path& path);

}  // namespace kestro::platform
