/*
 * Implements the shop's purchase dialog and its medal board. The dialog is filled and shown by
 * notification 1 with a parameter collection; its buy and cancel buttons hide it and answer the
 * shop board's ConfirmPurchase, and every other event goes on to the owner window's handler. The
 * medal board must be bound to a shop through SetShop first, because the money and the level it
 * reads come from that shop and count as 0 without it. SetSalonSkills and RefreshMedals then mark
 * each medal owned, available or locked and build the price labels under "costs". Hovering shows a
 * medal's hint, and a click selects the medal and sends its data to the dialog through the same
 * notification 1. BuyMedal writes the new level into the profile and rebuilds the board.
 */
#include "game/shop/control_upgrade.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/usage_stats.h"
#include "framework/keyed_collection.h"
#include "shell/user_profile.h"

namespace kalio {

namespace {

// Does nothing when root is null or has no widget of that name; the text goes into the widget's
// "text_utf8" property.
void SetText(IWidget* root, const std::string& name, const std::string& text) {
  if (!root) return;
  if (Ref<IWidget> widget = root->FindWidget(name)) widget->SetPropertyValue("text_utf8", Value(text));
}

void ShowPart(IWidget* root, const std::string& name, bool show) {
  if (!root) return;
  if (Ref<IWidget> widget = root->FindWidget(name)) widget->SetVisible(show);
}

// def is both the property's default and the fallback if the value isn't an integer. The widget is
// dereferenced, so it must not be null.
int IntProperty(IWidget* widget, const std::string& name, int def) {
  return static_cast<int>(widget->GetPropertyValueDef(name, Value(def)).AsInt(def));
}

std::string TextProperty(IWidget* widget, const std::string& name) {
  return widget->GetPropertyValueDef(name, Value("")).AsString();
}

// The skills the medal board sells in containers of their own.
constexpr const char* kCharity = "charity";
// Each skill name doubles as a prefix: its container is the name plus "medals", and its owned
// level is the profile's "Skills_level_" plus the name.
constexpr const char* kSpeed = "speed";
constexpr const char* kMiniGames = "minigames";
constexpr const char* kMedalGroup = "medal_group";
constexpr const char* kCosts = "costs";

}  // namespace

// ---- The purchase dialog -----------------------------------------------------------------

void TKalioControlUpgrade::Notify(int code, TAbstractObject* object) {
  // Only notification 1 that carries a parameter collection fills the dialog; any other code or
  // object goes to the base class.
  auto* params = dynamic_cast<IParamCollection*>(object);
  if (code != 1 || !params) {
    TAppearanceEffectWidget::Notify(code, object);
    return;
  }
  const int cost = static_cast<int>(params->GetParamValue("cost", Value(0)).AsInt(0));
  // Any value but "yes" counts as enough money. A missing parameter falls back to "yes", so a
  // caller that leaves it out gets the insufficient layout.
  const bool enough = params->GetParamValue("insufficient_money", Value("yes")).AsString() != "yes";
  SetText(this, "TitleText", params->GetParamValue("title_text", Value("")).AsString());
  SetText(this, "DescriptionText", params->GetParamValue("desc_text", Value("")).AsString());
  SetText(this, "CostText", FormatThousands(cost, ThousandsSeparator()));
  // "buttons1" and "buttons2" are always shown one at a time.
  ShowPart(this, "buttons1", enough);
  ShowPart(this, "buttons2", !enough);
  ShowPart(this, "InsufficientMoney", !enough);
  SetVisible(true);
}

// keep holds a reference to the owner's window, so the returned raw pointer stays usable while the
// caller holds keep. The result is null without an owner or when the window isn't an
// IEventHandler.
IEventHandler* TKalioControlUpgrade::OwnerHandler(Ref<TAbstractObject>& keep) {
  keep = owner_ ? owner_->GetWindow() : nullptr;
  return dynamic_cast<IEventHandler*>(keep.get());
}

void TKalioControlUpgrade::OnEvent(IWidget* sender, int code, const IParamCollection* params) {
  // self holds a reference to this while the handlers below run.
  Ref<TKalioControlUpgrade> self(this);
  const std::string name = sender ? sender->GetName() : std::string();
  if (code == kEventButtonClick && (name == "button_buy" || name == "button_cancel")) {
    // The dialog hides before the board gets the answer; only "button_buy" confirms.
    SetVisible(false);
    Ref<IWidget> board = FindWidget(kBoardPath);
    if (auto* shop = dynamic_cast<IGameBoardControlShop*>(board.get()))
      shop->ConfirmPurchase(name == "button_buy");
    return;
  }
  Ref<TAbstractObject> keep;
  if (IEventHandler* handler = OwnerHandler(keep)) handler->OnEvent(sender, code, params);
}

// Returns null when there is no owner window that handles events.
Ref<TAbstractObject> TKalioControlUpgrade::GetScreenOwner() {
  Ref<TAbstractObject> keep;
  IEventHandler* handler = OwnerHandler(keep);
  return handler ? handler->GetScreenOwner() : nullptr;
}

// ---- The medal board: the shop and the profile ----------------------------------------------

void TKalioControlUpgradeSkills::SetShop(IGameBoardControlShop* shop) {
  // Passing null unbinds the shop. Either way the old selection and hover are dropped and the
  // board hides until OpenMedals.
  shop_ = shop;
  selected_.reset();
  hovered_.reset();
  SetVisible(false);
}

// The price labels are released as well, so MarkAffordable has nothing left to touch after
// detaching.
void TKalioControlUpgradeSkills::Detach() {
  shop_ = nullptr;
  selected_.reset();
  hovered_.reset();
  costLabels_.clear();
  TControlWidget::Detach();
}

Ref<TAbstractObject> TKalioControlUpgradeSkills::GetScreenOwner() {
  Ref<TAbstractObject> window = owner_ ? owner_->GetWindow() : nullptr;
  auto* handler = dynamic_cast<IEventHandler*>(window.get());
  return handler ? handler->GetScreenOwner() : nullptr;
}

Ref<IUserProfile> TKalioControlUpgradeSkills::Profile() const {
  // const_cast is needed because GetScreenOwner isn't const. Each link of the chain (screen owner,
  // game owner, profile collection, current profile) may be missing, and the result is then null.
  Ref<TAbstractObject> owner = const_cast<TKalioControlUpgradeSkills*>(this)->GetScreenOwner();
  auto* game = dynamic_cast<IGameScreenOwner*>(owner.get());
  TUserProfileCollection* profiles = game ? game->GetUserProfiles() : nullptr;
  return profiles ? profiles->GetCurrent() : nullptr;
}

int TKalioControlUpgradeSkills::ProfileInt(const std::string& name) const {
  Ref<IUserProfile> profile = Profile();
  // Returns 0 both with no profile and with no such parameter.
  return profile ? static_cast<int>(profile->GetParams()->GetParamValue(name, Value(0)).AsInt(0)) : 0;
}

// Cuts at commas, trims spaces and tabs at each end and drops blank pieces: " speed, ,charity"
// gives "speed" and "charity".
std::vector<std::string> TKalioControlUpgradeSkills::SplitSkills(const std::string& list) {
  std::vector<std::string> names;
  std::istringstream in(list);
  for (std::string name; std::getline(in, name, ',');) {
    const size_t first = name.find_first_not_of(" \t");
    const size_t last = name.find_last_not_of(" \t");
    if (first != std::string::npos) names.push_back(name.substr(first, last - first + 1));
  }
  return names;
}

// ---- The medals ---------------------------------------------------------------------------

std::vector<Ref<IWidget>> TKalioControlUpgradeSkills::Medals() {
  // The medals of the three containers come in this order: charity, speed, mini games.
  std::vector<Ref<IWidget>> medals;
  Ref<IWidget> group = GetChild(kMedalGroup);
  for (const char* skill : {kCharity, kSpeed, kMiniGames}) {
    Ref<IWidget> container = group ? group->GetChild(std::string(skill) + "medals") : nullptr;
    if (TWidgetCollection* children = container ? container->GetChildren() : nullptr)
      for (const Ref<IWidget>& medal : children->Snapshot()) medals.push_back(medal);
  }
  return medals;
}

// Adds the anchors of the medal and of each owner up to this board. If the chain ends before this
// board, the sum covers only the owners it reached. Halves round to even, so 12.5 becomes 12.
TPoint TKalioControlUpgradeSkills::MedalPosition(IWidget* medal) {
  double x = 0;
  double y = 0;
  for (IWidget* w = medal; w && w != this;) {
    x += w->GetAnchorLeft();
    y += w->GetAnchorTop();
    w = dynamic_cast<IWidget*>(w->GetOwner());
  }
  return TPoint{RoundHalfEven(x), RoundHalfEven(y)};
}

void TKalioControlUpgradeSkills::AddCostLabel(IWidget* medal, int cost) {
  Ref<IWidget> costs = GetChild(kCosts);
  // Without a "costs" child that has children, no label is made and the medal shows no price.
  if (!costs || !costs->GetChildren()) return;
  const TPoint at = MedalPosition(medal);
  // With no shop the money counts as 0, so any positive cost gets state 1 (too expensive); 0 means
  // affordable.
  const int money = shop_ ? shop_->GetMoney() : 0;
  Ref<TParamCollection> params = NewParamCollection();
  params->SetParam("name", Value(medal->GetName()));
  params->SetParam("cost_left", Value(at.x));
  params->SetParam("cost_top", Value(at.y));
  params->SetParam("cost", Value(FormatThousands(cost, "%thousand_separator%")));
  params->SetParam("item_cost", Value(cost));
  params->SetParam("state", Value(money >= cost ? 0 : 1));
  auto* owner = dynamic_cast<IWidgetOwner*>(costs.get());
  Ref<IWidget> label = owner ? owner->CreateFromFactory(kCostTemplate, params.get()) : nullptr;
  if (!label || !costs->GetChildren()->AddWidget(label)) return;
  // The state is set again on the widget itself, next to the value passed in to the template.
  label->SetPropertyValue("state", Value(money >= cost ? 0 : 1));
  // MarkAffordable later updates only the labels listed here.
  costLabels_.emplace_back(label, cost);
}

void TKalioControlUpgradeSkills::RefreshMedals() {
  // cheapest_ 0 means no medal is on offer yet.
  cheapest_ = 0;
  costLabels_.clear();
  if (Ref<IWidget> costs = GetChild(kCosts); costs && costs->GetChildren()) {
    // Iterates a snapshot, because the labels are removed from the same collection while looping.
    for (const Ref<IWidget>& label : costs->GetChildren()->Snapshot())
      costs->GetChildren()->RemoveWidget(label.get());
  }
  const int level = shop_ ? shop_->GetLevel() : 0;
  Ref<IWidget> group = GetChild(kMedalGroup);
  // Marks a medal for sale, gives it a price label and keeps the lowest cost in cheapest_.
  auto available = [this](IWidget* medal) {
    const int cost = IntProperty(medal, "cost", 0);
    medal->SetPropertyValue("state", Value(kAvailable));
    AddCostLabel(medal, cost);
    if (cheapest_ == 0 || cost < cheapest_) cheapest_ = cost;
  };
  // Charity and speed medals form ladders: the profile holds the level reached, and only the next
  // rung can be bought.
  for (const char* skill : {kCharity, kSpeed}) {
    const int owned = ProfileInt(std::string("Skills_level_") + skill);
    Ref<IWidget> info = FindWidget(std::string(skill) + "level_info");
    // The default text is a key built from the skill and its level, such as "%speed2%". The hint
    // of the medal whose level equals the owned one replaces it.
    if (info) info->SetPropertyValue("text", Value("%" + std::string(skill) + std::to_string(owned) + "%"));
    Ref<IWidget> container = group ? group->GetChild(std::string(skill) + "medals") : nullptr;
    TWidgetCollection* medals = container ? container->GetChildren() : nullptr;
    bool offered = false;
    for (const Ref<IWidget>& medal : medals ? medals->Snapshot() : std::vector<Ref<IWidget>>{}) {
      const int grants = IntProperty(medal.get(), "upgrade_level", kDefaultLevel);
      if (grants <= owned) {
        medal->SetPropertyValue("state", Value(kOwned));
        if (grants == owned && info)
          info->SetPropertyValue("text", Value(TextProperty(medal.get(), "hint_text")));
        continue;
      }
      // Only the next medal after the owned ones can be bought, once the
      // level allows it.
      if (!offered && IntProperty(medal.get(), "medal_level", kDefaultLevel) <= level)
        available(medal.get());
      else
        medal->SetPropertyValue("state", Value(kLocked));
      offered = true;
    }
  }
  // Mini-game medals are independent of one another. Each is shown only if it names a skill listed
  // in the salon's skills (compared with KeysEqual) and its "medal_level" is at most the shop's
  // level.
  const std::vector<std::string> skills = SplitSkills(salonSkills_);
  Ref<IWidget> container = group ? group->GetChild(std::string(kMiniGames) + "medals") : nullptr;
  TWidgetCollection* medals = container ? container->GetChildren() : nullptr;
  for (const Ref<IWidget>& medal : medals ? medals->Snapshot() : std::vector<Ref<IWidget>>{}) {
    const std::string skill = TextProperty(medal.get(), "skill");
    const bool inSalon = std::any_of(skills.begin(), skills.end(),
                                     [&skill](const std::string& s) { return KeysEqual(s, skill); });
    const bool shown =
        !skill.empty() && inSalon && IntProperty(medal.get(), "medal_level", kDefaultLevel) <= level;
    medal->SetVisible(shown);
    if (!shown) continue;
    // Owned once the profile's level for that skill reaches the medal's "upgrade_level", which
    // counts as 100 when missing.
    if (IntProperty(medal.get(), "upgrade_level", kDefaultLevel) <= ProfileInt("Skills_level_" + skill))
      medal->SetPropertyValue("state", Value(kOwned));
    else
      available(medal.get());
  }
}

int TKalioControlUpgradeSkills::SetSalonSkills(const std::string& list) {
  salonSkills_ = list;
  RefreshMedals();
  // Returns the lowest price on offer, or 0 when no medal can be bought.
  return cheapest_;
}

// Sets each label to 0 (affordable) or 1 (too expensive) and reports whether at least one costs no
// more than money; with no labels it returns false.
bool TKalioControlUpgradeSkills::MarkAffordable(int money) {
  bool any = false;
  for (const auto& [label, cost] : costLabels_) {
    label->SetPropertyValue("state", Value(money < cost ? 1 : 0));
    any = any || money >= cost;
  }
  return any;
}

void TKalioControlUpgradeSkills::OpenMedals() {
  boughtSomething_ = false;
  // Clearing the selection hides the price, disables buying and hides the shortage notice.
  SelectMedal(nullptr);
  SetVisible(true);
  if (Ref<IWidget> hands = FindWidget("Personage/start_scenario_hands")) hands->Restart();
}

// ---- Choosing and buying -------------------------------------------------------------------

Ref<IWidget> TKalioControlUpgradeSkills::MedalAt(TPoint point) {
  // A hidden medal is skipped, and so is one whose centre lies farther than its "medal_rad" (0
  // when missing, so only the exact centre hits). The strict comparison keeps the first of equally
  // close medals.
  Ref<IWidget> best;
  double bestDistance = 0;
  for (const Ref<IWidget>& medal : Medals()) {
    if (!medal->IsVisible()) continue;
    const TPoint at = MedalPosition(medal.get());
    const TRect r = medal->GetRect();
    // The medal's centre: its box's, moved to where its anchor lies.
    const double cx = at.x + (r.right - r.left) / 2.0 + (r.left - medal->GetAnchorLeft());
    const double cy = at.y + (r.bottom - r.top) / 2.0 + (r.top - medal->GetAnchorTop());
    const double distance = std::hypot(point.x - cx, point.y - cy);
    if (distance > IntProperty(medal.get(), "medal_rad", 0)) continue;
    if (!best || distance < bestDistance) {
      best = medal;
      bestDistance = distance;
    }
  }
  return best;
}

// A null medal hides the hint.
void TKalioControlUpgradeSkills::ShowMedalHint(IWidget* medal) {
  Ref<IWidget> hint = FindWidget("medal_hint");
  if (!hint) return;
  if (!medal) {
    hint->SetVisible(false);
    return;
  }
  SetText(hint.get(), "TitleText", TextProperty(medal, "title_text"));
  SetText(hint.get(), "DescriptionText", TextProperty(medal, "desc_text"));
  const TPoint at = MedalPosition(medal);
  const int w = IntProperty(hint.get(), "hint_width", hint->GetWidth());
  const int h = IntProperty(hint.get(), "hint_height", hint->GetHeight());
  // The hint is centred on the medal and kept inside the board. With width_ 800, w 200 and at.x
  // 50, x becomes -50 and is clamped to 0. max(0, …) keeps the upper bound valid when the hint is
  // wider than the board.
  const int x = std::clamp(at.x - w / 2, 0, std::max(0, width_ - w));
  const int y = std::clamp(at.y - h / 2, 0, std::max(0, height_ - h));
  hint->SetAnchorLeft(x);
  hint->SetAnchorTop(y);
  hint->SetVisible(true);
}

void TKalioControlUpgradeSkills::Update(int dt) {
  TControlWidget::Update(dt);
  // Hover is followed only while the board is shown, nothing is selected and there is an owner for
  // the cursor.
  if (!IsVisible() || selected_ || !owner_) return;
  const TPoint pointer = ScreenToLocal(owner_->GetCursorPos());
  Ref<IWidget> medal = MedalAt(pointer);
  if (medal == hovered_) return;
  hovered_ = medal;
  // The hint changes only when the medal under the pointer changes, and only available medals get
  // one.
  ShowMedalHint(medal && IntProperty(medal.get(), "state", kLocked) == kAvailable ? medal.get() : nullptr);
}

bool TKalioControlUpgradeSkills::OnMouseDown(TPoint point, uint64_t keys, int button) {
  if (TControlWidget::OnMouseDown(point, keys, button)) return true;
  // Only button 0 selects. Owned and locked medals let the press fall through, and a selected
  // medal can be clicked again.
  if (button != 0 || !IsVisible()) return false;
  // Turns the point into board coordinates, as MedalAt expects.
  const TPoint local{point.x - RoundHalfEven(anchorLeft_), point.y - RoundHalfEven(anchorTop_)};
  Ref<IWidget> medal = MedalAt(local);
  if (!medal) return false;
  const int state = IntProperty(medal.get(), "state", kLocked);
  if (state != kAvailable && state != kSelected) return false;
  SelectMedal(medal);
  return true;
}

void TKalioControlUpgradeSkills::SelectMedal(const Ref<IWidget>& medal) {
  // The previous medal goes back to available only if it is still marked selected, so a medal
  // bought meanwhile stays owned.
  if (selected_ && selected_ != medal && IntProperty(selected_.get(), "state", kLocked) == kSelected)
    selected_->SetPropertyValue("state", Value(kAvailable));
  selected_ = medal;
  const int cost = medal ? IntProperty(medal.get(), "cost", 0) : 0;
  // Without a shop, or with a null medal, buying is never enabled.
  const bool enough = medal && shop_ && shop_->GetMoney() >= cost;
  ShowPart(this, "label_cost", static_cast<bool>(medal));
  if (Ref<IWidget> buy = FindWidget("button_buy")) {
    buy->SetEnabled(enough);
    // The shortage notice is only updated when a "button_buy" exists.
    ShowPart(this, "InsufficientMoney", medal && !enough);
  }
  if (!medal) return;
  ShowMedalHint(nullptr);
  medal->SetPropertyValue("state", Value(kSelected));
  if (Ref<IWidget> ellipses = FindWidget("ellipses")) {
    const TPoint at = MedalPosition(medal.get());
    ellipses->SetAnchorLeft(at.x);
    ellipses->SetAnchorTop(at.y);
    ellipses->SetVisible(true);
  }
  SetText(this, "CostText", FormatThousands(cost, ThousandsSeparator()));
  Ref<TParamCollection> params = NewParamCollection();
  params->SetParam("title_text", Value(TextProperty(medal.get(), "title_text")));
  params->SetParam("desc_text", Value(TextProperty(medal.get(), "desc_text")));
  params->SetParam("cost", Value(cost));
  // These keys are the ones the purchase dialog's notification 1 reads.
  params->SetParam("insufficient_money", Value(enough ? "no" : "yes"));
  if (Ref<IWidget> dialog = FindWidget(kPurchaseDialogPath)) dialog->Notify(1, params.get());
}

// Takes no money here. It raises the profile's "Skills_level_<skill>" to the medal's level and
// rebuilds the board, so the next rung of the ladder comes on offer.
void TKalioControlUpgradeSkills::BuyMedal(const Ref<IWidget>& medal) {
  if (!medal) return;
  PlaySound("sound_new_medal", false, 0, 0);
  medal->SetPropertyValue("state", Value(kOwned));
  const std::string skill = TextProperty(medal.get(), "skill");
  const int level = IntProperty(medal.get(), "upgrade_level", kDefaultLevel);
  Ref<IUserProfile> profile = Profile();
  if (profile && !skill.empty()) profile->GetParams()->SetParam("Skills_level_" + skill, Value(level));
  boughtSomething_ = true;
  selected_.reset();
  RefreshMedals();
  RecordUsageEvent("award", "player=" + (profile ? profile->GetName() : std::string()) +
                                ";level=" + std::to_string(shop_ ? shop_->GetLevel() : 0) +
                                ";Skills_level=" + std::to_string(level) + ";skills=" + skill +
                                ";medal=" + skill + std::to_string(level));
  ShowPart(this, "shadow", false);
}

void TKalioControlUpgradeSkills::OnEvent(IWidget* sender, int code, const IParamCollection* params) {
  Ref<TKalioControlUpgradeSkills> self(this);
  const std::string name = sender ? sender->GetName() : std::string();
  // A prefix match: any button whose name begins with "button_close" only closes the board.
  if (code == kEventButtonClick && name.rfind("button_close", 0) == 0) {
    // Closing buys nothing: what was bought is paid already.
    if (shop_) shop_->ConfirmPurchase(false);
    SetVisible(false);
    return;
  }
  if (code == kEventButtonClick && name == "button_buy") {
    // The medal is paid like any purchase, through the shop.
    if (Ref<IWidget> dialog = FindWidget(kPurchaseDialogPath)) dialog->SetVisible(false);
    // The dialog hides even when nothing is selected, but only a selected medal with a bound shop
    // is confirmed.
    if (shop_ && selected_) shop_->ConfirmPurchase(true);
    return;
  }
  // Everything else goes on to the owner's window when it handles events.
  Ref<TAbstractObject> window = owner_ ? owner_->GetWindow() : nullptr;
  if (auto* handler = dynamic_cast<IEventHandler*>(window.get())) handler->OnEvent(sender, code, params);
}

}  // namespace kalio
