/*
 * Chooses the update server address: the machine-wide registry text when it can be read and is not
 * empty, otherwise the address fixed at build time.
 */
#include "update/update_server.hpp"

#include "platform/registry.hpp"

#ifndef KESTRO_UPDATE_SERVER
#error "KESTRO_UPDATE_SERVER is set by the build"
#endif

namespace kestro::update {

std::string DefaultUpdateServer() {
  return KESTRO_UPDATE_SERVER;
}

UpdateServerChoice ConfiguredUpdateServer(platform::RegistryAccess& registry) {
  std::string text;
  if (registry.ReadText(platform::RegistryRoot::LocalMachine, platform::kProductKeyPath, kUpdateServerValue,
                        text) == platform::kRegOk &&
      !text.empty()) {
    // An empty value counts as unset, so the build default applies.
    return {text, true};
  }
  return {DefaultUpdateServer(), false};
}

}  // namespace kestro::update
