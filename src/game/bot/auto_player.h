// The built-in player (kalio --autoplay N). It plays the level boards it
// meets as a careful person would: a finished client goes to a free
// station that offers its next service, a station whose client waits gets
// the player's worker, and with nothing else to do a station at work is
// hurried. It decides by reading the board and acts only through mouse
// clicks posted to the window's message queue, one decision every
// kThinkMs of game time. After N days it closes the game.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine_routines.h"
#include "game/game_interfaces.h"

namespace kalio {

class TAutoPlayer : public IAutoPlayer {
 public:
  // The time between two decisions, and how long a station clicked is left
  // to the worker before it is clicked again.
  static constexpr uint32_t kThinkMs = 300;
  static constexpr uint32_t kPatienceMs = 4000;
  // The results of the last day are left to reach the screen this long
  // before the game is closed.
  static constexpr uint32_t kCloseDelayMs = 3000;

  TAutoPlayer(int days, platform::IPlatform* platform) : days_(days), platform_(platform) {}
  void Pump(TEngine& engine, uint32_t now) override;

  // What the player clicks on the board now, in order, in the coordinates
  // of the board's screen (nothing when there is nothing to do).
  std::vector<TPoint> Decide(ILevelBoard* board, uint32_t now);
  int DaysPlayed() const { return played_; }

 private:
  // The board of the top screen ("window:/gameboard"), or nothing.
  static Ref<ILevelBoard> TopBoard(TEngine& engine);
  // A day ends when its board leaves play (states 2 and 3).
  void Track(ILevelBoard* board);
  bool Rested(IStation* station, uint32_t now) const;

  int days_;
  platform::IPlatform* platform_;
  uint32_t nextDecision_ = 0;
  int played_ = 0;
  bool playing_ = false;
  bool closing_ = false;
  uint32_t closeAt_ = 0;
  // When each station was last clicked.
  std::map<std::string, uint32_t> clicked_;
};

// The maker the program hands the engine.
std::unique_ptr<IAutoPlayer> MakeAutoPlayer(int days, platform::IPlatform* platform);

}  // namespace kalio
