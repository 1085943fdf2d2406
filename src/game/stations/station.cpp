// The station's base: attaching, loading and saving, properties, the queue
// of clients and their places, reservations, the patience multiplier, the
// highlight, hit tests and the queue markers.
#include "game/stations/station.h"

#include <cmath>

#include "framework/storage_values.h"
#include "platform/trace_log.h"

namespace kalio {

void TStation::Create() {
  TVisualGroupWidget::Create();
  // Queue, spots and mini-game parameters exist from creation on; ReleaseReferences and the queue
  // code use queue_ without a null check.
  queue_ = NewClientCollection();
  spots_ = CreateWithParams<TSpotCollection>();
  smallMiniGameParams_ = NewParamCollection();
}

void TStation::SetPropertyValue(const std::string& name, const Value& value) {
  TVisualGroupWidget::SetPropertyValue(name, value);
  // The base keeps every property; only "is_cash_station" is mirrored in the field, and a value
  // that fails to convert is logged and leaves the field as it was.
  if (name != "is_cash_station") return;
  try {
    is_cash_station_ = value.ToBool();
  } catch (const std::exception& e) {
    WriteLog(std::string("TStation.SetPropertyValue ") + e.what(), LogLevel::Error);
  }
}

Value TStation::GetPropertyValue(const std::string& name) {
  if (name == "SmallMiniGameParams") return Value(Ref<TAbstractObject>(smallMiniGameParams_.get()));
  if (name == "combos") return Value(comboCount_);
  if (name == "is_cash_station") return Value(is_cash_station_);
  return TVisualGroupWidget::GetPropertyValue(name);
}

void TStation::SetOwner(IWidgetOwner* owner) {
  TVisualGroupWidget::SetOwner(owner);
  // Null when the owner is not a station board; the board calls below are guarded by it.
  board_ = dynamic_cast<IStationBoard*>(owner);
  combo_ = GetChild(kComboChild);
  capacity_ = 0;
  while (FindSpot(kClientSpotPrefix + std::to_string(capacity_))) ++capacity_;
  // Any value but "yes" keeps the main worker from queueing here.
  mainWorkerCanQueue_ = GetPropertyValueDef("MainWorkerCanAddToQueue", Value("yes")).AsString() == "yes";
}

void TStation::Detach() {
  // References are released while board_ is still set.
  ReleaseReferences();
  board_ = nullptr;
  TVisualGroupWidget::Detach();
}

void TStation::ClearContent() {
  ReleaseReferences();
  TVisualGroupWidget::ClearContent();
}

void TStation::ReleaseReferences() {
  StopSpeedUp();
  SetServiceContainer(nullptr);
  worker_.reset();
  boundWorker_.reset();
  inTransit_.reset();
  pendingServiceParams_.reset();
  serviceTimer_ = workerTimer_ = delayTimer_ = 0;
  nextStartPending_ = false;
  // Walked backwards because each removal shrinks the queue. The board is not told; the clients
  // only lose their station.
  for (int i = queue_->Count() - 1; i >= 0; --i)
    if (Ref<IClient> client = queue_->GetClient(i)) RemoveFromQueue(client.get());
  state_ = kIdle;
}

void TStation::DoLoad(IHierStorage* node) {
  TVisualGroupWidget::DoLoad(node);
  upgrade_level_ = ReadInt(node, "upgrade_level", 0);
  is_cash_station_ = ReadBool(node, "is_cash_station", false);
  // Spots are cleared so a reload replaces them.
  spots_->Clear();
  LoadObjectChild(spots_.get(), node, "spots", 0);
}

void TStation::DoSave(IHierStorage* node) {
  TVisualGroupWidget::DoSave(node);
  WriteInt(node, "upgrade_level", upgrade_level_, true);
  WriteBool(node, "is_cash_station", is_cash_station_, true);
  if (spots_->Count() > 0) SaveObjectChild(spots_.get(), node, "spots");
}

void TStation::SetStationType(const Ref<IParamsPropertyObject>& type) {
  stationType_ = type;
  if (!type) return;
  const Ref<IParamCollection> params = type->GetParams();
  // Z is the type's "z" plus the rounded top: z 5 and top 300.5 give 5 + 300 = 305 (half-even
  // rounding; 301.5 would give 302).
  SetZ(static_cast<int>(params->GetParamValue("z", Value(0)).AsInt(0)) + RoundHalfEven(anchorTop_));
  // The percentage is read per upgrade level: level 2 reads "BaseClientPatienceRateMultiplier2";
  // 150 gives 1.5, a missing value 100 gives 1.0.
  const std::string percent = "BaseClientPatienceRateMultiplier" + std::to_string(upgrade_level_);
  SetPatienceMultiplier(params->GetParamValue(percent, Value(100)).AsDouble(100) / 100);
}

void TStation::SetState(int state) {
  state_ = static_cast<uint8_t>(state);
  // The tutorial advances on every call that sets one of these states while it runs, repeated
  // calls included.
  if ((state == kServing || state == kAwaitingMiniGame || state == kFinishing) && board_ &&
      board_->IsTutorialRunning())
    board_->AdvanceTutorial();
}

void TStation::ShowChild(const std::string& name, bool on) {
  Ref<IWidget> child = GetChild(name);
  // A missing child is ignored.
  if (!child) return;
  child->SetVisible(on);
  if (on)
    child->Restart();
  else
    child->Pause();
}

TPoint TStation::Position() const { return TPoint{RoundHalfEven(anchorLeft_), RoundHalfEven(anchorTop_)}; }

// The queue

Ref<IClient> TStation::GetFirstClient() { return queue_->GetClient(0); }

bool TStation::HasFreePlace() {
  // Reservations count against capacity: capacity 3 with 2 queued and 1 reserved has no place. A
  // taken client blocks new ones until it is returned.
  return state_ != kClientTaken && queue_->Count() + reservedPlaces_ < capacity_;
}

bool TStation::ReservePlace() {
  if (!HasFreePlace()) return false;
  ++reservedPlaces_;
  return true;
}

bool TStation::CancelReservation() {
  // False when there is nothing to cancel.
  if (reservedPlaces_ <= 0) return false;
  --reservedPlaces_;
  return true;
}

bool TStation::CanServe(IClient* client) {
  return client && HasFreePlace() && board_ && board_->CanStationServe(client, stationType_.get());
}

bool TStation::AddClient(const Ref<IClient>& client, bool inTransit) {
  // Only a client still on its way needs a free place and the board's consent; a client added in
  // place is queued regardless of capacity.
  if (!client || (inTransit && !CanServe(client.get()))) return false;
  // Keeps the station alive while arrival and combo call out.
  Ref<TStation> self(this);
  EnqueueClient(client);
  if (inTransit) {
    // Queued and seated at once, but its arrival is handled later; until then it counts as in
    // transit.
    inTransit_ = client;
  } else {
    ClientArrived(client);
    Combo(client.get());
  }
  return true;
}

namespace {

int QueueIndexOf(IClientCollection* queue, const std::string& name) {
  // Clients are matched by name, so two clients of one name count as one.
  for (int i = 0; i < queue->Count(); ++i)
    if (queue->GetClient(i)->GetName() == name) return i;
  return -1;
}

}  // namespace

bool TStation::IsQueued(IClient* client) const {
  return client && QueueIndexOf(queue_.get(), client->GetName()) >= 0;
}

void TStation::EnqueueClient(const Ref<IClient>& client) {
  if (!client || QueueIndexOf(queue_.get(), client->GetName()) >= 0) return;
  // The station is set before the client is placed; a cash desk makes the client walk to its seat,
  // other stations put it there at once.
  client->SetStation(Ref<IStation>(this));
  // The index is the count before adding, i.e. the seat after the last queued client.
  PlaceClient(client.get(), queue_->Count(), is_cash_station_);
  queue_->AddClient(client);
}

void TStation::RemoveFromQueue(IClient* client) {
  if (!client) return;
  const int index = QueueIndexOf(queue_.get(), client->GetName());
  if (index < 0) return;
  // Taken from the queue as a strong reference so the client lives through the removal and
  // SetStation. The others keep their seats until RepositionQueue.
  Ref<IClient> leaving = queue_->GetClient(index);
  queue_->RemoveClient(leaving.get());
  // A client that leaves the queue no longer walks here.
  if (inTransit_ == leaving) inTransit_.reset();
  leaving->SetStation(nullptr);
}

void TStation::RepositionQueue() {
  std::vector<Ref<IClient>> clients;
  // A copy, since placing notifies clients, which may change the queue.
  for (int i = 0; i < queue_->Count(); ++i) clients.push_back(queue_->GetClient(i));
  for (size_t i = 0; i < clients.size(); ++i) PlaceClient(clients[i].get(), static_cast<int>(i), true);
}

void TStation::PlaceClient(IClient* client, int index, bool walk) {
  Ref<ISpot> spot = FindSpot(kClientSpotPrefix + std::to_string(index));
  if (!spot || !client) return;
  int shift = 0;
  // The shift comes from the client type's parameter named after the station type's posture:
  // posture "sit" reads "sit_shifttop".
  if (Ref<IClientType> type = client->GetClientType(); type && stationType_) {
    const std::string posture =
        stationType_->GetParams()->GetParamValue("client_animation_name", Value("stand")).AsString("stand");
    shift = static_cast<int>(type->GetParams()->GetParamValue(posture + "_shifttop", Value(0)).AsInt(0));
  }
  if (walk) {
    Ref<TParamCollection> params = NewParamCollection();
    params->SetParam("endposx", Value(RoundHalfEven(anchorLeft_ + spot->GetX())));
    // Example: top 200.4, spot y 30, shift -5 gives endposy RoundHalfEven(225.4) = 225. Placing
    // without walking keeps the unrounded value.
    params->SetParam("endposy", Value(RoundHalfEven(anchorTop_ + spot->GetY() + shift)));
    client->Notify(IClient::kNotifyWalkStraight, params.get());
  } else {
    client->SetAnchorLeft(anchorLeft_ + spot->GetX());
    client->SetAnchorTop(anchorTop_ + spot->GetY() + shift);
  }
}

Ref<IClient> TStation::TakeClient() {
  Ref<IClient> first = GetFirstClient();
  // Only a finished first client can be taken; the state then blocks new clients until
  // ReturnClient.
  if (state_ != kClientDone || !first) return nullptr;
  SetState(kClientTaken);
  first->SetHighlight(false);
  RemoveFromQueue(first.get());
  return first;
}

void TStation::ReturnClient(const Ref<IClient>& client) {
  if (state_ != kClientTaken) return;
  // The returned client goes to the end of the queue, not back to the first seat.
  EnqueueClient(client);
  SetState(kClientDone);
}

Ref<IClient> TStation::PopClient(bool inTransit) {
  Ref<IClient> client;
  // In transit pops the walking client, else the last queued one; with neither, nothing is removed
  // and a null is returned.
  if (inTransit) {
    client = inTransit_;
    inTransit_.reset();
  } else if (queue_->Count() > 0) {
    client = queue_->GetClient(queue_->Count() - 1);
  }
  RemoveFromQueue(client.get());
  // An empty queue makes the station idle even when nothing was popped.
  if (queue_->Count() == 0) SetState(kIdle);
  return client;
}

void TStation::ReleaseClient(IClient* client) {
  // Only queued clients are released; the board hears that the client leaves and the rest walk up
  // one seat each.
  if (!client || QueueIndexOf(queue_.get(), client->GetName()) < 0) return;
  Ref<TStation> self(this);
  Ref<IClient> leaving(client);
  RemoveFromQueue(leaving.get());
  if (board_) board_->ClientLeaves(leaving.get(), false, 0);
  if (queue_->Count() == 0)
    SetState(kIdle);
  else
    RepositionQueue();
}

void TStation::RemoveAllClients() {
  // The count is taken once, so the loop ends even if a removal does not shrink the queue.
  for (int n = queue_->Count(); n > 0; --n)
    if (Ref<IClient> first = GetFirstClient()) RemoveFromQueue(first.get());
}

// Patience

double TStation::GetPatienceRate() {
  // While the station serves or waits for its mini-game the rate is 0.
  return state_ == kServing || state_ == kAwaitingMiniGame ? 0 : patienceMultiplier_;
}

void TStation::SetPatienceMultiplier(double value) {
  basePatienceMultiplier_ = value;
  RecomputePatienceMultiplier();
}

void TStation::SetPatienceFactor(const std::string& source, double factor) {
  // One factor per source: a new one replaces the old, and 1 or a factor not above 0 only removes
  // it. Example: base 1.2 with 0.5 from one source gives 0.6; setting that source to 1 gives 1.2
  // again.
  std::erase_if(patienceFactors_, [&](const auto& f) { return f.first == source; });
  if (factor > 0 && factor != 1) patienceFactors_.emplace_back(source, factor);
  RecomputePatienceMultiplier();
}

// From the base every time: taking a factor off gives the base back exactly,
// however often it was applied.
void TStation::RecomputePatienceMultiplier() {
  patienceMultiplier_ = basePatienceMultiplier_;
  for (const auto& f : patienceFactors_) patienceMultiplier_ *= f.second;
}

// Highlight, hit tests, spots, markers

void TStation::SetHighlight(bool on) {
  highlighted_ = on;
  // While serving or awaiting the mini-game only the flag is stored.
  if (state_ == kServing || state_ == kAwaitingMiniGame) return;
  // Lit only with a worker spot, and at a non-cash station only with an empty queue.
  const bool lit = on && FindSpot(kWorkerSpot) && (is_cash_station_ || queue_->Count() == 0);
  ShowChild(kHighlightChild, lit);
  ShowChild(kNormalChild, !lit);
  if (is_cash_station_ || (state_ != kClientWaiting && state_ != kClientDone)) return;
  // At non-cash stations a waiting or finished first client is highlighted with the station.
  if (Ref<IClient> first = GetFirstClient()) first->SetHighlight(on);
}

Ref<IClient> TStation::ClientAt(TPoint point) {
  std::vector<Ref<IClient>> clients;
  // A copy, since a client's hit test may change the queue; the first hit in queue order wins.
  for (int i = 0; i < queue_->Count(); ++i) clients.push_back(queue_->GetClient(i));
  for (const Ref<IClient>& client : clients)
    if (client->HitTestClient(point, false)) return client;
  return nullptr;
}

bool TStation::HitTestStation(TPoint point, bool contourOnly, bool contourWins) {
  // A client in the queue counts as a hit before the station itself.
  if (ClientAt(point)) return true;
  const TPoint at = Position();
  Ref<IWidget> contour = GetChild(kContourChild);
  // The contour is tested in the station's own coordinates.
  const bool onContour = contour && contour->HitTest(TPoint{point.x - at.x, point.y - at.y}, false);
  if (contourOnly) return onContour;
  return (contourWins && onContour) || HitTest(point, false);
}

TPoint TStation::GetNextClientSpot() {
  const TPoint at = Position();
  // The seat after the queued and reserved clients: 2 queued and 1 reserved give "client3";
  // without that seat the station's position is used.
  Ref<ISpot> seat = FindSpot(kClientSpotPrefix + std::to_string(queue_->Count() + reservedPlaces_));
  return seat ? TPoint{at.x + seat->GetX(), at.y + seat->GetY()} : at;
}

TPoint TStation::GetWorkerSpot() {
  const TPoint at = Position();
  Ref<ISpot> spot = FindSpot(kWorkerSpot);
  return spot ? TPoint{at.x + spot->GetX(), at.y + spot->GetY()} : at;
}

void TStation::ShowQueueMarker(int number, bool animated) {
  // Any earlier marker of this station goes first; HideQueueMarker looks it up by station name +
  // kMarkerSuffix.
  HideQueueMarker();
  auto* board = dynamic_cast<IWidget*>(owner_);
  if (!board || !board->GetChildren()) return;
  Ref<TParamCollection> params = NewParamCollection();
  params->SetParam("text", Value(std::to_string(number)));
  params->SetParam("name", Value(GetName()));
  // Without a queue spot the marker gets no position or depth.
  if (Ref<ISpot> spot = FindSpot(kQueueSpot)) {
    const TPoint at = Position();
    params->SetParam("anchor_left", Value(spot->GetX() + at.x));
    params->SetParam("anchor_top", Value(spot->GetY() + at.y));
    // kMarkerDepth lifts the marker above the spot's own depth.
    params->SetParam("z", Value(spot->GetZ() + kMarkerDepth));
  }
  if (Ref<IWidget> marker =
          CreateFromFactory(animated ? kQueueAnimationTemplate : kQueueTemplate, params.get()))
    board->GetChildren()->AddWidget(marker);
}

void TStation::HideQueueMarker() {
  auto* board = dynamic_cast<IWidget*>(owner_);
  TWidgetCollection* widgets = board ? board->GetChildren() : nullptr;
  if (!widgets) return;
  Ref<IWidget> marker = widgets->Find(GetName() + kMarkerSuffix);
  if (!marker) return;
  // Purged at once (also in the middle of the board's update), so that a
  // marker of the same name can follow.
  marker->SetDead(true);
  widgets->RemoveDead();
}

}  // namespace kalio
