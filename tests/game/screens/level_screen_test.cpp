/*
 * Tests how the level screen GS_Game starts a day and reacts to the screens it opens: the shop,
 * story events, the mini-menu, the final comics, loss of focus and hints. Each test opens a level
 * with OpenLevel, closes whatever is on top with CloseTop, and checks the top of the screen stack.
 * It also checks the parameters a screen was shown with and the close records kept by the screen
 * below. Own writes a bought item into the current profile's data storage, which the story-event
 * rules read. A derived fixture leaves out the shop and statistics screens to check that the level
 * starts and returns without them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "framework/hier_storage.h"
#include "game/defs/groups_storage.h"
#include "screens_fixture.h"

namespace kalio::screens_testing {
namespace {

class LevelScreenTest : public ScreensTest {
 protected:
  // Shows GS_Game with \Level=N, plus \Replay=yes for a replay. A failed ASSERT returns only from
  // this helper, not from the calling test.
  void OpenLevel(int level, bool replay = false) {
    ASSERT_TRUE(Show("GS_Game", "\\Level=" + std::to_string(level) + (replay ? "\\Replay=yes" : "")));
  }
  void CloseTop(const std::string& params = "") {
    // An empty string hides the screen with no parameters; any other string is parsed into the
    // close parameters. The extra frame lets the hide take effect before Top() is read.
    game_->HideScreen(game_->TopScreen(), params.empty() ? nullptr : ParamsFromString(params).get());
    Frames(1);
  }
  // The player's bought items as the shop stores them.
  void Own(const std::string& category, const std::string& group, const std::string& item) {
    // The XML written holds only this one item, so each call replaces the profile's bought items
    // with it alone.
    Ref<TGroupsStorage> bought = CreateWithParams<TGroupsStorage>();
    Ref<TParamCollection> params = NewParamCollection();
    params->SetParam("name", Value(item));
    params->SetParam("upgrade_level", Value(1));
    bought->AddItem(category, group, params.get());
    Ref<IHierStorageRoot> root = CreateRootStorage("user_storage");
    SaveObject(bought.get(), root->Root().get());
    Profiles()->GetCurrent()->SetDataStorage(root->GetXmlText());
  }
};

TEST_F(LevelScreenTest, TheShopComesFirstFromLevelTwoButNotOnBonusOrHiddenObjectDays) {
  struct Case {
    int level;
    bool shop;
  };
  // 3 is a bonus day, 4 a hidden-object day.
  const Case cases[] = {{1, false}, {2, true}, {3, false}, {4, false}, {72, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    testing_support::LogCapture log;
    OpenLevel(c.level);
    if (c.shop) {
      EXPECT_EQ(Top(), "GS_Shop");
      EXPECT_EQ(Screen("GS_Shop")->ShowParams()->GetParamValue("level", Value(0)).AsInt(0), c.level);
      // While the shop is on top the level has not started yet. It starts exactly once, when the
      // shop closes.
      EXPECT_EQ(Starts(log, c.level), 0);
      CloseTop();
    }
    EXPECT_EQ(Top(), "GS_Game");
    EXPECT_EQ(Starts(log, c.level), 1);
    CloseTop();
  }
}

TEST_F(LevelScreenTest, AStoryEventOpensWhenItsItemIsOwnedOrItNeedsNone) {
  struct Case {
    const char* what;
    int level;
    bool bath;
    bool story;
  };
  const Case cases[] = {{"event 4 without the bath", 5, false, false},
                        {"event 4 with the bath", 5, true, true},
                        {"event 5", 6, false, true},
                        {"event 0", 7, true, false},
                        {"no event", 2, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Owning bath "1" makes event 4 appear on level 5, while owning bath "2" does not.
    Own("station_types", "bath", c.bath ? "1" : "2");
    OpenLevel(c.level);
    CloseTop();  // the shop
    if (c.story) {
      ASSERT_EQ(Top(), "GS_HistoryEvent");
      const IParamCollection* shown = Screen("GS_HistoryEvent")->ShowParams();
      EXPECT_EQ(shown->GetParamValue("Level", Value(0)).AsInt(0), c.level);
      EXPECT_EQ(shown->GetParamValue("history_event", Value(0)).AsInt(0), c.level == 5 ? 4 : 5);
      CloseTop();
    }
    EXPECT_EQ(Top(), "GS_Game");
    CloseTop();
  }
  // The workers' events look in their own category.
  Own("workers", "warm_up", "0");
  // The storage now holds only the workers item. With it, event check 3 passes and check 6 fails.
  // With empty storage, check 9 fails and check 12 passes.
  EXPECT_TRUE(TKalioGameScreenGame::HistoryEventApplies(3, Profiles()->GetCurrent()->GetDataStorage()));
  EXPECT_FALSE(TKalioGameScreenGame::HistoryEventApplies(6, Profiles()->GetCurrent()->GetDataStorage()));
  EXPECT_FALSE(TKalioGameScreenGame::HistoryEventApplies(9, ""));
  EXPECT_TRUE(TKalioGameScreenGame::HistoryEventApplies(12, ""));
}

TEST_F(LevelScreenTest, TheMenusRestartRestartsAtOnceWithoutAQuestionScreen) {
  testing_support::LogCapture log;
  OpenLevel(3);
  ASSERT_EQ(Starts(log, 3), 1);
  // The mini-menu's restart button counts as a second start of level 3 straight away, with GS_Game
  // still on top.
  Level()->OnChildClosed("GS_MiniMenu", ParamsFromString("\\Button=button_restart").get());
  EXPECT_EQ(Starts(log, 3), 2);
  EXPECT_EQ(Top(), "GS_Game");
  // The main menu button asks first.
  Level()->OnChildClosed("GS_MiniMenu", ParamsFromString("\\Button=button_main_menu").get());
  EXPECT_EQ(Top(), "GS_QueryMainMenu");
  // Answering yes closes GS_Game with no parameters, which is recorded as "GS_Game:-".
  CloseTop("\\Button=button_yes");
  EXPECT_EQ(Top(), "GS_Below");
  EXPECT_EQ(Below()->closed.back(), "GS_Game:-");
}

TEST_F(LevelScreenTest, TheLastDayShowsTheFinalComicsOncePerPlayer) {
  struct Case {
    const char* what;
    bool replay;
    bool comics;
  };
  // The cases run in order on one profile. The first shows the comics and sets
  // showing_comics_final, which prevents the second; a replay does not show them.
  const Case cases[] = {{"first time", false, true}, {"second time", false, false}, {"replay", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpenLevel(72, c.replay);
    CloseTop();  // the shop
    ASSERT_EQ(Top(), "GS_Game");
    // Closing the statistics with button_next ends day 72.
    Level()->OnChildClosed("GS_Statistics", ParamsFromString("\\widgetname=button_next").get());
    if (c.comics) {
      ASSERT_EQ(Top(), "GS_ComicsFinal");
      CloseTop();
    }
    EXPECT_EQ(Top(), "GS_Below");
    const std::string closed = Below()->closed.back();
    // In every case the close record carries the level, the replay flag and the button that ended
    // the day.
    EXPECT_NE(closed.find("GS_Game:Level=72,Replay=" + std::string(c.replay ? "yes" : "no")),
              std::string::npos)
        << closed;
    EXPECT_NE(closed.find("widgetname=button_next"), std::string::npos) << closed;
  }
  EXPECT_EQ(ProfileParams()->GetParamValue("showing_comics_final", Value("")).AsString(), "yes");
}

TEST_F(LevelScreenTest, LosingTheFocusPausesIntoTheMenuOnlyWhenTheLevelIsOnTop) {
  OpenLevel(3);
  Frames(1);
  // GS_Game is on top, so losing focus opens the mini-menu over it.
  game_->FocusChanged(false);
  EXPECT_EQ(Top(), "GS_MiniMenu");
  CloseTop("\\Button=button_unpause");
  EXPECT_EQ(Top(), "GS_Game");
  // A question over the level: nothing more opens.
  ASSERT_TRUE(Show("GS_QueryMainMenu"));
  game_->FocusChanged(false);
  EXPECT_EQ(Top(), "GS_QueryMainMenu");
  const std::vector<std::string> stack = Stack();
  EXPECT_EQ(std::count(stack.begin(), stack.end(), "GS_MiniMenu"), 0);
}

TEST_F(LevelScreenTest, HintsShowByTheirRules) {
  OpenLevel(3);
  // Sends a hint event for the named hint at (40, 60). The level writes show_hint back into the
  // same parameters; if it is absent, the result is false.
  auto ask = [&](const std::string& hint) {
    Ref<IParamCollection> params = ParamsFromString("\\hint=" + hint + "\\hint_left=40\\hint_top=60");
    Level()->OnEvent(nullptr, ILevelBoard::kEventHint, params.get());
    return params->GetParamValue("show_hint", Value(false)).AsBool(false);
  };
  struct Case {
    const char* hint;
    bool shown;
  };
  // "hint_once" once per player, "hint_late" from level 10, a hint without
  // a state and an unknown one never.
  const Case cases[] = {{"hint_once", true},    {"hint_once", false}, {"hint_always", true},
                        {"hint_always", true},  {"hint_late", false}, {"hint_nostate", false},
                        {"hint_unknown", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hint);
    EXPECT_EQ(ask(c.hint), c.shown);
  }
  // The last hint shown is still open: the hints widget sits at the requested left of 40 and the
  // gameboard stays paused until CloseHint.
  IWidget* hints = Widget("GS_Game", "hints").get();
  EXPECT_TRUE(hints->IsVisible());
  EXPECT_EQ(hints->GetAnchorLeft(), 40);
  EXPECT_EQ(hints->GetPropertyValue("state").AsInt(0), 1);
  EXPECT_TRUE(Widget("GS_Game", "gameboard")->IsPaused());
  Level()->CloseHint();
  EXPECT_FALSE(hints->IsVisible());
  EXPECT_FALSE(Widget("GS_Game", "gameboard")->IsPaused());
  // Listed for the player, so another level does not show it either; and
  // a player who does not want hints gets none.
  EXPECT_EQ(ProfileParams()->GetParamValue("showing_hints", Value("")).AsString(), "hint_once/");
  // With the game's ShowHints set to no, even hint_always is refused.
  game_->SetParam("ShowHints", Value("no"));
  EXPECT_FALSE(ask("hint_always"));
}

// A game whose definition lacks the shop and the statistics screen: the day
// neither waits for the shop nor for results that cannot be shown.
class LevelScreenWithoutShopTest : public LevelScreenTest {
 protected:
  // Leaves the shop and statistics screens out of the game definition.
  std::set<std::string> OmittedScreens() override { return {"GS_Shop", "GS_Statistics"}; }
};

TEST_F(LevelScreenWithoutShopTest, TheDayStartsAtOnceAndItsResultsGoBackAtOnce) {
  testing_support::LogCapture log;
  OpenLevel(2);
  EXPECT_EQ(Top(), "GS_Game");
  EXPECT_EQ(Starts(log, 2), 1);
  auto logged = [&](const std::string& text) {
    return std::any_of(log.messages.begin(), log.messages.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
  };
  EXPECT_TRUE(logged("GS_Shop cannot be shown; the level starts at once"));
  auto results = ParamsFromString("\\level=2\\level_money=300");
  // With no statistics screen, finishing the day closes GS_Game straight back to GS_Below.
  Level()->OnEvent(nullptr, ILevelBoard::kEventLevelFinished, results.get());
  Frames(1);
  EXPECT_EQ(Top(), "GS_Below");
  EXPECT_TRUE(logged("GS_Statistics cannot be shown; the results go back at once"));
}

}  // namespace
}  // namespace kalio::screens_testing
