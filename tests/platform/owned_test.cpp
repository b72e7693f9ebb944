// The owning handle template: every real handle is closed exactly once, the
// "no handle" values never, whatever the sequence of moves and resets.
#include "platform/owned.hpp"

#include <gtest/gtest.h>

#include <map>

namespace kestro::platform {
namespace {

// Integer handles where both 0 and -1 mean "no handle" (as NULL and
// INVALID_HANDLE_VALUE do for kernel handles); closes are counted per value.
std::map<int, int> closes;

struct CountingTraits {
  using Handle = int;
  static Handle None() { return 0; }
  static bool IsNone(Handle handle) { return handle == 0 || handle == -1; }
  static void Close(Handle handle) { ++closes[handle]; }
};
using Counted = Owned<CountingTraits>;

// A kind whose release can fail: closing an odd value reports failure (as a
// close that surfaces a lost write does).
struct CheckedTraits {
  using Handle = int;
  static Handle None() { return 0; }
  static bool IsNone(Handle handle) { return handle == 0 || handle == -1; }
  static bool Close(Handle handle) {
    ++closes[handle];
    return handle % 2 == 0;
  }
};
using Checked = Owned<CheckedTraits>;

class OwnedTest : public ::testing::Test {
 protected:
  void SetUp() override { closes.clear(); }
};

TEST_F(OwnedTest, BothNoHandleValuesAreEmptyAndNeverClosed) {
  for (const int none : {0, -1}) {
    Counted owned(none);
    EXPECT_FALSE(owned) << none;
    EXPECT_EQ(owned.get(), 0) << "stored as the one empty value";
    owned.Reset(-1);
    owned.Reset();
  }
  EXPECT_TRUE(closes.empty());
}

TEST_F(OwnedTest, EachRealHandleIsClosedExactlyOnceThroughMovesAndResets) {
  {
    Counted a(7);
    EXPECT_TRUE(a);
    Counted b(std::move(a));  // a no longer owns 7
    EXPECT_FALSE(a);
    Counted c(8);
    c = std::move(b);  // closes 8, takes 7
    EXPECT_EQ(closes[8], 1);
    auto& self = c;
    c = std::move(self);  // moving onto itself keeps the handle
    EXPECT_EQ(c.get(), 7);
    c.Reset(7);  // the same handle again is not closed
    EXPECT_EQ(closes[7], 0);
    c.Reset(9);  // closes 7
    EXPECT_EQ(closes[7], 1);
    *c.Out() = 10;  // Out closes 9 first, then receives 10
    EXPECT_EQ(closes[9], 1);
    EXPECT_EQ(c.get(), 10);
    Counted d(11);
    EXPECT_EQ(d.Release(), 11);  // given up, never closed
  }
  EXPECT_EQ(closes, (std::map<int, int>{{7, 1}, {8, 1}, {9, 1}, {10, 1}}));
}

TEST_F(OwnedTest, CloseReportsTheReleaseAndLeavesTheOwnerEmpty) {
  struct Case {
    int handle;
    bool closed;  // what Close answers
  };
  for (const Case& c : {Case{4, true}, Case{5, false}, Case{0, true}, Case{-1, true}}) {
    Checked owned(c.handle);
    EXPECT_EQ(owned.Close(), c.closed) << c.handle;
    EXPECT_FALSE(owned) << c.handle;
    EXPECT_TRUE(owned.Close()) << "closing again is closing nothing";
  }
  // Each real handle was released once, by Close; the destructors found
  // nothing left to release.
  EXPECT_EQ(closes, (std::map<int, int>{{4, 1}, {5, 1}}));

  // A kind whose release reports nothing counts as closed.
  closes.clear();
  Counted counted(3);
  EXPECT_TRUE(counted.Close());
  EXPECT_FALSE(counted);
  EXPECT_EQ(closes, (std::map<int, int>{{3, 1}}));
}

}  // namespace
}  // namespace kestro::platform
