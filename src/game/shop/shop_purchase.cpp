// The shop's board: the purchase dialog, buying an item or a medal,
// saving the purchase with the money, the visit's statistics and the shop
// hints.
#include <algorithm>

#include "engine/usage_stats.h"
#include "framework/hier_storage.h"
#include "game/shop/game_board_shop.h"
#include "game/shop/shop_item.h"
#include "platform/trace_log.h"
#include "shell/game.h"
#include "widgets/control_widget.h"

namespace kalio {

// The item under the mouse becomes the selection and the hover is cleared first, so with nothing
// hovered the call only clears the hover and returns.
void TGameBoardControlShop::OpenPurchase() {
  selected_ = hovered_;
  SetHovered(nullptr);
  if (!selected_) return;
  // The main worker of the workers group opens the medal board instead of the purchase dialog;
  // without a medal board the call does nothing more.
  if (KeysEqual(selected_->GroupName(), kWorkersGroup) && KeysEqual(selected_->ItemTypeName(), kMainWorker)) {
    if (Ref<IKalioControlUpgradeSkills> medals = MedalBoard()) {
      medals->OpenMedals();
      SetMode(kModeMedals);
    }
    return;
  }
  const int cost = selected_->Cost();
  const bool enough = GetMoney() >= cost;
  // Too little money still opens the dialog: it gets "insufficient_money" = "yes" and the sound
  // plays.
  if (!enough) PlaySound("sound_inf_money", false, 0, 0);
  // Example: group "hair" and type "chair" at upgrade level 2 give the text keys
  // "%title_hair_chair%" and "%description_hair_chair_2%".
  const std::string key = selected_->GroupName() + "_" + selected_->ItemTypeName();
  Ref<TParamCollection> params = NewParamCollection();
  params->SetParam("insufficient_money", Value(enough ? "no" : "yes"));
  params->SetParam("title_text", Value("%title_" + key + "%"));
  params->SetParam("desc_text",
                   Value("%description_" + key + "_" + std::to_string(selected_->UpgradeLevel()) + "%"));
  params->SetParam("cost", Value(cost));
  if (IWidget* dialog = DialogWidget()) dialog->Notify(1, params.get());
  SetMode(kModePurchase);
}

void TGameBoardControlShop::ConfirmPurchase(bool buy) {
  // Holds the board by a strong reference while Buy or SetMode call out.
  Ref<TGameBoardControlShop> self(this);
  if (buy)
    Buy();
  else
    SetMode(kModeBrowsing);
}

void TGameBoardControlShop::Buy() {
  // The medal board takes part only in the medal mode; in every other mode medal stays null and
  // the item is bought.
  Ref<IKalioControlUpgradeSkills> medals = mode_ == kModeMedals ? MedalBoard() : nullptr;
  Ref<IWidget> medal = medals ? medals->GetSelectedMedal() : nullptr;
  Ref<TShopItemWidget> item = selected_;
  // Buying nothing does nothing: no item, or the medal board without a
  // medal chosen.
  if (!item || (mode_ != kModePurchase && mode_ != kModeMedals) || (mode_ == kModeMedals && !medal)) {
    SetMode(kModeBrowsing);
    return;
  }
  // A medal's price is its "cost" property (0 when missing); otherwise it is the item's cost.
  const int price =
      medal ? static_cast<int>(medal->GetPropertyValueDef("cost", Value(0)).AsInt(0)) : item->Cost();
  // Unlike the dialog's key this one has no separators: "hair" + "chair" + "chair1" gives
  // "hairchairchair1". It names the effect and the statistics entry.
  const std::string key = item->GroupName() + item->ItemTypeName() + item->ItemName();
  if (price < 0) {
    WriteLog("TGameBoardControlShop.Buy: " + (medal ? "the medal " + medal->GetName() : key) + " costs " +
                 std::to_string(price) + ", below 0; nothing is bought",
             LogLevel::Warning);
    SetMode(kModeBrowsing);
    return;
  }
  const int money = GetMoney();
  // Only items are capped by their maximum level; a medal needs only the money.
  if (money < price || (!medal && item->UpgradeLevel() >= item->MaxUpgradeLevel())) {
    SetMode(kModeBrowsing);
    return;
  }
  // Computed from the item even when a medal is bought; it goes into the purchase log and
  // statistics either way.
  const int level = item->UpgradeLevel() + 1;
  // What is bought and what it costs change together, then the profile is
  // saved once.
  if (medal) {
    medals->BuyMedal(medal);
    medals->SetVisible(false);
  } else if (Ref<IGroupsStorage> bought = GetBoughtItems()) {
    Ref<TParamCollection> entry = NewParamCollection();
    entry->SetName(item->ItemName());
    entry->SetParam("upgrade_level", Value(level));
    bought->AddItem(item->GroupName(), item->ItemTypeName(), entry.get());
  }
  SetMoney(money - price, false);
  SaveProfile();
  // The item shows its new level.
  int index = -1;
  // Finds the item's place in the list (-1 when it is not listed), so the new widget takes the
  // same place.
  for (size_t i = 0; i < listed_.size(); ++i)
    if (listed_[i].item == item) index = static_cast<int>(i);
  if (index >= 0) listed_.erase(listed_.begin() + index);
  // Hover and selection are dropped before the widget leaves the board. The local item reference
  // keeps the old widget alive until Buy returns, since its names are still read below.
  if (hovered_ == item) hovered_.reset();
  selected_.reset();
  widgets_->RemoveWidget(item.get());
  if (Ref<TShopItemWidget> fresh =
          CreateShopItem(item->GroupName(), item->ItemTypeName(), item->ItemName(), index)) {
    PlaySound("sound_buy_item", false, 0, 0);
    Ref<TParamCollection> params = NewParamCollection();
    params->SetParam("name", Value(key));
    params->SetParam("widgetname", Value(fresh->GetName()));
    params->SetParam("anchor_left", Value(fresh->GetAnchorLeft()));
    params->SetParam("anchor_top", Value(fresh->GetAnchorTop()));
    params->SetParam("z", Value(fresh->GetZ()));
    ShowEffect(kBuyEffect, params.get(), false);
  }
  // Collected over the whole visit and sent once by LogShopVisit, e.g.
  // "Item=hairchairchair1(UpgLvl=2),".
  purchaseLog_ += "Item=" + key + "(UpgLvl=" + std::to_string(level) + "),";
  RecordUsageEvent("shop_detail",
                   "player=" + PlayerName() + ";level=" + std::to_string(GetLevel()) +
                       ";item_type=" + item->ItemTypeName() + ";item_name=" + item->ItemName() +
                       ";upgrade_level=" + std::to_string(level) + ";money=" + std::to_string(GetMoney()));
  // The money after the deduction decides which items are now shown as affordable.
  RefreshAffordable(GetMoney());
  // The arrow moves on to the best item still offered.
  PlaceRecommendation();
  SetMode(kModeBrowsing);
}

void TGameBoardControlShop::SaveProfile() {
  // Without a profile nothing is saved, not even the bought items.
  Ref<IUserProfile> profile = GetProfile();
  if (!profile) return;
  // The bought items and the money go into the profile first; the profiles are written out only
  // when the game and its engine exist.
  SaveBoughtItems();
  profile->GetParams()->SetParam("money", Value(GetMoney()));
  IGameScreenOwner* game = Game();
  TUserProfileCollection* profiles = game ? game->GetUserProfiles() : nullptr;
  if (profiles && game->GetEngine()) profiles->SaveUserProfiles(game->GetEngine());
}

// One statistics event per visit, carrying every purchase collected in purchaseLog_.
void TGameBoardControlShop::LogShopVisit() {
  RecordUsageEvent("shop", "player=" + PlayerName() + ";level=" + std::to_string(GetLevel()) +
                               ";items=" + purchaseLog_ + ";money=" + std::to_string(GetMoney()));
}

void TGameBoardControlShop::ShowShopHints() {
  IGameScreenOwner* game = Game();
  auto* hints =
      game ? dynamic_cast<TPersistCollection*>(game->GetParam(kHintsParam).AsObject().get()) : nullptr;
  Ref<IGroupsStorage> bought = GetBoughtItems();
  Ref<TAbstractObject> window = owner_ ? owner_->GetWindow() : nullptr;
  auto* screen = dynamic_cast<IEventHandler*>(window.get());
  // Both the hint list and an event-handling window are needed; otherwise no hint is sent.
  if (!hints || !screen) return;
  for (int i = 0; i < hints->Count(); ++i) {
    Ref<IParamsPropertyObject> hint = Supports<IParamsPropertyObject>(hints->GetItem(Value(i)));
    // rfind at position 0 is a prefix test: only hints whose name starts with kHintPrefix count.
    if (!hint || hint->GetName().rfind(kHintPrefix, 0) != 0) continue;
    Ref<IParamCollection> params = hint->GetParams();
    // A hint applies only to the level being played.
    if (params->GetParamValue("level", Value(0)).AsInt(0) != GetLevel()) continue;
    const std::string group = params->GetParamValue("group", Value("")).AsString();
    const std::string type = params->GetParamValue("item_type", Value("")).AsString();
    const int wanted = static_cast<int>(params->GetParamValue("upgrade_level", Value(0)).AsInt(0));
    Ref<IStorageGroup> owned = bought ? bought->FindGroup(group, type) : nullptr;
    // A hint shows when nothing of its group and type is owned. Otherwise it shows once any owned
    // entry is below the wanted level: wanted 2 with entries at levels 1 and 3 stops at the first
    // entry, since 1 < 2.
    bool show = !owned || owned->Count() == 0;
    for (int j = 0; owned && j < owned->Count() && !show; ++j) {
      Ref<IParamCollection> entry = owned->GetItem(Value(j));
      show = entry && entry->GetParamValue("upgrade_level", Value(0)).AsInt(0) < wanted;
    }
    if (!show) continue;
    Ref<TParamCollection> event = NewParamCollection();
    event->SetParam("hint", Value(hint->GetName()));
    // Each matching hint becomes its own event to the screen.
    screen->OnEvent(this, kEventHint, event.get());
  }
}

}  // namespace kalio
