#pragma once
// "Start automatically": the program is started at sign-in by the current
// user's Run key, with the switch that starts it hidden in the notification
// area without the splash's pauses. The value is written when the option is on
// (again when it names another copy of the program) and removed when it is off;
// the uninstaller removes it too.

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/registry.hpp"

namespace kestro::app {

inline constexpr const char* kRunKeyPath = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr const char* kRunValueName = "KESTRO Antivirus";
// The switch of the Run value's command line.
inline constexpr std::wstring_view kTraySwitch = L"/tray";

// The Run value's command line: the program's path in quotes, then the switch.
std::string RunCommand(const std::filesystem::path& program);

// Makes the Run value agree with the option. Answers false when the registry
// refused the change.
bool ApplyAutostart(platform::RegistryAccess& registry, bool on, const std::filesystem::path& program);

}  // namespace kestro::app
