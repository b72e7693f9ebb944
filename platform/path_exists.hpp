#pragma once
// Whether a Windows path names an existing file or folder, as PathFileExistsW
// answers it. Shortcut targets are Windows paths; on a system that is not
// Windows their existence cannot be judged, and the answer says so.

#include <string_view>

namespace kestro::platform {

enum class PathExistence {
  Exists,
  Missing,
  Unknown,  // the path cannot be judged on this system
};

// A path that names a network location or a device instead of a file on a
// local disk: two leading separators of either kind ("\\server\share",
// "//server", "\\?\UNC\", "\\.\", "\\?\") or the NT form "\??\", leading
// blanks ignored. Asking whether such a path exists would connect to another
// host (with the asking account's credentials) or open a device, so the
// product never asks.
bool IsNetworkOrDevicePath(std::string_view windowsPath);

// `windowsPath` is UTF-8 text. A network or device path is Unknown without any
// access; on Windows so is a path on a network drive (a mapped drive letter).
PathExistence WindowsPathExists(std::string_view windowsPath);

}  // namespace kestro::platform
