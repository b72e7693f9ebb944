// The POSIX protected folder: made with mode 0700; an existing folder is used,
// a link or a file in its place is refused.
#include "platform/protected_folder.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/temp_dir.hpp"

namespace kestro::platform {
namespace {

TEST(ProtectedFolderPosix, MadeForTheOwnerOnlyAndNeverThroughALink) {
  test::TempDir dir;
  EXPECT_EQ(MakeProtectedFolder(dir / "Backup", kAdministratorsOnlySddl), ProtectedFolder::Made);
  struct stat status {};
  ASSERT_EQ(lstat((dir / "Backup").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);
  EXPECT_EQ(MakeProtectedFolder(dir / "Backup", kAdministratorsOnlySddl), ProtectedFolder::Existing);

  std::filesystem::create_directories(dir / "elsewhere");
  std::filesystem::create_directory_symlink(dir / "elsewhere", dir / "Link");
  EXPECT_EQ(MakeProtectedFolder(dir / "Link", kAdministratorsOnlySddl), ProtectedFolder::Refused);
  test::WriteFile(dir / "File", "x");
  EXPECT_EQ(MakeProtectedFolder(dir / "File", kAdministratorsOnlySddl), ProtectedFolder::Refused);
  EXPECT_EQ(MakeProtectedFolder(dir / "missing" / "Backup", kAdministratorsOnlySddl), ProtectedFolder::Failed);
  EXPECT_FALSE(Usable(ProtectedFolder::Refused));
  EXPECT_TRUE(Usable(ProtectedFolder::Existing));
}

}  // namespace
}  // namespace kestro::platform
