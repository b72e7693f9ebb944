// The scan's markers and the process guard setting, read and written through
// the one settings key accessor (over an in-memory registry).
#include "app/scan_page/settings_markers.hpp"

#include <gtest/gtest.h>

#include "platform/memory_registry.hpp"

namespace kestro::app {
namespace {

using platform::RegistryRoot;

// The guard reads the registry each time IsOn is called, so values written after it was built
// change its next answer; with no value present it is off.
TEST(SettingsProcessGuard, OnForAnyNumberButZeroOffWhenUnreadable) {
  platform::MemoryRegistry registry;
  RegistrySettingsKey key(registry);
  const SettingsProcessGuard guard(key);
  EXPECT_FALSE(guard.IsOn()) << "no key";
  // Any nonzero number counts as on, up to the largest 32-bit value 0xFFFFFFFF.
  for (const std::uint32_t value : {1u, 2u, 0xFFFFFFFFu}) {
    registry.SetNumber(RegistryRoot::CurrentUser, "Software\\KESTRO", "Process", value);
    EXPECT_TRUE(guard.IsOn()) << value;
  }
  // Switched off: the next read sees it.
  registry.SetNumber(RegistryRoot::CurrentUser, "Software\\KESTRO", "Process", 0);
  EXPECT_FALSE(guard.IsOn());
  // A text value under the same name reads as off, even when the text is "1".
  registry.SetText(RegistryRoot::CurrentUser, "Software\\KESTRO", "Process", "1");
  EXPECT_FALSE(guard.IsOn()) << "a text is not a number";
  registry.SetNumber(RegistryRoot::CurrentUser, "Software\\KESTRO", "Process", 1);
  // Reads under the user's KESTRO key now fail with access denied, so the number 1 written just
  // before cannot be seen and the guard falls back to off.
  registry.FailReadsUnder(RegistryRoot::CurrentUser, "Software\\KESTRO", platform::kRegAccessDenied);
  EXPECT_FALSE(guard.IsOn()) << "a value that cannot be read";
}

// Markers are written under the current user's Software\KESTRO key; the same name under the local
// machine root stays absent.
TEST(SettingsMarkers, SetAndDeleteUnderTheUsersKeyOnly) {
  platform::MemoryRegistry registry;
  RegistrySettingsKey key(registry);
  SettingsMarkers markers(key);
  markers.SetMarker("MulaiScan", 1);
  markers.SetMarker("VirusDetected", 3);
  std::uint32_t value = 0;
  ASSERT_EQ(registry.ReadNumber(RegistryRoot::CurrentUser, "Software\\KESTRO", "VirusDetected", value),
            platform::kRegOk);
  EXPECT_EQ(value, 3u);
  EXPECT_NE(registry.ReadNumber(RegistryRoot::LocalMachine, "Software\\KESTRO", "MulaiScan", value),
            platform::kRegOk)
      << "the machine's key is not the user's";
  // Deleting one marker leaves the other in place, as the read through the settings key accessor
  // at the end confirms.
  markers.DeleteMarker("MulaiScan");
  EXPECT_NE(registry.ReadNumber(RegistryRoot::CurrentUser, "Software\\KESTRO", "MulaiScan", value),
            platform::kRegOk);
  EXPECT_EQ(key.ReadNumber("VirusDetected"), std::optional<std::uint32_t>(3u));
}

}  // namespace
}  // namespace kestro::app
