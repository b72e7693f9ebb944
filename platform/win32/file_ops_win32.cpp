// Windows file operations: attributes, DeleteFileW in the plain and device
// namespace forms, FindFirstFileW listings that mark reparse points, exclusive
// creation, renames by MoveFileExW within a volume (the copy across volumes is
// portable code), and the checked calls, which act through a handle opened
// without following links and proven to have reached the path's own file
// (checked_handle.hpp). Every path goes through PathForCall, so paths beyond
// MAX_PATH work too.
#include "platform/file_ops.hpp"

#include <windows.h>

#include <algorithm>

#include "platform/win32/checked_handle.hpp"
#include "platform/win32/file_identity_win32.hpp"
#include "platform/win32/long_path.hpp"

namespace kestro::platform {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

DWORD AttributesOf(const std::filesystem::path& path) { return GetFileAttributesW(PathForCall(path).c_str()); }

FileError ErrorFromCode(DWORD code) {
  switch (code) {
    case ERROR_SUCCESS: return FileError::None;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE: return FileError::NotFound;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return FileError::Exists;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT: return FileError::AccessDenied;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return FileError::DiskFull;
    case ERROR_NOT_SAME_DEVICE: return FileError::OtherVolume;
    default: return FileError::Other;
  }
}

// Marks the open file for deletion; it goes when its last handle closes.
bool DeleteByHandle(HANDLE handle) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

// A regular file opened without following links and checked: what the path
// names now, with its identity; or why it cannot be acted on.
struct CheckedFile {
  OwnedHandle handle;
  BY_HANDLE_FILE_INFORMATION info{};
  FileError error = FileError::None;
};

// Opens the file `path` names with `access`, refusing with Changed a reparse
// point at the end, a link or junction in a parent component (the handle's
// final path is elsewhere) and, with `expected`, a file of another identity. A
// folder is refused with Changed when an identity was expected (the file that
// was checked is gone), Other otherwise.
CheckedFile OpenCheckedFile(const std::filesystem::path& path, DWORD access, const FileIdentity* expected) {
  CheckedFile file;
  file.handle = OpenNotFollowing(path, access, kShareAll, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
  if (!file.handle) {
    file.error = ErrorFromCode(GetLastError());
    return file;
  }
  if (!GetFileInformationByHandle(file.handle.get(), &file.info)) {
    file.error = ErrorFromCode(GetLastError());
  } else if ((file.info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    file.error = FileError::Changed;
  } else if ((file.info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    file.error = expected != nullptr ? FileError::Changed : FileError::Other;
  } else if (GetFileType(file.handle.get()) != FILE_TYPE_DISK) {
    file.error = FileError::Other;
  } else if (!ReachedAsNamed(file.handle.get(), path)) {
    file.error = FileError::Changed;
  } else if (expected != nullptr && IdentityFromInformation(file.info) != *expected) {
    file.error = FileError::Changed;
  }
  if (file.error != FileError::None) file.handle.Reset();
  return file;
}

class Win32NewFile final : public NewFile {
 public:
  explicit Win32NewFile(OwnedHandle handle) : handle_(std::move(handle)) {}
  ~Win32NewFile() override { Close(); }
  FileError Write(std::span<const std::uint8_t> bytes) override {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
      DWORD put = 0;
      if (!WriteFile(handle_.get(), bytes.data() + done, chunk, &put, nullptr)) {
        return ErrorFromCode(GetLastError());
      }
      if (put == 0) return FileError::DiskFull;
      done += put;
    }
    return FileError::None;
  }
  FileError Close() override {
    if (!handle_) return FileError::None;
    return handle_.Close() ? FileError::None : ErrorFromCode(GetLastError());
  }

 private:
  OwnedHandle handle_;
};

class Win32FileReader final : public FileReader {
 public:
  Win32FileReader(OwnedHandle handle, const FileIdentity& identity)
      : handle_(std::move(handle)), identity_(identity) {}
  const FileIdentity& Identity() const override { return identity_; }
  std::int64_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer) override {
    std::size_t done = 0;
    while (done < buffer.size()) {
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(buffer.size() - done, 1u << 30));
      const std::uint64_t at = offset + done;
      OVERLAPPED position{};
      position.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
      position.OffsetHigh = static_cast<DWORD>(at >> 32);
      DWORD got = 0;
      if (!ReadFile(handle_.get(), buffer.data() + done, chunk, &got, &position)) {
        if (GetLastError() == ERROR_HANDLE_EOF) break;
        return -1;
      }
      if (got == 0) break;
      done += got;
    }
    return static_cast<std::int64_t>(done);
  }

 private:
  OwnedHandle handle_;
  FileIdentity identity_;
};

class Win32FileOps final : public FileOps {
 public:
  bool IsFile(const std::filesystem::path& path) override {
    const DWORD a = AttributesOf(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
  }
  bool IsFolder(const std::filesystem::path& path) override {
    const DWORD a = AttributesOf(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
  }
  bool IsLink(const std::filesystem::path& path) override {
    const DWORD a = AttributesOf(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  }
  bool Exists(const std::filesystem::path& path) override { return AttributesOf(path) != INVALID_FILE_ATTRIBUTES; }
  bool MakeFolder(const std::filesystem::path& path) override {
    return CreateDirectoryW(PathForCall(path).c_str(), nullptr) != 0;
  }
  bool SetNormalAttributes(const std::filesystem::path& path) override {
    return SetFileAttributesW(PathForCall(path).c_str(), FILE_ATTRIBUTE_NORMAL) != 0;
  }
  bool SetHiddenSystemAttributes(const std::filesystem::path& path) override {
    return SetFileAttributesW(PathForCall(path).c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM) != 0;
  }
  HiddenAttributes HiddenAttributesOf(const std::filesystem::path& path) override {
    const DWORD a = AttributesOf(path);  // of the entry itself: attributes never follow a link
    if (a == INVALID_FILE_ATTRIBUTES) return {};
    return {(a & FILE_ATTRIBUTE_HIDDEN) != 0, (a & FILE_ATTRIBUTE_SYSTEM) != 0};
  }
  bool ClearHiddenSystemAttributes(const std::filesystem::path& path) override {
    // Through a handle of the entry itself, proven to be the one the path names,
    // so that a junction put in a parent's place is never followed.
    OwnedHandle handle = OpenNotFollowing(path, FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, kShareAll,
                                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    if (!handle || !ReachedAsNamed(handle.get(), path)) return false;
    FILE_BASIC_INFO basic{};
    if (!GetFileInformationByHandleEx(handle.get(), FileBasicInfo, &basic, sizeof basic)) return false;
    DWORD kept = basic.FileAttributes & ~DWORD{FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM};
    if (kept == basic.FileAttributes) return true;
    // Zero would mean "leave unchanged"; times left zero are not changed either.
    if (kept == 0) kept = FILE_ATTRIBUTE_NORMAL;
    FILE_BASIC_INFO change{};
    change.FileAttributes = kept;
    return SetFileInformationByHandle(handle.get(), FileBasicInfo, &change, sizeof change) != 0;
  }
  // The plain and forced deletions act, like RemoveFileIfSame, through a handle
  // that reached the file without a link or junction in its path: DeleteFileW
  // by path would follow a junction put in place of a folder meanwhile.
  bool RemoveFile(const std::filesystem::path& path) override { return RemoveReachedFile(path); }
  bool RemoveFileDeviceForm(const std::filesystem::path& path) override {
    // A long path has no device form of its own: its extended form reaches
    // the same names.
    const std::wstring call = PathForCall(path);
    if (call != path.native()) return DeleteFileW(call.c_str()) != 0;
    const std::wstring device = L"\\\\.\\" + path.wstring();
    return DeleteFileW(device.c_str()) != 0;
  }
  bool ForceRemoveFile(const std::filesystem::path& path) override { return RemoveReachedFile(path); }
  bool RemoveEmptyFolder(const std::filesystem::path& path) override {
    return RemoveDirectoryW(PathForCall(path).c_str()) != 0;
  }
  bool RemoveLinkItself(const std::filesystem::path& path) override {
    const std::wstring call = PathForCall(path);
    const DWORD a = GetFileAttributesW(call.c_str());
    if (a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return false;
    if (a & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(call.c_str(), a & ~DWORD{FILE_ATTRIBUTE_READONLY});
    // A folder link or junction goes with RemoveDirectoryW, which removes the
    // reparse point and leaves its target alone.
    if (a & FILE_ATTRIBUTE_DIRECTORY) return RemoveDirectoryW(call.c_str()) != 0;
    return DeleteFileW(call.c_str()) != 0;
  }
  std::vector<FolderEntry> ListFolder(const std::filesystem::path& folder) override {
    std::vector<FolderEntry> entries;
    const std::wstring pattern = PathForCall(folder / L"*");
    WIN32_FIND_DATAW data{};
    const OwnedFind find(FindFirstFileW(pattern.c_str(), &data));
    if (!find) return entries;
    do {
      const std::wstring name = data.cFileName;
      if (name == L"." || name == L"..") continue;
      FolderEntry entry{folder / name, EntryKind::File};
      if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) entry.kind = EntryKind::Link;
      else if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) entry.kind = EntryKind::Folder;
      entries.push_back(std::move(entry));
    } while (FindNextFileW(find.get(), &data));
    return entries;
  }
  std::unique_ptr<NewFile> CreateNewFile(const std::filesystem::path& path, FileError& error) override {
    // CREATE_NEW never opens an existing name, a link included. DELETE access
    // lets a file that landed elsewhere be removed through its own handle; a
    // folder that grants creating but not deleting gets the file without it.
    OwnedHandle handle =
        OpenNotFollowing(path, GENERIC_WRITE | DELETE, 0, CREATE_NEW, FILE_ATTRIBUTE_NORMAL);
    bool canDelete = true;
    if (!handle && GetLastError() == ERROR_ACCESS_DENIED) {
      handle = OpenNotFollowing(path, GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_NORMAL);
      canDelete = false;
    }
    if (!handle) {
      error = ErrorFromCode(GetLastError());
      return nullptr;
    }
    // A link or junction in a parent component put the file somewhere else:
    // take it away again, through the handle, and write nothing.
    if (!ReachedAsNamed(handle.get(), path)) {
      if (canDelete) DeleteByHandle(handle.get());
      error = FileError::Changed;
      return nullptr;
    }
    error = FileError::None;
    return std::make_unique<Win32NewFile>(std::move(handle));
  }
  std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path) override {
    const CheckedFile file = OpenCheckedFile(path, FILE_READ_ATTRIBUTES, nullptr);
    if (file.error != FileError::None) return std::nullopt;
    return IdentityFromInformation(file.info);
  }
  std::unique_ptr<FileReader> OpenForReading(const std::filesystem::path& path,
                                             const std::optional<FileIdentity>& expected,
                                             FileError& error) override {
    CheckedFile file = OpenCheckedFile(path, GENERIC_READ, expected ? &*expected : nullptr);
    error = file.error;
    if (error != FileError::None) return nullptr;
    return std::make_unique<Win32FileReader>(std::move(file.handle), IdentityFromInformation(file.info));
  }
  FileError RemoveFileIfSame(const std::filesystem::path& path, const FileIdentity& expected) override {
    CheckedFile file = OpenCheckedFile(path, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, &expected);
    if (file.error != FileError::None) return file.error;
    const DWORD blocking = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    const DWORD original = file.info.dwFileAttributes;
    // Times left at zero stay as they are; only the attributes change.
    FILE_BASIC_INFO basic{};
    if ((original & blocking) != 0) {
      basic.FileAttributes = (original & ~blocking) != 0 ? (original & ~blocking) : FILE_ATTRIBUTE_NORMAL;
      if (!SetFileInformationByHandle(file.handle.get(), FileBasicInfo, &basic, sizeof basic)) {
        return ErrorFromCode(GetLastError());
      }
    }
    if (!DeleteByHandle(file.handle.get())) {
      const FileError failed = ErrorFromCode(GetLastError());
      if ((original & blocking) != 0) {
        basic.FileAttributes = original;
        SetFileInformationByHandle(file.handle.get(), FileBasicInfo, &basic, sizeof basic);
      }
      return failed;
    }
    return file.handle.Close() ? FileError::None : ErrorFromCode(GetLastError());
  }
  bool RemoveReachedFile(const std::filesystem::path& path) {
    const std::optional<FileIdentity> identity = IdentityOf(path);
    return identity && RemoveFileIfSame(path, *identity) == FileError::None;
  }
  FileError RenameFile(const std::filesystem::path& from, const std::filesystem::path& to, bool replace) override {
    // No MOVEFILE_COPY_ALLOWED: its copy creates the final name first and leaves
    // a partial file when the disk fills up.
    const DWORD flags = replace ? MOVEFILE_REPLACE_EXISTING : 0;
    if (MoveFileExW(PathForCall(from).c_str(), PathForCall(to).c_str(), flags)) return FileError::None;
    return ErrorFromCode(GetLastError());
  }
};

}  // namespace

FileOps& NativeFileOps() {
  static Win32FileOps ops;
  return ops;
}

std::optional<std::uint64_t> VolumeOf(const std::filesystem::path& path) {
  // Backup semantics open folders too; no access is asked for, only the facts.
  OwnedHandle handle(CreateFileW(PathForCall(path).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!handle) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle.get(), &info)) return std::nullopt;
  return info.dwVolumeSerialNumber;
}

std::filesystem::path LongPathForm(const std::filesystem::path& path) {
  if (path.native().find(L'~') == std::wstring::npos) return path;
  const std::wstring shortForm = PathForCall(path);
  const DWORD needed = GetLongPathNameW(shortForm.c_str(), nullptr, 0);
  if (needed == 0) return path;
  std::wstring longForm(needed, L'\0');
  const DWORD n = GetLongPathNameW(shortForm.c_str(), longForm.data(), needed);
  if (n == 0 || n >= needed) return path;
  longForm.resize(n);
  // The caller's path had no extended prefix unless it was given one.
  if (shortForm != path.native()) longForm = WithoutExtendedPrefix(longForm);
  return std::filesystem::path(longForm);
}

}  // namespace kestro::platform
