// The splash with a progress bar: the bar moves one step a frame while the
// game loads, the screen swaps its pictures when loading is over, and its
// resource groups go when it closes.
#include "shell/game_screen_splash.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/resource_interfaces.h"
#include "framework/class_registry.h"
#include "game_fixture.h"
#include "widgets/progress_bar_control.h"

namespace kalio {
namespace {

using testing_support::ButtonXml;
using testing_support::GameStand;
using testing_support::GameXml;

// A progress bar that remembers every position it was given and the
// position it had whenever it was drawn.
class TRecordingProgressBar : public TProgressBarControl {
 public:
  void SetPropertyValue(const std::string& name, const Value& value) override {
    TProgressBarControl::SetPropertyValue(name, value);
    if (name == "position") set.push_back(GetPosition());
  }
  void Draw(ISurface* surface, int x, int y) override {
    drawn.push_back(GetPosition());
    TProgressBarControl::Draw(surface, x, y);
  }
  std::vector<double> set;
  std::vector<double> drawn;
};

void RegisterRecordingProgressBar() {
  if (!TClassesRegistry::Instance().Find("TestRecordingProgressBar"))
    RegisterObjectClass<TRecordingProgressBar>("TestRecordingProgressBar");
}

// attrs: more attributes of the screen element.
std::string SplashXml(const std::string& attrs) {
  RegisterRecordingProgressBar();
  return R"(<gamescreen type="GameScreenSplashProgress" name="GS_Splash" wait_button_name="button_go" )" +
         attrs + R"(><window><widgets>
      <widget type="rect_widget" name="background" visible="yes" width="640" height="480"/>
      <widget type="group_widget" name="image_loading" visible="yes"><widgets>
        <widget type="TestRecordingProgressBar" name="progress" visible="yes" anchor_top="200" width="100"
            height="10"><widgets>
          <widget type="rect_widget" name="bar" visible="yes" width="100" height="10"/></widgets></widget>
      </widgets></widget>
      <widget type="rect_widget" name="image_loaded" width="10" height="10"/>)" +
         ButtonXml("button_go", 10, 10, "", false) + "</widgets></window></gamescreen>";
}

const std::string kMain = R"(<gamescreen type="GameScreen" name="GS_Main"><window/></gamescreen>)";

const std::string kCursors = R"(<cursors default_cursor_name="arrow">
    <cursor name="arrow"><widget type="rect_widget" name="a" width="4" height="4"/></cursor>
    <cursor name="busy"><widget type="rect_widget" name="b" width="4" height="4"/></cursor></cursors>)";

// n resources that need no file: an image without a format loads nothing.
std::string ResourceFile(const std::string& prefix, int n) {
  std::string text = "<resources><content>";
  for (int i = 0; i < n; ++i)
    text += R"(<resource name=")" + prefix + std::to_string(i) + R"(" type="ImageResource" file="x"/>)";
  return text + "</content></resources>";
}

TRecordingProgressBar* Bar(GameStand& stand) {
  return dynamic_cast<TRecordingProgressBar*>(
      stand.Screen("GS_Splash")->FindWidget("window:/image_loading/progress").get());
}

TEST(SplashProgressTest, EachUpdateMovesTheBarByOneShareOfTheTotal) {
  struct Case {
    const char* attrs;
    double total;
  } cases[] = {
      {R"(total_updates="4")", 4},
      {R"(total_updates="4" TotalUpdates="8")", 8},
      {"", 200},
  };
  for (const Case& c : cases) {
    // Shown by hand under another splash name, so that loading never
    // completes for it.
    GameStand stand(GameXml(SplashXml(c.attrs) + kMain, R"(splashlogosgs="" splashgs="")"));
    stand.Start();
    ASSERT_TRUE(stand.Game()->ShowScreen("GS_Splash", nullptr));
    auto* splash = dynamic_cast<TGameScreenSplashProgress*>(stand.Screen("GS_Splash"));
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->TotalUpdates(), c.total) << c.attrs;
    for (int i = 0; i < 3; ++i) stand.Game()->Update(8);
    EXPECT_EQ(Bar(stand)->set, (std::vector<double>{1 / c.total, 2 / c.total, 3 / c.total})) << c.attrs;
    // A hidden loading picture holds the bar.
    splash->FindWidget("image_loading")->SetVisible(false);
    stand.Game()->Update(8);
    EXPECT_EQ(Bar(stand)->set.size(), 3u) << c.attrs;
  }
}

TEST(SplashProgressTest, TheBarMovesOnScreenWhileTheAsynchronousFilesLoad) {
  const std::string files = R"(<resourcefiles>
      <resourcefile name="early" filename="data\ini\early.xml" loadmode="synch"/>
      <resourcefile name="menu" filename="data\ini\menu.xml"/>
      <resourcefile name="level" filename="data\ini\level.xml" loadmode="asynch"/></resourcefiles>)";
  GameStand stand(GameXml(SplashXml(R"(total_updates="10")") + kMain, R"(splashlogosgs="")", "", files));
  std::ofstream(stand.AppPath() + "data/ini/early.xml") << ResourceFile("e", 3);
  std::ofstream(stand.AppPath() + "data/ini/menu.xml") << ResourceFile("m", 2);
  std::ofstream(stand.AppPath() + "data/ini/level.xml") << ResourceFile("l", 3);
  stand.Start();
  ASSERT_EQ(stand.LogCount("TGame.OnFirstUpdate: End"), 1u);
  ASSERT_TRUE(stand.engine->GetResource("l2"));
  TRecordingProgressBar* bar = Bar(stand);
  ASSERT_NE(bar, nullptr);
  // One frame before each of the five asynchronous resources; the three
  // loaded during Init pump nothing.
  EXPECT_EQ(bar->set, (std::vector<double>{0.1, 0.2, 0.3, 0.4, 0.5}));
  // Every step was drawn, so the player saw the bar grow.
  ASSERT_FALSE(bar->drawn.empty());
  for (double p : bar->set)
    EXPECT_NE(std::find(bar->drawn.begin(), bar->drawn.end(), p), bar->drawn.end()) << p;
  EXPECT_TRUE(std::is_sorted(bar->drawn.begin(), bar->drawn.end()));
  // Loading is over: the bar stays where it is.
  stand.Frame();
  EXPECT_EQ(bar->set.size(), 5u);
}

TEST(SplashProgressTest, LoadCompleteSwapsThePicturesAndClosingUnloadsTheSplashGroups) {
  const std::string files = R"(<resourcefiles>
      <resourcefile name="splash" filename="data\ini\splash.xml" loadmode="synch"/>
      <resourcefile name="splash2" filename="data\ini\splash2.xml" loadmode="synch"/>
      <resourcefile name="menu" filename="data\ini\menu.xml" loadmode="synch"/></resourcefiles>)";
  GameStand stand(
      GameXml(SplashXml(R"(cursor_name="busy")") + kMain, R"(splashlogosgs="")", "", kCursors + files));
  std::ofstream(stand.AppPath() + "data/ini/splash.xml") << ResourceFile("s", 1);
  std::ofstream(stand.AppPath() + "data/ini/splash2.xml") << ResourceFile("t", 1);
  std::ofstream(stand.AppPath() + "data/ini/menu.xml") << ResourceFile("m", 1);
  stand.Start();
  ASSERT_EQ(stand.Top(), "GS_Splash");
  TGameScreen* splash = stand.Screen("GS_Splash");
  Ref<IWidget> wait = splash->FindWidget("button_go");
  Ref<IWidget> loading = splash->FindWidget("image_loading");
  Ref<IWidget> loaded = splash->FindWidget("image_loaded");
  EXPECT_TRUE(wait->IsVisible());
  EXPECT_FALSE(wait->IsPaused());
  EXPECT_FALSE(loading->IsVisible());
  EXPECT_TRUE(loading->IsPaused());
  EXPECT_TRUE(loaded->IsVisible());
  EXPECT_FALSE(loaded->IsPaused());
  // The screen's own busy cursor gives way to the default one.
  EXPECT_EQ(stand.Game()->GetCursors()->GetCurrent()->GetName(), "arrow");

  for (const char* name : {"s0", "t0", "m0"}) ASSERT_FALSE(stand.engine->GetResource(name)->IsUnloaded());
  stand.PassGate();
  stand.Click(20, 15);
  EXPECT_EQ(stand.Top(), "GS_Main");
  EXPECT_TRUE(stand.engine->GetResource("s0")->IsUnloaded());
  EXPECT_TRUE(stand.engine->GetResource("t0")->IsUnloaded());
  EXPECT_FALSE(stand.engine->GetResource("m0")->IsUnloaded());
}

}  // namespace
}  // namespace kalio
