// The level board: the working day itself. The per-frame machine of the
// game states, the intro, the clock and the arrivals, the seat search, the
// cash queue, payment, the expert goal, closing, judging and the results.
#include <cmath>
#include <string>

#include "engine/usage_stats.h"
#include "game/board/game_board_game.h"
#include "game/board/level_scoring.h"
#include "platform/trace_log.h"

namespace kalio {

namespace {

// Without params the default comes back unchanged.
int IntValue(const IParamCollection* params, const std::string& name, int def) {
  return params ? static_cast<int>(params->GetParamValue(name, Value(def)).AsInt(def)) : def;
}

// Reads an integer from the client's type parameters, or returns def when there is no client, no
// type or no such value.
int TypeInt(IClient* client, const std::string& name, int def) {
  Ref<IClientType> type = client ? client->GetClientType() : nullptr;
  return type ? IntValue(type->GetParams().get(), name, def) : def;
}

// Both anchors are rounded to the nearest integer, with ties going to even.
TPoint PositionOf(IWidget* widget) {
  return TPoint{RoundHalfEven(widget->GetAnchorLeft()), RoundHalfEven(widget->GetAnchorTop())};
}

// A sound of the client's own, else its gendered variant.
void PlayClientSound(IClient* client, const std::string& name) {
  if (client->GetSound(name))
    client->PlaySound(name, false, 0, 0);
  else
    client->PlaySound(name);
}

}  // namespace

// ---- The machine ----------------------------------------------------------------------------

void TGameBoardControlGame::Update(int dt) {
  // A report from a child may end the level and drop the last holder.
  Ref<TGameBoardControlGame> self(this);
  // Play time grows only while playing or closing, and before the state handlers run.
  TGameBoardControlBase::Update(dt);
  int state = GetGameState();
  if (state == kStatePlaying || state == kStateClosing)
    SetCounter(kPlayTimeCounter, GetCounter(kPlayTimeCounter) + dt);
  switch (state) {
    case kStateIntro:
      UpdateIntro();
      break;
    case kStatePlaying:
      UpdatePlaying(dt);
      break;
    case kStateClosing:
      UpdateClosing();
      break;
    case kStateFailed:
      if (EffectList().empty()) FinishLevel(false);
      break;
    default:
      break;
  }
  // The state is read again because a handler may have changed it. The cash queue, mini games and
  // hover run only while the salon is open or closing.
  state = GetGameState();
  if (state != kStatePlaying && state != kStateClosing) return;
  RunCandyTimer(dt);
  ServeCashQueue();
  if (interactionMode_ == kModeNormal) OpenPendingMiniGame();
  if (interactionMode_ != kModeMiniGame) UpdateHover();
}

void TGameBoardControlGame::UpdateIntro() {
  // Bonus levels have no intro effect: play starts as soon as there is no main worker, or it is
  // idle or at a station.
  if (bonusLevel_) {
    if (!mainWorker_ || mainWorker_->GetWorkerState() == IWorker::kIdle ||
        mainWorker_->GetWorkerState() == IWorker::kAtStation)
      SetGameState(kStatePlaying);
    return;
  }
  // A normal level waits until no tracked effect runs and the main worker is idle. The start
  // effect that StartIntro tracks then keeps this from firing again.
  if (EffectList().empty() && MainWorkerIdle()) StartIntro();
}

void TGameBoardControlGame::UpdatePlaying(int dt) {
  if (!bonusLevel_) {
    // In a normal level the tutorial does not run the clock here; arrivals then come through
    // CashQueued and EffectFinished calling UpdatePlay(0).
    if (!tutorialMode_) UpdatePlay(dt);
    return;
  }
  bool allPaid = true;
  // With no clients at all, allPaid stays true.
  for (const Ref<IClient>& client : ClientList()) allPaid = allPaid && client->GetState() == IClient::kPaid;
  if (MainWorkerIdle() && allPaid) UpdateBonusEnd();
  // UpdateBonusEnd may already have ended play, and then the clock must not run on.
  if (GetGameState() != kStatePlaying) return;
  SetTimeLeft(GetTimeLeft() - dt);
  if (GetTimeLeft() < 0) CloseSalon();
}

void TGameBoardControlGame::UpdateClosing() {
  bool allGone = true;
  for (const Ref<IClient>& client : ClientList()) {
    const int state = client->GetState();
    allGone =
        allGone && (state == IClient::kPaid || state == IClient::kOutOfPatience || state == IClient::kGaveUp);
  }
  // Closing waits until every client is paid, out of patience or gave up. A bonus level judges as
  // soon as no mini game is pending.
  if (allGone || (bonusLevel_ && !miniGamePending_)) JudgeDay();
}

void TGameBoardControlGame::UpdateBonusEnd() {
  // The bonus is the whole seconds left, so 12,500 ms gives 12. It joins the money counter at
  // once, but the shown money grows only after the bonus effect ends, or right away when there is
  // no effect.
  timeBonus_ = GetTimeLeft() / 1000;
  SetCounter(kMoneyCounter, GetCounter(kMoneyCounter) + timeBonus_);
  if (timeBonus_ > 0) {
    Ref<IParamCollection> params = ParamsFromString("\\money=" + std::to_string(timeBonus_));
    if (ShowEffect("scenario_timebonus", params.get(), true)) {
      SetGameState(kStateTimeBonus);
      return;
    }
  }
  SetMoney(GetMoney() + timeBonus_, true);
  JudgeDay();
}

void TGameBoardControlGame::StartIntro() {
  // If the tutorial's start effect cannot be shown, play and the tutorial begin at once. The main
  // worker cannot queue at the cash desk until CashQueued allows it.
  if (tutorialMode_) {
    Ref<IParamCollection> params = ParamsFromString("\\text=%level_tutorial%");
    if (!ShowEffect("scenario_start_level", params.get(), true)) {
      SetGameState(kStatePlaying);
      SetTutorialState(0);
      UpdatePlay(0);
    }
    if (cashDesk_) cashDesk_->SetMainWorkerCanQueue(false);
    return;
  }
  Ref<IParamCollection> params =
      ParamsFromString(bonusLevel_ ? "\\text=%start_bonus_level%" : "\\text=%level_open_salon%");
  if (!ShowEffect(bonusLevel_ ? "scenario_start_bonus_level" : "scenario_start_level", params.get(), true))
    SetGameState(kStatePlaying);
}

void TGameBoardControlGame::EffectFinished(const std::string& name) {
  TGameBoardControlBase::EffectFinished(name);
  const int state = GetGameState();
  // In the intro of a normal level, the end of any tracked effect starts play, and in the tutorial
  // it also starts the tutorial.
  if (state == kStateIntro && !bonusLevel_) {
    SetGameState(kStatePlaying);
    if (tutorialMode_) {
      SetTutorialState(0);
      UpdatePlay(0);
    }
  } else if ((state == kStateCompleted || state == kStateFailed) &&
             (name == "level_complete" || name == "level_failed")) {
    // The level finishes only when the completion or failure effect itself ends. FinishLevel's own
    // guard covers the Update path that also asks.
    FinishLevel(state == kStateCompleted);
  } else if (state == kStateTimeBonus && name == "scenario_timebonus") {
    SetMoney(GetMoney() + timeBonus_, true);
    JudgeDay();
  }
}

// ---- The clock and the arrivals ------------------------------------------------------------------

void TGameBoardControlGame::UpdatePlay(int dt) {
  if (GetGameState() != kStatePlaying) return;
  if (clientManager_) {
    // While no waiting seat is free, that time is added to the no-seat counter.
    const int freeSeats = FindFreeStation(kWaitStationType).first;
    if (freeSeats == 0) SetCounter(kNoSeatTimeCounter, GetCounter(kNoSeatTimeCounter) + dt);
    bool due = false;
    if (tutorialMode_) {
      // In the tutorial a client comes whenever a seat is free. Otherwise the manager is asked
      // with the free seats minus clients still walking in: 3 free seats and 2 walking in gives 1.
      due = freeSeats > 0;
    } else {
      clientManager_->Advance(dt);
      due = clientManager_->IsClientDue(freeSeats - walkingIn_);
    }
    if (due) ClientEnters();
  }
  // UpdatePlay(0) from the tutorial leaves the clock as it is.
  SetTimeLeft(GetTimeLeft() - dt);
  if (GetTimeLeft() < 0) CloseSalon();
}

bool TGameBoardControlGame::ClientEnters() {
  Ref<IClient> client = clientManager_ ? clientManager_->NextClient(false) : nullptr;
  if (!client) return false;
  AdmitClient(client);
  if (tutorialMode_) ++tutorialClients_;
  return true;
}

void TGameBoardControlGame::AdmitClient(const Ref<IClient>& client) {
  // walkingIn_ counts clients who have entered but have not yet reserved a seat or given up.
  // ClientAtChooseSpot takes them off again.
  ++walkingIn_;
  Ref<ISalonDef> salon = GetSalon();
  Ref<IPathGraph> paths = salon ? salon->GetClientPaths() : nullptr;
  // Without a salon, paths or the in-salon spot, the client keeps its own position.
  if (Ref<IGraphSpot> door = paths ? paths->FindSpot(kInSalonSpot) : nullptr) {
    client->SetAnchorLeft(door->GetX());
    client->SetAnchorTop(door->GetY());
  }
  GetClients()->AddClient(client);
  AddWidget(client);
  client->SetState(IClient::kEntering);
  SendClientTo(client.get(), kChooseSpot, nullptr);
}

void TGameBoardControlGame::SendClientTo(IClient* client, const std::string& spotName,
                                         IParamCollection* extra) {
  Ref<TParamCollection> params = NewParamCollection();
  // The extra parameters are copied first, so the spot's end position and the type's speed replace
  // any of the same name.
  if (extra) CopyParams(extra, params.get());
  Ref<ISalonDef> salon = GetSalon();
  Ref<IPathGraph> paths = salon ? salon->GetClientPaths() : nullptr;
  if (Ref<IGraphSpot> spot = paths ? paths->FindSpot(spotName) : nullptr) {
    params->SetParam("endposx", Value(spot->GetX()));
    params->SetParam("endposy", Value(spot->GetY()));
  }
  params->SetParam("speed", Value(TypeInt(client, "speed", kDefaultClientSpeed)));
  client->Notify(IClient::kNotifyWalk, params.get());
}

void TGameBoardControlGame::SendClientOut(IClient* client) { SendClientTo(client, kOutSalonSpot, nullptr); }

void TGameBoardControlGame::CloseSalon() {
  WriteLog("Salon closed. Level = " + std::to_string(GetLevel()));
  SetGameState(kStateClosing);
  if (Ref<IKalioInfoControl> panel = GetInfoControl()) panel->ShowTimeOver();
  // Releasing the door lets it close unless clients are in the doorway.
  if (doorManager_) doorManager_->SetHeld(false);
  if (Ref<ITrinketManager> trinkets = GetTrinketManager(); trinkets && trinkets->VisibleCount() > 0)
    ShowHintOnce(kHintTrinkets, nullptr);
}

// ---- A client arrives ---------------------------------------------------------------------

void TGameBoardControlGame::ClientArrived(IClient* client, IParamCollection* params) {
  if (!client) return;
  // Keeps the client alive while a handler removes it from the board's children.
  Ref<IClient> keep(client);
  switch (client->GetState()) {
    case IClient::kPaid:
    case IClient::kOutOfPatience:
    case IClient::kGaveUp:
      ClientLeftSalon(client);
      break;
    case IClient::kEntering:
    case IClient::kChoosing:
      ClientAtChooseSpot(client);
      break;
    case IClient::kToSeat:
      ClientAtSeat(client, params);
      break;
    case IClient::kToCash:
      ClientAtCash(client);
      break;
    default:
      break;
  }
}

void TGameBoardControlGame::ClientLeftSalon(IClient* client) {
  oddClients_->RemoveClient(client);
  client->SetVisible(false);
  GetChildren()->RemoveWidget(client);
}

void TGameBoardControlGame::ClientAtChooseSpot(IClient* client) {
  // With a seat: services are filled, patience is frozen during a mini game, and once the expert
  // goal is reached the new client's services are trimmed and counted. The seat is then reserved
  // before the walk.
  Ref<IStation> seat = FindFreeStation(kWaitStationType).second;
  if (seat) {
    if (clientManager_) clientManager_->FillServices(client);
    client->SetPatienceFrozen(interactionMode_ == kModeMiniGame);
    if (expertReached_)
      SetCounter(kRemovedServicesCounter,
                 GetCounter(kRemovedServicesCounter) + client->RemoveServices(false));
    seat->ReservePlace();
    --walkingIn_;
    client->SetState(IClient::kToSeat);
    const TPoint at = seat->GetNextClientSpot();
    Ref<TParamCollection> params = NewParamCollection();
    params->SetParam("station", Value(Ref<TAbstractObject>(seat.get())));
    params->SetParam("endposx", Value(at.x));
    params->SetParam("endposy", Value(at.y));
    params->SetParam("speed", Value(TypeInt(client, "speed", kDefaultClientSpeed)));
    client->Notify(IClient::kNotifyWalk, params.get());
    return;
  }
  // Say kSeatLooks were 2. Entering stores 2 and the client waits. Later returns store 1, then 0.
  // The next return gives up, so there are three waits. A choosing client without the property
  // reads -1 and gives up at once.
  int looksLeft = static_cast<int>(client->GetPropertyValueDef(kChooseCount, Value(-1)).AsInt(-1));
  if (client->GetState() == IClient::kChoosing && looksLeft <= 0) {
    --walkingIn_;
    client->ShowIcon(IClient::kIconSad, nullptr);
    client->SetState(IClient::kGaveUp);
    SendClientOut(client);
    return;
  }
  if (client->GetState() == IClient::kEntering) {
    looksLeft = kSeatLooks;
    ShowHintOnce(kHintWait, client);
  } else {
    --looksLeft;
  }
  client->SetPropertyValue(kChooseCount, Value(looksLeft));
  client->SetState(IClient::kChoosing);
  Ref<TParamCollection> params = NewParamCollection();
  params->SetParam("choose_time", Value(TypeInt(client, "choose_time", kDefaultChooseTime)));
  client->Notify(IClient::kNotifyWait, params.get());
  PlayClientSound(client, "sound_client_find");
}

void TGameBoardControlGame::ClientAtSeat(IClient* client, IParamCollection* params) {
  // The seat comes from the walk's "station" parameter. Without it the arrival is ignored and the
  // reservation stays.
  Ref<IStation> seat = params ? params->Get("station").AsObjectOf<IStation>() : nullptr;
  if (!seat) return;
  seat->CancelReservation();
  seat->AddClient(Ref<IClient>(client), false);
  client->SetState(IClient::kInSalon);
  PlayClientSound(client, "sound_client_sit");
  ClientSeated(client);
  // A random trinket appears while fewer are visible than the level's "trinkets" value, which
  // defaults to 3.
  if (Ref<ITrinketManager> trinkets = GetTrinketManager();
      trinkets && trinkets->VisibleCount() < LevelInt("trinkets", 3))
    trinkets->ShowRandomTrinket();
  Ref<IClientType> type = client->GetClientType();
  // Clients whose type has "chudik" set are tracked in oddClients_ until they reach the cash desk
  // or leave.
  if (type && type->GetParams()->GetParamValue("chudik", Value("no")).AsBool(false))
    oddClients_->AddClient(Ref<IClient>(client));
  if (client->IsVip()) ShowHintOnce(kHintVip, nullptr);
}

void TGameBoardControlGame::ClientSeated(IClient* client) {
  // The booklet hears only of clients whose current service is kFirstWaitingSeat.
  if (booklet_ && client->GetCurrentService() == kFirstWaitingSeat) {
    Ref<TParamCollection> params = NewParamCollection();
    params->SetParam("client", Value(Ref<TAbstractObject>(client)));
    booklet_->Notify(1, params.get());
  }
  if (tutorialMode_) AdvanceTutorial();
}

void TGameBoardControlGame::ClientAtCash(IClient* client) {
  oddClients_->RemoveClient(client);
  Ref<IStation> desk = cashDesk_;
  if (!desk) return;
  desk->CancelReservation();
  // The expert goal is checked at each cash arrival until it is reached.
  if (!expertReached_) CheckExpertGoal();
  client->SetState(IClient::kInSalon);
  desk->AddClient(Ref<IClient>(client), false);
  GiveNearbyTask(desk.get());
}

void TGameBoardControlGame::GiveNearbyTask(IStation* station) {
  if (!mainWorker_ || !station || mainWorker_->GetWorkerState() != IWorker::kIdle) return;
  const TPoint spot = station->GetWorkerSpot();
  // The distance is straight-line, from the main worker's anchor to the station's worker spot.
  // Only an idle main worker within kNearStation gets the task.
  const double distance =
      std::hypot(mainWorker_->GetAnchorLeft() - spot.x, mainWorker_->GetAnchorTop() - spot.y);
  if (distance <= kNearStation) mainWorker_->AddTask(Ref<IStation>(station), false);
}

// ---- The cash queue and payment --------------------------------------------------------------

void TGameBoardControlGame::ServeCashQueue() {
  Ref<IStation> desk = cashDesk_;
  if (!desk || !desk->HasFreePlace()) return;
  Ref<ISalonDef> salon = GetSalon();
  Ref<IPathGraph> paths = salon ? salon->GetClientPaths() : nullptr;
  for (const Ref<IClient>& client : ClientList()) {
    Ref<IStation> station = client->GetStation();
    // Only clients whose current service is the cash desk and who sit at another station are
    // considered.
    if (client->GetCurrentService() != kCashStationType || !station || station == desk) continue;
    // The station gives up its last queued client: one seated before others
    // goes when they have left.
    Ref<IClientCollection> queue = station->GetClients();
    // Only the station's last queued client may go, so a client seated earlier waits until the
    // ones after it have left.
    if (!queue || queue->Count() == 0 || queue->GetClient(queue->Count() - 1) != client) continue;
    station->PopClient(false);
    TPoint to = desk->GetNextClientSpot();
    // The salon's cash spot, when the paths have one, replaces the desk's next client spot as the
    // destination.
    if (Ref<IGraphSpot> spot = paths ? paths->FindSpot(kCashSpot) : nullptr)
      to = {spot->GetX(), spot->GetY()};
    desk->ReservePlace();
    client->SetState(IClient::kToCash);
    client->ShowIcon(IClient::kIconService, nullptr);
    Ref<TParamCollection> params = NewParamCollection();
    params->SetParam("client", Value(Ref<TAbstractObject>(client.get())));
    params->SetParam("endposx", Value(to.x));
    params->SetParam("endposy", Value(to.y));
    params->SetParam("station", Value(Ref<TAbstractObject>(desk.get())));
    params->SetParam("speed", Value(TypeInt(client.get(), "speed", kDefaultClientSpeed)));
    client->Notify(IClient::kNotifyWalk, params.get());
    CashQueued();
  }
}

void TGameBoardControlGame::CashQueued() {
  if (!tutorialMode_) return;
  // After more than two tutorial clients the main worker may queue at the desk. Before that, each
  // queued client lets another one enter.
  if (tutorialClients_ > 2) {
    if (cashDesk_) cashDesk_->SetMainWorkerCanQueue(true);
  } else {
    UpdatePlay(0);
  }
}

void TGameBoardControlGame::ClientLeaves(IClient* client, bool paid, int fallbackMoney) {
  if (!client) return;
  Ref<IClient> keep(client);
  if (paid) {
    TClientPayment payment = client->Pay();
    // A bill of 0 from Pay is replaced by fallbackMoney.
    if (payment.bill == 0) payment.bill = fallbackMoney;
    const int hearts = client->GetHearts();
    // The shown money gets bill plus tip. The counters keep tips, bill and hearts apart: the money
    // counter counts the bill only, and skills count hearts.
    SetMoney(GetMoney() + payment.bill + payment.tip, true);
    SetHearts(GetHearts() + hearts, true);
    SetCounter(kTipsCounter, GetCounter(kTipsCounter) + payment.tip);
    SetCounter(kMoneyCounter, GetCounter(kMoneyCounter) + payment.bill);
    SetCounter(kSkillsCounter, GetCounter(kSkillsCounter) + hearts);
    ShowMoneyEffect(client, payment, hearts);
    // Names of served VIP types are appended, each followed by ",".
    if (client->IsVip() && client->GetClientType()) servedVips_ += client->GetClientType()->GetName() + ",";
    client->ShowIcon(IClient::kIconHappy, nullptr);
  } else {
    client->ShowIcon(IClient::kIconAngry, nullptr);
    ShowHintOnce(kHintAngel, nullptr);
  }
  SendClientOut(client);
}

void TGameBoardControlGame::ShowMoneyEffect(IClient* client, const TClientPayment& payment, int hearts) {
  Ref<TParamCollection> params = NewParamCollection();
  params->SetParam("name", Value(client->GetName()));
  params->SetParam("money", Value(payment.bill));
  params->SetParam("tip", Value(payment.tip));
  const TPoint at = mainWorker_ ? PositionOf(mainWorker_.get()) : TPoint{0, 0};
  params->SetParam("anchor_left", Value(at.x));
  params->SetParam("anchor_top", Value(at.y));
  // Hearts from 2 up switch on their images: 3 hearts sets visible2 and visible3, while 0 or 1
  // sets none.
  for (int n = 2; n <= hearts; ++n) params->SetParam("visible" + std::to_string(n), Value("yes"));
  ShowEffect("client_money", params.get(), false);
}

// ---- The expert goal -----------------------------------------------------------------------------

int TGameBoardControlGame::TrimServices() {
  int removed = 0;
  for (const Ref<IClient>& client : ClientList())
    if (client->GetState() < IClient::kPaid || client->GetState() == IClient::kToCash)
      removed += client->RemoveServices(false);
  SetCounter(kRemovedServicesCounter, GetCounter(kRemovedServicesCounter) + removed);
  return removed;
}

void TGameBoardControlGame::TrimRemainingServices() {
  servicesTrimmed_ = true;
  TrimServices();
}

void TGameBoardControlGame::CheckExpertGoal() {
  // Expected money is the money now plus what unfinished clients have been billed so far. Money
  // 400 with clients billed 50 and 30 gives 480.
  int expected = GetMoney();
  for (const Ref<IClient>& client : ClientList())
    if (client->GetState() < IClient::kPaid || client->GetState() == IClient::kToCash)
      expected += client->GetBilledSoFar(false);
  const int expert = LevelInt("expert_money", 0);
  if (!ExpertGoalReached(expert, expected)) return;
  TrimServices();
  expertReached_ = true;
  const int seconds = LevelInt("time", 0);
  WriteLog("Level = " + std::to_string(GetLevel()) + ". Expert goal reached. Expert money = " +
           std::to_string(expert) + ". Money = " + std::to_string(expected) + ". Time = " +
           std::to_string(GetCounter(kPlayTimeCounter) / 1000) + " basetime=" + std::to_string(seconds) +
           ". Removed services = " + std::to_string(GetCounter(kRemovedServicesCounter)));
  // While still playing, the clock is hurried from the level's base time, the current rate and the
  // play time so far.
  if (GetGameState() == kStatePlaying)
    SetPropertyValue("time_rate",
                     Value(HurriedTimeRate(seconds, GetTimeRate(), GetCounter(kPlayTimeCounter))));
}

// ---- Judging and the results ----------------------------------------------------------------------

void TGameBoardControlGame::JudgeDay() {
  const TDayTotals day{GetCounter(kMoneyCounter), GetCounter(kTipsCounter),
                       GetCounter(kRemovedServicesCounter)};
  // A new time rate goes to the profile only for a first play of a normal level, and only when
  // NextTimeRate gives one.
  if (!IsReplay() && !bonusLevel_)
    if (std::optional<double> next = NextTimeRate(GetTimeRate(), LevelInt("expert_money", 0), day))
      SetProfileParam("time_rate", Value(*next));
  const std::string summary = "level=" + std::to_string(GetLevel()) + ";money=" + std::to_string(day.money) +
                              ";tips=" + std::to_string(day.tips) +
                              ";time=" + std::to_string(GetCounter(kPlayTimeCounter) / 1000) + ";finished=";
  if (!GoalReached(LevelInt("goal_money", 0), day)) {
    SetGameState(kStateFailed);
    Ref<IWidget> effect = ShowEffect("scenario_level_failed", nullptr, true);
    if (effect && effect->GetName() != "level_failed")
      WriteLog("TGameBoardControlGame.JudgeDay: the failure effect is named \"" + effect->GetName() +
                   "\", not \"level_failed\"; the day ends at once",
               LogLevel::Warning);
    // Without the failure effect, or when it bears another name, the day ends at once; otherwise
    // its end finishes the level.
    if (!effect || effect->GetName() != "level_failed") FinishLevel(false);
    RecordUsageEvent("level", summary + "no");
    return;
  }
  Ref<IServiceCollection> services = GetServices();
  Ref<IService> hi = services ? services->GetService(Value("hi")) : nullptr;
  // Moving the workers out and clearing the list leaves workers_ empty. Each moved worker starts
  // the "hi" service when the services define it.
  std::vector<Ref<IWorker>> workers = std::move(workers_);
  workers_.clear();
  if (hi)
    for (const Ref<IWorker>& worker : workers) worker->StartWork(hi);
  SetGameState(kStateCompleted);
  Ref<IWidget> effect = ShowEffect("level_complete", nullptr, true);
  // The extra "ps_level_complete" effect is untracked, and is shown only when the completion
  // effect was.
  if (effect) ShowEffect("ps_level_complete", nullptr, false);
  if (effect && effect->GetName() != "level_complete")
    WriteLog("TGameBoardControlGame.JudgeDay: the completion effect is named \"" + effect->GetName() +
                 "\", not \"level_complete\"; the day ends at once",
             LogLevel::Warning);
  if (!effect || effect->GetName() != "level_complete") FinishLevel(true);
  RecordUsageEvent("level", summary + "yes");
}

void TGameBoardControlGame::FinishLevel(bool) {
  // Money and hearts are redrawn without animation on every call; everything after the guard runs
  // once.
  SetMoney(GetMoney(), false);
  SetHearts(GetHearts(), false);
  Ref<IKalioLevelDef> level = GetLevelDef();
  // Once a level: the state-5 frame and the failure effect's end both ask.
  if (!level || finished_) return;
  finished_ = true;
  int died = 0;
  for (const Ref<IClient>& client : ClientList()) {
    // Only clients that are still children of this board are stopped and removed. Clients out of
    // patience are counted wherever they are.
    if (client->GetOwner() == static_cast<IWidgetOwner*>(this)) {
      client->Notify(IClient::kNotifyStop, nullptr);
      GetChildren()->RemoveWidget(client.get());
    }
    if (client->GetState() == IClient::kOutOfPatience) ++died;
  }
  const int expert = LevelInt("expert_money", 0);
  Ref<TParamCollection> results = NewParamCollection();
  int expertSkills = 0;
  // The expert bonus compares the total money with expert_money, and adds kExpertSkills to the
  // skills counter.
  if (GetMoney() >= expert) {
    expertSkills = kExpertSkills;
    SetCounter(kSkillsCounter, GetCounter(kSkillsCounter) + kExpertSkills);
  }
  results->SetParam("expert_skills", Value(expertSkills));
  results->SetParam("minigame_skills", Value(GetCounter(kBestMiniGamesCounter)));
  results->SetParam("is_bonus_level", Value(bonusLevel_));
  results->SetParam("level", Value(GetLevel()));
  results->SetParam("money", Value(ProfileParam("money", "0")));
  results->SetParam("expert_money", Value(expert));
  results->SetParam("goal_money", Value(LevelInt("goal_money", 0)));
  results->SetParam("level_money", Value(GetCounter(kMoneyCounter)));
  results->SetParam("level_tips", Value(GetCounter(kTipsCounter)));
  results->SetParam("combo_woman", Value(GetCounter(kWomanCombosCounter)));
  results->SetParam("combo_man", Value(GetCounter(kManCombosCounter)));
  results->SetParam("Replay", Value(IsReplay()));
  results->SetParam("clients", Value(Ref<TAbstractObject>(GetClients().get())));
  results->SetParam("died_clients", Value(died));
  results->SetParam("mg_results", Value(Ref<TAbstractObject>(miniGameResults_.get())));
  results->SetParam("mg_types", Value(miniGameTypes_));
  // The effect list is emptied before the event goes out.
  ClearEffectList();
  SendBoardEvent(kEventLevelFinished, results.get());
}

void TGameBoardControlGame::FillResults(IParamCollection* results) {
  if (!results) return;
  // Earned money is the money counter plus tips. The total adds the VIP money, and expert status
  // compares earned with expert_money.
  const int earned = GetCounter(kMoneyCounter) + GetCounter(kTipsCounter);
  int died = 0;
  int out = 0;
  std::vector<Ref<IClient>> clients = ClientList();
  for (const Ref<IClient>& client : clients) {
    died += client->GetState() == IClient::kOutOfPatience;
    out += client->GetState() == IClient::kGaveUp;
  }
  results->SetParam("game_state", Value(GetGameState()));
  results->SetParam("level_completed", Value(GetGameState() == kStateCompleted ? "yes" : "no"));
  results->SetParam("level", Value(GetLevel()));
  results->SetParam("level_money", Value(earned));
  results->SetParam("total_level_money", Value(earned + GetCounter(kVipMoneyCounter)));
  results->SetParam("skills", Value(GetCounter(kSkillsCounter) + GetCounter(kBestMiniGamesCounter)));
  results->SetParam("expert_status", Value(earned >= LevelInt("expert_money", 0) ? "yes" : "no"));
  results->SetParam("clients", Value(static_cast<int>(clients.size())));
  results->SetParam("died_clients", Value(died));
  results->SetParam("out_clients", Value(out));
}

}  // namespace kalio
