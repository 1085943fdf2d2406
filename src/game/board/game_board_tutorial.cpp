/*
 * Runs the tutorial day on top of the game board. Each move the tutorial expects (a drag, a drop
 * on a station, a seating, a cash queue) advances the shown tutorial state and the clock by one
 * step, and a wrong drop steps both back. Clients are let in one at a time as the steps need them.
 * The count of tutorial clients decides when the salon closes and when the cash desk's worker may
 * queue again.
 */
#include "game/board/game_board_tutorial.h"

namespace kalio {

void TGameBoardControlTutorial::StartLevel(int level, bool replay, bool) {
  // The state and the client count are reset before the base start, so a replayed tutorial begins
  // from nothing.
  ShowTutorialState(-1);
  SetTutorialClients(0);
  TGameBoardControlGame::StartLevel(level, replay, false);
  Ref<IParamCollection> params = ParamsFromString("\\text=%level_tutorial%");
  ShowEffect("scenario_start_level", params.get(), false);
}

void TGameBoardControlTutorial::StepTutorial(int delta, int clockMs) {
  ShowTutorialState(GetTutorialState() + delta);
  // The clock moves only while playing; a step back passes -100 ms, so the time left grows by 100.
  if (GetGameState() == kStatePlaying) SetTimeLeft(GetTimeLeft() - clockMs);
}

bool TGameBoardControlTutorial::SpawnClient() {
  Ref<IClientManager> manager = GetClientManager();
  // A client comes only when a waiting seat is free, and arrives with its patience frozen.
  if (!manager || !FindFreeStation(kWaitStationType).second) return false;
  Ref<IClient> client = manager->NextClient(false);
  if (!client || !client->GetServices()) return false;
  client->SetPatienceFrozen(true);
  AdmitClient(client);
  SetTutorialClients(GetTutorialClients() + 1);
  return true;
}

void TGameBoardControlTutorial::StartIntro() {
  if (!SpawnClient()) {
    // Nowhere to sit: there is nothing to teach.
    JudgeDay();
    return;
  }
  ShowTutorialState(0);
  if (IStation* desk = GetCashDesk()) desk->SetMainWorkerCanQueue(false);
  SetGameState(kStatePlaying);
}

bool TGameBoardControlTutorial::BeginDrag(Ref<IStation> station) {
  const bool began = TGameBoardControlGame::BeginDrag(station);
  if (began) AdvanceTutorial();
  return began;
}

bool TGameBoardControlTutorial::DropClient(Ref<IStation> target) {
  // A drop onto a station with a client in transit advances the tutorial; any other drop while
  // carrying steps it back. The base drop always runs afterwards.
  if (GetCarriedClient()) {
    if (target && target->HasClientInTransit()) {
      AdvanceTutorial();
      Ref<IParamsPropertyObject> type = target->GetStationType();
      if (type && type->GetName() == kCashStationType) {
        // After the first client reaches the cash desk, the second is let in and the salon closed;
        // for later clients the desk's worker may queue again.
        if (GetTutorialClients() == 1) {
          SpawnClient();
          CloseSalon();
        } else if (IStation* desk = GetCashDesk()) {
          desk->SetMainWorkerCanQueue(true);
        }
      }
    } else {
      TutorialStepBack();
    }
  }
  return TGameBoardControlGame::DropClient(target);
}

void TGameBoardControlTutorial::ClientSeated(IClient* client) {
  TGameBoardControlGame::ClientSeated(client);
  if (GetTutorialClients() == kMaxClients) CloseSalon();
  ShowTutorialState(GetTutorialState() + 1);
}

void TGameBoardControlTutorial::CashQueued() {
  TGameBoardControlGame::CashQueued();
  // Up to two clients, each cash queue brings the next client; after that, the desk's worker may
  // queue.
  if (GetTutorialClients() > 2) {
    if (IStation* desk = GetCashDesk()) desk->SetMainWorkerCanQueue(true);
  } else {
    SpawnClient();
  }
}

}  // namespace kalio
