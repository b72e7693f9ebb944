#pragma once
// Windows: what the program update must pass besides its publisher signature,
// and where it is started from.

#include <filesystem>
#include <string>

namespace kestro::update::win32 {

// Empty when `file` carries no Authenticode signature (its PE certificate
// table is empty) or when WinVerifyTrust accepts the one it carries; otherwise
// why the file must not be started.
std::string AuthenticodeProblem(const std::filesystem::path& file);

// Creates `folder` (its parent must exist) as a protected folder for SYSTEM and
// Administrators only (platform::kAdministratorsOnlySddl), or gives an existing
// one that access list again, so that only administrators can write in it. A
// link, junction or file standing at the path is refused. Empty when the
// folder is ready, otherwise why not.
std::string MakeInstallerFolder(const std::filesystem::path& folder);

}  // namespace kestro::update::win32
