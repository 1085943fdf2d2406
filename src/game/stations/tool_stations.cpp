/*
 * Implements the salon's tool stations: a shared base, a coffee machine and a booklet stand. The
 * base keeps an upgrade level, a spot collection loaded from "spots" and a back pointer to the
 * game board it is attached to; both tools place the widgets they make at those spots. The coffee
 * machine fills the child "coffee_cups" with one batch of cups, becomes ready once its timer
 * passes "make_coffee_time", and leaves picking (CupAt), highlighting and consuming (CupUsed) to
 * its caller. The booklet stand fills "booklets" when attached, gathers clients reported as seated
 * on the first waiting seat, prunes and reminds in Update, selects the booklet under the pointer,
 * and on a click flies it to a client whose station then starts after the flight.
 */
#include "game/stations/tool_stations.h"

#include <algorithm>
#include <cmath>

#include "framework/storage_values.h"

namespace kalio {

namespace {

// Shows (visible and running) or hides (invisible and paused) the child.
void ShowChild(IWidget* parent, const std::string& name, bool show) {
  // A missing child is not an error: the call does nothing.
  if (Ref<IWidget> child = parent->GetChild(name)) child->Show(show);
}

// Where the widget's anchor lies on the screen.
TPoint ScreenPosition(IWidget* widget) {
  // ScreenToParent of the screen origin gives that origin in parent coordinates, so subtracting it
  // turns parent coordinates into screen ones. For example, if the origin maps to (-100,-50), an
  // anchor at (30,40) is at (130,90) on the screen.
  const TPoint origin = widget->ScreenToParent(TPoint{0, 0});
  return TPoint{RoundHalfEven(widget->GetAnchorLeft()) - origin.x,
                RoundHalfEven(widget->GetAnchorTop()) - origin.y};
}

// The middle of the widget's box on the screen.
TPoint ScreenCentre(IWidget* widget) {
  const TPoint origin = widget->ScreenToParent(TPoint{0, 0});
  const TRect r = widget->GetRect();
  // Integer halving: a box from 10 to 15 has its middle at 12.
  return TPoint{(r.left + r.right) / 2 - origin.x, (r.top + r.bottom) / 2 - origin.y};
}

// The widgets of a container, in order.
std::vector<Ref<IWidget>> ChildrenOf(IWidget* container) {
  // A null container, or one without a child collection, yields an empty list.
  TWidgetCollection* children = container ? container->GetChildren() : nullptr;
  return children ? children->Snapshot() : std::vector<Ref<IWidget>>{};
}

}  // namespace

// TToolStation

void TToolStation::Create() {
  TVisualGroupWidget::Create();
  spots_ = CreateWithParams<TSpotCollection>();
}

void TToolStation::SetPropertyValue(const std::string& name, const Value& value) {
  // Only a failed conversion of "upgrade_level" is caught. It is logged and the value is dropped,
  // not handed to the base class.
  try {
    if (name == "upgrade_level") {
      upgrade_level_ = value.ToInt();
      return;
    }
  } catch (const std::exception& e) {
    LogSetPropertyError("TToolStation", name, e.what());
    return;
  }
  TVisualGroupWidget::SetPropertyValue(name, value);
}

Value TToolStation::GetPropertyValue(const std::string& name) {
  if (name == "upgrade_level") return Value(upgrade_level_);
  return TVisualGroupWidget::GetPropertyValue(name);
}

void TToolStation::SetOwner(IWidgetOwner* owner) {
  TVisualGroupWidget::SetOwner(owner);
  // board_ is null whenever the owner is not a game board, so every use of it checks for null.
  board_ = dynamic_cast<IGameBoardControlGame*>(owner);
}

void TToolStation::Detach() {
  board_ = nullptr;
  TVisualGroupWidget::Detach();
}

Ref<ISpot> TToolStation::FindSpot(const std::string& name) const { return spots_->GetSpot(Value(name)); }

void TToolStation::PlayBoardSound(const std::string& name) {
  if (board_) board_->PlaySound(name, false, 0, 0);
}

void TToolStation::DoLoad(IHierStorage* node) {
  TVisualGroupWidget::DoLoad(node);
  upgrade_level_ = ReadInt(node, "upgrade_level", 0);
  // Clearing first means a second load replaces the spots instead of adding to them.
  spots_->Clear();
  LoadObjectChild(spots_.get(), node, "spots", 0);
}

void TToolStation::DoSave(IHierStorage* node) {
  TVisualGroupWidget::DoSave(node);
  WriteInt(node, "upgrade_level", upgrade_level_, true);
  // An empty spot collection writes no "spots" node, and loading then finds nothing to add after
  // the clear.
  if (spots_->Count() > 0) SaveObjectChild(spots_.get(), node, "spots");
}

// TToolStationCoffees

IWidget* TToolStationCoffees::Cups() {
  // Null when the machine has no "coffee_cups" child. Callers either check it or go through
  // ChildrenOf.
  Ref<IWidget> cups = GetChild("coffee_cups");
  return cups.get();
}

void TToolStationCoffees::SetCupsLeft(int type, int count) {
  // Types outside the counter vector are ignored. GetCupsLeft reports 0 for them.
  if (type >= 0 && type < static_cast<int>(cupsLeft_.size())) cupsLeft_[static_cast<size_t>(type)] = count;
}

int TToolStationCoffees::GetCupsLeft(int type) const {
  return type >= 0 && type < static_cast<int>(cupsLeft_.size()) ? cupsLeft_[static_cast<size_t>(type)] : 0;
}

int TToolStationCoffees::TotalCupsLeft() const {
  int total = 0;
  for (int n : cupsLeft_) total += n;
  return total;
}

void TToolStationCoffees::MakeBatch() {
  // A batch replaces nothing: with any cup still counted, the call does nothing.
  if (TotalCupsLeft() > 0) return;
  // Every cup of a batch is counted as type 0.
  cupsLeft_[0] = cupsPerBatch_;
  IWidget* cups = Cups();
  for (int i = 1; i <= cupsPerBatch_; ++i) {
    Ref<TParamCollection> params = NewParamCollection();
    // cupNumber_ keeps rising across batches, so with 3 cups per batch the second batch is named
    // "4" to "6" and never repeats a name still in the container.
    params->SetParam("name", Value(std::to_string(++cupNumber_)));
    Ref<IWidget> cup = CreateFromFactory(kCupTemplate, params.get());
    if (!cup) continue;
    // A cup whose spot is missing is still created and added, but it keeps the template's position
    // and visibility.
    if (Ref<ISpot> spot = FindSpot("coffee_cup" + std::to_string(i))) {
      cup->SetAnchorLeft(spot->GetX());
      cup->SetAnchorTop(spot->GetY());
      cup->SetZ(spot->GetZ());
      cup->SetVisible(true);
    }
    // A cup that the factory already gave an owner is not added a second time.
    if (cups && !cup->GetOwner() && cups->GetChildren()) cups->GetChildren()->AddWidget(cup);
  }
  if (Ref<IWidget> animation = GetChild("animation")) {
    animation->Restart();
    animation->SetVisible(true);
  }
  if (Ref<IWidget> highlight = GetChild("highlight")) highlight->SetVisible(false);
  PlayBoardSound("sound_coffee");
  // The new batch is not ready until Update sees the timer pass the make time again.
  ready_ = false;
  currenttime_ = 0;
}

void TToolStationCoffees::Update(int dt) {
  TToolStation::Update(dt);
  // The property "make_coffee_time" overrides the 2000 ms default. Once ready, the flag stays set
  // until the next MakeBatch.
  if (!ready_ &&
      currenttime_ >= GetPropertyValueDef("make_coffee_time", Value(kMakeCoffeeTime)).AsInt(kMakeCoffeeTime))
    ready_ = true;
}

void TToolStationCoffees::Notify(int code, TAbstractObject* object) {
  // A click starts a batch only when the machine is empty. The base class still receives every
  // notification.
  if (code == kNotifyClicked && TotalCupsLeft() == 0) MakeBatch();
  TToolStation::Notify(code, object);
}

Ref<IWidget> TToolStationCoffees::CupAt(TPoint point) {
  // Before the batch is ready nothing can be picked, and the highlight is not touched.
  if (!ready_) return nullptr;
  IWidget* cups = Cups();
  std::vector<Ref<IWidget>> all = ChildrenOf(cups);
  // With fewer than three cups the whole machine is the target. The hit toggles the "highlight"
  // and "normal" children and returns the last cup in the container.
  if (all.size() < 3) {
    const bool hit = HitTest(point, false);
    ShowChild(this, "highlight", hit);
    ShowChild(this, "normal", !hit);
    return hit && !all.empty() ? all.back() : nullptr;
  }
  // The point goes from parent coordinates into the machine's, then into the cup container's. For
  // example, with the machine anchored at (200,100), the point (230,140) becomes (30,40); with the
  // container at (10,5) it becomes (20,35).
  const TPoint local{point.x - RoundHalfEven(anchorLeft_), point.y - RoundHalfEven(anchorTop_)};
  if (!cups->HitTest(local, false)) return nullptr;
  const TPoint inCups{local.x - RoundHalfEven(cups->GetAnchorLeft()),
                      local.y - RoundHalfEven(cups->GetAnchorTop())};
  // Cups are tried from last to first, so a later cup wins where two overlap. Cups whose
  // "coffee_type" is -1 are never picked by the hit.
  for (auto it = all.rbegin(); it != all.rend(); ++it)
    if ((*it)->HitTest(inCups, false) && (*it)->GetPropertyValueDef("coffee_type", Value(0)).AsInt(0) != -1)
      return *it;
  // Any point inside the container but off every cup still yields the last cup.
  return all.back();
}

void TToolStationCoffees::CupUsed(const Ref<IWidget>& cup) {
  if (!cup) return;
  // A cup without "coffee_type" counts as type 0, the only counter MakeBatch fills.
  const int type = static_cast<int>(cup->GetPropertyValueDef("coffee_type", Value(0)).AsInt(0));
  SetCupsLeft(type, GetCupsLeft(type) - 1);
  if (IWidget* cups = Cups(); cups && cups->GetChildren()) cups->GetChildren()->RemoveWidget(cup.get());
  // MakeBatch also checks the total, so an automatic refill happens only once no cup of any type
  // is left.
  if (GetCupsLeft(type) <= 0 && GetPropertyValueDef("is_automatic", Value("no")).AsString() == "yes")
    MakeBatch();
}

void TToolStationCoffees::HighlightCup(const Ref<IWidget>& cup, bool on) {
  if (!cup) return;
  // Sets the cup's "cup/showcontour" property and swaps its two looks so they always agree.
  cup->SetPropertyValue("cup/showcontour", Value(on));
  ShowChild(cup.get(), "highlight", on);
  ShowChild(cup.get(), "normal", !on);
}

void TToolStationCoffees::PulseHighlight() {
  // There is no pulse when the batch is empty or exactly one cup widget remains.
  if (TotalCupsLeft() <= 0 || ChildrenOf(Cups()).size() == 1) return;
  if (Ref<IWidget> highlight = GetChild("highlight")) highlight->Restart();
}

// TToolStationBooklet

void TToolStationBooklet::Create() {
  TToolStation::Create();
  // The waiting list must exist before SetOwner, Notify or Update use it.
  waiting_ = NewClientCollection();
}

IWidget* TToolStationBooklet::Booklets() {
  Ref<IWidget> booklets = GetChild("booklets");
  return booklets.get();
}

void TToolStationBooklet::SetOwner(IWidgetOwner* owner) {
  TToolStation::SetOwner(owner);
  // Only attaching builds booklets. A null owner, during detach, leaves the container as it is.
  if (owner) MakeBooklets();
}

void TToolStationBooklet::Detach() {
  // The stand drops its waiting clients and its selection before the base class detaches it.
  waiting_->Clear();
  selected_.reset();
  TToolStation::Detach();
}

void TToolStationBooklet::MakeBooklets() {
  IWidget* booklets = Booklets();
  // Attached again (to another board, say): the stand keeps what it has.
  if (!booklets || !booklets->GetChildren() || booklets->GetChildren()->WidgetCount() > 0) return;
  // The count comes from the "booklets" property, default 2. It is also the number of booklets
  // left to hand out.
  bookletsLeft_ = static_cast<int>(GetPropertyValueDef("booklets", Value(2)).AsInt(2));
  for (int i = 1; i <= bookletsLeft_; ++i) {
    Ref<ISpot> spot = FindSpot("booklet" + std::to_string(i));
    // Creation stops at the first missing spot "bookletN".
    if (!spot) break;
    Ref<TParamCollection> params = NewParamCollection();
    params->SetParam("name", Value(std::to_string(i)));
    params->SetParam("anchor_left", Value(spot->GetX()));
    params->SetParam("anchor_top", Value(spot->GetY()));
    // The spot's third value becomes the booklet's angle.
    params->SetParam("angle", Value(spot->GetZ()));
    if (Ref<IWidget> booklet = CreateFromFactory(kBookletTemplate, params.get()))
      booklets->GetChildren()->AddWidget(booklet);
  }
}

void TToolStationBooklet::Notify(int code, TAbstractObject* object) {
  if (code == kNotifyClientSeated) {
    // The seated client arrives either as the object itself or inside a parameter collection under
    // "client". In the second case that one wins.
    Ref<IClient> client(dynamic_cast<IClient*>(object));
    if (auto* params = dynamic_cast<IParamCollection*>(object))
      client = params->Get("client").AsObjectOf<IClient>();
    // Only a client whose current service is the first waiting seat ("wait0") is queued, and only
    // then is the sound played.
    if (client && client->GetCurrentService() == kFirstWaitingSeat) {
      waiting_->AddClient(client);
      PlayBoardSound("sound_booklet_active");
    }
  } else if (code == kNotifyRemind) {
    if (Ref<IWidget> emitter = GetChild("ps_notify")) {
      emitter->SetPropertyValue("direction", Value(-90));
      emitter->SetPropertyValue("speed", Value(5));
      emitter->SetPropertyValue("greenStart", Value(0));
      // Twenty calls with code 1 on the emitter after the direction, speed and "greenStart" are
      // set.
      for (int i = 0; i < 20; ++i) emitter->Notify(1, nullptr);
    }
  } else if (code == kNotifyClicked) {
    GiveBooklet();
  }
  TToolStation::Notify(code, object);
}

void TToolStationBooklet::Update(int dt) {
  TToolStation::Update(dt);
  // With no booklets left the stand does nothing more: no pruning, no reminder and no change of
  // look.
  if (bookletsLeft_ <= 0) return;
  // The loop walks backwards, so removing a client does not shift the entries still to be checked.
  for (int i = waiting_->Count() - 1; i >= 0; --i) {
    Ref<IClient> client = waiting_->GetClient(i);
    if (client->GetCurrentService() != kFirstWaitingSeat || client->IsDead() ||
        client->GetState() == kClientDied || client->GetState() == kClientLeft)
      waiting_->RemoveClient(client.get());
  }
  if (waiting_->Count() > 0) {
    // notifyTimer_ starts at 0, so the first update with a waiting client fires a reminder at
    // once. Later reminders come every "NotifyTime" ms (default 10000). While nobody waits, the
    // timer keeps its remaining value.
    notifyTimer_ -= dt;
    if (notifyTimer_ <= 0) {
      notifyTimer_ =
          static_cast<int>(GetPropertyValueDef("NotifyTime", Value(kNotifyTime)).AsInt(kNotifyTime));
      Notify(kNotifyRemind, nullptr);
    }
  }
  UpdateLook();
}

void TToolStationBooklet::UpdateLook() {
  std::vector<Ref<IWidget>> booklets = ChildrenOf(Booklets());
  // Look 0 whenever there is nothing to give or nobody to give it to.
  if (bookletsLeft_ <= 0 || waiting_->Count() == 0) {
    SetLook(0);
    return;
  }
  const TPoint pointer = owner_ ? ParentPoint(owner_->GetCursorPos()) : TPoint{};
  // Look 2 needs the pointer over the stand and the board in interaction mode 0. A stand without
  // owner or board stays at look 1.
  const bool over = owner_ && HitTest(pointer, false) && board_ && board_->GetInteractionMode() == 0;
  SetLook(over ? 2 : 1);
  if (look_ != 2 || booklets.empty()) return;
  IWidget* container = Booklets();
  // The cursor, already in parent coordinates, is moved into the stand's and then into the
  // container's coordinates, the same two steps CupAt uses.
  const TPoint local{pointer.x - RoundHalfEven(anchorLeft_) - RoundHalfEven(container->GetAnchorLeft()),
                     pointer.y - RoundHalfEven(anchorTop_) - RoundHalfEven(container->GetAnchorTop())};
  // Booklets are tried from last to first. When none is under the pointer, the last one is
  // selected.
  Ref<IWidget> under = booklets.back();
  for (auto it = booklets.rbegin(); it != booklets.rend(); ++it)
    if ((*it)->HitTest(local, false)) {
      under = *it;
      break;
    }
  Select(under);
}

void TToolStationBooklet::SetLook(int look) {
  // Repeated calls with the same look change nothing, which keeps the per-frame call from Update
  // cheap.
  if (look == look_) return;
  look_ = look;
  for (const char* part : {"bottom", "top"})
    if (Ref<IWidget> child = GetChild(part)) child->SetPropertyValue("state", Value(look));
  for (const Ref<IWidget>& booklet : ChildrenOf(Booklets()))
    booklet->SetPropertyValue("state", Value(std::min(1, look)));
  ShowChild(this, "ps_ellipse", look != 0);
  ShowChild(this, "ps_notify", look != 0);
  selected_.reset();
}

void TToolStationBooklet::Select(const Ref<IWidget>& booklet) {
  if (booklet == selected_) return;
  // The previous booklet goes back to state 1 and the new one takes state 2. A null booklet only
  // clears the selection.
  if (selected_) selected_->SetPropertyValue("state", Value(1));
  selected_ = booklet;
  if (selected_) selected_->SetPropertyValue("state", Value(2));
}

bool TToolStationBooklet::GiveBooklet() {
  if (!selected_) return false;
  Ref<IClient> client;
  // The first waiting client, in arrival order, that already has a station receives the booklet.
  for (int i = 0; i < waiting_->Count() && !client; ++i)
    if (Ref<IClient> c = waiting_->GetClient(i); c->GetStation()) client = c;
  if (!client) return false;
  PlayBoardSound("sound_booklet_fly");
  const TPoint from = ScreenPosition(selected_.get());
  const TPoint to = ScreenCentre(client.get());
  const double distance = std::hypot(to.x - from.x, to.y - from.y);
  // The flight time grows with the distance. For example, from (0,0) to (300,400) the distance is
  // 500, so the flight takes 0.8 × 500 + 200 = 600 ms.
  const int flight = RoundHalfEven(0.8 * distance) + 200;
  if (board_) {
    Ref<TParamCollection> params = NewParamCollection();
    params->SetParam("name", Value(selected_->GetName()));
    params->SetParam("x1", Value(from.x));
    params->SetParam("y1", Value(from.y));
    params->SetParam("x2", Value(to.x));
    params->SetParam("y2", Value(to.y));
    // The curve's control points lie one third and two thirds along x, at the middle height raised
    // by 70. From (0,0) to (300,400) that gives xm1 100, xm2 200 and ym 130.
    params->SetParam("xm1", Value(from.x + (to.x - from.x) / 3.0));
    params->SetParam("xm2", Value(to.x + (from.x - to.x) / 3.0));
    params->SetParam("ym", Value((from.y + to.y) / 2 - 70));
    params->SetParam("start_angle", selected_->GetPropertyValueDef("angle", Value(0)));
    params->SetParam("timetolive", Value(flight));
    board_->ShowEffect(kFlightEffect, params.get(), false);
  }
  // The client's station waits exactly the flight time, so its work begins as the booklet lands.
  // This happens even when no board is present to show the effect.
  client->GetStation()->StartDelayed(flight);
  waiting_->RemoveClient(client.get());
  if (IWidget* booklets = Booklets(); booklets && booklets->GetChildren())
    booklets->GetChildren()->RemoveWidget(selected_.get());
  selected_.reset();
  --bookletsLeft_;
  // Refreshes at once, so the stand drops to look 0 after the last booklet or the last waiting
  // client.
  UpdateLook();
  return true;
}

}  // namespace kalio
