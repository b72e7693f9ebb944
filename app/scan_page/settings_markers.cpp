/*
 * Writes and deletes the scan markers as number values of the settings key, and reads the process
 * guard's "Process" value anew each time it is asked.
 */
#include "app/scan_page/settings_markers.hpp"

#include <string>

namespace kestro::app {

void SettingsMarkers::SetMarker(std::string_view name, std::uint32_t value) {
  key_.WriteNumber(std::string(name), value);
}

void SettingsMarkers::DeleteMarker(std::string_view name) {
  key_.DeleteValue(std::string(name));
}

bool SettingsProcessGuard::IsOn() const {
  const auto value = key_.ReadNumber("Process");
  // Any nonzero number counts as on, so a stored 2 turns the guard on just as 1 does.
  return value.has_value() && *value != 0;
}

}  // namespace kestro::app
