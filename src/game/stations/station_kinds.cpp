// The kinds of station: the bonus station (the player picks one of its
// finished clients), the music box (patience for everyone while it plays)
// and the candy stand.
#include "game/stations/station.h"

namespace kalio {

namespace {

// The worker of a music box or a candy stand stays this much longer than
// the service by default.
constexpr int kOwnServiceWorkerExtra = 200;

}  // namespace

// TBonusStation

void TBonusStation::Update(int dt) {
  Ref<TBonusStation> self(this);
  TStation::Update(dt);
  if (state_ != kClientDone || !highlighted_ || !owner_) return;
  Ref<IClient> under = ClientAt(ScreenToParent(owner_->GetCursorPos()));
  // The pointer over no client keeps the choice made.
  if (!under || under == selected_) return;
  if (selected_) selected_->SetHighlight(false);
  selected_ = under;
  selected_->SetHighlight(true);
}

Ref<IClient> TBonusStation::TakeClient() {
  Ref<IClient> client = selected_ ? selected_ : GetFirstClient();
  if ((state_ != kClientDone && state_ != kClientToCash) || !client) return nullptr;
  SetState(kClientTaken);
  if (Ref<IClient> first = GetFirstClient()) first->SetHighlight(false);
  client->SetHighlight(false);
  RemoveFromQueue(client.get());
  return client;
}

Ref<IClient> TBonusStation::PopClient(bool) {
  SetState(queue_->Count() > 0 ? kClientDone : kIdle);
  return selected_;
}

void TBonusStation::RemoveFromQueue(IClient* client) {
  // The choice is only ever one of the clients here.
  if (client && selected_.get() == client) selected_.reset();
  TStation::RemoveFromQueue(client);
}

// TMusicBoxStation

bool TMusicBoxStation::TryStartService() {
  if (!worker_) return false;
  Ref<TMusicBoxStation> self(this);
  Ref<IService> service;
  const bool started = StartOwnService(kOwnServiceWorkerExtra, &service);
  if (service) {
    const double rate = TStationService::Read(service.get(), upgrade_level_).patienceRate;
    activeRate_ = rate > 0 ? rate : 1;
    ApplyFactor(1 / activeRate_);
  }
  if (!started) FinishService(false);
  return started;
}

void TMusicBoxStation::FinishService(bool paid) {
  Ref<TMusicBoxStation> self(this);
  TStation::FinishService(paid);
  if (activeRate_ <= 0) return;
  ApplyFactor(1);
  activeRate_ = 0;
}

void TMusicBoxStation::Detach() {
  if (activeRate_ > 0) ApplyFactor(1);
  activeRate_ = 0;
  TStation::Detach();
}

// Every station of the board (this one among them) holds the factor under
// this station's name; 1 takes it off.
void TMusicBoxStation::ApplyFactor(double factor) {
  Ref<IStationCollection> stations = board_ ? board_->GetStations() : nullptr;
  if (!stations) return;
  for (int i = 0; i < stations->Count(); ++i)
    if (Ref<IStation> station = stations->GetStation(i)) station->SetPatienceFactor(GetName(), factor);
}

// TCandyStation

void TCandyStation::SetOwner(IWidgetOwner* owner) {
  TStation::SetOwner(owner);
  candies_.clear();
  const std::string list = GetPropertyValueDef("candies", Value("")).AsString();
  size_t start = 0;
  while (start <= list.size()) {
    const size_t end = std::min(list.find(';', start), list.size());
    if (end > start) candies_.push_back(list.substr(start, end - start));
    start = end + 1;
  }
}

void TCandyStation::Notify(int code, TAbstractObject* object) {
  TStation::Notify(code, object);
  if (code != kNotifyAttention) return;
  if (Ref<IWidget> scenario = GetChild(kNotifyScenarioChild)) scenario->Restart();
}

bool TCandyStation::TryStartService() {
  if (!worker_) return false;
  Ref<TCandyStation> self(this);
  const bool started = StartOwnService(kOwnServiceWorkerExtra, nullptr);
  if (started)
    GiveCandy();
  else
    FinishService(false);
  return started;
}

// The last candy flies from its place to a client (the board's effect).
void TCandyStation::GiveCandy() {
  if (candies_.empty()) return;
  Ref<TParamCollection> params = NewParamCollection();
  if (Ref<IWidget> candy = GetChild(candies_.back())) {
    candy->SetVisible(false);
    params->SetParam("x1",
                     Value(RoundHalfEven(anchorLeft_ + candy->GetAnchorLeft() + candy->GetWidth() / 2.0)));
    params->SetParam("y1",
                     Value(RoundHalfEven(anchorTop_ + candy->GetAnchorTop() + candy->GetHeight() / 2.0)));
  }
  candies_.pop_back();
  if (candies_.empty()) SetMainWorkerCanQueue(false);
  if (board_) board_->CandyLaunched(params.get());
}

}  // namespace kalio
