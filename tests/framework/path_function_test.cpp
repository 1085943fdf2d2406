/*
 * Checks the path functions, which map a step number to an x, y point: straight segments,
 * accelerated segments, arcs, cubic Bézier curves, composites of sub-paths, and paths computed by
 * a sub-function. A path gets its step in C1[0] and its geometry in C2, and is then prepared. It
 * is driven by SetStepAndCompute and read through GetX, GetY, GetLength, GetStepCount and
 * GetBounds. Paths loaded from XML are bound with Bind(nullptr) and then prepared before their
 * first step.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <numbers>

#include "framework/function_fixture.h"
#include "framework/path_function_classes.h"

namespace kalio {
namespace {

using testing_support::Column;
using testing_support::LoadFunctionAs;
using testing_support::MakeFunction;

constexpr double kPi = std::numbers::pi;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A path with outputs x, y, the step in C1[0] and the geometry in C2 (and
// further columns when given).
Ref<TAbstractPathFunction> MakePath(const std::string& type, const Column& geometry,
                                    const std::vector<Column>& more = {}) {
  // The first given column, C1, holds the step starting at 0, the geometry comes next as C2, and
  // any extra columns follow.
  std::vector<Column> columns = {{0}, geometry};
  columns.insert(columns.end(), more.begin(), more.end());
  Ref<TAbstractPathFunction> p = MakeFunction<TAbstractPathFunction>(type, 2, columns);
  // An unknown type gives a null path, which callers check before use.
  if (p) p->Prepare();
  return p;
}

struct PointCase {
  double step;
  double x;
  double y;
};

void ExpectPoints(TAbstractPathFunction* p, std::initializer_list<PointCase> cases) {
  for (const PointCase& c : cases) {
    p->SetStepAndCompute(c.step);
    EXPECT_NEAR(p->GetX(), c.x, 1e-3) << "step " << c.step;
    EXPECT_NEAR(p->GetY(), c.y, 1e-3) << "step " << c.step;
  }
}

// Geometry is x0, y0, x1, y1, count. A fractional step is truncated (5.9 acts as 5), and steps
// outside 0..count are not clamped: 12 extrapolates to (12, 24) and -1 to (-1, -2).
TEST(SegmentPath, MovesLinearlyAndMeasuresTheRoundedSquare) {
  // (0, 0) to (10, 20) in 10 steps.
  Ref<TAbstractPathFunction> p = MakePath("path_segment", {0, 0, 10, 20, 10, 0});
  ASSERT_TRUE(p);
  ExpectPoints(p.get(), {{0, 0, 0}, {5, 5, 10}, {5.9, 5, 10}, {10, 10, 20}, {12, 12, 24}, {-1, -1, -2}});
  EXPECT_FLOAT_EQ(p->GetLength(), std::sqrt(500.0f));  // a float cell
  EXPECT_EQ(p->GetStepCount(), 10);
  // sqrt(round(0.7^2 + 0.7^2)) = sqrt(1): the square is rounded first.
  EXPECT_EQ(MakePath("path_segment", {0, 0, 0.7, 0.7, 1, 0})->GetLength(), 1);
  // Bounds round each coordinate: -3.4 gives -3 and 7.6 gives 8, while 2.5 gives 2, like 10.5.
  const TPathBounds b = MakePath("path_segment", {10.5, -3.4, 2.5, 7.6, 1, 0})->GetBounds();
  EXPECT_EQ(b.left, 2);
  EXPECT_EQ(b.top, -3);
  EXPECT_EQ(b.right, 10);  // round(10.5) halves to even
  EXPECT_EQ(b.bottom, 8);
  // No steps: at the end at once.
  ExpectPoints(MakePath("path_segment", {0, 0, 10, 20, 0, 0}).get(), {{0, 10, 20}, {3, 10, 20}});
}

// With loop="yes" the step wraps into 0..count-1: 12 gives step 2, or (2, 4), 29 gives 9, -3 wraps
// up to 7, and 1e9 gives 0. A NaN step gives a NaN point rather than a wrapped one.
TEST(SegmentPath, LoopingWrapsTheStepIntoTheCount) {
  Ref<TSegmentPathFunction> p = LoadFunctionAs<TSegmentPathFunction>(R"(<function type="path_segment" name="s"
      loop="yes"><paramdefs><paramdef name="x" col="0" static="yes"/><paramdef name="y" col="0" static="yes"/>
      <paramdef name="step" col="1" static="yes"/><paramdef name="x0" col="2" static="yes"/>
      <paramdef name="y0" col="2" static="yes"/><paramdef name="x1" col="2" static="yes" value="10"/>
      <paramdef name="y1" col="2" static="yes" value="20"/><paramdef name="count" col="2" static="yes" value="10"/>
      </paramdefs></function>)");
  ASSERT_TRUE(p);
  p->Bind(nullptr);
  p->Prepare();
  ExpectPoints(p.get(), {{12, 2, 4}, {10, 0, 0}, {29, 9, 18}, {-3, 7, 14}, {1e9, 0, 0}});
  p->SetStepAndCompute(kNaN);
  EXPECT_TRUE(std::isnan(p->GetX()));
}

TEST(AcceleratedPath, CoversHalfATSquaredPlusUTAlongTheLength) {
  // 100 long along x; u = 2, a = 4: after t steps 2t^2 + 2t.
  Ref<TAbstractPathFunction> p = MakePath("path_segment_accelerate", {0, 0, 100, 0, 10, 0, 2, 4});
  EXPECT_EQ(p->GetLength(), 100);
  ExpectPoints(p.get(), {{0, 0, 0}, {1, 4, 0}, {3, 24, 0}, {5, 60, 0}});
  // A segment of no length stays at its start.
  ExpectPoints(MakePath("path_segment_accelerate", {5, 5, 5, 5, 10, 0, 2, 4}).get(), {{3, 5, 5}});
}

TEST(ArcPath, TurnsByTheDirectionAndBoundsThePassedQuarters) {
  // From (10, 0) to (0, 10) about the origin, 4 steps.
  Ref<TAbstractPathFunction> rising = MakePath("path_arc", {10, 0, 0, 10, 4, 0, 0, 0}, {{0, 0, 0, 0}, {1}});
  EXPECT_NEAR(rising->GetLength(), 10 * kPi / 2, 1e-4);
  const double h = 10 * std::sqrt(0.5);
  ExpectPoints(rising.get(), {{0, 10, 0}, {2, h, h}, {4, 0, 10}});
  TPathBounds b = rising->GetBounds();
  // Only the first quarter is passed, so the bounds are the box of the two end points.
  EXPECT_EQ(std::vector<int>({b.left, b.top, b.right, b.bottom}), std::vector<int>({0, 0, 10, 10}));

  // Direction 0 goes the long way round, through the other three quarters.
  Ref<TAbstractPathFunction> falling = MakePath("path_arc", {10, 0, 0, 10, 4, 0, 0, 0}, {{0, 0, 0, 0}, {0}});
  EXPECT_NEAR(falling->GetLength(), 10 * 3 * kPi / 2, 1e-4);
  ExpectPoints(falling.get(), {{0, 10, 0}, {2, -h, -h}, {4, 0, 10}});
  b = falling->GetBounds();
  EXPECT_EQ(std::vector<int>({b.left, b.top, b.right, b.bottom}), std::vector<int>({-10, -10, 10, 10}));

  // A spiral: the radius moves from 10 to 5; bounds use the start radius.
  Ref<TAbstractPathFunction> spiral = MakePath("path_arc", {10, 0, -5, 0, 2, 0, 0, 0}, {{0, 0, 0, 0}, {1}});
  ExpectPoints(spiral.get(), {{1, 0, 7.5}, {2, -5, 0}});
  b = spiral->GetBounds();
  EXPECT_EQ(std::vector<int>({b.left, b.top, b.right, b.bottom}), std::vector<int>({-10, 0, 10, 10}));
}

TEST(BezierPath, PointsAndLengthOfStraightAndCurvedCurves) {
  // Control points on the chord: a straight line of length 30.
  Ref<TAbstractPathFunction> line = MakePath("path_bezier", {0, 0, 30, 0, 2, 0, 10, 0, 20, 0});
  EXPECT_EQ(line->GetLength(), 30);
  ExpectPoints(line.get(), {{0, 0, 0}, {1, 15, 0}, {2, 30, 0}});

  // A bulging curve: the length is close to a fine polyline's.
  const double g[] = {0, 0, 100, 0, 2, 0, 0, 100, 100, 100};
  Ref<TAbstractPathFunction> curve = MakePath("path_bezier", Column(std::begin(g), std::end(g)));
  double polyline = 0;
  double px = 0, py = 0;
  // A 10000-chord polyline of the same cubic serves as the reference length; the start term is
  // left out because the start is at the origin.
  for (int i = 1; i <= 10000; ++i) {
    const double k = i / 10000.0, u = 1 - k;
    const double x = 3 * k * u * u * g[6] + 3 * k * k * u * g[8] + k * k * k * g[2];
    const double y = 3 * k * u * u * g[7] + 3 * k * k * u * g[9] + k * k * k * g[3];
    polyline += std::hypot(x - px, y - py);
    px = x;
    py = y;
  }
  EXPECT_NEAR(curve->GetLength(), polyline, polyline * 0.01);
  // At step 1 of 2, k = 0.5: x = 3·0.125·100 + 0.125·100 = 50 and y = 3·0.125·100·2 = 75.
  ExpectPoints(curve.get(), {{1, 50, 75}});
  const TPathBounds b = curve->GetBounds();
  // The bottom is 75, the curve's own lowest point, not the control points' 100.
  EXPECT_EQ(std::vector<int>({b.left, b.top, b.right, b.bottom}), std::vector<int>({0, 0, 100, 75}));
}

TEST(BezierPath, DegenerateCurvesEndTheirSubdivision) {
  // Both ends on one point: every half is degenerate again. NaN never
  // counts as flat. Each must end, bounded by the subdivision depth.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(MakePath("path_bezier", {5, 5, 5, 5, 10, 0, 5, 5, 5, 5})->GetLength(), 0);
  const double loop = MakePath("path_bezier", {0, 0, 0, 0, 10, 0, 50, 100, -50, 100})->GetLength();
  EXPECT_GT(loop, 150);
  EXPECT_TRUE(std::isnan(MakePath("path_bezier", {0, 0, 1, 1, 10, 0, kNaN, 0, 0, 0})->GetLength()));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

// Two segments: (0, 0)-(10, 0) in 10 steps, then (10, 0)-(10, 5) in 5.
std::string CompositeXml(bool loop) {
  // Builds one path_segment sub-function whose x0, y0, x1, y1 and count are given as C2 values in
  // that order.
  auto segment = [](const char* name, int x0, int y0, int x1, int y1, int count) {
    return std::string(R"(<function type="path_segment" name=")") + name + R"("><paramdefs>
        <paramdef name="x" col="0" static="yes"/><paramdef name="y" col="0" static="yes"/>
        <paramdef name="step" col="1" static="yes"/>
        <paramdef name="x0" col="2" static="yes" value=")" +
           std::to_string(x0) + R"("/>
        <paramdef name="y0" col="2" static="yes" value=")" +
           std::to_string(y0) + R"("/>
        <paramdef name="x1" col="2" static="yes" value=")" +
           std::to_string(x1) + R"("/>
        <paramdef name="y1" col="2" static="yes" value=")" +
           std::to_string(y1) + R"("/>
        <paramdef name="count" col="2" static="yes" value=")" +
           std::to_string(count) + R"("/>
        <paramdef name="length" col="2" static="yes"/></paramdefs></function>)";
  };
  // The composite's own xe, ye (-1, -2) is the point used past the end of its sub-paths.
  return std::string(R"(<function type="path_composite" name="c" loop=")") + (loop ? "yes" : "no") +
         R"("><paramdefs><paramdef name="x" col="0" static="yes"/><paramdef name="y" col="0" static="yes"/>
         <paramdef name="step" col="1" static="yes"/><paramdef name="x0" col="2" static="yes"/>
         <paramdef name="y0" col="2" static="yes"/><paramdef name="xe" col="2" static="yes" value="-1"/>
         <paramdef name="ye" col="2" static="yes" value="-2"/><paramdef name="count" col="2" static="yes"/>
         <paramdef name="length" col="2" static="yes"/></paramdefs><functions>)" +
         segment("first", 0, 0, 10, 0, 10) + segment("second", 10, 0, 10, 5, 5) + "</functions></function>";
}

TEST(CompositePath, WalksItsSubPathsAndPastTheEndGivesItsOwnEndPoint) {
  Ref<TCompositePathFunction> p = LoadFunctionAs<TCompositePathFunction>(CompositeXml(false));
  ASSERT_TRUE(p);
  p->Bind(nullptr);
  p->Prepare();
  // The step count and length are the sums over the sub-paths, 10 + 5.
  EXPECT_EQ(p->GetStepCount(), 15);
  EXPECT_EQ(p->GetLength(), 15);
  // Forward, then back to an earlier sub-path (the walk restarts).
  ExpectPoints(p.get(),
               {{0, 0, 0}, {4, 4, 0}, {10, 10, 0}, {12, 10, 2}, {14, 10, 4}, {3, 3, 0}, {13, 10, 3}});
  // Past the end: the composite's own C2[2], C2[3].
  ExpectPoints(p.get(), {{15, -1, -2}, {100, -1, -2}});
  const TPathBounds b = p->GetBounds();
  EXPECT_EQ(std::vector<int>({b.left, b.top, b.right, b.bottom}), std::vector<int>({0, 0, 10, 5}));

  Ref<TCompositePathFunction> looping = LoadFunctionAs<TCompositePathFunction>(CompositeXml(true));
  looping->Bind(nullptr);
  looping->Prepare();
  // Looping wraps over the total of 15: 27 becomes 12, which is step 2 of the second segment, (10,
  // 2), and -1 becomes 14, (10, 4).
  ExpectPoints(looping.get(), {{15, 0, 0}, {27, 10, 2}, {-1, 10, 4}});
}

TEST(CompositePath, WithoutSubPathsItStaysAtItsEndPoint) {
  Ref<TAbstractPathFunction> p = MakePath("path_composite", {0, 0, 7, 8, 0, 0});
  // With no sub-paths the step count is 0 and every step gives C2[2], C2[3], here (7, 8).
  ExpectPoints(p.get(), {{0, 7, 8}, {5, 7, 8}});
  EXPECT_EQ(p->GetStepCount(), 0);
}

TEST(ArbitraryPath, ComputesEverySubFunctionIntoItsCells) {
  // The sub-function's x, y and t use the same columns as the path's, so its results become the
  // path's point: t = 3 gives (6, 9) and t = -2 gives (-4, 4).
  Ref<TArbitraryPathFunction> p = LoadFunctionAs<TArbitraryPathFunction>(R"(<function type="path_arbitrary"
      name="a"><paramdefs><paramdef name="x" col="0" static="yes"/><paramdef name="y" col="0" static="yes"/>
      <paramdef name="t" col="1" static="yes"/></paramdefs><functions>
      <function type="function_eval" name="e" expression="x := t * 2; y := t * t"><paramdefs>
      <paramdef name="x" col="0"/><paramdef name="y" col="0"/><paramdef name="t" col="1"/></paramdefs></function>
      </functions></function>)");
  ASSERT_TRUE(p);
  p->Bind(nullptr);
  p->Prepare();
  ExpectPoints(p.get(), {{3, 6, 9}, {-2, -4, 4}});
}

}  // namespace
}  // namespace kalio
