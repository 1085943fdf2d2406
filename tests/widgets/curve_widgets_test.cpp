// Curve widgets: a brush stamped along a path at once or step by step,
// copied or filled, sharp or anti-aliased; the canvas's box, the finished
// state, hit tests and the limits on degenerate paths.
#include "widgets/curve_widgets.h"

#include <gtest/gtest.h>

#include "fake_engine.h"
#include "framework/log_capture.h"
#include "widget_fixture.h"

namespace kalio {
namespace {

using testing_support::LoadAs;
using testing_support::TFakeEngine;
using testing_support::TTestOwner;

// A straight path from (x0, y0) to (x1, y1); its step count is the cell
// the curve fills in.
std::string Segment(double x0, double y0, double x1, double y1) {
  // Each cell is a static parameter in column 2 holding one number, written with std::to_string,
  // so 12 becomes "12.000000" in the markup.
  auto cell = [](const char* name, double v) {
    return std::string(R"(<paramdef name=")") + name + R"(" col="2" static="yes" value=")" +
           std::to_string(v) + R"("/>)";
  };
  // x and y sit in column 0 and step in column 1, while TotalTime is fixed at 1 and length at 0;
  // the tests only vary the endpoints, and (2, 3) to (12, 3) gives the horizontal run across row 3
  // that the default scene draws.
  return R"(<function type="path_segment" name="path"><paramdefs><paramdef name="x" col="0" static="yes"/>
      <paramdef name="y" col="0" static="yes"/><paramdef name="step" col="1" static="yes"/>)" +
         cell("x0", x0) + cell("y0", y0) + cell("x1", x1) + cell("y1", y1) + cell("TotalTime", 1) +
         cell("length", 0) + "</paramdefs></function>";
}

// The brush is one opaque red pixel, 0xFFFF0000, which Row reports as '#', so each stamp shows as
// exactly one character.
const char* kRedDot = R"(<widgets><widget type="rect_widget" name="brush" visible="yes" width="1" height="1"
    color="$FFFF0000"/></widgets>)";

// Only the two screen-size parameters get an answer and every other name yields Null; the zero
// defaults are what the unclamped scenes use.
class TScreenEngine : public TFakeEngine {
 public:
  Value GetParam(const std::string& name) override {
    if (name == "ScreenWidth") return Value(width);
    if (name == "ScreenHeight") return Value(height);
    return Value::Null();
  }
  int width = 0;
  int height = 0;
};

// The scene wires the owner to the engine, gives it a visible group window, loads the curve with
// the brush and the path as its children, adds it to the window, and keeps a 32 by 16 screen with
// alpha for Row to draw into.
struct CurveScene {
  explicit CurveScene(const std::string& attributes, const std::string& path = Segment(2, 3, 12, 3),
                      int screenW = 0, int screenH = 0) {
    engine.width = screenW;
    engine.height = screenH;
    owner = MakeRef<TTestOwner>();
    owner->engine = &engine;
    Ref<TVisualGroupWidget> window = CreateWithParams<TVisualGroupWidget>();
    window->SetVisible(true);
    owner->SetWindow(window);
    curve = LoadAs<TCurveWidget>(R"(<widget type="curve_widget" name="c" visible="yes" )" + attributes + ">" +
                                 kRedDot + path + "</widget>");
    // A constructor cannot return early on failure, so this is EXPECT rather than ASSERT, and the
    // guard below keeps a failed load from adding a null widget.
    EXPECT_TRUE(curve);
    if (curve) window->AddWidget(Ref<IWidget>(curve.get()));
    screen = MakeRef<TSurface>();
    screen->SetSize(32, 16);
    screen->SetHasAlpha(true);
  }
  // Clearing the window's content removes the curve and brush along with the scene, so the next
  // case starts from an empty window.
  ~CurveScene() { owner->window->ClearContent(); }
  // Row y of the screen as '#' (red), 'g' (green), '+' (partly covered) and
  // '.' (nothing), drawn on a transparent screen so colours arrive exactly.
  std::string Row(int y, int from = 0, int to = 16) {
    // The screen is cleared before each draw so pixels from an earlier Row cannot show through;
    // calling Row is also how the tests make the curve draw at all.
    screen->Clear();
    owner->window->Draw(screen.get(), 0, 0);
    std::string row;
    for (int x = from; x < to; ++x) {
      const uint32_t p = screen->GetPixel(x, y);
      // Only exact colours count as '#' or 'g', and any alpha of zero is '.'; anything else, such
      // as the half-covered 0x7FFF0000, is '+'.
      row += p == 0xFFFF0000u ? '#' : p == 0xFF00FF00u ? 'g' : (p >> 24) == 0 ? '.' : '+';
    }
    return row;
  }
  TScreenEngine engine;
  Ref<TTestOwner> owner;
  Ref<TCurveWidget> curve;
  Ref<TSurface> screen;
};

TEST(CurveWidgetTest, StampsTheBrushAlongThePathAtOnce) {
  struct Case {
    const char* attributes;
    std::string row3;
  } cases[] = {
      {R"(smooth="no" drawmode="copyrect")", "..###########..."},
      {R"(smooth="no" drawmode="fillcolor" fillcolor="$FF00FF00")", "..ggggggggggg..."},
      // Every second pixel: half as many steps.
      {R"(smooth="no" drawmode="copyrect" draw_shift="2")", "..#.#.#.#.#.#..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    CurveScene scene(c.attributes);
    // The path runs from x 2 to x 12 inclusive, 11 stamps, and the one-pixel brush leaves row 2
    // empty.
    EXPECT_EQ(scene.Row(3), c.row3);
    EXPECT_EQ(scene.Row(2), "................");
    // Without stepping the whole path is stamped in the first draw, so the curve reports finished
    // at once.
    EXPECT_TRUE(scene.curve->Finished());
  }
}

TEST(CurveWidgetTest, TheCanvasCoversThePathAndTheBrushAroundIt) {
  CurveScene scene(R"(smooth="no" drawmode="copyrect")");
  // The curve is drawn once before its box is read.
  scene.Row(3);
  // The path's bounds (2, 3) - (12, 3) grown by the brush and one pixel.
  EXPECT_EQ(scene.curve->GetRect(), (TRect{0, 1, 14, 5}));
  // A hit needs a drawn pixel, not just a point inside the box: (5, 3) lies on the stroke, (5, 4)
  // lies in the box but is empty, and (5, 9) lies below the box.
  EXPECT_TRUE(scene.curve->HitTest(TPoint{5, 3}, false));
  EXPECT_FALSE(scene.curve->HitTest(TPoint{5, 4}, false)) << "inside the box, nothing drawn";
  EXPECT_FALSE(scene.curve->HitTest(TPoint{5, 9}, false));
  // Clamped to the screen (in the widget's coordinates: its anchor is 4).
  CurveScene clamped(R"(smooth="no" drawmode="copyrect" anchor_left="4")", Segment(2, 3, 12, 3), 10, 4);
  // On a 10 by 4 screen the unclamped right edge 14 and bottom edge 5 are cut to 10 and 4.
  EXPECT_EQ(clamped.curve->GetRect(), (TRect{4, 1, 10, 4}));
}

TEST(CurveWidgetTest, SmoothCurvesCoverTheirNeighboursByDistance) {
  CurveScene scene(R"(smooth="yes" drawmode="copyrect")");
  // Anti-aliasing adds partly covered pixels at x 1 and x 13, one past each end of the stroke; Row
  // also leaves the screen drawn for the pixel reads below.
  EXPECT_EQ(scene.Row(3), ".+###########+..");
  // One pixel off the line: coverage 0.5, the brush at opacity 128.
  EXPECT_EQ(scene.screen->GetPixel(6, 2), 0x7FFF0000u);
  EXPECT_EQ(scene.screen->GetPixel(6, 4), 0x7FFF0000u);
  // Two pixels off the line the coverage is gone, so the alpha byte is zero.
  EXPECT_EQ(scene.screen->GetPixel(6, 5) >> 24, 0u);
}

TEST(CurveWidgetTest, SteppingDrawsOverTheDrawTimeAndThenFinishes) {
  CurveScene scene(R"(smooth="no" drawmode="copyrect" stepping="yes" drawtime="1000" curve_time="100")");
  EXPECT_FALSE(scene.curve->Finished());
  // Before any update one stamp is drawn; after 500 of the 1000 ms drawtime six of the eleven
  // pixels are drawn (x 2 to 7), and after 1000 all of them are.
  EXPECT_EQ(scene.Row(3), "..#.............");
  scene.curve->Update(500);
  EXPECT_EQ(scene.Row(3), "..######........");
  // Its time to live is over, but a curve still drawing lives on.
  EXPECT_FALSE(scene.curve->IsDead());
  scene.curve->Update(500);
  EXPECT_EQ(scene.Row(3), "..###########...");
  scene.curve->Update(16);
  EXPECT_FALSE(scene.curve->Finished()) << "the progress was 1, not past it, before this step";
  scene.curve->Update(16);
  EXPECT_TRUE(scene.curve->Finished());
  EXPECT_TRUE(scene.curve->IsDead());

  // Backwards from the end.
  scene.curve->SetPropertyValue("stepping_direction", Value(-1));
  // Running backwards from the end, 300 ms yields 7 draw steps, and the row shows x 2 to 9.
  scene.curve->SetPropertyValue("currentT", Value(1));
  scene.curve->Update(300);
  EXPECT_EQ(scene.curve->DrawSteps(), 7);
  EXPECT_EQ(scene.Row(3), "..########......");
  // Any direction other than the two used above is expected to leave zero draw steps.
  scene.curve->SetPropertyValue("stepping_direction", Value(5));
  scene.curve->Update(16);
  EXPECT_EQ(scene.curve->DrawSteps(), 0);
}

TEST(CurveWidgetTest, WithoutAShiftOrAPathNothingIsDrawn) {
  // A shift of 0 gives no steps and a zero-width canvas, and an empty path draws nothing; the hit
  // test fails even with its second argument true.
  CurveScene noShift(R"(smooth="no" draw_shift="0")");
  EXPECT_EQ(noShift.Row(3), "................");
  EXPECT_EQ(noShift.curve->GetWidth(), 0);
  CurveScene noPath(R"(smooth="no")", "");
  EXPECT_EQ(noPath.Row(3), "................");
  EXPECT_FALSE(noPath.curve->HitTest(TPoint{5, 3}, true));
}

TEST(CurveWidgetTest, AHugePathIsDrawnWithBoundedWork) {
  // Uncapped, 1e7 pixels at a shift of 0.001 would mean 1e10 stamps; the test expects the step
  // count and the canvas width to stop at the class limits instead.
  CurveScene scene(R"(smooth="no" drawmode="copyrect" draw_shift="0.001")", Segment(0, 3, 1e7, 3));
  scene.Row(3);
  EXPECT_EQ(scene.curve->TotalSteps(), TCurveWidget::kMaxSteps);
  EXPECT_EQ(scene.curve->GetWidth(), TCurveWidget::kMaxCanvasSide);
}

TEST(CurveWidgetTest, PropertiesAndBadValues) {
  testing_support::LogCapture log;
  CurveScene scene(R"(smooth="no")");
  // Setting only fillcolor turns the stroke green, so the default draw mode fills with that
  // colour.
  scene.curve->SetPropertyValue("fillcolor", Value("$FF00FF00"));
  EXPECT_EQ(scene.Row(3), "..ggggggggggg...");
  scene.curve->SetPropertyValue("drawmode", Value("copyrect"));
  EXPECT_EQ(scene.curve->GetPropertyValue("drawmode").ToInt(), TCurveWidget::CopyRect);
  EXPECT_EQ(scene.Row(3), "..###########...");
  scene.curve->SetPropertyValue("drawmode", Value("anything"));
  // A draw mode string that is not recognised reads back as FillColor.
  EXPECT_EQ(scene.curve->GetPropertyValue("drawmode").ToInt(), TCurveWidget::FillColor);
  EXPECT_TRUE(scene.curve->GetPropertyValue("state").ToBool());
  scene.curve->SetPropertyValue("currentT", Value("soon"));
  // Only the unconvertible currentT is logged, and rfind at position 0 checks that the message
  // starts with the given prefix, whatever error text follows.
  ASSERT_EQ(log.messages.size(), 1u);
  EXPECT_EQ(log.messages[0].rfind("TCurveWidget.SetPropertyValue: name=[currentT] Err = ", 0), 0u);
}

}  // namespace
}  // namespace kalio
