// The built-in player (kalio --autoplay N). It plays N days from wherever
// the game is: it clicks through the logos and the loading screen, makes a
// player at the name prompt, goes from the main menu ("button_play") to
// the map, starts the level to play ("button_start"), plays the day, goes
// on from the statistics screen and closes whatever dialog comes up in
// between; in the shop it buys the recommended items while the money
// suffices (once nothing is recommended, the cheapest item on sale, then
// the medals); after N days it goes back to the main menu ("button_menu"
// on the map, or the level's pause menu) and closes the game. When
// something it needs is not there it says what, and the run ends with
// status 1.
//
// It plays the level boards as a careful person would: a finished client
// goes to a free station that offers its next service, a station whose
// client waits gets the player's worker, and with nothing else to do a
// station at work is hurried. It decides by reading the screens and acts
// only through mouse clicks and keys posted to the window's message queue,
// one decision every kThinkMs of game time.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine_routines.h"
#include "game/game_interfaces.h"
#include "platform/input_script.h"

namespace kalio {

class TGameScreen;

class TAutoPlayer : public IAutoPlayer {
 public:
  // The time between two decisions, and how long a station clicked is left
  // to the worker before it is clicked again.
  static constexpr uint32_t kThinkMs = 300;
  static constexpr uint32_t kPatienceMs = 4000;
  // The results of the last day are left to reach the screen this long
  // before the game is closed.
  static constexpr uint32_t kCloseDelayMs = 3000;
  // A screen is clicked only once it has been on top this long (screens
  // ignore clicks at first), and a click that changed nothing is tried
  // again after kRetryMs.
  static constexpr int kSettleMs = 400;
  static constexpr uint32_t kRetryMs = 1500;
  // A screen that stays on top this long without a way on stops the run.
  static constexpr uint32_t kStuckMs = 600000;
  // After the last day the level screen is left through its pause menu only
  // when its statistics did not come this long after the day's end.
  static constexpr uint32_t kLastDayEndMs = 15000;
  // The statistics screen is left once its results are all shown, or after
  // this long on top.
  static constexpr uint32_t kReadResultsMs = 12000;
  // The name the player gives at the name prompt.
  static constexpr const char* kPlayerName = "Bot";
  // Purchases in one shop visit at most.
  static constexpr int kMaxPurchases = 4;
  // The shop's medal board.
  static constexpr const char* kMedalBoardPath = "window:/Kalio_upgrade_skills_control";
  // Where a screen shows a hint.
  static constexpr const char* kHintsPath = "window:/hints";

  TAutoPlayer(int days, platform::IPlatform* platform) : days_(days), platform_(platform) {}
  void Pump(TEngine& engine, uint32_t now) override;

  // What the player clicks on the board now, in order, in the coordinates
  // of the board's screen (nothing when there is nothing to do).
  std::vector<TPoint> Decide(ILevelBoard* board, uint32_t now);
  int DaysPlayed() const { return played_; }
  int Purchases() const { return purchases_; }
  bool Failed() const override { return failed_; }
  const std::string& FailReason() const { return reason_; }

 private:
  // The window of the top screen, or nothing.
  static IWidgetOwner* TopWindow(TEngine& engine);
  // The board of the top screen ("window:/gameboard"), or nothing.
  static Ref<ILevelBoard> TopBoard(TEngine& engine);
  // A day ends when its board leaves play (states 2 and 3).
  void Track(ILevelBoard* board, uint32_t now);
  bool Rested(IStation* station, uint32_t now) const;
  // A hint shown on the top screen ("window:/hints") is closed, as a
  // person closes it after reading; true when one was.
  bool CloseShownHint(TEngine& engine);
  // Finds the way on from the top screen when no board is being played.
  void Navigate(TEngine& engine, uint32_t now);
  // A left click in the middle of the widget (false: not there or hidden).
  bool ClickWidget(TEngine& engine, IWidgetOwner* window, const std::string& path);
  bool ClickFirst(TEngine& engine, IWidgetOwner* window, const std::vector<std::string>& paths);
  void Fail(TEngine& engine, const std::string& reason);
  void Shop(TEngine& engine, IWidgetOwner* window);
  // The cheapest medal on offer ("state" available) the money pays for on
  // the shop's medal board: its path and price; false when there is none.
  static bool CheapestMedal(IWidgetOwner* window, int money, std::string& path, int& cost);
  void Post(const std::vector<platform::Message>& messages);
  // One log line for every screen the player comes to, with what it shows
  // of the day ("Autoplay: on GS_Map: level 2 to play").
  void Describe(TGameScreen* screen, const std::string& name);

  int days_;
  platform::IPlatform* platform_;
  uint32_t nextDecision_ = 0;
  int played_ = 0;
  uint32_t playedAt_ = 0;  // when the last day left play
  bool playing_ = false;
  bool closing_ = false;
  uint32_t closeAt_ = 0;
  bool failed_ = false;
  std::string reason_;
  // The screen last acted on, when, and since when it has been on top.
  std::string actedOn_;
  uint32_t actedAt_ = 0;
  std::string topSeen_;
  std::string described_;
  // The shop visit: whether it is over, what is being bought and for how
  // much, how many purchases it made.
  bool shopDone_ = false;
  int visitPurchases_ = 0;
  // The medal last clicked on the medal board (not clicked again unless
  // something was bought since).
  std::string medalClicked_;
  std::string shopping_;
  int shoppingCost_ = 0;
  int purchases_ = 0;
  uint32_t topSince_ = 0;
  // When each station was last clicked.
  std::map<std::string, uint32_t> clicked_;
};

// The maker the program hands the engine.
std::unique_ptr<IAutoPlayer> MakeAutoPlayer(int days, platform::IPlatform* platform);

}  // namespace kalio
