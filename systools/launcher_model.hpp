// The launcher row of the tools page: the virtual keyboard and five system
// tools, each opened by the user's click with the program's own rights.
#pragma once

#include <array>

#include "platform/system_folders.hpp"

namespace kestro::systools {

inline constexpr const wchar_t* kSystemPolicyKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";

struct Launcher {
  const wchar_t* caption;
  const wchar_t* program;                  // nullptr: the virtual keyboard
  platform::SystemProgramFolder where;     // started by full path from this folder
  const wchar_t* folder;                   // start folder, nullptr for none
  std::array<const wchar_t*, 2> policies;  // current user's values under kSystemPolicyKey deleted first
};

// In the row's order (index 0 to 5).
inline constexpr std::array<Launcher, 6> kLaunchers = {{
    {L"Virtual Keyboard", nullptr, platform::SystemProgramFolder::System, nullptr, {nullptr, nullptr}},
    {L"&Command Promp", L"cmd.exe", platform::SystemProgramFolder::System, L"C:\\", {L"DisableCMD", nullptr}},
    {L"System Configuration", L"msconfig.exe", platform::SystemProgramFolder::System, L"C:\\", {nullptr, nullptr}},
    {L"Task Manager", L"taskmgr.exe", platform::SystemProgramFolder::System, L"C:\\", {L"DisableTaskmgr", nullptr}},
    {L"Registry Editor", L"regedit.exe", platform::SystemProgramFolder::Windows, nullptr,
     {L"DisableRegistryTools", L"DisableRegedit"}},
    {L"Disk Cleanup", L"cleanmgr.exe", platform::SystemProgramFolder::System, L"C:\\", {nullptr, nullptr}},
}};

}  // namespace kestro::systools
