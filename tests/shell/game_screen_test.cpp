/*
 * Tests the screen stack of the game through a GameStand built from StackGame. It covers showing
 * and hiding screens, the input gate, mouse capture and tab focus, query dialogs and the results
 * handed back to openers, skipping covered screens when painting, and saving a screen's settings.
 * TRecordingScreen takes the place of plain screens so a test can read which child closures a
 * screen heard and how often it was drawn. Each fixture test starts with GS_Main alone on the
 * stack, pushes screens with ShowScreen and pops them with HideScreen, which refuses a screen
 * below the top.
 */
#include "shell/game_screen.h"

#include <gtest/gtest.h>

#include "framework/class_registry.h"
#include "game_fixture.h"
#include "shell/game_screen_dialogs.h"

namespace kalio {
namespace {

using testing_support::ButtonXml;
using testing_support::GameStand;
using testing_support::GameXml;
using testing_support::ScreenXml;

// Records what the stack tells it; optionally closes itself when a child
// closes, with the result {"From" = its name}.
class TRecordingScreen : public TGameScreen {
 public:
  // One child closure as the parent heard it: the child's name and the Button and From entries of
  // its result, each "" when there was no result.
  struct Closed {
    std::string name;
    std::string button;
    std::string from;
    // The defaulted comparison lets EXPECT_EQ compare whole vectors of closures.
    bool operator==(const Closed&) const = default;
  };
  // The base hook runs before anything is recorded or closed, so the game screen's own handling of
  // the closure comes first.
  void OnChildClosed(const std::string& name, const IParamCollection* params) override {
    TGameScreen::OnChildClosed(name, params);
    closed.push_back(
        {name, params ? params->Get("Button").AsString() : "", params ? params->Get("From").AsString() : ""});
    // Closing itself from inside the hook is what makes a single HideScreen cascade down the stack
    // in EachClosedScreenKeepsItsOwnResultWhenHooksCloseMoreScreens.
    if (closeOnChildClosed) {
      Ref<TParamCollection> result = NewParamCollection();
      // GS_Main then expects {"GS_A", "", "GS_A"}: From is the closing screen's own name, not the
      // name of the child that triggered it.
      result->Set("From", Value(GetName()));
      CloseSelf(result.get());
    }
  }
  // Counts every draw before drawing as usual; ACoveredScreenIsNotDrawn reads the count and resets
  // it between paints.
  void Draw(ISurface* surface, int x, int y) override {
    ++draws;
    TGameScreen::Draw(surface, x, y);
  }
  std::vector<Closed> closed;
  int draws = 0;
  bool closeOnChildClosed = false;
};

void RegisterRecordingScreen() {
  // StackGame runs once per fixture instance, and the static flag keeps the class from being
  // registered more than once per process.
  static bool done = false;
  if (!done) RegisterObjectClass<TRecordingScreen>("TestRecordingScreen");
  done = true;
}

std::string StackGame() {
  RegisterRecordingScreen();
  // Geometry the tests rely on: button_query is 40 x 20 at (10, 10), so (20, 15) hits it. GS_Query
  // sits at (200, 100). GS_A spans 100..400 x 100..300 and contains GS_B (150..250 x 150..200).
  // GS_Full covers the whole 640 x 480, and GS_Fading has a 100 ms hide effect. On GS_Tabs, t2 is
  // hidden and t4 has no tab stop.
  return GameXml(
      ScreenXml(
          "TestRecordingScreen", "GS_Main",
          ButtonXml("button_query", 10, 10, R"(actiontype="showgamescreen" gamescreenname="GS_Query")")) +
      ScreenXml("GameScreenQueryDialog", "GS_Query",
                R"(<widget type="text_widget" name="label_text" visible="yes" text="?"/>)" +
                    ButtonXml("button_yes", 10, 40) + ButtonXml("button_no", 60, 40),
                200, 100, 200, 100) +
      ScreenXml("TestRecordingScreen", "GS_A", "", 100, 100, 300, 200) +
      ScreenXml("TestRecordingScreen", "GS_B", "", 150, 150, 100, 50) +
      ScreenXml("TestRecordingScreen", "GS_Full", "") +
      R"(<gamescreen type="GameScreenQueryDialog" name="GS_Fading"><window left="100" top="100"><effects><widgets>
          <widget type="func_appearance_effect" name="hide_effect" durationtime="100"
              surfaceparamname="snapshot/surface"><widgets>
            <widget type="surface_widget" name="snapshot" visible="yes"/></widgets></widget>
          </widgets></effects><widgets>
          <widget type="rect_widget" name="background" visible="yes" width="50" height="50"/>
          </widgets></window></gamescreen>)" +
      ScreenXml("GameScreen", "GS_Tabs",
                ButtonXml("t1", 0, 0, R"(tabstop="yes")") +
                    ButtonXml("t2", 50, 0, R"(tabstop="yes")", false) +
                    ButtonXml("t3", 100, 0, R"(tabstop="yes")") + ButtonXml("t4", 150, 0)));
}

class ScreenStackTest : public ::testing::Test {
 protected:
  ScreenStackTest() : stand(StackGame()) {}
  // GameXml's default attributes blank the logo and splash names, so the main screen is already on
  // top after Start.
  void SetUp() override {
    stand.Start();
    ASSERT_EQ(stand.Top(), "GS_Main");
  }
  // Null for any screen that is not a TRecordingScreen, such as GS_Query.
  TRecordingScreen* Recording(const std::string& name) {
    return dynamic_cast<TRecordingScreen*>(stand.Screen(name));
  }
  // Bottom first, as the expected vectors such as {"GS_Main", "GS_A"} show.
  std::vector<std::string> Stack() {
    std::vector<std::string> names;
    for (const auto& s : stand.Game()->ShownScreens()) names.push_back(s->GetName());
    return names;
  }
  GameStand stand;
};

TEST_F(ScreenStackTest, UnknownScreensAndHidingBelowTheTopAreRefusedWithALogLine) {
  EXPECT_FALSE(stand.Game()->ShowScreen("GS_Nope", nullptr));
  EXPECT_EQ(stand.LogCount("TGame.Show: GameScreen name=[GS_Nope] not found"), 1u);

  ASSERT_TRUE(stand.Game()->ShowScreen("GS_A", nullptr));
  // The refused hide leaves the stack, GS_Main's visibility and its closure list untouched, and
  // GS_Main stays inactive under GS_A.
  EXPECT_FALSE(stand.Game()->HideScreen(stand.Screen("GS_Main"), nullptr));
  EXPECT_EQ(stand.LogCount("TGame.Hide. Top level GS name is [GS_A], hide GS name is [GS_Main]"), 1u);
  EXPECT_EQ(Stack(), (std::vector<std::string>{"GS_Main", "GS_A"}));
  EXPECT_TRUE(stand.Screen("GS_Main")->IsVisible());
  EXPECT_FALSE(stand.Screen("GS_Main")->IsActive());
  EXPECT_TRUE(Recording("GS_Main")->closed.empty());
}

TEST_F(ScreenStackTest, AClickWithinTheInputGateIsSwallowed) {
  // The button on GS_Main opens the query dialog.
  EXPECT_TRUE(stand.Click(20, 15));
  EXPECT_EQ(stand.Top(), "GS_Main");
  // One millisecond short of the gate, the click is still reported as handled but opens nothing;
  // the single extra millisecond below lets the same click through.
  stand.Game()->Update(TGameScreen::kInputGateMs - 1);
  EXPECT_TRUE(stand.Click(20, 15));
  EXPECT_EQ(stand.Top(), "GS_Main");
  stand.Game()->Update(1);
  EXPECT_TRUE(stand.Click(20, 15));
  EXPECT_EQ(stand.Top(), "GS_Query");
  EXPECT_FALSE(stand.Screen("GS_Main")->IsActive());
}

TEST_F(ScreenStackTest, TheCapturingWidgetGetsTheMouseWhereverItGoes) {
  stand.PassGate();
  TGameScreen* main = stand.Screen("GS_Main");
  auto* button = dynamic_cast<TControlWidget*>(main->FindWidget("button_query").get());
  ASSERT_NE(button, nullptr);
  // The press makes the button the capture, so the release at (300, 300), far outside it, still
  // reaches the button.
  EXPECT_TRUE(stand.Game()->MouseEvent(kMsgLButtonDown, TPoint{20, 15}, 1));
  EXPECT_EQ(main->GetCapture(), button);
  // Released far away: the button hears it, ends its press and opens nothing.
  EXPECT_TRUE(stand.Game()->MouseEvent(kMsgLButtonUp, TPoint{300, 300}, 0));
  EXPECT_FALSE(button->IsPressed());
  EXPECT_EQ(main->GetCapture(), nullptr);
  EXPECT_EQ(stand.Top(), "GS_Main");
  // A captured widget that leaves the tree is no longer the capture.
  EXPECT_TRUE(stand.Game()->MouseEvent(kMsgLButtonDown, TPoint{20, 15}, 1));
  ASSERT_EQ(main->GetCapture(), button);
  button->Detach();
  EXPECT_EQ(main->GetCapture(), nullptr);
  // With the capture gone and (20, 15) now empty, nothing handles the release.
  EXPECT_FALSE(stand.Game()->MouseEvent(kMsgLButtonUp, TPoint{20, 15}, 0));
}

TEST_F(ScreenStackTest, AQueryDialogReportsTheClickedButtonToItsOpener) {
  Ref<TParamCollection> texts = NewParamCollection();
  // The key names the widget whose text is set, which the check below reads back through
  // text_utf8.
  texts->Set("label_text", Value("Leave the salon?"));
  ASSERT_TRUE(stand.Game()->ShowScreen("GS_Query", texts.get()));
  EXPECT_EQ(
      stand.Screen("GS_Query")->FindWidget("window:/label_text")->GetPropertyValue("text_utf8").AsString(),
      "Leave the salon?");
  stand.PassGate();
  // button_yes is at (10, 40) in a window at (200, 100).
  EXPECT_TRUE(stand.Click(215, 145));
  EXPECT_EQ(stand.Top(), "GS_Main");
  EXPECT_TRUE(stand.Screen("GS_Main")->IsActive());
  EXPECT_EQ(Recording("GS_Main")->closed,
            (std::vector<TRecordingScreen::Closed>{{"GS_Query", "button_yes", ""}}));
  // The opener's input gate starts again.
  EXPECT_EQ(stand.Screen("GS_Main")->SinceShown(), 0);
}

// GS_B's hide drives GS_A to close itself inside its hook, and both screens must leave the stack
// while each parent hears the result of its own child.
TEST_F(ScreenStackTest, EachClosedScreenKeepsItsOwnResultWhenHooksCloseMoreScreens) {
  ASSERT_TRUE(stand.Game()->ShowScreen("GS_A", nullptr));
  ASSERT_TRUE(stand.Game()->ShowScreen("GS_B", nullptr));
  Recording("GS_A")->closeOnChildClosed = true;
  Ref<TParamCollection> result = NewParamCollection();
  result->Set("From", Value("GS_B"));
  ASSERT_TRUE(stand.Game()->HideScreen(stand.Screen("GS_B"), result.get()));
  EXPECT_EQ(Stack(), (std::vector<std::string>{"GS_Main"}));
  EXPECT_EQ(Recording("GS_A")->closed, (std::vector<TRecordingScreen::Closed>{{"GS_B", "", "GS_B"}}));
  // Told once, with what GS_A closed with.
  EXPECT_EQ(Recording("GS_Main")->closed, (std::vector<TRecordingScreen::Closed>{{"GS_A", "", "GS_A"}}));
}

TEST_F(ScreenStackTest, AScreenClosedTwiceWhileItsHideEffectRunsKeepsTheFirstResult) {
  ASSERT_TRUE(stand.Game()->ShowScreen("GS_Fading", nullptr));
  TGameScreen* fading = stand.Screen("GS_Fading");
  // One frame so that the screen is drawn and its hide effect has something to work on.
  stand.Frame();
  auto close = [&](const char* button) {
    Ref<TParamCollection> result = NewParamCollection();
    result->Set("Button", Value(button));
    return stand.Game()->HideScreen(fading, result.get());
  };
  EXPECT_TRUE(close("button_first"));
  // The effect keeps it on top until it has played...
  EXPECT_EQ(stand.Top(), "GS_Fading");
  // Halfway through the 100 ms effect the screen is still on top.
  stand.Game()->Update(50);
  stand.Game()->PostUpdate();
  EXPECT_EQ(stand.Top(), "GS_Fading");
  // ...or until a second close cuts it short.
  EXPECT_TRUE(close("button_second"));
  EXPECT_EQ(stand.Top(), "GS_Main");
  EXPECT_EQ(Recording("GS_Main")->closed,
            (std::vector<TRecordingScreen::Closed>{{"GS_Fading", "button_first", ""}}));
}

TEST_F(ScreenStackTest, TabMovesTheFocusAlongVisibleTabStopsAndWraps) {
  ASSERT_TRUE(stand.Game()->ShowScreen("GS_Tabs", nullptr));
  TGameScreen* tabs = stand.Screen("GS_Tabs");
  ASSERT_NE(tabs->GetFocus(), nullptr);
  std::vector<std::string> order{tabs->GetFocus()->GetName()};
  for (int i = 0; i < 3; ++i) {
    // Key 9 (Tab) is sent as a key-up. The focus skips t2, which is hidden, and t4, which is no
    // tab stop, so it cycles between t1 and t3.
    stand.Game()->KeyEvent(kMsgKeyUp, 9, 0);
    order.push_back(tabs->GetFocus()->GetName());
  }
  EXPECT_EQ(order, (std::vector<std::string>{"t1", "t3", "t1", "t3"}));
  // A focused widget that leaves the tree takes the focus with it.
  tabs->GetFocus()->Detach();
  EXPECT_EQ(tabs->GetFocus(), nullptr);
}

TEST_F(ScreenStackTest, ACoveredScreenIsNotDrawn) {
  Ref<ISurface> surface = stand.engine->CreateSurface();
  surface->SetSize(640, 480);
  // Reads the three counters and zeroes them, so each check sees only the paint just before it.
  auto draws = [&] {
    std::vector<int> counts;
    for (const char* name : {"GS_Main", "GS_A", "GS_B"}) {
      counts.push_back(Recording(name)->draws);
      Recording(name)->draws = 0;
    }
    return counts;
  };
  ASSERT_TRUE(stand.Game()->ShowScreen("GS_A", nullptr));
  ASSERT_TRUE(stand.Game()->ShowScreen("GS_B", nullptr));
  draws();
  stand.Game()->Paint(surface.get(), 0, 0);
  // GS_A (100..400 x 100..300) contains GS_B, not the other way round.
  EXPECT_EQ(draws(), (std::vector<int>{1, 1, 1}));
  ASSERT_TRUE(stand.Game()->HideScreen(stand.Screen("GS_B"), nullptr));
  ASSERT_TRUE(stand.Game()->ShowScreen("GS_Full", nullptr));
  stand.Game()->Paint(surface.get(), 0, 0);
  // GS_Full covers the whole display, so none of the screens below it is drawn.
  EXPECT_EQ(draws(), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(Recording("GS_Full")->draws, 1);
}

// A screen saves the settings it was loaded with, into a fresh element as
// into the one it came from.
TEST(ScreenPersist, ASavedScreenKeepsItsSettings) {
  struct Case {
    const char* xml;
    const char* kept;
  };
  const Case cases[] = {
      {R"(<gamescreen type="GameScreen" name="GS_A" cursor_name="hand"><window/></gamescreen>)",
       R"(cursor_name="hand")"},
      {R"(<gamescreen type="GameScreenSplashResourceLoad" name="GS_L" close_after_load="yes"/>)",
       R"(close_after_load="yes")"},
  };
  // Each case is built straight from its node with no game or engine, saved into a fresh
  // "gamescreen" root, and checked for the attribute as a substring of the written XML.
  for (const Case& c : cases) {
    Ref<IHierStorage> node = CreateStorageFromUTF8(c.xml);
    ASSERT_TRUE(node) << c.xml;
    Ref<TAbstractObject> screen = CreateObjectFromNode(node.get());
    ASSERT_TRUE(screen) << c.xml;
    Ref<IHierStorageRoot> saved = CreateRootStorage("gamescreen");
    ASSERT_TRUE(SaveObject(screen.get(), saved->Root().get()));
    EXPECT_NE(saved->Root()->GetXml().find(c.kept), std::string::npos) << saved->Root()->GetXml();
  }
}

}  // namespace
}  // namespace kalio
