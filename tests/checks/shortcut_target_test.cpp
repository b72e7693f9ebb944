// A shortcut whose target is a network or device path is never looked at: the
// target counts as not checkable and no existence test runs, so scanning a
// planted .lnk neither connects to the host it names nor opens a device.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checks/extension_list.hpp"
#include "checks/shortcut_check.hpp"
#include "platform/path_exists.hpp"
#include "tests/checks/detection_test_util.hpp"
#include "tests/support/lnk_builder.hpp"
#include "tests/support/temp_dir.hpp"

namespace kestro::test {
namespace {

// Answers "missing" for everything and records every path it was asked about.
class AskedTargets final : public checks::TargetExistence {
 public:
  platform::PathExistence Exists(std::string_view path) const override {
    asked.emplace_back(path);
    return platform::PathExistence::Missing;
  }
  mutable std::vector<std::string> asked;
};

TEST(NetworkOrDevicePath, Table) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"\\\\host\\share\\a.exe", true},
      {"\\\\?\\UNC\\host\\share\\a.exe", true},
      {"\\\\.\\PhysicalDrive0", true},
      {"\\\\.\\C:\\a.exe", true},
      {"\\\\?\\C:\\a.exe", true},
      {"\\\\?\\GLOBALROOT\\Device\\Mup\\host\\a.exe", true},
      {"//host/share/a.exe", true},
      {"/\\host\\share", true},
      {"\\/host/share", true},
      {"\\??\\UNC\\host\\share\\a.exe", true},
      {"\\??\\C:\\a.exe", true},
      {"/?" "?/C:/a.exe", true},  // split: "??/" would read as a trigraph
      {"  \\\\host\\share", true},
      {"C:\\Windows\\a.exe", false},
      {"C:/Windows/a.exe", false},
      {"\\Windows\\a.exe", false},
      {"a.exe", false},
      {"%windir%\\a.exe", false},
      {"C:\\\\host\\share", false},
      {"\\?x", false},
      {"\\", false},
      {"", false},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(platform::IsNetworkOrDevicePath(path), expected) << path;
}

std::vector<std::uint8_t> NetworkLink(const std::string& share, const std::string& suffix) {
  LnkFile link;
  link.networkShare = share;
  link.commonPathSuffix = suffix;
  return link.Build();
}

std::vector<std::uint8_t> LocalLink(const std::string& base, const std::string& suffix) {
  LnkFile link;
  link.localBasePath = base;
  link.commonPathSuffix = suffix;
  return link.Build();
}

TEST(ShortcutTarget, NetworkAndDeviceTargetsAreNotCheckableAndNeverAsked) {
  AskedTargets targets;
  const std::vector<std::vector<std::uint8_t>> links = {
      NetworkLink("\\\\attacker\\share", "payload.exe"),
      LocalLink("\\\\?\\UNC\\attacker\\share\\", "payload.exe"),
      LocalLink("\\\\.\\", "C:\\payload.exe"),
      LocalLink("//attacker/share/", "payload.exe"),
      LocalLink("\\??\\", "C:\\RECYCLER\\payload.exe"),
      LocalLink("\"\\\\attacker\\share\\", "payload.exe"),  // the quotes are removed first
  };
  for (const auto& bytes : links) {
    const auto run = [&](checks::FileView& v) { return checks::ShortcutTargetCheck(v, targets); };
    EXPECT_EQ(Describe(RunOn(run, "planted.lnk", bytes)), "miss");
  }
  EXPECT_TRUE(targets.asked.empty()) << targets.asked.front();
  // A local target is still asked about.
  const auto run = [&](checks::FileView& v) { return checks::ShortcutCheck(v, targets); };
  EXPECT_EQ(Describe(RunOn(run, "local.lnk", LocalLink("C:\\gone\\", "x.exe"))), "hit W32.FAKE SHORTCUT");
  EXPECT_EQ(targets.asked, std::vector<std::string>{"C:\\gone\\x.exe"});
}

// The platform's own existence test: a network or device path gets no answer
// from the system at all. Under Wine the device form of a file that exists
// would be found, so "not checkable" shows that nothing was asked.
TEST(ShortcutTarget, PlatformNeverAsksTheSystemAboutNetworkOrDevicePaths) {
  TempDir dir;
  WriteFile(dir / "here.exe", "x");
  const std::string local = checks::PathUtf8(dir / "here.exe");
  for (const std::string& path : std::vector<std::string>{"\\\\192.0.2.1\\share\\x.exe", "\\\\?\\UNC\\192.0.2.1\\share\\x.exe",
                                   "//192.0.2.1/share/x.exe", "\\\\.\\" + local, "\\\\?\\" + local}) {
    EXPECT_EQ(platform::WindowsPathExists(path), platform::PathExistence::Unknown) << path;
  }
  const checks::PlatformTargetExistence platformTargets;
  const auto run = [&](checks::FileView& v) { return checks::ShortcutCheck(v, platformTargets); };
  EXPECT_EQ(Describe(RunOn(run, "planted.lnk", NetworkLink("\\\\192.0.2.1\\share", "x.exe"))), "miss");
#ifdef _WIN32
  EXPECT_EQ(platform::WindowsPathExists(local), platform::PathExistence::Exists);
#endif
}

}  // namespace
}  // namespace kestro::test
