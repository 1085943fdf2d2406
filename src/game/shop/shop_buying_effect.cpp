/*
 * Plays the purchase effect as a single state from "enter" to "exit". On entry it finds the bought
 * item, hides it, hands a snapshot of it to the "zoom_effect" child and adds particles to the
 * board at the item. The state ends once ZoomDone holds. The item is shown again in SetDead, so it
 * reappears however the scenario ends. "widgetname" and "gameboard_control" must be set before the
 * state is entered.
 */
#include "game/shop/shop_buying_effect.h"

#include "framework/storage_values.h"

namespace kalio {

void TShopBuyingEffect::Create() {
  TStateScenario::Create();
  // ZoomDone decides when the state is over; Enter does the setup.
  AddState(
      "enter", "exit", nullptr, nullptr, [this] { return ZoomDone(); }, [this] { Enter(); });
}

void TShopBuyingEffect::SetPropertyValue(const std::string& name, const Value& value) {
  try {
    // A bad value is logged and ignored; names not handled here go to the base scenario.
    if (name == "widgetname") return void(widgetname_ = value.ToString());
    if (name == "gameboard_control") return void(board_ = value.AsObjectOf<IGameBoardControl>());
  } catch (const std::exception& e) {
    LogSetPropertyError("TShopBuyingEffect", name, e.what());
    return;
  }
  TStateScenario::SetPropertyValue(name, value);
}

Value TShopBuyingEffect::GetPropertyValue(const std::string& name) {
  if (name == "widgetname") return Value(widgetname_);
  if (name == "gameboard_control")
    return Value(Ref<TAbstractObject>(dynamic_cast<TAbstractObject*>(board_.get())));
  return TStateScenario::GetPropertyValue(name);
}

void TShopBuyingEffect::DoLoad(IHierStorage* node) {
  TStateScenario::DoLoad(node);
  widgetname_ = ReadString(node, "widgetname", "");
}

void TShopBuyingEffect::DoSave(IHierStorage* node) {
  TStateScenario::DoSave(node);
  if (!widgetname_.empty()) WriteString(node, "widgetname", widgetname_, true);
}

void TShopBuyingEffect::Enter() {
  // The item is looked up on the board by name first, then as the effect's sibling. When neither
  // is found, nothing is shown and ZoomDone is true at once.
  item_ = board_ ? board_->GetChild(widgetname_) : nullptr;
  if (!item_ && !widgetname_.empty()) item_ = FindWidget("../" + widgetname_);
  if (!item_) return;
  // The price tag is hidden only while the snapshot is taken, so the picture has no price; it is
  // made visible again at the end of Enter.
  Ref<IWidget> cost = item_->GetChild("CostText");
  if (cost) cost->SetVisible(false);
  Ref<ISurface> picture = item_->CreateImage();
  item_->SetVisible(false);
  const TRect r = item_->GetRect();
  if (Ref<IWidget> zoom = GetChild(kZoomChild); zoom && picture) {
    if (Ref<IWidget> internal = zoom->FindWidget("internal"))
      internal->SetPropertyValue("surface",
                                 Value(Ref<TAbstractObject>(dynamic_cast<TAbstractObject*>(picture.get()))));
    // The zoom pivots on the picture's bottom centre: a 120×80 picture gives centerx 60 and
    // centery 80.
    zoom->SetPropertyValue("centerx", Value(picture->GetWidth() / 2));
    zoom->SetPropertyValue("centery", Value(picture->GetHeight()));
    zoom->SetVisible(true);
    zoom->Restart();
  }
  auto* boardOwner = dynamic_cast<IWidgetOwner*>(board_.get());
  if (boardOwner && board_->GetChildren()) {
    Ref<TParamCollection> params = NewParamCollection();
    params->SetParam("anchor_left", Value(r.left));
    params->SetParam("anchor_top", Value(r.top));
    particles_ = boardOwner->CreateFromFactory(kParticles, params.get());
    // The particles are anchored at the item's top-left; if the board refuses them, the reference
    // is dropped.
    if (particles_ && !board_->GetChildren()->AddWidget(particles_)) particles_.reset();
  }
  if (cost) cost->SetVisible(true);
}

bool TShopBuyingEffect::ZoomDone() {
  Ref<IWidget> zoom = GetChild(kZoomChild);
  // Any of these ends the state: no item, no zoom child, a zoom that is dead or hidden, or
  // kMaxZoomMs (5000 ms) in the state.
  return !item_ || !zoom || zoom->IsDead() || !zoom->IsVisible() || TimeInState() >= kMaxZoomMs;
}

void TShopBuyingEffect::ShowItem() {
  // item_ is moved out, so the item is shown once and Item() is null afterwards.
  if (Ref<IWidget> item = std::move(item_)) item->SetVisible(true);
}

void TShopBuyingEffect::SetDead(bool dead) {
  // The item comes back however the scenario ends (its exit, a click, the
  // board cleared).
  if (dead) ShowItem();
  TStateScenario::SetDead(dead);
}

}  // namespace kalio
