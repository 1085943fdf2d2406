/*
 * Checks the stroke antialiaser only through the coverage it reports per pixel. Stroke feeds a
 * list of points to a TAntialiaser, calls Flush, and stores each reported pixel's coverage in a
 * map keyed by (x, y). It can also count pixels that are reported more than once. The tests cover
 * a single point's disc and fade band, a horizontal stroke that must report each pixel once, and a
 * zero feather with a long jump.
 */
#include "engine/antialiaser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>

namespace kalio {
namespace {

using Coverage = std::map<std::pair<int, int>, float>;

Coverage Stroke(int thickness, float feather, std::initializer_list<std::pair<float, float>> points,
                int* duplicates = nullptr) {
  Coverage out;
  TAntialiaser aa(thickness, feather, [&](int x, int y, float c) {
    // A repeated pixel overwrites the earlier value, so the map keeps the last report; the counter
    // is only bumped when the caller passes one.
    if (duplicates && out.count({x, y})) ++*duplicates;
    out[{x, y}] = c;
  });
  for (auto [x, y] : points) aa.AddPoint(x, y);
  aa.Flush();
  return out;
}

TEST(AntialiaserTest, SinglePointGivesADiscWithFeatheredEdge) {
  const Coverage c = Stroke(4, 1.0f, {{10, 10}});
  // r = 2: distance < 2 is fully covered, 2 … 3 fades, 3 and beyond is not reported.
  EXPECT_FLOAT_EQ(c.at({10, 10}), 1.0f);
  EXPECT_FLOAT_EQ(c.at({11, 11}), 1.0f);
  EXPECT_FLOAT_EQ(c.at({12, 10}), 1.0f);  // dist 2: (2 + 1 - 2) / 1
  // sqrt(5) ≈ 2.236 lies inside the fade band, so coverage is (2 + 1 - 2.236) / 1 ≈ 0.764.
  EXPECT_NEAR(c.at({12, 11}), 3.0f - std::sqrt(5.0f), 1e-6);
  // Distance 3 is r + feather, where coverage would reach 0, so the pixel is left out entirely.
  EXPECT_EQ(c.count({13, 10}), 0u);
  EXPECT_NEAR(c.at({12, 12}), 3.0f - std::sqrt(8.0f), 1e-6);
}

TEST(AntialiaserTest, MovingStrokeReportsEachPixelOnceWithItsNearestDistance) {
  int duplicates = 0;
  // Thickness 2 gives r = 1, so with feather 0.5 reported pixels lie within distance 1.5 of the
  // line.
  const Coverage c = Stroke(2, 0.5f, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}, &duplicates);
  EXPECT_EQ(duplicates, 0);
  for (int x = 0; x <= 5; ++x) {
    EXPECT_FLOAT_EQ(c.at({x, 0}), 1.0f) << x;
    // dist 1 = r: inside the feather, (1 + 0.5 - 1) / 0.5.
    EXPECT_FLOAT_EQ(c.at({x, 1}), 1.0f) << x;
    // Row 2 is at distance 2 from every point, past r + feather = 1.5.
    EXPECT_EQ(c.count({x, 2}), 0u) << x;
  }
  // (-2, 0) and (7, 0) are 2 away from the nearest end point, also past 1.5.
  EXPECT_EQ(c.count({-2, 0}), 0u);
  EXPECT_EQ(c.count({7, 0}), 0u);
}

TEST(AntialiaserTest, ZeroFeatherIsAHardEdgeAndBigJumpsStartOver) {
  const Coverage c = Stroke(2, 0.0f, {{0, 0}, {100, 50}});
  for (const auto& [pos, cov] : c) EXPECT_FLOAT_EQ(cov, 1.0f);
  // With zero feather the four neighbours at distance 1 = r are not reported either, and nothing
  // is drawn along the gap between the two points.
  EXPECT_EQ(c.size(), 2u);  // only the two points' own pixels lie within r = 1
  EXPECT_TRUE(c.count({0, 0}) && c.count({100, 50}));
}

}  // namespace
}  // namespace kalio
