// The folder for the registry repair's undo files: the security descriptor
// handed to CreateDirectoryW grants SYSTEM and Administrators only, protected
// from inheritance. Wine keeps no descriptors on its folders, so the creating
// call is replaced by one that reads the descriptor it receives as SDDL text.
#include <windows.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/private_folder.hpp"
#include "platform/win32/protected_folder_win32.hpp"
#include "tests/support/temp_dir.hpp"

namespace kestro::platform {
namespace {

std::vector<std::wstring> g_handed;  // the DACL of each descriptor handed over, as SDDL

BOOL RecordingCreate(const wchar_t* path, SECURITY_ATTRIBUTES* attributes) {
  LPWSTR text = nullptr;
  if (attributes == nullptr || attributes->lpSecurityDescriptor == nullptr) {
    g_handed.push_back(L"(none)");
  } else if (ConvertSecurityDescriptorToStringSecurityDescriptorW(attributes->lpSecurityDescriptor, SDDL_REVISION_1,
                                                                  DACL_SECURITY_INFORMATION, &text, nullptr)) {
    g_handed.push_back(text);
    LocalFree(text);
  } else {
    g_handed.push_back(L"(unreadable)");
  }
  return CreateDirectoryW(path, attributes);
}

TEST(ProtectedFolderWindows, TheCreatingCallGetsTheAdministratorsOnlyDescriptor) {
  test::TempDir dir;
  g_handed.clear();
  const CreateFolderCall previous = ReplaceProtectedFolderCreation(RecordingCreate);
  EXPECT_EQ(MakeProtectedFolder(dir / "Backup", kAdministratorsOnlySddl), FolderTrust::Trusted);
  ASSERT_EQ(g_handed.size(), 1u);
  EXPECT_EQ(g_handed[0], L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "Backup"));

  // Already there as a folder: used as it is, nothing created.
  EXPECT_EQ(MakeProtectedFolder(dir / "Backup", kAdministratorsOnlySddl), FolderTrust::Trusted);
  EXPECT_EQ(g_handed.size(), 1u);
  ReplaceProtectedFolderCreation(previous);
  // A file in its place, or no parent: not usable.
  test::WriteFile(dir / "File", "x");
  EXPECT_EQ(MakeProtectedFolder(dir / "File", kAdministratorsOnlySddl), FolderTrust::NotAFolder);
  EXPECT_EQ(MakeProtectedFolder(dir / "missing" / "Backup", kAdministratorsOnlySddl), FolderTrust::Missing);
  // Text that is no descriptor creates nothing.
  EXPECT_EQ(MakeProtectedFolder(dir / "Bad", "not a descriptor"), FolderTrust::Missing);
  EXPECT_FALSE(std::filesystem::exists(dir / "Bad"));
}

TEST(ProtectedFolderWindows, AFolderLinkIsRefused) {
  test::TempDir dir;
  std::filesystem::create_directories(dir / "elsewhere");
  const std::filesystem::path link = dir / "Backup";
  // Some Wine versions answer success and make nothing.
  if (!CreateSymbolicLinkW(link.c_str(), (dir / "elsewhere").c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY) ||
      GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES ||
      (GetFileAttributesW(link.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    GTEST_SKIP() << "no folder links here";
  }
  EXPECT_EQ(MakeProtectedFolder(link, kAdministratorsOnlySddl), FolderTrust::IsLink);
}

}  // namespace
}  // namespace kestro::platform
