// Scenarios and state machines: the fade and move scenarios, state
// scenarios written in code, the widgets shown over time, the random
// action machine, the one-of-many widget, and a load/save round trip of
// every effect and scenario type.
#include "widgets/scenarios.h"

#include <gtest/gtest.h>

#include "framework/log_capture.h"
#include "framework/storage_values.h"
#include "widgets/fake_engine.h"
#include "widgets/state_machine_widget.h"
#include "widgets/state_scenario.h"
#include "widgets/widget_fixture.h"

namespace kalio {
namespace {

using testing_support::LoadAs;
using testing_support::LoadWidget;
using testing_support::SaveWidgetXml;
using testing_support::TFakeEngine;
using testing_support::TTestOwner;

// A window with a template "star" and a target rectangle.
const char* kWindow = R"(
<widget type="group_widget" name="window" visible="yes">
  <widgetfactories>
    <widgetfactory type="WidgetFactory" name="star">
      <widgetstring><widget type="rect_widget" name="star" width="2" height="2" visible="yes"/></widgetstring>
    </widgetfactory>
  </widgetfactories>
  <widgets>
    <widget type="rect_widget" name="target" visible="yes" width="5" height="5" transparentlevel="200"/>
    <widget type="rect_widget" name="a" width="1" height="1"/>
    <widget type="rect_widget" name="b" width="1" height="1"/>
  </widgets>
</widget>)";

// Each test gets a new owner with a fake engine and the window from kWindow; target is the 5x5
// rect whose level starts at 200. Widgets added through Add become children of that window, so
// owner->Frame drives them.
class ScenarioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    owner = MakeRef<TTestOwner>();
    engine = MakeRef<TFakeEngine>();
    owner->engine = engine.get();
    Ref<TVisualGroupWidget> window = LoadAs<TVisualGroupWidget>(kWindow);
    ASSERT_TRUE(window);
    owner->SetWindow(window);
    target = window->GetChild("target");
  }
  // Detaching and dropping the window ends its widget tree, so nothing of one test lives into the
  // next.
  void TearDown() override {
    owner->window->Detach();
    owner->window.reset();
  }
  template <class T>
  Ref<T> Add(const std::string& xml) {
    Ref<T> w = LoadAs<T>(xml);
    EXPECT_TRUE(w);
    if (w) owner->window->AddWidget(Ref<IWidget>(w.get()));
    return w;
  }
  // Finished scenarios leave the window, so a child missing by name is how the tests see that one
  // has ended.
  bool InWindow(const std::string& name) { return owner->window->GetChild(name) != nullptr; }

  Ref<TTestOwner> owner;
  Ref<TFakeEngine> engine;
  Ref<IWidget> target;
};

// Fades from 255 to 0 over 1000 ms and hides its target at the end.
const char* kFade =
    R"(<widget type="transparent_scenario" name="fade" timetolive="1000" start_trans_level="255"
    end_trans_level="0" makeinvisible="yes"/>)";

// Attaching saves the target's 200 and sets the start level 255. With 255 + (0 - 255) * t / 1000
// and the fraction dropped, 250 ms gives 255 - 63 = 192 and 750 ms gives 255 - 191 = 64. At 1000
// ms the scenario leaves the window, puts back 200, hides the target and lets go of it.
TEST_F(ScenarioTest, FadeRunsOverItsLifeThenRestoresAndHides) {
  Ref<TTransparentScenario> fade = Add<TTransparentScenario>(kFade);
  fade->SetPropertyValue("widget", Value(target));
  EXPECT_EQ(fade->SavedLevel(), 200);
  EXPECT_EQ(target->GetTransparentLevel(), 255);
  owner->Frame(250);
  EXPECT_EQ(target->GetTransparentLevel(), 192);
  owner->Frame(500);
  EXPECT_EQ(target->GetTransparentLevel(), 64);
  owner->Frame(250);
  EXPECT_FALSE(InWindow("fade"));
  EXPECT_EQ(target->GetTransparentLevel(), 200);
  EXPECT_FALSE(target->IsVisible());
  EXPECT_EQ(fade->Target(), nullptr);
}

// Loaded already 250 ms in, attaching sets 192 at once, the same value the frame path reaches at
// 250 ms.
TEST_F(ScenarioTest, AttachingUsesTheSameIntegerFormula) {
  Ref<TTransparentScenario> fade = LoadAs<TTransparentScenario>(
      R"(<widget type="transparent_scenario" name="fade" timetolive="1000" currenttime="250" end_trans_level="0"/>)");
  ASSERT_EQ(fade->CurrentTime(), 250);
  fade->SetTarget(target);
  EXPECT_EQ(target->GetTransparentLevel(), 192);
}

// Halfway through, switching to another target gives the first its level 200 and its visibility
// back, and leaves it in the window with its owner unchanged.
TEST_F(ScenarioTest, ANewTargetLeavesTheOldOneInItsTreeWithItsLevel) {
  Ref<TTransparentScenario> fade = Add<TTransparentScenario>(kFade);
  Ref<IWidget> other = owner->window->GetChild("a");
  fade->SetTarget(target);
  owner->Frame(500);
  fade->SetTarget(other);
  EXPECT_TRUE(InWindow("target"));
  EXPECT_EQ(target->GetOwner(), static_cast<IWidgetOwner*>(owner->window.get()));
  EXPECT_EQ(target->GetTransparentLevel(), 200);
  EXPECT_TRUE(target->IsVisible());
  EXPECT_EQ(fade->Target(), other.get());
}

// Anchors move in a straight line: at 300 ms left is 10 + 40 * 0.3 = 22 and top is 20 - 40 * 0.3 =
// 8. Four frames total 1200 ms, past the 1000 ms life, yet the end is exactly (50, -20). With no
// makeinvisible, the target stays visible.
TEST_F(ScenarioTest, MoveEndsExactlyAtItsEndPointAfterAnOvershoot) {
  Ref<TMoveScenario> move = Add<TMoveScenario>(
      R"(<widget type="move_scenario" name="move" timetolive="1000" startposx="10" startposy="20" endposx="50"
          endposy="-20"/>)");
  move->SetTarget(target);
  owner->Frame(300);
  EXPECT_DOUBLE_EQ(target->GetAnchorLeft(), 22);
  EXPECT_DOUBLE_EQ(target->GetAnchorTop(), 8);
  owner->Frame(300);
  owner->Frame(300);
  owner->Frame(300);
  EXPECT_FALSE(InWindow("move"));
  EXPECT_DOUBLE_EQ(target->GetAnchorLeft(), 50);
  EXPECT_DOUBLE_EQ(target->GetAnchorTop(), -20);
  EXPECT_TRUE(target->IsVisible());
}

// Without a positive life there is no progress to show: the end state at
// once, and no division by zero.
TEST_F(ScenarioTest, NoLifetimeJumpsToTheEnd) {
  // Each pass resets the anchor and visibility so the second case starts like the first. Attaching
  // shows the end level 90 at once; one frame then ends the scenario, leaving the end position 30,
  // the saved level 200 and a hidden target.
  for (const char* ttl : {"0", "-5"}) {
    SCOPED_TRACE(ttl);
    target->SetAnchorLeft(0);
    target->SetVisible(true);
    Ref<TMoveScenario> move =
        Add<TMoveScenario>(std::string(R"(<widget type="move_scenario" name="move" timetolive=")") + ttl +
                           R"(" endposx="30" start_trans_level="10" end_trans_level="90"
                                                 makeinvisible="yes"/>)");
    move->SetTarget(target);
    EXPECT_EQ(target->GetTransparentLevel(), 90);
    owner->Frame(16);
    EXPECT_FALSE(InWindow("move"));
    EXPECT_DOUBLE_EQ(target->GetAnchorLeft(), 30);
    EXPECT_EQ(target->GetTransparentLevel(), 200);
    EXPECT_FALSE(target->IsVisible());
  }
}

// A scripted scenario: "enter" waits 300 ms, its onnext sends it to
// "third" instead of "second"; "third" ends at once into "exit".
class TScript : public TStateScenario {
 public:
  // Callbacks append here, so tests check both which ones ran and in what order.
  std::vector<std::string> log;
  // As the test uses them, the AddState arguments after the name and next state are a per-frame
  // update, a hook that may change the next state, a check that lets the state end, and an entry
  // action.
  void Create() override {
    TStateScenario::Create();
    AddState(
        "enter", "second", [this](int dt) { log.push_back("update " + std::to_string(dt)); },
        [](std::string& next) { next = "third"; }, [this] { return WaitElapsed(); },
        [this] {
          log.push_back("enter");
          SetWait(300);
        });
    // Never reached, because the onnext hook of "enter" sends the scenario to "third" instead.
    AddState("second", "exit", nullptr, nullptr, nullptr, [this] { log.push_back("second"); });
    // Always() lets "third" end on its first check. Its hook then names "next", which no state
    // has, so the scenario ends there.
    AddState(
        "third", "exit", nullptr, [](std::string& next) { next = "next"; }, [this] { return Always(); },
        [this] { log.push_back("third after " + PreviousState()); });
  }
};

// AddState refuses "ENTER" beside the existing "enter". The clock starts at -500, so the first 450
// ms of frames leave it at -50 with no state and an empty log.
TEST_F(ScenarioTest, StatesFollowTheirChecksAndEndOnAMissingState) {
  Ref<TScript> s = CreateWithParams<TScript>();
  s->SetName("script");
  EXPECT_FALSE(s->AddState("ENTER", "x"));
  s->SetPropertyValue("currenttime", Value(-500));
  owner->window->AddWidget(Ref<IWidget>(s.get()));
  owner->Frame(250);
  owner->Frame(200);
  EXPECT_TRUE(s->log.empty());
  EXPECT_EQ(s->Current(), nullptr);
  owner->Frame(100);  // the clock reaches 50: the start
  // That frame enters the state and then runs its update with the whole 100 ms, so the log holds
  // the entry before the update.
  EXPECT_EQ((std::vector<std::string>{"enter", "update 100"}), s->log);
  EXPECT_EQ(s->Current()->name, "enter");
  owner->Frame(200);
  EXPECT_EQ(s->Current()->name, "enter");
  // Only 200 ms of the 300 ms wait have passed, so the state holds.
  EXPECT_EQ(s->TimeInState(), 200);
  // The wait ends and the hook sends the scenario to "third", whose entry logs the previous state.
  owner->Frame(100);
  EXPECT_EQ(s->log.back(), "third after enter");
  EXPECT_TRUE(InWindow("script"));
  // The next frame runs the check of "third" and ends on the missing state "next".
  owner->Frame(10);
  EXPECT_FALSE(InWindow("script"));
}

// A state scenario with no states ends on its first frame and leaves the window.
TEST_F(ScenarioTest, AStateScenarioWithoutStatesEndsOnItsFirstUpdate) {
  Add<TStateScenario>(R"(<widget type="state_scenario" name="empty"/>)");
  owner->Frame(16);
  EXPECT_FALSE(InWindow("empty"));
}

// A new script is used for each message code. It does not catch the point until made clickable;
// then it is hit at (300, 300) with no size set. It ignores code 513, accepts the code under test
// and sets force_complete, and it is gone after the next frame.
TEST_F(ScenarioTest, AClickableScenarioEndsOnAnyButtonUp) {
  for (const uint32_t message : {514u, 517u, 520u}) {
    Ref<TScript> s = CreateWithParams<TScript>();
    s->SetName("script");
    s->SetVisible(true);
    s->SetMouseStop(true);
    owner->window->SetMouseStop(true);
    owner->window->AddWidget(Ref<IWidget>(s.get()));
    Ref<IWidget> hit = owner->window->GetWidgetAt(TPoint{300, 300});
    EXPECT_EQ(hit, nullptr);
    s->SetClickable(true);
    hit = owner->window->GetWidgetAt(TPoint{300, 300});
    ASSERT_EQ(hit.get(), static_cast<IWidget*>(s.get()));
    EXPECT_FALSE(hit->HandleMouse(513, TPoint{300, 300}, 0));
    EXPECT_TRUE(hit->HandleMouse(message, TPoint{300, 300}, 0));
    EXPECT_TRUE(s->GetPropertyValue("force_complete").ToBool());
    owner->Frame(16);
    EXPECT_FALSE(InWindow("script"));
  }
}

// Tracked widgets are followed by reference: a widget of the same name
// elsewhere does not keep the scenario waiting, the tracked one does.
TEST_F(ScenarioTest, TrackedWidgetsAreFollowedByReference) {
  // CreateTrackedWidget builds "star" from the window's factory inside box. A second one of the
  // same name in that parent returns null, and the count stays 1. Once the tracked star is dead, a
  // frame drops it, so no tracked widgets remain.
  Ref<TStateScenario> s = Add<TStateScenario>(R"(<widget type="state_scenario" name="s"/>)");
  Ref<TVisualGroupWidget> box = CreateWithParams<TVisualGroupWidget>();
  box->SetName("box");
  owner->window->AddWidget(Ref<IWidget>(box.get()));
  Ref<IWidget> star = s->CreateTrackedWidget(box.get(), "star", true, nullptr);
  ASSERT_TRUE(star);
  EXPECT_EQ(box->GetChild("star"), star);
  // A second one of the same name in the same parent is dropped.
  EXPECT_EQ(s->CreateTrackedWidget(box.get(), "star", true, nullptr), nullptr);
  EXPECT_EQ(s->TrackedCount(), 1);
  EXPECT_FALSE(s->AllTrackedGone());
  star->SetDead(true);
  owner->Frame(16);
  EXPECT_TRUE(s->AllTrackedGone());
  EXPECT_EQ(s->TrackedCount(), 0);
}

// Extraparams pairs paths, relative to the scenario so that "../" is the window, with times in ms,
// split by backslashes. The first 16 ms frame shows a (time 0) and plays one sound; "nowhere" at
// 10 ms finds no widget and plays none. b shows once 300 ms have passed, at 316 ms, with a second
// sound. With every entry done, the scenario leaves the window.
TEST_F(ScenarioTest, WidgetsAppearAtTheirTimesAndTheScenarioEnds) {
  Add<TStateScenarioMakeVisibleWidgets>(R"(<widget type="scenario_make_visible_widgets" name="show"
      extraparams="../a=0\../b=300\../nowhere=10">
      <sounds><sound name="sound_effect"/></sounds></widget>)");
  owner->Frame(16);
  EXPECT_TRUE(owner->window->GetChild("a")->IsVisible());
  EXPECT_FALSE(owner->window->GetChild("b")->IsVisible());
  EXPECT_EQ(engine->played.size(), 1u);
  owner->Frame(200);
  EXPECT_FALSE(owner->window->GetChild("b")->IsVisible());
  EXPECT_TRUE(InWindow("show"));
  owner->Frame(100);
  EXPECT_TRUE(owner->window->GetChild("b")->IsVisible());
  EXPECT_EQ(engine->played.size(), 2u);
  EXPECT_FALSE(InWindow("show"));
}

// Actions per state: state 0 weighs blink 1 and wave 3, a total of 4. State 1 has blink at weight
// 0 and idle at 2; idle leads to state 7, which has no actions.
const char* kMachine = R"(<widget type="statemachine_widget" name="m" visible="yes">
  <widgets>
    <widget type="rect_widget" name="idle" visible="yes" width="1" height="1"/>
    <widget type="rect_widget" name="blink" visible="yes" width="1" height="1"/>
    <widget type="rect_widget" name="wave" width="1" height="1"/>
  </widgets>
  <actiondef state="0" probability="1" duration="100" nextstate="1" widgetname="blink"/>
  <actiondef state="0" probability="3" duration="200" nextstate="1" widgetname="wave"/>
  <actiondef state="1" probability="0" duration="50" nextstate="0" widgetname="blink"/>
  <actiondef state="1" probability="2" duration="300" nextstate="7" widgetname="idle"/>
</widget>)";

// Loading hides every child, even those marked visible. ChooseAction takes the action whose
// cumulative weight band, in definition order, holds the roll: 0 falls in blink's band and 1 to 3
// in wave's. Weight 0 gives blink no band, so both rolls in state 1 pick idle, and state 2 has
// nothing to pick.
TEST_F(ScenarioTest, ActionsAreChosenInProportionToTheirProbability) {
  Ref<TStateMachineWidget> m = LoadAs<TStateMachineWidget>(kMachine);
  ASSERT_TRUE(m);
  ASSERT_EQ(m->Actions()->Count(), 4);
  for (const char* name : {"idle", "blink", "wave"}) EXPECT_FALSE(m->GetChild(name)->IsVisible()) << name;
  EXPECT_EQ(m->TotalProbability(0), 4);
  EXPECT_EQ(m->ChooseAction(0, 0)->widgetname, "blink");
  for (int roll = 1; roll <= 3; ++roll) EXPECT_EQ(m->ChooseAction(0, roll)->widgetname, "wave") << roll;
  EXPECT_EQ(m->ChooseAction(1, 0)->widgetname, "idle");
  EXPECT_EQ(m->ChooseAction(1, 1)->widgetname, "idle");
  EXPECT_EQ(m->ChooseAction(2), nullptr);
}

// Added to the window, the machine starts in state 0 with a chosen action and shows its widget.
// After that action's duration it moves to state 1, hides the old widget and shows idle. After
// idle's 300 ms it reaches state 7.
TEST_F(ScenarioTest, TheMachineShowsEachActionForItsDuration) {
  Ref<TStateMachineWidget> m = Add<TStateMachineWidget>(kMachine);
  ASSERT_TRUE(m->Current());
  EXPECT_EQ(m->State(), 0);
  Ref<IWidget> first = m->GetChild(m->Current()->widgetname);
  EXPECT_TRUE(first->IsVisible());
  owner->Frame(m->Duration());
  // State 1 has only "idle" with a weight.
  EXPECT_EQ(m->State(), 1);
  EXPECT_EQ(m->Current()->widgetname, "idle");
  EXPECT_FALSE(first->IsVisible());
  EXPECT_TRUE(m->GetChild("idle")->IsVisible());
  owner->Frame(300);
  // State 7 has no action: nothing shows until its time is up, then state 0.
  EXPECT_EQ(m->State(), 7);
  EXPECT_EQ(m->Current(), nullptr);
  EXPECT_FALSE(m->GetChild("idle")->IsVisible());
  // A further 300 ms brings it back to state 0 with an action again.
  owner->Frame(300);
  EXPECT_EQ(m->State(), 0);
  ASSERT_TRUE(m->Current());
}

// Only the child at index state shows, so c0's visible="yes" is overridden, and states_count is
// the number of children. A state past the last child hides every child but is still stored. A
// value that is not a number logs one error with the given prefix and keeps 5.
TEST_F(ScenarioTest, StatesWidgetShowsOneChild) {
  Ref<TStatesWdiget> s = LoadAs<TStatesWdiget>(R"(<widget type="states_widget" name="s" state="1"><widgets>
      <widget type="rect_widget" name="c0" visible="yes"/><widget type="rect_widget" name="c1"/>
      <widget type="rect_widget" name="c2"/></widgets></widget>)");
  ASSERT_TRUE(s);
  TWidgetCollection* c = s->GetChildren();
  EXPECT_FALSE(c->WidgetAt(0)->IsVisible());
  EXPECT_TRUE(c->WidgetAt(1)->IsVisible());
  EXPECT_EQ(s->GetPropertyValue("states_count").ToInt(), 3);
  s->SetPropertyValue("state", Value(2));
  EXPECT_FALSE(c->WidgetAt(1)->IsVisible());
  EXPECT_TRUE(c->WidgetAt(2)->IsVisible());
  s->SetPropertyValue("state", Value(5));
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(c->WidgetAt(i)->IsVisible());
  EXPECT_EQ(s->GetPropertyValue("state").ToInt(), 5);
  testing_support::LogCapture log;
  s->SetPropertyValue("state", Value("many"));
  ASSERT_EQ(log.messages.size(), 1u);
  EXPECT_EQ(log.messages[0].rfind("TStatesWdiget.SetPropertyValue: name=[state] Err = ", 0), 0u);
  EXPECT_EQ(s->State(), 5);
}

// The window's factories are replaced by a single "Butterfly" factory. Two frames leave exactly
// kCount children named with the butterfly prefix, so the second frame adds none. Each sits at
// left 0 to 639 and at a top below 480.
TEST_F(ScenarioTest, TheTestScenarioScattersButterfliesOnce) {
  owner->window->GetFactories()->Clear();
  Ref<IHierStorage> node = CreateStorageFromUTF8(R"(<widgetfactories><widgetfactory type="WidgetFactory"
      name="Butterfly"><widgetstring><widget type="rect_widget" name="b" visible="yes"/></widgetstring>
      </widgetfactory></widgetfactories>)");
  ASSERT_TRUE(LoadObject(owner->window->GetFactories(), node.get()));
  Add<TTestScenario>(R"(<widget type="scenario" name="test"/>)");
  owner->Frame(16);
  owner->Frame(16);
  int butterflies = 0;
  for (const Ref<IWidget>& w : owner->window->GetChildren()->Snapshot())
    if (w->GetName().rfind("butterfly", 0) == 0) {
      ++butterflies;
      EXPECT_GE(w->GetAnchorLeft(), 0);
      EXPECT_LT(w->GetAnchorLeft(), 640);
      EXPECT_LT(w->GetAnchorTop(), 480);
    }
  EXPECT_EQ(butterflies, TTestScenario::kCount);
  EXPECT_TRUE(owner->window->GetChild("butterfly99"));
}

// Every type loads what it saved: load, save, load and save again give the
// same text, of the same type.
TEST(EffectPersistTest, EveryTypeSurvivesARoundTrip) {
  const char* samples[] = {
      R"(<widget type="func_appearance_effect" name="e" durationtime="250" sound_effect_name="whoosh"
          surfaceparamname="s/surface"><widgets><widget type="surface_widget" name="s"/></widgets></widget>)",
      R"(<widget type="appearance_effects" name="fx"><widgets><widget type="func_appearance_effect" name="show_effect"
          durationtime="10"/></widgets></widget>)",
      R"(<widget type="appearance_effect_widget" name="p" visible="yes" enable_effects="no" skip_process_mouse="no">
          <effects><widgets><widget type="func_appearance_effect" name="hide_effect" durationtime="5"/></widgets>
          </effects><widgets><widget type="rect_widget" name="r" width="3" height="3"/></widgets></widget>)",
      R"(<widget type="sequience_transition_effect" name="t" durationtime="400" extraparams="loop=yes"><widgets>
          <widget type="rect_widget" name="f"/></widgets></widget>)",
      R"(<widget type="scenario" name="test"/>)",
      R"(<widget type="transparent_scenario" name="f" timetolive="900" start_trans_level="10" end_trans_level="20"
          makeinvisible="yes"/>)",
      R"(<widget type="move_scenario" name="m" timetolive="900" startposx="1" startposy="2" endposx="3"
          endposy="4"/>)",
      R"(<widget type="state_scenario" name="s" currenttime="-500"/>)",
      R"(<widget type="scenario_make_visible_widgets" name="v" extraparams="a=100\b=200"/>)",
      kMachine,
      R"(<widget type="states_widget" name="st" state="1"><widgets><widget type="rect_widget" name="a"/>
          <widget type="rect_widget" name="b"/></widgets></widget>)",
  };
  for (const char* xml : samples) {
    SCOPED_TRACE(xml);
    Ref<IWidget> first = LoadWidget(xml);
    ASSERT_TRUE(first);
    const std::string saved = SaveWidgetXml(first.get());
    Ref<IWidget> second = LoadWidget(saved);
    ASSERT_TRUE(second);
    IWidget& a = *first;
    IWidget& b = *second;
    // typeid on a reference to a polymorphic object gives its dynamic type, so both loads must
    // make the same class.
    EXPECT_EQ(typeid(a), typeid(b));
    EXPECT_EQ(SaveWidgetXml(second.get()), saved);
    // Every attribute of the definition is written back as it was.
    Ref<IHierStorage> original = CreateStorageFromUTF8(xml);
    Ref<IHierStorage> written = CreateStorageFromUTF8(saved);
    // Only attributes present in the sample are compared; "-" marks an absent one.
    for (const char* attribute :
         {"durationtime", "sound_effect_name", "surfaceparamname", "enable_effects", "skip_process_mouse",
          "start_trans_level", "end_trans_level", "makeinvisible", "startposx", "endposy", "state",
          "currenttime", "timetolive"})
      if (ReadString(original.get(), attribute, "-") != "-") {
        EXPECT_EQ(ReadString(written.get(), attribute, "-"), ReadString(original.get(), attribute, "-"))
            << attribute;
      }
    // Effects and action definitions, saved as child elements, keep their count.
    EXPECT_EQ(written->GetChildCount("effects"), original->GetChildCount("effects"));
    EXPECT_EQ(written->GetChildCount("actiondef"), original->GetChildCount("actiondef"));
  }
}

}  // namespace
}  // namespace kalio
