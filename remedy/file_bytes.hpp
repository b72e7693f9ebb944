#pragma once
// Whole-file reads and writes for the container files (a file written piece by
// piece that takes its final name only once complete is platform/staged_file.hpp).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "platform/file_ops.hpp"

namespace kestro::remedy {

// The whole file, or nothing when it cannot be read, is not a regular file or
// is 2 GiB or larger.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& path);

// The whole regular file, read through a handle opened without following links
// (platform::FileOps::OpenForReading): with `expected`, only while it is still
// the file of that identity (error Changed otherwise). Nothing, with `error`
// set, when it cannot be read or is 2 GiB or larger. `identity`, when given,
// receives the identity of the file read.
std::optional<std::vector<std::uint8_t>> ReadWholeFileChecked(platform::FileOps& files,
                                                              const std::filesystem::path& path,
                                                              const std::optional<platform::FileIdentity>& expected,
                                                              platform::FileError& error,
                                                              platform::FileIdentity* identity = nullptr);

// Writes the bytes into a new file named stem + extension, or when that name is
// taken (by anything, a link included) stem + " (2)" + extension, " (3)", ...:
// an existing file is never opened or replaced. The name written, or empty when
// none could be (a failed write leaves nothing behind).
std::filesystem::path WriteNewFileAtFreeName(platform::FileOps& files, const std::filesystem::path& stem,
                                             const std::filesystem::path& extension,
                                             std::span<const std::uint8_t> bytes);

// Creates or truncates the file and writes the bytes; on failure removes what
// was written and answers false.
bool WriteWholeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

}  // namespace kestro::remedy
