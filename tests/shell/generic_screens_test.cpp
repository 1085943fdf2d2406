// The generic screens, cursors and custom settings, each on a small game run
// by the engine.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/resource_interfaces.h"
#include "game_fixture.h"
#include "platform/messages.h"
#include "shell/custom_settings.h"
#include "shell/game_screen_splash.h"

namespace kalio {
namespace {

using testing_support::ButtonXml;
using testing_support::GameStand;
using testing_support::GameXml;
using testing_support::ScreenXml;

// Reads the clock widget's animation time, or -1 when the screen has no "clock" widget of the
// abstract widget type, so a missing widget fails the comparison instead of crashing.
int ClockOf(TGameScreen* screen) {
  auto* w = dynamic_cast<TAbstractWidget*>(screen->FindWidget("window:/clock").get());
  return w ? w->CurrentTime() : -1;
}

// A visible one-pixel rectangle whose CurrentTime stands in as the screen's animation clock for
// ClockOf.
const char* kClock = R"(<widget type="rect_widget" name="clock" visible="yes" width="1" height="1"/>)";

// With four items in load_list and total_updates="200", each frame with a load still to do
// advances the animations by 200 / 4 = 50: 50, 100, 150, 200. Once all four are loaded, the fifth
// frame advances by the plain update time of 8, giving 208.
TEST(LoadingScreenTest, AdvancesItsAnimationsByTheLoadsShareOfTheTotalPerFrame) {
  GameStand stand(GameXml(
      ScreenXml("GameScreen", "GS_Main", "") +
      ScreenXml("GameScreenSplashResourceLoad", "GS_Load",
                std::string(kClock) +
                    R"(<widget type="rect_widget" name="progress" visible="yes" width="10" height="10"/>
                       <widget type="rect_widget" name="image_loaded" width="10" height="10"/>)",
                0, 0, 640, 480, R"(total_updates="200")")));
  stand.Start();
  Ref<TParamCollection> params = NewParamCollection();
  params->Set("load_list", Value("a;b;c;d"));
  // The parameters carry the list the screen loads, one item per frame.
  ASSERT_TRUE(stand.Game()->ShowScreen("GS_Load", params.get()));
  auto* screen = dynamic_cast<TGameScreenSplashLoad*>(stand.Screen("GS_Load"));
  ASSERT_NE(screen, nullptr);
  std::vector<int> clocks;
  for (int i = 0; i < 5; ++i) {
    stand.Game()->Update(8);
    stand.Game()->PostUpdate();  // ends the frame: widgets update once a frame
    clocks.push_back(ClockOf(screen));
  }
  EXPECT_EQ(clocks, (std::vector<int>{50, 100, 150, 200, 208}));
  // When the loads are done, the screen waits for the player: the progress widget is hidden and
  // the finished picture is shown.
  EXPECT_TRUE(screen->IsWaiting());
  EXPECT_FALSE(screen->FindWidget("progress")->IsVisible());
  EXPECT_TRUE(screen->FindWidget("image_loaded")->IsVisible());
  // A click on the finished picture closes the screen.
  stand.PassGate();
  // (5, 5) falls inside the 10 by 10 image_loaded widget at the screen's origin.
  stand.Click(5, 5);
  EXPECT_EQ(stand.Top(), "GS_Main");
}

// refresh_on_first_show makes each show rebuild the window, so the clock starts at 0 in both
// rounds instead of carrying 30 over from the first.
TEST(SelfRefreshScreenTest, EveryShowStartsFromAFreshWindow) {
  GameStand stand(GameXml(ScreenXml("GameScreen", "GS_Main", "") +
                          ScreenXml("GameScreenSplashSelfRefresh", "GS_Fresh", kClock, 0, 0, 100, 100,
                                    R"(refresh_on_first_show="yes")")));
  stand.Start();
  TGameScreen* screen = stand.Screen("GS_Fresh");
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(stand.Game()->ShowScreen("GS_Fresh", nullptr));
    EXPECT_EQ(ClockOf(screen), 0) << round;
    stand.Game()->Update(30);
    EXPECT_EQ(ClockOf(screen), 30) << round;
    // Hiding is what lets the next round show the screen again from scratch.
    ASSERT_TRUE(stand.Game()->HideScreen(screen, nullptr));
  }
}

// The first close request is refused and opens the quit screen instead; the player's answer there
// decides whether the engine quits.
TEST(QuitQueryTest, ClosingAsksFirstAndTheQueryDecides) {
  GameStand stand(GameXml(ScreenXml("GameScreen", "GS_Main", "") +
                          ScreenXml("GameScreenQuit", "GS_Quit",
                                    ButtonXml("button_exit", 10, 10) + ButtonXml("button_cancel", 60, 10))));
  stand.Start();
  EXPECT_FALSE(stand.Game()->CloseQuery());
  EXPECT_EQ(stand.Top(), "GS_Quit");
  // Asked again while the query is up: the window may close.
  EXPECT_TRUE(stand.Game()->CloseQuery());
  stand.PassGate();
  // (70, 15) lands on button_cancel, which ButtonXml places at (60, 10).
  stand.Click(70, 15);  // cancel
  EXPECT_EQ(stand.Top(), "GS_Main");
  EXPECT_FALSE(stand.engine->IsQuit());

  // Cancelling took the query down, so a new close request is refused and opens it again.
  EXPECT_FALSE(stand.Game()->CloseQuery());
  stand.PassGate();
  // (20, 15) lands on button_exit, placed at (10, 10).
  stand.Click(20, 15);  // exit
  // The quit can take a few frames to reach the engine, so up to four frames are run, stopping as
  // soon as it arrives.
  for (int i = 0; i < 4 && !stand.engine->IsQuit(); ++i) stand.Frame();
  EXPECT_TRUE(stand.engine->IsQuit());
}

// Key code 27 is the one that opened the query. Only a fresh press answers it, and the answer is
// to stay; a repeat still held from the screen below is ignored.
TEST(QuitQueryTest, EscapeStaysUnlessItIsStillHeldFromTheScreenBelow) {
  GameStand stand(GameXml(ScreenXml("GameScreen", "GS_Main", "") +
                          ScreenXml("GameScreenQuit", "GS_Quit",
                                    ButtonXml("button_exit", 10, 10) + ButtonXml("button_cancel", 60, 10))));
  stand.Start();
  ASSERT_FALSE(stand.Game()->CloseQuery());
  ASSERT_EQ(stand.Top(), "GS_Quit");
  // The key that opened the query, repeating while held down: no answer.
  stand.Game()->KeyEvent(kMsgKeyDown, 27, platform::KeyDownLParam(true));
  stand.Frame();
  EXPECT_EQ(stand.Top(), "GS_Quit");
  // Pressed anew: the player stays.
  stand.Game()->KeyEvent(kMsgKeyDown, 27, platform::KeyDownLParam(false));
  // Several frames give the screen time to close before the top is checked.
  for (int i = 0; i < 4; ++i) stand.Frame();
  EXPECT_EQ(stand.Top(), "GS_Main");
  EXPECT_FALSE(stand.engine->IsQuit());
}

// A screen with cursor_name swaps in that cursor while it is shown, and the previous cursor comes
// back when it hides.
TEST(GameCursorTest, AScreenShowsItsCursorAndGivesTheOldOneBack) {
  const std::string cursors = R"(<cursors default_cursor_name="arrow">
      <cursor name="arrow"><widget type="rect_widget" name="a" width="4" height="4"/></cursor>
      <cursor name="hand" hotspotx="2" hotspoty="3"><widget type="rect_widget" name="h" width="4" height="4"/></cursor>
      </cursors>)";
  GameStand stand(GameXml(ScreenXml("GameScreen", "GS_Main", "") +
                              ScreenXml("GameScreen", "GS_Shop", "", 0, 0, 640, 480, R"(cursor_name="hand")"),
                          R"(splashlogosgs="" splashgs="")", "", cursors));
  stand.Start();
  TCursorCollection* c = stand.Game()->GetCursors();
  ASSERT_TRUE(c->GetCurrent());
  EXPECT_EQ(c->GetCurrent()->GetName(), "arrow");
  ASSERT_TRUE(stand.Game()->ShowScreen("GS_Shop", nullptr));
  EXPECT_EQ(c->GetCurrent()->GetName(), "hand");
  // The cursor follows the pointer, less its hot spot.
  stand.platform.cursor = TPoint{100, 50};
  stand.Frame();
  // The hand's hot spot is (2, 3), so a pointer at (100, 50) places the cursor widget at 100 - 2 =
  // 98 and 50 - 3 = 47.
  EXPECT_EQ(c->GetCurrent()->GetWidget()->GetAnchorLeft(), 98);
  EXPECT_EQ(c->GetCurrent()->GetWidget()->GetAnchorTop(), 47);
  ASSERT_TRUE(stand.Game()->HideScreen(stand.Screen("GS_Shop"), nullptr));
  EXPECT_EQ(c->GetCurrent()->GetName(), "arrow");
  // The engine draws its own cursor, so the system cursor stays hidden throughout.
  EXPECT_FALSE(stand.engine->SystemCursorVisible());
}

// patch.xml holds four commands. It sets a parameter, shows an existing nested widget, names a
// screen that does not exist, and adds a widget under "menu". broken.xml is cut off after its
// opening tags.
TEST(CustomSettingsTest, CommandsPatchParametersAndWidgetsAfterLoading) {
  const std::string settings = R"(<custom_settings>
      <custom_setting name="patch" filename="data\ini\patch.xml"/>
      <custom_setting name="broken" filename="data\ini\broken.xml"/>
      </custom_settings>)";
  GameStand stand(GameXml(ScreenXml("GameScreen", "GS_Main",
                                    R"(<widget type="group_widget" name="menu" visible="yes"><widgets>
                                       <widget type="rect_widget" name="old" width="1" height="1"/>
                                       </widgets></widget>)"),
                          R"(splashlogosgs="" splashgs="")", R"(<param name="MusicVolume" value="30"/>)",
                          settings));
  // The files are written before Start because the game reads custom settings while it
  // initialises.
  std::ofstream(stand.AppPath() + "data/ini/patch.xml") << R"(<settings><commands>
      <command type="param_command" paramname="MusicVolume" value="44"/>
      <command type="widget_change_property_value_command" gamescreenname="GS_Main" widgetname="menu\old"
               paramname="visible" value="yes"/>
      <command type="widget_change_property_value_command" gamescreenname="GS_Nope" widgetname="x"
               paramname="visible" value="yes"/>
      <command type="add_widget_command" gamescreenname="GS_Main" parent_widget_name="menu">
        <storage_string><![CDATA[<widget type="rect_widget" name="added" visible="yes" width="2" height="2"/>]]></storage_string>
      </command>
      </commands></settings>)";
  std::ofstream(stand.AppPath() + "data/ini/broken.xml") << "<settings><commands>";
  stand.Start();
  // The patched value reaches both the game's and the engine's parameters.
  EXPECT_EQ(stand.Game()->GetParam("MusicVolume").AsString(), "44");
  EXPECT_EQ(stand.engine->GetParam("MusicVolume").AsString(), "44");
  std::string stored;
  ASSERT_TRUE(GetOption("MusicVolume", stored));
  EXPECT_EQ(stored, "30");  // a definition patch is no choice of the player's
  TGameScreen* main = stand.Screen("GS_Main");
  // The widget path "menu\old" in the command reaches the child "old" inside the group "menu".
  EXPECT_TRUE(main->FindWidget("window:/menu/old")->IsVisible());
  ASSERT_TRUE(main->FindWidget("window:/menu/added"));
  // The custom settings are loaded and applied exactly once during initialisation.
  EXPECT_EQ(stand.LogCount("TGame.Init: LoadAndApplyCustomSettings"), 1u);
  bool brokenLogged = false;
  for (const std::string& line : stand.log.messages)
    brokenLogged =
        brokenLogged || line.rfind(
                            "TCustomSettings.LoadCustomSettings: Error in file data\\ini\\broken.xml. "
                            "Exception: ",
                            0) == 0;
  EXPECT_TRUE(brokenLogged);
}

// A load_resource_command defines each resource in its storage string under the command's group
// name; a storage string that does not parse defines nothing and the game still starts.
TEST(CustomSettingsTest, LoadResourceCommandDefinesItsResourcesInTheNamedGroup) {
  const std::string settings = R"(<custom_settings>
      <custom_setting name="extra" filename="data\ini\extra.xml"/></custom_settings>)";
  GameStand stand(
      GameXml(ScreenXml("GameScreen", "GS_Main", ""), R"(splashlogosgs="" splashgs="")", "", settings));
  std::ofstream(stand.AppPath() + "data/ini/extra.xml") << R"(<settings><commands>
      <command type="load_resource_command" groupname="bonus">
        <storage_string><![CDATA[<resources><content>
          <resource name="bonus_a" type="ImageResource" file="a"/>
          <resource name="bonus_b" type="ImageResource" file="b" loadbydemand="yes"/>
        </content></resources>]]></storage_string>
      </command>
      <command type="load_resource_command" groupname="broken">
        <storage_string><![CDATA[<resources><content>]]></storage_string>
      </command>
      </commands></settings>)";
  stand.Start();
  for (const char* name : {"bonus_a", "bonus_b"}) {
    Ref<IResource> r = stand.engine->GetResource(name);
    ASSERT_TRUE(r) << name;
    EXPECT_EQ(r->GetGroup(), "bonus") << name;
  }
  // Loaded at once unless on demand, and unloaded with the group.
  EXPECT_FALSE(stand.engine->GetResource("bonus_a")->IsUnloaded());
  EXPECT_TRUE(stand.engine->GetResource("bonus_b")->IsUnloaded());
  // Unloading the group unloads every resource defined in it, including the one loaded at once.
  stand.engine->UnloadResources("bonus");
  EXPECT_TRUE(stand.engine->GetResource("bonus_a")->IsUnloaded());
  // A definition text that does not parse adds nothing and the game runs.
  EXPECT_EQ(stand.Top(), "GS_Main");
}

}  // namespace
}  // namespace kalio
