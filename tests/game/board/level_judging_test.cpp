/*
 * Checks how the level board judges and ends a day: goal and expert checks and the pace they leave
 * in the profile, a single delivery of results, clients who find no seat, bonus levels, and
 * stations or workers left out. Most tests write a quiet level, set counters by hand and call
 * JudgeDay or let the clock run out, then read the game state, the profile's "time_rate", the
 * results record, screen events and captured log lines.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "framework/log_capture.h"
#include "game/board/level_fixture.h"

namespace kalio {
namespace {

using level_testing::LevelTest;
using Board = TGameBoardControlGame;

class LevelJudgingTest : public LevelTest {
 protected:
  // A day without clients: the schedule sends none within the hour.
  void QuietLevel(const std::map<std::string, std::string>& params) {
    WriteLevel(1, params, {{"rate_empty", "9999999"}, {"rate_normal", "9999999"}, {"rate_full", "9999999"}});
  }
  // Gives -1 when the profile holds no "time_rate", which no case expects.
  double ProfileRate() {
    return Profile()->GetParams()->GetParamValue("time_rate", Value(-1.0)).AsDouble(-1);
  }
};

// Rounds to four decimals so computed paces compare exactly with the table, e.g. 0.91054 becomes
// 0.9105; nearbyint rounds halves to even in the default rounding mode.
double Rounded4(double v) { return std::nearbyint(v * 10000) / 10000; }

// Each case fixes goal, expert money, money, tips, removed services and the board's "time_rate",
// then judges. Money 300 plus tips 80 meets a goal of 380 but fails 381, and 500 plus 100 meets
// 600. With expert money 0, or when replaying, the pace stays at the 0.95 set before; the pace
// left is also what the next normal start of level 1 plays at.
TEST_F(LevelJudgingTest, TheGoalAndThePlayersPaceAfterTheDay) {
  struct Case {
    int goal, expert, money, tips, removed;
    double rate;
    bool replay;
    int state;
    double pace;  // the profile's "time_rate" after the day (0.95: unchanged)
  };
  const Case cases[] = {
      {380, 500, 300, 80, 0, 1.0, false, Board::kStateCompleted, 0.8},
      {380, 500, 300, 80, 0, 1.2, false, Board::kStateCompleted, 0.9105},
      {600, 500, 500, 100, 2, 1.5, false, Board::kStateCompleted, 0.9132},
      {381, 500, 300, 80, 0, 1.2, false, Board::kStateFailed, 0.9105},
      // Without expert money, or replaying, the pace stays.
      {100, 0, 300, 80, 0, 1.2, false, Board::kStateCompleted, 0.95},
      {100, 500, 300, 80, 0, 1.2, true, Board::kStateCompleted, 0.95},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.goal) + " " + std::to_string(c.expert) + " " + std::to_string(c.rate));
    QuietLevel({{"goal_money", std::to_string(c.goal)}, {"expert_money", std::to_string(c.expert)}});
    Profile()->GetParams()->SetParam("time_rate", Value(0.95));
    Board* board = StartLevel(1, c.replay);
    OpenSalon();
    board->SetCounter(Board::kMoneyCounter, c.money);
    board->SetCounter(Board::kTipsCounter, c.tips);
    board->SetCounter(Board::kRemovedServicesCounter, c.removed);
    board->SetPropertyValue("time_rate", Value(c.rate));
    board->JudgeDay();
    EXPECT_EQ(board->GetGameState(), c.state);
    EXPECT_EQ(Rounded4(ProfileRate()), c.pace);
    // The next normal level is played at the new pace.
    board->StartLevel(1, false, false);
    EXPECT_EQ(Rounded4(board->GetTimeRate()), c.pace);
  }
}

// A 1-second day fails the goal of 50 by itself; calling FinishLevel once more by hand still
// leaves one results event, and the skills counter holds kExpertSkills, shown as "5". Restarting
// clears IsFinished.
TEST_F(LevelJudgingTest, TheResultsGoToTheScreenOnceThoughTheFailureIsSeenTwice) {
  // Expert money 0: finishing gives 5 skill points, each time it runs.
  QuietLevel({{"goal_money", "50"}, {"expert_money", "0"}, {"time", "1"}});
  Board* board = StartLevel();
  OpenSalon();
  ASSERT_TRUE(RunUntil([&] { return board->GetGameState() == Board::kStateFailed; }, 3000));
  ASSERT_TRUE(RunUntil([&] { return board->IsFinished(); }, 3000));
  Run(500);
  board->FinishLevel(false);
  EXPECT_EQ(LevelScreen()->Count(ILevelBoard::kEventLevelFinished), 1);
  EXPECT_EQ(board->GetCounter(Board::kSkillsCounter), Board::kExpertSkills);
  const level_testing::TBoardEvent* results = LevelScreen()->Last(ILevelBoard::kEventLevelFinished);
  ASSERT_TRUE(results);
  EXPECT_EQ(results->params.at("expert_skills"), "5");
  EXPECT_EQ(results->params.at("goal_money"), "50");
  // A new start of the level may finish again.
  board->StartLevel(1, false, false);
  EXPECT_FALSE(board->IsFinished());
}

// The failure effect's template makes a widget of another name.
class MisnamedFailureTest : public LevelJudgingTest {
 protected:
  // Makes the failure effect look for "level_lost", a name its template does not make; the day
  // must still end and the log must name it in quotes.
  std::string FailedEffectName() const override { return "level_lost"; }
};

TEST_F(MisnamedFailureTest, TheDayStillEndsAndTheLogSaysWhy) {
  QuietLevel({{"goal_money", "50"}, {"time", "1"}});
  Board* board = StartLevel();
  OpenSalon();
  testing_support::LogCapture log;
  ASSERT_TRUE(RunUntil([&] { return board->GetGameState() == Board::kStateFailed; }, 3000));
  EXPECT_TRUE(board->IsFinished());
  EXPECT_EQ(LevelScreen()->Count(ILevelBoard::kEventLevelFinished), 1);
  bool logged = false;
  for (const std::string& line : log.messages)
    logged = logged || line.find("\"level_lost\"") != std::string::npos;
  EXPECT_TRUE(logged);
}

// Both seats are reserved so the entering client finds none. Time counts from the first look in
// whole frames, so it lies between 4000 and 4000 plus one frame when the client gives up; no one
// is left walking in, and once the client leaves the board the record shows one lost client.
TEST_F(LevelJudgingTest, AClientFindingNoSeatLooksFiveTimesThenLeaves) {
  QuietLevel({});
  Board* board = StartLevel();
  OpenSalon();
  Ref<IStation> seats[] = {Station("wait1"), Station("wait2")};
  for (const Ref<IStation>& seat : seats) ASSERT_TRUE(seat->ReservePlace());
  ASSERT_TRUE(board->ClientEnters());
  Ref<IClient> client = Client(0);
  ASSERT_TRUE(RunUntil([&] { return PlayedCount("sound_client_find") == 1; }, 5000));
  int waited = 0;
  while (client->GetState() != IClient::kGaveUp && waited < 10000) {
    Frame();
    waited += kFrame;
  }
  // Four waits of "choose_time" (1000 ms) between the five looks.
  EXPECT_EQ(PlayedCount("sound_client_find"), 4);
  EXPECT_GE(waited, 4000);
  EXPECT_LE(waited, 4000 + kFrame);
  EXPECT_EQ(client->GetState(), IClient::kGaveUp);
  EXPECT_EQ(board->GetWalkingIn(), 0);
  ASSERT_TRUE(RunUntil([&] { return !client->GetOwner(); }, 5000));
  Ref<IParamCollection> record = NewParamCollection();
  board->FillResults(record.get());
  EXPECT_EQ(record->Get("out_clients").AsInt(-1), 1);
}

// Freeing a reservation after the fourth find sound lets the still choosing client walk to that
// seat instead of giving up.
TEST_F(LevelJudgingTest, ASeatFreedBeforeTheFifthLookIsTaken) {
  QuietLevel({});
  Board* board = StartLevel();
  OpenSalon();
  Ref<IStation> seats[] = {Station("wait1"), Station("wait2")};
  for (const Ref<IStation>& seat : seats) ASSERT_TRUE(seat->ReservePlace());
  ASSERT_TRUE(board->ClientEnters());
  Ref<IClient> client = Client(0);
  ASSERT_TRUE(RunUntil([&] { return PlayedCount("sound_client_find") == 4; }, 8000));
  seats[1]->CancelReservation();
  ASSERT_TRUE(RunUntil([&] { return client->GetState() != IClient::kChoosing; }, 2000));
  EXPECT_EQ(client->GetState(), IClient::kToSeat);
  ASSERT_TRUE(RunUntil([&] { return client->GetStation() == seats[1]; }, 5000));
  EXPECT_EQ(client->GetState(), IClient::kInSalon);
  EXPECT_EQ(board->GetWalkingIn(), 0);
}

// One served client earns 100 against expert money of 50. The loop keeps the play time read before
// the frame that reaches the goal, and the trace line shows it in seconds. The new time rate is 60
// s over that time, capped at 1.5: 40 s gives 1.5, 50 s gives 1.2.
TEST_F(LevelJudgingTest, TheExpertGoalIsTracedHurriesTheClockAndCutsServices) {
  WriteLevel(1, {{"expert_money", "50"}, {"goal_money", "500"}},
             {{"rate_normal", "100000"}, {"rate_full", "100000"}});
  Board* board = StartLevel();
  OpenSalon();
  Ref<IClient> client = NextSeatedClient();
  ASSERT_TRUE(client);
  Ref<IStation> dresser = Station("dresser1");
  CarryTo(client, dresser);
  Run(100);
  ServeAt(dresser);
  testing_support::LogCapture log;
  int playTime = 0;
  while (!board->IsExpertReached() && playTime < 20000) {
    playTime = board->GetCounter(Board::kPlayTimeCounter);
    Frame();
  }
  ASSERT_TRUE(board->IsExpertReached());
  const std::string line = "Level = 1. Expert goal reached. Expert money = 50. Money = 100. Time = " +
                           std::to_string(playTime / 1000) + " basetime=60. Removed services = 0";
  bool traced = false;
  for (const std::string& message : log.messages) traced = traced || message == line;
  EXPECT_TRUE(traced) << line << "\n" << ::testing::PrintToString(log.messages);
  EXPECT_DOUBLE_EQ(board->GetTimeRate(), std::min(60 * 1000.0 / std::max(1, playTime), 1.5));
}

// With 12 seconds in a bonus level, the single client is paid by the time the bonus state comes:
// money is the bill plus 12, the time-bonus widget shows 12, and finishing adds 12 again to the
// money read then.
TEST_F(LevelJudgingTest, ABonusLevelEndsEarlyWithItsSecondsAsMoney) {
  WriteLevel(1, {{"level_type", "bonus"}, {"time", "12"}, {"goal_money", "0"}}, {}, true);
  Board* board = StartLevel();
  // Only the player's own worker; the first bonus station seats its client
  // at once and is the cash desk.
  EXPECT_EQ(board->GetWorkers().size(), 1u);
  EXPECT_EQ(board->GetStations()->Count(), 1);
  EXPECT_EQ(board->GetClients()->Count(), 1);
  ASSERT_TRUE(RunUntil([&] { return board->GetGameState() == Board::kStateTimeBonus; }, 3000));
  EXPECT_EQ(board->GetTimeBonus(), 12);
  const int money = board->GetMoney();
  // The client's bill and the seconds left.
  EXPECT_EQ(Client(0)->GetState(), IClient::kPaid);
  EXPECT_EQ(board->GetCounter(Board::kMoneyCounter), Client(0)->GetBilledSoFar(true) + 12);
  Ref<IWidget> bonus = Widget("GS_Game", "scenario_group")->GetChild("scenario_timebonus");
  ASSERT_TRUE(bonus);
  EXPECT_EQ(bonus->GetPropertyValue("money").AsString(), "12");
  ASSERT_TRUE(RunUntil([&] { return board->IsFinished(); }, 3000));
  EXPECT_EQ(board->GetMoney(), money + 12);
  EXPECT_EQ(board->GetGameState(), Board::kStateCompleted);
}

// The cases leave out nothing, the dresser, then two stations and the dresser worker, giving 4, 3
// and 2 stations and 2, 2 and 1 workers; the inner loop checks no built station's name appears in
// the absent list.
TEST_F(LevelJudgingTest, AbsentStationsAndWorkersAreNotBuiltThoughBought) {
  struct Case {
    std::string absentStation, absentWorker;
    int stations;
    size_t workers;
  };
  const Case cases[] = {{"", "", 4, 2}, {"dresser1", "", 3, 2}, {"wait2,cash1", "dresser", 2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.absentStation + "/" + c.absentWorker);
    WriteLevel(1, {{"absentee_station", c.absentStation}, {"absentee_worker", c.absentWorker}}, {}, true);
    Board* board = StartLevel();
    EXPECT_EQ(board->GetStations()->Count(), c.stations);
    EXPECT_EQ(board->GetWorkers().size(), c.workers);
    for (int i = 0; i < board->GetStations()->Count(); ++i)
      EXPECT_EQ(c.absentStation.find(board->GetStations()->GetStation(i)->GetName()), std::string::npos);
  }
}

// With the main worker's kind absent the day must still open and close by itself; the 300000 ms
// budget lets unserved clients leave as their patience ends.
TEST_F(LevelJudgingTest, WithoutAMainWorkerTheDayOpensAndEnds) {
  // Her kind is absent: nobody to wait for before the door opens or after
  // the last client.
  WriteLevel(1, {{"absentee_worker", "main"}, {"time", "5"}}, {});
  Board* board = StartLevel();
  EXPECT_FALSE(board->GetMainWorker());
  OpenSalon();
  Click(Middle(Station("dresser1")));  // nobody to send there
  // The clients nobody serves leave as their patience runs out.
  ASSERT_TRUE(RunUntil([&] { return board->IsFinished(); }, 300000))
      << "state " << board->GetGameState() << ", clients " << board->GetClients()->Count();
}

}  // namespace
}  // namespace kalio
