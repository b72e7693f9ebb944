// Navigation, tab strips, the status frame animation and the close flow.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/close_flow.hpp"
#include "app/navigation.hpp"
#include "app/status_frame.hpp"

namespace kestro::app {
namespace {

TEST(Navigation, OnlyTheSelectedPageShowsAndTabPagesReapplyTheirLayout) {
  // A new Navigation starts on the Status page.
  Navigation nav;
  EXPECT_EQ(nav.Current(), Page::Status);
  for (int i = 0; i < kPageCount; ++i) {
    const auto step = nav.Select(static_cast<Page>(i));
    EXPECT_EQ(nav.Current(), static_cast<Page>(i));
    // Select returns the visibility of every page, with exactly the selected page shown. It also
    // returns the tab layout to reapply: the scan tabs for page 1, the tools tabs for page 3, and
    // none otherwise.
    for (int j = 0; j < kPageCount; ++j) EXPECT_EQ(step.visible[static_cast<std::size_t>(j)], i == j) << i << " " << j;
    const TabLayout expected = i == 1 ? TabLayout::ScanTabs : i == 3 ? TabLayout::ToolsTabs : TabLayout::None;
    EXPECT_EQ(step.reapply, expected) << i;
  }
}

TEST(Navigation, ClickingTheCurrentEntryAgainKeepsItAndReappliesItsTabs) {
  Navigation nav;
  nav.Select(Page::Tools);
  // Selecting the page already shown still returns that page as visible with its tab layout, so
  // the tabs are laid out again.
  const auto again = nav.Select(Page::Tools);
  EXPECT_TRUE(again.visible[3]);
  EXPECT_EQ(again.reapply, TabLayout::ToolsTabs);
  nav.Select(Page::Scan);
  EXPECT_EQ(nav.Select(Page::Scan).reapply, TabLayout::ScanTabs);
}

TEST(TabStrips, PanelPositions) {
  // The panel's left edge depends on the tab. The two scan tabs differ, the first three tools tabs
  // share one value, and the fourth tools tab differs.
  EXPECT_EQ(ScanTabPanelLeft(1), 153);  // "Directory"
  EXPECT_EQ(ScanTabPanelLeft(2), 149);  // "Current Report"
  for (int tab : {1, 2, 3}) EXPECT_EQ(ToolsTabPanelLeft(tab), 473) << tab;
  EXPECT_EQ(ToolsTabPanelLeft(4), 477);  // "Quarantine List"
}

// Clicks once, then records the height after every Step until Step returns false. The height after
// the final Step is recorded too. The cap of 100 entries ends the loop if Step never returns
// false.
std::vector<int> Animate(StatusFrame& frame) {
  std::vector<int> heights;
  EXPECT_TRUE(frame.Click());
  bool more = true;
  while (more) {
    more = frame.Step();
    heights.push_back(frame.HeightTwips());
    if (heights.size() > 100) break;
  }
  return heights;
}

TEST(StatusFrame, TwentyThreeStepsEachWayReachTheLimitsExactly) {
  StatusFrame frame;
  EXPECT_EQ(frame.HeightTwips(), 2000);
  EXPECT_EQ(frame.Caption(), L"More");

  const auto grow = Animate(frame);
  ASSERT_EQ(grow.size(), 23u);
  // Each step adds 150 twips, so 2000 + 23 × 150 = 5450 is reached exactly on the last step.
  for (std::size_t i = 0; i < grow.size(); ++i) EXPECT_EQ(grow[i], 2000 + 150 * static_cast<int>(i + 1));
  EXPECT_EQ(frame.HeightTwips(), 5450);
  EXPECT_EQ(frame.Caption(), L"Fewer");

  const auto shrink = Animate(frame);  // the second click goes back to exactly 2,000
  ASSERT_EQ(shrink.size(), 23u);
  // Shrinking mirrors growing. The first step takes 5450 to 5300 and the 23rd lands on 2000, so
  // repeated clicks do not drift.
  EXPECT_EQ(shrink.front(), 5300);
  EXPECT_EQ(frame.HeightTwips(), 2000);
  EXPECT_EQ(frame.Caption(), L"More");
}

TEST(StatusFrame, AClickDuringTheAnimationIsIgnoredAndTheCaptionChangesAtTheEnd) {
  StatusFrame frame;
  frame.Click();
  for (int i = 0; i < 10; ++i) frame.Step();
  // Ten steps in, the animation is still running, so the click is refused. The caption changes
  // only when an animation ends, so it still reads More.
  EXPECT_FALSE(frame.Click());
  EXPECT_EQ(frame.Caption(), L"More");
  while (frame.Step()) {
  }
  EXPECT_EQ(frame.HeightTwips(), 5450);
  EXPECT_EQ(frame.Caption(), L"Fewer");
  EXPECT_FALSE(frame.Step());  // no animation: nothing moves
  EXPECT_EQ(frame.HeightTwips(), 5450);
}

TEST(StatusFrame, TwipsToPixels) {
  // All four pairs match 15 twips per pixel with the fraction dropped. For example, 2000 / 15 =
  // 133.3 gives 133, and 9170 / 15 = 611.3 gives 611.
  EXPECT_EQ(TwipsToPixels(2000), 133);
  EXPECT_EQ(TwipsToPixels(5450), 363);
  EXPECT_EQ(TwipsToPixels(12270), 818);
  EXPECT_EQ(TwipsToPixels(9170), 611);
}

// A host that records every callback in call order. Ask keeps the question and returns answer, and
// HideToNotificationArea reports whether the icon exists.
struct CloseHost : CloseFlowHost {
  void SaveSettings() override { calls.push_back("save"); }
  bool ScanRunning() override { return scanning; }
  bool Ask(std::wstring_view question) override {
    asked = std::wstring(question);
    calls.push_back("ask");
    return answer;
  }
  void StopScan() override { calls.push_back("stop scan"); }
  void DeleteMarker(std::string_view name) override { calls.push_back("delete " + std::string(name)); }
  void EndProgram() override { calls.push_back("end"); }
  bool HideToNotificationArea() override {
    calls.push_back("hide");
    return iconPresent;
  }
  bool scanning = false;
  bool iconPresent = true;
  bool answer = true;
  std::wstring asked;
  std::vector<std::string> calls;
};

TEST(CloseFlow, YesSavesRemovesTheMarkersAndEnds) {
  CloseHost host;
  EXPECT_EQ(RunCloseFlow(host), CloseOutcome::Ended);
  EXPECT_EQ(host.asked, L"Are you sure want to exit ?");
  // Settings are saved before the question, so they are stored even when the user stays. On yes,
  // the two markers are deleted and then the program ends.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"save", "ask", "delete VirusDetected", "delete MulaiScan", "end"}));
}

TEST(CloseFlow, NoKeepsTheWindowButTheOptionsAreSaved) {
  CloseHost host;
  host.answer = false;
  EXPECT_EQ(RunCloseFlow(host), CloseOutcome::Stayed);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"save", "ask"}));
}

TEST(CloseFlow, DuringAScanItAsksToAbortAndStopsTheScan) {
  CloseHost host;
  host.scanning = true;
  EXPECT_EQ(RunCloseFlow(host), CloseOutcome::Ended);
  EXPECT_EQ(host.asked, L"Are you sure want to abort scan ?");
  // During a scan the question changes. On yes, the scan is stopped before the markers are
  // deleted.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"save", "ask", "stop scan", "delete VirusDetected",
                                                  "delete MulaiScan", "end"}));
  host.calls.clear();
  host.answer = false;
  EXPECT_EQ(RunCloseFlow(host), CloseOutcome::Stayed);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"save", "ask"}));
}

// "Keep open": the close box hides the window to the notification area; Exit
// asks as the close box did; without an icon the window is never hidden.
TEST(CloseFlow, KeepOpenHidesOnTheCloseBoxOnlyAndOnlyWithAnIcon) {
  struct Case {
    CloseRequest request;
    bool keepOpen;
    bool iconPresent;
    CloseOutcome outcome;
    std::vector<std::string> calls;
  };
  // closes is the full close flow. hideThenClose is what the close box does with keep-open but no
  // icon: it tries to hide, fails, and then runs the whole flow.
  const std::vector<std::string> closes = {"save", "ask", "delete VirusDetected", "delete MulaiScan", "end"};
  std::vector<std::string> hideThenClose = {"hide"};
  hideThenClose.insert(hideThenClose.end(), closes.begin(), closes.end());
  const Case cases[] = {
      {CloseRequest::CloseBox, true, true, CloseOutcome::Hidden, {"hide"}},
      {CloseRequest::CloseBox, false, true, CloseOutcome::Ended, closes},
      {CloseRequest::CloseBox, true, false, CloseOutcome::Ended, hideThenClose},
      {CloseRequest::ExitCommand, true, true, CloseOutcome::Ended, closes},
      {CloseRequest::ExitCommand, false, true, CloseOutcome::Ended, closes},
  };
  // The Hidden case runs neither the save nor the question. Exit ignores keepOpen and always runs
  // the close flow.
  for (const Case& c : cases) {
    CloseHost host;
    host.iconPresent = c.iconPresent;
    EXPECT_EQ(RunCloseRequest(host, c.request, c.keepOpen), c.outcome);
    EXPECT_EQ(host.calls, c.calls);
  }
  // Exit during a scan asks to abort it, as the close box does.
  CloseHost host;
  host.scanning = true;
  host.answer = false;
  // With the answer no, the scan is not stopped and the window stays.
  EXPECT_EQ(RunCloseRequest(host, CloseRequest::ExitCommand, true), CloseOutcome::Stayed);
  EXPECT_EQ(host.asked, L"Are you sure want to abort scan ?");
}

}  // namespace
}  // namespace kestro::app
