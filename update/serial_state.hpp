#pragma once
// The highest publication serial this installation has accepted, kept in a
// small file beside the databases it belongs to (a folder only administrators
// can write), so an older signed publication is never installed again.

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "update/update_files.hpp"

namespace kestro::update {

inline constexpr std::string_view kSerialStateFileName = "update-serial.txt";

// 0 when the folder has no state yet (or it cannot be read as one).
std::uint64_t ReadHighestSerial(UpdateFiles& files, const std::filesystem::path& folder);

// Raises the recorded serial to `serial` (never lowers it), written under a
// temporary name and renamed. False when it could not be written.
bool RecordSerial(UpdateFiles& files, const std::filesystem::path& folder, std::uint64_t serial);

}  // namespace kestro::update
