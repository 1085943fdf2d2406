/*
 * Exercises a widget tree hosted by a test owner: how widget clocks advance, how groups add,
 * remove and re-sort children, how property paths, aliases and redefinition lists resolve, how
 * group caches and images are bounded, and how hit tests and mouse routing choose a target.
 * MakeRect and MakeGroup build widgets directly, LoadAs builds them from markup, and
 * WidgetTreeTest hangs them under the owner's "window" group. Tests drive time with owner->Frame
 * and inspect the owner's dirty and removed records.
 */
#include <gtest/gtest.h>

#include "framework/log_capture.h"
#include "widgets/widget_fixture.h"

namespace kalio {
namespace {

using testing_support::LoadAs;
using testing_support::LoadWidget;
using testing_support::LogCapture;
using testing_support::TTestOwner;

// Builds a visible rect placed by its anchor at (x, y) with size w by h and depth z. It is not
// made a mouse stop, so mouse routing passes over it.
Ref<TRectWidget> MakeRect(const std::string& name, int x, int y, int w, int h, int z = 0) {
  Ref<TRectWidget> r = CreateWithParams<TRectWidget>();
  r->SetName(name);
  r->SetVisible(true);
  r->SetAnchorLeft(x);
  r->SetAnchorTop(y);
  r->SetWidth(w);
  r->SetHeight(h);
  r->SetZ(z);
  return r;
}

// Builds a visible group that is a mouse stop, so hit tests can return the group itself. No size
// is set; its box follows from its children.
Ref<TVisualGroupWidget> MakeGroup(const std::string& name, int x = 0, int y = 0) {
  Ref<TVisualGroupWidget> g = CreateWithParams<TVisualGroupWidget>();
  g->SetName(name);
  g->SetVisible(true);
  g->SetMouseStop(true);
  g->SetAnchorLeft(x);
  g->SetAnchorTop(y);
  return g;
}

// Names come from a snapshot of the children, so the result is the group's current child order,
// which the depth tests expect to be sorted.
std::vector<std::string> ChildNames(IWidget* group) {
  std::vector<std::string> names;
  for (const Ref<IWidget>& w : group->GetChildren()->Snapshot()) names.push_back(w->GetName());
  return names;
}

class WidgetTreeTest : public ::testing::Test {
 protected:
  // Each test gets a fresh owner whose window is an empty group named "window", the root that
  // "window:" paths resolve to.
  void SetUp() override {
    owner = MakeRef<TTestOwner>();
    owner->SetWindow(MakeGroup("window"));
  }
  // The window is detached before the fixture drops its reference to it.
  void TearDown() override {
    owner->window->Detach();
    owner->window.reset();
  }
  Ref<TTestOwner> owner;
};

// Time

TEST(WidgetTime, TimeRateTruncatesTheScaledStep) {
  struct Case {
    double rate;
    int dt;
    int expected;
  };
  // Each step is rate times dt truncated toward zero: 0.5 x 33 = 16.5 gives 16, 2.5 x 3 = 7.5
  // gives 7, and -0.5 x 33 = -16.5 gives -16, not -17. A rate of 0 stops the clock.
  for (const Case& c :
       {Case{0.5, 33, 16}, Case{1.0, 33, 33}, Case{2.5, 3, 7}, Case{0.0, 50, 0}, Case{-0.5, 33, -16}}) {
    Ref<TRectWidget> w = MakeRect("w", 0, 0, 1, 1);
    w->SetPropertyValue("time_rate", Value(c.rate));
    w->UpdateScaled(c.dt);
    EXPECT_EQ(w->GetPropertyValue("currenttime"), Value(c.expected)) << c.rate << " x " << c.dt;
  }
}

// With a life of 500 and 200 ms frames, the clock reads 400 after two frames, which is still
// alive. The third frame reaches 600, which kills the widget, and the same frame removes it,
// clears its owner and repaints its old box.
TEST_F(WidgetTreeTest, TimeToLiveKillsOnTheThirdStepAndTheFrameRemovesAndRepaints) {
  Ref<TRectWidget> w = MakeRect("brief", 10, 20, 5, 5);
  w->SetPropertyValue("timetolive", Value(500));
  ASSERT_TRUE(owner->window->AddWidget(w));
  owner->Frame(200);
  owner->Frame(200);
  EXPECT_FALSE(w->IsDead());
  ASSERT_NE(owner->window->GetChild("brief"), nullptr);
  // Cleared so the coverage check below sees only rects dirtied by the killing frame.
  owner->dirty.clear();
  owner->Frame(200);
  EXPECT_TRUE(w->IsDead());
  EXPECT_EQ(owner->window->GetChild("brief"), nullptr);
  EXPECT_EQ(w->GetOwner(), nullptr);
  // The box runs from the anchor (10, 20) to anchor plus size (15, 25).
  EXPECT_TRUE(testing_support::Covers(owner->dirty, TRect{10, 20, 15, 25}));
}

// Hiding does not pause the clock. Three 10 ms frames give 30 even for a hidden child inside a
// hidden group.
TEST_F(WidgetTreeTest, InvisibleWidgetsKeepTheirClocksRunning) {
  Ref<TVisualGroupWidget> hidden = MakeGroup("hidden");
  hidden->SetVisible(false);
  Ref<TRectWidget> inner = MakeRect("inner", 0, 0, 2, 2);
  inner->SetVisible(false);
  hidden->AddWidget(inner);
  owner->window->AddWidget(hidden);
  for (int i = 0; i < 3; ++i) owner->Frame(10);
  EXPECT_EQ(hidden->CurrentTime(), 30);
  EXPECT_EQ(inner->CurrentTime(), 30);
}

// Unlike SetVisible(false), Show(false) both hides the widget and freezes its clock until
// Show(true).
TEST_F(WidgetTreeTest, PausedWidgetsStandStillAndShowResumes) {
  Ref<TRectWidget> w = MakeRect("w", 0, 0, 1, 1);
  owner->window->AddWidget(w);
  w->Show(false);
  owner->Frame(10);
  EXPECT_EQ(w->CurrentTime(), 0);
  EXPECT_FALSE(w->IsVisible());
  w->Show(true);
  owner->Frame(10);
  EXPECT_EQ(w->CurrentTime(), 10);
}

// A widget that changes the tree from its own update.
class TMeddler : public TRectWidget {
 public:
  std::function<void(TMeddler*)> action;
  // The base update runs first, so the meddler's own clock still advances. The action then runs
  // once and is cleared so later frames do not repeat it.
  void Update(int dt) override {
    TRectWidget::Update(dt);
    if (action) action(this);
    action = nullptr;
  }
};

// Sorted by depth, the window holds mover (-1), meddler and other (both 0, in insertion order),
// then victim (5), so the action runs after mover's update and before other's.
TEST_F(WidgetTreeTest, ChildrenMayAddKillAndDetachDuringTheUpdatePass) {
  Ref<TMeddler> m = CreateWithParams<TMeddler>();
  m->SetName("meddler");
  m->SetVisible(true);
  Ref<TRectWidget> victim = MakeRect("victim", 0, 0, 1, 1, 5);
  // The mover is updated before the meddler moves it into a group that
  // is updated later in the same pass.
  Ref<TRectWidget> mover = MakeRect("mover", 0, 0, 1, 1, -1);
  Ref<TVisualGroupWidget> other = MakeGroup("other");
  owner->window->AddWidget(m);
  owner->window->AddWidget(victim);
  owner->window->AddWidget(mover);
  owner->window->AddWidget(other);
  Ref<TRectWidget> born = MakeRect("born", 0, 0, 1, 1);
  // In one update the action kills a later sibling, moves an earlier one into a later group, adds
  // a new child, and detaches the meddler itself.
  m->action = [&](TMeddler* self) {
    victim->SetDead(true);
    other->AddWidget(mover);
    owner->window->AddWidget(born);
    self->Detach();
  };
  // The expected survivors are other and the newly born child. The removal order shows mover
  // leaving when reparented, meddler on Detach, and victim only when the dead are swept after the
  // action.
  owner->Frame(10);
  EXPECT_EQ(ChildNames(owner->window.get()), (std::vector<std::string>{"other", "born"}));
  EXPECT_EQ(ChildNames(other.get()), std::vector<std::string>{"mover"});
  EXPECT_EQ(mover->GetOwner(), static_cast<IWidgetOwner*>(other.get()));
  EXPECT_EQ(m->GetOwner(), nullptr);
  EXPECT_EQ(victim->GetOwner(), nullptr);
  // The mover was updated once in this frame, not twice.
  EXPECT_EQ(mover->CurrentTime(), 10);
  // The screen heard of every widget that left a group.
  EXPECT_EQ(owner->removed, (std::vector<std::string>{"mover", "meddler", "victim"}));
}

// The child sits at (1, 2) inside a group at (10, 10), so its screen box is (11, 12) to (14, 16).
TEST_F(WidgetTreeTest, ClearingAGroupRemovesAndRepaintsItsChildren) {
  Ref<TVisualGroupWidget> g = MakeGroup("g", 10, 10);
  Ref<TRectWidget> r = MakeRect("r", 1, 2, 3, 4);
  g->AddWidget(r);
  owner->window->AddWidget(g);
  // A zero-length frame settles the tree before the dirty list is cleared, so only the clearing's
  // repaint is checked.
  owner->Frame(0);
  owner->dirty.clear();
  g->ClearContent();
  EXPECT_EQ(g->GetChildren()->WidgetCount(), 0);
  EXPECT_EQ(r->GetOwner(), nullptr);
  EXPECT_TRUE(testing_support::Covers(owner->dirty, TRect{11, 12, 14, 16}));
  EXPECT_EQ(owner->removed, std::vector<std::string>{"r"});
}

// Depth order

TEST(WidgetDepth, EqualDepthsKeepInsertionOrderAndLowerDepthsGoFirst) {
  // Children are kept in a stable depth order: c at 0, then a, b and e at 1 in the order they were
  // added, then d at 2.
  Ref<TVisualGroupWidget> g = MakeGroup("g");
  g->AddWidget(MakeRect("a", 0, 0, 1, 1, 1));
  g->AddWidget(MakeRect("b", 0, 0, 1, 1, 1));
  g->AddWidget(MakeRect("c", 0, 0, 1, 1, 0));
  g->AddWidget(MakeRect("d", 0, 0, 1, 1, 2));
  g->AddWidget(MakeRect("e", 0, 0, 1, 1, 1));
  EXPECT_EQ(ChildNames(g.get()), (std::vector<std::string>{"c", "a", "b", "e", "d"}));
  // A duplicate name (in any letter case) is not added.
  EXPECT_FALSE(g->AddWidget(MakeRect("A", 0, 0, 1, 1, 9)));
  EXPECT_EQ(g->GetChildren()->WidgetCount(), 5);
  // Nor is a group below itself.
  Ref<TVisualGroupWidget> inner = MakeGroup("inner");
  g->AddWidget(inner);
  EXPECT_FALSE(inner->AddWidget(g));
  EXPECT_FALSE(g->AddWidget(g));
  // Removed again so the sibling list holds only the five rects for the re-sort check.
  g->GetChildren()->RemoveWidget(inner.get());
  // A depth change takes effect at the next dirty pass, stably.
  g->GetChild("d")->SetZ(0);
  g->AddDirtyRects(false, false);
  EXPECT_EQ(ChildNames(g.get()), (std::vector<std::string>{"c", "d", "a", "b", "e"}));
}

// Paths and properties

TEST_F(WidgetTreeTest, PathsResolveFromAnyWidget) {
  // Path rules shown below: "window:" starts at the root window, ".." climbs to the parent, "./"
  // and "" mean the widget itself, and names match in any letter case. A bare leading "/" or an
  // unknown step finds nothing.
  Ref<TVisualGroupWidget> board = MakeGroup("board");
  Ref<TRectWidget> score = MakeRect("score", 0, 0, 1, 1);
  Ref<TRectWidget> other = MakeRect("other", 0, 0, 1, 1);
  score->SetPropertyValue("color", Value(42));
  board->AddWidget(score);
  owner->window->AddWidget(board);
  owner->window->AddWidget(other);

  EXPECT_EQ(other->GetPropertyValue("window:/board/score/color"), Value(42));
  EXPECT_EQ(score->FindWidget("../../other").get(), static_cast<IWidget*>(other.get()));
  EXPECT_EQ(score->FindWidget("./").get(), static_cast<IWidget*>(score.get()));
  EXPECT_EQ(score->FindWidget("").get(), static_cast<IWidget*>(score.get()));
  EXPECT_EQ(other->FindWidget("window:").get(), static_cast<IWidget*>(owner->window.get()));
  EXPECT_EQ(owner->window->FindWidget("BOARD/Score").get(), static_cast<IWidget*>(score.get()));
  EXPECT_EQ(board->GetPath(), "window:/board");
  EXPECT_EQ(score->FindWidget("/board"), nullptr);
  EXPECT_EQ(score->FindWidget("nothing/score"), nullptr);

  // However deep, a path is one indirection.
  Ref<TVisualGroupWidget> deepest = owner->window;
  std::string path = "window:";
  for (int i = 0; i < 12; ++i) {
    Ref<TVisualGroupWidget> g = MakeGroup("level" + std::to_string(i));
    deepest->AddWidget(g);
    deepest = g;
    path += "/level" + std::to_string(i);
  }
  deepest->SetPropertyValue("z", Value(4));
  EXPECT_EQ(other->GetPropertyValue(path + "/z"), Value(4));

  // From other, ".." is the window, so this path reaches score's color.
  other->SetPropertyValue("../board/score/color", Value(7));
  EXPECT_EQ(score->Color(), 7u);
  EXPECT_TRUE(other->GetPropertyValue("window:/board/missing/color").IsNull());
  other->SetPropertyValue("window:/missing/color", Value(1));  // nothing happens
}

TEST(WidgetProperties, AliasesExtraParamsAndRedefinitions) {
  // An aliases entry maps a name to one or more comma-separated targets. Extraparams become plain
  // string properties, and a redefinedparams entry copies one property into another.
  Ref<TRectWidget> w = LoadAs<TRectWidget>(
      R"(<widget type="rect_widget" name="w" anchor_left="3" anchor_top="9"
           aliases="\pos=left,top\both=anchor_left,anchor_top\col=color"
           extraparams="a=1\b=x" redefinedparams="width=height" height="12"/>)");
  ASSERT_TRUE(w);
  // Reading an alias with several targets returns the first target's value, here the left anchor,
  // which comes back as a double.
  EXPECT_EQ(w->GetPropertyValue("pos"), Value(3.0));
  // Writing the alias sets every target, so both anchors become 5.
  w->SetPropertyValue("both", Value(5));
  EXPECT_EQ(w->GetAnchorLeft(), 5);
  EXPECT_EQ(w->GetAnchorTop(), 5);
  w->SetPropertyValue("col", Value(0x11));
  EXPECT_EQ(w->Color(), 0x11u);
  EXPECT_EQ(w->GetPropertyValue("a"), Value("1"));
  w->SetPropertyValue("b", Value("y"));
  EXPECT_EQ(w->GetPropertyValue("b"), Value("y"));
  // Reading extraparams gives back its own encoded form, with the updated value of b.
  EXPECT_EQ(w->GetPropertyValue("extraparams"), Value("\\a=1\\b=y"));
  EXPECT_TRUE(w->GetPropertyValue("unknown").IsNull());
  // The own redefinition list runs when the widget gets its owner.
  EXPECT_EQ(w->GetWidth(), 0);
  Ref<TVisualGroupWidget> g = MakeGroup("g");
  g->AddWidget(w);
  EXPECT_EQ(w->GetWidth(), 12);
}

// A tree loaded apart from its screen: lists that read through "window:" or
// above their own group find nothing until the tree attaches, and then they
// are applied, at every depth.
TEST(WidgetProperties, RedefinitionsReadingAboveTheirGroupApplyWhenTheTreeAttaches) {
  // The markup builds a window group with no screen above it, so paths through "window:" or above
  // a group have nothing to resolve yet.
  Ref<TVisualGroupWidget> window = LoadAs<TVisualGroupWidget>(R"(
      <widget type="group_widget" name="window"><widgets>
        <widget type="rect_widget" name="source" width="30" height="7"/>
        <widget type="group_widget" name="panel"><widgets>
          <widget type="rect_widget" name="through_window" redefinedparams="width=window:/source/width"/>
          <widget type="rect_widget" name="above_group" redefinedparams="height=../../late/height"/>
          <widget type="group_widget" name="inner"><widgets>
            <widget type="rect_widget" name="deep" redefinedparams="width=window:/source/height"/>
          </widgets></widget>
        </widgets></widget>
        <widget type="rect_widget" name="late" width="1" height="9"/>
      </widgets></widget>)");
  ASSERT_TRUE(window);
  Ref<IWidget> throughWindow = window->FindWidget("panel/through_window");
  Ref<IWidget> aboveGroup = window->FindWidget("panel/above_group");
  Ref<IWidget> deep = window->FindWidget("panel/inner/deep");
  ASSERT_TRUE(throughWindow && aboveGroup && deep);
  // All three targets are still unset before the tree is attached.
  EXPECT_EQ(throughWindow->GetWidth(), 0);
  EXPECT_EQ(aboveGroup->GetHeight(), 0);
  EXPECT_EQ(deep->GetWidth(), 0);

  Ref<TTestOwner> screen = MakeRef<TTestOwner>();
  // Attaching applies every pending list. through_window gets source's width 30, above_group
  // climbs panel then window to reach late's height 9, and deep gets source's height 7.
  screen->SetWindow(window);
  EXPECT_EQ(throughWindow->GetWidth(), 30);
  EXPECT_EQ(aboveGroup->GetHeight(), 9);
  EXPECT_EQ(deep->GetWidth(), 7);

  // So is a group built apart and added to the attached tree later.
  Ref<TVisualGroupWidget> added = LoadAs<TVisualGroupWidget>(R"(
      <widget type="group_widget" name="added"><widgets>
        <widget type="rect_widget" name="r" redefinedparams="height=window:/late/height"/>
      </widgets></widget>)");
  ASSERT_TRUE(added);
  // Adding to an already attached tree applies r's list at once, giving late's height 9.
  window->AddWidget(added);
  EXPECT_EQ(added->FindWidget("r")->GetHeight(), 9);
}

TEST(WidgetProperties, AliasAndPathCyclesStopWithALogLine) {
  // Alias a resolves through b back to a, so lookup never reaches a real property.
  Ref<TRectWidget> w = LoadAs<TRectWidget>(R"(<widget type="rect_widget" name="w" aliases="\a=./b\b=./a"/>)");
  ASSERT_TRUE(w);
  LogCapture log;
  // The cyclic read returns null, and the read and the write each log exactly one line.
  EXPECT_TRUE(w->GetPropertyValue("a").IsNull());
  w->SetPropertyValue("a", Value(1));
  ASSERT_EQ(log.messages.size(), 2u);
  EXPECT_NE(log.messages[0].find("TAbstractWidget.GetPropertyValue: name=["), std::string::npos);
  EXPECT_NE(log.messages[1].find("TAbstractWidget.SetPropertyValue: name=["), std::string::npos);
  // Ordinary access works again afterwards.
  w->SetPropertyValue("color", Value(3));
  EXPECT_EQ(w->GetPropertyValue("color"), Value(3));
}

TEST(WidgetProperties, BadValuesAreLoggedAndTheOldValueKept) {
  Ref<TVisualGroupWidget> g = MakeGroup("g");
  LogCapture log;
  // "maybe" is not accepted for visible, and 9 is rejected as a mouse mode, so visibility stays
  // true and the mode stays 0.
  g->SetPropertyValue("visible", Value("maybe"));
  g->SetPropertyValue("process_mouse_type", Value(9));
  EXPECT_TRUE(g->IsVisible());
  EXPECT_EQ(g->MouseProcessing(), 0);
  ASSERT_EQ(log.messages.size(), 2u);
  // rfind with position 0 tests that the message starts with the given prefix.
  EXPECT_EQ(log.messages[0].rfind("TAbstractWidget.SetPropertyValue: name=[visible] Err = ", 0), 0u);
  EXPECT_EQ(log.messages[1].rfind("TVisualGroupWidget.SetPropertyValue: name=[process_mouse_type] Err = ", 0),
            0u);
}

TEST(WidgetProperties, DefaultsOfLoading) {
  // Loaded widgets start hidden and not a mouse stop unless the markup says so. A transparentlevel
  // turns caching on, and returnselfbypos selects TopOrSelfByPos.
  Ref<TVisualGroupWidget> g = LoadAs<TVisualGroupWidget>(
      R"(<widget type="group_widget" name="g" transparentlevel="128" returnselfbypos="yes"/>)");
  ASSERT_TRUE(g);
  EXPECT_FALSE(g->IsVisible());
  EXPECT_FALSE(g->IsMouseStop());
  EXPECT_TRUE(g->Caching());
  EXPECT_EQ(g->MouseProcessing(), TVisualGroupWidget::TopOrSelfByPos);
  Ref<TReplicatorWidget> r =
      LoadAs<TReplicatorWidget>(R"(<widget type="replicator_widget" name="r" cols="100000" rows="-4"/>)");
  ASSERT_TRUE(r);
  // An oversized cols is clamped to kMaxCopies, and a negative rows is clamped to 0.
  EXPECT_EQ(r->GetPropertyValue("cols"), Value(TReplicatorWidget::kMaxCopies));
  EXPECT_EQ(r->GetPropertyValue("rows"), Value(0));
}

// The children span over a million pixels, yet the cache side stops at kMaxCacheSide, and the near
// child is still drawn to the 4 by 4 screen.
TEST(WidgetCaching, TheCacheStaysBoundedWhateverTheChildrenSpan) {
  Ref<TVisualGroupWidget> g = MakeGroup("g");
  g->SetCaching(true);
  g->AddWidget(MakeRect("near", 0, 0, 2, 2));
  g->AddWidget(MakeRect("far", 1000000, 1000000, 2, 2));
  g->GetChild("near")->SetPropertyValue("color", Value(int64_t{0xFFFFFFFF}));
  Ref<TSurface> screen = MakeRef<TSurface>();
  screen->SetSize(4, 4);
  g->Draw(screen.get(), 0, 0);
  ASSERT_TRUE(g->CacheSurface());
  EXPECT_EQ(g->CacheSurface()->GetWidth(), TVisualGroupWidget::kMaxCacheSide);
  EXPECT_NE(screen->GetPixel(1, 1), 0u);
}

// Hit tests and mouse routing

TEST(WidgetHitTest, EdgesAreInclusive) {
  // The box spans anchor to anchor plus size on both edges, so 10 and 15 hit while 9 and 16 miss.
  // The second argument makes hidden widgets testable.
  Ref<TRectWidget> w = MakeRect("w", 10, 10, 5, 5);
  EXPECT_TRUE(w->HitTest({15, 15}, false));
  EXPECT_TRUE(w->HitTest({10, 10}, false));
  EXPECT_FALSE(w->HitTest({16, 12}, false));
  EXPECT_FALSE(w->HitTest({9, 12}, false));
  w->SetVisible(false);
  EXPECT_FALSE(w->HitTest({12, 12}, false));
  EXPECT_TRUE(w->HitTest({12, 12}, true));
}

// Only pixels with alpha above 10 count as hits. The point is taken relative to the anchor
// truncated to 4, so x 4 reads pixel 0 and x 5 reads pixel 1.
TEST(WidgetHitTest, SurfaceWidgetsHitOnlySolidPixels) {
  Ref<TSurfaceWidget> s = CreateWithParams<TSurfaceWidget>();
  s->SetVisible(true);
  s->SetAnchorLeft(4.4);
  Ref<TSurface> pic = MakeRef<TSurface>();
  pic->SetSize(3, 1);
  pic->SetHasAlpha(true);
  pic->SetPixel(0, 0, 0x0BFFFFFF);  // alpha 11
  pic->SetPixel(1, 0, 0x0AFFFFFF);  // alpha 10
  s->SetSurface(Ref<ISurface>(pic.get()));
  // The pixel is taken relative to the anchor truncated to 4.
  EXPECT_TRUE(s->HitTest({4, 0}, false));
  EXPECT_FALSE(s->HitTest({5, 0}, false));
}

// Counts how many times the routing delivers a mouse event and answers with answer.
class TClickTarget : public TRectWidget {
 public:
  bool answer = true;
  int handled = 0;
  bool HandleMouse(uint32_t, TPoint, uint64_t) override {
    ++handled;
    return answer;
  }
};

TEST(WidgetMouse, EveryProcessingMode) {
  // Two overlapping children ("low" under "high") and a click point on both,
  // one on "low" only, and one inside the group's box on no child.
  struct Case {
    int mode;
    TPoint point;
    const char* gets;  // what GetWidgetAt answers
    bool handled;      // what the group's HandleMouse answers
    int lowCount, highCount;
  };
  const TPoint both{7, 7}, lowOnly{2, 2}, none{19, 3};
  // Modes 0 and 1 answer the topmost child under the point, and mode 1 falls back to the group on
  // empty space. Modes 2 to 5 answer the group. Mode 3 delivers to both children even off them,
  // mode 4 to each child under the point, and mode 5 only to the top child.
  const Case cases[] = {
      {0, both, "high", false, 0, 0}, {0, lowOnly, "low", false, 0, 0}, {0, none, "", false, 0, 0},
      {1, both, "high", false, 0, 0}, {1, none, "g", false, 0, 0},      {2, both, "g", false, 0, 0},
      {3, none, "g", true, 1, 1},     {4, both, "g", true, 1, 1},       {4, lowOnly, "g", true, 1, 0},
      {5, both, "g", true, 0, 1},
  };
  for (const Case& c : cases) {
    Ref<TVisualGroupWidget> g = MakeGroup("g", 100, 100);
    g->SetPropertyValue("process_mouse_type", Value(c.mode));
    Ref<TClickTarget> low = CreateWithParams<TClickTarget>();
    Ref<TClickTarget> high = CreateWithParams<TClickTarget>();
    for (auto [w, name, x, z] : {std::tuple{low.get(), "low", 0, 0}, std::tuple{high.get(), "high", 5, 1}}) {
      w->SetName(name);
      w->SetVisible(true);
      w->SetMouseStop(true);
      w->SetAnchorLeft(x);
      w->SetAnchorTop(x);
      w->SetWidth(10);
      w->SetHeight(10);
      w->SetZ(z);
    }
    // A spacer that widens the group's box but is not a mouse stop.
    Ref<TRectWidget> spacer = MakeRect("spacer", 0, 0, 20, 20, -1);
    g->AddWidget(spacer);
    g->AddWidget(low);
    g->AddWidget(high);
    // The group is anchored at (100, 100), so table points are shifted into screen coordinates.
    const TPoint p{c.point.x + 100, c.point.y + 100};
    Ref<IWidget> got = g->GetWidgetAt(p);
    EXPECT_EQ(got ? got->GetName() : "", c.gets) << "mode " << c.mode << " at " << c.point.x;
    EXPECT_EQ(g->HandleMouse(0x0201, p, 0), c.handled) << "mode " << c.mode;
    EXPECT_EQ(low->handled, c.lowCount) << "mode " << c.mode;
    EXPECT_EQ(high->handled, c.highCount) << "mode " << c.mode;
  }
}

TEST(WidgetMouse, InvisibleOrNonStopGroupsReceiveNothing) {
  Ref<TVisualGroupWidget> g = MakeGroup("g");
  // Mode 2 makes the group answer for its own box, but only while it is visible and a mouse stop.
  g->SetPropertyValue("process_mouse_type", Value(2));
  g->AddWidget(MakeRect("r", 0, 0, 5, 5));
  EXPECT_TRUE(g->GetWidgetAt({1, 1}));
  g->SetMouseStop(false);
  EXPECT_FALSE(g->GetWidgetAt({1, 1}));
  g->SetMouseStop(true);
  g->SetVisible(false);
  EXPECT_FALSE(g->GetWidgetAt({1, 1}));
}

TEST_F(WidgetTreeTest, ImagesAndLinkedSurfaces) {
  // The children's bounding box runs from (1, 1) to (7, 7), giving a 6 by 6 image with its origin
  // at (1, 1). Pixel (5, 5) falls on b, while (3, 3) lies in the gap between a and b.
  Ref<TVisualGroupWidget> g = MakeGroup("g", 50, 50);
  g->AddWidget(MakeRect("a", 1, 1, 2, 2));
  g->AddWidget(MakeRect("b", 5, 5, 2, 2));
  g->GetChild("b")->SetPropertyValue("color", Value(int64_t{0xFF00FF00}));
  Ref<ISurface> image = g->GetPropertyValue("image").AsObjectOf<ISurface>();
  ASSERT_TRUE(image);
  EXPECT_EQ(image->GetWidth(), 6);
  EXPECT_EQ(image->GetHeight(), 6);
  EXPECT_EQ(image->GetPixel(5, 5), 0xFF00FF00u);
  EXPECT_EQ(image->GetPixel(3, 3), 0u);

  // A link reaches through a decorator by the decorated widget's name.
  Ref<TReplicatorWidget> rep = CreateWithParams<TReplicatorWidget>();
  rep->SetName("rep");
  rep->SetDecorated(MakeRect("tile", 0, 0, 3, 2));
  rep->Decorated()->SetPropertyValue("color", Value(int64_t{0xFF112233}));
  Ref<TLinkedSurfaceWidget> link = LoadAs<TLinkedSurfaceWidget>(
      R"(<widget type="linked_surface_widget" name="link" visible="yes" linked_widget_name="../rep/tile"/>)");
  ASSERT_TRUE(link);
  owner->window->AddWidget(Ref<IWidget>(rep.get()));
  owner->window->AddWidget(Ref<IWidget>(link.get()));
  // The link has no surface until a frame resolves the path. Afterward it takes tile's 3 by 2
  // surface and width.
  EXPECT_EQ(link->Surface(), nullptr);
  owner->Frame(10);
  ASSERT_TRUE(link->Surface());
  EXPECT_EQ(link->GetWidth(), 3);
  EXPECT_EQ(link->Surface()->GetPixel(2, 1), 0xFF112233u);
}

// Parent coordinates subtract the anchors of every ancestor but not r's own: 100 - 5 - 10 = 85 and
// 100 - 0 - 20 = 80.
TEST_F(WidgetTreeTest, ScreenToParentSubtractsEveryAncestorsAnchor) {
  owner->window->SetAnchorLeft(5);
  Ref<TVisualGroupWidget> a = MakeGroup("a", 10, 20);
  Ref<TRectWidget> r = MakeRect("r", 1, 1, 1, 1);
  a->AddWidget(r);
  owner->window->AddWidget(a);
  const TPoint p = r->ScreenToParentPoint(100, 100);
  EXPECT_EQ(p.x, 85);
  EXPECT_EQ(p.y, 80);
}

}  // namespace
}  // namespace kalio
