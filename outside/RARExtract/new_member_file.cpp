/*
 * Opens a new file exclusively for one extracted member, so that an existing name, a link
 * included, fails the open; it then writes every byte in a loop and closes. Windows uses
 * CREATE_NEW on an owned handle, POSIX uses O_EXCL with O_NOFOLLOW. The destructor closes as well.
 */
#include "outside/RARExtract/new_member_file.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

#include <algorithm>

namespace kestro::rarextract {

#ifdef _WIN32

NewMemberFile::NewMemberFile(const std::filesystem::path& path)
    : handle_(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                          FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr)) {}

NewMemberFile::~NewMemberFile() { Close(); }

bool NewMemberFile::opened() const { return static_cast<bool>(handle_); }

bool NewMemberFile::Write(const char* data, std::size_t size) {
  while (size > 0) {
    DWORD put = 0;
    // WriteFile takes a DWORD count, so large buffers go in pieces of at most 1 GiB: 3 GiB takes
    // three calls.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    // A write of zero bytes counts as failure, which keeps the loop from spinning forever.
    if (!WriteFile(handle_.get(), data, chunk, &put, nullptr) || put == 0) return false;
    data += put;
    size -= put;
  }
  return true;
}

bool NewMemberFile::Close() { return handle_.Close(); }

#else

NewMemberFile::NewMemberFile(const std::filesystem::path& path) {
  do {
    // Mode 0600 gives only the owner access; an interrupted open is retried.
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  } while (fd_ < 0 && errno == EINTR);
}

NewMemberFile::~NewMemberFile() { Close(); }

bool NewMemberFile::opened() const { return fd_ >= 0; }

bool NewMemberFile::Write(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t put = ::write(fd_, data, size);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    data += put;
    size -= static_cast<std::size_t>(put);
  }
  return true;
}

bool NewMemberFile::Close() {
  // An already closed descriptor answers true, so the destructor's Close after an explicit one
  // does nothing.
  if (fd_ < 0) return true;
  const bool closed = ::close(fd_) == 0;
  fd_ = -1;
  return closed;
}

#endif

}  // namespace kestro::rarextract
