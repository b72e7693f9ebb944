// The POSIX protected folder: made with mode 0700; an existing folder is used,
// a link or a file in its place is refused.
#include "platform/private_folder.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/temp_dir.hpp"

namespace kestro::platform {
namespace {

TEST(ProtectedFolderPosix, MadeForTheOwnerOnlyAndNeverThroughALink) {
  test::TempDir dir;
  EXPECT_EQ(MakeProtectedFolder(dir / "Backup", kAdministratorsOnlySddl), FolderTrust::Trusted);
  struct stat status {};
  ASSERT_EQ(lstat((dir / "Backup").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);
  EXPECT_EQ(MakeProtectedFolder(dir / "Backup", kAdministratorsOnlySddl), FolderTrust::Trusted);

  std::filesystem::create_directories(dir / "elsewhere");
  std::filesystem::create_directory_symlink(dir / "elsewhere", dir / "Link");
  EXPECT_EQ(MakeProtectedFolder(dir / "Link", kAdministratorsOnlySddl), FolderTrust::IsLink);
  EXPECT_EQ(MakeProtectedFolder(dir / "Link" / "Backup", kAdministratorsOnlySddl), FolderTrust::IsLink);
  EXPECT_FALSE(std::filesystem::exists(dir / "elsewhere" / "Backup"));
  test::WriteFile(dir / "File", "x");
  EXPECT_EQ(MakeProtectedFolder(dir / "File", kAdministratorsOnlySddl), FolderTrust::NotAFolder);
  EXPECT_EQ(MakeProtectedFolder(dir / "missing" / "Backup", kAdministratorsOnlySddl), FolderTrust::Missing);
}

}  // namespace
}  // namespace kestro::platform
