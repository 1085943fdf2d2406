// The shop's two dialogs: the purchase dialog ("Kalio_control_upgrade"),
// which shows an item's or medal's title, description and price and sends
// the answer to the shop's board, and the medal board
// ("Kalio_control_upgrade_skills"), on which the player's own figure is
// sold skill medals (cashier charity, walking speed, mini-game help).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "game/game_interfaces.h"
#include "shell/user_profile.h"
#include "widgets/appearance_effects.h"
#include "widgets/control_widget.h"

namespace kalio {

// The purchase dialog. Notification 1 with "title_text", "desc_text",
// "cost" and "insufficient_money" fills and shows it: "buttons1" when the
// money suffices, "buttons2" and "InsufficientMoney" when it does not.
// "button_buy" and "button_cancel" hide it and answer the board
// ("../gameboard") through ConfirmPurchase; other events go on to the
// screen.
class TKalioControlUpgrade : public TAppearanceEffectWidget, public virtual IEventHandler {
 public:
  static constexpr const char* kTypeName = "Kalio_control_upgrade";
  static constexpr const char* kBoardPath = "../gameboard";

  void Notify(int code, TAbstractObject* object) override;
  Ref<TAbstractObject> GetWindow() override {
    return Ref<TAbstractObject>(static_cast<IEventHandler*>(this));
  }
  void OnEvent(IWidget* sender, int code, const IParamCollection* params) override;
  Ref<TAbstractObject> GetScreenOwner() override;

 private:
  IEventHandler* OwnerHandler(Ref<TAbstractObject>& keep);
};

// The medal board. Its medals live in "medal_group", in the containers
// "charitymedals", "speedmedals" and "minigamesmedals"; their prices are
// labels made from the template "cost_text" in its child "costs". A medal
// is paid through the shop (ConfirmPurchase): its own "button_buy" buys
// the selected medal at its price, "button_close..." only closes.
class TKalioControlUpgradeSkills : public TControlWidget,
                                   public virtual IKalioControlUpgradeSkills,
                                   public virtual IEventHandler {
 public:
  static constexpr const char* kTypeName = "Kalio_control_upgrade_skills";
  static constexpr const char* kCostTemplate = "cost_text";
  static constexpr const char* kPurchaseDialogPath = "window:/Kalio_upgrade_control";
  static constexpr int kDefaultLevel = 100;

  void Detach() override;
  void Update(int dt) override;
  bool OnMouseDown(TPoint point, uint64_t keys, int button) override;
  Ref<TAbstractObject> GetWindow() override {
    return Ref<TAbstractObject>(static_cast<IEventHandler*>(this));
  }
  void OnEvent(IWidget* sender, int code, const IParamCollection* params) override;
  Ref<TAbstractObject> GetScreenOwner() override;

  // IKalioControlUpgradeSkills
  int SetSalonSkills(const std::string& list) override;
  bool MarkAffordable(int money) override;
  void SetShop(IGameBoardControlShop* shop) override;
  void OpenMedals() override;
  Ref<IWidget> GetSelectedMedal() const override { return selected_; }
  void SelectMedal(const Ref<IWidget>& medal) override;
  void BuyMedal(const Ref<IWidget>& medal) override;

  // Walks the medals anew: owned, available (with a price) or locked.
  void RefreshMedals();
  // The medal whose centre is closest to the point (board coordinates)
  // within its "medal_rad"; the first of equals.
  Ref<IWidget> MedalAt(TPoint point);
  // The salon's skills as whole names.
  static std::vector<std::string> SplitSkills(const std::string& list);
  int CheapestCost() const { return cheapest_; }
  bool BoughtSomething() const { return boughtSomething_; }
  IGameBoardControlShop* Shop() const { return shop_; }

 private:
  // Every medal of the three containers, in group order.
  std::vector<Ref<IWidget>> Medals();
  // The medal's position in the board's coordinates.
  TPoint MedalPosition(IWidget* medal);
  void AddCostLabel(IWidget* medal, int cost);
  void ShowMedalHint(IWidget* medal);
  Ref<IUserProfile> Profile() const;
  int ProfileInt(const std::string& name) const;

  IGameBoardControlShop* shop_ = nullptr;
  Ref<IWidget> selected_;
  Ref<IWidget> hovered_;
  bool boughtSomething_ = false;
  int cheapest_ = 0;
  std::string salonSkills_;
  // The price labels with the costs they show.
  std::vector<std::pair<Ref<IWidget>, int>> costLabels_;
};

}  // namespace kalio
