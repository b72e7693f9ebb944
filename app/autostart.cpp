/*
 * Keeps the current user's Run value in step with the autostart option: RunCommand builds the
 * quoted program path plus the tray switch, and ApplyAutostart deletes the value, leaves it as it
 * is or rewrites it.
 */
#include "app/autostart.hpp"

#include "io/utf8_text.hpp"

namespace kestro::app {

std::string RunCommand(const std::filesystem::path& program) {
  std::string command = "\"" + io::PathUtf8(program) + "\" ";
  for (const wchar_t c : kTraySwitch) command.push_back(static_cast<char>(c));
  return command;
}

bool ApplyAutostart(platform::RegistryAccess& registry, bool on, const std::filesystem::path& program) {
  using platform::RegistryRoot;
  if (!on) {
    const long result = registry.DeleteValue(RegistryRoot::CurrentUser, kRunKeyPath, kRunValueName);
    // A value that is already absent counts as success, so switching the option off twice still
    // answers true.
    return result == platform::kRegOk || result == platform::kRegNotFound;
  }
  const std::string command = RunCommand(program);
  std::string current;
  if (registry.ReadText(RegistryRoot::CurrentUser, kRunKeyPath, kRunValueName, current) == platform::kRegOk &&
      current == command) {
    return true;
  }
  return registry.SetText(RegistryRoot::CurrentUser, kRunKeyPath, kRunValueName, command) == platform::kRegOk;
}

}  // namespace kestro::app
