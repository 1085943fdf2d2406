#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "screens_fixture.h"

namespace kalio::screens_testing {
namespace {

class MapScreenTest : public ScreensTest {
 protected:
  // The player stands on level 3 with 500 earned; level 1's best is 800
  // (its expert money is 1000).
  void SetUp() override {
    ScreensTest::SetUp();
    SetProfile("Level", Value(3));
    SetProfile("money", Value(500));
    SetProfile("earnings", Value(500));
    SetProfile("total_level_money1", Value(800));
    SetProfile("level_money1", Value(800));
    ASSERT_TRUE(Show("GS_Map"));
    Frames(2);
  }
  // The map shown anew, as it reads the profile when it opens.
  bool ReopenMap() {
    game_->HideScreen(Map(), nullptr);
    Frames(2);
    return Show("GS_Map");
  }
  // The level screen closes with a day's results.
  void LevelCloses(int level, bool completed, bool replay, int total, const std::string& widget = "") {
    Ref<TParamCollection> results = NewParamCollection();
    results->SetParam("Level", Value(level));
    results->SetParam("level", Value(level));
    results->SetParam("Replay", Value(replay ? "yes" : "no"));
    results->SetParam("level_completed", Value(completed ? "yes" : "no"));
    results->SetParam("total_level_money", Value(total));
    results->SetParam("level_money", Value(total));
    results->SetParam("clients", Value(7));
    results->SetParam("died_clients", Value(1));
    results->SetParam("out_clients", Value(2));
    results->SetParam("widgetname", Value(widget));
    // Through the screen stack when the level screen is up.
    if (Top() == "GS_Game")
      game_->HideScreen(Level(), results.get());
    else
      Map()->OnChildClosed("GS_Game", results.get());
  }
  int LevelWidgetState(int level) {
    return static_cast<int>(Widget("GS_Map", "map/levels/button_level" + std::to_string(level))
                                ->GetPropertyValue("state")
                                .AsInt(-9));
  }
};

TEST_F(MapScreenTest, LevelStatesFollowTheCurrentLevelAndTheExpertMoney) {
  EXPECT_EQ(Map()->GetCurrentLevel(), 3);
  // Level 1 is done below its expert money, level 2 (no best: 0 against
  // 500) likewise, 3 is to play.
  EXPECT_EQ(LevelWidgetState(1), TKalioGameScreenMap::kLevelDone);
  EXPECT_EQ(LevelWidgetState(2), TKalioGameScreenMap::kLevelDone);
  EXPECT_EQ(LevelWidgetState(3), TKalioGameScreenMap::kLevelToPlay);
  SetProfile("level_money2", Value(500));
  SetProfile("Level", Value(2));
  ASSERT_TRUE(ReopenMap());
  EXPECT_EQ(LevelWidgetState(1), TKalioGameScreenMap::kLevelDone);
  EXPECT_EQ(LevelWidgetState(2), TKalioGameScreenMap::kLevelToPlay);
  EXPECT_EQ(LevelWidgetState(3), TKalioGameScreenMap::kLevelLocked);
  // The figure stands on the level to play.
  EXPECT_EQ(Widget("GS_Map", "map/personage")->GetAnchorLeft(), 300);
  // Level 2's best reaching its expert money (500) once it is done.
  SetProfile("Level", Value(3));
  ASSERT_TRUE(ReopenMap());
  EXPECT_EQ(LevelWidgetState(1), TKalioGameScreenMap::kLevelDone);
  EXPECT_EQ(LevelWidgetState(2), TKalioGameScreenMap::kLevelExpert);
  EXPECT_EQ(LevelWidgetState(3), TKalioGameScreenMap::kLevelToPlay);
}

// What the player sees of the days: each shows the look of its state (the
// state reaches the look through the day's alias and reads back through
// it), and the glow and the pin stand on the day to play; with no day to
// play on the map neither marks a day.
TEST_F(MapScreenTest, EachDayShowsItsStateAndTheMarkersStandOnTheDayToPlay) {
  using M = TKalioGameScreenMap;
  struct Case {
    int level;
    int best1;       // the stored best of day 1 (its expert money is 1000)
    int states[3];   // of days 1 to 3
    int markedLeft;  // the marked day's left, -1 for none
  };
  const Case cases[] = {
      {1, 0, {M::kLevelToPlay, M::kLevelLocked, M::kLevelLocked}, 100},
      {2, 1000, {M::kLevelExpert, M::kLevelToPlay, M::kLevelLocked}, 300},
      {3, 800, {M::kLevelDone, M::kLevelDone, M::kLevelToPlay}, 500},
      // Day 3 asks for no expert money: any best reaches it.
      {4, 1200, {M::kLevelExpert, M::kLevelDone, M::kLevelExpert}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    SetProfile("Level", Value(c.level));
    SetProfile("level_money1", Value(c.best1));
    ASSERT_TRUE(ReopenMap());
    for (int day = 1; day <= 3; ++day) {
      SCOPED_TRACE("day " + std::to_string(day));
      EXPECT_EQ(LevelWidgetState(day), c.states[day - 1]);
      Ref<IWidget> look = Widget("GS_Map", "map/levels/button_level" + std::to_string(day) + "/look");
      for (int s = 0; s < 4; ++s)
        EXPECT_EQ(look->GetChild("s" + std::to_string(s))->IsVisible(), s == c.states[day - 1])
            << "look " << s;
    }
    Ref<IWidget> glow = Widget("GS_Map", "map/PS_current_level");
    Ref<IWidget> pin = Widget("GS_Map", "map/personage");
    EXPECT_EQ(glow->IsVisible(), c.markedLeft >= 0);
    if (c.markedLeft >= 0) {
      EXPECT_EQ(glow->GetAnchorLeft(), c.markedLeft);
      EXPECT_EQ(glow->GetAnchorTop(), 400);
      EXPECT_EQ(pin->GetAnchorLeft(), c.markedLeft);
      EXPECT_EQ(pin->GetAnchorTop(), 400);
    } else {
      // Past the last day on the map the figure goes to its final place.
      EXPECT_EQ(pin->GetAnchorLeft(), 1000);
      EXPECT_EQ(pin->GetAnchorTop(), 500);
    }
  }
}

// What a day's result does to the profile: only a better total pays, and
// only by what it adds; the expert point comes once, when the stored best
// crosses the expert money; only a first completion moves the level on.
TEST_F(MapScreenTest, ResultsGoIntoTheProfileByTheImprovementOnly) {
  struct Case {
    const char* what;
    int level;
    bool completed, replay;
    int total;
    int money, earnings, expertPoints, currentLevel, best;
  };
  const Case cases[] = {
      {"a worse replay", 1, true, true, 600, 500, 500, 0, 3, 800},
      {"a better replay pays the difference", 1, true, true, 900, 600, 600, 0, 3, 900},
      {"a replay that crosses the expert money", 1, true, true, 1200, 900, 900, 1, 3, 1200},
      {"crossing again from above earns nothing", 1, true, true, 1300, 1000, 1000, 1, 3, 1300},
      {"a failed day", 3, false, false, 300, 1000, 1000, 1, 3, 0},
      {"the current level completed", 3, true, false, 700, 1700, 1700, 1, 4, 700},
      {"a failed replay", 1, false, true, 5000, 1700, 1700, 1, 4, 1300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LevelCloses(c.level, c.completed, c.replay, c.total);
    Frames(1);
    // What the next run of the game reads back.
    Reload();
    EXPECT_EQ(ProfileInt("money"), c.money);
    EXPECT_EQ(ProfileInt("earnings"), c.earnings);
    EXPECT_EQ(ProfileInt("expert_points"), c.expertPoints);
    EXPECT_EQ(ProfileInt("total_expert_points"), c.expertPoints);
    EXPECT_EQ(ProfileInt("Level"), c.currentLevel);
    EXPECT_EQ(ProfileInt("total_level_money" + std::to_string(c.level)), c.best);
  }
  EXPECT_EQ(ProfileInt("clients3"), 7);
  EXPECT_EQ(ProfileInt("died_clients3"), 1);
  EXPECT_EQ(ProfileInt("out_clients3"), 2);
}

TEST_F(MapScreenTest, RestartingAFailedFirstPlayIsNoReplay) {
  testing_support::LogCapture log;
  LevelCloses(3, false, false, 100, "button_restart");
  ASSERT_EQ(Top(), "GS_Game");
  EXPECT_FALSE(Level()->IsReplay());
  EXPECT_EQ(Level()->GetLevel(), 3);
  EXPECT_EQ(ProfileInt("Level"), 3);
}

TEST_F(MapScreenTest, RestartingACompletedDayReplaysIt) {
  LevelCloses(3, true, false, 100, "button_restart");
  ASSERT_EQ(Top(), "GS_Game");
  EXPECT_TRUE(Level()->IsReplay());
  EXPECT_EQ(ProfileInt("Level"), 4);
}

TEST_F(MapScreenTest, LevelsFrom73NeverOpenALevelScreen) {
  struct Case {
    int level;
    bool replay;
    const char* opened;
  };
  const Case cases[] = {
      {73, false, "GS_FinalHistory"}, {73, false, "GS_SelectLevel"}, {74, true, "GS_SelectLevel"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    Map()->StartLevel(c.level, c.replay);
    EXPECT_EQ(Top(), c.opened);
    game_->HideScreen(game_->TopScreen(), nullptr);
    Frames(1);
    ASSERT_EQ(Top(), "GS_Map");
  }
  EXPECT_EQ(ProfileParams()->GetParamValue("show_final_history", Value("")).AsString(), "yes");
}

TEST_F(MapScreenTest, AWideScreenShowsTheWholeMapWithoutScrollButtons) {
  struct Case {
    int shift;
    int scroll;
    double left;
    bool leftButton, rightButton;
  };
  // The map is 340 px wider than the game area: from 0 (its left end
  // shown) to -340; a screen 200 px wider on each side fits it all.
  const Case cases[] = {{200, 50, -170, false, false}, {170, -50, -170, false, false},
                        {0, 500, 0, false, true},      {0, -50, -50, true, true},
                        {0, -500, -340, true, false},  {100, -500, -240, true, false}};
  IWidget* map = Widget("GS_Map", "map").get();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.shift) + " " + std::to_string(c.scroll));
    game_->SetParam("ShiftLeft", Value(c.shift));
    Map()->Scroll(c.scroll, false);
    EXPECT_EQ(map->GetAnchorLeft(), c.left);
    EXPECT_EQ(Widget("GS_Map", "button_left")->IsVisible(), c.leftButton);
    EXPECT_EQ(Widget("GS_Map", "button_right")->IsVisible(), c.rightButton);
  }
}

TEST_F(MapScreenTest, TheArrowKeysScrollByFifty) {
  game_->SetParam("ShiftLeft", Value(0));
  Map()->Scroll(-500, false);
  IWidget* map = Widget("GS_Map", "map").get();
  Key(kMsgKeyDown, TKalioGameScreenMap::kKeyLeft);
  EXPECT_EQ(map->GetAnchorLeft(), -290);
  Key(kMsgKeyDown, TKalioGameScreenMap::kKeyRight);
  EXPECT_EQ(map->GetAnchorLeft(), -340);
}

TEST_F(MapScreenTest, Resting100MsOnAScrollButtonDoesNotScrollThenOnePixelAnUpdate) {
  game_->SetParam("ShiftLeft", Value(0));
  Frames(1);
  Map()->Scroll(-100, false);
  IWidget* map = Widget("GS_Map", "map").get();
  const double start = map->GetAnchorLeft();
  const TRect r = Widget("GS_Map", "button_left")->GetRect();
  engine_->cursor = TPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  Frames(5);  // 100 ms
  EXPECT_EQ(map->GetAnchorLeft(), start);
  Frames(1);
  EXPECT_EQ(map->GetAnchorLeft(), start + 1);
  Frames(3);
  EXPECT_EQ(map->GetAnchorLeft(), start + 4);
  // Away from the button the count starts again.
  engine_->cursor = TPoint{600, 600};
  Frames(1);
  engine_->cursor = TPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  Frames(5);
  EXPECT_EQ(map->GetAnchorLeft(), start + 4);
}

TEST_F(MapScreenTest, AReplayChosenOnTheMapShowsTheIncomesAfterwards) {
  Ref<TParamCollection> answer = NewParamCollection();
  answer->SetParam("Button", Value("button_replay"));
  answer->SetParam("Level", Value(1));
  Map()->OnChildClosed("GS_Replay", answer.get());
  ASSERT_EQ(Top(), "GS_Game");
  EXPECT_TRUE(Level()->IsReplay());
  LevelCloses(1, true, true, 950);
  EXPECT_EQ(Top(), "GS_ReplayUpdate");
  const IParamCollection* shown = Screen("GS_ReplayUpdate")->ShowParams();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->GetParamValue("prev_income", Value(0)).AsInt(0), 800);
  EXPECT_EQ(shown->GetParamValue("new_income", Value(0)).AsInt(0), 950);
}

// After a completed day: the hall when the expert point was earned now or
// the player has not seen the hall yet; the map, or at once the next day
// when its reference does not ask for the map.
TEST_F(MapScreenTest, ACompletedDayLeadsToTheHallTheMapOrTheNextDay) {
  struct Case {
    const char* what;
    const char* sawHall;
    int level;
    bool replay;
    int total;
    std::vector<std::string> above;  // the screens over the map, bottom first
  };
  const Case cases[] = {
      {"a day done", "yes", 3, false, 100, {}},
      {"a day done, the hall not seen yet", "no", 3, false, 100, {"GS_MyHall"}},
      {"the expert point earned now", "yes", 1, true, 1200, {"GS_MyHall"}},
      {"a next day that does not ask for the map", "yes", 7, false, 100, {"GS_Game", "GS_Shop"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetProfile("ShowingMyHall", Value(c.sawHall));
    SetProfile("Level", Value(c.level));
    game_->HideScreen(Map(), nullptr);
    Frames(1);
    ASSERT_TRUE(Show("GS_Map"));
    LevelCloses(c.level, true, c.replay, c.total);
    Frames(1);
    std::vector<std::string> stack = Stack();
    const auto map = std::find(stack.begin(), stack.end(), "GS_Map");
    ASSERT_NE(map, stack.end());
    EXPECT_EQ(std::vector<std::string>(map + 1, stack.end()), c.above);
    while (Top() != "GS_Map") game_->HideScreen(game_->TopScreen(), ParamsFromString("\\level=0").get());
    Frames(1);
  }
}

TEST_F(MapScreenTest, TheStoryBeginsOnceOnTheFirstVisitAndStartsTheFirstDay) {
  game_->HideScreen(Map(), nullptr);
  Frames(1);
  SetProfile("showing_comics_intro", Value("no"));
  SetProfile("Level", Value(3));
  ASSERT_TRUE(Show("GS_Map"));
  Frames(2);
  ASSERT_EQ(Top(), "GS_ComicsIntro");
  game_->HideScreen(game_->TopScreen(), nullptr);
  Frames(1);
  // Its end starts the level to play (3: a bonus day, no shop).
  EXPECT_EQ(Top(), "GS_Game");
  EXPECT_EQ(Level()->GetLevel(), 3);
  Reload();
  EXPECT_EQ(ProfileParams()->GetParamValue("showing_comics_intro", Value("")).AsString(), "yes");
}

TEST_F(MapScreenTest, TheNewSalonScreenShowsTheNamedSalonOnly) {
  ASSERT_TRUE(Show("GS_NewSalon", "\\SalonName=boutique"));
  EXPECT_FALSE(Widget("GS_NewSalon", "salons/spa")->IsVisible());
  EXPECT_TRUE(Widget("GS_NewSalon", "salons/boutique")->IsVisible());
  EXPECT_FALSE(Widget("GS_NewSalon", "salons/atelier")->IsVisible());
}

}  // namespace
}  // namespace kalio::screens_testing
