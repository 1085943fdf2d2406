// The station's services: what a client does on arrival, starting and
// finishing a service with its timers and animations, the worker, mini-game
// results, speed-up, combos and charity at the cash desk.
#include <algorithm>
#include <initializer_list>

#include "game/stations/animation_pool.h"
#include "game/stations/station.h"
#include "platform/os.h"
#include "platform/trace_log.h"

namespace kalio {

namespace {

// A pool key: "\type=" + kind, then "\name=value" for each pair.
std::string PoolKey(const std::string& kind,
                    std::initializer_list<std::pair<std::string, std::string>> pairs) {
  // Builds the key by appending each pair in the order given, so a key taken with pairs in another
  // order is a different key. For example, kind K with {{"client_type", "A"}, {"service", "B"}}
  // gives "\type=K\client_type=A\service=B".
  std::string key = "\\type=" + kind;
  for (const auto& [name, value] : pairs) key += "\\" + name + "=" + value;
  return key;
}

// Multiplies the widget's current time_rate, with 1.0 when it has none. SpeedUp scales by 2 and
// RemoveSpeedUpFrom by 0.5, so each doubling is undone by exactly one halving: 1 → 2 → 1.
void ScaleTimeRate(IWidget* widget, double factor) {
  const double rate = widget->GetPropertyValue("time_rate").AsDouble(1.0);
  widget->SetPropertyValue("time_rate", Value(rate * factor));
}

// Reads an integer parameter of the object, falling back to def both when the object is null and
// when it lacks the parameter. For example, a client type without combo_type gives 1 where def is
// 1.
int ParamInt(const IParamsPropertyObject* object, const std::string& name, int def) {
  return object ? static_cast<int>(object->GetParams()->GetParamValue(name, Value(def)).AsInt(def)) : def;
}

}  // namespace

// Looks the service up by the client's current service. The result is null when there is no board,
// no client or no service collection.
Ref<IService> TStation::FindService(IClient* client) const {
  Ref<IServiceCollection> services = board_ && client ? board_->GetServices() : nullptr;
  return services ? services->GetService(Value(client->GetCurrentService())) : nullptr;
}

void TStation::Update(int dt) {
  // Keeps a reference to this station for the whole call, because the timers below can finish a
  // service and reach the board and the worker.
  Ref<TStation> self(this);
  TVisualGroupWidget::Update(dt);
  // The timers run only while a service is timed. The speed-up countdown comes first, so a
  // speed-up that runs out is stopped before the service timer is checked.
  if (serviceTimer_ > 0) {
    if (speedupTimer_ > 0) {
      speedupTimer_ -= dt;
      if (speedupTimer_ <= 0) StopSpeedUp();
    }
    serviceTimer_ -= dt;
    // An unavailable service runs out unpaid, because FinishService gets false.
    if (serviceTimer_ <= 0) FinishService(state_ != kServiceUnavailable);
    // At a non-cash station the worker can leave before the service ends, when workerDuration is
    // shorter than duration. A cash desk keeps its worker.
    if (workerTimer_ > 0 && !is_cash_station_) {
      workerTimer_ -= dt;
      if (workerTimer_ <= 0) ReleaseWorker();
    }
  }
  if (state_ == kAwaitingClient) {
    Ref<IClient> first = GetFirstClient();
    // With no first client the station counts it as still walking and keeps waiting.
    const int settle = first ? first->GetSettleState() : IClient::kWalkingRoute;
    if (settle != IClient::kWalkingRoute && settle != IClient::kWalkingStraight) StartService(nullptr);
  } else if (state_ == kDelayedStart) {
    delayTimer_ -= dt;
    if (delayTimer_ <= 0) StartService(nullptr);
  }
  // Set by FinishService when a cash desk was paid while a start was in progress. The deferred
  // start runs here, one frame later. worker_ is checked again because TryStartService can release
  // the worker itself.
  if (nextStartPending_) {
    nextStartPending_ = false;
    if (worker_ && !TryStartService() && worker_) {
      ReleaseWorker();
      SetState(kIdle);
    }
  }
}

// Arrival and the next step

void TStation::ClientArrived(const Ref<IClient>& client) {
  if (!client || !board_) return;
  // When the board says this station cannot serve the client, no service starts. The client is
  // marked done, or sent to the cash desk when its current service is the cash service, and is
  // shown the station icon.
  if (!board_->CanStationServe(client.get(), stationType_.get())) {
    if (client->GetCurrentService() != kCashService) {
      SetState(kClientDone);
      const bool holdsClients =
          stationType_ &&
          stationType_->GetParams()->GetParamValue("salon_station", Value("no")).AsString() == "yes";
      if (Ref<IClient> first = GetFirstClient(); holdsClients && first && board_ &&
                                                 board_->IsDeadlock(first.get()) &&
                                                 client->GetCurrentService() == kCashService)
        SetState(kClientToCash);
    } else {
      SetState(kClientToCash);
    }
    client->ShowIcon(IClient::kIconStation, nullptr);
    return;
  }
  // Cleared so that a previous client's small mini-game parameters are not shown with this
  // client's icon.
  smallMiniGameParams_->Clear();
  Ref<IService> service = FindService(client.get());
  const TStationService s = TStationService::Read(service.get(), upgrade_level_);
  // The service needs a higher upgrade level than this station has, so the client only waits for
  // unavailableTime. Update then calls FinishService(false), which records a price of 0.
  if (service && s.requiredLevel > upgrade_level_) {
    SetState(kServiceUnavailable);
    serviceTimer_ = s.unavailableTime;
    serviceIsMiniGame_ = false;
    miniGameResult_ = 0;
    client->ShowIcon(IClient::kIconUnavailable, nullptr);
    if (Ref<IClient> first = GetFirstClient(); first && board_) board_->ServiceUnavailable(first.get());
    return;
  }
  if (service && s.smallMiniGame) {
    PrepareSmallMiniGame(service.get(), client.get());
    client->ShowIcon(IClient::kIconService, smallMiniGameParams_.get());
  } else {
    client->ShowIcon(IClient::kIconService, nullptr);
  }
  // A cash desk that already has a worker keeps its current state. Every other case waits for a
  // worker.
  if (!is_cash_station_ || !worker_) SetState(kClientWaiting);
  // The bound worker is copied into a local reference before it is given the task.
  if (Ref<IWorker> bound = boundWorker_) bound->AddTask(Ref<IStation>(this), true);
}

void TStation::PrepareSmallMiniGame(IService* service, IClient* client) {
  Ref<IClientType> type = client ? client->GetClientType() : nullptr;
  if (!service || !type) return;
  smallMiniGameParams_->Clear();
  const int variants = TStationService::Read(service, upgrade_level_).variants;
  // Example: with variants 3, variant 1 and combo_type 2, the pending state is 1 + 3 = 4. With
  // combo_type 1 it stays 1. TryStartService passes these parameters to StartService, which resets
  // them when it ends.
  const int variant = os::RandomInt(variants);
  const int comboType = ParamInt(type.get(), "combo_type", 1);
  smallMiniGameParams_->SetParam("service", Value(Ref<TAbstractObject>(service)));
  smallMiniGameParams_->SetParam("client_Variant", Value(variant));
  smallMiniGameParams_->SetParam("combo_type", Value(comboType));
  // The second half of the variants' states belongs to male clients.
  Ref<TParamCollection> pending = NewParamCollection();
  pending->SetParam("state", Value(comboType != 2 ? variant : variant + variants));
  pendingServiceParams_ = pending;
}

// Starting

bool TStation::TryStartService() {
  if (!worker_) return false;
  Ref<TStation> self(this);
  Ref<IClient> first = GetFirstClient();
  // Also returns false when the queue is empty and nothing is in transit, since both sides are
  // then null.
  if (first == inTransit_) return false;
  // Raised for the whole start, so that a FinishService reached from inside it knows it is nested.
  // At a cash desk it will then not start another client.
  ++startDepth_;
  Ref<IService> service =
      board_ && board_->CanStationServe(first.get(), stationType_.get()) ? FindService(first.get()) : nullptr;
  // FinishService runs while startDepth_ is still raised, so at a cash desk it defers instead of
  // starting the next client from here.
  if (!service) {
    FinishService(false);
    --startDepth_;
    return false;
  }
  const TStationService s = TStationService::Read(service.get(), upgrade_level_);
  miniGameResult_ = 0;
  serviceIsMiniGame_ = s.miniGame;
  const bool comboReady = combo_ && combo_->GetPropertyValue("combo_ready").AsBool(false);
  // A ready combo skips the mini-game: the service starts at once. At a non-cash station the combo
  // is fired as well.
  if (!serviceIsMiniGame_ || comboReady) {
    if (!is_cash_station_ && comboReady) FireCombo(first.get());
    const int settle = first->GetSettleState();
    // A client still walking is left in kAwaitingClient, and Update starts the service once the
    // client settles.
    if (settle == IClient::kWalkingRoute || settle == IClient::kWalkingStraight)
      SetState(kAwaitingClient);
    else
      StartService(pendingServiceParams_.get());
  } else {
    SetState(kAwaitingMiniGame);
    const bool opens = board_ && (s.smallMiniGame ? board_->StartSmallMiniGame(this, service.get())
                                                  : board_->StartMiniGame(this, service.get()));
    // No mini-game to play: the service goes on as after a skipped one.
    if (!opens && state_ == kAwaitingMiniGame) MiniGameFinished(IStationBoard::kMiniGameSkipped, nullptr);
  }
  --startDepth_;
  return true;
}

void TStation::StartService(const IParamCollection* params) {
  Ref<TStation> self(this);
  // Holds the caller's parameters for the whole call, since the steps below can reach the board
  // and the queue.
  Ref<IParamCollection> keep(const_cast<IParamCollection*>(params));
  Ref<IClient> first = GetFirstClient();
  Ref<IService> service = first ? FindService(first.get()) : nullptr;
  // Stays true when there is no service or the container has nothing to show. In both cases the
  // service is then finished at once as paid.
  bool failed = true;
  if (service) {
    const TStationService s = TStationService::Read(service.get(), upgrade_level_);
    // Each service has its own child container, named from kServiceChildPrefix and the service's
    // name.
    Ref<IWidget> container = GetChild(kServiceChildPrefix + service->GetName());
    SetServiceContainer(container);
    ShowChild(kServiceChildPrefix + service->GetName(), true);
    const bool shown = container && container->GetChildren();
    if (shown) {
      ShowChild(kNormalChild, false);
      ShowChild(kHighlightChild, false);
      container->PlaySound("sound_service", false, 0, 0);
      first->SetHighlight(false);
    }
    if (is_cash_station_) {
      // The client pays whether or not the desk shows the payment; one
      // whose last heart goes with the mini-game has left unpaid already.
      first->ChangeMood(miniGameResult_ * 2);
      // The desk removes the client from its queue, tells the board the client leaves paid, and
      // closes up the queue. A client no longer queued is left alone.
      if (IsQueued(first.get())) {
        RemoveFromQueue(first.get());
        if (board_) board_->ClientLeaves(first.get(), true, 0);
        RepositionQueue();
      }
    } else if (shown) {
      Ref<IClientType> type = first->GetClientType();
      Ref<IWidget> animation;
      if (board_)
        animation = type ? board_->TakeFromPool(
                               PoolKey(TAnimationPool::kClientService,
                                       {{"client_type", type->GetName()}, {"service", s.clientAnimation}}))
                         : board_->TakeFromPool(
                               PoolKey(TAnimationPool::kClientService, {{"service", s.clientAnimation}}));
      // With no pooled animation, a picture of the client's posture is moved into the station's
      // coordinates. For example, client left 300, station left 250 and posture left 10 give 300 -
      // 250 + 10 - 1 = 59.
      if (!animation) {
        if (Ref<IWidget> posture = first->GetChild(kClientPostureChild)) {
          animation = CreateFromFactory(kFakeServiceAnimationTemplate, nullptr);
          if (animation) {
            animation->SetPropertyValue("surface", Value(posture->CreateImage()));
            animation->SetAnchorLeft(first->GetAnchorLeft() - anchorLeft_ + posture->GetAnchorLeft() - 1);
            animation->SetAnchorTop(first->GetAnchorTop() - anchorTop_ + posture->GetAnchorTop() - 1);
          }
        }
      }
      if (animation) {
        // Each parameter is set as a property of the same name on the animation. This is how the
        // small mini-game state reaches it.
        if (params)
          for (int i = 0; i < params->Count(); ++i)
            if (Ref<IParam> p = params->ParamAt(i)) animation->SetPropertyValue(p->GetName(), p->GetValue());
        // Only animations that were actually added are recorded, so that SetServiceContainer
        // returns them to the pool.
        if (container->GetChildren()->AddWidget(animation))
          animations_.emplace_back(TAnimationPool::kClientService, animation->GetName());
      }
      // The client stays hidden while its animation plays. FinishService shows it again.
      first->SetVisible(false);
      if (board_) board_->ServiceStarted(first.get(), service->GetName());
    }
    if (shown) {
      if (Ref<IWorker> worker = worker_) {
        worker->StartWork(service);
        if (s.workerAnimationOnTop && board_)
          if (Ref<IWidget> top = board_->TakeFromPool(
                  PoolKey(TAnimationPool::kWorkerService,
                          {{"worker", worker->GetName()}, {"service", s.workerAnimation + "_top"}}));
              top && container->GetChildren()->AddWidget(top))
            animations_.emplace_back(TAnimationPool::kWorkerService, top->GetName());
      }
      failed = false;
    }
    // The state and timers are set even when nothing was shown. In that case the FinishService
    // below clears them at once.
    SetState(kServing);
    currenttime_ = 0;
    serviceTimer_ = s.duration;
    workerTimer_ = s.workerDuration;
  }
  if (failed) FinishService(true);
  pendingServiceParams_.reset();
}

void TStation::SetServiceContainer(const Ref<IWidget>& container) {
  if (Ref<IWidget> old = serviceContainer_) {
    old->SetVisible(false);
    old->Pause();
    // The records are moved out first, then each recorded animation still found in the old
    // container is taken out and returned to the pool under a key made from its kind alone.
    const auto records = std::move(animations_);
    animations_.clear();
    for (const auto& [kind, name] : records) {
      Ref<IWidget> animation = old->GetChild(name);
      if (!animation) continue;
      old->GetChildren()->RemoveWidget(animation.get());
      if (board_) board_->ReturnToPool(animation, "\\type=" + kind);
    }
  }
  animations_.clear();
  serviceContainer_ = container;
  // With no service container, the station's normal look is shown again.
  if (!container) ShowChild(kNormalChild, true);
}

// Works like StartService, but takes the service from the station's own "service" property instead
// of a client. It returns true only when the container could be shown. The state, the timers and
// *started are set whenever the service exists.
bool TStation::StartOwnService(int workerExtra, Ref<IService>* started) {
  if (!worker_) return false;
  Ref<TStation> self(this);
  Ref<IServiceCollection> services = board_ ? board_->GetServices() : nullptr;
  Ref<IService> service =
      services ? services->GetService(GetPropertyValueDef("service", Value("")).AsString()) : nullptr;
  bool ok = false;
  if (service) {
    Ref<IWidget> container = GetChild(kServiceChildPrefix + service->GetName());
    SetServiceContainer(container);
    ShowChild(kServiceChildPrefix + service->GetName(), true);
    if (container && container->GetChildren()) {
      ShowChild(kNormalChild, false);
      ShowChild(kHighlightChild, false);
      if (Ref<IWorker> worker = worker_) worker->StartWork(service);
      ok = true;
    }
    const TStationService s = TStationService::Read(service.get(), upgrade_level_, workerExtra);
    SetState(kServing);
    currenttime_ = 0;
    serviceTimer_ = s.duration;
    workerTimer_ = s.workerDuration;
    if (started) *started = service;
  }
  return ok;
}

// Finishing

void TStation::FinishService(bool paid) {
  Ref<TStation> self(this);
  // One finish per service: a service that ends at once must not end again
  // when its timer runs out.
  serviceTimer_ = 0;
  workerTimer_ = 0;
  // This must come before SetServiceContainer(nullptr): StopSpeedUp finds the timer child through
  // serviceContainer_ to reset its speedup to 0.
  StopSpeedUp();
  SetServiceContainer(nullptr);
  SetState(kFinishing);
  // Reapplies the current highlight, since StartService hid the normal and highlight children.
  SetHighlight(highlighted_);
  if (!is_cash_station_) {
    if (Ref<IClient> first = GetFirstClient()) {
      first->SetVisible(true);
      Ref<IService> service = FindService(first.get());
      const int price = paid && service ? TStationService::Read(service.get(), upgrade_level_).cost : 0;
      first->RecordServicePrice(price);
      if (price > 0 && board_) {
        Ref<TParamCollection> params = NewParamCollection();
        params->SetParam("name", Value(first->GetName() + service->GetName()));
        params->SetParam("anchor_left", Value(first->GetAnchorLeft() + first->GetWidth() / 2.0));
        params->SetParam("anchor_top", Value(first->GetAnchorTop()));
        params->SetParam("text", Value(price));
        board_->ShowEffect(kServiceCostEffect, params.get(), false);
      }
      // Runs the arrival logic again for the same client, which either prepares its next service
      // here or marks it done.
      ClientArrived(first);
      // Caps the mood gain at 1: a result of 2 gives +1, and a result of -1 gives -1.
      first->ChangeMood(std::min(1, miniGameResult_));
    } else {
      SetState(kIdle);
    }
    if (worker_) ReleaseWorker();
    return;
  }
  if (startDepth_ > 0) {
    // Inside a start of this desk (a client paid at once, or the first
    // client cannot be served here): starting the next one from here would
    // go round as long as the queue lasts, or for ever.
    if (!reentryLogged_) {
      reentryLogged_ = true;
      WriteLog("TStation.FinishService: station [" + GetName() +
                   "] finished a service while starting one; the next start waits for the next frame",
               LogLevel::Warning);
    }
    if (paid) {
      nextStartPending_ = true;
    } else if (worker_) {
      ReleaseWorker();
      SetState(kIdle);
    }
    return;
  }
  // At a cash desk the next client is started straight away. With no one to start, the worker is
  // released and the desk goes idle.
  if (!TryStartService() && worker_) {
    ReleaseWorker();
    SetState(kIdle);
  }
}

void TStation::MiniGameFinished(int result, const IParamCollection* params) {
  // Ignores a result that comes when no mini-game is awaited or no client is left, such as a
  // second result for the same game.
  if (state_ != kAwaitingMiniGame || !GetFirstClient()) return;
  miniGameResult_ = result;
  StartService(params);
}

void TStation::StartDelayed(int ms) {
  Ref<IClient> first = GetFirstClient();
  // Makes the same checks as TryStartService except the worker. When any check fails, the state is
  // left as it is.
  if (!first || first == inTransit_ || !board_ || !board_->CanStationServe(first.get(), stationType_.get()) ||
      !FindService(first.get()))
    return;
  SetState(kDelayedStart);
  miniGameResult_ = 0;
  delayTimer_ = ms;
}

// The worker

void TStation::SetWorker(const Ref<IWorker>& worker) {
  Ref<TStation> self(this);
  // The old worker's pace is restored before the pointer to it is replaced.
  if (!worker) RemoveSpeedUpFrom(worker_.get());
  worker_ = worker;
  if (!worker) return;
  // Records how many clients were queued when the worker arrived.
  if (is_cash_station_) cashClientsAtWorkerArrival_ = queue_->Count();
  // When nothing can be started, ReleaseWorker comes back here with null.
  if (!TryStartService()) ReleaseWorker();
  if (is_cash_station_ && stationType_ && stationType_->GetName() == kCashStationType) Charity();
}

void TStation::ReleaseWorker() {
  Ref<IWorker> worker = worker_;
  if (!worker) return;
  Ref<TStation> self(this);
  // Its pace is given back first: ending its task may send it walking at
  // the pace of its walk, which must stay as it is set.
  RemoveSpeedUpFrom(worker.get());
  worker->SetVisible(true);
  worker->TaskDone();
  // Checked again because TaskDone may already have given this station another worker.
  if (worker_ == worker) SetWorker(nullptr);
}

// Speed-up

bool TStation::SpeedUp() {
  if (state_ != kServing) return false;
  // A fresh speed-up doubles the pace of the worker, the first client and the station once. Later
  // calls while it runs only add time, so the rate stays 2 and never reaches 4.
  if (speedupTimer_ < 1) {
    StopSpeedUp();
    std::vector<Ref<IWidget>> hurried;
    if (worker_) hurried.emplace_back(worker_.get());
    if (Ref<IClient> first = GetFirstClient()) hurried.emplace_back(first.get());
    hurried.emplace_back(this);
    for (const Ref<IWidget>& widget : hurried) {
      ScaleTimeRate(widget.get(), 2);
      spedUp_.push_back(widget);
    }
  }
  // Each call adds one kSpeedUpStep to the remaining speed-up time.
  speedupTimer_ += kSpeedUpStep;
  if (Ref<IWidget> timer = serviceContainer_ ? serviceContainer_->GetChild(kTimerChild) : nullptr)
    timer->SetPropertyValue("speedup", Value(-1));
  return true;
}

void TStation::StopSpeedUp() {
  speedupTimer_ = 0;
  // Every widget gets its pace back, whether or not a container shows it.
  const std::vector<Ref<IWidget>> hurried = spedUp_;
  for (auto it = hurried.rbegin(); it != hurried.rend(); ++it) RemoveSpeedUpFrom(it->get());
  spedUp_.clear();
  if (Ref<IWidget> timer = serviceContainer_ ? serviceContainer_->GetChild(kTimerChild) : nullptr)
    timer->SetPropertyValue("speedup", Value(0));
}

void TStation::RemoveSpeedUpFrom(IWidget* widget) {
  auto it =
      std::find_if(spedUp_.begin(), spedUp_.end(), [&](const Ref<IWidget>& w) { return w.get() == widget; });
  // A widget that is not sped up is left as it is, so extra calls never halve a pace twice.
  if (it == spedUp_.end()) return;
  // Holds the widget while it is erased from the list and its pace is halved back.
  Ref<IWidget> hold = *it;
  spedUp_.erase(it);
  ScaleTimeRate(hold.get(), 0.5);
}

// Combos

void TStation::Combo(IClient* client) {
  if (!client || !board_ || !combo_) return;
  Ref<IWidget> combo = combo_;
  const int clientType = ParamInt(client->GetClientType().get(), "combo_type", 1);
  const int stationType = static_cast<int>(combo->GetPropertyValue("combo_type").AsInt(0));
  // The same type counts up. The sound alternates: counts 1 and 3 play charged, counts 2 and 4
  // play second. A different type restarts the count at 1 under the client's type.
  if (clientType == stationType) {
    ++comboCount_;
    combo->SetPropertyValue("combo_value", Value(comboCount_));
    client->PlaySound(comboCount_ % 2 == 1 ? "sound_combo_charged" : "sound_combo_second");
  } else {
    combo->SetPropertyValue("combo_type", Value(clientType));
    comboCount_ = 1;
    combo->SetPropertyValue("combo_value", Value(1));
    client->PlaySound(stationType > 0 ? "sound_combo_first" : "sound_combo_second");
  }
  if (combo->GetPropertyValue("combo_ready").AsBool(false) && board_) board_->ComboReady(client, clientType);
}

bool TStation::FireCombo(IClient* client) {
  if (!combo_ || !client) return false;
  Ref<IWidget> combo = combo_;
  Ref<TParamCollection> params = NewParamCollection();
  params->SetParam("client", Value(Ref<TAbstractObject>(client)));
  // Notifies the combo widget with code 1, passing the client as a parameter.
  combo->Notify(1, params.get());
  client->ChangeMood(+1);
  if (board_) board_->ComboFired(client);
  return true;
}

// Charity at the cash desk: a cashier with a heart for clients lifts the
// mood of some of those waiting, each client at most once.
void TStation::Charity() {
  Ref<IWorker> worker = worker_;
  if (!worker || queue_->Count() == 0) return;
  // Used as a percent chance: each client whose roll of os::RandomInt(100) is below charity gains
  // a heart.
  const int charity = static_cast<int>(worker->GetPropertyValue("charity").AsInt(0));
  if (charity <= 0) return;
  // The clients are copied first, so mood changes during the loop do not alter which clients are
  // visited.
  std::vector<Ref<IClient>> clients;
  for (int i = 0; i < queue_->Count(); ++i) clients.push_back(queue_->GetClient(i));
  for (size_t i = 0; i < clients.size(); ++i) {
    IClient* client = clients[i].get();
    if (client->GetState() != IClient::kInSalon || client->GetHearts() >= 5 ||
        client->GetPropertyValue("try_to_add").AsString() == "yes")
      continue;
    // The mark is set before the roll, so every client gets one roll at most, whether it wins or
    // not.
    client->SetPropertyValue("try_to_add", Value("yes"));
    if (os::RandomInt(100) >= charity) continue;
    client->ChangeMood(+1);
    if (!board_) continue;
    Ref<TParamCollection> params = NewParamCollection();
    params->SetParam("name", Value(client->GetName()));
    params->SetParam("anchor_left", Value(client->GetAnchorLeft() + client->GetWidth() / 2.0));
    params->SetParam("anchor_top",
                     Value(client->GetAnchorTop() - static_cast<double>(i) * kCharityRowHeight));
    board_->ShowEffect(kCharityEffect, params.get(), false);
  }
}

}  // namespace kalio
