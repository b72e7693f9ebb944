// Remediation behaviour that only Windows shows: attributes of the quarantine
// folder, the Greek letter in the note's name, deletion of read-only hidden
// system files. (Ending the processes of a file: process_end_test.cpp.)
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/file_ops.hpp"
#include "platform/quarantine_location.hpp"
#include "remedy/delete_routine.hpp"
#include "remedy/quarantine_store.hpp"
#include "tests/support/remedy_fakes.hpp"
#include "tests/support/temp_dir.hpp"

namespace kestro::remedy {
namespace {

TEST(RemedyWindows, QuarantineFolderIsHiddenSystemWithTheDeltaNote) {
  test::TempDir dir;
  test::RecordingMessages messages;
  test::RecordingTerminator processes;
  RemedyContext context{platform::NativeFileOps(), processes, messages, "KESTRO Antivirus"};
  QuarantineStore store(dir / "[ KESTRO ]", context, nullptr);
  // PrepareFolder creates the folder that the attribute and note checks below look at.
  ASSERT_TRUE(store.PrepareFolder());
  const DWORD attributes = GetFileAttributesW((dir / "[ KESTRO ]").c_str());
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN);
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_SYSTEM);
  // FindFirstFileW returns the name as it is stored, so the comparison shows that the delta
  // character was kept in the name.
  const std::wstring note = (dir / "[ KESTRO ]").wstring() + L"\\KE\u0394TRO.txt";
  WIN32_FIND_DATAW found{};
  HANDLE find = FindFirstFileW(note.c_str(), &found);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  FindClose(find);
  EXPECT_EQ(std::wstring(found.cFileName), L"KE\u0394TRO.txt");
}

TEST(RemedyWindows, DefaultQuarantineFolderIsOnTheWindowsDrive) {
  wchar_t windows[MAX_PATH] = {};
  GetWindowsDirectoryW(windows, MAX_PATH);
  // The first three characters of the Windows folder are its drive root; for example, "C:\Windows"
  // gives "C:\[ KESTRO ]".
  EXPECT_EQ(platform::DefaultQuarantineFolder().wstring(), std::wstring(windows, 3) + L"[ KESTRO ]");
}

TEST(RemedyWindows, ReadOnlyHiddenSystemFileGoesOnTheFirstDirectAttempt) {
  test::TempDir dir;
  test::WriteFile(dir / "locked.exe", "MZ");
  SetFileAttributesW((dir / "locked.exe").c_str(),
                     FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  test::FakeRemedy fake;
  EXPECT_TRUE(DeleteRoutine(fake.context).Delete(dir / "locked.exe"));
  // Zero forced attempts means the ordinary delete succeeded despite the read-only, hidden and
  // system bits.
  EXPECT_EQ(fake.files.forcedAttempts, 0);
  EXPECT_EQ(GetFileAttributesW((dir / "locked.exe").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(RemedyWindows, ListingSeesHiddenEntriesAndTreeDeleteRemovesThem) {
  test::TempDir dir;
  std::filesystem::create_directories(dir / "extract" / "sub");
  test::WriteFile(dir / "extract" / "sub" / "h.exe", "x");
  SetFileAttributesW((dir / "extract" / "sub" / "h.exe").c_str(),
                     FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  SetFileAttributesW((dir / "extract" / "sub").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY);
  // The hidden, read-only folder still lists its hidden system file.
  EXPECT_EQ(platform::NativeFileOps().ListFolder(dir / "extract" / "sub").size(), 1u);
  test::FakeRemedy fake;
  DeleteRoutine(fake.context).DeleteFolderTree(dir / "extract");
  EXPECT_EQ(GetFileAttributesW((dir / "extract").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(RemedyWindows, TreeDeleteRemovesReparsePointsWithoutFollowingThem) {
  test::TempDir dir;
  std::filesystem::create_directories(dir / "outside");
  test::WriteFile(dir / "outside" / "precious.doc", "keep me");
  std::filesystem::create_directories(dir / "extract");
  const auto link = dir / "extract" / "link";
  if (!CreateSymbolicLinkW(link.c_str(), (dir / "outside").c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY)) {
    GTEST_SKIP() << "no folder links here (error " << GetLastError() << ")";
  }
  // Wine 8's CreateSymbolicLinkW answers success and makes nothing: all bits set
  // (INVALID_FILE_ATTRIBUTES) must not pass for a reparse point.
  const DWORD attributes = GetFileAttributesW(link.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "CreateSymbolicLinkW made no link here";
  ASSERT_TRUE(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
  test::FakeRemedy fake;
  // The tree delete must remove the link itself, while the file behind it keeps all 7 bytes of
  // "keep me".
  DeleteRoutine(fake.context).DeleteFolderTree(dir / "extract");
  EXPECT_EQ(GetFileAttributesW((dir / "extract").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(test::ReadFile(dir / "outside" / "precious.doc").size(), 7u);
}

}  // namespace
}  // namespace kestro::remedy
