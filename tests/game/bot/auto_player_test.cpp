#include "game/bot/auto_player.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/board/level_fixture.h"

namespace kalio {
namespace {

using level_testing::LevelTest;

class AutoPlayerTest : public LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    WriteLevel(1, {}, {{"rate_normal", "100000"}, {"rate_full", "100000"}});
  }
  // The player's clicks, done as the player does them.
  void Act(const std::vector<TPoint>& clicks) {
    for (TPoint at : clicks) Click(at);
  }
  TAutoPlayer player_{1, nullptr};
};

TEST_F(AutoPlayerTest, CarriesSendsTheWorkerWaitsForItAndHurries) {
  TGameBoardControlGame* board = StartLevel();
  EXPECT_TRUE(player_.Decide(board, 0).empty());  // the day has not begun
  OpenSalon();
  Ref<IClient> client = NextSeatedClient();
  Ref<IStation> seat = client->GetStation();
  Ref<IStation> dresser = Station("dresser1");
  // The finished client to the station that offers its next service.
  std::vector<TPoint> clicks = player_.Decide(board, 1000);
  ASSERT_EQ(clicks.size(), 2u);
  EXPECT_EQ(clicks[0], Middle(seat));
  EXPECT_EQ(clicks[1], Middle(dresser));
  Act(clicks);
  EXPECT_EQ(client->GetStation(), dresser);
  Run(100);
  // The worker to the waiting client; not again while it walks there.
  ASSERT_EQ(dresser->GetState(), IStation::kClientWaiting);
  clicks = player_.Decide(board, 2000);
  EXPECT_EQ(clicks, (std::vector<TPoint>{Middle(dresser)}));
  EXPECT_TRUE(player_.Decide(board, 2000 + TAutoPlayer::kPatienceMs - 1).empty());
  Act(clicks);
  ASSERT_TRUE(RunUntil([&] { return dresser->GetState() == IStation::kServing; }, 3000));
  // At work: hurried, once its time has come, by a click that reaches it.
  clicks = player_.Decide(board, 2000 + TAutoPlayer::kPatienceMs);
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_TRUE(dresser->HitTestStation(clicks[0], false, false));
  // A client at the cash desk: the worker goes to take the money.
  ASSERT_TRUE(RunUntil([&] { return client->GetStation() == board->GetCashDesk(); }, 10000));
  EXPECT_EQ(player_.Decide(board, 20000), (std::vector<TPoint>{Middle(Station("cash1"))}));
}

TEST_F(AutoPlayerTest, FinishesACarryWhoseDropWentElsewhere) {
  TGameBoardControlGame* board = StartLevel();
  OpenSalon();
  Ref<IClient> client = NextSeatedClient();
  Ref<IStation> seat = client->GetStation();
  // Taken up, and the click that should have put it down never came.
  Click(Middle(seat));
  ASSERT_EQ(board->GetInteractionMode(), TGameBoardControlGame::kModeCarrying);
  std::vector<TPoint> clicks = player_.Decide(board, 1000);
  ASSERT_EQ(clicks.size(), 1u);
  for (const char* name : {"wait1", "wait2", "dresser1", "cash1"})
    EXPECT_FALSE(Station(name)->HitTestStation(clicks[0], false, true)) << name;
  Act(clicks);
  // Put down: back on its seat, and carried on from there.
  EXPECT_EQ(board->GetInteractionMode(), 0);
  EXPECT_EQ(client->GetStation(), seat);
  clicks = player_.Decide(board, 1300);
  ASSERT_EQ(clicks.size(), 2u);
  Act(clicks);
  EXPECT_EQ(client->GetStation(), Station("dresser1"));
}

}  // namespace
}  // namespace kalio
