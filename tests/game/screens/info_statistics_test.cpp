/*
 * Tests the level screen's money-and-clock panel and the end-of-day statistics screen, both built
 * from inline XML. PanelTest shows GS_Panel and gives its info control a level definition with a
 * goal of 500, an expert mark of 1000 and 100 seconds. It then drives the control through
 * ShowMoney, the time property and ShowTimeOver, and reads back coin visibility, played sounds,
 * spawned effects and clock angles. The statistics tests hide the panel, open GS_Stats with a
 * results collection and advance frames so the timed sequences can count before widgets and
 * counters are checked. The efficiency helpers are also checked directly as static functions.
 */
#include <gtest/gtest.h>

#include "game/board/board_fixture.h"
#include "game/defs/level_defs.h"
#include "game/screens/kalio_game_screen_statistics.h"
#include "game/screens/kalio_info_control.h"
#include "screens_fixture.h"

namespace kalio::screens_testing {
namespace {

// Builds count 4x4 rects named coin0, coin1, and so on, placed side by side at x = 0, 4, 8 and
// onward. The panel uses 50 of them, matching the coins group's coins=50 parameter.
std::string Coins(int count) {
  std::string coins;
  for (int i = 0; i < count; ++i) coins += Rect("coin" + std::to_string(i), i * 4, 0, 4, 4);
  return coins;
}

// Wraps a visible 4x4 rect of the same name, with a timetolive of 500, in a widget factory. A test
// can then look for the spawned effect by that name among the children of the group holding the
// factory.
std::string Factory(const std::string& name) {
  return R"(<widgetfactory type="WidgetFactory" name=")" + name +
         R"("><widgetstring><widget type="rect_widget" name=")" + name +
         R"(" visible="yes" width="4" height="4" timetolive="500"/></widgetstring></widgetfactory>)";
}

// A level screen with the panel, its clock and the effects' group; a
// statistics screen whose sequences show what they count.
std::string PanelScreens() {
  // The coins group has coins=50 and expert_coins=20: reaching the expert money fills 20 of the 50
  // coins. The clock hand starts at angle 90 and has an endangle of -180.
  return R"(<gamescreen type="GameScreen" name="GS_Panel"><window><widgets>
      <widget type="group_widget" name="scenario_group" visible="yes"><widgetfactories>)" +
         Factory("goal_money_reached") + Factory("expert_money_reached") + R"(</widgetfactories></widget>
      <widget type="Kalio_info_control" name="info_control" visible="yes" width="200" height="100"><sounds>
        <sound name="sound_target"/><sound name="sound_expert"/></sounds><widgets>
        <widget type="NumLabelControl" name="money" visible="yes" width="80" height="20" resourcename="font"/>
        <widget type="group_widget" name="coins" visible="yes" extraparams="\coins=50\expert_coins=20"><widgets>)" +
         Coins(50) + R"(</widgets></widget>)" + Rect("Goal", 0, 40, 10, 10) + Rect("Expert", 20, 40, 10, 10) +
         R"(</widgets></widget>
      <widget type="group_widget" name="clock" visible="yes"><widgets>)" +
         Rect("clock_hand", 0, 0, 4, 4, R"(extraparams="\angle=90\endangle=-180")") +
         Rect("passed_clock", 0, 0, 4, 4, R"(extraparams="\startangle=0")") + Rect("closed", 0, 0, 4, 4) +
         R"(</widgets></widget></widgets></window></gamescreen>
    <gamescreen type="KalioGameScreenStatistics" name="GS_Stats"><window><widgetfactories>
      <widgetfactory type="WidgetFactory" name="stat_scenario"><widgetstring>
        <widget type="KalioScenarioStatistics" name="stat_scenario" visible="yes" extraparams="\delay=100"/>
      </widgetstring></widgetfactory>
      <widgetfactory type="WidgetFactory" name="stat_scenario_eff"><widgetstring>
        <widget type="KalioScenarioStatisticsEfficiency" name="stat_scenario_eff" visible="yes"
            extraparams="\cols=3\time=900\lips=4\nails=5"/>
      </widgetstring></widgetfactory>
      <widgetfactory type="WidgetFactory" name="scenario_make_visible_widgets"><widgetstring>
        <widget type="scenario_make_visible_widgets" name="%name%_show" visible="yes"
            extraparams="%extraparams%"/>
      </widgetstring></widgetfactory></widgetfactories><widgets>
      <widget type="text_widget" name="level_money" visible="no" resourcename="font" width="100" height="20"/>
      <widget type="text_widget" name="level_total_money" visible="no" resourcename="font" width="100" height="20"/>
      <widget type="text_widget" name="client_served" visible="yes" resourcename="font" width="100" height="20"/>
      <widget type="text_widget" name="client_lost" visible="yes" resourcename="font" width="100" height="20"/>
      <widget type="group_widget" name="combos" visible="yes"/>
      <widget type="group_widget" name="minigames" visible="no"><widgets>
        <widget type="group_widget" name="stat_column0" visible="no" extraparams="\state=-1"/>
        <widget type="group_widget" name="stat_column1" visible="no" extraparams="\state=-1"/>
        <widget type="group_widget" name="stat_column2" visible="yes" extraparams="\state=-1"/></widgets></widget>
      <widget type="text_widget" name="efficiency" visible="yes" resourcename="font" width="100" height="20"
          extraparams="\Eff=-1"/>)" +
         testing_support::ButtonXml("button_map", 0) + testing_support::ButtonXml("button_restart", 40) +
         testing_support::ButtonXml("button_next", 80) + "</widgets></window></gamescreen>";
}

// Fixture whose screens come from PanelScreens. Each test starts with GS_Panel shown and its info
// control holding a freshly made level definition.
class PanelTest : public ScreensTest {
 protected:
  std::string ExtraScreens() override { return PanelScreens(); }
  // A failed ASSERT in SetUp stops the test before its body runs, so the tests never use a null
  // panel_.
  void SetUp() override {
    ScreensTest::SetUp();
    ASSERT_TRUE(Show("GS_Panel"));
    panel_ = dynamic_cast<TKalioInfoControl*>(Widget("GS_Panel", "info_control").get());
    ASSERT_TRUE(panel_);
    level_ = CreateWithParams<TKalioLevelDef>();
    level_->GetParams()->SetParam("goal_money", Value(500));
    level_->GetParams()->SetParam("expert_money", Value(1000));
    level_->GetParams()->SetParam("time", Value(100));
    // The panel reads its goal and expert marks from this definition. Calling SetLevelDef again,
    // as one test does, hides the marks again.
    panel_->SetLevelDef(level_);
  }
  // Names of the sounds the test engine recorded, in the order they were played, so a test can
  // check that the goal sound comes before the expert one.
  std::vector<std::string> Played() const {
    std::vector<std::string> names;
    for (const auto& played : engine_->played) names.push_back(played.name);
    return names;
  }
  // Counts the visible children of the coins group; each bool from IsVisible adds 0 or 1.
  int VisibleCoins() {
    int n = 0;
    TWidgetCollection* coins = panel_->GetChild("coins")->GetChildren();
    for (int i = 0; i < coins->WidgetCount(); ++i) n += coins->WidgetAt(i)->IsVisible();
    return n;
  }
  // The group whose factories spawn the goal and expert effects.
  IWidget* Effects() { return Widget("GS_Panel", "scenario_group").get(); }

  TKalioInfoControl* panel_ = nullptr;
  Ref<TKalioLevelDef> level_;
};

TEST_F(PanelTest, CoinsFillTowardsTheExpertMoneyRoundingHalvesToEven) {
  struct Case {
    int money;
    int coins;
  };
  // 525 * 20 / 1000 = 10.5 becomes 10 and 575 gives 11.5, which becomes 12; both go to the even
  // neighbour. 2600 would give 52, but only 50 coin widgets exist.
  const Case cases[] = {{0, 0}, {525, 10}, {575, 12}, {1000, 20}, {2600, 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.money);
    panel_->ShowMoney(c.money, false);
    EXPECT_EQ(VisibleCoins(), c.coins);
  }
  EXPECT_EQ(TKalioInfoControl::FilledCoins(525, 20, 1000), 10);
  EXPECT_EQ(TKalioInfoControl::FilledCoins(575, 20, 1000), 12);
  // No expert money: one as divisor.
  EXPECT_EQ(TKalioInfoControl::FilledCoins(3, 20, 0), 60);
}

TEST_F(PanelTest, PassingBothMarksAtOnceSoundsTheGoalFirstAndDropsItsEffect) {
  // 1200 crosses both the goal (500) and the expert mark (1000) in one call. Afterwards only the
  // expert effect remains in the group.
  panel_->ShowMoney(1200, true);
  const std::vector<std::string> played = Played();
  const std::vector<std::string> expected = {"sound_target", "sound_expert"};
  EXPECT_EQ(played, expected);
  EXPECT_FALSE(Effects()->GetChild("goal_money_reached"));
  EXPECT_TRUE(Effects()->GetChild("expert_money_reached"));
  EXPECT_TRUE(panel_->GetChild("Goal")->IsVisible());
  EXPECT_TRUE(panel_->GetChild("Expert")->IsVisible());
  // The same money again, even above both marks: nothing more.
  panel_->ShowMoney(1200, true);
  EXPECT_EQ(Played().size(), 2u);
}

TEST_F(PanelTest, MarksSoundOneByOneAsTheMoneyGrows) {
  // 499 is one short of the goal of 500, so no sound plays and the Goal mark stays hidden; 500
  // itself counts as reached.
  panel_->ShowMoney(499, true);
  EXPECT_TRUE(Played().empty());
  EXPECT_FALSE(panel_->GetChild("Goal")->IsVisible());
  panel_->ShowMoney(500, true);
  EXPECT_EQ(Played(), std::vector<std::string>{"sound_target"});
  EXPECT_TRUE(Effects()->GetChild("goal_money_reached"));
  // 999 stays below the expert mark, so only the call with 1000 adds the expert sound.
  panel_->ShowMoney(999, true);
  panel_->ShowMoney(1000, true);
  EXPECT_EQ(Played(), (std::vector<std::string>{"sound_target", "sound_expert"}));
  // A new day hides the marks again.
  panel_->SetLevelDef(level_);
  EXPECT_FALSE(panel_->GetChild("Goal")->IsVisible());
}

TEST_F(PanelTest, TheClockTurnsFrom90TowardsMinus90) {
  struct Case {
    int secondsLeft;
    int angle;
    int passed;
  };
  // 100 s in all: b = (100 - max(1, s)) * 180 div 100.
  const Case cases[] = {{100, 90, 0}, {50, 0, 90}, {1, -88, 178}, {0, -88, 178}};
  // Worked example: at s = 50, b = 50 * 180 / 100 = 90, so the hand shows 90 - 90 = 0 and
  // passed_clock shows 90. At s = 1, b = 178 (178.2 truncated), giving an angle of -88. s = 0 is
  // raised to 1 and gives the same result.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.secondsLeft);
    panel_->SetPropertyValue("time", Value(c.secondsLeft));
    EXPECT_EQ(Widget("GS_Panel", "clock/clock_hand")->GetPropertyValue("angle").AsInt(0), c.angle);
    EXPECT_EQ(Widget("GS_Panel", "clock/passed_clock")->GetPropertyValue("startangle").AsInt(0), c.passed);
  }
  // When time runs out the hand jumps to the XML's endangle of -180, past the -88 the countdown
  // reaches, and the closed sprite is shown.
  panel_->ShowTimeOver();
  EXPECT_EQ(Widget("GS_Panel", "clock/clock_hand")->GetPropertyValue("angle").AsInt(0), -180);
  EXPECT_TRUE(Widget("GS_Panel", "clock/closed")->IsVisible());
}

TEST(EfficiencyTest, TheCountRisesToAPeakAndSettlesOnTheEfficiency) {
  using Eff = TKalioStateScenarioStatisticsEfficiency;
  struct Case {
    int good, normal, bad;
    int e, p;
  };
  // An empty day scores 50, only bad clients score 0 and only good ones 100. The peak is above the
  // efficiency except at 100, where the peak is 94.
  const Case cases[] = {
      {2, 1, 0, 83, 91}, {0, 0, 0, 50, 75}, {0, 0, 3, 0, 50}, {4, 0, 0, 100, 94}, {1, 0, 1, 50, 75}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.good) + "/" + std::to_string(c.normal) + "/" + std::to_string(c.bad));
    EXPECT_EQ(Eff::Efficiency(c.good, c.normal, c.bad), c.e);
    EXPECT_EQ(Eff::Peak(c.e), c.p);
  }
  // Over 900 ms: the peak at two thirds, the efficiency at the end.
  EXPECT_EQ(Eff::ShownAt(0, 900, 83, 91), 0);
  // 300 ms is half of the 600 ms rise, so the count is half of the 91 peak: 45.5, shown as 45. The
  // last 300 ms bring it down from 91 to 83.
  EXPECT_EQ(Eff::ShownAt(300, 900, 83, 91), 45);
  EXPECT_EQ(Eff::ShownAt(600, 900, 83, 91), 91);
  EXPECT_EQ(Eff::ShownAt(900, 900, 83, 91), 83);
}

TEST_F(PanelTest, TheStatisticsScreenCountsABonusDayAndClosesWithTheWidgetClicked) {
  // Money of 400 plus tips of 150 makes the 550 total expected below. That is above the goal of
  // 500 and below the expert mark of 1000.
  Ref<TParamCollection> results = NewParamCollection();
  results->SetParam("level_money", Value(400));
  results->SetParam("level_tips", Value(150));
  results->SetParam("goal_money", Value(500));
  results->SetParam("expert_money", Value(1000));
  results->SetParam("is_bonus_level", Value(true));
  Ref<TParamCollection> games = NewParamCollection();
  // Mini-game results keyed per game type. The efficiency of 83 checked later equals Efficiency(2,
  // 1, 0) from the test above.
  games->SetParam("mg_lips_2", Value(2));
  games->SetParam("mg_lips_1", Value(1));
  results->SetParam("mg_results", Value(Ref<TAbstractObject>(games.get())));
  results->SetParam("mg_types", Value("lips"));
  // GS_Panel is hidden and one frame is run, so it is off the stack before GS_Stats opens.
  game_->HideScreen(Screen("GS_Panel"), nullptr);
  Frames(1);
  ASSERT_TRUE(game_->ShowScreen("GS_Stats", results.get()));
  // A bonus day: the mini-games instead of the combos; one column for
  // the one game played, with the picture the data gives "lips".
  EXPECT_FALSE(Widget("GS_Stats", "combos")->IsVisible());
  EXPECT_TRUE(Widget("GS_Stats", "minigames")->IsVisible());
  EXPECT_TRUE(Widget("GS_Stats", "minigames/stat_column0")->IsVisible());
  // The 4 is the \lips=4 value in the stat_scenario_eff factory's extraparams.
  EXPECT_EQ(Widget("GS_Stats", "minigames/stat_column0")->GetPropertyValue("state").AsInt(0), 4);
  EXPECT_FALSE(Widget("GS_Stats", "minigames/stat_column2")->IsVisible());
  // Met the goal, below the expert money: the map button stays hidden,
  // a replay is offered.
  EXPECT_FALSE(Widget("GS_Stats", "button_map")->IsVisible());
  EXPECT_TRUE(Widget("GS_Stats", "button_restart")->IsVisible());
  EXPECT_EQ(Widget("GS_Stats", "level_total_money")->GetPropertyValue("text").AsString(), "550");
  // level_total_money starts with visible=no. After 60 frames the sequence has revealed it and the
  // efficiency count has settled.
  Frames(60);
  EXPECT_TRUE(Widget("GS_Stats", "level_total_money")->IsVisible());
  EXPECT_EQ(Widget("GS_Stats", "efficiency")->GetPropertyValue("Eff").AsInt(0), 83);
  Frames(10);
  Ref<IWidget> next = Widget("GS_Stats", "button_next");
  // Clicking button_next closes GS_Stats, and the screen below records the close together with the
  // clicked widget's name.
  Click(next);
  Frames(1);
  EXPECT_EQ(Top(), "GS_Below");
  EXPECT_EQ(Below()->closed.back(), "GS_Stats:widgetname=button_next");
}

// A client of the day as the statistics see it: its state and hearts.
class TDayClient : public testing_support::TTestClient {
 public:
  // Returns the hearts field, which each test case sets per client.
  int GetHearts() const override { return hearts; }
  int hearts = 0;
};

// Paid clients are served and counted by their hearts; a client whose
// patience ran out (state 3) was not served; any other left the salon
// lost, except on a bonus day, where every unpaid client counts as not
// served.
TEST_F(PanelTest, TheStatisticsCountTheDaysClientsOneByOne) {
  struct Case {
    bool bonus;
    int served, lost, notServed, skills;
  };
  // Of the four clients, the two in state 2 (3 and 5 hearts) are served, giving skills of 3 + 5 =
  // 8. State 3 is not served. State 6 is lost on a normal day but counts as not served on a bonus
  // day.
  const Case cases[] = {{false, 2, 1, 1, 8}, {true, 2, 0, 2, 8}};
  game_->HideScreen(Screen("GS_Panel"), nullptr);
  Frames(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bonus ? "bonus day" : "normal day");
    Ref<IClientCollection> clients = NewClientCollection();
    const std::pair<int, int> day[] = {{2, 3}, {3, 0}, {6, 0}, {2, 5}};  // state, hearts
    int n = 0;
    for (const auto& [state, hearts] : day) {
      Ref<TDayClient> client = CreateWithParams<TDayClient>();
      client->SetName("client" + std::to_string(n++));
      client->state = state;
      client->hearts = hearts;
      clients->AddClient(Ref<IClient>(client.get()));
    }
    Ref<TParamCollection> results = NewParamCollection();
    results->SetParam("level_money", Value(300));
    results->SetParam("goal_money", Value(200));
    results->SetParam("expert_money", Value(1000));
    results->SetParam("is_bonus_level", Value(c.bonus));
    results->SetParam("clients", Value(Ref<TAbstractObject>(clients.get())));
    ASSERT_TRUE(game_->ShowScreen("GS_Stats", results.get()));
    auto* sequence = dynamic_cast<TKalioStateScenarioStatistics*>(Widget("GS_Stats", "stat_scenario").get());
    ASSERT_TRUE(sequence);
    // One client every 100 ms once the sums have appeared.
    Frames(12);
    // After 12 frames, not all four clients have been counted yet.
    EXPECT_LT(sequence->Served() + sequence->Lost() + sequence->NotServed(), 4);
    Frames(40);
    EXPECT_EQ(sequence->Served(), c.served);
    EXPECT_EQ(sequence->Lost(), c.lost);
    EXPECT_EQ(sequence->NotServed(), c.notServed);
    EXPECT_EQ(sequence->SkillPoints(), c.skills);
    // Only served clients count: one has 3 hearts and one has 5. The two unpaid clients with 0
    // hearts are not included.
    EXPECT_EQ(sequence->ServedWithHearts(3), 1);
    EXPECT_EQ(sequence->ServedWithHearts(5), 1);
    EXPECT_EQ(sequence->ServedWithHearts(0), 0);
    // Hiding GS_Stats lets the next case open a new statistics screen with its own clients.
    game_->HideScreen(Screen("GS_Stats"), nullptr);
    Frames(1);
  }
}

}  // namespace
}  // namespace kalio::screens_testing
