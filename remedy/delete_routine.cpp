/*
 * Implements DeleteRoutine's deletion, which checks the file's identity before each step, and the
 * byte-pattern comparison CompareFileBytes. Delete reads the identity now at the path and compares
 * it with the one expected from the scan. It then ends processes running the file and rescues a
 * hidden document, and removes the file only while that identity is still there, with a forced
 * removal after an access error. Success is judged by whether a plain file is still reached at the
 * path afterwards.
 */
#include "remedy/delete_routine.hpp"

#include <algorithm>
#include <cstdio>

#include "platform/file.hpp"
#include "platform/private_folder.hpp"
#include "remedy/file_bytes.hpp"

namespace kestro::remedy {

bool DeleteRoutine::Delete(const std::filesystem::path& path, const std::optional<platform::FileIdentity>& expected) {
  platform::FileOps& files = context_.files;
  // Shows the rescan message and always answers false; used for every identity mismatch.
  const auto changed = [&] {
    context_.messages.ShowMessage(context_.programTitle, kChangedSinceScanText, platform::MessageIcon::Exclamation);
    return false;
  };
  const std::optional<platform::FileIdentity> now = files.IdentityOf(path);
  if (!now) {
    // No plain file is reached: nothing there, a folder (never deleted here),
    // or a link in the path, which is never followed.
    if (!expected || !files.Exists(path) || files.IsFolder(path)) return false;
    return changed();
  }
  if (expected && *now != *expected) return changed();
  const platform::FileIdentity identity = *now;

  // Processes are ended and the document rescued while the file is still in place, before any
  // removal is tried.
  EndProcessesRunning(path);
  RepairHiddenDocument(path, identity);
  platform::FileError removed = files.RemoveFileIfSame(path, identity);
  if (removed == platform::FileError::AccessDenied || removed == platform::FileError::Other) {
    // Attributes or a lock may refuse the direct deletion: the forced one clears
    // them first, and is tried only while the path still names the same file.
    if (files.IdentityOf(path) == identity) files.ForceRemoveFile(path);
    // After the forced try the error becomes None when no file is found at the path; otherwise the
    // first error stays, so the message below is shown.
    removed = files.IdentityOf(path) ? removed : platform::FileError::None;
  }
  switch (removed) {
    case platform::FileError::None:
    case platform::FileError::NotFound:
      // Gone, also when only the forced deletion removed it: callers must know.
      return !files.IdentityOf(path);
    case platform::FileError::Changed:
      return changed();
    default:
      context_.messages.ShowMessage(context_.programTitle, kUnableToDeleteText, platform::MessageIcon::Critical);
      return false;
  }
}

int DeleteRoutine::EndProcessesRunning(const std::filesystem::path& path) {
  return context_.processes.EndProcessesRunning(path);
}

void DeleteRoutine::RepairHiddenDocument(const std::filesystem::path& path, const platform::FileIdentity& identity) {
  const std::u8string text = path.u8string();
  // At least four characters are needed because four (".exe") are cut from the end; the "exe"
  // check is case-sensitive, e.g. "C:\x\report.exe" gives the stem "C:\x\report_Repaired".
  if (text.size() < 4 || text.compare(text.size() - 3, 3, u8"exe") != 0) return;
  platform::FileError error = platform::FileError::None;
  const auto bytes = ReadWholeFileChecked(context_.files, path, identity, error);
  if (!bytes) return;
  const auto found = std::search(bytes->begin(), bytes->end(), std::begin(kDocumentSignature),
                                 std::end(kDocumentSignature));
  if (found == bytes->end()) return;
  // The probe position is 1-based and counts from the file's start, not from the signature; a file
  // too short to hold it gets ".xls".
  const std::size_t typeAt = static_cast<std::size_t>(kDocumentTypePosition - 1);
  const bool word = bytes->size() >= typeAt + 3 && (*bytes)[typeAt] == 0x64 && (*bytes)[typeAt + 1] == 0x6F &&
                    (*bytes)[typeAt + 2] == 0x63;
  const std::u8string stem = text.substr(0, text.size() - 4) + u8"_Repaired";
  const std::u8string extension = word ? u8".doc" : u8".xls";
  // Everything from the first signature byte to the end of the file is written; any failure is
  // ignored.
  WriteNewFileAtFreeName(context_.files, std::filesystem::path(stem), std::filesystem::path(extension),
                         std::span<const std::uint8_t>(&*found, static_cast<std::size_t>(bytes->end() - found)));
}

void DeleteRoutine::DeleteFolderTree(const std::filesystem::path& folder) {
  platform::RemoveTreeWithoutFollowing(context_.files, folder);
}

bool CompareFileBytes(const std::filesystem::path& path, const std::string& hexPattern, std::int32_t position) {
  // Positions are 1-based, so zero or below never matches.
  if (position <= 0) return false;
  // One item more than there are spaces: "4D 5A 90" reads 3 bytes, and an empty pattern still
  // reads 1.
  const auto items = static_cast<std::int32_t>(std::count(hexPattern.begin(), hexPattern.end(), ' ') + 1);
  // Read-only, shared with every other opener, as the file access class opens it.
  const platform::RawFileHandle handle = platform::OpenRawFile(path, 1, 4);
  if (handle == 0) return false;
  std::vector<std::uint8_t> block(static_cast<std::size_t>(items));
  const std::int64_t read =
      platform::RawFileReadAt(handle, static_cast<std::uint64_t>(position - 1), block.data(), block.size());
  platform::CloseRawFile(handle);
  // A short read gives fewer items than the pattern, so its text cannot match; a failed or empty
  // read answers false at once.
  if (read <= 0) return false;
  block.resize(static_cast<std::size_t>(read));
  std::string text;
  for (const std::uint8_t b : block) {
    char hex[4];
    // Two upper-case digits per byte joined by single spaces, so bytes 0x4d and 0x5a give "4D 5A";
    // a pattern in any other form never matches.
    std::snprintf(hex, sizeof hex, "%02X", b);
    if (!text.empty()) text += ' ';
    text += hex;
  }
  return text == hexPattern;
}

}  // namespace kestro::remedy
