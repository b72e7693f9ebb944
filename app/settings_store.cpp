/*
 * Keeps the options page's on/off states in step with the stored settings values. ReadAll fills
 * the in-memory states from the stored numbers. Load falls back to writing and then re-reading the
 * defaults. Save writes every shown state, and Switch runs an option's immediate action before
 * showing it. Every state change goes through Show, which also copies FixReg and CleanAll into the
 * flags the scan reads.
 */
#include "app/settings_store.hpp"

#include <vector>

namespace kestro::app {

// InfoOf indexes this table by the Option's numeric value, so the entries must stay in the enum's
// order. Only USB Guard sets defaultsAlone.
const std::array<OptionInfo, kOptionCount> kOptionTable = {{
    {Option::Process, "Process", true},
    {Option::FixReg, "FixReg", true},
    {Option::CleanAll, "CleanAll", false},
    {Option::Sound, "Sound", true},
    {Option::Archive, "Archive", true},
    {Option::OnTop, "On Top", false},
    {Option::Unclose, "Unclose", false},
    {Option::HideApp, "Hide App", false},
    {Option::Shell, "Shell", true},
    {Option::Auto, "Auto", true},
    {Option::UsbGuard, "USB Guard", true, true},
}};

// Lists each of the eleven options once. Load writes the defaults and Save writes the states in
// this order, not in table order.
const std::array<Option, kOptionCount> kOptionWriteOrder = {
    Option::Auto,   Option::OnTop, Option::HideApp,  Option::Process, Option::Shell,    Option::Unclose,
    Option::FixReg, Option::Sound, Option::CleanAll, Option::Archive, Option::UsbGuard,
};

const OptionInfo& InfoOf(Option option) { return kOptionTable[static_cast<std::size_t>(option)]; }

void SettingsStore::Show(Option option, bool on) {
  ctx_.OptionStates[static_cast<std::size_t>(option)] = on;
  if (option == Option::FixReg) ctx_.FixReg = on;
  if (option == Option::CleanAll) ctx_.CleanAll = on;
}

bool SettingsStore::ReadAll() {
  std::vector<const OptionInfo*> missing;
  for (const auto& info : kOptionTable) {
    const auto value = key_.ReadNumber(std::string(info.valueName));
    // A missing defaultsAlone value is only noted here. It is written after the loop, so a classic
    // value that fails later leaves nothing half written.
    if (!value && info.defaultsAlone) {
      missing.push_back(&info);
      continue;
    }
    if (!value) return false;
    // Only exactly 1 counts as on; 0, 2 or any other number shows off.
    Show(info.option, *value == 1);
  }
  for (const OptionInfo* info : missing) {
    // Reached only when every classic value was read, so the default goes in without disturbing
    // the stored choices.
    key_.WriteNumber(std::string(info->valueName), info->defaultOn ? 1u : 0u);
    Show(info->option, info->defaultOn);
  }
  return true;
}

bool SettingsStore::Load() {
  if (ReadAll()) return true;
  for (const Option option : kOptionWriteOrder) {
    key_.WriteNumber(std::string(InfoOf(option).valueName), InfoOf(option).defaultOn ? 1u : 0u);
  }
  // Read back, so that what is shown is what the registry now holds; a key that
  // cannot be written at all still shows the defaults.
  if (!ReadAll()) {
    for (const auto& info : kOptionTable) Show(info.option, info.defaultOn);
  }
  // Answers false whenever the defaults had to be written, even when the read-back succeeded.
  return false;
}

void SettingsStore::Save() {
  for (const Option option : kOptionWriteOrder) {
    key_.WriteNumber(std::string(InfoOf(option).valueName), ctx_.OptionOn(option) ? 1u : 0u);
  }
}

void SettingsStore::Switch(Option option, bool on, OptionActions& actions) {
  switch (option) {
    case Option::Process:
      key_.WriteNumber("Process", on ? 1u : 0u);
      break;
    case Option::OnTop:
      actions.SetTopmost(on);
      break;
    case Option::Shell:
      actions.RegisterShellExtension(on);
      break;
    case Option::Auto:
      actions.SetAutostart(on);
      break;
    case Option::UsbGuard:
      // Switched from the notification icon too, while the window may stay
      // open until the session ends: kept at once.
      key_.WriteNumber(std::string(InfoOf(option).valueName), on ? 1u : 0u);
      actions.SetUsbGuard(on);
      break;
    default:
      break;
  }
  Show(option, on);
}

}  // namespace kestro::app
