/*
 * Drives the level board through clicks and direct calls to check how input, seat exchanges and
 * hints behave. Each test plays the level written in SetUp unless it writes its own first, opens
 * the salon when it needs clients, and reads the outcome from the board's state, counters and
 * interaction mode and from the sounds and hints the test screen records. Plays of
 * "sound_add_station" stand as the sign that the worker was sent to a station.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/board/level_fixture.h"

namespace kalio {
namespace {

using level_testing::LevelTest;
using Board = TGameBoardControlGame;

class LevelInputTest : public LevelTest {
 protected:
  // The base setup runs first, then the level file is written before any test calls StartLevel.
  void SetUp() override {
    LevelTest::SetUp();
    // Two clients, the second 3 s after the first; nobody else today.
    WriteLevel(1, {}, {{"rate_normal", "3000"}, {"rate_full", "3000"}, {"max_clients", "2"}});
  }
};

// The same click on the dresser is tried in the intro, completed and playing states; only the
// playing state plays the sound.
TEST_F(LevelInputTest, ClicksWhileTheDayOpensOrIsWonDoNothing) {
  Board* board = StartLevel();
  Ref<IStation> dresser = Station("dresser1");
  ASSERT_EQ(board->GetGameState(), Board::kStateIntro);
  Click(Middle(dresser));
  EXPECT_EQ(PlayedCount("sound_add_station"), 0);
  OpenSalon();
  board->SetGameState(Board::kStateCompleted);
  Click(Middle(dresser));
  EXPECT_EQ(PlayedCount("sound_add_station"), 0);
  board->SetGameState(Board::kStatePlaying);
  Click(Middle(dresser));
  EXPECT_EQ(PlayedCount("sound_add_station"), 1);
  // Only the left button sends the worker.
  RightClick(Middle(dresser));
  EXPECT_EQ(PlayedCount("sound_add_station"), 1);
}

// Once the dresser is serving, a second left click leaves the sound count unchanged and starts the
// station's speed-up timer instead of queueing another task.
TEST_F(LevelInputTest, AStationAtWorkIsHurriedNotQueued) {
  StartLevel();
  OpenSalon();
  Ref<IClient> client = NextSeatedClient();
  Ref<IStation> dresser = Station("dresser1");
  CarryTo(client, dresser);
  Run(100);
  Click(Middle(dresser));
  ASSERT_TRUE(RunUntil([&] { return dresser->GetState() == IStation::kServing; }, 3000));
  const int queued = PlayedCount("sound_add_station");
  Click(Middle(dresser));
  EXPECT_EQ(PlayedCount("sound_add_station"), queued);
  auto* station = dynamic_cast<TStation*>(dresser.get());
  ASSERT_TRUE(station);
  EXPECT_GT(station->SpeedUpTimer(), 0);
  // The worker's only task is the one it works at.
  EXPECT_EQ(board_->GetMainWorker()->GetTasks()->Count(), 1);
}

// Lifting a seated client and dropping it back on the same seat is a deselect: each round plays
// "sound_deselect", only the third raises the hint, and the deselect count is back at 0
// afterwards.
TEST_F(LevelInputTest, EveryThirdReturnToTheSameSeatShowsTheDeselectHint) {
  Board* board = StartLevel();
  LevelScreen()->showHints = true;
  OpenSalon();
  Ref<IClient> client = NextSeatedClient();
  Ref<IStation> seat = client->GetStation();
  for (int i = 1; i <= 3; ++i) {
    SCOPED_TRACE(i);
    Click(Middle(seat));  // lifted; released over the seat it stays lifted
    EXPECT_EQ(board->GetInteractionMode(), Board::kModeCarrying);
    EXPECT_EQ(client->GetState(), IClient::kCarried);
    Click(Middle(seat));  // put back
    EXPECT_EQ(board->GetInteractionMode(), Board::kModeNormal);
    EXPECT_EQ(client->GetStation(), seat);
    EXPECT_EQ(seat->GetState(), IStation::kClientDone);
    EXPECT_EQ(PlayedCount("sound_deselect"), i);
    EXPECT_EQ(LevelScreen()->hints.size(), i < 3 ? 0u : 1u);
  }
  EXPECT_EQ(LevelScreen()->hints.back(), "hint_deselect");
  EXPECT_EQ(board->GetDeselectCount(), 0);
}

// With services "dress;rest", the dressed first client needs a seat next and waits done at the
// dresser. Carrying the second client onto it swaps the two: the second takes the dresser, the
// first the second's seat, the exchange counter goes from 0 to 1 and nothing stays carried.
TEST_F(LevelInputTest, DroppingOnAFinishedClientThatFitsTheSourceExchangesThem) {
  WriteLevel(1, {},
             {{"rate_normal", "3000"},
              {"rate_full", "3000"},
              {"max_clients", "2"},
              {"service_names0", "dress;rest"}});
  Board* board = StartLevel();
  OpenSalon();
  Ref<IClient> first = NextSeatedClient();
  Ref<IStation> dresser = Station("dresser1");
  CarryTo(first, dresser);
  Run(100);
  ServeAt(dresser);
  // Dressed, the first client wants to rest on a seat: it waits, done, at
  // the dresser.
  ASSERT_EQ(first->GetCurrentService(), "rest");
  ASSERT_EQ(dresser->GetState(), IStation::kClientDone);
  Ref<IClient> second = NextSeatedClient();
  Ref<IStation> seat = second->GetStation();
  EXPECT_EQ(board->GetCounter(Board::kExchangesCounter), 0);
  CarryTo(second, dresser);
  EXPECT_EQ(board->GetCounter(Board::kExchangesCounter), 1);
  EXPECT_EQ(second->GetStation(), dresser);
  EXPECT_EQ(first->GetStation(), seat);
  EXPECT_EQ(board->GetInteractionMode(), Board::kModeNormal);
  EXPECT_FALSE(board->GetCarriedClient());
}

// Each case sets the profile's "showing_hints" string and then starts the level: "hint_queue" is
// allowed at level 5 but not 6, "hint_angel" is refused once the string lists it, and
// "hint_nobody_wrote" is refused.
TEST_F(LevelInputTest, HintsByLevelAndOncePerPlayer) {
  struct Case {
    int level;
    std::string hint;
    std::string shown;  // the profile's "showing_hints"
    bool allowed;
  };
  const Case cases[] = {
      {5, "hint_queue", "", true},          {6, "hint_queue", "", false},
      {1, "hint_angel", "", true},          {1, "hint_angel", "hint_wait/hint_angel/", false},
      {1, "hint_wait", "hint_wait/", true}, {1, "hint_nobody_wrote", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hint + " " + std::to_string(c.level));
    Profile()->GetParams()->SetParam("showing_hints", Value(c.shown));
    Board* board = StartLevel(c.level);
    EXPECT_EQ(board->CanShowHint(c.hint), c.allowed);
  }
  // The flags follow at the start of a level.
  Profile()->GetParams()->SetParam("showing_hints", Value(""));
  WriteLevel(5, {}, {});
  WriteLevel(6, {}, {});
  EXPECT_FALSE(StartLevel(6)->GetHintFlag(Board::kHintQueue));
  EXPECT_TRUE(StartLevel(5)->GetHintFlag(Board::kHintQueue));
}

// The expected places follow from the sizes below: left is x minus half the hint width, clamped to
// the board, so 500-145=355, 60-145 clamps to 0 and 900-145 clamps to 1024-290=734. Top stays 300
// in the middle case, but near the bottom it is y minus the client's 150 and the hint's 140:
// 650-290=360 and 618-290=328.
TEST_F(LevelInputTest, AHintByAClientNearTheBottomIsPlacedAboveIt) {
  Board* board = StartLevel();
  LevelScreen()->showHints = true;
  Ref<IClient> client = NewClient("lady", {"dress"}, "x");
  struct Case {
    TPoint at;
    int top, left;
  };
  // The board is 1024 x 768, the hint 290 x 140, the client 150 high.
  const Case cases[] = {{{900, 650}, 360, 734}, {{500, 300}, 300, 355}, {{60, 618}, 328, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.at.x) + "," + std::to_string(c.at.y));
    client->SetAnchorLeft(c.at.x);
    client->SetAnchorTop(c.at.y);
    EXPECT_TRUE(board->ShowHint("hint_wait", client.get()));
    const level_testing::TBoardEvent* hint = LevelScreen()->Last(ILevelBoard::kEventHint);
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->params.at("hint_top"), std::to_string(c.top));
    EXPECT_EQ(hint->params.at("hint_left"), std::to_string(c.left));
  }
  // While a client is carried no hint is asked for.
  LevelScreen()->events.clear();
  OpenSalon();
  Ref<IClient> seated = NextSeatedClient();
  Click(Middle(seated->GetStation()));
  ASSERT_EQ(board->GetInteractionMode(), Board::kModeCarrying);
  EXPECT_FALSE(board->ShowHint("hint_wait", nullptr));
  EXPECT_EQ(LevelScreen()->Count(ILevelBoard::kEventHint), 0);
}

// Two "shoes" starts give one hint and clear its flag; "dress" adds none. While the screen refuses
// hints, ServiceUnavailable leaves its flag set so a later call may show it; both calls still
// count, giving 2.
TEST_F(LevelInputTest, ThePlayHintsAreShownOnceALevel) {
  Board* board = StartLevel();
  LevelScreen()->showHints = true;
  OpenSalon();
  Ref<IClient> client = NewClient("lady", {"shoes"}, "x");
  board->ServiceStarted(client.get(), "shoes");
  board->ServiceStarted(client.get(), "shoes");
  board->ServiceStarted(client.get(), "dress");
  EXPECT_EQ(LevelScreen()->hints, (std::vector<std::string>{"hint_speedup_shoes"}));
  EXPECT_FALSE(board->GetHintFlag(Board::kHintSpeedupShoes));
  // A hint the screen did not show may come again.
  LevelScreen()->showHints = false;
  board->ServiceUnavailable(client.get());
  EXPECT_TRUE(board->GetHintFlag(Board::kHintUnavailableService));
  LevelScreen()->showHints = true;
  board->ServiceUnavailable(client.get());
  EXPECT_FALSE(board->GetHintFlag(Board::kHintUnavailableService));
  EXPECT_EQ(board->GetCounter(Board::kUnavailableCounter), 2);
  // The next level may show them again.
  EXPECT_TRUE(StartLevel()->GetHintFlag(Board::kHintSpeedupShoes));
}

// Without the debug setting ctrl+right-click changes nothing. With kDebugShortcutsSetting at
// "yes", a plain right-click still does nothing; only ctrl+right-click ends the day as completed,
// with 100 in the money counter.
TEST_F(LevelInputTest, CtrlRightClickEndsTheDayOnlyWithTheDebugSetting) {
  Board* board = StartLevel();
  OpenSalon();
  Ref<IStation> dresser = Station("dresser1");
  RightClick(Middle(dresser), platform::MK_CONTROL);
  EXPECT_EQ(board->GetGameState(), Board::kStatePlaying);
  EXPECT_EQ(board->GetCounter(Board::kMoneyCounter), 0);
  game_->SetParam(Board::kDebugShortcutsSetting, Value("yes"));
  RightClick(Middle(dresser));
  EXPECT_EQ(board->GetGameState(), Board::kStatePlaying);
  RightClick(Middle(dresser), platform::MK_CONTROL);
  EXPECT_EQ(board->GetCounter(Board::kMoneyCounter), 100);
  EXPECT_EQ(board->GetGameState(), Board::kStateCompleted);
}

}  // namespace
}  // namespace kalio
