#pragma once
// What a scan reads and leaves in the user's settings key: the scan markers
// ("MulaiScan", "VirusDetected") and the process guard setting ("Process"),
// both through the one settings key accessor.

#include <cstdint>
#include <string_view>

#include "app/settings_key.hpp"
#include "scan/process_scan.hpp"
#include "scan/scan_run.hpp"

namespace kestro::app {

class SettingsMarkers final : public scan::ScanMarkers {
 public:
  explicit SettingsMarkers(SettingsKey& key) : key_(key) {}
  void SetMarker(std::string_view name, std::uint32_t value) override;
  void DeleteMarker(std::string_view name) override;

 private:
  SettingsKey& key_;
};

// The REG_DWORD "Process", read each time it is asked, so that switching it off
// is seen by the next check. A missing value or key, a value of another type or
// one that cannot be read counts as off.
class SettingsProcessGuard final : public scan::ProcessGuardSetting {
 public:
  explicit SettingsProcessGuard(SettingsKey& key) : key_(key) {}
  bool IsOn() const override;

 private:
  SettingsKey& key_;
};

}  // namespace kestro::app
