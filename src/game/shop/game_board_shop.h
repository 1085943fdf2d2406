// The shop's board ("GameBoardControlShop"): the salon of the coming level
// drawn as shop items (every station, tool and hired worker the salon
// places), each selling its next upgrade at the price the board's
// "shop_items" give, and the player's own figure selling skill medals
// through the medal board. A purchase changes the bought items (or the
// skill) and the money together in the current profile and saves the
// players' file once.
//
// The class is split into files by concern: game_board_shop.cpp (opening,
// building the items, hover and the description window, the
// recommendation) and shop_purchase.cpp (the purchase dialog, buying,
// saving, the visit's statistics and the shop hints).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/region.h"
#include "engine/surface.h"
#include "game/board/game_board_base.h"
#include "game/defs/groups_storage.h"

namespace kalio {

class TShopItemWidget;

// Where the description card of a hovered item goes (its top-left corner;
// the item, the card and the bounds in one coordinate space): right of the
// item, else left of it, else on the side with more room; vertically
// centred on the item. The card is then moved as little as it takes to lie
// wholly inside the bounds (against their left and top edges when it is
// larger than they are), so no item near an edge hangs it off the screen.
TPointF PlaceDescriptionCard(const TRect& item, double width, double height, const TRect& bounds);

class TGameBoardControlShop : public TGameBoardControlBase, public virtual IGameBoardControlShop {
 public:
  static constexpr const char* kTypeName = "GameBoardControlShop";
  // Templates of the board.
  static constexpr const char* kItemTemplate = "shop_item";
  static constexpr const char* kCostTemplate = "cost_text";
  // Effects, made in the screen's "scenario_group".
  static constexpr const char* kOpenEffect = "open_shop";
  static constexpr const char* kBuyEffect = "scenario_shop_buying_complete";
  // Widgets the board works with.
  static constexpr const char* kPurchaseDialogPath = "window:/Kalio_upgrade_control";
  static constexpr const char* kMedalBoardPath = "window:/Kalio_upgrade_skills_control";
  static constexpr const char* kRecommendPath = "window:/text_recommend";
  static constexpr const char* kDescriptionPath = "../DescriptionWindow";
  static constexpr const char* kDoneButtonPath = "window:/button_done";
  static constexpr const char* kInfoControlPath = "../info_control";
  static constexpr const char* kMoneyTextPath = "window:/MoneyText";
  // The bought-items groups the shop sells.
  static constexpr const char* kStationsGroup = "station_types";
  static constexpr const char* kToolsGroup = "tools";
  static constexpr const char* kWorkersGroup = "workers";
  // The item type of the player's own figure (the medal board).
  static constexpr const char* kMainWorker = "main";
  static constexpr int kMainWorkerZ = 150;
  static constexpr int kNoRecommendation = 2147483647;
  // What the testing shortcut adds.
  static constexpr int kShortcutMoney = 1000;
  // The hints the shop shows (event code to the screen).
  static constexpr int kEventHint = 0x8009;
  static constexpr const char* kHintPrefix = "hint_shop_";

  void Create() override;
  void SetOwner(IWidgetOwner* owner) override;
  void Detach() override;
  void Update(int dt) override;
  bool OnMouseMove(TPoint point, uint64_t keys) override;
  bool OnMouseDown(TPoint point, uint64_t keys, int button) override;
  void SetPropertyValue(const std::string& name, const Value& value) override;
  Value GetPropertyValue(const std::string& name) override;

  // IGameBoardControlShop
  void LogShopVisit() override;
  void ConfirmPurchase(bool buy) override;
  bool OpenShop(int level) override;
  void ClearShop() override;
  void RefreshAffordable(int money) override;
  int GetMoney() const override { return TGameBoardControlBase::GetMoney(); }
  int GetMode() const override { return mode_; }
  void ShowDescription(IWidget* item, const std::string& title, const std::string& description) override;
  void HideDescription() override;
  Ref<IWidget> GetRecommendedItem() const override;

  // The board's own work.
  void EffectFinished(const std::string& name) override;
  void BuildSalon() override;
  void ClearBoard() override;
  // The item for (group, type, name), added to the board (and, with a
  // price, to the list at listIndex, -1 at the end); nothing when the salon
  // does not place it or the shop does not offer it.
  Ref<TShopItemWidget> CreateShopItem(const std::string& group, const std::string& type,
                                      const std::string& name, int listIndex = -1);
  // Opens the purchase dialog (or the medal board) for the hovered item.
  void OpenPurchase();
  void SetMode(int mode);
  // The item under the point (board coordinates): the hovered one while
  // the point is still on it, else the first listed item hit.
  Ref<TShopItemWidget> ItemAt(TPoint point) const;
  // The recommended item is the listed item whose shop entry has the
  // smallest "recommend" (the first of equals); the arrow follows it.
  void PlaceRecommendation();

  bool IsAffordable() const { return affordable_; }
  // The listed items (those with a price), in order.
  std::vector<Ref<TShopItemWidget>> Items() const;
  Ref<TShopItemWidget> GetSelected() const { return selected_; }
  Ref<TShopItemWidget> GetHovered() const { return hovered_; }
  Ref<TGroupsStorage> GetShopItems() const { return shopItems_; }
  const std::string& PurchaseLog() const { return purchaseLog_; }
  // The medal board; nothing without one.
  Ref<IKalioControlUpgradeSkills> MedalBoard();

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;

 private:
  // The shop's entry for the step from level of (group, type); nothing
  // when there is none.
  Ref<IParamCollection> ShopEntry(const std::string& group, const std::string& type, int level) const;
  void Hover(TPoint point);
  void SetHovered(const Ref<TShopItemWidget>& item);
  // Pays for the selected item or medal.
  void Buy();
  // The bought items and the money into the profile, then the players'
  // file written once (atomically, by the shell's player-file path).
  void SaveProfile();
  void ShowShopHints();
  void ShowMoneyText(int money);
  std::string ProfileText(const std::string& name, const std::string& def) const;
  std::string PlayerName() const;
  IWidget* DialogWidget();

  // A listed item with its shop entry's recommendation values.
  struct TListedItem {
    Ref<TShopItemWidget> item;
    int recommend = kNoRecommendation;
    int shiftLeft = 0;
    int shiftTop = 0;
  };

  bool affordable_ = false;
  Ref<TShopItemWidget> selected_;
  Ref<TShopItemWidget> hovered_;
  Ref<TGroupsStorage> shopItems_;
  std::vector<TListedItem> listed_;
  uint8_t mode_ = kModeBrowsing;
  Ref<TShopItemWidget> recommended_;
  int recommendValue_ = kNoRecommendation;
  std::string purchaseLog_;
};

}  // namespace kalio
