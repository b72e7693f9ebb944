// The update server address: the machine-wide registry value before the build's
// default; the user's own key is never read.
#include "update/update_server.hpp"

#include <gtest/gtest.h>

#include "platform/memory_registry.hpp"

namespace kestro::update {
namespace {

TEST(UpdateServer, TheMachineWideValueOverridesTheBuildDefault) {
  platform::MemoryRegistry registry;
  EXPECT_EQ(ConfiguredUpdateServer(registry).address, DefaultUpdateServer());
  EXPECT_FALSE(ConfiguredUpdateServer(registry).chosenByAdministrator);
  EXPECT_TRUE(DefaultUpdateServer().starts_with("https://"));

  registry.SetText(platform::RegistryRoot::LocalMachine, "Software\\KESTRO", "UpdateServer",
                   "http://127.0.0.1:8080/files/");
  EXPECT_EQ(ConfiguredUpdateServer(registry).address, "http://127.0.0.1:8080/files/");
  EXPECT_TRUE(ConfiguredUpdateServer(registry).chosenByAdministrator);

  // An empty text or a value of another type leaves the default.
  registry.SetText(platform::RegistryRoot::LocalMachine, "Software\\KESTRO", "UpdateServer", "");
  EXPECT_EQ(ConfiguredUpdateServer(registry).address, DefaultUpdateServer());
  registry.SetNumber(platform::RegistryRoot::LocalMachine, "Software\\KESTRO", "UpdateServer", 1);
  EXPECT_EQ(ConfiguredUpdateServer(registry).address, DefaultUpdateServer());
}

TEST(UpdateServer, TheUsersOwnValueIsIgnored) {
  // Any program of the user could write it; the elevated program must not follow it.
  platform::MemoryRegistry registry;
  registry.SetText(platform::RegistryRoot::CurrentUser, "Software\\KESTRO", "UpdateServer",
                   "http://attacker.example/files/");
  EXPECT_EQ(ConfiguredUpdateServer(registry).address, DefaultUpdateServer());
  EXPECT_FALSE(ConfiguredUpdateServer(registry).chosenByAdministrator);
}

}  // namespace
}  // namespace kestro::update
