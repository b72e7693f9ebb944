/*
 * Checks how SettingsStore loads the option values from a settings key into the AppContext, falls
 * back to defaults, saves, and applies switches. Load returns true only when the stored values are
 * used. A missing or non-numeric value among the first ten makes it write all eleven defaults in a
 * fixed order, while a missing USB Guard value alone is filled in by itself. Switch changes the
 * shown state at once, runs an immediate action for some options through OptionActions, and writes
 * only some options straight away. Save writes every option. The fake key records reads and
 * writes, so their order and count can be checked.
 */
#include "app/settings_store.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "tests/app/fake_settings_key.hpp"

namespace kestro::app {
namespace {

// The order in which a full write stores the options. It differs from the order the options are
// read in.
const std::vector<std::string> kWriteOrderNames = {"Auto",     "On Top",  "Hide App", "Process",
                                                   "Shell",    "Unclose", "FixReg",   "Sound",
                                                   "CleanAll", "Archive", "USB Guard"};

// The default states in AppContext::OptionStates order. They are compared as a whole after every
// reset.
std::array<bool, kOptionCount> Defaults() {
  return {true, true, false, true, true, false, false, false, true, true, true};
}

// Collects the side effects that Switch runs for options with an immediate effect, in call order.
struct Recorder : OptionActions {
  void SetTopmost(bool on) override { calls.push_back(on ? "topmost on" : "topmost off"); }
  void RegisterShellExtension(bool on) override { calls.push_back(on ? "register" : "unregister"); }
  void SetAutostart(bool on) override { calls.push_back(on ? "autostart on" : "autostart off"); }
  void SetUsbGuard(bool on) override { calls.push_back(on ? "guard on" : "guard off"); }
  std::vector<std::string> calls;
};

class SettingsStoreTest : public ::testing::Test {
 protected:
  // Stores the same number under every option's value name. A test thus starts from a complete,
  // valid key and then breaks one value.
  void StoreAll(std::uint32_t value) {
    for (const auto& info : kOptionTable) key.values[std::string(info.valueName)] = value;
  }
  test::FakeSettingsKey key;
  AppContext ctx;
  SettingsStore store{key, ctx};
};

TEST_F(SettingsStoreTest, FirstStartWritesTheDefaultsInOrderAndShowsThem) {
  // With an empty key, Load falls back: it returns false, writes every default in write order, and
  // shows them.
  EXPECT_FALSE(store.Load());
  EXPECT_EQ(key.writes, kWriteOrderNames);
  EXPECT_EQ(ctx.OptionStates, Defaults());
  for (const auto& info : kOptionTable) EXPECT_EQ(key.Number(std::string(info.valueName)), info.defaultOn ? 1u : 0u);
  // The flags follow the stored states: FixReg on, CleanAll off.
  EXPECT_TRUE(ctx.FixReg);
  EXPECT_FALSE(ctx.CleanAll);
}

TEST_F(SettingsStoreTest, OnlyExactlyOneIsOn) {
  StoreAll(1);
  // Only a stored 1 means on: 2, 0 and 0xFFFFFFFF all show as off. Every value is present and
  // numeric, so nothing is rewritten.
  key.values["Archive"] = std::uint32_t{2};
  key.values["Sound"] = std::uint32_t{0};
  key.values["Auto"] = std::uint32_t{0xFFFFFFFF};
  EXPECT_TRUE(store.Load());
  EXPECT_TRUE(key.writes.empty());
  EXPECT_FALSE(ctx.OptionOn(Option::Archive));  // a stored 2 shows off: archives are not scanned
  EXPECT_FALSE(ctx.OptionOn(Option::Sound));
  EXPECT_FALSE(ctx.OptionOn(Option::Auto));
  EXPECT_TRUE(ctx.OptionOn(Option::Process));
  EXPECT_TRUE(ctx.CleanAll);  // the stored CleanAll sets the flag the scan reads
  EXPECT_TRUE(ctx.FixReg);
}

TEST_F(SettingsStoreTest, OneMissingOrNonNumericValueResetsAllTen) {
  // Removing any one of these values, wherever it sits in the read order, triggers the same full
  // reset.
  for (const char* broken : {"Auto", "Process", "Archive"}) {
    StoreAll(0);
    key.values.erase(broken);
    key.writes.clear();
    EXPECT_FALSE(store.Load()) << broken;
    EXPECT_EQ(key.writes, kWriteOrderNames) << broken;
    EXPECT_EQ(ctx.OptionStates, Defaults()) << broken;
  }
  StoreAll(0);
  // A value stored as text counts as broken even when the text reads "1", so the whole set is
  // reset.
  key.values["Sound"] = std::string("1");  // text, not a number
  EXPECT_FALSE(store.Load());
  EXPECT_EQ(key.Number("Sound"), 1u);
  EXPECT_EQ(ctx.OptionStates, Defaults());
}

// An installation of an earlier version has the ten values but not the USB
// guard's: it takes its default alone and the user's choices stay.
TEST_F(SettingsStoreTest, TheLaterGuardOptionMissingTakesItsDefaultAlone) {
  StoreAll(0);
  // With only USB Guard missing, Load still returns true. Only that value is written, with its
  // default on, and the stored offs of the other options are kept.
  key.values.erase("USB Guard");
  EXPECT_TRUE(store.Load());
  EXPECT_EQ(key.writes, std::vector<std::string>{"USB Guard"});
  EXPECT_TRUE(ctx.OptionOn(Option::UsbGuard));
  EXPECT_FALSE(ctx.OptionOn(Option::Process));
  EXPECT_FALSE(ctx.OptionOn(Option::Auto));
  // Stored off, it stays off.
  key.values["USB Guard"] = std::uint32_t{0};
  key.writes.clear();
  EXPECT_TRUE(store.Load());
  EXPECT_TRUE(key.writes.empty());
  EXPECT_FALSE(ctx.OptionOn(Option::UsbGuard));
}

TEST_F(SettingsStoreTest, ReadingStopsAtTheFirstMissingValue) {
  StoreAll(1);
  key.values.erase("FixReg");  // index 1: only "Process" and "FixReg" are read before the fallback
  store.Load();
  // Reading stops at FixReg, the second value read, and the other kOptionCount reads come after
  // it. With 11 options the total is 13, so any more would mean reading went on past the gap.
  EXPECT_EQ(key.reads, 2 + kOptionCount);
}

TEST_F(SettingsStoreTest, AKeyThatCannotBeWrittenStillShowsTheDefaults) {
  // Every write fails, yet the defaults still reach the context.
  key.readOnly = true;
  store.Load();
  EXPECT_EQ(ctx.OptionStates, Defaults());
}

TEST_F(SettingsStoreTest, SaveWritesTheShownStatesInItsOrder) {
  StoreAll(1);
  store.Load();
  Recorder actions;
  // Switch changes the shown state, and Save writes the shown states. So the two offs are stored,
  // and Archive, left untouched, keeps its 1.
  store.Switch(Option::Sound, false, actions);
  store.Switch(Option::CleanAll, false, actions);
  key.writes.clear();
  store.Save();
  EXPECT_EQ(key.writes, kWriteOrderNames);
  EXPECT_EQ(key.Number("Sound"), 0u);
  EXPECT_EQ(key.Number("CleanAll"), 0u);
  EXPECT_EQ(key.Number("Archive"), 1u);
}

TEST_F(SettingsStoreTest, ImmediateActions) {
  StoreAll(1);
  store.Load();
  Recorder actions;
  key.writes.clear();

  store.Switch(Option::Process, false, actions);  // written at once
  EXPECT_EQ(key.writes, std::vector<std::string>{"Process"});
  EXPECT_EQ(key.Number("Process"), 0u);

  store.Switch(Option::Sound, false, actions);  // takes effect only once saved
  EXPECT_EQ(key.Number("Sound"), 1u);
  EXPECT_FALSE(ctx.OptionOn(Option::Sound));

  // Four options run an OptionActions call with their new state, in the order they are switched:
  // OnTop, Shell, Auto and UsbGuard.
  store.Switch(Option::OnTop, true, actions);
  store.Switch(Option::Shell, false, actions);
  store.Switch(Option::Shell, true, actions);
  store.Switch(Option::Auto, false, actions);
  store.Switch(Option::UsbGuard, false, actions);
  EXPECT_FALSE(ctx.OptionOn(Option::UsbGuard));
  EXPECT_EQ(actions.calls,
            (std::vector<std::string>{"topmost on", "unregister", "register", "autostart off", "guard off"}));

  // FixReg and CleanAll take effect by setting the context flags the scan reads, without writing
  // to the key.
  store.Switch(Option::FixReg, false, actions);
  store.Switch(Option::CleanAll, false, actions);
  EXPECT_FALSE(ctx.FixReg);
  EXPECT_FALSE(ctx.CleanAll);
  store.Switch(Option::CleanAll, true, actions);
  EXPECT_TRUE(ctx.CleanAll);
  // Of all these, "Process" and "USB Guard" are written at once.
  EXPECT_EQ(key.writes, (std::vector<std::string>{"Process", "USB Guard"}));
  EXPECT_EQ(key.Number("USB Guard"), 0u);
}

}  // namespace
}  // namespace kestro::app

#include "platform/memory_registry.hpp"

namespace kestro::app {
namespace {

using platform::RegistryRoot;

TEST(RegistrySettingsKey, NumbersTextsAndDeletionUnderTheProgramKey) {
  platform::MemoryRegistry registry;
  RegistrySettingsKey key(registry);
  // ReadNumber finds nothing until the key exists, and the first WriteNumber creates it.
  EXPECT_FALSE(key.ReadNumber("Auto").has_value());  // no key yet
  key.WriteNumber("Auto", 1);                         // creates the key
  EXPECT_EQ(key.ReadNumber("Auto"), std::optional<std::uint32_t>(1));
  // The value is stored as a number, so reading it as a string finds nothing.
  EXPECT_EQ(registry.GetString(RegistryRoot::CurrentUser, "Software\\KESTRO", "Auto"), std::nullopt);

  registry.SetText(RegistryRoot::CurrentUser, "Software\\KESTRO", "Sound", "1");
  EXPECT_FALSE(key.ReadNumber("Sound").has_value());  // text is not a number
  EXPECT_EQ(key.ReadText("Sound"), std::optional<std::string>("1"));
  EXPECT_FALSE(key.ReadText("Auto").has_value());

  // The first deletion removes the value, and the second, on an absent value, has no effect.
  key.DeleteValue("Auto");
  EXPECT_FALSE(key.ReadNumber("Auto").has_value());
  key.DeleteValue("Auto");  // already gone: nothing happens
}

TEST(RegistrySettingsKey, DeletingOnlyAutoResetsAllTenAtTheNextStart) {
  platform::MemoryRegistry registry;
  RegistrySettingsKey key(registry);
  {
    AppContext ctx;
    SettingsStore store(key, ctx);
    store.Load();
    // Every option is saved as on, so a later 0 shows that the reset happened.
    ctx.OptionStates.fill(true);
    store.Save();
  }
  key.DeleteValue("Auto");
  AppContext ctx;
  SettingsStore store(key, ctx);
  EXPECT_FALSE(store.Load());
  EXPECT_EQ(ctx.OptionStates, Defaults());
  // CleanAll was saved as 1 and now reads 0. Losing the Auto value alone made Load rewrite all the
  // values with their defaults.
  EXPECT_EQ(key.ReadNumber("CleanAll"), std::optional<std::uint32_t>(0));
}

}  // namespace
}  // namespace kestro::app
