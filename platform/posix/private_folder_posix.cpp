// Protected folders on POSIX: mode 0700, owned by the running user (or root),
// reached without links; private temporary folders from mkdtemp.
#include "platform/private_folder.hpp"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/posix/no_follow_path.hpp"

namespace kestro::platform {
namespace {

FolderTrust TrustOf(const posix::ParentOf& parent) {
  if (parent.error == FileError::Changed) return FolderTrust::IsLink;
  if (parent.error != FileError::None) return FolderTrust::Missing;
  struct stat st {};
  if (::fstatat(parent.folder.fd(), parent.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return FolderTrust::Missing;
  if (S_ISLNK(st.st_mode)) return FolderTrust::IsLink;
  if (!S_ISDIR(st.st_mode)) return FolderTrust::NotAFolder;
  if (st.st_uid != ::geteuid() && st.st_uid != 0) return FolderTrust::ForeignOwner;
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return FolderTrust::OpenToOthers;
  return FolderTrust::Trusted;
}

}  // namespace

FolderTrust MakeProtectedFolder(const std::filesystem::path& folder) {
  const posix::ParentOf parent = posix::OpenParentNoFollow(folder);
  if (parent.error == FileError::None) ::mkdirat(parent.folder.fd(), parent.name.c_str(), 0700);
  return TrustOf(parent);
}

FolderTrust MakeProtectedFolder(const std::filesystem::path& folder, std::string_view /*sddl*/) {
  return MakeProtectedFolder(folder);
}

FolderTrust CheckProtectedFolder(const std::filesystem::path& folder) {
  return TrustOf(posix::OpenParentNoFollow(folder));
}

std::unique_ptr<PrivateFolder> PrivateFolder::Create(std::string_view prefix) {
  std::filesystem::path base = "/tmp";
  if (const char* tmp = std::getenv("TMPDIR"); tmp != nullptr && *tmp == '/') base = tmp;
  std::string pattern = (base / (std::string(prefix) + "-XXXXXX")).string();
  std::vector<char> text(pattern.begin(), pattern.end());
  text.push_back('\0');
  // mkdtemp makes the folder with a random name and mode 0700, failing rather
  // than taking over anything that already has the name.
  if (::mkdtemp(text.data()) == nullptr) return nullptr;
  std::filesystem::path made(text.data());
  if (CheckProtectedFolder(made) != FolderTrust::Trusted) return nullptr;
  return std::unique_ptr<PrivateFolder>(new PrivateFolder(std::move(made)));
}

}  // namespace kestro::platform
