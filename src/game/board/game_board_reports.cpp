// The level board: what the stations and clients report besides the main
// flow. Mini-games (opened, skipped for a combo, booked), combos, refused
// and started services, candies and their timer, clients blocking each
// other's next station, and the door clients pass.
#include <string>

#include "engine/usage_stats.h"
#include "game/board/game_board_game.h"
#include "game/board/level_scoring.h"

namespace kalio {

namespace {

// Returns def when there is no service, so callers may pass a null service.
std::string ServiceParam(IService* service, const std::string& name, const std::string& def) {
  return service ? service->GetParams()->GetParamValue(name, Value(def)).AsString(def) : def;
}

int ServiceInt(IService* service, const std::string& name, int def) {
  return service ? static_cast<int>(service->GetParams()->GetParamValue(name, Value(def)).AsInt(def)) : def;
}

// A station without a "combos" property counts as having 0 combos.
int Combos(IStation* station) {
  return static_cast<int>(station->GetPropertyValueDef("combos", Value(0)).AsInt(0));
}

// Anchors are rounded half to even: 10.5 gives 10 and 11.5 gives 12.
TPoint PositionOf(IWidget* widget) {
  return TPoint{RoundHalfEven(widget->GetAnchorLeft()), RoundHalfEven(widget->GetAnchorTop())};
}

// The middle of the widget's box in its parent's coordinates.
TPoint CentreOf(IWidget* widget) {
  const TRect r = widget->GetRect();
  // Integer division: left 10 and right 15 give 12.
  return TPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

}  // namespace

// ---- Mini-games --------------------------------------------------------------------------------

bool TGameBoardControlGame::StartMiniGame(IStation* station, IService* service) {
  // Only records the request; the mini-game opens later in OpenPendingMiniGame. Requests are
  // refused once the day is completed or failed, and a newer request replaces an older pending
  // one.
  const int state = GetGameState();
  if (!station || state == kStateCompleted || state == kStateFailed) return false;
  miniGameStation_ = Ref<IStation>(station);
  miniGameService_ = Ref<IService>(service);
  miniGamePending_ = true;
  return true;
}

// The pending flag is cleared before any check, so a mini-game that cannot open is not tried
// again. When it does open, the control is looked up as kMiniGamePrefix plus the service's
// "mini_game_type". The board then switches to mini-game mode and freezes patience until
// MiniGameFinished.
void TGameBoardControlGame::OpenPendingMiniGame() {
  if (!miniGamePending_) return;
  Ref<IStation> station = miniGameStation_;
  Ref<IService> service = miniGameService_;
  miniGamePending_ = false;
  if (!station) return;
  Ref<IKalioControlMiniGame> control(dynamic_cast<IKalioControlMiniGame*>(
      FindWidget(kMiniGamePrefix + ServiceParam(service.get(), "mini_game_type", "")).get()));
  // With 3 combos (odd and at least 3), or with no control found, the game is settled at once as
  // skipped; with 1 or 4 combos it is played.
  if (SkipsMiniGame(Combos(station.get()), static_cast<bool>(control))) {
    MiniGameFinished(station.get(), service.get(), nullptr, kMiniGameSkipped);
    if (Ref<IClient> first = station->GetFirstClient()) ShowHintOnce(kHintComboWoman, first.get());
    return;
  }
  miniGameControl_ = control;
  control->Start(station, service);
  cursorWidget_ = SwitchCursor(kDefaultCursor);
  interactionMode_ = kModeMiniGame;
  FreezeClients(true);
}

// Small mini-games start at once, beside the station, and change neither the mode nor patience.
// With the default shifts a station at (200, 300) puts the control at (180, 330). True is returned
// even when the game is skipped.
bool TGameBoardControlGame::StartSmallMiniGame(IStation* station, IService* service) {
  const int state = GetGameState();
  if (!station || state == kStateCompleted || state == kStateFailed) return false;
  Ref<IStation> keep(station);
  Ref<IKalioControlMiniGame> control(dynamic_cast<IKalioControlMiniGame*>(
      FindWidget(kSmallMiniGamePrefix + ServiceParam(service, "mini_game_type", "")).get()));
  if (!SkipsMiniGame(Combos(station), static_cast<bool>(control))) {
    control->SetAnchorLeft(station->GetAnchorLeft() + ServiceInt(service, "shiftleft", -20));
    control->SetAnchorTop(station->GetAnchorTop() + ServiceInt(service, "shifttop", 30));
    control->Start(keep, Ref<IService>(service));
    return true;
  }
  MiniGameFinished(station, service, nullptr, kMiniGameSkipped);
  if (Ref<IClient> first = station->GetFirstClient()) ShowHintOnce(kHintComboWoman, first.get());
  return true;
}

// A result of 2 earns a heart and counts as a best game. Every result adds to the played count and
// the results total, and is booked per type as "mg_<type>_<result+1>": type t with result 0 bumps
// "mg_t_1".
void TGameBoardControlGame::MiniGameFinished(IStation* station, IService* service,
                                             const IParamCollection* params, int result) {
  Ref<IStation> keep(station);
  Ref<IService> keepService(service);
  if (result == 2) {
    SetHearts(GetHearts() + 1, true);
    SetCounter(kBestMiniGamesCounter, GetCounter(kBestMiniGamesCounter) + 1);
  }
  SetCounter(kMiniGamesCounter, GetCounter(kMiniGamesCounter) + 1);
  SetCounter(kMiniGameResultsCounter, GetCounter(kMiniGameResultsCounter) + result);
  const std::string type = ServiceParam(service, "mini_game_type", "");
  // Keeps a slash-separated list without duplicates: t, u, t gives "t/u". Wrapping both sides in
  // slashes keeps "tu" from matching "t".
  if (("/" + miniGameTypes_ + "/").find("/" + type + "/") == std::string::npos)
    miniGameTypes_ += (miniGameTypes_.empty() ? "" : "/") + type;
  const std::string booked = "mg_" + type + "_" + std::to_string(result + 1);
  miniGameResults_->SetParam(booked, Value(miniGameResults_->GetParamValue(booked, Value(0)).AsInt(0) + 1));
  // Results of 0 or less while playing build a streak; the third in a row shows the hint and
  // restarts the count. A good result, or play that is not running, resets it.
  if (GetGameState() != kStatePlaying || result > 0) {
    badMiniGameStreak_ = 0;
  } else if (++badMiniGameStreak_ >= 3) {
    badMiniGameStreak_ = 0;
    ShowHint("hint_bad_minigame", nullptr);
  }
  if (station) station->MiniGameFinished(result, params);
  // A small mini-game never held the station or changed the mode, so there is nothing to undo.
  if (ServiceParam(service, "small_mini_game", "no") == "yes") return;
  miniGameStation_.reset();
  miniGameService_.reset();
  miniGameControl_.reset();
  SetEnabled(true);
  interactionMode_ = kModeNormal;
  FreezeClients(false);
}

void TGameBoardControlGame::FreezeClients(bool frozen) {
  for (const Ref<IClient>& client : ClientList()) client->SetPatienceFrozen(frozen);
}

// ---- Combos, services, candies -----------------------------------------------------------------

void TGameBoardControlGame::ComboReady(IClient* client, int comboType) {
  if (comboType == 1) {
    SetCounter(kWomanCombosCounter, GetCounter(kWomanCombosCounter) + 1);
    return;
  }
  SetCounter(kManCombosCounter, GetCounter(kManCombosCounter) + 1);
  ShowHintOnce(kHintComboMan, client);
}

// The sound plays even without a client. A client without a type counts as combo type 1, and the
// hint needs the current service to have "mini_game" set to "yes".
void TGameBoardControlGame::ComboFired(IClient* client) {
  PlaySound("sound_combo_activate", false, 0, 0);
  if (!client) return;
  Ref<IClientType> type = client->GetClientType();
  const bool woman = !type || type->GetParams()->GetParamValue("combo_type", Value(1)).AsInt(1) == 1;
  Ref<IServiceCollection> services = GetServices();
  Ref<IService> current = services ? services->GetService(Value(client->GetCurrentService())) : nullptr;
  if (woman && ServiceParam(current.get(), "mini_game", "no") == "yes") ShowHintOnce(kHintComboWoman, client);
}

void TGameBoardControlGame::ServiceUnavailable(IClient* client) {
  SetCounter(kUnavailableCounter, GetCounter(kUnavailableCounter) + 1);
  ShowHintOnce(kHintUnavailableService, client);
}

void TGameBoardControlGame::ServiceStarted(IClient* client, const std::string& service) {
  if (service == "shoes") ShowHintOnce(kHintSpeedupShoes, client);
}

// Every client in the salon gains one mood step and gets its own candy effect, flying from (x1,
// y1), or (0, 0) without params, to its centre. From (0, 0) to (300, 400) the distance is 500, so
// timetolive is 0.8 × 500 + 300 = 700.
void TGameBoardControlGame::CandyLaunched(const IParamCollection* params) {
  SetCounter(kCandiesCounter, GetCounter(kCandiesCounter) + 1);
  const TPoint from{params ? static_cast<int>(params->GetParamValue("x1", Value(0)).AsInt(0)) : 0,
                    params ? static_cast<int>(params->GetParamValue("y1", Value(0)).AsInt(0)) : 0};
  for (const Ref<IClient>& client : ClientList()) {
    if (client->GetState() != IClient::kInSalon) continue;
    client->ChangeMood(1);
    Ref<IParamCollection> effect = params ? CloneParams(params) : NewParamCollection();
    const TPoint to = CentreOf(client.get());
    effect->SetParam("name", Value(client->GetName()));
    effect->SetParam("x2", Value(to.x));
    effect->SetParam("y2", Value(to.y));
    effect->SetParam("timetolive", Value(FlightBetween(from, to).timeToLive));
    ShowEffect("effect_candy_for_client", effect.get(), false);
  }
}

// Only clients in the salon with mood below 6 qualify. Because of <=, a tie goes to the later
// client in the list. When no client qualifies the result is null.
Ref<IClient> TGameBoardControlGame::UnhappiestClient() const {
  Ref<IClient> lowest;
  for (const Ref<IClient>& client : ClientList())
    if (client->GetState() == IClient::kInSalon && client->GetMoodLevel() < 6 &&
        (!lowest || client->GetMoodLevel() <= lowest->GetMoodLevel()))
      lowest = client;
  return lowest;
}

// Without an unhappy client the speed is 0 and the timer stands still. With hearts 2 and mood 3
// the speed is 4, so a 16 ms frame takes 64 from the timer. When the timer reaches 0 the candy
// station is notified and the timer reset from "NotifyTimeStationCandy".
void TGameBoardControlGame::RunCandyTimer(int dt) {
  Ref<IStation> candy(dynamic_cast<IStation*>(GetChild(kCandyStation).get()));
  if (!candy) return;
  Ref<IClient> client = UnhappiestClient();
  const int speed = client ? CandyTimerSpeed(client->GetHearts(), client->GetMoodLevel()) : 0;
  // Ready: idle, with candies left to give.
  if (candy->GetState() != IStation::kIdle || !candy->CanMainWorkerQueue()) return;
  candyTimer_ -= RoundHalfEven(static_cast<double>(dt) * speed);
  if (candyTimer_ > 0) return;
  candy->Notify(2, nullptr);
  candyTimer_ = static_cast<int>(
      GetPropertyValueDef("NotifyTimeStationCandy", Value(kDefaultCandyTime)).AsInt(kDefaultCandyTime));
  // The candy hint appears only when the unhappiest client's mood has fallen to 2 or less.
  if (client && client->GetMoodLevel() <= 2) ShowHintOnce(kHintCandy, nullptr);
}

// ---- Clients blocking each other -----------------------------------------------------------------

bool TGameBoardControlGame::IsDeadlock(IClient* client) {
  if (!client) return false;
  Ref<IClient> keep(client);
  if (OfferExchange(client)) return false;
  if (oddClients_->Count() == 0) return false;
  for (const Ref<IClient>& other : ClientList()) {
    Ref<IStation> station = other->GetStation();
    other->SetDeadlockMark(station && station->GetState() == IStation::kClientDone ? 1 : 0);
  }
  if (!IsClientDeadlocked(client)) return false;
  const int removed = client->RemoveServices(true);
  SetCounter(kRemovedServicesCounter, GetCounter(kRemovedServicesCounter) + removed);
  Ref<IClientType> type = client->GetClientType();
  RecordUsageEvent("warning", "info=Deadlock_situation;Level=" + std::to_string(GetLevel()) + ";" +
                                  "client=" + client->GetName() + ";" +
                                  "client_type=" + (type ? type->GetName() : std::string()) + ";" +
                                  "removed_services=" + std::to_string(removed) + ";");
  return true;
}

// An odd client (its type's "chudik" flag) is matched against all clients, any other only against
// the odd clients, from last to first. A match is another client finished at its station where
// each station's type can serve the other client. A client without a station never matches.
bool TGameBoardControlGame::OfferExchange(IClient* client) {
  Ref<IStation> own = client->GetStation();
  Ref<IParamsPropertyObject> ownType = own ? own->GetStationType() : nullptr;
  Ref<IClientType> type = client->GetClientType();
  const bool odd = type && type->GetParams()->GetParamValue("chudik", Value("no")).AsBool(false);
  std::vector<Ref<IClient>> candidates;
  if (odd) {
    candidates = ClientList();
  } else {
    for (int i = 0; i < oddClients_->Count(); ++i)
      if (Ref<IClient> c = oddClients_->GetClient(i)) candidates.push_back(c);
  }
  for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
    IClient* other = it->get();
    Ref<IStation> station = other->GetStation();
    if (other == client || !station || station->GetState() != IStation::kClientDone) continue;
    Ref<IParamsPropertyObject> otherType = station->GetStationType();
    if (!CanStationServe(other, ownType.get()) || !CanStationServe(client, otherType.get())) continue;
    SetCounter(kExchangeHintsCounter, GetCounter(kExchangeHintsCounter) + 1);
    Ref<TParamCollection> params = NewParamCollection();
    const TPoint from = PositionOf(other);
    const TPoint to = PositionOf(client);
    params->SetParam("x1", Value(from.x));
    params->SetParam("y1", Value(from.y - 120));
    params->SetParam("x2", Value(to.x));
    params->SetParam("y2", Value(to.y - 120));
    // True is returned whenever a pair is found, even if no effect shows. The second effect
    // appears only below level 30, before any exchange, on every fifth hint (counts 5, 10, ...).
    if (hintFlags_[kHintAutoExchange]) {
      if (ShowHintOnce(kHintAutoExchange, nullptr)) ShowEffect("ShowAutoExchange", params.get(), false);
    } else if (GetLevel() < 30 && GetCounter(kExchangesCounter) == 0 &&
               GetCounter(kExchangeHintsCounter) % 5 == 0) {
      ShowEffect("ShowAutoExchange2", params.get(), false);
    }
    return true;
  }
  return false;
}

// Marks: 1 finished at a station, 0 not, 2 under examination (a cycle
// counts as a deadlock).
bool TGameBoardControlGame::IsClientDeadlocked(IClient* client) {
  client->SetDeadlockMark(2);
  for (const Ref<IStation>& station : StationList()) {
    if (station == client->GetStation() || !CanStationServe(client, station->GetStationType().get()))
      continue;
    Ref<IClient> first = station->GetFirstClient();
    if (station->HasFreePlace() || !first || first->GetDeadlockMark() == 0 ||
        (first->GetDeadlockMark() == 1 && !IsClientDeadlocked(first.get()))) {
      client->SetDeadlockMark(0);
      return false;
    }
  }
  return true;
}

// ---- The door ---------------------------------------------------------------------------------------

void TGameBoardControlGame::ClientPassedSpot(IClient* client, const std::string& spot) {
  // Only the "indoor" and "outdoor" spots, and clients that are entering, paid, out of patience or
  // have given up, move the door.
  if (!client || !doorManager_ || (spot != "indoor" && spot != "outdoor")) return;
  const int state = client->GetState();
  if (state != IClient::kPaid && state != IClient::kOutOfPatience && state != IClient::kEntering &&
      state != IClient::kGaveUp)
    return;
  const bool entering = state == IClient::kEntering;
  // An entering client opens the door at "outdoor" and closes it at "indoor"; a leaving client
  // opens it at "indoor" and closes it at "outdoor".
  if (entering == (spot == "indoor"))
    doorManager_->Close();
  else
    doorManager_->Open();
  if (entering && spot == "outdoor") PlaySound("sound_new_client", false, 0, 0);
}

}  // namespace kalio
