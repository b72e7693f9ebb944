#pragma once
// The file an extracted member is written to: always a new file. An existing
// name (a link included, which is never followed) refuses the extraction, so a
// member can never be written over a file or through a link that someone put in
// the extraction folder.

#include <cstddef>
#include <filesystem>

#ifdef _WIN32
#include "platform/win32/owned_handles.hpp"
#endif

namespace kestro::rarextract {

class NewMemberFile {
 public:
  explicit NewMemberFile(const std::filesystem::path& path);
  ~NewMemberFile();
  NewMemberFile(const NewMemberFile&) = delete;
  NewMemberFile& operator=(const NewMemberFile&) = delete;

  bool opened() const;
  // Writes all the bytes; false on any failure.
  bool Write(const char* data, std::size_t size);
  // Closes the file; false when the last writes failed.
  bool Close();

 private:
#ifdef _WIN32
  platform::OwnedHandle handle_;
#else
  int fd_;
#endif
};

}  // namespace kestro::rarextract
