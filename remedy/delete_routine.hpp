#pragma once
// The one way the program removes files and folders: end processes running
// the file, rescue an Office document a worm has hidden inside an executable,
// then delete, and tell the user when that fails. The file is reached without
// following a link in its path and is deleted only while it is still the file
// that was checked (its identity from the scan, or from this call); a file that
// changed since the scan is left alone and the user is asked to scan again. The
// folder-tree delete cleans the archive extraction folder without ever leaving
// the tree through a link.

#include <filesystem>
#include <optional>
#include <string>

#include "remedy/remedy_context.hpp"

namespace kestro::remedy {

inline constexpr const char* kUnableToDeleteText =
    "Unable to delete this file !\r\nMaybe this file is running in system process.";
inline constexpr const char* kChangedSinceScanText =
    "This file has changed since it was scanned !\r\nNothing was done to it. Please scan it again.";

class DeleteRoutine {
 public:
  explicit DeleteRoutine(RemedyContext& context) : context_(context) {}

  // True when the file existed and is gone afterwards. When it still exists the
  // user gets the two-line message and the answer is false; a path that names
  // no file, or names a folder (which stays), answers false silently. With
  // `expected` (the identity recorded when the file was checked), a path that
  // now names another file or goes through a link gets kChangedSinceScanText
  // and nothing is done.
  bool Delete(const std::filesystem::path& path,
              const std::optional<platform::FileIdentity>& expected = std::nullopt);

  // Ends every process running this very file (see platform/processes.hpp).
  int EndProcessesRunning(const std::filesystem::path& path);

  // For a path ending in lower-case "exe" that holds the legacy Office document
  // signature: writes the bytes from its first occurrence to the end into
  // <path without ".exe">_Repaired.doc (or .xls), a new file: when that name is
  // taken (a link included) the next free one, "<name>_Repaired (2).doc", ...
  // The bytes are read from the file of identity `identity`. Never reports errors.
  void RepairHiddenDocument(const std::filesystem::path& path, const platform::FileIdentity& identity);

  // Removes the folder and everything below it. Links, junctions and other
  // reparse points are removed themselves, never followed. Errors are skipped.
  void DeleteFolderTree(const std::filesystem::path& folder);

 private:
  RemedyContext& context_;
};

// Reads as many bytes as the pattern has space-separated items at the 1-based
// position and compares their "XX XX" upper-case text with the pattern exactly.
bool CompareFileBytes(const std::filesystem::path& path, const std::string& hexPattern, std::int32_t position);

// The legacy Office document (OLE2 compound file) signature.
inline constexpr std::uint8_t kDocumentSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
// 1-based position of the probe that tells a Word document from a workbook.
inline constexpr std::int32_t kDocumentTypePosition = 330774;

}  // namespace kestro::remedy
