/*
 * Tests a level started with its tutorial on. The tutorial board ends the day at once when no
 * waiting seat is free, and its clock moves only with tutorial steps. On the normal board, passing
 * the last step ends the tutorial and sets "showing_tutorial" in the profile. Without a states
 * widget the tutorial is not run, a message naming "../states" is logged, and the clock runs.
 * Fixtures pick the board type or drop the states widget by overriding LevelTest hooks.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/log_capture.h"
#include "game/board/game_board_tutorial.h"
#include "game/board/level_fixture.h"

namespace kalio {
namespace {

using level_testing::LevelTest;
using Board = TGameBoardControlGame;

class TutorialBoardTest : public LevelTest {
 protected:
  std::string BoardType() const override { return TGameBoardControlTutorial::kTypeName; }
  // Null when the started board is not the tutorial class, so tests assert it first.
  TGameBoardControlTutorial* Tutorial() { return dynamic_cast<TGameBoardControlTutorial*>(board_.get()); }
  // The current step is the "state" property of the states widget on the "GS_Game" screen.
  std::string Step() { return Widget("GS_Game", "states")->GetPropertyValue("state").AsString(); }
};

TEST_F(TutorialBoardTest, WithNoFreeSeatTheDayIsJudgedAtOnce) {
  Board* board = StartLevel(1, false, true);
  ASSERT_TRUE(Tutorial());
  // With both waiting seats reserved, no client can enter and the day ends on the first frame.
  Station("wait1")->ReservePlace();
  Station("wait2")->ReservePlace();
  Frame();
  EXPECT_TRUE(board->GetGameState() == Board::kStateCompleted ||
              board->GetGameState() == Board::kStateFailed);
  EXPECT_EQ(board->GetClients()->Count(), 0);
  EXPECT_EQ(Tutorial()->GetTutorialClients(), 0);
}

TEST_F(TutorialBoardTest, TheClockMovesOnlyWithTheSteps) {
  Board* board = StartLevel(1, false, true);
  Frame();
  // The first client walks in at once; the clock stands.
  ASSERT_EQ(board->GetGameState(), Board::kStatePlaying);
  EXPECT_EQ(Tutorial()->GetTutorialClients(), 1);
  EXPECT_EQ(Step(), "0");
  const int clock = board->GetTimeLeft();
  EXPECT_EQ(clock, 60000);
  ASSERT_TRUE(RunUntil([&] { return Client(0)->GetStation() != nullptr; }, 5000));
  // Sitting down is a step without clock.
  EXPECT_EQ(Step(), "1");
  EXPECT_EQ(board->GetTimeLeft(), clock);
  Run(5000);
  EXPECT_EQ(board->GetTimeLeft(), clock);
  Tutorial()->AdvanceTutorial();
  // Advancing a step takes 100 ms off the clock, and stepping back returns them: 60000 becomes
  // 59900, then 60000 again.
  EXPECT_EQ(board->GetTimeLeft(), clock - 100);
  EXPECT_EQ(Step(), "2");
  Tutorial()->TutorialStepBack();
  EXPECT_EQ(board->GetTimeLeft(), clock);
  EXPECT_EQ(Step(), "1");
  // Carrying the client is a step; putting it back where it was is a step
  // back.
  Ref<IStation> seat = Client(0)->GetStation();
  Click(Middle(seat));
  EXPECT_EQ(board->GetInteractionMode(), Board::kModeCarrying);
  EXPECT_EQ(Step(), "2");
  // Dropping the carried client on the seat it came from counts as a step back.
  Click(Middle(seat));
  EXPECT_EQ(Step(), "1");
  EXPECT_EQ(board->GetTimeLeft(), clock);
}

class NormalBoardTutorialTest : public LevelTest {};

TEST_F(NormalBoardTutorialTest, ATutorialPastItsLastStepEndsAndIsRemembered) {
  Board* board = StartLevel(1, false, true);
  EXPECT_TRUE(board->IsTutorialRunning());
  EXPECT_TRUE(Widget("GS_Game", "states")->IsVisible());
  OpenSalon();
  // Advances from the current step through step 4.
  for (int i = board->GetTutorialState(); i <= 4; ++i) board->AdvanceTutorial();
  EXPECT_FALSE(board->IsTutorialRunning());
  EXPECT_EQ(ProfileParam("showing_tutorial"), "yes");
  EXPECT_FALSE(Widget("GS_Game", "states")->IsVisible());
}

class NoStatesTest : public LevelTest {
 protected:
  // An empty name leaves the board without its states widget.
  std::string StatesWidget() const override { return ""; }
};

TEST_F(NoStatesTest, WithoutItsStepsTheTutorialIsNotRunAndTheDayGoesOn) {
  testing_support::LogCapture log;
  Board* board = StartLevel(1, false, true);
  EXPECT_FALSE(board->IsTutorialRunning());
  bool logged = false;
  for (const std::string& line : log.messages) logged = logged || line.find("../states") != std::string::npos;
  EXPECT_TRUE(logged);
  OpenSalon();
  const int clock = board->GetTimeLeft();
  Run(1000);
  EXPECT_LT(board->GetTimeLeft(), clock);
}

}  // namespace
}  // namespace kalio
