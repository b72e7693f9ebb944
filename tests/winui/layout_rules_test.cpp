// The portable layout rules: anchors, dialog units and DPI scaling, control
// id blocks.
#include <gtest/gtest.h>

#include "winui/anchor_layout.hpp"
#include "winui/control_ids.hpp"
#include "winui/dialog_units.hpp"

namespace kestro::winui {
namespace {

TEST(AnchorLayoutTest, EachEdgeCombinationFollowsTheParent) {
  const Box declared{10, 20, 110, 70};  // in a 200 x 100 parent
  const Size was{200, 100};
  const struct {
    std::uint8_t anchors;
    Size now;
    Box expected;
  } cases[] = {
      {kAnchorTopLeft, {300, 160}, {10, 20, 110, 70}},  // stays
      {kAnchorAll, {300, 160}, {10, 20, 210, 130}},     // stretches both ways
      {kAnchorLeft | kAnchorRight | kAnchorTop, {300, 160}, {10, 20, 210, 70}},
      {kAnchorRight | kAnchorBottom, {300, 160}, {110, 80, 210, 130}},  // moves, same size
      {kAnchorLeft | kAnchorRight | kAnchorBottom, {150, 90}, {10, 10, 60, 60}},
      {0, {300, 160}, {10, 20, 110, 70}},        // no anchor: as top-left
      {kAnchorAll, {50, 40}, {10, 20, 10, 20}},  // never below zero size
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AnchoredBox(declared, was, c.anchors, c.now), c.expected) << int{c.anchors};
  }
}

TEST(DialogUnitsTest, UnitsComeFromTheFontAndScaleWithDpi) {
  // Tahoma 8 pt at 96 DPI measures about 6 x 13: the classic base units.
  const DialogUnits units = DialogUnits::FromMetrics(312, 13);
  EXPECT_EQ(units.baseX, 6);
  EXPECT_EQ(units.baseY, 13);
  EXPECT_EQ(units.X(4), 6);
  EXPECT_EQ(units.Y(8), 13);
  EXPECT_EQ(units.X(6), 9);    // 6 * 6 / 4
  EXPECT_EQ(units.Y(14), 23);  // 14 * 13 / 8 = 22.75
  // Missing measures keep the defaults.
  EXPECT_EQ(DialogUnits::FromMetrics(0, -1).baseX, DialogUnits{}.baseX);

  const struct {
    int dpi, scaled16, bodyHeight;
  } cases[] = {{96, 16, -12}, {120, 20, -15}, {144, 24, -18}, {0, 16, -12}};
  for (const auto& c : cases) {
    EXPECT_EQ(ScaleForDpi(16, c.dpi), c.scaled16) << c.dpi;
    EXPECT_EQ(FontHeightForPoints(9, c.dpi), c.bodyHeight) << c.dpi;
  }
  // Rounding as MulDiv: half away from zero, a zero divisor gives -1.
  EXPECT_EQ(MulDivRound(3, 1, 2), 2);
  EXPECT_EQ(MulDivRound(-3, 1, 2), -2);
  EXPECT_EQ(MulDivRound(5, 3, -2), -8);
  EXPECT_EQ(MulDivRound(1, 1, 0), -1);
}

TEST(ControlIdsTest, BlocksAreApartAndEachIdHasOneOwner) {
  EXPECT_TRUE(RangesAreOrderedAndApart());
  for (const IdRange& range : kIdRanges) {
    EXPECT_EQ(BlockOfId(range.first), range.block);
    EXPECT_EQ(BlockOfId(range.last), range.block);
    EXPECT_TRUE(InBlock(range.block, range.first));
    EXPECT_FALSE(InBlock(range.block, range.last + 1));
  }
  EXPECT_EQ(BlockOfId(1), IdBlock::Count);  // IDOK belongs to no block
}

}  // namespace
}  // namespace kestro::winui
