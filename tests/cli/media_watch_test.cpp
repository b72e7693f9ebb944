// kestro-scan's drive watch fed with mount tables by the test (nothing is
// mounted), the removable test on a sysfs tree made in a temporary folder,
// and the events sent to the system log, read back through a recording log.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "cli/scan/media_watch.hpp"
#include "cli/scan/scan_events.hpp"
#include "cli/scan/scan_options.hpp"
#include "tests/support/temp_dir.hpp"

namespace kestro::cli {
namespace {
namespace fs = std::filesystem;

// Hands out the queued tables one per reading; the last one again when empty.
class QueuedTable final : public MountTable {
 public:
  std::optional<std::vector<MountEntry>> Read() override {
    if (tables.size() > 1) {
      auto table = tables.front();
      tables.pop_front();
      return table;
    }
    return tables.empty() ? std::nullopt : tables.front();
  }
  std::deque<std::optional<std::vector<MountEntry>>> tables;
};

MountEntry Mount(std::string id, fs::path point) { return MountEntry{std::move(id), "8:17", std::move(point), "vfat", "/dev/sdb1"}; }

const MountEntry kRoot = Mount("21", "/");
const MountEntry kUsb = Mount("40", "/media/anna/USB");
const MountEntry kCard = Mount("41", "/media/anna/CARD");
const MountEntry kInternal = Mount("42", "/srv/data");

struct Watch {
  QueuedTable table;
  std::vector<fs::path> scanned;
  MediaWatcher watcher{table, [](const MountEntry& m) { return m.mountPoint != "/srv/data" && m.mountPoint != "/"; },
                       [this](const MountEntry& m) { scanned.push_back(m.mountPoint); }};
};

TEST(MediaWatch, EachRemovableArrivalIsScannedOnceAndAgainWhenMountedAgain) {
  Watch w;
  w.table.tables = {
      std::vector{kRoot, kUsb},                   // at the start: already there, not an arrival
      std::vector{kRoot, kUsb, kCard, kInternal}, // the card and an internal disk arrive
      std::vector{kRoot, kUsb, kCard, kInternal}, // nothing new
      std::nullopt,                               // an unreadable table changes nothing
      std::vector{kRoot, kCard},                  // the USB drive is unmounted...
      std::vector{kRoot, kCard, Mount("57", "/media/anna/USB")},  // ...and mounted again: a new mount id
  };
  ASSERT_TRUE(w.watcher.Start());
  for (int i = 0; i < 6; ++i) w.watcher.Poll();
  EXPECT_EQ(w.scanned, (std::vector<fs::path>{"/media/anna/CARD", "/media/anna/USB"}));
}

TEST(MediaWatch, RunPollsUntilStoppedAndAStopBetweenArrivalsEndsAtOnce) {
  Watch w;
  w.table.tables = {std::vector{kRoot}, std::vector{kRoot}, std::vector{kRoot, kUsb, kCard}};
  int waits = 0;
  bool stop = false;
  // The stop comes while the first arrival is being scanned.
  MediaWatcher watcher(w.table, [](const MountEntry&) { return true; }, [&](const MountEntry& m) {
    w.scanned.push_back(m.mountPoint);
    stop = true;
  });
  ASSERT_TRUE(watcher.Start());
  watcher.Run([&] { return stop; }, [&] { ++waits; });
  EXPECT_EQ(w.scanned, std::vector<fs::path>{"/media/anna/USB"});
  EXPECT_EQ(waits, 1);

  QueuedTable unreadable;
  MediaWatcher never(unreadable, [](const MountEntry&) { return true; }, [](const MountEntry&) {});
  EXPECT_FALSE(never.Start());
}

TEST(MediaWatch, MountInfoLinesAreParsedWithTheirEscapesAndOptionalFields) {
  const std::string text =
      "21 1 259:2 / / rw,relatime shared:1 - ext4 /dev/nvme0n1p2 rw\n"
      "40 25 8:17 / /media/anna/MY\\040STICK rw,nosuid shared:50 master:3 - vfat /dev/sdb1 rw,uid=1000\n"
      "garbage line\n"
      "41 25 0:60 / /tmp/no-dash rw\n"
      "42 25 0:61 / /run/media/x\\134y rw - tmpfs tmp\\040fs rw\n";
  const std::vector<MountEntry> mounts = ParseMountInfo(text);
  ASSERT_EQ(mounts.size(), 3u);
  EXPECT_EQ(mounts[0].mountPoint, "/");
  EXPECT_EQ(mounts[0].source, "/dev/nvme0n1p2");
  EXPECT_EQ(mounts[1].id, "40");
  EXPECT_EQ(mounts[1].device, "8:17");
  EXPECT_EQ(mounts[1].mountPoint, "/media/anna/MY STICK");
  EXPECT_EQ(mounts[1].fsType, "vfat");
  EXPECT_EQ(mounts[1].source, "/dev/sdb1");
  EXPECT_EQ(mounts[2].mountPoint, "/run/media/x\\y");
  EXPECT_EQ(mounts[2].source, "tmp fs");
  EXPECT_TRUE(ParseMountInfo("").empty());
  EXPECT_TRUE(ParseMountInfo("1 2 3 4 5 6 -\n1 2 3 4 5 6 - only-type\n").empty());
}

TEST(MediaWatch, RemovableMeansUnderTheMediaFoldersOrARemovableDisk) {
#ifdef _WIN32
  GTEST_SKIP() << "the drive watch reads the Linux sysfs";
#endif
  // A sysfs tree as the kernel lays it out: dev/block/MAJ:MIN links to the
  // disk or partition folder; a partition's disk is its parent folder.
  test::TempDir sys;
  const auto disk = [&](const std::string& name, const char* removable) {
    fs::create_directories(sys.path() / "block" / name);
    test::WriteFile(sys.path() / "block" / name / "removable", removable);
  };
  disk("sdb", "1\n");
  disk("sda", "0\n");
  fs::create_directories(sys.path() / "block" / "sdb" / "sdb1");
  test::WriteFile(sys.path() / "block" / "sdb" / "sdb1" / "partition", "1\n");
  fs::create_directories(sys.path() / "block" / "sda" / "sda2");
  test::WriteFile(sys.path() / "block" / "sda" / "sda2" / "partition", "2\n");
  fs::create_directories(sys.path() / "dev" / "block");
  fs::create_directory_symlink("../../block/sdb/sdb1", sys.path() / "dev" / "block" / "8:17");
  fs::create_directory_symlink("../../block/sdb", sys.path() / "dev" / "block" / "8:16");
  fs::create_directory_symlink("../../block/sda/sda2", sys.path() / "dev" / "block" / "8:2");

  const struct {
    std::string device;
    fs::path mountPoint;
    bool removable;
  } cases[] = {
      {"8:17", "/mnt/stick", true},       // a partition of a removable disk
      {"8:16", "/mnt/whole", true},       // the removable disk itself
      {"8:2", "/home", false},            // a partition of a fixed disk
      {"0:55", "/media/kiosk", true},     // tmpfs under /media
      {"0:56", "/run/media/anna/X", true},
      {"0:57", "/mediafiles", false},     // a name that only begins like it
      {"0:58", "/tmp", false},            // no such device in sysfs
      {"../8:17", "/mnt/odd", false},     // not a device number
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsRemovableMount(MountEntry{"1", c.device, c.mountPoint, "vfat", "x"}, sys.path()), c.removable)
        << c.device << " " << c.mountPoint;
  }
}

class RecordingLog final : public platform::SystemLog {
 public:
  struct Event {
    platform::EventLevel level;
    std::uint16_t id;
    std::string text;
  };
  void Write(platform::EventLevel level, std::uint16_t id, std::string_view text) override {
    events.push_back({level, id, std::string(text)});
  }
  std::vector<Event> events;
};

TEST(ScanEvents, OneWarningPerDetectionAndOneLinePerFinishedScanThatNoNameCanBreak) {
  RecordingLog log;
  ScanEvents events(log);
  scan::DetectionRecord record;
  record.infection = "Worm.Shortcut";
  record.location = "/media/usb/Documents.lnk\nkestro-scan: scan of / completed";
  events.Detection(record);
  events.ScanFinished("/media/usb", 12, 1, false);
  events.ScanFinished("/media/card", 1, 0, true);
  ASSERT_EQ(log.events.size(), 3u);
  EXPECT_EQ(log.events[0].level, platform::EventLevel::Warning);
  EXPECT_EQ(log.events[0].id, kDetectionEventId);
  EXPECT_EQ(log.events[0].text, "detected Worm.Shortcut in /media/usb/Documents.lnk?kestro-scan: scan of / completed");
  EXPECT_EQ(log.events[1].level, platform::EventLevel::Information);
  EXPECT_EQ(log.events[1].id, kScanFinishedEventId);
  EXPECT_EQ(log.events[1].text, "scan of /media/usb completed: 12 files scanned, 1 detection");
  EXPECT_EQ(log.events[2].text, "scan of /media/card stopped: 1 file scanned, 0 detections");
}

TEST(ScanOptions, TheDriveOptionsAreCheckedForThePlatform) {
  EXPECT_TRUE(ParseScanOptions({"--syslog", "/x"}).options.syslog);
#ifdef _WIN32
  EXPECT_TRUE(ParseScanOptions({"--restore-hidden", "E:\\"}).options.restoreHidden);
  EXPECT_NE(ParseScanOptions({"--watch-media"}).error, "");
#else
  const ParseResult watch = ParseScanOptions({"--watch-media", "--json", "--clean"});
  EXPECT_EQ(watch.error, "");
  EXPECT_TRUE(watch.options.watchMedia);
  EXPECT_NE(ParseScanOptions({"--watch-media", "/x"}).error, "");
  const std::string refused = ParseScanOptions({"--restore-hidden", "/media/usb"}).error;
  EXPECT_NE(refused.find("not offered on Linux"), std::string::npos) << refused;
  EXPECT_NE(ScanHelpText().find("--restore-hidden    not offered on Linux"), std::string::npos);
#endif
}

}  // namespace
}  // namespace kestro::cli
