/*
 * Checks the USB drive guard and the texts around it. The guard compares successive snapshots of
 * the present drive letters. It asks a callback whether each newly seen drive is removable, and it
 * queues the removable ones until no scan is running. The first Observe only sets the baseline,
 * and the guard keeps the last snapshot between calls, so a drive counts as arriving only after a
 * snapshot without it. Next(scanRunning) then takes the oldest waiting drive. The file also checks
 * the balloon texts and the sign-in Run value.
 */
#include "app/drive_guard.hpp"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "app/autostart.hpp"
#include "platform/memory_registry.hpp"

namespace kestro::app {
namespace {

// Builds the bit set for a string of letters by OR-ing each letter's bit. A repeated letter
// changes nothing.
DriveLetters Letters(std::wstring_view letters) {
  DriveLetters set = 0;
  for (const wchar_t letter : letters) set |= LetterBit(letter);
  return set;
}

class DriveGuardTest : public ::testing::Test {
 protected:
  std::set<wchar_t> removable{L'E', L'F', L'G'};
  std::vector<wchar_t> asked;
  // The callback records every letter it is asked about and answers "removable" only for E, F and
  // G. This lets tests see which drives were checked and how often.
  DriveGuard guard{[this](wchar_t letter) {
    asked.push_back(letter);
    return removable.count(letter) > 0;
  }};
};

TEST_F(DriveGuardTest, DrivesPresentAtStartAreNotArrivals) {
  // The first snapshot is only a baseline. E is removable but present from the start, so it is
  // neither queued nor even asked about.
  EXPECT_EQ(guard.Observe(Letters(L"CE")), 0u);
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(guard.Next(false), std::nullopt);
  EXPECT_EQ(guard.Observe(Letters(L"CE")), 0u);
  EXPECT_EQ(guard.Next(false), std::nullopt);
}

TEST_F(DriveGuardTest, ARemovableArrivalIsCheckedOncePerArrival) {
  guard.Observe(Letters(L"C"));
  // Both new letters are asked about, but only E is removable, so only its bit is returned and
  // queued.
  EXPECT_EQ(guard.Observe(Letters(L"CDE")), Letters(L"E"));  // D: is not removable
  EXPECT_EQ(asked, (std::vector<wchar_t>{L'D', L'E'}));
  // The device message and the next poll see the same drive: one check.
  EXPECT_EQ(guard.Observe(Letters(L"CDE")), 0u);
  EXPECT_EQ(guard.Next(false), std::optional<wchar_t>(L'E'));
  EXPECT_EQ(guard.Next(false), std::nullopt);
  EXPECT_EQ(guard.Observe(Letters(L"CDE")), 0u);
  EXPECT_EQ(guard.Next(false), std::nullopt);
  // Pulled out and plugged in again: a new arrival, checked again.
  guard.Observe(Letters(L"CD"));
  // The snapshot before this one lacked E, so E counts as a new arrival again and is asked about
  // and queued once more.
  EXPECT_EQ(guard.Observe(Letters(L"CDE")), Letters(L"E"));
  EXPECT_EQ(guard.Next(false), std::optional<wchar_t>(L'E'));
}

TEST_F(DriveGuardTest, ARunningScanIsNotInterruptedTheDrivesWaitInOrder) {
  guard.Observe(Letters(L"C"));
  guard.Observe(Letters(L"CF"));
  guard.Observe(Letters(L"CFE"));
  // F arrived before E, so F waits first. Next(true) hands out nothing while a scan runs, but it
  // keeps both drives waiting.
  EXPECT_EQ(guard.QueueSize(), 2u);
  EXPECT_EQ(guard.Next(true), std::nullopt);  // a scan runs: they wait
  EXPECT_TRUE(guard.Waiting(L'F'));
  EXPECT_EQ(guard.Next(false), std::optional<wchar_t>(L'F'));
  EXPECT_EQ(guard.Next(true), std::nullopt);
  EXPECT_EQ(guard.Next(false), std::optional<wchar_t>(L'E'));
  EXPECT_EQ(guard.Next(false), std::nullopt);
}

TEST_F(DriveGuardTest, ADriveRemovedBeforeItsTurnLeavesTheQueue) {
  guard.Observe(Letters(L"C"));
  guard.Observe(Letters(L"CEF"));
  // E disappears from the snapshot before its turn, so it leaves the queue and only F remains.
  guard.Observe(Letters(L"CF"));
  EXPECT_FALSE(guard.Waiting(L'E'));
  EXPECT_EQ(guard.Next(false), std::optional<wchar_t>(L'F'));
  EXPECT_EQ(guard.Next(false), std::nullopt);
}

TEST_F(DriveGuardTest, OffNotesArrivalsWithoutQueueingThem) {
  guard.Observe(Letters(L"C"));
  guard.Observe(Letters(L"CE"));
  // Turning the guard off empties the queue, but the guard still tracks present drives. F is
  // recorded while the guard is off, so turning it back on does not treat F as an arrival. Only G,
  // arriving afterwards, is returned.
  guard.SetEnabled(false);
  EXPECT_EQ(guard.QueueSize(), 0u);  // what waited is dropped
  EXPECT_EQ(guard.Observe(Letters(L"CEF")), 0u);
  guard.SetEnabled(true);
  // F: arrived while the guard was off: switching it on does not check it.
  EXPECT_EQ(guard.Observe(Letters(L"CEF")), 0u);
  EXPECT_EQ(guard.Next(false), std::nullopt);
  EXPECT_EQ(guard.Observe(Letters(L"CEFG")), Letters(L"G"));
}

TEST(DriveGuardTexts, Balloons) {
  EXPECT_EQ(DriveRoot(L'E'), L"E:\\");
  EXPECT_EQ(CheckingDriveText(L'E'), L"Checking USB drive E: ...");
  // The count picks singular or plural. With the stopped flag set, zero threats is reported as
  // stopped, never as clean, and a nonzero count adds "so far".
  EXPECT_EQ(DriveResultText(L'E', 0, false), L"E: is clean");
  EXPECT_EQ(DriveResultText(L'E', 1, false), L"1 threat found on E:");
  EXPECT_EQ(DriveResultText(L'E', 2, false), L"2 threats found on E:");
  // A stopped check never calls the drive clean.
  EXPECT_EQ(DriveResultText(L'E', 0, true), L"The check of E: was stopped");
  EXPECT_EQ(DriveResultText(L'F', 3, true), L"The check of F: was stopped: 3 threats found so far");
  EXPECT_EQ(ScanResultText(L"C:\\data\\", 0, false), L"Scan of C:\\data\\ finished: no threats found");
  EXPECT_EQ(ScanResultText(L"C:\\data\\", 2, false), L"Scan of C:\\data\\ finished: 2 threats found");
  EXPECT_EQ(ScanResultText(L"C:\\data\\", 0, true), L"Scan of C:\\data\\ stopped: no threats found so far");
  EXPECT_EQ(HiddenFilesText(), L"Files hidden by a worm: click here to restore them.");
  // RestoreResultText takes the changes made and the changes that failed. The failed part is added
  // only for a nonzero failure count.
  EXPECT_EQ(RestoreResultText(L'E', 3, 0), L"Hidden files on E: restored (3 changes)");
  EXPECT_EQ(RestoreResultText(L'E', 1, 2),
            L"Hidden files on E: restored (1 change); 2 changes could not be made, see the log");
}

TEST(Autostart, TheRunValueFollowsTheOption) {
  using platform::RegistryRoot;
  platform::MemoryRegistry registry;
  const std::filesystem::path program = "C:/Program Files/KESTRO/KESTRO Antivirus.exe";
  // The Run command quotes the program path, which holds spaces, and appends /tray. The
  // command-line tests map /tray to a hidden start, and a second copy ends quietly on it.
  const std::string command = RunCommand(program);
  EXPECT_EQ(command.front(), '"');
  EXPECT_NE(command.find("KESTRO Antivirus.exe\" /tray"), std::string::npos) << command;

  EXPECT_TRUE(ApplyAutostart(registry, true, program));
  std::string stored;
  ASSERT_EQ(registry.ReadText(RegistryRoot::CurrentUser, kRunKeyPath, kRunValueName, stored),
            platform::kRegOk);
  EXPECT_EQ(stored, command);

  // Another copy of the program started with the option on takes the value over.
  const std::filesystem::path moved = "D:/Tools/KESTRO Antivirus.exe";
  // With the option on, the stored value is replaced with the current path, so a copy started from
  // another folder takes autostart over.
  EXPECT_TRUE(ApplyAutostart(registry, true, moved));
  registry.ReadText(RegistryRoot::CurrentUser, kRunKeyPath, kRunValueName, stored);
  EXPECT_EQ(stored, RunCommand(moved));

  // Off: the value goes, other programs' values stay; twice is fine.
  registry.SetText(RegistryRoot::CurrentUser, kRunKeyPath, "Other", "other.exe");
  // Turning the option off deletes only this program's value from the Run key. Deleting when the
  // value is already absent still returns true.
  EXPECT_TRUE(ApplyAutostart(registry, false, moved));
  EXPECT_EQ(registry.ReadText(RegistryRoot::CurrentUser, kRunKeyPath, kRunValueName, stored),
            platform::kRegNotFound);
  EXPECT_TRUE(ApplyAutostart(registry, false, moved));
  EXPECT_EQ(registry.ReadText(RegistryRoot::CurrentUser, kRunKeyPath, "Other", stored), platform::kRegOk);
}

}  // namespace
}  // namespace kestro::app
