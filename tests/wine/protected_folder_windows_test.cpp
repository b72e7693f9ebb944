// Protected and private folders on Windows. Wine keeps no security
// descriptors, so the descriptor is checked where it is handed to the creating
// call: that call is replaced by one that records it.
#include <gtest/gtest.h>
#include <windows.h>
#include <sddl.h>

#include <string>
#include <vector>

#include "platform/private_folder.hpp"
#include "platform/win32/protected_folder_win32.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/wine/unix_links.hpp"

namespace kestro::platform {
namespace {

// What the recording creation call saw; it then creates the folder as the
// real call does, unless told to fail.
struct Recorded {
  // Every path the creation call was asked for, failed attempts included.
  std::vector<std::wstring> paths;
  std::vector<std::string> sddl;
  // Starts true and is ANDed with each descriptor's SE_DACL_PROTECTED bit, so a single unprotected
  // descriptor makes it false for the rest of the test.
  bool daclProtected = true;
  // The ACE count of each descriptor, or -1 when it has no DACL.
  std::vector<int> aceCounts;
  // While above 0, each call is recorded and then fails with failure, creating nothing.
  int failuresLeft = 0;
  DWORD failure = ERROR_ALREADY_EXISTS;
};
Recorded recorded;

// Keeps only the low byte of each wide character, which suits text made of ASCII characters alone,
// such as SDDL and SID strings.
std::string Narrow(const wchar_t* text) {
  std::string out;
  for (const wchar_t* c = text; *c != L'\0'; ++c) out += static_cast<char>(*c);
  return out;
}

BOOL RecordingCreate(const wchar_t* path, SECURITY_ATTRIBUTES* attributes) {
  recorded.paths.emplace_back(path);
  if (attributes == nullptr || attributes->lpSecurityDescriptor == nullptr) {
    recorded.sddl.emplace_back("<none>");
  } else {
    const PSECURITY_DESCRIPTOR descriptor = attributes->lpSecurityDescriptor;
    wchar_t* text = nullptr;
    ConvertSecurityDescriptorToStringSecurityDescriptorW(
        descriptor, SDDL_REVISION_1, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &text, nullptr);
    recorded.sddl.push_back(text != nullptr ? Narrow(text) : "<unconvertible>");
    LocalFree(text);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    recorded.daclProtected = recorded.daclProtected && (control & SE_DACL_PROTECTED) != 0;
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
    recorded.aceCounts.push_back(present && dacl != nullptr ? dacl->AceCount : -1);
  }
  // The attempt is recorded before it fails, so the tests can count the names that were tried.
  if (recorded.failuresLeft > 0) {
    --recorded.failuresLeft;
    SetLastError(recorded.failure);
    return FALSE;
  }
  return CreateDirectoryW(path, attributes);
}

// The running account's SID read here, apart from the code under test.
std::string TokenUserSid() {
  HANDLE token = nullptr;
  OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
  // A 256-byte buffer has room for TOKEN_USER together with the SID it points to.
  unsigned char buffer[256] = {};
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size);
  CloseHandle(token);
  wchar_t* text = nullptr;
  ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &text);
  // An empty string marks a failed conversion, and the test asserts it is not empty.
  const std::string sid = text != nullptr ? Narrow(text) : "";
  LocalFree(text);
  return sid;
}

class ProtectedFolderWindows : public ::testing::Test {
 protected:
  // recorded is a single global, so each test starts from a fresh one, and TearDown puts the
  // previous creation call back.
  void SetUp() override {
    recorded = Recorded{};
    previous_ = ReplaceProtectedFolderCreation(&RecordingCreate);
  }
  void TearDown() override { ReplaceProtectedFolderCreation(previous_); }
  CreateFolderCall previous_ = nullptr;
};

TEST_F(ProtectedFolderWindows, TheCreatingCallGetsTheProtectedDescriptorOfTheRunningAccount) {
  const std::string sid = TokenUserSid();
  ASSERT_EQ(CurrentAccountSid(), sid);
  ASSERT_FALSE(sid.empty());
  test::TempDir dir;
  EXPECT_EQ(MakeProtectedFolder(dir / "[ KESTRO ]"), FolderTrust::Trusted);
  ASSERT_EQ(recorded.paths.size(), 1u);
  EXPECT_EQ(recorded.paths[0], (dir / "[ KESTRO ]").native());
  ASSERT_EQ(recorded.sddl.size(), 1u);
  EXPECT_EQ(recorded.sddl[0], ProtectedFolderSddl(sid));
  // The descriptor opens with its owner: "O:" followed by the running account's SID.
  EXPECT_EQ(recorded.sddl[0].substr(0, 2 + sid.size()), "O:" + sid);
  // Protected from inheritance, and nothing but the three entries.
  EXPECT_TRUE(recorded.daclProtected);
  EXPECT_EQ(recorded.aceCounts, std::vector<int>{3});

  // An existing folder is checked, never created again.
  EXPECT_EQ(MakeProtectedFolder(dir / "[ KESTRO ]"), FolderTrust::Trusted);
  EXPECT_EQ(recorded.paths.size(), 1u);
}

TEST_F(ProtectedFolderWindows, PrivateFoldersGetRandomNamesUnderTempAndTheSameDescriptor) {
  wchar_t temp[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, temp);
  wchar_t longTemp[MAX_PATH + 1] = {};
  // The long form of the temp path is what the folders' parent is compared with.
  GetLongPathNameW(temp, longTemp, MAX_PATH + 1);
  std::filesystem::path first;
  {
    const auto one = PrivateFolder::Create("kestro-");
    const auto two = PrivateFolder::Create("kestro-");
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    first = one->path();
    EXPECT_NE(one->path(), two->path());
    EXPECT_EQ(CheckProtectedFolder(one->path()), FolderTrust::Trusted);
    for (const auto* folder : {one.get(), two.get()}) {
      const std::wstring name = folder->path().filename().native();
      // Seven prefix characters followed by 16 lowercase hex digits, 23 characters in all.
      ASSERT_EQ(name.size(), 7u + 16u);
      EXPECT_EQ(name.substr(0, 7), L"kestro-");
      EXPECT_EQ(name.find_first_not_of(L"0123456789abcdef", 7), std::wstring::npos) << folder->path().string();
      // The temp path ends in a backslash, so its parent_path is the temp folder itself; for
      // example, "C:\Temp\" gives "C:\Temp". The comparison ignores case.
      EXPECT_EQ(lstrcmpiW(folder->path().parent_path().c_str(),
                          std::filesystem::path(longTemp).parent_path().c_str()), 0);
    }
    ASSERT_EQ(recorded.sddl.size(), 2u);
    EXPECT_EQ(recorded.sddl[0], ProtectedFolderSddl(TokenUserSid()));
    EXPECT_EQ(recorded.sddl[1], recorded.sddl[0]);
    // A file inside makes the removal checked below one of a folder that is not empty.
    test::WriteFile(one->path() / "member.exe", "MZ");
  }
  // Leaving the scope destroys both objects, and the first folder is gone with its file.
  EXPECT_EQ(GetFileAttributesW(first.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(ProtectedFolderWindows, ATakenNameIsPassedOverAndOtherFailuresGiveNoFolder) {
  // The first two names report ERROR_ALREADY_EXISTS, so Create tries a third, different name,
  // which succeeds: three paths in all.
  recorded.failuresLeft = 2;
  recorded.failure = ERROR_ALREADY_EXISTS;
  const auto folder = PrivateFolder::Create("kestro-");
  ASSERT_NE(folder, nullptr);
  ASSERT_EQ(recorded.paths.size(), 3u);
  EXPECT_NE(recorded.paths[0], recorded.paths[1]);
  EXPECT_EQ(recorded.paths[2], folder->path().native());

  recorded.failuresLeft = 100;
  EXPECT_EQ(PrivateFolder::Create("kestro-"), nullptr);  // gives up after a few names
  recorded.failuresLeft = 1;
  // Any other error ends Create after that single attempt, so only one path is added.
  recorded.failure = ERROR_ACCESS_DENIED;
  const std::size_t before = recorded.paths.size();
  EXPECT_EQ(PrivateFolder::Create("kestro-"), nullptr);
  EXPECT_EQ(recorded.paths.size(), before + 1);
  test::TempDir dir;
  recorded.failuresLeft = 1;
  // A failed creation leaves MakeProtectedFolder with nothing at the path, so it answers Missing.
  EXPECT_EQ(MakeProtectedFolder(dir / "refused"), FolderTrust::Missing);
}

TEST(ProtectedFolderCheckWindows, WhatStandsAtThePathDecidesTheAnswer) {
  test::TempDir dir;
  test::WriteFile(dir / "a file", "x");
  std::filesystem::create_directories(dir / "plain");
  EXPECT_EQ(CheckProtectedFolder(dir / "missing"), FolderTrust::Missing);
  EXPECT_EQ(CheckProtectedFolder(dir / "a file"), FolderTrust::NotAFolder);
  EXPECT_EQ(MakeProtectedFolder(dir / "a file"), FolderTrust::NotAFolder);
  EXPECT_EQ(CheckProtectedFolder(dir / "plain"), FolderTrust::Trusted);  // made by this account
  EXPECT_EQ(MakeProtectedFolder(dir / "missing" / "deeper"), FolderTrust::Missing);
  EXPECT_EQ(MakeProtectedFolder(dir / "made"), FolderTrust::Trusted);

  const std::filesystem::path links = test::UnixLinksFolder();
  if (links.empty()) GTEST_SKIP() << "run through CTest, whose fixture makes the Unix links";
  // The folder link itself (Wine reports its reparse attribute) and a folder
  // reached through it (found by the handle's final path).
  EXPECT_EQ(CheckProtectedFolder(links / "via"), FolderTrust::IsLink);
  EXPECT_EQ(MakeProtectedFolder(links / "via"), FolderTrust::IsLink);
  EXPECT_EQ(CheckProtectedFolder(links / "via" / "sub"), FolderTrust::IsLink);
  // Creating through the link is refused, and nothing appears in the real folder it leads to.
  EXPECT_EQ(MakeProtectedFolder(links / "via" / "made-through-link"), FolderTrust::IsLink);
  EXPECT_EQ(GetFileAttributesW((links / "real" / "made-through-link").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(CheckProtectedFolder(links / "real" / "sub"), FolderTrust::Trusted);
}

}  // namespace
}  // namespace kestro::platform
