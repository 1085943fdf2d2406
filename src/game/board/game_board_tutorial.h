// "GameBoardControlTutorial": the tutorial day. At most three clients come,
// one at a time as the player learns each move; there is no clock pressure
// (the clock moves only with the tutorial's steps, 100 ms a step), and the
// step the player is at is shown by the screen's widget "../states".
#pragma once

#include "game/board/game_board_game.h"

namespace kalio {

class TGameBoardControlTutorial : public TGameBoardControlGame {
 public:
  static constexpr const char* kTypeName = "GameBoardControlTutorial";
  // A step moves the clock this much.
  static constexpr int kStepClockMs = 100;
  static constexpr int kMaxClients = 3;

  // The board's own steps: the normal board's tutorial hooks stay off.
  void StartLevel(int level, bool replay, bool tutorial) override;
  bool IsTutorialRunning() const override { return static_cast<bool>(GetLevelDef()); }
  void AdvanceTutorial() override { StepTutorial(1, kStepClockMs); }
  void TutorialStepBack() override { StepTutorial(-1, -kStepClockMs); }

  void StartIntro() override;
  // No clock, no arrivals.
  void UpdatePlay(int) override {}
  bool BeginDrag(Ref<IStation> station) override;
  bool DropClient(Ref<IStation> target) override;
  void ClientSeated(IClient* client) override;
  void CashQueued() override;

  // A client walks in when a waiting seat is free; false when none came.
  bool SpawnClient();

 private:
  void StepTutorial(int delta, int clockMs);
};

}  // namespace kalio
