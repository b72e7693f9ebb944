#pragma once
// A file's identity from what GetFileInformationByHandle reports: volume
// serial number, 64-bit file index, size and last write time (FILETIME units).

#include <windows.h>

#include "platform/file_ops.hpp"

namespace kestro::platform {

inline FileIdentity IdentityFromInformation(const BY_HANDLE_FILE_INFORMATION& info) {
  FileIdentity identity;
  identity.volume = info.dwVolumeSerialNumber;
  identity.fileId = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  identity.size = static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
  identity.lastWrite = static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) | info.ftLastWriteTime.dwLowDateTime);
  return identity;
}

}  // namespace kestro::platform
