// "GameBoardControlGame": the board of a normal level, one working day of
// the salon. It builds the stations, workers and tools the player bought,
// opens the salon and lets the client manager send clients through the
// door, seats them, sends those who are done to the cash desk, collects
// their money, tips and hearts, opens the mini-games the services ask for,
// watches the clock, closes the salon, waits for the last clients and
// judges the day against the level's goal and expert money. The player's
// mouse (clicking stations, carrying clients between them) and the hints
// it asks the screen to show are part of it too.
//
// Stations, workers and clients call back into the board at any time, and
// a call may come back again (a client that pays leaves, a station that
// frees a seat takes the next client): the board holds what it works on by
// strong references while it calls out, and walks copies of its lists.
//
// The class is split into files by concern: game_board_game.cpp (attaching,
// the level's start, building the salon, clearing), game_board_flow.cpp
// (the per-frame machine, arrivals, the cash queue, payment, the expert
// goal, judging, the results), game_board_reports.cpp (what stations and
// clients report: mini-games, combos, candies, deadlocks, the door),
// game_board_input.cpp (clicking, carrying and hovering) and
// game_board_hints.cpp (the hints and the effects the player's actions
// start).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "game/board/door_manager.h"
#include "game/board/game_board_base.h"

namespace kalio {

class TGameBoardControlGame : public TGameBoardControlBase, public virtual ILevelBoard {
 public:
  static constexpr const char* kTypeName = "GameBoardControlGame";

  // Interaction modes.
  static constexpr int kModeNormal = 0;
  static constexpr int kModeCarrying = 1;
  static constexpr int kModeMiniGame = 2;

  // The level counters the day keeps (the others stay 0).
  static constexpr int kMoneyCounter = 1;
  static constexpr int kTipsCounter = 2;
  static constexpr int kPlayTimeCounter = 4;
  static constexpr int kNoSeatTimeCounter = 5;
  static constexpr int kSkillsCounter = 6;
  static constexpr int kBestMiniGamesCounter = 7;
  static constexpr int kCandiesCounter = 9;
  static constexpr int kVipMoneyCounter = 10;
  static constexpr int kMiniGamesCounter = 11;
  static constexpr int kMiniGameResultsCounter = 12;
  static constexpr int kTrinketsCounter = 13;
  static constexpr int kRemovedServicesCounter = 14;
  static constexpr int kWomanCombosCounter = 15;
  static constexpr int kManCombosCounter = 16;
  static constexpr int kUnavailableCounter = 17;
  static constexpr int kExchangeHintsCounter = 18;
  static constexpr int kExchangesCounter = 19;

  // The hints the board may ask for once a level, in the order of its
  // flags.
  enum Hint {
    kHintTrinkets,
    kHintAutoExchange,
    kHintAngel,
    kHintUnavailableService,
    kHintVip,
    kHintQueue,
    kHintWait,
    kHintCandy,
    kHintCashQueue,
    kHintComboMan,
    kHintComboWoman,
    kHintSpeedupShoes,
    kHintCount
  };
  static const char* HintName(int hint);

  // Widgets and templates the board looks for.
  static constexpr const char* kInfoControlPath = "../info_control";
  static constexpr const char* kTutorialStatesPath = "../states";
  static constexpr const char* kSkipButtonPath = "window:/button_skip";
  static constexpr const char* kDoorChild = "door";
  static constexpr const char* kCandyStation = "station_candyb";
  static constexpr const char* kMiniGamePrefix = "window:/minigames/minigame_control_";
  static constexpr const char* kSmallMiniGamePrefix = "window:/minigame_control_";
  static constexpr const char* kMiniGameShadow = "window:/minigames/shadow";
  static constexpr const char* kDragSurfaceTemplate = "client_surface_widget";
  static constexpr const char* kWorkerTemplatePrefix = "worker_";
  static constexpr const char* kToolTemplatePrefix = "tool_";
  // The salon's client spots.
  static constexpr const char* kInSalonSpot = "insalon";
  static constexpr const char* kOutSalonSpot = "outsalon";
  static constexpr const char* kChooseSpot = "choose";
  static constexpr const char* kCashSpot = "cash";
  // What the board notes on a client: the looks for a seat it has left.
  static constexpr const char* kChooseCount = "choose_count";
  // The service of a client's first waiting seat.
  static constexpr const char* kFirstWaitingSeat = "wait0";
  // The cursors.
  static constexpr const char* kDefaultCursor = "default";
  static constexpr const char* kCanDragCursor = "can_drag";
  static constexpr const char* kDragCursor = "drag";
  // A client looks for a free seat this many more times after the first.
  static constexpr int kSeatLooks = 3;
  static constexpr int kDefaultChooseTime = 1000;
  static constexpr int kDefaultClientSpeed = 140;
  // The main worker takes a task at a station it stands this close to.
  static constexpr double kNearStation = 5.0;
  static constexpr int kDefaultCandyTime = 10000;
  static constexpr int kExpertSkills = 5;

  void Create() override;
  void SetOwner(IWidgetOwner* owner) override;
  void Detach() override;
  void Update(int dt) override;
  bool OnMouseMove(TPoint point, uint64_t keys) override;
  bool OnMouseDown(TPoint point, uint64_t keys, int button) override;
  bool OnMouseUp(TPoint point, uint64_t keys, int button) override;

  // IGameBoardControl
  void StartLevel(int level, bool replay, bool tutorial) override;
  void EndLevel() override;
  void SetSalon(const Ref<ISalonDef>& salon) override;
  int GetInteractionMode() const override { return interactionMode_; }

  // IStationOwner
  void ClientArrived(IClient* client, IParamCollection* params) override;
  void ClientPassedSpot(IClient* client, const std::string& spot) override;

  // IStationBoard
  bool CanStationServe(IClient* client, IParamsPropertyObject* stationType) override {
    return TGameBoardControlBase::CanStationServe(client, stationType);
  }
  void ClientLeaves(IClient* client, bool paid, int fallbackMoney) override;
  void ServiceUnavailable(IClient* client) override;
  void ComboReady(IClient* client, int comboType) override;
  bool IsDeadlock(IClient* client) override;
  void ComboFired(IClient* client) override;
  void CandyLaunched(const IParamCollection* params) override;
  void ServiceStarted(IClient* client, const std::string& service) override;
  bool StartMiniGame(IStation* station, IService* service) override;
  bool StartSmallMiniGame(IStation* station, IService* service) override;
  bool IsTutorialRunning() const override { return tutorialMode_; }
  void AdvanceTutorial() override;

  // ILevelBoard
  void TrimRemainingServices() override;
  void MiniGameFinished(IStation* station, IService* service, const IParamCollection* params,
                        int result) override;
  Ref<ISpotCollection> FindRoute(int x1, int y1, int x2, int y2) override;
  std::string GetServedVips() const override { return servedVips_; }
  void FillResults(IParamCollection* results) override;
  void ApplyDayCosts(const std::string& index) override;
  void SetTutorialRunning(bool on) override;
  void TutorialStepBack() override;

  // The operations the tutorial board changes.
  virtual void InitHints();
  // The clock and the arrivals of state 2.
  virtual void UpdatePlay(int dt);
  virtual void StartIntro();
  // The results go to the screen, once a level.
  virtual void FinishLevel(bool success);
  // The player lifts the finished client off the station; false unless
  // the station is in state 5.
  virtual bool BeginDrag(Ref<IStation> station);
  // The carried client is put down at the target (none: nowhere); false
  // when no client is carried. The target is taken by value: it may be the
  // hovered station, which the drop forgets.
  virtual bool DropClient(Ref<IStation> target);
  virtual void ClientSeated(IClient* client);
  virtual void CashQueued();

  // The board base's operations the level changes.
  void SetLevelDef(const Ref<IKalioLevelDef>& level) override;
  void EffectFinished(const std::string& name) override;
  void ClearBoard() override;
  void BuildSalon() override;

  // The salon closes: no more clients; the day ends with the last one.
  void CloseSalon();
  // The day is over: it is judged against the goal.
  void JudgeDay();
  // A new client walks in at the door; false when the manager made none.
  bool ClientEnters();
  // Hints.
  bool CanShowHint(const std::string& name);
  // Asks the screen to show the hint (placed by the client, if any); true
  // when it was shown.
  bool ShowHint(const std::string& name, IClient* client);
  // The hint of that flag when it may still be shown; clears the flag once
  // the screen showed it.
  bool ShowHintOnce(int hint, IClient* client);
  void SetSwapTarget(const Ref<IStation>& station);
  // The station at the point (board coordinates), the last first.
  Ref<IStation> StationAt(TPoint point, bool contourOnly);
  // A trinket at the point flies to the unhappiest client; true when a
  // trinket was hit.
  bool ClickTrinket(TPoint point);

  IWorker* GetMainWorker() const { return mainWorker_.get(); }
  const std::vector<Ref<IWorker>>& GetWorkers() const { return workers_; }
  IStation* GetCashDesk() const { return cashDesk_.get(); }
  IClient* GetCarriedClient() const { return carried_.get(); }
  IStation* GetHoveredStation() const { return hovered_.get(); }
  IStation* GetSwapTarget() const { return swapTarget_.get(); }
  IStation* GetDragSource() const { return dragSource_.get(); }
  IWidget* GetDragSurface() const { return dragSurface_.get(); }
  IWidget* GetBooklet() const { return booklet_.get(); }
  Ref<IClientCollection> GetOddClients() const { return oddClients_; }
  Ref<IClientManager> GetClientManager() const { return clientManager_; }
  TDoorManager* GetDoorManager() const { return doorManager_.get(); }
  Ref<IParamCollection> GetMiniGameResults() const { return miniGameResults_; }
  const std::string& GetMiniGameTypes() const { return miniGameTypes_; }
  IKalioControlMiniGame* GetMiniGameControl() const { return miniGameControl_.get(); }
  bool IsMiniGamePending() const { return miniGamePending_; }
  bool IsExpertReached() const { return expertReached_; }
  bool AreServicesTrimmed() const { return servicesTrimmed_; }
  bool IsBonusLevel() const { return bonusLevel_; }
  bool HasDayChoice() const { return hasDayChoice_; }
  bool IsFinished() const { return finished_; }
  bool GetHintFlag(int hint) const { return hint >= 0 && hint < kHintCount && hintFlags_[hint]; }
  int GetDeselectCount() const { return deselectCount_; }
  int GetCashRefusals() const { return cashRefusals_; }
  int GetWalkingIn() const { return walkingIn_; }
  int GetTimeBonus() const { return timeBonus_; }
  int GetCandyTimer() const { return candyTimer_; }
  int GetTutorialState() const { return tutorialState_; }
  int GetTutorialClients() const { return tutorialClients_; }
  double GetTimeRate() { return GetPropertyValueDef("time_rate", Value(1.0)).AsDouble(1.0); }
  IWidget* GetCursorWidget() const { return cursorWidget_.get(); }

 protected:
  // The tutorial step shown on "../states"; a step past its last ends the
  // tutorial.
  void SetTutorialState(int state);
  // Stores the step and shows it on "../states".
  void ShowTutorialState(int state);
  // One step forward or back; in state 2 the clock loses or gains ms.
  void StepTutorial(int delta, int clockMs);
  void SetTutorialClients(int count) { tutorialClients_ = count; }
  // Sends the client walking the client paths to the spot (endposx,
  // endposy), with the extra parameters given.
  void SendClientTo(IClient* client, const std::string& spot, IParamCollection* params);
  // The client walks out of the salon.
  void SendClientOut(IClient* client);
  // A client made by the manager joins the salon at the door (state 4, on
  // its way to the "choose" spot).
  void AdmitClient(const Ref<IClient>& client);
  void SetInteractionMode(int mode) { interactionMode_ = static_cast<uint8_t>(mode); }
  // The game's cursor of that name; the widget of the cursor now current.
  Ref<IWidget> SwitchCursor(const std::string& name);
  // Sends an event to the screen with the parameters.
  void SendBoardEvent(int code, const IParamCollection* params);
  std::vector<Ref<IClient>> ClientList() const;
  std::vector<Ref<IStation>> StationList() const;
  bool MainWorkerIdle() const;
  // The profile's parameter as text (def when there is no profile).
  std::string ProfileParam(const std::string& name, const std::string& def) const;
  void SetProfileParam(const std::string& name, const Value& value);
  // The level definition's parameter.
  Value LevelParam(const std::string& name, const Value& def) const;
  int LevelInt(const std::string& name, int def) const;

 private:
  // Level start steps.
  void ResetPatienceAndCosts();
  void StartDay();
  void SetMiniGameSkills();
  void SendLevelInfo();
  void StartBonusLevel();
  // Salon building.
  void BuildStations();
  void BuildWorkers();
  void BuildTools();
  // Per frame.
  void UpdateIntro();
  void UpdatePlaying(int dt);
  void UpdateClosing();
  void UpdateBonusEnd();
  void ServeCashQueue();
  void RunCandyTimer(int dt);
  void OpenPendingMiniGame();
  void UpdateHover();
  // Arrivals, by the client's state.
  void ClientLeftSalon(IClient* client);
  void ClientAtChooseSpot(IClient* client);
  void ClientAtSeat(IClient* client, IParamCollection* params);
  void ClientAtCash(IClient* client);
  // The expert goal, checked when a client reaches the cash desk.
  void CheckExpertGoal();
  // Cuts the remaining services of the clients in the salon or on their
  // way to the cash desk; the number removed is counted.
  int TrimServices();
  // The main worker, idle near the station's worker spot, takes the
  // station as a task.
  void GiveNearbyTask(IStation* station);
  void ShowMoneyEffect(IClient* client, const TClientPayment& payment, int hearts);
  // Deadlocks.
  bool OfferExchange(IClient* client);
  bool IsClientDeadlocked(IClient* client);
  void FreezeClients(bool frozen);
  // The lowest mood among the seated clients below 6 (the latest of
  // equals); nothing when none.
  Ref<IClient> UnhappiestClient() const;
  // Input.
  TPoint ToBoard(TPoint parentPoint) const;
  void ClickStation(const Ref<IStation>& station, bool& consumed);
  void EndDayShortcut();
  void HoverNormal(const Ref<IStation>& target);
  void HoverCarrying(const Ref<IStation>& target);
  // Puts the station's client in transit back (and the highlight off).
  void TakeBackPreview(IStation* station);

  bool hasDayChoice_ = false;
  Ref<IWorker> mainWorker_;
  std::vector<Ref<IWorker>> workers_;
  Ref<IWidget> dragSurface_;
  Ref<IClient> carried_;
  Ref<IStation> hovered_;
  Ref<IClientCollection> oddClients_;
  Ref<IStation> swapTarget_;
  Ref<IStation> dragSource_;
  Ref<IWidget> booklet_;
  int candyTimer_ = 0;
  std::string servedVips_;
  Ref<IStation> cashDesk_;
  Ref<IService> miniGameService_;
  Ref<IStation> miniGameStation_;
  bool miniGamePending_ = false;
  std::string miniGameTypes_;
  Ref<IParamCollection> miniGameResults_;
  bool servicesTrimmed_ = false;
  bool expertReached_ = false;
  uint8_t interactionMode_ = kModeNormal;
  Ref<IKalioControlMiniGame> miniGameControl_;
  std::array<bool, kHintCount> hintFlags_{};
  int deselectCount_ = 0;
  int cashRefusals_ = 0;
  int badMiniGameStreak_ = 0;
  int walkingIn_ = 0;
  int timeBonus_ = 0;
  bool bonusLevel_ = false;
  Ref<TDoorManager> doorManager_;
  bool tutorialMode_ = false;
  int tutorialClients_ = 0;
  int tutorialState_ = -1;
  Ref<IClientManager> clientManager_;
  Ref<IWidget> cursorWidget_;
  // The results went to the screen for this level.
  bool finished_ = false;
};

}  // namespace kalio
