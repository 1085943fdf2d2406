// Transform widgets: sub-pixel anchors, zoom and rotation geometry, the
// pictures they draw (small fixtures checked pixel by pixel), outlines, cut
// sectors, masks, hit tests, the caches and their limits, and dirty areas
// that cover what they draw.
#include "widgets/transform_widgets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "framework/log_capture.h"
#include "widgets/widget_fixture.h"

namespace kalio {
namespace {

using testing_support::LogCapture;
using testing_support::TTestOwner;

// Letters treats this colour as empty by default, so the window's own background reads back as '.'
// next to transparent pixels.
constexpr uint32_t kBackground = TTestOwner::kBackground;

// Distinct opaque colours for the letters 'a' … 'z'.
uint32_t Colour(char c) { return 0xFF000000u | uint32_t(c - 'a' + 1) * 0x090503u; }

// A surface from rows of letters ('.' transparent).
Ref<TSurface> Image(const std::vector<std::string>& rows) {
  // The first row sets the width, so each row is expected to be as long as the first. Colour gives
  // 'a' 0xFF090503 and 'b' 0xFF120A06: every letter is opaque and has its own value.
  Ref<TSurface> s = MakeRef<TSurface>();
  s->SetSize(int(rows[0].size()), int(rows.size()));
  // With alpha on, the '.' pixels that the loop never writes stay apart from the opaque letter
  // pixels when the picture is drawn over something else.
  s->SetHasAlpha(true);
  for (int y = 0; y < int(rows.size()); ++y)
    for (int x = 0; x < int(rows[y].size()); ++x)
      if (rows[y][x] != '.') s->SetPixel(x, y, Colour(rows[y][x]));
  return s;
}

// The surface widget is made visible here, so a transform built around it draws it without further
// setup. The name defaults to "pic".
Ref<IWidget> Picture(const std::vector<std::string>& rows, const std::string& name = "pic") {
  Ref<TSurfaceWidget> w = CreateWithParams<TSurfaceWidget>();
  w->SetName(name);
  w->SetVisible(true);
  w->SetSurface(Ref<ISurface>(Image(rows).get()));
  return Ref<IWidget>(w.get());
}

// The area as letters: '.' for the background (or transparent), '?' for a
// colour no letter has.
std::vector<std::string> Letters(ISurface* s, const TRect& area, uint32_t empty = kBackground) {
  // Reads the area row by row, top to bottom, one character per pixel; right and bottom are
  // exclusive, so TRect{8, 3, 15, 10} gives 7 rows of 7.
  std::vector<std::string> rows;
  for (int y = area.top; y < area.bottom; ++y) {
    std::string row;
    for (int x = area.left; x < area.right; ++x) {
      const uint32_t p = s->GetPixel(x, y);
      char c = '?';
      // Any pixel with alpha 0 counts as empty, whatever its colour channels hold.
      if (p == empty || (p >> 24) == 0) c = '.';
      // The letter scan runs after the empty test, so a pixel that exactly matches a letter's
      // colour is read as that letter.
      for (char l = 'a'; l <= 'z'; ++l)
        if (p == Colour(l)) c = l;
      row += c;
    }
    rows.push_back(row);
  }
  return rows;
}

// A transform of type T around widget, in a screen of its own.
template <class T>
struct Scene {
  // Each scene has its own owner, window and 40 x 40 screen, so no state carries over between test
  // cases. The transform is always named "t", which the logged messages below rely on.
  explicit Scene(const Ref<IWidget>& inner, double x = 10, double y = 10) {
    owner = MakeRef<TTestOwner>();
    Ref<TVisualGroupWidget> window = CreateWithParams<TVisualGroupWidget>();
    window->SetVisible(true);
    owner->SetWindow(window);
    transform = CreateWithParams<T>();
    transform->SetName("t");
    transform->SetVisible(true);
    // The picture becomes the transform's decorated widget; the transform draws it through its own
    // cache and geometry.
    transform->SetDecorated(inner);
    transform->SetAnchorLeft(x);
    transform->SetAnchorTop(y);
    window->AddWidget(Ref<IWidget>(transform.get()));
    screen = MakeRef<TSurface>();
    screen->SetSize(40, 40);
  }
  // Empties the window when the scene ends, which takes the transform and its picture out of the
  // window.
  ~Scene() { owner->window->ClearContent(); }
  // The window drawn on a transparent screen: an opaque pixel is copied,
  // so the letters read back exactly (blending onto an opaque background
  // may move a channel by one).
  ISurface* Paint() {
    // Clearing first keeps pixels from an earlier case or frame from showing through, since
    // Letters reads whatever is on the screen.
    screen->Clear();
    owner->window->Draw(screen.get(), 0, 0);
    return screen.get();
  }
  Ref<TTestOwner> owner;
  Ref<T> transform;
  Ref<TSurface> screen;
};

using Rows = std::vector<std::string>;

// ---- Sub-pixel anchors ----

TEST(SmoothMoveWidgetTest, AnchorSplitsIntoIntegerAndQuantisedFraction) {
  // storedStep is the clamped step, integer is GetAnchorLeft and fraction is FracX. The fraction
  // is rounded down to a multiple of the step: 10.6 with step 0.25 splits into 10 and 0.6, and 0.6
  // becomes 0.5; -0.3 splits into -1 and 0.7, which becomes 0.5.
  struct Case {
    double step;
    double anchor;
    double storedStep;
    double integer;
    double fraction;
  } cases[] = {
      {0.25, 10.6, 0.25, 10, 0.5},
      {0.25, 10.75, 0.25, 10, 0.75},
      // Below zero the integer part is the floor.
      {0.25, -0.3, 0.25, -1, 0.5},
      // Steps are clamped to 0 … 1: 1 leaves no fraction, 0 keeps it whole.
      {1.5, 10.6, 1, 10, 0},
      {-0.1, 10.6, 0, 10, 0.6},
      {0.1, 0.3, 0.1, 0, 0.3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "step " << c.step << " anchor " << c.anchor);
    Ref<TSmoothMoveWidget> w = CreateWithParams<TSmoothMoveWidget>();
    // The step is set before the anchor, so the anchor is quantised with the new step.
    w->SetPropertyValue("sampling_step", Value(c.step));
    w->SetPropertyValue("anchor_left", Value(c.anchor));
    EXPECT_EQ(w->SamplingStep(), c.storedStep);
    EXPECT_EQ(w->GetAnchorLeft(), c.integer);
    EXPECT_NEAR(w->FracX(), c.fraction, 1e-12);
    // Reading the property back joins the two parts. For 10.6 at step 0.25 the property reads
    // 10.5, so the 0.1 below the step is gone.
    EXPECT_NEAR(w->GetPropertyValue("anchor_left").ToDouble(), c.integer + c.fraction, 1e-12);
  }
}

TEST(SmoothMoveWidgetTest, LoadAppliesTheStepToTheLoadedAnchorsAndSaveKeepsTheFraction) {
  // A step of 1.5 is clamped to 1, which leaves no fraction: the loaded 10.6 becomes 10 and -2.9
  // becomes its floor, -3.
  Ref<TSmoothMoveWidget> w = testing_support::LoadAs<TSmoothMoveWidget>(
      R"(<widget type="smooth_move_widget" name="s" anchor_left="10.6" anchor_top="-2.9" sampling_step="1.5"/>)");
  ASSERT_TRUE(w);
  EXPECT_EQ(w->SamplingStep(), 1);
  EXPECT_EQ(w->GetAnchorLeft(), 10);
  EXPECT_EQ(w->GetAnchorTop(), -3);
  Ref<TSmoothMoveWidget> fine = testing_support::LoadAs<TSmoothMoveWidget>(
      R"(<widget type="smooth_move_widget" name="s" anchor_left="10.6" anchor_top="3.3"/>)");
  // With the default step the anchors are quantised too, and the saved XML below keeps the
  // quantised values, 10.5 and 3.25, rather than the loaded text.
  EXPECT_EQ(fine->GetPropertyValue("anchor_left").ToDouble(), 10.5);
  const std::string xml = testing_support::SaveWidgetXml(fine.get());
  EXPECT_NE(xml.find(R"(anchor_left="10.5")"), std::string::npos) << xml;
  EXPECT_NE(xml.find(R"(anchor_top="3.25")"), std::string::npos) << xml;
}

TEST(SmoothMoveWidgetTest, HalfAPixelRightShowsTheWidgetHalfInEachColumn) {
  Scene<TSmoothMoveWidget> scene(Picture({"a"}), 10.5, 10);
  // The transform is drawn directly rather than through the window, so its cache holds only this
  // picture.
  scene.transform->Draw(scene.screen.get(), 10, 10);
  ISurface* cache = scene.transform->Cache();
  ASSERT_TRUE(cache);
  // A fraction makes the cache one column wider: the 1-pixel picture spreads over 2 columns.
  EXPECT_EQ(cache->GetWidth(), 2);
  // Half the colour in each of the two columns, as the surface's sub-pixel
  // copy gives it.
  Ref<TSurface> expected = MakeRef<TSurface>();
  expected->SetSize(2, 2);
  expected->SetHasAlpha(true);
  expected->DrawSubPixel(Image({"a"}).get(), 0.5, 0);
  for (int x = 0; x < 2; ++x) EXPECT_EQ(cache->GetPixel(x, 0), expected->GetPixel(x, 0)) << x;
  // Half of an opaque pixel's coverage gives alpha 127, not 128.
  EXPECT_EQ(cache->GetPixel(0, 0) >> 24, 127u);
}

// A rectangle that counts how often it is drawn.
class TCountingRect : public TRectWidget {
 public:
  // Counts how many times the transform asks for the inner picture, so the tests can see whether a
  // cached picture was reused.
  void Draw(ISurface* surface, int x, int y) override {
    ++draws;
    TRectWidget::Draw(surface, x, y);
  }
  int draws = 0;
};

Ref<TCountingRect> CountingRect() {
  Ref<TCountingRect> r = CreateWithParams<TCountingRect>();
  r->SetName("r");
  r->SetVisible(true);
  r->SetWidth(4);
  r->SetHeight(3);
  r->SetPropertyValue("color", Value(int64_t(0xFFFF0000)));
  return r;
}

TEST(SmoothMoveWidgetTest, CachingReusesShiftedPicturesUntilTheWidgetChanges) {
  Ref<TCountingRect> inner = CountingRect();
  Scene<TSmoothMoveWidget> scene(Ref<IWidget>(inner.get()), 10.25, 10);
  // Caching is switched on after the scene is built, and before any draw.
  scene.transform->SetPropertyValue("caching", Value(true));
  auto drawAt = [&](double x) {
    scene.transform->SetAnchorLeft(x);
    scene.transform->Draw(scene.screen.get(), 10, 10);
  };
  drawAt(10.25);
  drawAt(10.5);
  // 10.25 and 10.5 have different fractions, so each needs its own picture.
  EXPECT_EQ(inner->draws, 2);
  drawAt(10.25);
  // 11.5 has the fraction 0.5, the same as 10.5. The integer part only changes where the cached
  // picture is placed, so nothing new is drawn.
  drawAt(11.5);
  EXPECT_EQ(inner->draws, 2) << "both fractions were made before";
  EXPECT_EQ(scene.transform->CachedPictures(), 2);
  scene.transform->MarkRepaint();
  // MarkRepaint empties the whole table, so the next draw at a known fraction draws the inner
  // widget again.
  EXPECT_EQ(scene.transform->CachedPictures(), 0);
  drawAt(10.25);
  EXPECT_EQ(inner->draws, 3);
}

TEST(SmoothMoveWidgetTest, TheTableOfShiftedPicturesIsCapped) {
  Ref<TCountingRect> inner = CountingRect();
  Scene<TSmoothMoveWidget> scene(Ref<IWidget>(inner.get()), 10, 10);
  scene.transform->SetPropertyValue("sampling_step", Value(0.01));
  scene.transform->SetPropertyValue("caching", Value(true));
  // x takes fractions 0.00 to 0.98 while y runs the other way, so each of the 99 draws asks for a
  // pair of fractions not seen before, and each one draws the inner widget.
  for (int i = 0; i < 99; ++i) {
    scene.transform->SetAnchorLeft(10 + i * 0.01);
    scene.transform->SetAnchorTop(10 + (98 - i) * 0.01);
    scene.transform->Draw(scene.screen.get(), 10, 10);
  }
  EXPECT_EQ(inner->draws, 99);
  // After 99 different pairs the table holds exactly kMaxSubPixelEntries pictures, so the cap must
  // be 99 or fewer.
  EXPECT_EQ(scene.transform->CachedPictures(), TSmoothMoveWidget::kMaxSubPixelEntries);
}

// ---- Zoom ----

TEST(ZoomWidgetTest, FactorsNearZeroKeepTheirSign) {
  // Factors whose size is below 0.001 are raised to 0.001 and keep their sign; 0 and -0.0 both
  // become +0.001. One "zoom" value sets both axes.
  struct Case {
    double set;
    double stored;
  } cases[] = {{0, 0.001}, {-0.0, 0.001}, {0.0004, 0.001}, {-0.0004, -0.001}, {-2, -2}, {0.001, 0.001}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    Ref<TZoomWidget> w = CreateWithParams<TZoomWidget>();
    w->SetPropertyValue("zoom", Value(c.set));
    EXPECT_EQ(w->ZoomX(), c.stored);
    EXPECT_EQ(w->ZoomY(), c.stored);
    EXPECT_EQ(w->GetPropertyValue("zoom").ToDouble(), c.stored);
  }
  Ref<TZoomWidget> loaded =
      testing_support::LoadAs<TZoomWidget>(R"(<widget type="zoom_widget" name="z" zoom="0" zoomy="-3"/>)");
  EXPECT_EQ(loaded->ZoomX(), 0.001);
  EXPECT_EQ(loaded->ZoomY(), -3);
}

TEST(ZoomWidgetTest, ZoomedPicturesPixelByPixel) {
  struct Case {
    double zoom;
    double centre;
    // With centre 0 the picture's top-left corner sits on the anchor (10, 5), which is column 2,
    // row 2 of the 7 x 7 area read here.
    Rows expected;  // screen (8, 3) … (14, 9)
  } cases[] = {
      {2, 0, {".......", ".......", "..aabb.", "..aabb.", "..ccdd.", "..ccdd.", "......."}},
      // The centre point (1, 1) of the picture stays on the anchor (10, 5).
      {2, 1, {"aabb...", "aabb...", "ccdd...", "ccdd...", ".......", ".......", "......."}},
      // A negative factor mirrors at the magnitude.
      {-2, 0, {".......", ".......", "..ddcc.", "..ddcc.", "..bbaa.", "..bbaa.", "......."}},
      {1, 0, {".......", ".......", "..ab...", "..cd...", ".......", ".......", "......."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " centre " << c.centre);
    Scene<TZoomWidget> scene(Picture({"ab", "cd"}), 10, 5);
    // Smoothing is off, so each zoomed pixel is an exact copy of a letter and Letters can read it.
    scene.transform->SetPropertyValue("smooth", Value(false));
    scene.transform->SetPropertyValue("zoom", Value(c.zoom));
    scene.transform->SetPropertyValue("centerx", Value(c.centre));
    scene.transform->SetPropertyValue("centery", Value(c.centre));
    EXPECT_EQ(Letters(scene.Paint(), TRect{8, 3, 15, 10}), c.expected);
  }
}

TEST(ZoomWidgetTest, PointsReachTheWidgetInItsOwnScale) {
  Scene<TZoomWidget> scene(Picture({"ab", "cd"}), 10, 10);
  scene.transform->SetPropertyValue("zoom", Value(2));
  IWidget* inner = scene.transform->Decorated();
  // Screen (14, 16) is 4 and 6 from the anchor; halved by the zoom of 2, that is (2, 3) in the
  // picture.
  EXPECT_EQ(inner->ScreenToParent(TPoint{14, 16}), (TPoint{2, 3}));
  EXPECT_EQ(inner->ScreenToParent(TPoint{10, 10}), (TPoint{0, 0}));
}

// ---- Rotation ----

TEST(RotateWidgetTest, QuarterTurnPixelByPixel) {
  Scene<TRotateWidget> scene(Picture({"abc", "def", "ghi"}), 10, 10);
  scene.transform->SetPropertyValue("smooth", Value(false));
  // Centre (1, 1) on the anchor (10, 10) puts the unturned picture at 9..11. The rect keeps one
  // spare pixel on each side, and it stays the same at every angle listed.
  scene.transform->SetPropertyValue("centerx", Value(1));
  scene.transform->SetPropertyValue("centery", Value(1));
  struct Case {
    double angle;
    Rows expected;  // screen (8, 8) … (12, 12)
  } cases[] = {
      {0, {".....", ".abc.", ".def.", ".ghi.", "....."}},
      // Positive angles turn counter-clockwise on the screen.
      {90, {".....", ".cfi.", ".beh.", ".adg.", "....."}},
      {-90, {".....", ".gda.", ".heb.", ".ifc.", "....."}},
      {180, {".....", ".ihg.", ".fed.", ".cba.", "....."}},
      {-360, {".....", ".abc.", ".def.", ".ghi.", "....."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    scene.transform->SetPropertyValue("angle", Value(c.angle));
    EXPECT_EQ(scene.transform->GetRect(), (TRect{8, 8, 13, 13}));
    EXPECT_EQ(Letters(scene.Paint(), TRect{8, 8, 13, 13}), c.expected);
  }
}

TEST(RotateWidgetTest, TheCentrePointStaysOnTheAnchorAtAnyAngleAndZoom) {
  // 'x' marks the centre point (3.5, 1.5) of a picture with no symmetry.
  const Rows picture = {"abcde", "fghxj", "klmno", "pqrst"};
  for (double zoom : {1.0, 2.0, -1.5}) {
    for (double angle : {0.0, 37.0, 90.0, 180.0, 270.0, -45.0, 123.0}) {
      SCOPED_TRACE(testing::Message() << "zoom " << zoom << " angle " << angle);
      Scene<TRotateWidget> scene(Picture(picture), 20, 20);
      scene.transform->SetPropertyValue("smooth", Value(false));
      scene.transform->SetPropertyValue("zoom", Value(zoom));
      scene.transform->SetPropertyValue("centerx", Value(3.5));
      scene.transform->SetPropertyValue("centery", Value(1.5));
      scene.transform->SetPropertyValue("angle", Value(angle));
      EXPECT_EQ(Letters(scene.Paint(), TRect{20, 20, 21, 21}), Rows{"x"});
    }
  }
}

TEST(RotateWidgetTest, TimedRotationTurnsOnceEveryRotationTime) {
  struct Case {
    const char* attributes;
    // Without a rotationtime, 250 ms turns the picture by -90 degrees and 1000 ms by a full turn,
    // so the angle goes down (clockwise). With startangle 30 and 2000 ms, 500 ms gives 30 - 90 =
    // -60. The angle is not wrapped, so it reaches -360 and -330.
    std::vector<std::pair<int, double>> steps;  // dt, angle after it
  } cases[] = {
      {R"(rotate="yes")", {{250, -90}, {750, -360}}},
      {R"(rotate="yes" startangle="30" rotationtime="2000")", {{0, 30}, {500, -60}, {1500, -330}}},
      {R"(rotate="no" startangle="30")", {{1000, 30}}},
      // No speed without a time: the angle stays where it started.
      {R"(rotate="yes" startangle="10" rotationtime="0")", {{1000, 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    Ref<TTimedRotateWidget> w = testing_support::LoadAs<TTimedRotateWidget>(
        std::string(R"(<widget type="rotate_widget_timed" name="r" )") + c.attributes + "/>");
    ASSERT_TRUE(w);
    int t = 0;
    for (auto [dt, angle] : c.steps) {
      w->Update(dt);
      t += dt;
      EXPECT_DOUBLE_EQ(w->Angle(), angle) << "at " << t;
    }
  }
}

// ---- Outline, sector, scroll window, masks ----

TEST(ContourWidgetTest, HardOutlineAroundOnePixel) {
  struct Case {
    // For thickness 1 the four side neighbours are fully covered, the diagonals half, and two
    // pixels away nothing. For thickness 2 the diagonal is fully covered, two pixels straight away
    // half, and (2, 1) is already empty.
    int thickness;
    // Offsets from the opaque pixel and the outline's alpha there.
    std::vector<std::tuple<int, int, uint32_t>> alphas;
  } cases[] = {
      {1, {{1, 0, 255}, {0, -1, 255}, {1, 1, 128}, {-1, -1, 128}, {2, 0, 0}}},
      {2, {{1, 0, 255}, {1, 1, 255}, {2, 0, 128}, {0, -2, 128}, {2, 1, 0}, {2, 2, 0}, {3, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.thickness);
    Scene<TContourWidget> scene(Picture({"...", ".a.", "..."}), 10, 10);
    scene.transform->SetPropertyValue("contourcolor", Value("$FF00FF00"));
    scene.transform->SetPropertyValue("contourthickness", Value(c.thickness));
    // Builds the cache without painting the screen, so the outline can be read straight from the
    // cache.
    scene.transform->PrepareCacheSurface();
    ISurface* cache = scene.transform->Cache();
    const int t = c.thickness;
    // The cache grows by the thickness on every side of the 3 x 3 picture, so the opaque pixel
    // moves to (1 + t, 1 + t).
    ASSERT_EQ(cache->GetWidth(), 3 + 2 * t);
    const int cx = 1 + t, cy = 1 + t;
    EXPECT_EQ(cache->GetPixel(cx, cy), Colour('a'));
    for (auto [dx, dy, alpha] : c.alphas) {
      const uint32_t p = cache->GetPixel(cx + dx, cy + dy);
      EXPECT_EQ(p >> 24, alpha) << dx << "," << dy;
      // The colour is checked only where the outline has some alpha; a fully transparent pixel's
      // colour is not part of the expectation.
      if (alpha) {
        EXPECT_EQ(p & 0xFFFFFF, 0x00FF00u) << dx << "," << dy;
      }
    }
    // The widget's anchor stays where it was: the box grows around it.
    EXPECT_EQ(scene.transform->GetRect(), (TRect{10 - t, 10 - t, 13 + t, 13 + t}));
  }
}

TEST(ContourWidgetTest, SoftOutlineAndTheSoftPixelItself) {
  // One red pixel of alpha 40 (opaque above the limit 0).
  Ref<TSurface> image = MakeRef<TSurface>();
  image->SetSize(1, 1);
  image->SetHasAlpha(true);
  image->SetPixel(0, 0, 0x28FF0000);
  Ref<TSurfaceWidget> pixel = CreateWithParams<TSurfaceWidget>();
  pixel->SetName("p");
  pixel->SetVisible(true);
  pixel->SetSurface(Ref<ISurface>(image.get()));
  Scene<TContourWidget> scene(Ref<IWidget>(pixel.get()), 10, 10);
  scene.transform->SetPropertyValue("contourcolor", Value("$FF00FF00"));
  scene.transform->SetPropertyValue("contourthickness", Value(2));
  scene.transform->SetPropertyValue("smooth", Value(true));
  scene.transform->PrepareCacheSurface();
  // With thickness 2 the cache grows by 2 on each side, so the 1-pixel picture sits at (2, 2). The
  // checks read it one to the right, one diagonally, two up, and at (4, 3), which is √5 away and
  // past the outline.
  ISurface* cache = scene.transform->Cache();
  // Weights 255 - ((d - 0.25) / 2)^8 * 255 at d = 1, √2, 2: 255, 252, 167;
  // times the pixel's alpha 40 / 100.
  EXPECT_EQ(cache->GetPixel(3, 2), 0x6600FF00u);
  EXPECT_EQ(cache->GetPixel(3, 3), 0x6500FF00u);
  EXPECT_EQ(cache->GetPixel(2, 0), 0x4300FF00u);
  EXPECT_EQ(cache->GetPixel(4, 3) >> 24, 0u);
  // The pixel itself mixed with the outline by 255 - 40: red 255 + (215 ×
  // -255 >> 8) = 40, green 215 × 255 >> 8 = 214, alpha (40 × 41 >> 8) + 215.
  EXPECT_EQ(cache->GetPixel(2, 2), 0xDD28D600u);
}

TEST(ContourWidgetTest, WithoutTheOutlineOnlyAVisibleWidgetIsDrawn) {
  Scene<TContourWidget> scene(Picture({"a"}), 10, 10);
  // With the outline off, the picture is drawn as it is, and the box does not grow.
  scene.transform->SetPropertyValue("showcontour", Value(false));
  EXPECT_EQ(Letters(scene.Paint(), TRect{9, 9, 12, 12}), (Rows{"...", ".a.", "..."}));
  scene.transform->Decorated()->SetVisible(false);
  // The transform is invalidated after the inner widget is hidden; the next paint then shows
  // nothing at all.
  scene.transform->Invalidate();
  EXPECT_EQ(Letters(scene.Paint(), TRect{9, 9, 12, 12}), (Rows{"...", "...", "..."}));
}

TEST(CutSectorWidgetTest, FromMinus45To45RemovesTheQuarterBelowTheCentre) {
  const Rows solid(9, "aaaaaaaaa");
  Scene<TCutSectorWidget> scene(Picture(solid), 10, 10);
  // The centre (4, 4) is the middle pixel of the 9 x 9 block. Angle 0 points straight down, so
  // -45..45 is the quarter below it.
  for (const char* n : {"centerx", "centery"}) scene.transform->SetPropertyValue(n, Value(4));
  scene.transform->SetPropertyValue("startangle", Value(-45));
  scene.transform->SetPropertyValue("endangle", Value(45));
  // '?': on the sector's diagonal edges, where the float angle decides.
  const Rows expected = {
      "aaaaaaaaa",  //
      "aaaaaaaaa",  //
      "aaaaaaaaa",  //
      "aaaaaaaaa",  //
      "aaaa.aaaa",  // the centre itself: angle 0
      "aaa?.?aaa",  //
      "aa?...?aa",  //
      "a?.....?a",  //
      "?.......?",  //
  };
  const Rows got = Letters(scene.Paint(), TRect{10, 10, 19, 19});
  // Pixels marked '?' are skipped; every other pixel must match exactly.
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x)
      if (expected[y][x] != '?') {
        EXPECT_EQ(got[y][x], expected[y][x]) << x << "," << y;
      }
}

TEST(CutSectorWidgetTest, SectorsByTheirAngles) {
  Ref<TCutSectorWidget> w = CreateWithParams<TCutSectorWidget>();
  // j runs right and i runs down from the centre. Down is 0 degrees, right is 90 and up is 180.
  // The start is inclusive and the end exclusive, and an angle below the start is raised by 360:
  // -90 becomes 270, which is the end of 90..270 and so falls outside.
  struct Case {
    double start, end;
    int j, i;  // relative to the centre (0, 0)
    bool inside;
  } cases[] = {
      {0, 90, 1, 5, true},      // below, a little right
      {0, 90, 5, -1, false},    // right, a little up: 100 degrees
      {90, 270, 0, -5, true},   // straight up: 180
      {90, 270, -5, 0, false},  // left: -90 raised to 270, the end is exclusive
      {-90, 0, -5, 1, true},    // left and a little down
      {-90, 0, 0, 5, false},    // straight down: 0, the end is exclusive
      {-180, 180, 3, -7, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << ".." << c.end << " at " << c.j << "," << c.i);
    w->SetPropertyValue("startangle", Value(c.start));
    w->SetPropertyValue("endangle", Value(c.end));
    EXPECT_EQ(w->InSector(c.j, c.i), c.inside);
  }
}

TEST(ScrollAreaWidgetTest, AWindowOntoTheWidget) {
  Scene<TScrollAreaWidget> scene(Picture({"abcd", "efgh", "ijkl"}), 10, 10);
  scene.transform->SetPropertyValue("width", Value(2));
  scene.transform->SetPropertyValue("height", Value(2));
  scene.transform->SetPropertyValue("shiftleft", Value(1));
  scene.transform->SetPropertyValue("shifttop", Value(1));
  // The 2 x 2 window shifted by (1, 1) shows "fg" over "jk"; the column and row after it stay
  // empty.
  EXPECT_EQ(Letters(scene.Paint(), TRect{10, 10, 13, 13}), (Rows{"fg.", "jk.", "..."}));
  // Screen x 11 is 1 from the anchor, plus the shift 1, giving 2; screen y 10 gives 0 plus the
  // shift 1, giving 1.
  EXPECT_EQ(scene.transform->Decorated()->ScreenToParent(TPoint{11, 10}), (TPoint{2, 1}));
}

TEST(MaskWidgetTest, FillsAndCutsByOtherWidgetsOnTheScreen) {
  Scene<TMaskWidget> scene(Picture({"aaaa", "aaaa"}), 10, 10);
  ISurface* screen = scene.Paint();
  EXPECT_EQ(Letters(screen, TRect{10, 10, 14, 12}), (Rows{"aaaa", "aaaa"}));
  // Level 0 hides the whole picture and 255 shows it whole. The test sets 255 back before adding
  // the cuts.
  scene.transform->SetPropertyValue("fillMaskWithLevel", Value(0));
  EXPECT_EQ(Letters(scene.Paint(), TRect{10, 10, 14, 12}), (Rows{"....", "...."}));
  scene.transform->SetPropertyValue("fillMaskWithLevel", Value(255));

  // A box over the right half of the top row, and a picture whose only
  // opaque pixel lies on the left of the bottom row.
  Ref<TRectWidget> box = CreateWithParams<TRectWidget>();
  box->SetName("box");
  box->SetAnchorLeft(12);
  box->SetAnchorTop(10);
  box->SetWidth(5);
  box->SetHeight(1);
  Ref<IWidget> spot = Picture({"b."}, "spot");
  spot->SetAnchorLeft(10);
  spot->SetAnchorTop(11);
  scene.owner->window->AddWidget(Ref<IWidget>(box.get()));
  scene.owner->window->AddWidget(spot);
  // The box covers x 12..16 on row 10, so it cuts the right half of the top row. The spot's one
  // opaque pixel at (10, 11) cuts the first pixel of the bottom row, and its transparent pixel
  // cuts nothing.
  scene.transform->SetPropertyValue("substractFromMaskRect", Value(Ref<IWidget>(box.get())));
  scene.transform->SetPropertyValue("substractFromMask", Value(spot));
  // The spot is hidden so its own 'b' is not painted over the checked row; it still cuts the mask.
  spot->SetVisible(false);
  EXPECT_EQ(Letters(scene.Paint(), TRect{10, 10, 14, 12}), (Rows{"aa..", ".aaa"}));
  // Mask pixel (1, 1), in the picture's own coordinates, is left uncut: opaque white.
  EXPECT_EQ(scene.transform->Mask()->GetPixel(1, 1), 0xFFFFFFFFu);

  // Dropping the caches drops the cuts.
  scene.transform->Notify(TTransformWidget::kNotifyDropCache, nullptr);
  // After the notification no mask is held. Invalidating makes the next paint build it again, with
  // no cuts.
  EXPECT_FALSE(scene.transform->Mask());
  scene.transform->Invalidate();
  EXPECT_EQ(Letters(scene.Paint(), TRect{10, 10, 14, 12}), (Rows{"aaaa", "aaaa"}));
}

// ---- Hit tests ----

TEST(TransformWidgetTest, ATransparentPixelInsideTheBoxMisses) {
  const Rows ring = {"aaa", "a.a", "aaa"};
  {
    Scene<TSmoothMoveWidget> scene(Picture(ring), 20, 20);
    // The ring's corner at the anchor hits, while its transparent middle at (21, 21) misses even
    // though it lies inside the box.
    EXPECT_TRUE(scene.transform->HitTest(TPoint{20, 20}, false));
    EXPECT_FALSE(scene.transform->HitTest(TPoint{21, 21}, false));
    EXPECT_TRUE(scene.transform->HitTest(TPoint{22, 21}, false));
    EXPECT_FALSE(scene.transform->HitTest(TPoint{23, 21}, false)) << "the extra column is empty";
    EXPECT_FALSE(scene.transform->HitTest(TPoint{19, 21}, false));
  }
  {
    Scene<TZoomWidget> scene(Picture(ring), 20, 20);
    // At zoom 2 the ring covers 20..25. Its hole becomes 22..23, so (22, 23) misses while (25,
    // 25), the last corner pixel, hits.
    scene.transform->SetPropertyValue("zoom", Value(2));
    scene.transform->SetPropertyValue("smooth", Value(false));
    EXPECT_TRUE(scene.transform->HitTest(TPoint{21, 21}, false));
    EXPECT_FALSE(scene.transform->HitTest(TPoint{22, 23}, false));
    EXPECT_TRUE(scene.transform->HitTest(TPoint{25, 25}, false));
    scene.transform->SetVisible(false);
    EXPECT_FALSE(scene.transform->HitTest(TPoint{21, 21}, false));
    // The second argument lets a hidden transform still be hit-tested; without it, a hidden
    // transform misses.
    EXPECT_TRUE(scene.transform->HitTest(TPoint{21, 21}, true));
  }
}

// ---- Repaint marks, caches and their limits ----

TEST(TransformWidgetTest, OnlyADifferentValueMarksARepaint) {
  // Each case starts in a fresh scene that has been through a frame and a paint, so both flags are
  // clear. Setting a property to the value it already holds marks nothing.
  struct Case {
    const char* name;
    Value value;
    bool repaint;
    bool changed;
  } cases[] = {
      {"zoom", Value(1), false, false},
      {"zoom", Value(2), true, true},
      {"centerx", Value(0), false, false},
      {"centery", Value(1.5), true, true},
      {"angle", Value(0), false, false},
      {"angle", Value(30), true, true},
      // The zoom's smoothing rebuilds the cache but moves nothing.
      {"smooth", Value(false), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene<TRotateWidget> scene(Picture({"ab"}));
    scene.owner->Frame(0);
    scene.Paint();
    ASSERT_FALSE(scene.transform->NeedRepaint());
    ASSERT_FALSE(scene.transform->IsChanged());
    scene.transform->SetPropertyValue(c.name, c.value);
    EXPECT_EQ(scene.transform->NeedRepaint(), c.repaint);
    EXPECT_EQ(scene.transform->IsChanged(), c.changed);
  }
}

TEST(TransformWidgetTest, AChangedWidgetInsideRebuildsTheCache) {
  Ref<TCountingRect> inner = CountingRect();
  Scene<TZoomWidget> scene(Ref<IWidget>(inner.get()));
  scene.owner->Frame(0);
  scene.Paint();
  const int draws = inner->draws;
  scene.owner->Frame(16);
  scene.Paint();
  // A frame in which nothing changed leaves the cache in use, so the inner rect is not drawn
  // again.
  EXPECT_EQ(inner->draws, draws) << "nothing changed";
  inner->SetPropertyValue("color", Value(int64_t(0xFF00FF00)));
  scene.owner->Frame(16);
  // The inner widget's change reaches the transform during the frame: it is marked for repaint and
  // the owner gets a dirty area.
  EXPECT_TRUE(scene.transform->NeedRepaint());
  EXPECT_FALSE(scene.owner->dirty.empty());
  scene.Paint();
  EXPECT_EQ(inner->draws, draws + 1);
  // The rebuilt cache draws the inner rect once more, and it shows at the anchor (10, 10) in its
  // new green.
  EXPECT_EQ(scene.screen->GetPixel(10, 10), 0xFF00FF00u);
}

TEST(TransformWidgetTest, DropTheCacheOnNotification) {
  Scene<TZoomWidget> scene(Picture({"ab"}));
  scene.Paint();
  EXPECT_TRUE(scene.transform->Cache());
  scene.transform->Notify(TTransformWidget::kNotifyDropCache, nullptr);
  // The drop notification frees the cache at once.
  EXPECT_FALSE(scene.transform->Cache());
  // Another notification code does not stop the next paint from building the cache again and
  // drawing the picture.
  scene.transform->Notify(3, nullptr);
  EXPECT_EQ(Letters(scene.Paint(), TRect{10, 10, 12, 11}), Rows{"ab"});
}

TEST(TransformWidgetTest, ACacheTooLargeIsRefusedAndLoggedOnce) {
  LogCapture log;
  Scene<TZoomWidget> scene(Picture({"ab", "cd"}));
  // A 2 x 2 picture at zoom 5000 asks for a 10001 x 10001 cache, one more than 2 x 5000 in each
  // direction.
  scene.transform->SetPropertyValue("zoom", Value(5000));
  scene.Paint();
  // The second paint meets the same refusal, but the message is logged only once.
  scene.Paint();
  EXPECT_EQ(scene.transform->Cache()->GetWidth(), 0);
  ASSERT_EQ(log.messages.size(), 1u);
  EXPECT_EQ(
      log.messages[0],
      "TTransformWidget.PrepareCacheSurface: name=[t] Err = a cache of 10001 x 10001 pixels is refused");
  // With the cache refused, the transform draws nothing at its anchor.
  EXPECT_EQ(scene.screen->GetPixel(10, 10), 0u);
  scene.transform->SetPropertyValue("zoom", Value(1));
  // Going back to zoom 1 builds a normal cache again.
  EXPECT_EQ(Letters(scene.Paint(), TRect{10, 10, 12, 12}), (Rows{"ab", "cd"}));
}

TEST(TransformWidgetTest, WithoutAWidgetNothingIsDrawnAndTheSizeIsZero) {
  Ref<TRotateWidget> w = CreateWithParams<TRotateWidget>();
  w->SetVisible(true);
  // With no decorated widget the transform has zero size. Below, drawing does nothing and creates
  // no cache, and a hit test misses even when hidden widgets are allowed.
  EXPECT_EQ(w->GetWidth(), 0);
  EXPECT_EQ(w->GetHeight(), 0);
  Ref<TSurface> screen = MakeRef<TSurface>();
  screen->SetSize(4, 4);
  w->Draw(screen.get(), 0, 0);
  EXPECT_FALSE(w->Cache());
  EXPECT_FALSE(w->HitTest(TPoint{0, 0}, true));
}

TEST(TransformWidgetTest, BadValuesAreLoggedAndTheOldOnesKept) {
  LogCapture log;
  Ref<TRotateWidget> w = CreateWithParams<TRotateWidget>();
  w->SetPropertyValue("angle", Value(15));
  // A string that is not a number and a number that overflows a double are both rejected: each is
  // logged, and the angle keeps 15 and the zoom keeps 1.
  w->SetPropertyValue("angle", Value("steep"));
  w->SetPropertyValue("zoom", Value("1e999"));
  EXPECT_EQ(w->Angle(), 15);
  EXPECT_EQ(w->ZoomX(), 1);
  ASSERT_EQ(log.messages.size(), 2u);
  // rfind with position 0 checks only the start of the message. The two messages name different
  // classes for the angle and the zoom.
  EXPECT_EQ(log.messages[0].rfind("TRotateWidget.SetPropertyValue: name=[angle] Err = ", 0), 0u);
  EXPECT_EQ(log.messages[1].rfind("TZoomWidget.SetPropertyValue: name=[zoom] Err = ", 0), 0u);
}

// ---- Dirty areas ----

// The picture painted from the frame's dirty areas equals the picture
// painted whole, frame after frame, while transforms move, turn, zoom and
// change shape.
TEST(TransformWidgetTest, DirtyAreasCoverEverythingTheTransformsDraw) {
  Ref<TTestOwner> owner = MakeRef<TTestOwner>();
  Ref<TVisualGroupWidget> window = CreateWithParams<TVisualGroupWidget>();
  window->SetVisible(true);
  owner->SetWindow(window);
  // Names come from the child count before the transform is added, so they run t0 to t4. The
  // lambda returns the Ref it was given, keeping its exact type.
  auto add = [&](auto transform, double x, double y, const Rows& rows) {
    transform->SetName("t" + std::to_string(window->GetChildren()->WidgetCount()));
    transform->SetVisible(true);
    transform->SetDecorated(Picture(rows));
    transform->SetAnchorLeft(x);
    transform->SetAnchorTop(y);
    window->AddWidget(Ref<IWidget>(transform.get()));
    return transform;
  };
  const Rows shape = {"abcd", "e..f", "ghij"};
  Ref<TRotateWidget> rotate = add(CreateWithParams<TRotateWidget>(), 30, 30, shape);
  Ref<TZoomWidget> zoom = add(CreateWithParams<TZoomWidget>(), 10, 50, shape);
  Ref<TContourWidget> contour = add(CreateWithParams<TContourWidget>(), 60, 10, shape);
  Ref<TScrollAreaWidget> scroll = add(CreateWithParams<TScrollAreaWidget>(), 70, 50, shape);
  Ref<TCutSectorWidget> sector = add(CreateWithParams<TCutSectorWidget>(), 50, 60, shape);
  // The contour is blue, the scroll window is 3 x 2, and the sector ends at 90. All of this is set
  // before the first full paint.
  contour->SetPropertyValue("contourcolor", Value("$FF0000FF"));
  scroll->SetPropertyValue("width", Value(3));
  scroll->SetPropertyValue("height", Value(2));
  sector->SetPropertyValue("endangle", Value(90));

  // dirtyScreen keeps its pixels from frame to frame and gets only the dirty areas repainted;
  // fullScreen is repainted whole each time, as the reference.
  Ref<TSurface> dirtyScreen = MakeRef<TSurface>();
  dirtyScreen->SetSize(96, 80);
  Ref<TSurface> fullScreen = MakeRef<TSurface>();
  fullScreen->SetSize(96, 80);
  // A first full paint gives dirtyScreen a complete picture; each later frame repaints only its
  // dirty areas on top of it.
  owner->PaintAll(dirtyScreen.get());
  const std::vector<std::function<void()>> steps = {
      [&] { rotate->SetPropertyValue("angle", Value(33)); },
      [&] { rotate->SetPropertyValue("zoom", Value(2.5)); },
      [&] { rotate->SetPropertyValue("anchor_left", Value(31.7)); },
      [&] { rotate->SetPropertyValue("centerx", Value(4)); },
      [&] { rotate->SetPropertyValue("angle", Value(-200)); },
      [&] { zoom->SetPropertyValue("zoomx", Value(-3)); },
      [&] { zoom->SetPropertyValue("centery", Value(2.5)); },
      [&] { zoom->SetPropertyValue("anchor_top", Value(52.4)); },
      [&] { contour->SetPropertyValue("contourthickness", Value(3)); },
      [&] { contour->SetPropertyValue("anchor_left", Value(58.5)); },
      [&] { contour->SetPropertyValue("contourthickness", Value(0)); },
      [&] { scroll->SetPropertyValue("shiftleft", Value(2)); },
      [&] { scroll->SetPropertyValue("width", Value(5)); },
      [&] { sector->SetPropertyValue("endangle", Value(300)); },
      [&] { rotate->SetPropertyValue("zoom", Value(0.5)); },
      [&] { rotate->SetVisible(false); },
      [&] { zoom->SetPropertyValue("zoom", Value(1)); },
  };
  // Each step makes one change. The frame collects the dirty areas, and then every pixel of both
  // screens must match. ASSERT stops at the first pixel that differs and names the step.
  for (size_t i = 0; i < steps.size(); ++i) {
    steps[i]();
    owner->Frame(16);
    owner->PaintDirty(dirtyScreen.get());
    owner->PaintAll(fullScreen.get());
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 96; ++x)
        ASSERT_EQ(dirtyScreen->GetPixel(x, y), fullScreen->GetPixel(x, y))
            << "step " << i << " at " << x << "," << y;
  }
  // Empties the window at the end, as Scene's destructor does for the other tests.
  window->ClearContent();
}

}  // namespace
}  // namespace kalio
