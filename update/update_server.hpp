#pragma once
// The update server in effect: the folder address that holds update.txt.

#include <string>

namespace kestro::platform {
class RegistryAccess;
}

namespace kestro::update {

inline constexpr const char* kUpdateServerValue = "UpdateServer";

// The address this build was configured with (CMake cache value
// KESTRO_UPDATE_SERVER, always https://).
std::string DefaultUpdateServer();

struct UpdateServerChoice {
  std::string address;                 // UTF-8
  bool chosenByAdministrator = false;  // from the machine-wide setting, not the build
};

// The REG_SZ "UpdateServer" under HKEY_LOCAL_MACHINE "Software\KESTRO" when it
// holds a text (only administrators can set it), else DefaultUpdateServer().
// The user's own key is not read: any program of the user could write there.
UpdateServerChoice ConfiguredUpdateServer(platform::RegistryAccess& registry);

}  // namespace kestro::update
