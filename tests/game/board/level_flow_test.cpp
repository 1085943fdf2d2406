#include <gtest/gtest.h>

#include <string>

#include "framework/log_capture.h"
#include "game/board/level_fixture.h"

namespace kalio {
namespace {

using level_testing::LevelTest;

class LevelFlowTest : public LevelTest {};

TEST_F(LevelFlowTest, ADayFromTheDoorToTheResults) {
  // One client in a day of 20 seconds.
  WriteLevel(1, {{"time", "20"}}, {{"rate_normal", "100000"}, {"rate_full", "100000"}});
  TGameBoardControlGame* board = StartLevel();
  ASSERT_TRUE(board->GetLevelDef());
  EXPECT_EQ(board->GetGameState(), ILevelBoard::kStateIntro);
  // The salon the player bought: two seats, the dresser, the cash desk and
  // the player's own worker.
  EXPECT_EQ(board->GetStations()->Count(), 4);
  ASSERT_TRUE(board->GetCashDesk());
  EXPECT_EQ(board->GetCashDesk()->GetName(), "cash1");
  ASSERT_TRUE(board->GetMainWorker());
  EXPECT_EQ(LevelScreen()->Count(ILevelBoard::kEventLevelInfo), 1);
  OpenSalon();
  ASSERT_TRUE(RunUntil([&] { return board->GetClients()->Count() == 1; }, 3000));
  Ref<IClient> client = Client(0);
  ASSERT_TRUE(
      RunUntil([&] { return client->GetState() == IClient::kInSalon && client->GetStation(); }, 5000));
  Ref<IStation> seat = client->GetStation();
  EXPECT_EQ(seat->GetStationType()->GetName(), "wait");
  EXPECT_EQ(client->GetCurrentService(), "dress");
  ASSERT_EQ(seat->GetState(), IStation::kClientDone);
  // The player carries the client to the dresser and sends the worker.
  Ref<IStation> dresser = Station("dresser1");
  Click(Middle(seat));
  EXPECT_EQ(board->GetInteractionMode(), TGameBoardControlGame::kModeCarrying);
  Click(Middle(dresser));
  EXPECT_EQ(board->GetInteractionMode(), TGameBoardControlGame::kModeNormal);
  EXPECT_EQ(client->GetStation(), dresser);
  Run(100);
  Click(Middle(dresser));
  // Done there, the client walks to the cash desk; the player sends the
  // worker to take the money.
  ASSERT_TRUE(RunUntil([&] { return client->GetStation() == board->GetCashDesk(); }, 10000));
  EXPECT_EQ(client->GetCurrentService(), "cash");
  Click(Middle(Station("cash1")));
  ASSERT_TRUE(RunUntil([&] { return client->GetState() == IClient::kPaid; }, 10000));
  EXPECT_EQ(board->GetCounter(TGameBoardControlGame::kMoneyCounter), 100);
  EXPECT_EQ(board->GetCounter(TGameBoardControlGame::kTipsCounter), client->GetHearts() * 5);
  EXPECT_EQ(Panel()->money, 100 + client->GetHearts() * 5);
  // The clock runs out, the last client leaves, the day is judged.
  ASSERT_TRUE(RunUntil([&] { return board->IsFinished(); }, 30000));
  EXPECT_EQ(board->GetGameState(), ILevelBoard::kStateCompleted);
  EXPECT_EQ(Panel()->timeOver, 1);
  EXPECT_EQ(LevelScreen()->Count(ILevelBoard::kEventLevelFinished), 1);
  const level_testing::TBoardEvent* results = LevelScreen()->Last(ILevelBoard::kEventLevelFinished);
  ASSERT_TRUE(results);
  EXPECT_EQ(results->params.at("level_money"), "100");
  EXPECT_EQ(results->params.at("level"), "1");
  Ref<IParamCollection> record = NewParamCollection();
  board->FillResults(record.get());
  EXPECT_EQ(record->Get("level_completed").AsString(), "yes");
  EXPECT_EQ(record->Get("game_state").AsInt(-1), 4);
  EXPECT_EQ(record->Get("clients").AsInt(-1), 1);
  EXPECT_EQ(record->Get("out_clients").AsInt(-1), 0);
  Run(1000);
  EXPECT_EQ(LevelScreen()->Count(ILevelBoard::kEventLevelFinished), 1);
}

TEST_F(LevelFlowTest, AHandNamedLikeHerStationStandsOnTheBoardAndServesThere) {
  // The hired hand of the dresser group would be "dresser1", the dresser's
  // own name.
  WriteLevel(1, {{"time", "20"}}, {{"rate_normal", "100000"}, {"rate_full", "100000"}}, true);
  TGameBoardControlGame* board = StartLevel();
  ASSERT_EQ(board->GetWorkers().size(), 2u);
  Ref<IStation> dresser = Station("dresser1");
  ASSERT_TRUE(dresser);
  Ref<IWorker> hand = dresser->GetBoundWorker();
  ASSERT_TRUE(hand);
  EXPECT_NE(hand, board->GetMainWorker());
  EXPECT_EQ(board->GetChild("worker_dresser1"), Ref<IWidget>(dynamic_cast<IWidget*>(hand.get())));
  // She serves the client brought to her station, with no click on it.
  OpenSalon();
  ASSERT_TRUE(RunUntil([&] { return board->GetClients()->Count() == 1; }, 3000));
  Ref<IClient> client = Client(0);
  ASSERT_TRUE(
      RunUntil([&] { return client->GetState() == IClient::kInSalon && client->GetStation(); }, 5000));
  Click(Middle(client->GetStation()));
  Click(Middle(dresser));
  ASSERT_EQ(client->GetStation(), dresser);
  EXPECT_TRUE(RunUntil([&] { return client->GetStation() == board->GetCashDesk(); }, 15000));
}

}  // namespace
}  // namespace kalio
