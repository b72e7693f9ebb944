// Slow file facts (the process list's signature checks, a folder tree's listings)
// run on a worker and come back to the window by a posted message, the latest
// request's only.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>

#include "systools/win32/file_properties.hpp"
#include "tests/wine/com_wine_support.hpp"

namespace kestro::systools {
namespace {

constexpr UINT kReady = WM_APP + 7;

TEST(SignatureProviderTest, ChecksRunOnAWorkerAndOnlyTheLatestRequestIsAnswered) {
  HWND target = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(target, nullptr);
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<DWORD> checkingThread{0};
  std::atomic<int> checks{0};
  std::vector<SignatureProvider::Result> results;
  int announcements = 0;
  {
    SignatureProvider provider(target, kReady, [&](const std::wstring& path) {
      checkingThread = GetCurrentThreadId();
      ++checks;
      WaitForSingleObject(release, 10000);  // a slow file
      return path == L"signed.exe" ? SignatureState::Signed : SignatureState::NotSigned;
    });
    // Both requests return while the first check is still waiting: the window
    // thread never waits for a file.
    provider.Request(1, {L"old-a.exe", L"old-b.exe", L"old-c.exe"});
    ASSERT_TRUE(test::WaitFor([&] { return checks.load() == 1; }, std::chrono::seconds(5)));
    provider.Request(2, {L"signed.exe", L"plain.exe"});
    EXPECT_TRUE(provider.Take().empty());
    SetEvent(release);

    ASSERT_TRUE(test::WaitFor(
        [&] {
          MSG message;
          while (PeekMessageW(&message, target, kReady, kReady, PM_REMOVE)) {
            ++announcements;
            for (const auto& result : provider.Take()) results.push_back(result);
          }
          return results.size() >= 2;
        },
        std::chrono::seconds(10)));
  }
  EXPECT_NE(checkingThread.load(), GetCurrentThreadId());
  EXPECT_EQ(checks.load(), 3) << "the first request's waiting rows were dropped, its running one finished";
  EXPECT_GE(announcements, 1);
  std::sort(results.begin(), results.end(), [](const auto& a, const auto& b) { return a.row < b.row; });
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].generation, 2u);
  EXPECT_EQ(results[0].row, 0u);
  EXPECT_EQ(results[0].fact, SignatureState::Signed);
  EXPECT_EQ(results[1].generation, 2u);
  EXPECT_EQ(results[1].fact, SignatureState::NotSigned);
  CloseHandle(release);
  DestroyWindow(target);
}

TEST(SignatureProviderTest, GoingAwayWithWorkQueuedDoesNotWaitForIt) {
  HWND target = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  std::atomic<int> checks{0};
  {
    SignatureProvider provider(target, kReady, [&](const std::wstring&) {
      ++checks;
      Sleep(200);
      return SignatureState::NotSigned;
    });
    provider.Request(1, std::vector<std::wstring>(50, L"slow.exe"));
    test::WaitFor([&] { return checks.load() >= 1; }, std::chrono::seconds(5));
  }  // stops after the check in progress
  EXPECT_LE(checks.load(), 2);
  DestroyWindow(target);
}

// Paths added one at a time (a folder tree's expansions) queue behind the
// request's own and answer in its generation; a new request drops them.
TEST(FactWorkerTest, AddedPathsJoinTheLatestRequestUntilANewOneComes) {
  HWND target = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(target, nullptr);
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<int> fetched{0};
  std::vector<winui::FactWorker<std::size_t>::Result> results;
  {
    winui::FactWorker<std::size_t> worker(target, kReady, [&](const std::wstring& path) {
      ++fetched;
      if (path == L"hold") WaitForSingleObject(release, 10000);
      return path.size();
    });
    worker.Request(7, {L"hold"});
    ASSERT_TRUE(test::WaitFor([&] { return fetched.load() == 1; }, std::chrono::seconds(5)));
    worker.Add(3, L"abc");
    worker.Add(5, L"abcde");
    SetEvent(release);
    ASSERT_TRUE(test::WaitFor(
        [&] {
          MSG message;
          while (PeekMessageW(&message, target, kReady, kReady, PM_REMOVE)) {
            for (auto& result : worker.Take()) results.push_back(result);
          }
          return results.size() >= 3;
        },
        std::chrono::seconds(10)));
    // A new request: the paths added to the old one are not fetched any more.
    ResetEvent(release);
    worker.Request(8, {L"hold"});
    worker.Add(9, L"dropped");
    worker.Request(9, {});
    SetEvent(release);
  }
  ASSERT_EQ(results.size(), 3u);
  for (const auto& result : results) {
    EXPECT_EQ(result.generation, 7u);
    EXPECT_EQ(result.fact, result.row == 0 ? 4u : result.row);  // "hold", "abc", "abcde"
  }
  EXPECT_LE(fetched.load(), 4) << "the path added to a replaced request was fetched";
  CloseHandle(release);
  DestroyWindow(target);
}

}  // namespace
}  // namespace kestro::systools
