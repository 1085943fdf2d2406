// Flash scenarios: duration texts, value specs and their modifiers, the
// run of a step over time (linear, idle, tracking), chains through
// "previos" and "next", screens shown and closed, sounds and music, the
// mouse, and the definition faults a step survives.
#include "widgets/flash_scenario.h"

#include <gtest/gtest.h>

#include <set>

#include "fake_engine.h"
#include "framework/log_capture.h"
#include "platform/os.h"
#include "screen_fixture.h"
#include "widget_fixture.h"
#include "widgets/control_widget.h"

namespace kalio {
namespace {

using testing_support::LoadAs;
using testing_support::LogCapture;
using testing_support::SaveWidgetXml;
using testing_support::TControlScreen;
using testing_support::TFakeEngine;

// Sounds play until the test stops them.
class TPlayingEngine : public TFakeEngine {
 public:
  // Names in silent get channel 0 and are not recorded; any other sound gets the next channel
  // number from the base engine and counts as playing until the test removes it from playing.
  uint32_t PlaySound(ISound* sound) override {
    if (silent.count(sound->GetName())) return 0;
    const uint32_t channel = TFakeEngine::PlaySound(sound);
    playing.insert(channel);
    return channel;
  }
  // Channel 0 is never inserted, so a silent sound is never reported as playing.
  bool IsSoundPlaying(uint32_t channel) override { return playing.count(channel) > 0; }
  // Music calls are only recorded as "play name" or "stop name" in order, and PlayMusic always
  // reports channel 1.
  uint32_t PlayMusic(IMusic* music) override {
    music_.push_back("play " + music->GetName());
    return 1;
  }
  void StopMusic(IMusic* music) override { music_.push_back("stop " + music->GetName()); }
  std::set<uint32_t> playing;
  std::set<std::string> silent;
  std::vector<std::string> music_;
};

// A window with a target rectangle at (10, 20) and room for steps.
const char* kWindow = R"(
<widget type="group_widget" name="window" visible="yes" mousestop="yes">
  <widgets>
    <widget type="rect_widget" name="target" visible="no" anchor_left="10" anchor_top="20" width="5"
        height="5"/>
  </widgets>
</widget>)";

class FlashScenarioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fixed seed makes every rnd draw repeat from run to run, which the range tests below
    // depend on when they expect exact extremes.
    os::SeedRandom(1234);
    screen = MakeRef<TControlScreen>();
    screen->engine = &engine;
    Ref<TVisualGroupWidget> window = LoadAs<TVisualGroupWidget>(kWindow);
    // ASSERT in SetUp stops the test before target is looked up in a window that failed to load.
    ASSERT_TRUE(window);
    screen->SetWindow(window);
    target = window->GetChild("target");
  }
  void TearDown() override {
    // Clearing and detaching the window releases the steps and the target before the next test
    // builds a new window.
    screen->window->ClearContent();
    screen->window->Detach();
  }
  // A step in the window; attributes are added to name and type.
  Ref<TFlashScenario> Step(const std::string& name, const std::string& attributes,
                           const std::string& children = "") {
    // Each step is loaded from markup as a flash_scenario child of the window, so Frame drives it
    // and its names resolve against the window.
    Ref<TFlashScenario> step = LoadAs<TFlashScenario>(R"(<widget type="flash_scenario" name=")" + name +
                                                      "\" " + attributes + ">" + children + "</widget>");
    EXPECT_TRUE(step);
    if (step) screen->window->AddWidget(Ref<IWidget>(step.get()));
    return step;
  }
  // One frame of the window: every unpaused step advances by dt.
  void Frame(int dt) { screen->Frame(dt); }

  TPlayingEngine engine;
  Ref<TControlScreen> screen;
  Ref<IWidget> target;
};

// ---- Duration texts ----

TEST_F(FlashScenarioTest, DurationTexts) {
  struct Case {
    const char* text;
    int duration;
    int range;
    bool waitMouseUp;
    bool logged;
  } cases[] = {
      {"500", 500, 0, false, false},
      {"", -1, 0, false, false},
      {"waitmouseup", -1, 0, true, false},
      {"rnd:50", -1, 50, false, false},
      {"rnd:100:50", 100, 50, false, false},
      // Another word before ':' leaves the duration unset, silently.
      {"after:12", -1, 0, false, false},
      {"soon", -1, 0, false, true},
      {"rnd:x", -1, 0, false, true},
      {"rnd:1:2:3", -1, 0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The capture is created per case so each case sees only its own log messages.
    LogCapture log;
    Ref<TFlashScenario> step = Step("s", std::string("duration=\"") + c.text + "\"");
    // A plain number sets the duration alone; "rnd:50" leaves it unset (-1) with a range of 50,
    // while "rnd:100:50" sets both; only "soon", a non-numeric rnd value and rnd with three
    // numbers are logged.
    EXPECT_EQ(step->Duration(), c.duration);
    EXPECT_EQ(step->RandomRange(), c.range);
    EXPECT_EQ(step->WaitMouseUp(), c.waitMouseUp);
    // "mousestop" follows "waitmouseup" unless the file says otherwise.
    EXPECT_EQ(step->IsMouseStop(), c.waitMouseUp);
    if (c.logged) {
      EXPECT_EQ(log.messages, std::vector<std::string>{
                                  "TFlashScenario.Load - Name = s: Error in converting duration value"});
    } else {
      EXPECT_TRUE(log.messages.empty());
    }
    // The step is marked dead and a zero-length frame passes, so each case's step named s is
    // retired before the next one is added.
    step->SetDead(true);
    Frame(0);
  }
}

TEST_F(FlashScenarioTest, RandomDurationsStayInTheirRange) {
  struct Case {
    const char* text;
    int low;
    int high;
  } cases[] = {{"rnd:100:50", 101, 150}, {"rnd:50", 0, 49}, {"rnd:0:1", 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Ref<TFlashScenario> step = Step("s", std::string("duration=\"") + c.text + "\"");
    int low = INT32_MAX, high = INT32_MIN;
    for (int i = 0; i < 1000; ++i) {
      step->Restart();
      low = std::min(low, step->EffectiveDuration());
      high = std::max(high, step->EffectiveDuration());
    }
    EXPECT_EQ(low, c.low);
    EXPECT_EQ(high, c.high);
    // The run lasts exactly what was drawn.
    step->Restart();
    const int drawn = step->EffectiveDuration();
    // A run still counts as started 1 ms before its drawn duration and is over once that duration
    // is reached; a draw of 0 skips the first check.
    if (drawn > 0) {
      step->Update(drawn - 1);
      EXPECT_TRUE(step->Started());
    }
    step->Update(1);
    EXPECT_FALSE(step->Started());
    step->SetDead(true);
    Frame(0);
  }
}

// ---- Values ----

TEST_F(FlashScenarioTest, StepsMoveFromWhereTheTargetIsWhenTheyStart) {
  struct Case {
    const char* property;
    const char* value;
    double before;
    double half;
    double end;
    const char* read;  // the property read back
  } cases[] = {
      // "left" is the anchor: 30 pixels right of wherever it was.
      {"left", "int_inc:30", 50, 65, 80, "anchor_left"},
      {"top", "int_inc:-7", 20, 16, 13, "anchor_top"},
      {"anchor_top", "inc:-7.5", 20, 16.25, 12.5, "anchor_top"},
      {"anchor_left", "4", 10, 7, 4, "anchor_left"},
      // Integer properties round halves to even: 255 + (100 - 255) / 2.
      {"transparentlevel", "100", 255, 178, 100, "transparentlevel"},
      {"transparentlevel", "float:100", 255, 177.5, 100, "transparentlevel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.property) + " " + c.value);
    target->SetPropertyValue(c.read, Value(c.before));
    Ref<TFlashScenario> step =
        Step("s", std::string(R"(linked_widget_name="target" duration="100" properties=")") + c.property +
                      "\" value=\"" + c.value + "\"");
    // The first frame only starts the step, so the value is unchanged until the next Update.
    Frame(16);  // starts; a timed linear step moves from the next frame on
    EXPECT_EQ(target->GetPropertyValue(c.read).ToDouble(), c.before);
    // Halfway through the 100 ms duration the value sits midway, for example 20 + (-7.5 / 2) =
    // 16.25 for anchor_top.
    step->Update(50);
    if (std::string(c.value).rfind("float:", 0) == 0) {
      // The rectangle keeps its level as an integer: the float lands rounded.
      EXPECT_EQ(target->GetPropertyValue(c.read).ToDouble(), 178);
    } else {
      EXPECT_EQ(target->GetPropertyValue(c.read).ToDouble(), c.half);
    }
    step->Update(50);
    EXPECT_FALSE(step->Started());
    EXPECT_EQ(target->GetPropertyValue(c.read).ToDouble(), c.end);
    step->SetDead(true);
    Frame(0);
  }
}

TEST_F(FlashScenarioTest, AChainOfIncrementsAddsUp) {
  target->SetAnchorLeft(10);
  // "one" moves the anchor from 10 to 40, then starts "two", which moves it from 40 to 70; 20
  // frames of 16 ms cover both runs with their starting frames.
  Step("one",
       R"(linked_widget_name="target" duration="100" properties="left" value="int_inc:30" next="two")");
  Step("two",
       R"(linked_widget_name="target" duration="100" properties="left" value="int_inc:30" paused="yes")");
  for (int i = 0; i < 20; ++i) Frame(16);
  EXPECT_EQ(target->GetAnchorLeft(), 70);
}

TEST_F(FlashScenarioTest, RandomTextAndTrackedValues) {
  // A random end value in [40, 60), truncated for an integer property.
  Ref<TFlashScenario> rnd =
      Step("rnd",
           R"(linked_widget_name="target" duration="0" properties="z;anchor_top" value="rnd:40:20;rnd:5-7")");
  Frame(16);
  const int z = target->GetZ();
  EXPECT_GE(z, 40);
  EXPECT_LT(z, 60);
  EXPECT_GE(target->GetAnchorTop(), 5);
  EXPECT_LT(target->GetAnchorTop(), 7);
  EXPECT_NE(target->GetAnchorTop(), std::trunc(target->GetAnchorTop()))
      << "a float property keeps its fraction";

  // A text value is set at the end; "inc" appends.
  target->SetExtraParam("caption", Value("a"));
  // The caption changes only when the 50 ms run ends: after 40 ms it is still "a", and 10 ms later
  // "b" has been appended with a ';'.
  Step("text", R"(linked_widget_name="target" duration="50" properties="caption" value="str_inc:b")");
  Frame(16);
  Frame(40);
  EXPECT_EQ(target->GetPropertyValue("caption").ToString(), "a");
  Frame(10);
  EXPECT_EQ(target->GetPropertyValue("caption").ToString(), "a;b");

  // Tracking waits until the property lies in [start + 100, start + 150].
  target->SetAnchorLeft(0);
  // With "inc:100:50" from a start of 0 the step keeps running while the anchor is outside 100 to
  // 150 and ends in the frame after it is moved to 120.
  Ref<TFlashScenario> track = Step("track", R"(linked_widget_name="target" actiontype="tracking"
      properties="anchor_left" value="inc:100:50")");
  Frame(16);
  Frame(16);
  EXPECT_TRUE(track->Started());
  target->SetAnchorLeft(120);
  Frame(16);
  EXPECT_FALSE(track->Started());
  EXPECT_EQ(target->GetAnchorLeft(), 120) << "tracking sets nothing";
}

TEST_F(FlashScenarioTest, UnequalCountsMakeTheStepIdleAndKeepTheText) {
  LogCapture log;
  // Two names against three values are logged once at load.
  Ref<TFlashScenario> step = Step(
      "s", R"(linked_widget_name="target" duration="100" properties="anchor_left;anchor_top" value="1;2;3"
          next="after")");
  Ref<TFlashScenario> after = Step("after", R"(paused="yes" duration="1000")");
  EXPECT_EQ(log.messages,
            std::vector<std::string>{"TFlashScenario.Load - Name = s: There is different property "
                                     "names and values count"});
  Frame(16);
  EXPECT_EQ(step->ActionTypeNow(), TFlashScenario::Idle);
  // The idle step still ends after its 100 ms and starts "after", leaving the target at 10 and 20.
  for (int i = 0; i < 8; ++i) Frame(16);
  // The chain goes on; the target is untouched.
  EXPECT_FALSE(step->Started());
  EXPECT_TRUE(after->Started());
  EXPECT_EQ(target->GetAnchorLeft(), 10);
  EXPECT_EQ(target->GetAnchorTop(), 20);
  // Saving writes back the mismatched names and values as they were written.
  const std::string xml = SaveWidgetXml(step.get());
  EXPECT_NE(xml.find(R"(properties="anchor_left;anchor_top")"), std::string::npos) << xml;
  EXPECT_NE(xml.find(R"(value="1;2;3")"), std::string::npos) << xml;
  // Setting the names pairs them with the values by position.
  step->SetPropertyValue("properties", Value("anchor_left"));
  EXPECT_EQ(step->GetPropertyValue("value").ToString(), "1");
  step->SetPropertyValue("value", Value("7;8"));
  EXPECT_EQ(step->GetPropertyValue("properties").ToString(), "anchor_left;");
  EXPECT_EQ(log.messages.size(), 1u);
}

TEST_F(FlashScenarioTest, ValuesThatDoNotConvertMakeTheRunIdle) {
  LogCapture log;
  Ref<TFlashScenario> step =
      Step("s", R"(linked_widget_name="target" duration="100" properties="anchor_left" value="far")");
  // The conversion failure is logged in the first frame under the path "window:/s", not the bare
  // load name.
  Frame(16);
  EXPECT_EQ(step->ActionTypeNow(), TFlashScenario::Idle);
  EXPECT_EQ(log.messages,
            std::vector<std::string>{"TFlashScenario.Load - Name = window:/s: Error in converting values"});
  // Without a target the step is idle too, and still ends on time.
  Ref<TFlashScenario> lost =
      Step("lost", R"(linked_widget_name="nowhere" duration="30" properties="z" value="1")");
  // A name that resolves to no widget also makes the run idle, and the 30 ms still run out within
  // the third 16 ms frame.
  Frame(16);
  EXPECT_EQ(lost->ActionTypeNow(), TFlashScenario::Idle);
  Frame(16);
  Frame(16);
  EXPECT_FALSE(lost->Started());
}

// ---- Chains, screens, sounds ----

TEST_F(FlashScenarioTest, NextStepsStartAndPreviousOnesStop) {
  // "first" shows the target as it starts and hides it when its 20 ms end; with play_next off, the
  // steps it names are unpaused rather than restarted.
  Ref<TFlashScenario> first = Step("first", R"(linked_widget_name="target" duration="20" show_on_start="yes"
      hide_on_end="yes" play_next="no" next="second;third;panel")");
  Ref<TFlashScenario> second = Step("second", R"(paused="yes" duration="1000" previos="first")");
  Ref<TFlashScenario> third = Step("third", R"(duration="1000")");
  Ref<IWidget> panel =
      LoadAs<TRectWidget>(R"(<widget type="rect_widget" name="panel" width="2" height="2"/>)");
  screen->window->AddWidget(panel);
  // The first frame starts "first" and shows the target; "third" runs for two frames (32 ms) and
  // is paused before "first" ends in the third frame.
  Frame(16);
  EXPECT_TRUE(target->IsVisible());
  Frame(16);
  third->SetPaused(true);
  Frame(16);
  EXPECT_FALSE(target->IsVisible());
  // "play_next" no only unpauses: a step never started starts, a step
  // paused on its way goes on with its clock.
  EXPECT_TRUE(second->Started());
  EXPECT_TRUE(third->Started());
  // "third" resumes with the clock it had when paused, so its time is still 32.
  EXPECT_EQ(third->CurrentTime(), 32);
  EXPECT_TRUE(panel->IsVisible()) << "the steps named are shown";
  // "second" stopped "first" as it started, which had ended already: it
  // is not ended twice.
  EXPECT_FALSE(first->Started());
  // Stopping an already ended step by previos leaves it paused and not started, and it is not
  // ended twice.
  EXPECT_TRUE(first->IsPaused());
}

TEST_F(FlashScenarioTest, LoopsThroughNextAndPreviosEnd) {
  // "a" and "b" start each other through next and stop each other through previos, so exactly one
  // of them runs at any time, while "self" restarts itself whenever it ends.
  Ref<TFlashScenario> a = Step("a", R"(duration="10" next="b" previos="b")");
  Ref<TFlashScenario> b = Step("b", R"(paused="yes" duration="10" next="a" previos="a")");
  Ref<TFlashScenario> self = Step("self", R"(duration="10" next="self")");
  for (int i = 0; i < 40; ++i) Frame(16);
  EXPECT_TRUE(a->Started() || b->Started());
  EXPECT_FALSE(a->Started() && b->Started());
  EXPECT_TRUE(self->Started()) << "it restarts itself each time it ends";
}

TEST_F(FlashScenarioTest, EndingFlagsAndResetByPause) {
  Ref<TFlashScenario> step =
      Step("s", R"(linked_widget_name="target" duration="0" dead_on_end="yes" linked_dead_on_end="yes")");
  // A zero-duration step ends within one scaled update, and the two dead flags kill the step and
  // its linked target.
  screen->window->UpdateScaled(16);
  EXPECT_TRUE(step->IsDead());
  EXPECT_TRUE(target->IsDead());

  Ref<TFlashScenario> reset = Step("r", R"(duration="1000" reset_by_pause="yes")");
  Frame(16);
  // With reset_by_pause, pausing 300 ms in stops the run and unpausing starts it again from time
  // 0.
  reset->Update(300);
  reset->SetPaused(true);
  EXPECT_FALSE(reset->Started());
  reset->SetPaused(false);
  EXPECT_TRUE(reset->Started());
  EXPECT_EQ(reset->CurrentTime(), 0);
}

TEST_F(FlashScenarioTest, NextClosesOrShowsAScreen) {
  struct Case {
    const char* next;
    std::vector<std::string> shown;
    int hidden;
    const char* params;
  } cases[] = {
      {"closegamescreen", {}, 1, ""},
      {R"(closegamescreen:\Button=ok)", {}, 1, R"(\Button=ok)"},
      {"showgamescreen:GS_Shop", {"GS_Shop"}, 0, ""},
      {R"(showgamescreen:GS_Map:\level=3)", {"GS_Map"}, 0, R"(\level=3)"},
      // Only as the whole text: in a list it is a widget name.
      {"closegamescreen;other", {}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.next);
    screen->shown.clear();
    screen->hidden = 0;
    screen->lastParams.clear();
    Ref<TFlashScenario> step = Step("s", std::string(R"(duration="10" next=")") + c.next + "\"");
    // Two frames are needed: one starts the 10 ms step and the next ends it, which runs the next
    // text.
    Frame(16);
    Frame(16);
    EXPECT_EQ(screen->shown, c.shown);
    EXPECT_EQ(screen->hidden, c.hidden);
    if (c.hidden) {
      EXPECT_EQ(screen->hiddenScreen, static_cast<TAbstractObject*>(screen.get()));
    }
    EXPECT_EQ(screen->lastParams, c.params);
    step->SetDead(true);
    Frame(0);
  }
}

TEST_F(FlashScenarioTest, SoundsDecideTheDuration) {
  const std::string sounds = R"(<sounds><sound name="ding" resourcename="snd"/></sounds>)";
  // With "playsound:ding:200" the step waits as long as the sound plays and then 200 ms more.
  Ref<TFlashScenario> step = Step("s", R"(duration="playsound:ding:200")", sounds);
  Frame(16);
  ASSERT_EQ(engine.played.size(), 1u);
  for (int i = 0; i < 20; ++i) Frame(16);
  EXPECT_TRUE(step->Started()) << "waits while the sound plays";
  engine.playing.clear();
  // Once the sound stops, one frame notices it; 190 ms later the step still runs, and the next 16
  // ms passes the 200.
  Frame(16);
  Frame(190);
  EXPECT_TRUE(step->Started());
  Frame(16);
  EXPECT_FALSE(step->Started()) << "200 ms after the sound";

  // A sound that cannot play: the third number is the duration.
  engine.silent.insert("ding");
  // A silent sound gets channel 0, so the fourth field, 40 ms, becomes the duration: still running
  // at 30 ms and ended at 40.
  Ref<TFlashScenario> fallback = Step("f", R"(duration="playsound:ding:200:40")", sounds);
  Frame(16);
  Frame(30);
  EXPECT_TRUE(fallback->Started());
  Frame(10);
  EXPECT_FALSE(fallback->Started());
}

TEST_F(FlashScenarioTest, ListsPlaySoundsAndTheScreensMusic) {
  // "playmusic:theme" resolves through the screen's music collection; "stopmusic:none" names no
  // music there, so only the play is recorded.
  screen->musics = CreateWithParams<TMusicCollection>();
  Ref<TMusic> theme = CreateWithParams<TMusic>();
  theme->SetName("theme");
  screen->musics->AddMusic(Ref<IMusic>(theme.get()));
  // The previos list plays the sound once the step starts, and at its end the next list stops that
  // sound and starts the music.
  Step("s", R"(duration="10" previos="playsound:ding" next="stopsound:ding;playmusic:theme;stopmusic:none")",
       R"(<sounds><sound name="ding" resourcename="snd"/></sounds>)");
  Frame(16);
  Frame(16);
  ASSERT_EQ(engine.played.size(), 1u);
  EXPECT_EQ(engine.played[0].name, "ding");
  EXPECT_EQ(engine.stopped, std::vector<std::string>{"ding"});
  EXPECT_EQ(engine.music_, std::vector<std::string>{"play theme"});
}

// ---- The mouse ----

TEST_F(FlashScenarioTest, WaitMouseUpIgnoresTimeAndEndsOnARelease) {
  Ref<TFlashScenario> step = Step("s", R"(duration="waitmouseup" next="after")");
  Ref<TFlashScenario> after = Step("after", R"(paused="yes" duration="1000")");
  // "waitmouseup" ignores time: 50 seconds of frames leave it running.
  for (int i = 0; i < 100; ++i) Frame(500);
  EXPECT_TRUE(step->Started());
  // It takes every point while it runs.
  EXPECT_EQ(screen->window->GetWidgetAt(TPoint{300, 400}).get(), static_cast<IWidget*>(step.get()));
  EXPECT_TRUE(step->HandleMouse(kMsgMouseMove, TPoint{}, 0));
  EXPECT_TRUE(step->Started());
  // A move is taken but leaves it running; a button release ends it, starts "after" and stops it
  // claiming points.
  EXPECT_TRUE(step->HandleMouse(kMsgRButtonUp, TPoint{}, 0));
  EXPECT_FALSE(step->Started());
  EXPECT_TRUE(after->Started());
  EXPECT_FALSE(screen->window->GetWidgetAt(TPoint{300, 400}));
}

TEST_F(FlashScenarioTest, AMouseStopStepEndsOnAWholeClick) {
  Ref<TFlashScenario> step = Step("s", R"(duration="5000" mousestop="yes")");
  Frame(16);
  // A mouse-stop step needs a press followed by a release; a release alone leaves it running.
  step->HandleMouse(kMsgLButtonUp, TPoint{}, 0);
  EXPECT_TRUE(step->Started()) << "a release without a press";
  step->HandleMouse(kMsgLButtonDown, TPoint{}, 0);
  step->HandleMouse(kMsgLButtonUp, TPoint{}, 0);
  EXPECT_FALSE(step->Started());
}

// ---- Properties and saving ----

TEST_F(FlashScenarioTest, PropertiesReadAndSetAndSaveAsWritten) {
  Ref<TFlashScenario> step =
      Step("s", R"(widgets_owner=".." linked_owner="window:" linked_widget_name="target"
      duration="rnd:100:50" actiontype="tracking" properties="left;z" value="int_inc:30;5" play_next="no"
      stop_previos="yes" previos="a" next="b" z="7")");
  // The random duration reads back as its base, 100, and the widget resolves to the target through
  // linked_owner and the linked widget name.
  EXPECT_EQ(step->GetPropertyValue("duration").ToInt(), 100);
  EXPECT_EQ(step->GetPropertyValue("actiontype").ToInt(), TFlashScenario::Tracking);
  EXPECT_EQ(step->GetPropertyValue("widget").AsObjectOf<IWidget>().get(), target.get());
  EXPECT_EQ(step->GetZ(), 7);
  // Saving keeps the texts as written, such as the rnd duration and the owner path, rather than
  // their parsed values.
  const std::string xml = SaveWidgetXml(step.get());
  for (const char* attr :
       {R"(duration="rnd:100:50")", R"(actiontype="tracking")", R"(value="int_inc:30;5")",
        R"(play_next="no")", R"(stop_previos="yes")", R"(z="7")", R"(linked_owner="window:")"})
    EXPECT_NE(xml.find(attr), std::string::npos) << attr << " in " << xml;

  LogCapture log;
  // An action type of 5 is rejected with one log message and the old type stays.
  step->SetPropertyValue("actiontype", Value(5));
  EXPECT_EQ(step->GetPropertyValue("actiontype").ToInt(), TFlashScenario::Tracking);
  EXPECT_EQ(log.messages.size(), 1u);
  // Setting a plain duration clears the random range.
  step->SetPropertyValue("duration", Value(250));
  EXPECT_EQ(step->Duration(), 250);
  EXPECT_EQ(step->RandomRange(), 0);
  // A widget set directly wins over the paths, until the step is attached
  // again.
  Ref<IWidget> other = screen->window->GetChild("s");
  // A widget set directly replaces the one found by name until a linked name is set again and
  // resolved.
  step->SetPropertyValue("widget", Value(other));
  EXPECT_EQ(step->Target().get(), other.get());
  step->SetPropertyValue("linked_widget_name", Value("target"));
  EXPECT_EQ(step->Target().get(), target.get());
}

}  // namespace
}  // namespace kalio
