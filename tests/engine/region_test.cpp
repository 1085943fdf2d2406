#include "engine/region.h"

#include <gtest/gtest.h>

#include <vector>

namespace kalio {
namespace {

std::vector<TRect> Rects(const TRegion& r) { return std::vector<TRect>(r.begin(), r.end()); }

TEST(RegionTest, RectInsideStoredOneChangesNothing) {
  TRegion r;
  r.Add({0, 0, 10, 10});
  r.Add({2, 2, 5, 5});
  r.Add({0, 0, 10, 10});
  EXPECT_EQ(Rects(r), (std::vector<TRect>{{0, 0, 10, 10}}));
}

TEST(RegionTest, TouchingRectsStaySeparate) {
  TRegion r;
  r.Add({0, 0, 10, 10});
  r.Add({10, 0, 20, 10});
  r.Add({0, 10, 10, 20});
  EXPECT_EQ(r.Count(), 3);
  EXPECT_EQ(r.Get(1), (TRect{10, 0, 20, 10}));
  EXPECT_EQ(r.Get(3), TRect{});
}

TEST(RegionTest, RectOverlappingTwoFusesAllThree) {
  TRegion r;
  r.Add({0, 0, 10, 10});
  r.Add({20, 0, 30, 10});
  r.Add({100, 100, 101, 101});
  r.Add({5, 5, 25, 6});
  EXPECT_EQ(Rects(r), (std::vector<TRect>{{100, 100, 101, 101}, {0, 0, 30, 10}}));
}

TEST(RegionTest, GrownRectIsScannedAgainstEarlierOnes) {
  TRegion r;
  // The new rect overlaps only the first stored one; their bounding box
  // reaches the second, which the backward scan has already passed.
  r.Add({0, 0, 20, 4});
  r.Add({15, 6, 20, 10});
  r.Add({2, 2, 4, 12});
  EXPECT_EQ(Rects(r), (std::vector<TRect>{{0, 0, 20, 12}}));
}

TEST(RegionTest, EmptyAndInvertedRectsAreIgnored) {
  TRegion r;
  r.Add({5, 5, 5, 9});
  r.Add({9, 0, 3, 4});  // right < left
  r.Add({0, 9, 4, 3});  // bottom < top
  EXPECT_EQ(r.Count(), 0);
  r.Add({0, 0, 1, 1});
  r.Clear();
  EXPECT_TRUE(r.IsEmpty());
}

}  // namespace
}  // namespace kalio
