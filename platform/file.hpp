#pragma once
// Raw file access on the operating system's own handles.
//
// The engine's binary file access works with a positive 32-bit handle value and
// 0 for "no file". On Windows this is the kernel HANDLE itself (kernel handles
// always fit in 32 bits); on POSIX systems it is the descriptor plus one.
// Every function absorbs OS errors and reports them by its result.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "platform/file_ops.hpp"

namespace kestro::platform {

using RawFileHandle = std::int32_t;

// Access and creation, as the file access class numbers them.
enum class CreateOption : int {
  ReadExisting = 1,       // read, open existing
  WriteOpenOrCreate = 2,  // write, open or create
  ReadWriteOpenOrCreate = 3,
  ReadWriteExisting = 4,
};

// Sharing granted to other openers (ignored where the OS has no share modes).
enum class ShareAccess : int {
  DeleteOnly = 1,
  WriteDelete = 2,
  ReadDelete = 3,
  All = 4,
};

// Opens the file; returns 0 when it cannot be opened, is not a regular file on
// a disk (a folder, named pipe, device or socket; a pipe never blocks the
// open), or the options are out of range. On Windows a failed wide-character
// open is retried with the path in the ANSI code page.
RawFileHandle OpenRawFile(const std::filesystem::path& path, int createOption, int shareAccess);

// OpenRawFile(path, 1, 4) (read an existing file, full sharing) that also gives
// the file's size, or -1 when it cannot be obtained: where the open already
// learns the size this saves a system call per file.
RawFileHandle OpenRawFileForReading(const std::filesystem::path& path, std::int64_t& size);

// Size in bytes, or -1 when it cannot be obtained.
std::int64_t RawFileSize(RawFileHandle handle);

// Tells the system that the first `length` bytes of the open file will be read
// soon, so that it starts reading them from the disk now and several files'
// reads are under way at once: posix_fadvise WILLNEED on POSIX; on Windows the
// bytes are mapped and handed to PrefetchVirtualMemory (Windows 8 and later;
// on Windows 7 nothing is done and the cache manager reads ahead on its own
// once a file is read). Only advice: nothing is read into the caller's memory,
// errors are ignored. It costs more than a read of cached bytes: worth it only
// for a disk that is not in the cache (see RawFileReadFromStartNoticingDisk).
void AdviseWillRead(RawFileHandle handle, std::uint64_t length);

// The first read of a file just opened (as RawFileReadFromStart), made so that
// the caller learns whether the file's bytes were in the system's memory.
// Linux is asked before the read: the read is made only when every byte is in
// memory (preadv2 with RWF_NOWAIT), else nothing is read. Windows cannot be
// asked, so the read is made and timed: one that took longer than a read from
// memory could came from a disk. Elsewhere nothing is read and the bytes count
// as not in memory.
struct FirstRead {
  bool made = false;        // the read was made: `got` is its result
  std::int64_t got = -1;    // the count read, or -1 on an error
  bool fromMemory = false;  // every byte came from memory, without a disk
};
FirstRead RawFileReadFromStartNoticingDisk(RawFileHandle handle, std::uint8_t* buffer, std::size_t length);

// Reads up to `length` bytes at the 0-based `offset`, repeating short reads until
// the length is reached or the file ends. Returns the count read, or -1 on error.
std::int64_t RawFileReadAt(RawFileHandle handle, std::uint64_t offset, std::uint8_t* buffer,
                           std::size_t length);

// The same from offset 0 on a handle just opened, before any other read or
// write on it (its position is still the start). On Windows this reads without
// an OVERLAPPED position, which under Wine saves a round trip to its server per
// read; elsewhere it is RawFileReadAt(handle, 0, ...).
std::int64_t RawFileReadFromStart(RawFileHandle handle, std::uint8_t* buffer, std::size_t length);

// Writes `length` bytes at the 0-based `offset`. Returns the count written, or -1.
std::int64_t RawFileWriteAt(RawFileHandle handle, std::uint64_t offset, const std::uint8_t* buffer,
                            std::size_t length);

// The identity (volume, file id, size, last write) of the open file, taken when
// a check finds something so that a later action can tell it is the same file.
std::optional<FileIdentity> IdentityOfRawFile(RawFileHandle handle);

// Closes the handle; true when it was open and is now closed.
bool CloseRawFile(RawFileHandle handle);

}  // namespace kestro::platform
