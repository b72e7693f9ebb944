/*
 * Checks a downloaded program before it is started and prepares the folder it runs from.
 * AuthenticodeProblem first parses the PE headers to see whether the file carries a certificate
 * table. Only then is WinVerifyTrust asked, with revocation checks on the whole chain and no UI.
 * So a file without a table passes here, and a file with one must verify. MakeInstallerFolder
 * hands folder protection to the platform layer and turns its verdict into text.
 */
#include "update/win32/installer_trust.hpp"

#include <windows.h>
#include <softpub.h>
#include <wintrust.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/file_ops.hpp"
#include "platform/private_folder.hpp"

namespace kestro::update::win32 {
namespace {

// The PE headers are read from this much of the file's head.
constexpr DWORD kHeadBytes = 64 * 1024;
// The index of the certificate (security) entry among the optional header's data directories.
constexpr std::uint32_t kSecurityDirectory = 4;

std::uint32_t Field(const std::vector<std::uint8_t>& bytes, std::size_t offset, std::size_t size) {
  std::uint32_t value = 0;
  // Reads 1 to 4 bytes as a little-endian value; for example, the bytes 0x0B 0x01 give 0x10B. The
  // caller checks the bounds first with has.
  for (std::size_t i = 0; i < size; ++i) value |= static_cast<std::uint32_t>(bytes[offset + i]) << (8 * i);
  return value;
}

// Whether the image's certificate table (data directory 4) is not empty. A
// file that is not a PE image carries no Authenticode signature.
bool CarriesAuthenticodeSignature(const std::filesystem::path& file) {
  // Reached without following a link in any component, as every file the
  // updater acts on.
  platform::FileError error = platform::FileError::None;
  const std::unique_ptr<platform::FileReader> reader = platform::NativeFileOps().OpenForReading(file, {}, error);
  if (!reader) return false;
  std::vector<std::uint8_t> head(kHeadBytes);
  const std::int64_t got = reader->ReadAt(0, head);
  if (got < 0) return false;
  head.resize(static_cast<std::size_t>(got));
  const auto has = [&](std::size_t offset, std::size_t size) {
    // Written as a subtraction so that offset + size cannot overflow.
    return offset <= head.size() && size <= head.size() - offset;
  };
  if (!has(0, 0x40) || head[0] != 'M' || head[1] != 'Z') return false;
  // The DOS header's field at 0x3C gives the offset where the PE header begins.
  const std::size_t pe = Field(head, 0x3C, 4);
  if (!has(pe, 24) || Field(head, pe, 4) != 0x00004550) return false;
  const std::size_t optional = pe + 24;
  if (!has(optional, 2)) return false;
  const std::uint32_t magic = Field(head, optional, 2);
  if (magic != 0x10B && magic != 0x20B) return false;
  // The data directory count sits 92 bytes into a PE32 optional header and 108 bytes into a PE32+
  // one. For a PE32+ header at 0x80, optional is 0x98, the count is at 0x104, and the certificate
  // entry is at 0x128 with its size at 0x12C.
  const std::size_t countAt = optional + (magic == 0x20B ? 108 : 92);
  const std::size_t directories = countAt + 4;
  // A count of 4 or fewer means the certificate entry does not exist.
  if (!has(countAt, 4) || Field(head, countAt, 4) <= kSecurityDirectory) return false;
  const std::size_t entry = directories + 8 * kSecurityDirectory;
  if (!has(entry, 8)) return false;
  // The entry's second field is the table's size; a nonzero size means a table is present.
  return Field(head, entry + 4, 4) != 0;
}

}  // namespace

std::string AuthenticodeProblem(const std::filesystem::path& file) {
  if (!CarriesAuthenticodeSignature(file)) return {};
  WINTRUST_FILE_INFO fileInfo{};
  fileInfo.cbStruct = sizeof fileInfo;
  fileInfo.pcwszFilePath = file.c_str();
  WINTRUST_DATA data{};
  data.cbStruct = sizeof data;
  data.dwUIChoice = WTD_UI_NONE;
  data.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
  data.dwUnionChoice = WTD_CHOICE_FILE;
  data.pFile = &fileInfo;
  data.dwStateAction = WTD_STATEACTION_VERIFY;
  GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
  const LONG status = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
  // The verify call leaves state open; this second call closes it whatever the status was.
  data.dwStateAction = WTD_STATEACTION_CLOSE;
  WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
  if (status == ERROR_SUCCESS) return {};
  char text[96];
  std::snprintf(text, sizeof text, "its Authenticode signature does not verify (0x%08lX)",
                static_cast<unsigned long>(status));
  return text;
}

std::string MakeInstallerFolder(const std::filesystem::path& folder) {
  const platform::FolderTrust trust = platform::MakeProtectedFolder(folder, platform::kAdministratorsOnlySddl);
  if (trust == platform::FolderTrust::Trusted) return {};
  return "the folder " + folder.filename().string() + " cannot be used: " +
         std::string(platform::FolderTrustText(trust));
}

}  // namespace kestro::update::win32
