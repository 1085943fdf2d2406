// The level board: the player's mouse. Clicking a station sends the main
// worker there or hurries its service, a finished client is carried from
// one station to another (or exchanged with the client there), the station
// under the pointer is highlighted with the cursor to match, and a click on
// a trinket sends it flying to the unhappiest client.
#include <algorithm>
#include <string>

#include "game/board/game_board_game.h"
#include "game/board/level_scoring.h"
#include "platform/messages.h"

namespace kalio {

namespace {

// The widget's anchor point, with each coordinate rounded by RoundHalfEven to whole pixels;
// ClickTrinket uses it as the start of a trinket's flight.
TPoint PositionOf(IWidget* widget) {
  return TPoint{RoundHalfEven(widget->GetAnchorLeft()), RoundHalfEven(widget->GetAnchorTop())};
}

// The middle of the widget's rectangle by integer division, so an odd width rounds down: left 10
// and right 15 give x 12. ClickTrinket aims the trinket's flight here.
TPoint CentreOf(IWidget* widget) {
  const TRect r = widget->GetRect();
  return TPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// When the client has a sound of that name, it is played through the four-argument overload;
// otherwise the one-argument overload gets the name.
void PlayClientSound(IClient* client, const std::string& name) {
  if (client->GetSound(name))
    client->PlaySound(name, false, 0, 0);
  else
    client->PlaySound(name);
}

// Empty when there is no station or the station has no type. DropClient compares this name with
// kCashStationType to tell the cash desk apart.
std::string StationTypeName(IStation* station) {
  Ref<IParamsPropertyObject> type = station ? station->GetStationType() : nullptr;
  return type ? type->GetName() : std::string();
}

// The cursor widget is told what to show with the client as "widget".
void ShowOnCursor(IWidget* cursor, IClient* client) {
  // The client is cut loose from its station first, then the cursor gets event 1 with the client
  // as "widget". The board sends event 2 with no parameters once the client leaves the cursor,
  // either dropped or previewed at a station.
  if (!cursor || !client) return;
  client->SetStation(nullptr);
  Ref<TParamCollection> params = NewParamCollection();
  params->SetParam("widget", Value(Ref<TAbstractObject>(client)));
  cursor->Notify(1, params.get());
}

}  // namespace

// Parent coordinates minus the board's rounded anchor: point (300, 200) with anchor (100, 50)
// gives (200, 150). Every hit test on the board uses these coordinates.
TPoint TGameBoardControlGame::ToBoard(TPoint parentPoint) const {
  return TPoint{parentPoint.x - RoundHalfEven(anchorLeft_), parentPoint.y - RoundHalfEven(anchorTop_)};
}

// Walks a copy of the list from its end, so where stations overlap, the one listed last wins.
// Returns null when no station is hit.
Ref<IStation> TGameBoardControlGame::StationAt(TPoint point, bool contourOnly) {
  std::vector<Ref<IStation>> stations = StationList();
  for (auto it = stations.rbegin(); it != stations.rend(); ++it)
    if ((*it)->HitTestStation(point, contourOnly, false)) return *it;
  return nullptr;
}

// ---- Buttons --------------------------------------------------------------------------------

bool TGameBoardControlGame::OnMouseMove(TPoint, uint64_t) { return true; }

// Only the left button (0) counts, and never in the intro or completed state. The strong self
// reference keeps the board alive while stations and the worker call back into it.
bool TGameBoardControlGame::OnMouseDown(TPoint point, uint64_t, int button) {
  const int state = GetGameState();
  if (state == kStateIntro || state == kStateCompleted || button != 0) return false;
  Ref<TGameBoardControlGame> self(this);
  const TPoint at = ToBoard(point);
  Ref<IStation> station = StationAt(at, false);
  switch (interactionMode_) {
    case kModeNormal: {
      if (station) {
        bool consumed = false;
        ClickStation(station, consumed);
        return consumed;
      }
      // Away from a station, the booklet gets event 3 on a hit. When a trinket manager exists, the
      // trinket hit alone decides the return value, even if the booklet was hit.
      const bool bookletHit = booklet_ && booklet_->HitTest(at, false);
      if (bookletHit) booklet_->Notify(3, nullptr);
      if (GetTrinketManager()) return ClickTrinket(at);
      return bookletHit;
    }
    case kModeCarrying:
      // A pointer still inside the hovered station's wider hit test (third argument true) drops
      // the client there; otherwise it drops on the station under the pointer. With no station
      // there, the client goes back. The press is never consumed.
      DropClient(hovered_ && hovered_->HitTestStation(at, false, true) ? hovered_ : station);
      return false;
    case kModeMiniGame: {
      if (!station || !miniGameControl_) return false;
      const int phase = miniGameControl_->GetPhase();
      // While a mini-game runs, stations take input only in its opening or closed phase: a waiting
      // station queues the main worker, and a done station can be lifted only once the mini-game
      // is closed.
      if (station->GetState() == IStation::kClientWaiting &&
          (phase == IKalioControlMiniGame::kOpening || phase == IKalioControlMiniGame::kClosed)) {
        if (mainWorker_ && station->CanMainWorkerQueue()) mainWorker_->AddTask(station, true);
        return true;
      }
      if (station->GetState() == IStation::kClientDone && phase == IKalioControlMiniGame::kClosed) {
        BeginDrag(station);
        return true;
      }
      return false;
    }
    default:
      return false;
  }
}

// Idle and waiting stations queue the main worker as a priority task and consume the click even
// when the station refuses the queue. A done station has its client lifted. Serving and other
// states leave the click unconsumed.
void TGameBoardControlGame::ClickStation(const Ref<IStation>& station, bool& consumed) {
  switch (station->GetState()) {
    case IStation::kIdle:
    case IStation::kClientWaiting:
      if (mainWorker_ && station->CanMainWorkerQueue()) mainWorker_->AddTask(station, true);
      consumed = true;
      return;
    case IStation::kServing:
      // Hurried, never a task: the worker is there already.
      station->SpeedUp();
      consumed = false;
      return;
    case IStation::kClientDone:
      BeginDrag(station);
      consumed = true;
      return;
    default:
      consumed = false;
      return;
  }
}

bool TGameBoardControlGame::OnMouseUp(TPoint point, uint64_t keys, int button) {
  const int state = GetGameState();
  if (state == kStateIntro || state == kStateCompleted) return false;
  Ref<TGameBoardControlGame> self(this);
  // A right release clears the main worker's task list. With Ctrl held and debug shortcuts on, it
  // also ends the day.
  if (button == 1) {
    if (mainWorker_) mainWorker_->ClearTasks();
    if ((keys & platform::MK_CONTROL) && DebugShortcutsEnabled()) EndDayShortcut();
    return false;
  }
  // Only a left release while carrying can drop; this lets the player drag-and-release or click
  // twice.
  if (button != 0 || interactionMode_ != kModeCarrying) return false;
  const TPoint at = ToBoard(point);
  Ref<IStation> station = StationAt(at, false);
  // Released over the station the client came from: still carried, so the
  // player may drag or click twice.
  if (station == dragSource_ || (dragSource_ && dragSource_->HitTestStation(at, false, true)) ||
      (dragSurface_ && dragSurface_->HitTest(at, false)))
    return false;
  DropClient(hovered_ && hovered_->HitTestStation(at, false, true) ? hovered_ : station);
  return false;
}

// Only in the playing or closing state. The level's goal money is added to the money counter
// before judging: 300 earned with a goal of 500 makes 800.
void TGameBoardControlGame::EndDayShortcut() {
  const int state = GetGameState();
  if (state != kStatePlaying && state != kStateClosing) return;
  SetCounter(kMoneyCounter, GetCounter(kMoneyCounter) + LevelInt("goal_money", 0));
  SetMoney(GetCounter(kMoneyCounter), true);
  JudgeDay();
}

// ---- Carrying clients -----------------------------------------------------------------------------

bool TGameBoardControlGame::BeginDrag(Ref<IStation> station) {
  // The first client is read before TakeClient so that its image can serve as the drag surface. If
  // nothing is taken, the board stays unchanged. The surface is kept only when AddWidget accepts
  // it.
  if (!station || station->GetState() != IStation::kClientDone) return false;
  Ref<IClient> first = station->GetFirstClient();
  Ref<IClient> taken = station->TakeClient();
  if (!taken) return false;
  interactionMode_ = kModeCarrying;
  if (first) {
    Ref<IWidget> surface = CreateFromFactory(kDragSurfaceTemplate, nullptr);
    if (surface) {
      surface->SetPropertyValue("surface", Value(Ref<TAbstractObject>(first->CreateImage().get())));
      surface->SetAnchorLeft(first->GetAnchorLeft());
      surface->SetAnchorTop(first->GetAnchorTop());
      surface->SetZ(first->GetZ());
      if (AddWidget(surface)) dragSurface_ = surface;
    }
  }
  dragSource_ = station;
  carried_ = taken;
  // The cursor widget is replaced only when the drag cursor returns one; otherwise the previous
  // widget stays in use.
  if (Ref<IWidget> cursor = SwitchCursor(kDragCursor)) cursorWidget_ = cursor;
  ShowOnCursor(cursorWidget_.get(), carried_.get());
  carried_->SetState(IClient::kCarried);
  PlayClientSound(carried_.get(), "sound_select");
  if (tutorialMode_) AdvanceTutorial();
  return true;
}

// Removes the preview that HoverCarrying put in transit with AddClient(client, true).
void TGameBoardControlGame::TakeBackPreview(IStation* station) {
  if (station && station->HasClientInTransit()) station->PopClient(true);
}

bool TGameBoardControlGame::DropClient(Ref<IStation> target) {
  // The tutorial step is judged before any state is cleared. A target with a client in transit
  // (the hover preview) advances the tutorial; anything else steps it back.
  if (tutorialMode_ && carried_) {
    if (target && target->HasClientInTransit())
      AdvanceTutorial();
    else
      TutorialStepBack();
  }
  if (!carried_) return false;
  Ref<TGameBoardControlGame> self(this);
  // Every piece of carry state is moved out into locals before any station is called. A call that
  // comes back into the board then finds nothing carried.
  Ref<IClient> client = std::move(carried_);
  Ref<IStation> source = std::move(dragSource_);
  interactionMode_ = kModeNormal;
  if (Ref<IWidget> surface = std::move(dragSurface_)) {
    surface->SetDead(true);
    GetChildren()->RemoveWidget(surface.get());
  }
  client->SetState(IClient::kInSalon);
  SetSwapTarget(nullptr);
  if (Ref<IStation> hovered = std::move(hovered_)) {
    TakeBackPreview(hovered.get());
    hovered->SetHighlight(false);
  }
  if (Ref<IWidget> cursor = std::move(cursorWidget_)) cursor->Notify(2, nullptr);
  SwitchCursor(kDefaultCursor);

  bool placed = false;
  Ref<IClient> partner;
  // The target must take the client's type. A done client already at the target whose type suits
  // the source is popped as the exchange partner.
  if (target && CanStationServe(client.get(), target->GetStationType().get())) {
    if (target->GetState() == IStation::kClientDone && source) {
      Ref<IClient> other = target->GetFirstClient();
      if (other && CanStationServe(other.get(), source->GetStationType().get()))
        partner = target->PopClient(false);
    }
    const bool cash = StationTypeName(target.get()) == kCashStationType;
    if (target->CanServe(client.get())) {
      target->AddClient(client, false);
      placed = true;
      // Combos are read after the client is added. Each combo past the first gives a heart, at
      // most 5: combos 3 gives +2 and combos 9 gives +5. The cash desk gives none.
      const int combos = static_cast<int>(target->GetPropertyValueDef("combos", Value(0)).AsInt(0));
      if (!cash && combos > 1) SetHearts(GetHearts() + std::min(5, combos - 1), true);
      if (cash) {
        GiveNearbyTask(target.get());
        ShowHintOnce(kHintCashQueue, nullptr);
      }
      deselectCount_ = cashRefusals_ = 0;
    } else if (cash) {
      deselectCount_ = 0;
      // Every second refusal in a row at the cash desk shows "hint_cash" and restarts the count.
      if (++cashRefusals_ > 1) {
        cashRefusals_ = 0;
        ShowHint("hint_cash", nullptr);
      }
    }
    // A partner that found no place goes back where it was.
    if (partner && !placed) {
      target->AddClient(partner, false);
      partner.reset();
    }
  }
  // With no source, nothing goes back. An unplaced client returns to its source, and every third
  // unplaced drop in a row shows "hint_deselect". On placement the source is popped and receives
  // the partner, which counts as an exchange.
  if (source) {
    if (!placed) {
      source->ReturnClient(client);
      PlayClientSound(client.get(), "sound_deselect");
      if (++deselectCount_ > 2) {
        deselectCount_ = 0;
        ShowHint("hint_deselect", client.get());
      }
    } else {
      source->PopClient(false);
      if (partner) {
        SetCounter(kExchangesCounter, GetCounter(kExchangesCounter) + 1);
        source->AddClient(partner, false);
      }
    }
  }
  // True whenever a client was carried, placed or not.
  return true;
}

// The old target loses its highlight even when it is passed again, then gets it back. The cursor's
// "auto_exchange_clients" is true exactly while a swap target is set.
void TGameBoardControlGame::SetSwapTarget(const Ref<IStation>& station) {
  if (swapTarget_) swapTarget_->SetHighlight(false);
  swapTarget_ = station;
  if (swapTarget_) swapTarget_->SetHighlight(true);
  if (cursorWidget_)
    cursorWidget_->SetPropertyValue("auto_exchange_clients", Value(static_cast<bool>(station)));
}

// ---- Hover ------------------------------------------------------------------------------------------

void TGameBoardControlGame::UpdateHover() {
  // No owner, no hover. While carrying, the hovered station stays the target as long as the
  // pointer is inside its contour test, which keeps the preview from flickering at the edges.
  // Otherwise, the station under the pointer is looked up by contour only while carrying.
  if (!owner_) return;
  const TPoint at = ScreenToLocal(owner_->GetCursorPos());
  const bool carrying = interactionMode_ == kModeCarrying;
  Ref<IStation> target =
      carrying && hovered_ && hovered_->HitTestStation(at, true, false) ? hovered_ : StationAt(at, carrying);
  if (interactionMode_ == kModeNormal)
    HoverNormal(target);
  else if (carrying)
    HoverCarrying(target);
}

void TGameBoardControlGame::HoverNormal(const Ref<IStation>& target) {
  // Opening a pending mini-game may switch to mini-game mode, and then the hover stays as it was.
  OpenPendingMiniGame();
  if (interactionMode_ == kModeMiniGame || target == hovered_) return;
  if (hovered_) hovered_->SetHighlight(false);
  hovered_ = target;
  cursorWidget_ = SwitchCursor(kDefaultCursor);
  if (!target) return;
  target->SetHighlight(true);
  if (target->GetState() == IStation::kClientDone) {
    cursorWidget_ = SwitchCursor(kCanDragCursor);
    return;
  }
  if (!hintFlags_[kHintQueue]) return;
  int waiting = 0;
  for (const Ref<IStation>& station : StationList())
    waiting += station->GetState() == IStation::kClientWaiting;
  // The queue hint is tried only when three or more stations have a waiting client.
  if (waiting > 2) ShowHintOnce(kHintQueue, nullptr);
}

void TGameBoardControlGame::HoverCarrying(const Ref<IStation>& target) {
  // Runs when the target changes, and also again for the same target while that station is idle.
  if (!carried_ || (target == hovered_ && !(target && target->GetState() == IStation::kIdle))) return;
  Ref<IClient> client = carried_;
  // The old station's preview is taken back and the client returns to the cursor before the new
  // target is tried.
  if (Ref<IStation> old = hovered_;
      old && CanStationServe(client.get(), old->GetStationType().get()) && old->HasClientInTransit()) {
    old->PopClient(true);
    old->SetHighlight(false);
    ShowOnCursor(cursorWidget_.get(), client.get());
  }
  SetSwapTarget(nullptr);
  hovered_ = target;
  if (!target || !CanStationServe(client.get(), target->GetStationType().get())) return;
  // A station that can take the client gets it as a preview in transit (true), highlighted, and
  // the cursor is told to let go of the client. A done station whose client could go to the source
  // becomes the swap target instead.
  if (target->CanServe(client.get())) {
    if (cursorWidget_) cursorWidget_->Notify(2, nullptr);
    target->SetHighlight(true);
    target->AddClient(client, true);
    return;
  }
  if (target->GetState() != IStation::kClientDone || !dragSource_) return;
  Ref<IClient> other = target->GetFirstClient();
  if (other && CanStationServe(other.get(), dragSource_->GetStationType().get())) SetSwapTarget(target);
}

// ---- Trinkets -----------------------------------------------------------------------------------------

bool TGameBoardControlGame::ClickTrinket(TPoint point) {
  Ref<ITrinketManager> trinkets = GetTrinketManager();
  Ref<IWidget> trinket = trinkets ? trinkets->TrinketAt(point) : nullptr;
  if (!trinket) return false;
  Ref<IClient> client = UnhappiestClient();
  // A hit trinket with no unhappy client to fly to stays where it is and is not collected, yet the
  // click still counts as handled.
  if (!client) return true;
  trinkets->CollectTrinket(trinket->GetName());
  PlaySound("sound_trinket_fly", false, 0, 0);
  client->ChangeMood(1);
  const TPoint from = PositionOf(trinket.get());
  const TPoint to = CentreOf(client.get());
  const TFlight flight = FlightBetween(from, to);
  Ref<TParamCollection> params = NewParamCollection();
  params->SetParam("name", Value(trinket->GetName()));
  params->SetParam("x1", Value(from.x));
  params->SetParam("y1", Value(from.y));
  params->SetParam("x2", Value(to.x));
  params->SetParam("y2", Value(to.y));
  params->SetParam("xm1", Value(flight.xm1));
  params->SetParam("xm2", Value(flight.xm2));
  params->SetParam("ym1", Value(flight.ym1));
  params->SetParam("ym2", Value(flight.ym2));
  params->SetParam("timetolive", Value(flight.timeToLive));
  params->SetParam("centerx", trinket->GetPropertyValueDef("centerx", Value(0)));
  params->SetParam("centery", trinket->GetPropertyValueDef("centery", Value(0)));
  params->SetParam("startangle", trinket->GetPropertyValueDef("angle", Value(0)));
  // The trinket's horizontal zoom as a whole percentage: zoomx 1.25 gives 125.
  params->SetParam(
      "startzoom",
      Value(RoundHalfEven(100 * trinket->GetPropertyValueDef("zoomx", Value(1.0)).AsDouble(1.0))));
  params->SetParam("starttransparentlevel", Value(trinket->GetTransparentLevel()));
  // The effect takes over the trinket's "widget" and the trinket's own is cleared before the
  // trinket dies. The effect, not the dying trinket, then holds it.
  if (Ref<IWidget> effect = ShowEffect("effect_trinket", params.get(), false)) {
    effect->SetPropertyValue("widget", trinket->GetPropertyValueDef("widget", Value::Null()));
    trinket->SetPropertyValue("widget", Value::Null());
  }
  trinket->SetDead(true);
  SetCounter(kTrinketsCounter, GetCounter(kTrinketsCounter) + 1);
  return true;
}

}  // namespace kalio
