/*
 * Drives a worker that walks between salon stations. Stations queue in tasks_; Update sends an
 * idle worker to the first one, and GoTo or GoHome ask the salon for a route of spots. Walk moves
 * linearly along each segment, and NextSegment either starts the next segment or ends the walk,
 * handing the worker to the station or idling it. SetWorkerState switches the walking, standing
 * and service animations, and when the worker idles away from home with nothing queued it starts
 * the walk home. Many methods hold a reference to the worker for their own duration, because calls
 * they make can reach code that drops other references to it.
 */
#include "game/stations/worker.h"

#include <cmath>

#include "framework/keyed_collection.h"
#include "framework/storage_values.h"

namespace kalio {

void TWorker::Create() {
  TVisualGroupWidget::Create();
  tasks_ = NewStationCollection();
}

// What the board sets from the player's skills lives with the worker's own
// values: "move_time_rate" (its pace while walking) and "charity" (read by
// the cash desk).
void TWorker::SetPropertyValue(const std::string& name, const Value& value) {
  if (name == "move_time_rate" || name == "charity") {
    SetExtraParam(name, value);
    return;
  }
  TVisualGroupWidget::SetPropertyValue(name, value);
}

void TWorker::DoLoad(IHierStorage* node) {
  TVisualGroupWidget::DoLoad(node);
  station_type_ = ReadString(node, "station_type", "");
  show_queue_ = ReadBool(node, "show_queue", false);
  // Without saved "posx"/"posy" the worker's loaded position becomes its home.
  homeX_ = ReadInt(node, "posx", RoundHalfEven(anchorLeft_));
  homeY_ = ReadInt(node, "posy", RoundHalfEven(anchorTop_));
  speed_ = ReadInt(node, "speed", kDefaultSpeed);
}

void TWorker::DoSave(IHierStorage* node) {
  TVisualGroupWidget::DoSave(node);
  if (!station_type_.empty()) WriteString(node, "station_type", station_type_, true);
  WriteBool(node, "show_queue", show_queue_, true);
  WriteInt(node, "posx", homeX_, true);
  WriteInt(node, "posy", homeY_, true);
  WriteInt(node, "speed", speed_, true);
}

void TWorker::SetOwner(IWidgetOwner* owner) {
  TVisualGroupWidget::SetOwner(owner);
  // board_ is null for an owner that is not a game board; FindRoute then yields no route.
  board_ = dynamic_cast<IGameBoardControl*>(owner);
  // A worker placed away from home walks there.
  if (owner) GoHome();
}

void TWorker::Detach() {
  tasks_->Clear();
  route_.reset();
  board_ = nullptr;
  TVisualGroupWidget::Detach();
}

void TWorker::SetAnchorTop(double value) {
  TVisualGroupWidget::SetAnchorTop(value);
  // The z order follows the rounded vertical position, so a worker lower on screen gets a higher
  // z.
  SetZ(RoundHalfEven(value));
}

TPoint TWorker::RoundedPosition() const {
  return TPoint{RoundHalfEven(anchorLeft_), RoundHalfEven(anchorTop_)};
}

Ref<ISpotCollection> TWorker::FindRoute(TPoint to) {
  Ref<ISalonDef> salon = board_ ? board_->GetSalon() : nullptr;
  const TPoint from = RoundedPosition();
  // Null without a board or salon. The route starts from the worker's rounded position.
  return salon ? salon->FindWorkerRoute(from.x, from.y, to.x, to.y) : nullptr;
}

// Tasks

bool TWorker::AddTask(const Ref<IStation>& station, bool playSound) {
  if (!station) return false;
  // Stations already queued, compared by name, are refused.
  for (int i = 0; i < tasks_->Count(); ++i)
    if (tasks_->GetStation(i)->GetName() == station->GetName()) return false;
  const int state = station->GetState();
  // Only a station that is idle or has a client waiting can be queued.
  if (state != IStation::kIdle && state != IStation::kClientWaiting) return false;
  Ref<TWorker> self(this);
  AppendTask(station);
  if (playSound) PlaySound(kAddStationSound, false, 0, 0);
  return true;
}

void TWorker::AppendTask(const Ref<IStation>& station) {
  tasks_->AddStation(station);
  // Markers are numbered from 1 in queue order.
  if (show_queue_) station->ShowQueueMarker(tasks_->Count(), true);
  // On its way home with nothing else to do: it turns back where it is.
  if (tasks_->Count() == 1 && state_ == kWalking) GoTo(station.get());
}

bool TWorker::RemoveTask(int index) {
  if (index < 0 || index >= tasks_->Count()) return false;
  Ref<IStation> removed = tasks_->GetStation(index);
  tasks_->RemoveStation(removed.get());
  if (!show_queue_) return true;
  removed->HideQueueMarker();
  // Stations after the removed one move up one place, so the station now at index p shows number p
  // + 1.
  for (int p = index; p < tasks_->Count(); ++p)
    if (Ref<IStation> station = tasks_->GetStation(p)) station->ShowQueueMarker(p + 1, false);
  return true;
}

void TWorker::TaskDone() {
  Ref<TWorker> self(this);
  RemoveTask(0);
  SetWorkerState(kIdle);
}

void TWorker::ClearTasks() {
  Ref<TWorker> self(this);
  // At a station or working, the first task is the one in progress and is kept.
  const int keep = state_ == kAtStation || state_ == kWorking ? 1 : 0;
  for (int i = tasks_->Count() - 1; i >= keep; --i) RemoveTask(i);
  if (state_ == kWalking) SetWorkerState(kIdle);
}

// States and looks

void TWorker::SetWorkerState(int state) {
  state_ = static_cast<uint8_t>(state);
  // Only walking uses "move_time_rate", default 1.0; every other state runs at rate 1.
  timeRate_ = state == kWalking ? GetPropertyValueDef("move_time_rate", Value(1.0)).AsDouble(1.0) : 1.0;
  if (Ref<IWidget> move = GetChild(kMoveChild)) {
    move->SetVisible(state == kWalking);
    if (state == kWalking) move->Restart();
  }
  if (Ref<IWidget> normal = GetChild(kNormalChild)) {
    const bool standing = state == kIdle || state == kAtStation;
    normal->SetVisible(standing);
    if (standing) normal->Restart();
    // It stands still at the station.
    if (state == kAtStation) normal->Pause();
  }
  if (Ref<IWidget> service = GetChild(kServiceChild)) {
    service->SetVisible(state == kWorking);
    if (state == kWorking) service->Resume();
  }
  // A worker with a visible queue stays where it is. Otherwise, more than one pixel from home
  // triggers the walk home.
  if (state != kIdle || tasks_->Count() > 0 || show_queue_) return;
  if (std::hypot(anchorLeft_ - homeX_, anchorTop_ - homeY_) > 1) GoHome();
}

void TWorker::StartWork(const Ref<IService>& service) {
  Ref<TWorker> self(this);
  SetWorkerState(kWorking);
  Ref<IWidget> animations = GetChild(kServiceChild);
  // The state becomes working even when there is no service or animation to show.
  if (!service || !animations || !animations->GetChildren()) return;
  PlaySound(service->GetName(), false, 0, 0);
  const std::string name = service->GetParams()->GetParamValue("worker_animation_name", Value("")).AsString();
  const std::vector<Ref<IWidget>> children = animations->GetChildren()->Snapshot();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    // Exactly the service's "worker_animation_name" child is shown and restarted; every other one
    // is hidden and paused. An empty or unknown name hides them all.
    const bool shown = KeysEqual((*it)->GetName(), name);
    (*it)->SetVisible(shown);
    if (shown)
      (*it)->Restart();
    else
      (*it)->Pause();
  }
}

// Walking

int TWorker::SegmentDuration(int dx, int dy, int speed) {
  // Milliseconds at speed pixels per second, with speeds below 1 treated as 1. For example, 30 by
  // 40 pixels is 50 px, which at speed 100 takes 500 ms. The result is never 0, so Walk never
  // divides by zero.
  const double ms = std::hypot(dx, dy) * 1000 / std::max(speed, 1);
  return std::max(1, RoundHalfEven(ms));
}

std::string TWorker::Direction(int dx, int dy) {
  // Equal magnitudes count as horizontal: (5,-5) gives "right".
  if (std::abs(dx) < std::abs(dy)) return dy > 0 ? "down" : "up";
  return dx < 0 ? "left" : "right";
}

void TWorker::Update(int dt) {
  Ref<TWorker> self(this);
  TVisualGroupWidget::Update(dt);
  if (state_ == kWalking) {
    Walk(dt);
  } else if (state_ == kIdle && tasks_->Count() > 0) {
    Ref<IStation> first = tasks_->GetStation(0);
    GoTo(first.get());
  }
}

void TWorker::GoTo(IStation* station) {
  Ref<TWorker> self(this);
  Ref<IStation> target(station);
  // segmentIndex_ starts at 0 and NextSegment moves it to 1 first, so the first segment runs from
  // spot 0 to spot 1.
  route_ = FindRoute(station->GetWorkerSpot());
  segmentIndex_ = 0;
  segmentElapsed_ = 0;
  // Without a route the state stays as it is, and NextSegment ends the walk at once where the
  // worker stands.
  if (route_) SetWorkerState(kWalking);
  NextSegment();
}

void TWorker::GoHome() {
  // The flag stops re-entry: a route of one spot ends at once in the idle state, whose home check
  // would otherwise call GoHome again.
  if (goingHome_) return;
  goingHome_ = true;
  Ref<TWorker> self(this);
  if (Ref<ISpotCollection> route = FindRoute(TPoint{homeX_, homeY_})) {
    route_ = route;
    segmentIndex_ = 0;
    segmentElapsed_ = 0;
    SetWorkerState(kWalking);
    NextSegment();
  }
  goingHome_ = false;
}

void TWorker::NextSegment() {
  Ref<TWorker> self(this);
  ++segmentIndex_;
  // A null route, or one with no spot after the current one, ends the walk.
  if (!route_ || segmentIndex_ >= route_->Count()) {
    route_.reset();
    if (tasks_->Count() == 0) {
      SetWorkerState(kIdle);
      return;
    }
    Ref<IStation> first = tasks_->GetStation(0);
    // The station no longer needs a worker.
    if (first->GetState() != IStation::kIdle && first->GetState() != IStation::kClientWaiting) {
      TaskDone();
      return;
    }
    SetWorkerState(kAtStation);
    first->SetWorker(Ref<IWorker>(this));
    return;
  }
  Ref<ISpot> from = route_->GetSpot(Value(segmentIndex_ - 1));
  Ref<ISpot> to = route_->GetSpot(Value(segmentIndex_));
  startX_ = from->GetX();
  startY_ = from->GetY();
  endX_ = to->GetX();
  endY_ = to->GetY();
  segmentDuration_ = SegmentDuration(endX_ - startX_, endY_ - startY_, speed_);
  // ShowDirection switches animations only when the direction changes between segments.
  ShowDirection(Direction(endX_ - startX_, endY_ - startY_));
}

void TWorker::ShowDirection(const std::string& direction) {
  if (direction == moveAnimation_) return;
  Ref<IWidget> move = GetChild(kMoveChild);
  if (!move || !move->GetChildren()) return;
  for (const Ref<IWidget>& child : move->GetChildren()->Snapshot()) {
    const bool shown = child->GetName() == direction;
    child->SetVisible(shown);
    if (shown) {
      child->Restart();
      moveAnimation_ = direction;
    } else {
      child->Pause();
    }
  }
}

void TWorker::Walk(int dt) {
  segmentElapsed_ += dt;
  if (segmentElapsed_ < segmentDuration_) {
    // Linear position along the segment. For example, 250 ms into a 500 ms segment from (0,0) to
    // (100,0) puts the worker at (50,0).
    const double t = static_cast<double>(segmentElapsed_) / segmentDuration_;
    SetAnchorLeft(RoundHalfEven(startX_ + (endX_ - startX_) * t));
    SetAnchorTop(RoundHalfEven(startY_ + (endY_ - startY_) * t));
    return;
  }
  // The worker snaps to the exact end spot, so rounding errors do not build up over segments.
  SetAnchorLeft(endX_);
  SetAnchorTop(endY_);
  // What is left of the update runs on into the next segment, all of it:
  // an update longer than a segment loses no walking time.
  segmentElapsed_ -= segmentDuration_;
  NextSegment();
}

}  // namespace kalio
