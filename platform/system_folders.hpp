#pragma once
// Folders of the operating system itself, and the full paths of its programs.

#include <filesystem>

namespace kestro::platform {

// The Windows folder (GetWindowsDirectoryW, without a trailing separator);
// empty where there is none (POSIX) or when it cannot be read.
std::filesystem::path WindowsFolder();

// The system folder (GetSystemDirectoryW, "C:\Windows\System32"); empty where
// there is none (POSIX) or when it cannot be read.
std::filesystem::path SystemFolder();

enum class SystemProgramFolder {
  System,   // cmd.exe, taskmgr.exe, msconfig.exe, cleanmgr.exe
  Windows,  // explorer.exe, regedit.exe
};

// The full path of a program of the system: its folder followed by `name`.
// Programs the product starts are started by this path, so that a file of the
// same name in the current folder or earlier on the search path is never
// started in their place. Empty when the folder is unknown (then nothing
// should be started).
std::filesystem::path SystemProgram(SystemProgramFolder folder, const std::filesystem::path& name);

}  // namespace kestro::platform
