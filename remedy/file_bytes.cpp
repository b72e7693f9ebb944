/*
 * Reads and writes whole files as byte vectors. ReadWholeFile reaches the file through a raw
 * platform handle, while ReadWholeFileChecked goes through a FileOps reader that can hold the file
 * to an expected identity and reports why it failed. Both readers refuse sizes outside 0 to
 * INT32_MAX and treat a short read as a failure. WriteNewFileAtFreeName creates a fresh file under
 * the first unused numbered name, and WriteWholeFile truncates a given path. Both writers try to
 * remove what they wrote when writing fails.
 */
#include "remedy/file_bytes.hpp"

#include "platform/file.hpp"

#include <fstream>
#include <limits>
#include <memory>
#include <string>

namespace kestro::remedy {

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& path) {
  // Through the raw file access, which opens regular files only.
  const platform::RawFileHandle handle = platform::OpenRawFile(path, 1, 4);
  // A handle of zero means the open failed, so the early return never reaches CloseRawFile.
  if (handle == 0) return std::nullopt;
  const std::int64_t size = platform::RawFileSize(handle);
  std::optional<std::vector<std::uint8_t>> bytes;
  if (size >= 0 && size <= std::numeric_limits<std::int32_t>::max()) {
    bytes.emplace(static_cast<std::size_t>(size));
    // A read that returns fewer bytes than the size drops the buffer, but the handle is still
    // closed below.
    if (platform::RawFileReadAt(handle, 0, bytes->data(), bytes->size()) != size) bytes.reset();
  }
  platform::CloseRawFile(handle);
  return bytes;
}

std::optional<std::vector<std::uint8_t>> ReadWholeFileChecked(platform::FileOps& files,
                                                              const std::filesystem::path& path,
                                                              const std::optional<platform::FileIdentity>& expected,
                                                              platform::FileError& error,
                                                              platform::FileIdentity* identity) {
  const std::unique_ptr<platform::FileReader> reader = files.OpenForReading(path, expected, error);
  if (!reader) return std::nullopt;
  if (identity != nullptr) *identity = reader->Identity();
  const std::int64_t size = reader->Identity().size;
  if (size < 0 || size > std::numeric_limits<std::int32_t>::max()) {
    error = platform::FileError::Other;
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  // The size comes from the identity taken when the file was opened, so a file that has shrunk
  // since then reads short and fails as Other.
  if (reader->ReadAt(0, bytes) != size) {
    error = platform::FileError::Other;
    return std::nullopt;
  }
  return bytes;
}

std::filesystem::path WriteNewFileAtFreeName(platform::FileOps& files, const std::filesystem::path& stem,
                                             const std::filesystem::path& extension,
                                             std::span<const std::uint8_t> bytes) {
  constexpr int kMaxCopies = 1000;
  for (int copy = 1; copy <= kMaxCopies; ++copy) {
    std::filesystem::path name = stem;
    // Copy 1 uses the bare stem. With stem "report" and extension ".bin", copy 2 gives "report
    // (2).bin".
    if (copy > 1) name += " (" + std::to_string(copy) + ")";
    name += extension;
    platform::FileError error = platform::FileError::None;
    std::unique_ptr<platform::NewFile> out = files.CreateNewFile(name, error);
    if (!out) {
      // Only Exists moves on to the next number. Any other create error ends the search with an
      // empty path.
      if (error == platform::FileError::Exists) continue;
      return {};
    }
    if (out->Write(bytes) != platform::FileError::None || out->Close() != platform::FileError::None) {
      // The writer is destroyed before RemoveFile is called on its name.
      out.reset();
      files.RemoveFile(name);
      return {};
    }
    return name;
  }
  return {};
}

bool WriteWholeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  bool ok;
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // The stream state is read after close, so it covers both write errors and errors on the final
    // flush.
    ok = static_cast<bool>(out);
  }
  if (!ok) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
  return ok;
}

}  // namespace kestro::remedy
