#pragma once
// A file's identity from its status: device, inode, size and modification time.

#include <sys/stat.h>

#include "platform/file_ops.hpp"

namespace kestro::platform::posix {

inline FileIdentity IdentityFromStat(const struct stat& st) {
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                      static_cast<std::int64_t>(st.st_size),
                      static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

}  // namespace kestro::platform::posix
