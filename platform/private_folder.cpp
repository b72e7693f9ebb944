// The portable half of protected and private folders: the words for a refusal,
// the descriptor text, and removal of a tree that never leaves it through a link.
#include "platform/private_folder.hpp"

namespace kestro::platform {

std::string_view FolderTrustText(FolderTrust trust) {
  switch (trust) {
    case FolderTrust::Trusted: return "it can be used";
    case FolderTrust::Missing: return "it does not exist and cannot be created";
    case FolderTrust::IsLink: return "it is a link or junction to another place";
    case FolderTrust::NotAFolder: return "a file stands in its place";
    case FolderTrust::ForeignOwner: return "it belongs to another user";
    case FolderTrust::OpenToOthers: return "other users may change it";
  }
  return "it cannot be used";
}

std::string ProtectedFolderSddl(std::string_view accountSid) {
  const std::string account(accountSid);
  // P: the DACL is protected (nothing inherited from the parent); OICI: what is
  // created inside inherits the same three entries.
  return "O:" + account + "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;" + account + ")";
}

namespace {

void RemoveContents(FileOps& files, const std::filesystem::path& folder) {
  for (const FolderEntry& entry : files.ListFolder(folder)) {
    switch (entry.kind) {
      case EntryKind::Link:
        files.RemoveLinkItself(entry.path);
        break;
      case EntryKind::Folder:
        RemoveTreeWithoutFollowing(files, entry.path);
        break;
      case EntryKind::File:
        if (!files.RemoveFile(entry.path) && files.SetNormalAttributes(entry.path)) files.RemoveFile(entry.path);
        break;
    }
  }
}

}  // namespace

void RemoveTreeWithoutFollowing(FileOps& files, const std::filesystem::path& folder) {
  if (files.IsLink(folder)) {
    files.RemoveLinkItself(folder);
    return;
  }
  if (!files.IsFolder(folder)) return;
  RemoveContents(files, folder);
  files.SetNormalAttributes(folder);
  files.RemoveEmptyFolder(folder);
}

PrivateFolder::~PrivateFolder() { RemoveTreeWithoutFollowing(NativeFileOps(), path_); }

void EmptyFolderWithoutFollowing(FileOps& files, const std::filesystem::path& folder) {
  if (files.IsLink(folder) || !files.IsFolder(folder)) return;
  RemoveContents(files, folder);
}

void PrivateFolder::Empty() { EmptyFolderWithoutFollowing(NativeFileOps(), path_); }

}  // namespace kestro::platform
