// Appearance effects: timing of show and hide, what happens when no effect
// can start, the reused snapshot, the mouse during an effect, transition
// frames, and dirty-rectangle painting while an effect runs.
#include "widgets/appearance_effects.h"

#include <gtest/gtest.h>

#include "framework/log_capture.h"
#include "widgets/fake_engine.h"
#include "widgets/transition_effects.h"
#include "widgets/widget_fixture.h"

namespace kalio {
namespace {

using testing_support::LoadAs;
using testing_support::TFakeEngine;
using testing_support::TTestOwner;

// A panel with a red body at (4, 6) of 10 x 8 and two effects whose inner
// surface widget ("snapshot") receives the picture.
std::string PanelXml(const std::string& type, const std::string& extra = "") {
  // The panel is anchored at (20,10) and the body at (4,6) inside it, so the body covers
  // (24,16)-(34,24) on screen. The hide effect lasts 300 ms and has a sound; the show effect lasts
  // 200 ms. `extra` is pasted into the root tag and must be valid attribute text.
  return R"(<widget type=")" + type + R"(" name="panel" visible="yes" mousestop="yes" anchor_left="20"
      anchor_top="10" )" +
         extra + R"(>
  <effects>
    <widgets>
      <widget type="func_appearance_effect" name="hide_effect" durationtime="300" surfaceparamname="snapshot/surface">
        <sounds><sound name="sound_effect" volume="50"/></sounds>
        <widgets><widget type="surface_widget" name="snapshot" visible="yes"/></widgets>
      </widget>
      <widget type="func_appearance_effect" name="show_effect" durationtime="200" surfaceparamname="snapshot/surface">
        <widgets><widget type="surface_widget" name="snapshot" visible="yes"/></widgets>
      </widget>
    </widgets>
  </effects>
  <widgets>
    <widget type="rect_widget" name="body" visible="yes" mousestop="yes" anchor_left="4" anchor_top="6" width="10"
        height="8" color="$FFFF0000"/>
  </widgets>
</widget>)";
}

// Records the effect callbacks with the visibility they left behind.
class TRecordingEffectWidget : public TAppearanceEffectWidget {
 public:
  // One entry per callback, in call order. " visible" is appended when the widget was visible once
  // the base class had run.
  std::vector<std::string> events;

 protected:
  // The base handler runs first, so the recorded visibility is the state it left. Pass-through
  // starts are recorded as "not started".
  void OnEffectStart(const std::string& name, bool applying) override {
    TAppearanceEffectWidget::OnEffectStart(name, applying);
    events.push_back("start " + name + (applying ? " applying" : " not started") +
                     (IsVisible() ? " visible" : ""));
  }
  void OnEffectEnd(const std::string& name) override {
    TAppearanceEffectWidget::OnEffectEnd(name);
    events.push_back("end " + name + (IsVisible() ? " visible" : ""));
  }
};

// The panel is loaded but not attached to any owner; the "no owner" case depends on this. A failed
// load is reported but the widget is still returned.
Ref<TRecordingEffectWidget> LoadRecording(const std::string& extra = "") {
  Ref<TRecordingEffectWidget> w = CreateWithParams<TRecordingEffectWidget>();
  Ref<IHierStorage> node = CreateStorageFromUTF8(PanelXml("appearance_effect_widget", extra));
  EXPECT_TRUE(LoadObject(w.get(), node.get()));
  return w;
}

class EffectTest : public ::testing::Test {
 protected:
  // The owner has no window until SetWindow. The window is visible and stops the mouse so that hit
  // tests can reach the panel.
  void SetUp() override {
    owner = MakeRef<TTestOwner>();
    engine = MakeRef<TFakeEngine>();
    owner->engine = engine.get();
    Ref<TVisualGroupWidget> window = CreateWithParams<TVisualGroupWidget>();
    window->SetName("window");
    window->SetVisible(true);
    window->SetMouseStop(true);
    owner->SetWindow(window);
  }
  // Detaching before dropping the reference separates the window and its panels from the owner
  // before they are released.
  void TearDown() override {
    owner->window->Detach();
    owner->window.reset();
  }
  // A 0 ms frame runs after attaching, so the panel has been through one update before any test
  // acts on it.
  Ref<TRecordingEffectWidget> AddPanel(const std::string& extra = "") {
    Ref<TRecordingEffectWidget> panel = LoadRecording(extra);
    owner->window->AddWidget(Ref<IWidget>(panel.get()));
    owner->Frame(0);
    return panel;
  }
  // Returns a raw pointer; the effects collection still owns the child.
  IWidget* Effect(TAbstractEffectWidget* w, const std::string& name) {
    return w->Effects()->GetChild(name).get();
  }

  Ref<TTestOwner> owner;
  Ref<TFakeEngine> engine;
};

// The hide takes three 100 ms frames. The panel stays visible after 100 and 200 ms and is hidden
// only once 300 ms, the effect's duration, have passed.
TEST_F(EffectTest, HideEffectKeepsTheWidgetVisibleUntilItsTimeIsOver) {
  Ref<TRecordingEffectWidget> panel = AddPanel();
  panel->SetVisible(false);
  EXPECT_TRUE(panel->ApplyingEffect());
  EXPECT_EQ(panel->EffectName(), "hide_effect");
  EXPECT_EQ(panel->GetPropertyValue("effect_state").ToInt(), 0);
  // The sound waits for a frame that moves the clock.
  EXPECT_TRUE(engine->played.empty());
  // The first frame that advances the clock plays the effect's sound, and only that once.
  owner->Frame(100);
  ASSERT_EQ(engine->played.size(), 1u);
  EXPECT_EQ(engine->played[0].name, "sound_effect");
  EXPECT_TRUE(panel->IsVisible());
  owner->Frame(100);
  EXPECT_TRUE(panel->IsVisible());
  EXPECT_TRUE(panel->GetPropertyValue("applyingeffect").ToBool());
  owner->Frame(100);
  EXPECT_FALSE(panel->IsVisible());
  EXPECT_FALSE(panel->GetPropertyValue("applyingeffect").ToBool());
  EXPECT_EQ(engine->played.size(), 1u);
  // The finished effect is hidden and paused again.
  EXPECT_FALSE(Effect(panel.get(), "hide_effect")->IsVisible());
  EXPECT_TRUE(Effect(panel.get(), "hide_effect")->IsPaused());
  // The start is recorded while the panel is still visible and the end after it has been hidden.
  EXPECT_EQ((std::vector<std::string>{"start hide_effect applying visible", "end hide_effect"}),
            panel->events);
}

// `before` is the body's clock at the moment the effect starts, used to show that the content does
// not advance while the snapshot is on screen.
TEST_F(EffectTest, TheEffectShowsTheSnapshotAndFreezesTheContent) {
  Ref<TRecordingEffectWidget> panel = AddPanel();
  Ref<IWidget> body = panel->GetChild("body");
  const int before = body->GetPropertyValue("currenttime").ToInt();
  panel->SetVisible(false);
  // "snapshot/surface" reaches into the effect's decorated widget.
  Ref<ISurface> shown =
      Effect(panel.get(), "hide_effect")->GetPropertyValue("snapshot/surface").AsObjectOf<ISurface>();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown.get(), panel->Snapshot());
  EXPECT_EQ(shown->GetWidth(), 10);
  EXPECT_EQ(shown->GetHeight(), 8);
  // The snapshot has the body's size and its red colour.
  EXPECT_EQ(shown->GetPixel(0, 0), 0xFFFF0000u);
  // Drawn where the body was.
  EXPECT_EQ(panel->GetRect(), (TRect{24, 16, 34, 24}));
  owner->Frame(100);
  EXPECT_EQ(body->GetPropertyValue("currenttime").ToInt(), before);
}

// Even with a duration of 0, the hide waits for the next update before it applies.
TEST_F(EffectTest, ZeroDurationHidesWithinTheFirstUpdate) {
  Ref<TRecordingEffectWidget> panel = AddPanel();
  Effect(panel.get(), "hide_effect")->SetPropertyValue("durationtime", Value(0));
  panel->SetVisible(false);
  EXPECT_TRUE(panel->IsVisible());
  owner->Frame(16);
  EXPECT_FALSE(panel->IsVisible());
}

// After 100 ms of the 300 ms hide, showing again ends the hide, reports its end, and then starts
// the show. The panel stays visible the whole time, and the 200 ms show is over after one 200 ms
// frame.
TEST_F(EffectTest, ShowingDuringAHideEndsTheHideThenPlaysTheShow) {
  Ref<TRecordingEffectWidget> panel = AddPanel();
  panel->SetVisible(false);
  owner->Frame(100);
  panel->SetVisible(true);
  EXPECT_EQ(panel->EffectName(), "show_effect");
  EXPECT_TRUE(panel->IsVisible());
  EXPECT_EQ((std::vector<std::string>{"start hide_effect applying visible", "end hide_effect",
                                      "start show_effect applying visible"}),
            panel->events);
  owner->Frame(200);
  EXPECT_FALSE(panel->ApplyingEffect());
  EXPECT_TRUE(panel->IsVisible());
}

// Whatever keeps an effect from starting, the visibility changes at once
// and the end is reported, so that nobody waits for it.
TEST_F(EffectTest, AnEffectThatCannotStartAppliesVisibilityAndReportsItsEnd) {
  // `attach` puts the panel in the owner's window, and `remove` deletes the hide effect from the
  // effects collection before hiding.
  struct Case {
    const char* what;
    std::string extra;
    bool attach;
    bool remove;
  };
  const Case cases[] = {
      {"switched off", R"(enable_effects="no")", true, false},
      {"no owner", "", false, false},
      {"no such effect", "", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Ref<TRecordingEffectWidget> panel = c.attach ? AddPanel(c.extra) : LoadRecording(c.extra);
    if (c.remove) panel->Effects()->GetChildren()->RemoveWidget(Effect(panel.get(), "hide_effect"));
    panel->SetVisible(false);
    EXPECT_FALSE(panel->IsVisible());
    EXPECT_FALSE(panel->ApplyingEffect());
    EXPECT_EQ((std::vector<std::string>{"start hide_effect not started", "end hide_effect"}), panel->events);
    // The panel is taken out of the window so that each case starts with the window as the fixture
    // left it.
    if (c.attach) owner->window->GetChildren()->RemoveWidget(panel.get());
  }
}

// The whole 300 ms hide finishes first. Repainting the body green and then showing again reuses
// the same surface, and the surface now holds the new colour.
TEST_F(EffectTest, ASnapshotOfTheSameSizeReusesItsSurface) {
  Ref<TRecordingEffectWidget> panel = AddPanel();
  panel->SetVisible(false);
  owner->Frame(300);
  ISurface* first = panel->Snapshot();
  ASSERT_TRUE(first);
  panel->GetChild("body")->SetPropertyValue("color", Value(int64_t{0xFF00FF00}));
  panel->SetVisible(true);
  EXPECT_EQ(panel->Snapshot(), first);
  EXPECT_EQ(first->GetPixel(3, 3), 0xFF00FF00u);
  owner->Frame(200);
  // Once the show has ended, widening the body to 12 makes the next hide allocate a new surface of
  // the new width.
  panel->GetChild("body")->SetPropertyValue("width", Value(12));
  panel->SetVisible(false);
  EXPECT_NE(panel->Snapshot(), first);
  EXPECT_EQ(panel->Snapshot()->GetWidth(), 12);
}

// (26,18) lies inside the body. By default the panel ignores the mouse while an effect runs, so
// the hit test finds nothing; with `skip_process_mouse="no"` it still finds the body. Hiding and
// at once showing leaves the show effect running.
TEST_F(EffectTest, TheMousePassesThroughWhileAnEffectRuns) {
  for (const bool skip : {true, false}) {
    SCOPED_TRACE(skip);
    Ref<TRecordingEffectWidget> panel = AddPanel(skip ? "" : R"(skip_process_mouse="no")");
    const TPoint onBody{26, 18};
    EXPECT_EQ(owner->window->GetWidgetAt(onBody).get(), panel->GetChild("body").get());
    panel->SetVisible(false);
    panel->SetVisible(true);
    ASSERT_TRUE(panel->ApplyingEffect());
    EXPECT_EQ(owner->window->GetWidgetAt(onBody) == nullptr, skip);
    owner->Frame(200);
    EXPECT_EQ(owner->window->GetWidgetAt(onBody).get(), panel->GetChild("body").get());
    owner->window->GetChildren()->RemoveWidget(panel.get());
  }
}

// Starting the hide while the show runs ends the show first. Its end is the second recorded event,
// and the show effect is hidden.
TEST_F(EffectTest, PlayEffectWhileApplyingStopsTheRunningOne) {
  Ref<TRecordingEffectWidget> panel = AddPanel();
  panel->PlayEffect("show_effect");
  panel->PlayEffect("hide_effect");
  EXPECT_EQ(panel->EffectName(), "hide_effect");
  EXPECT_FALSE(Effect(panel.get(), "show_effect")->IsVisible());
  EXPECT_EQ(panel->events.at(1), "end show_effect visible");
}

// Dirty-rectangle painting equals full painting while an effect runs and
// moves (as its time functions would move it) and after it ends.
TEST_F(EffectTest, DirtyPaintingMatchesFullPaintingDuringAnEffect) {
  // The panel's rectangle and the effect offsets used below all stay inside 80 x 60.
  constexpr int kW = 80, kH = 60;
  Ref<TSurface> dirtyScreen = MakeRef<TSurface>();
  Ref<TSurface> fullScreen = MakeRef<TSurface>();
  dirtyScreen->SetSize(kW, kH);
  fullScreen->SetSize(kW, kH);
  Ref<TRecordingEffectWidget> panel = AddPanel();
  // The whole scene is painted once and the dirty list is cleared, so later dirty paints cover
  // only what changed after this point.
  owner->PaintAll(dirtyScreen.get());
  owner->dirty.clear();
  // ASSERT_EQ inside the lambda leaves the lambda at the first mismatched pixel of a step, and the
  // message names that step.
  auto compare = [&](const std::string& step) {
    owner->PaintDirty(dirtyScreen.get());
    owner->PaintAll(fullScreen.get());
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        ASSERT_EQ(dirtyScreen->GetPixel(x, y), fullScreen->GetPixel(x, y)) << step << " at " << x << "," << y;
  };
  panel->SetVisible(false);
  IWidget* effect = Effect(panel.get(), "hide_effect");
  // Four 90 ms frames (360 ms) pass the 300 ms hide. The effect moves to x 0, 7, 14 and 21, and
  // its transparency level falls 255, 195, 135, 75.
  for (int frame = 0; frame < 4; ++frame) {
    effect->SetAnchorLeft(frame * 7.0);
    effect->SetTransparentLevel(255 - frame * 60);
    owner->Frame(90);
    compare("hide frame " + std::to_string(frame));
  }
  EXPECT_FALSE(panel->IsVisible());
  panel->SetVisible(true);
  // The show effect is moved up 9 pixels; three 90 ms frames (270 ms) pass its 200 ms duration.
  Effect(panel.get(), "show_effect")->SetAnchorTop(-9);
  for (int frame = 0; frame < 3; ++frame) {
    owner->Frame(90);
    compare("show frame " + std::to_string(frame));
  }
  EXPECT_FALSE(panel->ApplyingEffect());
}

// The transition shows child round(count x time / duration), hiding the
// one before and handing it the two surfaces.
TEST(TransitionTest, FramesFollowTheClock) {
  // Four children share 400 ms. f0 and f1 are declared visible, but all four start hidden after
  // loading.
  for (const bool loop : {false, true}) {
    SCOPED_TRACE(loop);
    Ref<TSequienceTransitionEffectWidget> t = LoadAs<TSequienceTransitionEffectWidget>(
        std::string(
            R"(<widget type="sequience_transition_effect" name="t" visible="yes" durationtime="400" )") +
        (loop ? R"(extraparams="loop=yes")" : "") + R"(><widgets>
          <widget type="sequience_transition_effect" name="f0" visible="yes"/>
          <widget type="sequience_transition_effect" name="f1" visible="yes"/>
          <widget type="sequience_transition_effect" name="f2"/>
          <widget type="sequience_transition_effect" name="f3"/></widgets></widget>)");
    ASSERT_TRUE(t);
    TWidgetCollection* frames = t->GetChildren();
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(frames->WidgetAt(i)->IsVisible());
    Ref<TSurface> s1 = MakeRef<TSurface>();
    t->SetPropertyValue("surface1", Value(Ref<ISurface>(s1.get())));
    // 4 x 110 / 400 = 1.1, which rounds to child 1. The surface set on the transition is handed to
    // that child, which is shown and runs.
    t->Update(110);
    EXPECT_EQ(t->Current(), 1);
    EXPECT_TRUE(frames->WidgetAt(1)->IsVisible());
    EXPECT_FALSE(frames->WidgetAt(1)->IsPaused());
    EXPECT_EQ(frames->WidgetAt(1)->GetPropertyValue("surface1").AsObject().get(), s1.get());
    t->Update(140);  // 250 ms: 2.5 rounds to 2
    EXPECT_EQ(t->Current(), 2);
    EXPECT_FALSE(frames->WidgetAt(1)->IsVisible());
    EXPECT_TRUE(frames->WidgetAt(1)->IsPaused());
    // Without loop, 500 ms gives index 5, past the last child, so none is shown. With loop the
    // clock wraps to 100 ms, and 4 x 100 / 400 gives child 1.
    t->Update(250);  // 500 ms: 5
    EXPECT_EQ(t->Current(), loop ? 1 : 5);
    int shown = 0;
    for (int i = 0; i < 4; ++i) shown += frames->WidgetAt(i)->IsVisible();
    EXPECT_EQ(shown, loop ? 1 : 0);
  }
}

// A rect widget is not a surface, so the value is refused. surface2 stays null and exactly one
// message is logged; `rfind(..., 0) == 0` checks that the message starts with the given text.
TEST(TransitionTest, AWrongSurfaceIsLoggedAndIgnored) {
  Ref<TSequienceTransitionEffectWidget> t = CreateWithParams<TSequienceTransitionEffectWidget>();
  testing_support::LogCapture log;
  t->SetPropertyValue("surface2", Value(Ref<TAbstractObject>(CreateWithParams<TRectWidget>().get())));
  EXPECT_TRUE(t->GetPropertyValue("surface2").IsNull());
  ASSERT_EQ(log.messages.size(), 1u);
  EXPECT_EQ(log.messages[0].rfind("TTransitionEffectWidget.SetPropertyValue: name=[surface2] Err = ", 0), 0u)
      << log.messages[0];
}

}  // namespace
}  // namespace kalio
