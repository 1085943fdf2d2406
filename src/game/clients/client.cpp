/*
 * A salon client as a board widget: it carries its list of services with their prices, its
 * patience hearts, the animations and icons it shows, and its walking. The services collection
 * holds one param per service, whose value becomes the price once RecordServicePrice fills it and
 * moves serviceIndex_ on, and Pay sums them all. Patience drains on each Update while the client
 * sits at a station; a used-up heart costs one heart, and at none the station releases the client.
 * Walks, waits and stops come in through Notify, Update moves the client along its route, and
 * Arrive hands the walk's params back to the board. Mood, move and icon widgets are taken from the
 * board's pools under keys built from the client's state and returned under the bare kind key.
 */
#include "game/clients/client.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "game/defs/path_graph.h"

namespace kalio {

namespace {

// Pool kinds, used as the "type" part of every pool key below.
constexpr const char* kMoodPool = "ClientStationMood";
constexpr const char* kMovePool = "ClientMove";
constexpr const char* kIconPool = "Icon";

// "\type=" + kind, then "\name=value" per pair.
std::string PoolKey(const std::string& kind,
                    std::initializer_list<std::pair<const char*, std::string>> pairs) {
  // Example: kind "Icon" with the pair icon_type=happy gives "\type=Icon\icon_type=happy"; with no
  // pairs only "\type=Icon" remains, which is the key widgets are returned under.
  std::string key = "\\type=" + kind;
  for (const auto& [name, value] : pairs) key += std::string("\\") + name + "=" + value;
  return key;
}

// With no params the default comes back; otherwise def serves both as the missing-param value and
// as the conversion fallback.
int IntParam(const IParamCollection* params, const std::string& name, int def) {
  return params ? static_cast<int>(params->GetParamValue(name, Value(def)).AsInt(def)) : def;
}

// A client without a type yields an empty name, so its pool keys carry an empty client_type.
std::string NameOf(const Ref<IClientType>& type) { return type ? type->GetName() : std::string(); }

}  // namespace

// Every service method below dereferences services_, so Create must run before any of them.
void TClient::Create() {
  TVisualGroupWidget::Create();
  services_ = NewParamCollection();
}

// These three properties are stored as extra params instead of going through the base widget.
void TClient::SetPropertyValue(const std::string& name, const Value& value) {
  // What the board and the stations note on a client lives with it.
  if (name == kChooseCount || name == kTryToAdd || name == kHiddenObject) {
    SetExtraParam(name, value);
    return;
  }
  TVisualGroupWidget::SetPropertyValue(name, value);
}

void TClient::SetOwner(IWidgetOwner* owner) {
  TVisualGroupWidget::SetOwner(owner);
  // Only a station owner is recorded; with any other owner station_ stays as it was.
  if (auto* station = dynamic_cast<IStation*>(owner)) SetStation(Ref<IStation>(station));
}

void TClient::Detach() {
  // The move animation goes back to the pool while board_ is still set; the station and walk
  // params are dropped before the base detaches.
  RemoveMoveAnimation();
  walkParams_.reset();
  station_.reset();
  TVisualGroupWidget::Detach();
}

Value TClient::TypeParam(const std::string& name, const Value& def) const {
  // Falls back to def both without a type and when the type's value is unassigned.
  if (!type_) return def;
  Value v = type_->GetParams()->GetParamValue(name, def);
  return v.IsUnassigned() ? def : v;
}

IWidgetOwner* TClient::BoardOwner() const { return dynamic_cast<IWidgetOwner*>(board_); }

void TClient::RemoveChildWidget(const Ref<IWidget>& widget) {
  // Only widgets this client owns are removed, so a null widget or one moved elsewhere is left
  // alone.
  if (widget && widget->GetOwner() == static_cast<IWidgetOwner*>(this)) widgets_->RemoveWidget(widget.get());
}

// ---- Services -------------------------------------------------------------------

std::string TClient::GetCurrentService() const {
  // Empty once every service has been priced and the index is past the last entry.
  Ref<IParam> item = services_->ParamAt(serviceIndex_);
  return item ? item->GetName() : std::string();
}

void TClient::RecordServicePrice(int price) {
  // Does nothing once past the last entry, so serviceIndex_ never goes beyond the count.
  if (Ref<IParam> item = services_->ParamAt(serviceIndex_)) {
    item->SetValue(Value(price));
    ++serviceIndex_;
  }
}

int TClient::GetBilledSoFar(bool all) const {
  // all sums every entry; otherwise entries up to and including the current one, clamped to the
  // last. Example: three services at index 1 sum entries 0 and 1; at index 3 the clamp gives 0 to
  // 2. An empty list gives last = -1 and a sum of 0.
  const int last = all ? services_->Count() - 1 : std::min(serviceIndex_, services_->Count() - 1);
  int sum = 0;
  for (int i = 0; i <= last; ++i) sum += static_cast<int>(services_->ParamAt(i)->GetValue().AsInt(0));
  return sum;
}

TClientPayment TClient::Pay() {
  SetState(kPaid);
  TClientPayment payment;
  payment.bill = GetBilledSoFar(true);
  // Tip is hearts times the type's "tip"; example: 4 hearts and tip 5 give 20, and 40 for a VIP.
  payment.tip = GetHearts() * static_cast<int>(TypeParam("tip", Value(kDefaultTip)).AsInt(kDefaultTip));
  if (vip_) payment.tip *= 2;
  return payment;
}

int TClient::RemoveServices(bool deadlock) {
  // On deadlock everything from the current service on may go. Otherwise the current one is kept,
  // one more after a kFirstWaitingSeat, and one more when the current service's additional service
  // is in the list.
  int first = serviceIndex_;
  if (!deadlock) {
    const std::string current = GetCurrentService();
    ++first;
    if (current == kFirstWaitingSeat) ++first;
    Ref<IServiceCollection> definitions = board_ ? board_->GetServices() : nullptr;
    Ref<IService> service = definitions ? definitions->GetService(Value(current)) : nullptr;
    const std::string additional =
        service ? service->GetParams()->GetParamValue("additional_service_name", Value("")).AsString() : "";
    if (!additional.empty() && services_->Has(additional)) ++first;
  }
  int removed = 0;
  // Walks backwards from the second-to-last entry, so the last entry is always kept and deletions
  // never shift indexes still to visit; cash entries are skipped. Example: [A,B,C,D] at index 0
  // with no extras gives first = 1 and deletes C then B, returning 2.
  for (int i = services_->Count() - 2; i >= first; --i) {
    if (services_->ParamAt(i)->GetName() == kCash) continue;
    services_->Delete(Value(i));
    ++removed;
  }
  return removed;
}

// ---- Life in the salon ---------------------------------------------------------------

void TClient::Init(const Ref<IClientType>& type, IStationOwner* owner) {
  state_ = kInSalon;
  // board_ must be set before the heart widget, badge and pools are used. Without a type, hearts
  // and heart duration stay untouched.
  board_ = owner;
  type_ = type;
  posture_ = GetChild(kPostureChild);
  if (!type_) return;
  SetHearts(static_cast<int>(TypeParam("init_patience_value", Value(kDefaultHearts)).AsInt(kDefaultHearts)),
            true);
  SetHeartFraction(1.0);
  // Reapplies the current VIP flag so the heart duration is computed from the type now known.
  SetVip(vip_);
}

void TClient::SetState(int state) {
  state_ = state;
  // The posture shows for every state below kPaid, so the state values are ordered.
  if (posture_) posture_->Show(state < kPaid);
}

void TClient::SetAnchorTop(double value) {
  TVisualGroupWidget::SetAnchorTop(value);
  // A carried client without a station sits at the fixed kCarriedDepth; otherwise its depth
  // follows its rounded top.
  SetZ(state_ == kCarried && !station_ ? kCarriedDepth : RoundHalfEven(value));
}

void TClient::SetStation(const Ref<IStation>& station) {
  station_ = station;
  RefreshMood();
}

void TClient::LeaveStation() {
  RemoveMoodAnimation();
  station_.reset();
}

void TClient::SetHighlight(bool on) {
  highlighted_ = on;
  if (posture_) posture_->SetPropertyValue("showcontour", Value(on));
}

bool TClient::HitTestClient(TPoint point, bool contourOnly) {
  // Hit points are made relative to the anchor for the contour child; contourOnly limits the test
  // to that contour.
  const TPoint local{point.x - RoundHalfEven(anchorLeft_), point.y - RoundHalfEven(anchorTop_)};
  if (Ref<IWidget> contour = GetChild(kContourChild); contour && contour->HitTest(local, false)) return true;
  return !contourOnly && TVisualGroupWidget::HitTest(point, false);
}

void TClient::PlaySound(const std::string& name) {
  // combo_type 1, also the default, picks the "_woman" sound; any other value picks "_man".
  const bool woman = TypeParam("combo_type", Value(1)).AsInt(1) == 1;
  TVisualGroupWidget::PlaySound(name + (woman ? "_woman" : "_man"), false, 0, 0);
}

void TClient::PlayLocaleSound(const std::string& base) {
  const std::string locale = base + "_locale";
  // Pan from the horizontal position: left 0 gives -75, 440 gives 0, 880 gives 75. The locale
  // variant plays when it exists.
  const int pan = (RoundHalfEven(anchorLeft_) - 440) * 150 / 880;
  TVisualGroupWidget::PlaySound(GetSound(locale) ? locale : base, true, 100, pan);
}

void TClient::ClearIndicators() {
  RemoveIcon();
  if (patienceWidget_) patienceWidget_->SetVisible(false);
  SetVisible(true);
}

// ---- Hearts and patience -------------------------------------------------------------

std::string TClient::PatienceClass(int hearts) {
  // Groups heart counts for pool keys: up to 2 gives "1", 3 to 4 gives "3", 5 and more gives "5".
  if (hearts <= 2) return "1";
  return hearts <= 4 ? "3" : "5";
}

void TClient::SetHearts(int hearts, bool initial) {
  patience_.SetHearts(hearts);
  // The initial call rebuilds the heart display from the board's factory, the VIP template for a
  // VIP, placed by the type's patience_left and patience_top.
  if (initial) {
    RemoveChildWidget(patienceWidget_);
    patienceWidget_.reset();
    if (IWidgetOwner* board = BoardOwner())
      if (Ref<IWidget> display =
              board->CreateFromFactory(vip_ ? kVipPatienceTemplate : kPatienceTemplate, nullptr)) {
        display->SetAnchorLeft(TypeParam("patience_left", Value(0)).AsDouble(0));
        display->SetAnchorTop(TypeParam("patience_top", Value(0)).AsDouble(0));
        if (AddWidget(display)) patienceWidget_ = display;
      }
  }
  if (patienceWidget_)
    for (int n = 1; n <= TPatience::kMaxHearts; ++n)
      if (Ref<IWidget> heart = patienceWidget_->GetChild("heart" + std::to_string(n))) {
        // Heart n shows while hearts is at least n; the top heart gets state 0 and the others 1.
        heart->SetVisible(hearts >= n);
        heart->SetPropertyValue("state", Value(n == hearts ? 0 : 1));
        if (initial) heart->SetPropertyValue("enable_effects", Value(true));
      }
  if (hearts > 0) {
    // Dropping to the last heart during play, not at setup, raises the alert and the help sound.
    if (hearts == 1 && !initial) {
      ShowAlert();
      PlayLocaleSound("sound_client_help");
    }
    RefreshMood();
    return;
  }
  // Zero or fewer hearts: the client is out of patience and its station lets it go.
  SetState(kOutOfPatience);
  // The station lets the client go unpaid; it may forget the client
  // meanwhile.
  if (Ref<IStation> station = station_) station->ReleaseClient(this);
  PlayLocaleSound("sound_client_out");
}

void TClient::ShowAlert() {
  IWidgetOwner* board = BoardOwner();
  Ref<IWidget> alert = board ? board->CreateFromFactory(kAlertTemplate, nullptr) : nullptr;
  if (!alert) return;
  if (posture_) {
    // One pixel up and left of the posture.
    alert->SetAnchorLeft(posture_->GetAnchorLeft() - 1);
    alert->SetAnchorTop(posture_->GetAnchorTop() - 1);
  }
  AddWidget(alert);
}

void TClient::ApplyBlink(TPatience::Blink blink) {
  // Only the top heart blinks: state 2 while blinking, 0 when it stops.
  if (blink == TPatience::Blink::Unchanged || !patienceWidget_) return;
  if (Ref<IWidget> heart = patienceWidget_->GetChild("heart" + std::to_string(GetHearts())))
    heart->SetPropertyValue("state", Value(blink == TPatience::Blink::Starts ? 2 : 0));
}

void TClient::SetHeartFraction(double x) {
  ApplyBlink(patience_.SetFraction(x));
  // An overdrawn fraction costs one heart and carries the overdraft into the next, unless patience
  // is frozen.
  if (!patience_.Overdrawn() || patienceFrozen_) return;
  ChangeMood(-1);
  patience_.CarryOverdraft();
}

void TClient::ChangeMood(int delta) {
  // Only the parts that changed are applied.
  const TPatience::Change change = patience_.ChangeMood(delta);
  // Through the setter, so that a heart filled up again stops blinking.
  if (change.fraction != patience_.Fraction()) SetHeartFraction(change.fraction);
  if (change.hearts != GetHearts()) SetHearts(change.hearts, false);
}

void TClient::DrainPatience(int dt) {
  // Drains only at a station, in the salon, with a heart duration above 0 and patience neither
  // paused nor frozen; the loss scales with the client's factor times the station's rate.
  if (!station_ || state_ != kInSalon || patience_.HeartDuration() <= 0 || patiencePaused_ || patienceFrozen_)
    return;
  const double p = patienceFactor_ * station_->GetPatienceRate();
  SetHeartFraction(patience_.Fraction() - patience_.Loss(p, dt));
}

void TClient::SetVip(bool vip) {
  vip_ = vip;
  // Heart duration is recomputed only when a type is known; the badge is made on first need.
  if (type_)
    patience_.SetHeartDuration(TPatience::HeartDurationFor(
        TypeParam("patience_rate", Value(kDefaultPatienceRate)).AsDouble(kDefaultPatienceRate), vip));
  Ref<IWidget> badge = GetChild(kVipBadgeChild);
  if (!vip) {
    if (badge) badge->SetVisible(false);
    return;
  }
  if (!badge) {
    PlaceVipBadge();
    badge = GetChild(kVipBadgeChild);
  }
  if (badge) badge->SetVisible(true);
}

void TClient::PlaceVipBadge() {
  IWidgetOwner* board = BoardOwner();
  Ref<IWidget> badge = board ? board->CreateFromFactory(kVipBadgeTemplate, nullptr) : nullptr;
  if (!badge) return;
  badge->SetName(kVipBadgeChild);
  // Above the hearts, or where they would be.
  double left = TypeParam("patience_left", Value(0)).AsDouble(0);
  double top = TypeParam("patience_top", Value(kDefaultVipBadgeTop)).AsDouble(kDefaultVipBadgeTop);
  if (patienceWidget_) {
    left = patienceWidget_->GetAnchorLeft();
    top = patienceWidget_->GetAnchorTop();
  }
  badge->SetAnchorLeft(left);
  // The badge's bottom edge meets the top of the hearts.
  badge->SetAnchorTop(top - badge->GetHeight());
  AddWidget(badge);
}

// ---- Animations from the pool ----------------------------------------------------------

void TClient::RemoveMoodAnimation() {
  // The name is cleared before the lookups, so a missing child never leaves a stale name behind.
  if (moodAnimationName_.empty()) return;
  Ref<IWidget> body = posture_ ? posture_->GetChild(kBodyChild) : nullptr;
  Ref<IWidget> mood = body ? body->GetChild(moodAnimationName_) : nullptr;
  moodAnimationName_.clear();
  if (!mood) return;
  if (body->GetChildren()) body->GetChildren()->RemoveWidget(mood.get());
  if (board_) board_->ReturnToPool(mood, PoolKey(kMoodPool, {}));
}

void TClient::RefreshMood() {
  Ref<IWidget> body = posture_ ? posture_->GetChild(kBodyChild) : nullptr;
  if (!body || !board_ || !body->GetChildren()) return;
  RemoveMoodAnimation();
  Ref<IParamsPropertyObject> stationType = station_ ? station_->GetStationType() : nullptr;
  auto stationParam = [&](const char* name, const char* def) {
    return stationType ? stationType->GetParams()->GetParamValue(name, Value(def)).AsString(def)
                       : std::string(def);
  };
  // At a station the key uses the exact heart count and the station's animation, "stand" by
  // default; away from one it uses "drag" and the grouped count.
  const std::string key =
      station_
          ? PoolKey(kMoodPool, {{"client_type", NameOf(type_)},
                                {"client_animation_name", stationParam("client_animation_name", "stand")},
                                {"patience", std::to_string(GetHearts())}})
          : PoolKey(kMoodPool, {{"client_type", NameOf(type_)},
                                {"client_animation_name", "drag"},
                                {"patience", PatienceClass(GetHearts())}});
  if (Ref<IWidget> mood = board_->TakeFromPool(key); mood && body->GetChildren()->AddWidget(mood))
    moodAnimationName_ = mood->GetName();
  // Glasses show only when the station type's show_glasses is "yes", never without a station.
  if (Ref<IWidget> glasses = body->GetChild(kGlassesChild))
    glasses->SetVisible(stationParam("show_glasses", "no") == "yes");
}

void TClient::RemoveMoveAnimation() {
  // The direction is cleared too, so the next segment always takes a fresh animation.
  moveDirection_.clear();
  if (moveAnimationName_.empty()) return;
  Ref<IWidget> move = GetChild(moveAnimationName_);
  moveAnimationName_.clear();
  if (!move) return;
  RemoveChildWidget(move);
  if (board_) board_->ReturnToPool(move, PoolKey(kMovePool, {}));
}

void TClient::TakeMoveAnimation(const std::string& direction) {
  RemoveMoveAnimation();
  moveDirection_ = direction;
  if (!board_) return;
  Ref<IWidget> move = board_->TakeFromPool(PoolKey(
      kMovePool,
      {{"client_type", NameOf(type_)}, {"direction", direction}, {"patience", PatienceClass(GetHearts())}}));
  if (move && AddWidget(move)) moveAnimationName_ = move->GetName();
}

void TClient::RemoveIcon() {
  if (!iconWidget_) return;
  // Moving out empties iconWidget_ before the widget goes back to the pool.
  Ref<IWidget> icon = std::move(iconWidget_);
  RemoveChildWidget(icon);
  if (board_) board_->ReturnToPool(icon, PoolKey(kIconPool, {}));
}

void TClient::ShowIcon(int kind, const IParamCollection* params) {
  Ref<IServiceCollection> definitions = board_ ? board_->GetServices() : nullptr;
  if (!definitions) return;
  // The old icon is removed first, so an unknown kind leaves the client with no icon.
  RemoveIcon();
  const std::string current = GetCurrentService();
  Ref<IService> service = definitions->GetService(Value(current));
  auto serviceParam = [&](const char* name) {
    return service ? service->GetParams()->GetParamValue(name, Value("")).AsString() : std::string();
  };
  std::string key;
  switch (kind) {
    case kIconService:
    case kIconUnavailable: {
      // Example: current "wash", variant "2", combo "1", additional service present:
      // "wash2_1_primary".
      std::string name = current;
      if (params && params->GetParamValue("client_Variant", Value(-1)).AsInt(-1) >= 0)
        name += params->Get("client_Variant").AsString() + "_" +
                params->GetParamValue("combo_type", Value("1")).AsString("1");
      const std::string additional = serviceParam("additional_service_name");
      if (!additional.empty() && services_->Has(additional)) name += "_primary";
      if (kind == kIconService) {
        const std::string second = serviceParam("second_service_name");
        Ref<IParam> next = services_->ParamAt(serviceIndex_ + 1);
        // "_withsecond" only when the very next service is the current service's second service.
        if (!second.empty() && next && next->GetName() == second) name += "_withsecond";
      } else {
        name += "_unavailable";
      }
      key = PoolKey(kIconPool, {{"icon_type", "service"}, {"name", name}});
      break;
    }
    case kIconStation:
      key = PoolKey(kIconPool, {{"icon_type", "station"}, {"name", serviceParam("station_type_name")}});
      break;
    case kIconHappy:
      key = PoolKey(kIconPool, {{"icon_type", "happy"}});
      break;
    case kIconAngry:
      key = PoolKey(kIconPool, {{"icon_type", "angry"}});
      break;
    case kIconSad:
      key = PoolKey(kIconPool, {{"icon_type", "sad"}});
      break;
    case kIconHiddenObject:
      key = PoolKey(kIconPool, {{"icon_type", "hidden_object"},
                                {"name", GetPropertyValueDef(kHiddenObject, Value("")).AsString()}});
      break;
    default:
      return;
  }
  Ref<IWidget> icon = board_->TakeFromPool(key);
  if (!icon) return;
  // The type's icon_left and icon_top override the icon's own position only when set.
  if (Value left = TypeParam("icon_left", Value::Null()); !left.IsUnassigned())
    icon->SetAnchorLeft(left.AsDouble(0));
  if (Value top = TypeParam("icon_top", Value::Null()); !top.IsUnassigned())
    icon->SetAnchorTop(top.AsDouble(0));
  if (AddWidget(icon)) iconWidget_ = icon;
}

// ---- Walking and waiting ------------------------------------------------------------------

std::string TClient::Direction(int dx, int dy) {
  // Ties go horizontal: dx 3, dy -3 gives "right", and no movement gives "right".
  if (std::abs(dx) < std::abs(dy)) return dy > 0 ? "down" : "up";
  return dx < 0 ? "left" : "right";
}

int TClient::SegmentTime(int dx, int dy, int speed) {
  const double distance = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
  // Milliseconds for the distance at speed per second, with speed and result at least 1 so
  // AdvanceWalk never divides by zero. Example: dx 30, dy 40, speed 100 give 500.
  return std::max(1, RoundHalfEven(1000 * distance / std::max(speed, 1)));
}

void TClient::SetMotionMode(int mode) {
  RemoveMoveAnimation();
  // The posture shows only while standing; walking and waiting show pooled move animations,
  // waiting the "stay" one.
  if (posture_) posture_->Show(mode == kStanding);
  motionMode_ = mode;
  if (mode == kWaiting) TakeMoveAnimation("stay");
}

void TClient::Notify(int code, TAbstractObject* object) {
  // Params may be null when the object is no param collection; IntParam then yields defaults.
  Ref<IParamCollection> params(dynamic_cast<IParamCollection*>(object));
  switch (code) {
    case kNotifyWalk:
      WalkRoute(params);
      return;
    case kNotifyWait:
      Wait(params);
      return;
    case kNotifyWalkStraight:
      WalkStraight(params);
      return;
    case kNotifyStop:
      // A stop drops the walk without Arrive, so the board gets no ClientArrived for it.
      walkParams_.reset();
      route_.reset();
      SetMotionMode(kStanding);
      return;
    default:
      TVisualGroupWidget::Notify(code, object);
  }
}

void TClient::WalkRoute(const Ref<IParamCollection>& params) {
  walkParams_ = params;
  speed_ = IntParam(params.get(), "speed", kDefaultSpeed);
  Ref<ISalonDef> salon = board_ ? board_->GetSalon() : nullptr;
  route_ = salon ? salon->FindClientRoute(RoundHalfEven(anchorLeft_), RoundHalfEven(anchorTop_),
                                          IntParam(params.get(), "endposx", 0),
                                          IntParam(params.get(), "endposy", 0))
                 : nullptr;
  // Without a salon or a route the client arrives at once.
  if (!route_) {
    Arrive();
    return;
  }
  // Counters start at 0 because StartSegment first increments to segment 1.
  segmentNumber_ = 0;
  segmentProgress_ = 0;
  SetMotionMode(kWalkingRoute);
  StartSegment();
}

void TClient::WalkStraight(const Ref<IParamCollection>& params) {
  walkParams_ = params;
  speed_ = IntParam(params.get(), "speed", kDefaultSpeed);
  const int x = RoundHalfEven(anchorLeft_);
  const int y = RoundHalfEven(anchorTop_);
  const int endX = IntParam(params.get(), "endposx", x);
  const int endY = IntParam(params.get(), "endposy", y);
  // Across first, then up or down.
  Ref<TSpotCollection> route = CreateWithParams<TSpotCollection>();
  auto add = [&route](const char* name, int px, int py) {
    Ref<TSpot> spot = CreateWithParams<TSpot>();
    spot->SetAll(name, px, py, 0);
    route->AddSpot(spot);
  };
  // Missing end coordinates mean the current position; already there, only "begin" exists and
  // StartSegment arrives at once.
  add("begin", x, y);
  if (endX != x) add("middle", endX, y);
  if (endY != y) add("end", endX, endY);
  route_ = route;
  segmentNumber_ = 0;
  segmentProgress_ = 0;
  SetMotionMode(kWalkingStraight);
  StartSegment();
}

void TClient::Wait(const Ref<IParamCollection>& params) {
  walkParams_ = params;
  SetMotionMode(kWaiting);
  // choose_time counts down in Update; missing, it is 1 ms, so the wait ends on the next update.
  waitTimer_ = IntParam(params.get(), "choose_time", 1);
}

void TClient::StartSegment() {
  ++segmentNumber_;
  // Segment n runs from spot n-1 to spot n; past the last spot the walk is over.
  if (!route_ || segmentNumber_ >= route_->Count()) {
    Arrive();
    return;
  }
  Ref<ISpot> from = route_->GetSpot(Value(segmentNumber_ - 1));
  Ref<ISpot> to = route_->GetSpot(Value(segmentNumber_));
  segmentFromX_ = from->GetX();
  segmentFromY_ = from->GetY();
  segmentToX_ = to->GetX();
  segmentToY_ = to->GetY();
  const int dx = segmentToX_ - segmentFromX_;
  const int dy = segmentToY_ - segmentFromY_;
  segmentTime_ = SegmentTime(dx, dy, speed_);
  const std::string direction = Direction(dx, dy);
  // The move animation is changed only when the direction changes.
  if (direction != moveDirection_) TakeMoveAnimation(direction);
  // The board is told of each spot as the client leaves it.
  if (board_) board_->ClientPassedSpot(this, from->GetName());
}

void TClient::AdvanceWalk(int dt) {
  segmentProgress_ += dt;
  if (segmentProgress_ < segmentTime_) {
    const double part = static_cast<double>(segmentProgress_) / segmentTime_;
    SetAnchorLeft(segmentFromX_ + RoundHalfEven((segmentToX_ - segmentFromX_) * part));
    SetAnchorTop(segmentFromY_ + RoundHalfEven((segmentToY_ - segmentFromY_) * part));
    return;
  }
  SetAnchorLeft(segmentToX_);
  SetAnchorTop(segmentToY_);
  // The overshoot carries into the next segment. Example: time 500, progress 480 plus dt 40 gives
  // 520; the client snaps to the end and starts the next with 20.
  segmentProgress_ %= segmentTime_;
  StartSegment();
}

void TClient::Arrive() {
  // Params and route are cleared before the board is told, so a walk or wait it starts from
  // ClientArrived keeps its own.
  Ref<IParamCollection> params = std::move(walkParams_);
  route_.reset();
  SetMotionMode(kStanding);
  // The board may let go of the client meanwhile.
  Ref<TAbstractObject> keep(static_cast<TAbstractObject*>(this));
  if (board_) board_->ClientArrived(this, params.get());
}

void TClient::Update(int dt) {
  TVisualGroupWidget::Update(dt);
  if (motionMode_ == kWalkingRoute || motionMode_ == kWalkingStraight) {
    // Patience below drains on every update, whether walking, waiting or standing.
    if (route_) AdvanceWalk(dt);
  } else if (motionMode_ == kWaiting) {
    waitTimer_ -= dt;
    if (waitTimer_ <= 0) Arrive();
  }
  DrainPatience(dt);
}

}  // namespace kalio
