/*
 * Keeps the quarantine folder and the .vir containers in it. The code prepares and checks the
 * folder, turns a file into a container, and lists, restores and deletes containers. Quarantine
 * reads the file once, encodes those bytes with clsHuffman under a free container name, and
 * decodes the written container back, comparing it piece by piece. Only then does it hand the file
 * to DeleteRoutine with the identity it was read under. Restore decodes a container into a
 * destination folder and deletes the container only after success. Both operations first call
 * FolderTrusted, which tells the user through the context's messages when the folder is refused.
 */
#include "remedy/quarantine_store.hpp"

#include <algorithm>
#include <fstream>

#include "remedy/cls_huffman.hpp"
#include "remedy/delete_routine.hpp"
#include "remedy/file_bytes.hpp"
#include "platform/private_folder.hpp"

namespace kestro::remedy {
namespace {

// This caps the numbered names FreeContainerName tries, so a folder holding every number up to "
// (9999)" yields no name.
constexpr int kMaxCopies = 9999;

// Copies the UTF-8 code units one by one into a std::string, with no conversion.
std::string ToText(const std::u8string& text) { return std::string(text.begin(), text.end()); }

// Folds only ASCII capitals, which is all the ".vir" comparison needs. Other code units pass
// through unchanged.
char8_t Lower(char8_t c) { return (c >= u8'A' && c <= u8'Z') ? static_cast<char8_t>(c - u8'A' + u8'a') : c; }

bool EndsWithVir(const std::u8string& name) {
  // A name shorter than four code units cannot end in ".vir". For example, "vir" alone is refused.
  if (name.size() < 4) return false;
  const std::u8string tail = name.substr(name.size() - 4);
  return Lower(tail[0]) == u8'.' && Lower(tail[1]) == u8'v' && Lower(tail[2]) == u8'i' && Lower(tail[3]) == u8'r';
}

// A bare file name: no folder part, not "." or "..".
bool IsPlainName(const std::filesystem::path& name) {
  const std::u8string text = name.u8string();
  // The test name == name.filename() refuses any name with a folder part, such as "sub/x.vir".
  return !text.empty() && name == name.filename() && text != u8"." && text != u8"..";
}

std::string WithTrailingSeparator(const std::filesystem::path& folder) {
  std::string text = ToText(folder.u8string());
  const char separator = static_cast<char>(std::filesystem::path::preferred_separator);
  // Adds the native separator unless the text already ends in it or in '/'. An empty folder
  // becomes just the separator.
  if (text.empty() || (text.back() != separator && text.back() != '/')) text += separator;
  return text;
}

}  // namespace

std::filesystem::path NameWithoutVir(const std::filesystem::path& name) {
  const std::u8string text = name.u8string();
  if (!EndsWithVir(text)) return name;
  // Drops exactly the four code units of the suffix. For example, "a.exe.VIR" gives "a.exe".
  return std::filesystem::path(text.substr(0, text.size() - 4));
}

std::string FolderNoteText() {
  return "This folder is the quarantine of KESTRO Antivirus.\r\n"
         "Each .vir file in it is a file found to be malicious, compressed into a container\r\n"
         "that cannot run. Restore or delete the files from the program's Quarantine List.\r\n"
         "This folder and its files are owned and managed by KESTRO Antivirus; please do not\r\n"
         "change them by hand.\r\n";
}

QuarantineStore::QuarantineStore(std::filesystem::path folder, RemedyContext& context, const log::ScanLog* log)
    : folder_(std::move(folder)), context_(context), log_(log) {}

void QuarantineStore::Log(const std::string& line) const {
  if (log_ != nullptr) log_->WriteLine(line);
}

bool QuarantineStore::PrepareFolder() {
  platform::FileOps& files = context_.files;
  // This is taken before anything is created, because it later decides whether the note is
  // written.
  const bool existed = files.Exists(folder_);
  if (!existed) {
    // The folders above belong to the system or the user; only the quarantine
    // folder itself is made protected.
    std::error_code ec;
    // An error here is only kept in ec. The trust check below decides the result.
    if (folder_.has_parent_path()) std::filesystem::create_directories(folder_.parent_path(), ec);
  }
  // A folder made by an earlier version may still carry rights inherited from
  // the drive root: one whose owner may be trusted gets the protected ones again.
  const platform::FolderTrust made = platform::MakeProtectedFolder(folder_);
  // The note goes only into a folder made just now and found trusted. An existing folder never
  // gets a note added.
  if (!existed && made == platform::FolderTrust::Trusted) {
    platform::FileError error = platform::FileError::None;
    // A new file: the note is never written through anything already there.
    if (auto note = files.CreateNewFile(folder_ / std::filesystem::path(kNoteFileName), error)) {
      const std::string text = FolderNoteText();
      // The results of Write and Close are not checked, so a note that fails to write does not
      // fail the preparation.
      note->Write(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
      note->Close();
    }
  }
  // Trust is checked again after creation. The hidden and system attributes are set only on a
  // folder that passes.
  if (!FolderTrusted()) return false;
  files.SetHiddenSystemAttributes(folder_);
  return true;
}

bool QuarantineStore::FolderTrusted() {
  const platform::FolderTrust trust = platform::CheckProtectedFolder(folder_);
  if (trust == platform::FolderTrust::Trusted) return true;
  context_.messages.ShowMessage(context_.programTitle,
                                "The quarantine folder \"" + ToText(folder_.u8string()) + "\" cannot be used: " +
                                    std::string(platform::FolderTrustText(trust)) + ".",
                                platform::MessageIcon::Critical);
  return false;
}

bool QuarantineStore::IsContainerName(const std::filesystem::path& name) const {
  return IsPlainName(name) && EndsWithVir(name.u8string());
}

std::optional<std::filesystem::path> QuarantineStore::FreeContainerName(const std::filesystem::path& fileName) {
  const std::u8string name = fileName.filename().u8string();
  // A path ending in a separator has an empty filename, and it gets no container name.
  if (name.empty()) return std::nullopt;
  const std::size_t dot = name.rfind(u8'.');
  // A leading dot does not start an extension. ".profile" keeps its whole name as the stem, giving
  // ".profile (2).vir" for copy 2.
  const bool hasExtension = dot != std::u8string::npos && dot != 0;
  const std::u8string stem = hasExtension ? name.substr(0, dot) : name;
  const std::u8string extension = hasExtension ? name.substr(dot) : std::u8string();
  for (int copy = 1; copy <= kMaxCopies; ++copy) {
    std::u8string candidate = stem;
    if (copy > 1) {
      const std::string number = " (" + std::to_string(copy) + ")";
      candidate += std::u8string(number.begin(), number.end());
    }
    // The last dot splits the name. "archive.tar.gz" has stem "archive.tar", so copy 2 is
    // "archive.tar (2).gz.vir".
    candidate += extension + u8".vir";
    const std::filesystem::path path(candidate);
    if (!context_.files.Exists(folder_ / path)) return path;
  }
  return std::nullopt;
}

QuarantineResult QuarantineStore::Quarantine(const std::filesystem::path& file,
                                             const std::optional<platform::FileIdentity>& expected) {
  QuarantineResult result;
  // This is checked before anything is read, so a refused folder leaves the file untouched.
  if (!FolderTrusted()) {
    result.status = QuarantineStatus::FolderRefused;
    return result;
  }
  // Read once, through a handle that reached the file without links; the
  // container is made from these bytes, and only the file they came from goes.
  platform::FileError readError = platform::FileError::None;
  // The read fills this in, and DeleteRoutine later receives it, so the delete targets the file
  // these bytes came from.
  platform::FileIdentity identity;
  const auto original = ReadWholeFileChecked(context_.files, file, expected, readError, &identity);
  if (!original) {
    if (readError == platform::FileError::Changed) {
      context_.messages.ShowMessage(context_.programTitle, kChangedSinceScanText, platform::MessageIcon::Exclamation);
      result.status = QuarantineStatus::Changed;
    } else if (readError == platform::FileError::NotFound || !context_.files.IsFile(file)) {
      context_.messages.ShowMessage(context_.programTitle, kQuarantineErrorText, platform::MessageIcon::Exclamation);
      result.status = QuarantineStatus::SourceMissing;
    } else {
      context_.messages.ShowMessage(context_.programTitle, kQuarantineErrorText, platform::MessageIcon::Exclamation);
      result.status = QuarantineStatus::EncodeFailed;
    }
    return result;
  }
  const auto name = FreeContainerName(file);
  if (!name) {
    result.status = QuarantineStatus::NoFreeName;
    return result;
  }
  const std::filesystem::path container = folder_ / *name;
  clsHuffman huffman(context_);
  // The container is encoded from the bytes already held in memory, so the file is not read a
  // second time.
  if (!huffman.EncodeBytesInto(*original, container).ok()) {
    result.status = QuarantineStatus::EncodeFailed;
    return result;
  }
  // The container path is set before verification, and it is cleared again if verification fails.
  result.container = container;
  // The file goes only when its container gives back exactly its bytes; the
  // decoded pieces are compared as they come, never held whole.
  const auto stored = ReadWholeFile(container);
  // The container is read back from disk, so the check covers what was actually stored. A failed
  // read counts as unsound.
  bool sound = static_cast<bool>(stored);
  if (sound) {
    std::size_t compared = 0;
    const ChunkSink compare = [&](std::span<const std::uint8_t> piece) {
      // After the first mismatch, later pieces are ignored and compared stops growing.
      if (!sound) return;
      // The size test comes first, so std::equal never reads past the original. With 100 bytes and
      // 90 already compared, a 20-byte piece fails at once.
      sound = piece.size() <= original->size() - compared &&
              std::equal(piece.begin(), piece.end(), original->begin() + static_cast<std::ptrdiff_t>(compared));
      compared += piece.size();
    };
    try {
      DecodeContainerTo(*stored, compare);
      // Matching every piece is not enough. A decode that ends early leaves compared short of the
      // size and fails here.
      sound = sound && compared == original->size();
    } catch (const HuffmanError&) {
      sound = false;
    } catch (const std::bad_alloc&) {
      sound = false;
    }
  }
  if (!sound) {
    // The unsound container is removed and the original file is left where it was.
    context_.files.RemoveFile(container);
    result.container.clear();
    result.status = QuarantineStatus::VerifyFailed;
    return result;
  }
  // On failure the container stays, and result.container still names it.
  if (!DeleteRoutine(context_).Delete(file, identity)) {
    result.status = QuarantineStatus::DeleteFailed;
    return result;
  }
  Log(log::ColumnLine("* Quarantine", ToText(file.u8string())));
  result.status = QuarantineStatus::Quarantined;
  return result;
}

std::vector<std::filesystem::path> QuarantineStore::List() {
  std::vector<std::filesystem::path> names;
  for (const platform::FolderEntry& entry : context_.files.ListFolder(folder_)) {
    // Only entries of kind File are listed. A folder with a .vir name is left out.
    if (entry.kind != platform::EntryKind::File) continue;
    const std::filesystem::path name = entry.path.filename();
    if (IsContainerName(name)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

RestoreResult QuarantineStore::Restore(const std::filesystem::path& name,
                                       const std::filesystem::path& destinationFolder, bool overwrite) {
  RestoreResult result;
  platform::FileOps& files = context_.files;
  const auto warn = [&](const std::string& text, platform::MessageIcon icon) {
    context_.messages.ShowMessage(context_.programTitle, text, icon);
  };
  // The name is checked before the folder, so a name with a folder part is never joined onto
  // folder_.
  if (!IsContainerName(name)) {
    warn(kNotSelectedText, platform::MessageIcon::Exclamation);
    result.status = RestoreStatus::NotFound;
    return result;
  }
  // A container in a folder that others could have changed is not restored.
  if (!FolderTrusted()) {
    result.status = RestoreStatus::FolderRefused;
    return result;
  }
  const std::filesystem::path plain = NameWithoutVir(name);
  const std::filesystem::path target = destinationFolder / plain;
  const std::string targetText = ToText(target.u8string());
  // This is shared by the early check and by a Write failure with Exists, so both show the same
  // text and status.
  const auto refuseExisting = [&] {
    warn("The file \"" + targetText + "\" already exists. It was not replaced; the quarantined file is kept.",
         platform::MessageIcon::Exclamation);
    result.status = RestoreStatus::DestinationExists;
    return result;
  };
  // Without overwrite, an existing target is refused here. If a file appears later, the decoder's
  // Exists error leads to the same refusal.
  if (!overwrite && files.Exists(target)) return refuseExisting();

  // This is taken before decoding, so a failure can be reported as NotFound when there was no
  // container, or as SealInvalid when it did not decode.
  const bool containerThere = files.IsFile(folder_ / name);
  const FileOutcome decoded = clsHuffman(context_).DecodeFileInto(folder_ / name, target, overwrite);
  switch (decoded.failure) {
    case FileFailure::None:
      break;
    case FileFailure::Source:
    case FileFailure::Empty:
    case FileFailure::Data:
      warn(kSealInvalidText, platform::MessageIcon::None);
      result.status = containerThere ? RestoreStatus::SealInvalid : RestoreStatus::NotFound;
      return result;
    case FileFailure::Write:
      if (decoded.writeError == platform::FileError::Exists) return refuseExisting();
      warn("The file could not be restored to \"" + targetText + "\": " +
               std::string(platform::FileErrorText(decoded.writeError)) + ". The quarantined file is kept.",
           platform::MessageIcon::Exclamation);
      result.status = RestoreStatus::WriteFailed;
      result.writeError = decoded.writeError;
      return result;
  }
  // The log receives the plain name and the destination folder with a trailing separator.
  Log(log::RestoreLine(ToText(plain.u8string()), WithTrailingSeparator(destinationFolder)));
  // The container is deleted only after a successful decode, and the result of that delete does
  // not change the status.
  DeleteRoutine(context_).Delete(folder_ / name);
  result.status = RestoreStatus::Restored;
  result.restored = target;
  return result;
}

bool QuarantineStore::DeleteContainer(const std::filesystem::path& name) {
  if (!IsContainerName(name) || !context_.files.IsFile(folder_ / name)) {
    context_.messages.ShowMessage(context_.programTitle, kNotSelectedCleanText, platform::MessageIcon::Exclamation);
    return false;
  }
  // The line is logged before the delete, so it appears even when the delete then fails.
  Log(log::ColumnLine("* Clean", ToText(name.u8string())));
  return DeleteRoutine(context_).Delete(folder_ / name);
}

int QuarantineStore::DeleteAllContainers() {
  int deleted = 0;
  DeleteRoutine routine(context_);
  // Only names returned by List are deleted. A delete that fails is simply not counted.
  for (const std::filesystem::path& name : List()) {
    if (routine.Delete(folder_ / name)) ++deleted;
  }
  return deleted;
}

}  // namespace kestro::remedy
