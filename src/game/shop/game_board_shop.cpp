// The shop's board: loading, opening the shop, building the shop items
// from the salon, affordability, hover and the description window, the
// recommendation arrow.
#include "game/shop/game_board_shop.h"

#include <algorithm>

#include "framework/hier_storage.h"
#include "game/shop/shop_item.h"
#include "platform/messages.h"
#include "platform/trace_log.h"
#include "widgets/control_widget.h"

namespace kalio {

namespace {

// Gives an empty name for objects, including null ones, that aren't named objects.
std::string NameOf(TAbstractObject* object) {
  auto* named = dynamic_cast<INamedObject*>(object);
  return named ? named->GetName() : std::string();
}

// Returns def when params is null or has no such parameter.
int IntParam(const IParamCollection* params, const std::string& name, int def) {
  return params ? static_cast<int>(params->GetParamValue(name, Value(def)).AsInt(def)) : def;
}

// A child of the description window: its own, else its background's.
Ref<IWidget> DescriptionPart(IWidget* window, const std::string& name) {
  // The window's own child wins over the one inside "bg_window".
  if (Ref<IWidget> part = window->GetChild(name)) return part;
  Ref<IWidget> bg = window->GetChild("bg_window");
  return bg ? bg->GetChild(name) : nullptr;
}

}  // namespace

void TGameBoardControlShop::Create() {
  TGameBoardControlBase::Create();
  shopItems_ = CreateWithParams<TGroupsStorage>();
}

void TGameBoardControlShop::DoLoad(IHierStorage* node) {
  TGameBoardControlBase::DoLoad(node);
  // A fresh storage is made before loading, so items from earlier state never mix with the loaded
  // ones.
  shopItems_ = CreateWithParams<TGroupsStorage>();
  LoadObjectChild(shopItems_.get(), node, "shop_items", 0);
}

void TGameBoardControlShop::DoSave(IHierStorage* node) {
  TGameBoardControlBase::DoSave(node);
  // An empty item storage writes no "shop_items" child.
  if (shopItems_ && shopItems_->Count() > 0) SaveObjectChild(shopItems_.get(), node, "shop_items");
}

void TGameBoardControlShop::SetOwner(IWidgetOwner* owner) {
  TGameBoardControlBase::SetOwner(owner);
  // The info control is looked up after the base call and only when there is an owner. A widget
  // that isn't an IKalioInfoControl gives null.
  if (owner)
    SetInfoControl(
        Ref<IKalioInfoControl>(dynamic_cast<IKalioInfoControl*>(FindWidget(kInfoControlPath).get())));
}

void TGameBoardControlShop::Detach() {
  // The medal board keeps a raw pointer to this shop, so it is unbound before the board is
  // cleared.
  if (Ref<IKalioControlUpgradeSkills> medals = owner_ ? MedalBoard() : nullptr) medals->SetShop(nullptr);
  ClearBoard();
  TGameBoardControlBase::Detach();
}

void TGameBoardControlShop::SetPropertyValue(const std::string& name, const Value& value) {
  // Read-only: what the shop shows.
  if (name == "recommended_item" || name == "mode") return;
  TGameBoardControlBase::SetPropertyValue(name, value);
}

Value TGameBoardControlShop::GetPropertyValue(const std::string& name) {
  if (name == "recommended_item") return Value(recommended_ ? recommended_->GetName() : std::string());
  if (name == "mode") return Value(static_cast<int>(mode_));
  return TGameBoardControlBase::GetPropertyValue(name);
}

Ref<IKalioControlUpgradeSkills> TGameBoardControlShop::MedalBoard() {
  // Null without an owner or when the widget found isn't a medal board.
  if (!owner_) return nullptr;
  Ref<IWidget> widget = FindWidget(kMedalBoardPath);
  return Ref<IKalioControlUpgradeSkills>(dynamic_cast<IKalioControlUpgradeSkills*>(widget.get()));
}

IWidget* TGameBoardControlShop::DialogWidget() {
  if (!owner_) return nullptr;
  Ref<IWidget> dialog = FindWidget(kPurchaseDialogPath);
  return dialog.get();
}

std::string TGameBoardControlShop::ProfileText(const std::string& name, const std::string& def) const {
  Ref<IUserProfile> profile = GetProfile();
  return profile ? profile->GetParams()->GetParamValue(name, Value(def)).AsString(def) : def;
}

std::string TGameBoardControlShop::PlayerName() const {
  Ref<IUserProfile> profile = GetProfile();
  return profile ? profile->GetName() : std::string();
}

Ref<IWidget> TGameBoardControlShop::GetRecommendedItem() const { return recommended_; }

// ---- Opening -------------------------------------------------------------------------------

bool TGameBoardControlShop::OpenShop(int level) {
  // The medal board is bound before the level starts, because medal prices and states read money
  // and level from this shop.
  ClearShop();
  Ref<IKalioControlUpgradeSkills> medals = MedalBoard();
  if (medals) medals->SetShop(this);
  StartLevel(level, true, false);
  Ref<IUserProfile> profile = GetProfile();
  const int money =
      profile ? static_cast<int>(profile->GetParams()->GetParamValue("money", Value(0)).AsInt(0)) : 0;
  SetMoney(money, false);
  RefreshAffordable(money);
  if (IWidget* dialog = DialogWidget()) dialog->SetVisible(false);
  SetMode(kModeBrowsing);
  // The opening effect plays only when something is affordable. If it can't start, the shop stays
  // in browsing mode. The return value tells whether anything can be bought.
  if (affordable_ && ShowEffect(kOpenEffect, nullptr, true)) SetMode(kModeOpening);
  return affordable_;
}

// Unlike ClearBoard, this goes through SetHovered so the hovered item loses its highlight and the
// description hides, and it also empties purchaseLog_.
void TGameBoardControlShop::ClearShop() {
  SetHovered(nullptr);
  selected_.reset();
  listed_.clear();
  recommended_.reset();
  recommendValue_ = kNoRecommendation;
  purchaseLog_.clear();
}

void TGameBoardControlShop::ClearBoard() {
  hovered_.reset();
  selected_.reset();
  listed_.clear();
  recommended_.reset();
  recommendValue_ = kNoRecommendation;
  TGameBoardControlBase::ClearBoard();
}

void TGameBoardControlShop::EffectFinished(const std::string& name) {
  TGameBoardControlBase::EffectFinished(name);
  // Hints appear only when the opening effect ends while the shop is still in opening mode.
  if (name != kOpenEffect || mode_ != kModeOpening) return;
  ShowShopHints();
  SetMode(kModeBrowsing);
}

void TGameBoardControlShop::SetMode(int mode) {
  // Leaving medal mode hides the medal board.
  if (mode_ == kModeMedals && mode != kModeMedals)
    if (Ref<IKalioControlUpgradeSkills> medals = MedalBoard()) medals->SetVisible(false);
  mode_ = static_cast<uint8_t>(mode);
  if (owner_)
    if (Ref<IWidget> done = FindWidget(kDoneButtonPath)) done->SetEnabled(mode_ == kModeBrowsing);
}

// ---- The items ---------------------------------------------------------------------------------

Ref<IParamCollection> TGameBoardControlShop::ShopEntry(const std::string& group, const std::string& type,
                                                       int level) const {
  // The shop entry is found by level as text, so level 2 looks up item "2": the price of the next
  // upgrade.
  return shopItems_ ? shopItems_->FindItem(group, type, std::to_string(level)) : nullptr;
}

void TGameBoardControlShop::BuildSalon() {
  TGameBoardControlBase::BuildSalon();
  Ref<ISalonDef> salon = GetSalon();
  Ref<IGroupsStorage> locations = salon ? salon->GetLocations() : nullptr;
  Ref<IGroupsStorage> bought = GetBoughtItems();
  if (!locations) return;
  for (int c = 0; c < locations->Count(); ++c) {
    Ref<IStorageCategory> category = locations->GetCategory(Value(c));
    for (int g = 0; category && g < category->Count(); ++g) {
      Ref<IStorageGroup> type = category->GetGroup(Value(g));
      if (!type || type->Count() == 0) continue;
      // A station type whose first item is named "0" is skipped whole unless the bought item "0"
      // of that type has an "upgrade_level" above 0.
      if (KeysEqual(category->GetName(), kStationsGroup) && NameOf(type->GetItem(Value(0)).get()) == "0") {
        // A station the player never had is not for sale at all.
        Ref<IParamCollection> first =
            bought ? bought->FindItem(kStationsGroup, type->GetName(), "0") : nullptr;
        if (IntParam(first.get(), "upgrade_level", 0) == 0) continue;
      }
      for (int i = 0; i < type->Count(); ++i)
        CreateShopItem(category->GetName(), type->GetName(), NameOf(type->GetItem(Value(i)).get()));
    }
  }
  // Placed once every item is listed, because it compares all of them.
  PlaceRecommendation();
}

Ref<TShopItemWidget> TGameBoardControlShop::CreateShopItem(const std::string& group, const std::string& type,
                                                           const std::string& name, int listIndex) {
  Ref<ISalonDef> salon = GetSalon();
  Ref<IGroupsStorage> locations = salon ? salon->GetLocations() : nullptr;
  Ref<IParamCollection> salonItem = locations ? locations->FindItem(group, type, name) : nullptr;
  if (!salonItem) return nullptr;
  Ref<IGroupsStorage> bought = GetBoughtItems();
  Ref<IParamCollection> owned = bought ? bought->FindItem(group, type, name) : nullptr;
  const int maxLevel = IntParam(salonItem.get(), "upgrade_level", 1);
  // The owned level is clamped to the salon's maximum: max 3 with owned 5 gives 3. At the maximum
  // the cost is 0, and the item isn't listed.
  const int level = std::min(IntParam(owned.get(), "upgrade_level", 0), maxLevel);
  Ref<IParamCollection> entry = ShopEntry(group, type, level);
  int cost = level < maxLevel ? IntParam(entry.get(), "cost", 0) : 0;
  int zOffset = 0;
  if (KeysEqual(group, kStationsGroup) || KeysEqual(group, kToolsGroup)) {
    Ref<IStationTypeCollection> types = GetStationTypes();
    Ref<IParamsPropertyObject> stationType = types ? types->GetStationType(Value(type)) : nullptr;
    zOffset = stationType ? IntParam(stationType->GetParams().get(), "z", 0) : 0;
  } else if (KeysEqual(group, kWorkersGroup)) {
    if (KeysEqual(type, kMainWorker)) {
      Ref<IKalioControlUpgradeSkills> medals = MedalBoard();
      const std::string skills = salon->GetParams()->GetParamValue("salon_skills", Value("")).AsString();
      // The main worker's price is the cheapest medal on offer, 0 when none or no medal board. Its
      // entry is dropped, so it gets no extra tag parameters and no "recommend" value.
      cost = medals ? medals->SetSalonSkills(skills) : 0;
      zOffset = kMainWorkerZ;
      entry.reset();
    } else {
      // A worker is hired for a station the player has.
      Ref<IParamCollection> station = bought ? bought->FindItem(kStationsGroup, type, name) : nullptr;
      // Other workers are offered only for a station of the same type and name that has been
      // bought.
      if (IntParam(station.get(), "upgrade_level", 0) == 0) return nullptr;
    }
  }
  Ref<IParamCollection> params = CloneParams(salonItem.get());
  params->SetParam("name", Value(group + type + name));
  params->SetParam("max_upgrade_level", Value(maxLevel));
  params->SetParam("upgrade_level", Value(level));
  params->SetParam("groupname", Value(group));
  params->SetParam("item_type_name", Value(type));
  params->SetParam("item_name", Value(name));
  const int z = IntParam(salonItem.get(), "anchor_top", 0) + zOffset;
  params->SetParam("z", Value(z));
  params->SetParam("cost", Value(cost));
  Ref<IWidget> widget = CreateFromFactory(kItemTemplate, params.get());
  Ref<TShopItemWidget> item(dynamic_cast<TShopItemWidget*>(widget.get()));
  // Returns null when the template doesn't make a shop item; the warning is written only if it
  // made some other widget.
  if (!item) {
    if (widget)
      WriteLog("TGameBoardControlShop.CreateShopItem: the template \"" + std::string(kItemTemplate) +
                   "\" makes no shop item",
               LogLevel::Warning);
    return nullptr;
  }
  item->SetItemParams(salonItem.get());
  item->SetPropertyValue("name", Value(group + type + name));
  item->SetPropertyValue("groupname", Value(group));
  item->SetPropertyValue("item_type_name", Value(type));
  item->SetPropertyValue("item_name", Value(name));
  item->SetPropertyValue("upgrade_level", Value(level));
  item->SetPropertyValue("max_upgrade_level", Value(maxLevel));
  item->SetPropertyValue("cost", Value(cost));
  item->SetZ(z);
  AddWidget(item);
  // Items costing less than 1 stay on the board unlisted: no price tag, no affordability state, no
  // recommendation and no hover.
  if (cost < 1) return item;
  // Listed: it carries a price tag.
  for (int i = 0; entry && i < entry->Count(); ++i)
    if (Ref<IParam> p = entry->ParamAt(i)) params->SetParam(p->GetName(), p->GetValue());
  params->SetParam("cost", Value(FormatThousands(cost, "%thousand_separator%")));
  if (Ref<IWidget> tag = item->CreateFromFactory(kCostTemplate, params.get())) item->AddWidget(tag);
  TListedItem listed{item, IntParam(entry.get(), "recommend", kNoRecommendation),
                     IntParam(entry.get(), "recommend_shift_left", 0),
                     IntParam(entry.get(), "recommend_shift_top", 0)};
  // An index from 0 up to the list's size inserts the item there; any other index appends it.
  if (listIndex >= 0 && listIndex <= static_cast<int>(listed_.size()))
    listed_.insert(listed_.begin() + listIndex, listed);
  else
    listed_.push_back(listed);
  return item;
}

std::vector<Ref<TShopItemWidget>> TGameBoardControlShop::Items() const {
  std::vector<Ref<TShopItemWidget>> items;
  for (const TListedItem& listed : listed_) items.push_back(listed.item);
  return items;
}

void TGameBoardControlShop::RefreshAffordable(int money) {
  // affordable_ is true when the medal board or any listed item has a price no higher than money.
  // Items use the same state 0 or 1 as the price labels.
  SetMoney(money, true);
  ShowMoneyText(money);
  Ref<IKalioControlUpgradeSkills> medals = MedalBoard();
  affordable_ = medals && medals->MarkAffordable(money);
  for (const TListedItem& listed : listed_) {
    const bool can = money >= listed.item->Cost();
    listed.item->SetPropertyValue("state", Value(can ? 0 : 1));
    affordable_ = affordable_ || can;
  }
}

void TGameBoardControlShop::ShowMoneyText(int money) {
  if (!owner_) return;
  if (Ref<IWidget> text = FindWidget(kMoneyTextPath))
    text->SetPropertyValue("text_utf8", Value(FormatThousands(money, ThousandsSeparator())));
}

// ---- The recommendation ------------------------------------------------------------------------

void TGameBoardControlShop::PlaceRecommendation() {
  recommended_.reset();
  recommendValue_ = kNoRecommendation;
  const TListedItem* best = nullptr;
  for (const TListedItem& listed : listed_)
    if (listed.recommend < recommendValue_) {
      best = &listed;
      recommendValue_ = listed.recommend;
    }
  if (best) recommended_ = best->item;
  Ref<IWidget> arrow = owner_ ? FindWidget(kRecommendPath) : nullptr;
  if (!arrow) return;
  if (!best) {
    arrow->SetVisible(false);
    return;
  }
  // The arrow is the screen's; the items are the board's.
  const TRect r = best->item->GetRect();
  // The item's centre in board coordinates plus the board's offset gives the position in the
  // arrow's parent. The arrow is centred there and moved by the item's shifts.
  const double centreX = GetLeft() + (r.left + r.right) / 2.0;
  const double centreY = GetTop() + (r.top + r.bottom) / 2.0;
  arrow->SetAnchorLeft(centreX - arrow->GetWidth() / 2.0 + best->shiftLeft);
  arrow->SetAnchorTop(centreY - arrow->GetHeight() / 2.0 + best->shiftTop);
  arrow->SetVisible(true);
}

// ---- Hover and the description -------------------------------------------------------------------

Ref<TShopItemWidget> TGameBoardControlShop::ItemAt(TPoint point) const {
  // The hovered item is tested first, so where items overlap the current hover is kept.
  if (hovered_ && hovered_->HitTest(point, false)) return hovered_;
  for (const TListedItem& listed : listed_)
    if (listed.item->HitTest(point, false)) return listed.item;
  return nullptr;
}

void TGameBoardControlShop::SetHovered(const Ref<TShopItemWidget>& item) {
  if (item == hovered_) return;
  if (hovered_) {
    hovered_->SetMouseOver(false);
    HideDescription();
  }
  hovered_ = item;
  if (!item) return;
  item->SetMouseOver(true);
  // Group A, type B and level 1 give the keys "%title_A_B%" and "%description_A_B_1%".
  const std::string key = item->GroupName() + "_" + item->ItemTypeName();
  ShowDescription(item.get(), "%title_" + key + "%",
                  "%description_" + key + "_" + std::to_string(item->UpgradeLevel()) + "%");
}

void TGameBoardControlShop::Hover(TPoint point) {
  // Hover changes only while browsing; otherwise the last hover stays.
  if (mode_ != kModeBrowsing) return;
  SetHovered(ItemAt(point));
}

void TGameBoardControlShop::Update(int dt) {
  Ref<TGameBoardControlShop> self(this);
  TGameBoardControlBase::Update(dt);
  if (owner_ && mode_ == kModeBrowsing) Hover(ScreenToLocal(owner_->GetCursorPos()));
}

// All moves are consumed here; hover follows the cursor in Update instead.
bool TGameBoardControlShop::OnMouseMove(TPoint, uint64_t) { return true; }

void TGameBoardControlShop::ShowDescription(IWidget* item, const std::string& title,
                                            const std::string& description) {
  Ref<IWidget> window = owner_ && item ? FindWidget(kDescriptionPath) : nullptr;
  if (!window) return;
  auto* shopItem = dynamic_cast<TShopItemWidget*>(item);
  const int cost = shopItem ? shopItem->Cost() : 0;
  // State 1 when the money is below the item's cost, 0 otherwise.
  window->SetPropertyValue("state", Value(GetMoney() < cost ? 1 : 0));
  int width = window->GetWidth();
  int height = window->GetHeight();
  // The window's size is taken from "bg_window" when it has one, and only then is the
  // recommendation mark updated.
  if (Ref<IWidget> bg = window->GetChild("bg_window")) {
    width = bg->GetWidth();
    height = bg->GetHeight();
    if (Ref<IWidget> mark = bg->GetChild("text_recommend")) mark->SetVisible(item == recommended_.get());
  }
  if (Ref<IWidget> text = DescriptionPart(window.get(), "TitleText"))
    text->SetPropertyValue("text_utf8", Value(title));
  if (Ref<IWidget> text = DescriptionPart(window.get(), "DescriptionText"))
    text->SetPropertyValue("text_utf8", Value(description));
  if (Ref<IWidget> text = DescriptionPart(window.get(), "CostText"))
    text->SetPropertyValue("text_utf8", Value(FormatThousands(cost, ThousandsSeparator())));
  // Beside the item on the board, then in the window's coordinates (the
  // board's parent's).
  const TPointF at =
      PlaceDescriptionCard(item->GetRect(), width, height, TRect{0, 0, GetWidth(), GetHeight()});
  window->SetAnchorLeft(GetLeft() + at.x);
  window->SetAnchorTop(GetTop() + at.y);
  window->SetVisible(true);
}

TPointF PlaceDescriptionCard(const TRect& item, double width, double height, const TRect& bounds) {
  const double roomRight = bounds.right - item.right;
  const double roomLeft = item.left - bounds.left;
  double x = item.right;
  // The card goes right of the item if it fits there. Otherwise it goes left if it fits there or
  // there is more room on that side, else right anyway. Bounds 0 to 800, item 600 to 700 and width
  // 250 give roomRight 100 and roomLeft 600, so x is 350.
  if (width > roomRight) x = width <= roomLeft || roomLeft > roomRight ? item.left - width : item.right;
  double y = (item.top + item.bottom) / 2.0 - height / 2.0;
  // Inside the bounds; a card wider (taller) than they are keeps their
  // left (top) edge, where its title is.
  x = std::max<double>(bounds.left, std::min(x, bounds.right - width));
  y = std::max<double>(bounds.top, std::min(y, bounds.bottom - height));
  return TPointF{x, y};
}

void TGameBoardControlShop::HideDescription() {
  if (!owner_) return;
  if (Ref<IWidget> window = FindWidget(kDescriptionPath)) window->SetVisible(false);
}

// ---- The mouse ------------------------------------------------------------------------------------

bool TGameBoardControlShop::OnMouseDown(TPoint point, uint64_t keys, int button) {
  // self holds a reference to this while the press is handled.
  Ref<TGameBoardControlShop> self(this);
  // The press finds the item under it even when no frame has passed since
  // the pointer came there.
  const TPoint at{point.x - RoundHalfEven(anchorLeft_), point.y - RoundHalfEven(anchorTop_)};
  Hover(at);
  const bool opened = mode_ == kModeBrowsing && hovered_;
  if (opened) OpenPurchase();
  // Button 1 with Control, when debug shortcuts are on, adds kShortcutMoney and refreshes
  // affordability. This runs even after a purchase was opened by the same press.
  if (button == 1 && (keys & platform::MK_CONTROL) && DebugShortcutsEnabled()) {
    SetMoney(GetMoney() + kShortcutMoney, false);
    RefreshAffordable(GetMoney());
    return true;
  }
  return opened;
}

}  // namespace kalio
