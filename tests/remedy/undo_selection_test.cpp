// An undo file edited by someone else: only the keys and values the repair's
// steps touch are imported, everything else is reported and skipped, and a key
// removal never takes along what the pass did not make.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/memory_registry.hpp"
#include "remedy/reg_file.hpp"
#include "remedy/undo_selection.hpp"

namespace kestro::remedy {
namespace {

using platform::kRegOk;
using platform::MemoryRegistry;
using platform::RegistryRoot;
constexpr RegistryRoot HKCU = RegistryRoot::CurrentUser;
constexpr RegistryRoot HKLM = RegistryRoot::LocalMachine;

constexpr const char* kRun = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const char* kIfeo = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Image File Execution Options";
constexpr const char* kMinimal = "System\\CurrentControlSet\\Control\\SafeBoot\\Minimal";

RegFileValue Text(const std::string& name, const std::string& text) {
  return RegFileValue{name, false, platform::kRegSz, platform::TextData(text)};
}
RegFileValue Removal(const std::string& name) { return RegFileValue{name, true, platform::kRegNone, {}}; }

class UndoSelectionTest : public ::testing::Test {
 protected:
  UndoSelectionTest() {
    values_.userName = "user1";
    values_.computerName = "KESTRO-PC";
    values_.systemFolder = "C:\\WINDOWS\\system32\\";
    values_.siteAddress = "http://www.kestro-antivirus.example/";
  }

  UndoSelection Select(const std::vector<RegFileKey>& keys) {
    return SelectRepairUndo(registry_, keys, ResolveSteps(values_));
  }

  RepairValues values_;
  MemoryRegistry registry_;
};

TEST_F(UndoSelectionTest, ValuesAndKeysTheStepsDoNotTouchAreSkipped) {
  const std::vector<RegFileKey> file = {
      // Steps 27 and 43 delete these two values of the current user's Run key:
      // they come back. A new autostart value in the same key does not.
      {HKCU, kRun, false, {Text("ctfmon.exe", "C:\\ctfmon.exe"), Text("Serviceuser1", "x"), Text("Evil", "C:\\e.exe")}},
      // A key the steps never touch.
      {HKLM, "Software\\Classes\\exefile\\shell\\open\\command", false, {Text("", "evil.exe \"%1\"")}},
      // A key step 65 deletes comes back whole, whatever it held.
      {HKLM, std::string(kIfeo) + "\\msconfig.exe", false, {Text("Debugger", "worm.exe")}},
      // Another program's debugger key: not one of the steps' keys.
      {HKLM, std::string(kIfeo) + "\\notepad.exe", false, {Text("Debugger", "evil.exe")}},
      // A value the pass wrote and that did not exist before is deleted again.
      {HKLM, "Software\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon", false, {Removal("Shell")}},
      // The user name of another account is not this run's.
      {HKCU, kRun, false, {Text("Serviceuser2", "x")}},
  };
  const UndoSelection selection = Select(file);
  EXPECT_EQ(selection.skipped,
            (std::vector<std::string>{
                "HKEY_CURRENT_USER\\" + std::string(kRun) + " \"Evil\": the repair does not touch this value",
                "HKEY_LOCAL_MACHINE\\Software\\Classes\\exefile\\shell\\open\\command: the repair does not touch "
                "this key",
                "HKEY_LOCAL_MACHINE\\" + std::string(kIfeo) +
                    "\\notepad.exe: the repair does not touch this key",
                "HKEY_CURRENT_USER\\" + std::string(kRun) + " \"Serviceuser2\": the repair does not touch this value",
            }));
  ASSERT_EQ(selection.keys.size(), 3u);
  EXPECT_EQ(selection.keys[0].values.size(), 2u);
  EXPECT_EQ(selection.keys[1].path, std::string(kIfeo) + "\\msconfig.exe");
  EXPECT_TRUE(selection.keys[2].values[0].remove);

  // Only the selected part reaches the registry.
  const RegImport imported = ApplyRegFile(registry_, selection.keys);
  EXPECT_TRUE(imported.failures.empty());
  std::string text;
  EXPECT_EQ(registry_.ReadText(HKCU, kRun, "ctfmon.exe", text), kRegOk);
  EXPECT_NE(registry_.ReadText(HKCU, kRun, "Evil", text), kRegOk);
  EXPECT_FALSE(registry_.KeyExists(HKLM, std::string(kIfeo) + "\\notepad.exe"));
}

TEST_F(UndoSelectionTest, AKeyIsRemovedOnlyWhenEverythingInItIsWhatThePassMakes) {
  // What the pass made under a Safe Mode list that was missing: driver keys
  // with their (default) values.
  ASSERT_EQ(registry_.SetText(HKLM, std::string(kMinimal) + "\\dmboot.sys", "", "Driver"), kRegOk);
  ASSERT_EQ(registry_.SetText(HKLM, std::string(kMinimal) + "\\sr.sys", "", "FSFilter System Recovery"), kRegOk);
  const RegFileKey minimal{HKLM, kMinimal, true, {}};
  const RegFileKey made{HKLM, std::string(kMinimal) + "\\vga.sys", true, {}};
  UndoSelection selection = Select({minimal, made});
  EXPECT_TRUE(selection.skipped.empty());
  EXPECT_EQ(selection.keys.size(), 2u);

  // Something that appeared since (a value, a key) keeps the key where it is.
  ASSERT_EQ(registry_.SetText(HKLM, std::string(kMinimal) + "\\dmboot.sys", "Group", "Boot Bus Extender"), kRegOk);
  selection = Select({minimal});
  EXPECT_EQ(selection.skipped, (std::vector<std::string>{"[-HKEY_LOCAL_MACHINE\\" + std::string(kMinimal) + "]: kept, " +
                                                          kMinimal +
                                                          "\\dmboot.sys holds the value \"Group\", which the "
                                                          "repair does not write"}));
  ASSERT_EQ(registry_.DeleteValue(HKLM, std::string(kMinimal) + "\\dmboot.sys", "Group"), kRegOk);
  ASSERT_EQ(registry_.SetText(HKLM, std::string(kMinimal) + "\\netbt.sys", "", "Service"), kRegOk);
  selection = Select({minimal});
  EXPECT_EQ(selection.skipped, (std::vector<std::string>{"[-HKEY_LOCAL_MACHINE\\" + std::string(kMinimal) + "]: kept, " +
                                                          kMinimal + "\\netbt.sys is a key the repair does not make"}));

  // Removals of keys the pass never makes, of a key above the system's own
  // keys, and of a whole root are refused.
  ASSERT_EQ(registry_.SetText(HKLM, "SYSTEM\\CurrentControlSet\\Services\\Tcpip", "Start", "1"), kRegOk);
  selection = Select({{HKLM, "SYSTEM", true, {}},
                      {HKLM, std::string(kIfeo) + "\\msconfig.exe", true, {}},
                      {HKLM, "Software\\Evil", true, {}},
                      {HKLM, "", true, {}}});
  EXPECT_TRUE(selection.keys.empty());
  ASSERT_EQ(selection.skipped.size(), 4u);
  EXPECT_EQ(selection.skipped[0].rfind("[-HKEY_LOCAL_MACHINE\\SYSTEM]: kept, SYSTEM\\CurrentControlSet\\", 0), 0u)
      << selection.skipped[0];
  EXPECT_EQ(selection.skipped[1],
            "[-HKEY_LOCAL_MACHINE\\" + std::string(kIfeo) + "\\msconfig.exe]: the repair does not make this key");
  EXPECT_EQ(selection.skipped[2], "[-HKEY_LOCAL_MACHINE\\Software\\Evil]: the repair does not make this key");
  EXPECT_EQ(selection.skipped[3], "HKEY_LOCAL_MACHINE\\: a whole root is never changed");
  EXPECT_TRUE(registry_.KeyExists(HKLM, "SYSTEM\\CurrentControlSet\\Services\\Tcpip"));
}

}  // namespace
}  // namespace kestro::remedy
