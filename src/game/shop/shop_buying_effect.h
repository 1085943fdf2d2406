// The purchase effect ("KalioScenarioShopBuyingComplete", made from the
// shop's template "scenario_shop_buying_complete"): the bought item,
// "widgetname" on the shop's board, is hidden while a picture of it (its
// price tag hidden) zooms in the scenario's own "zoom_effect" (the child
// "internal" shows the picture) and the board shows the particles
// "ps_shop" at the item; then the item is shown again. However the
// scenario ends, the item is shown again.
#pragma once

#include <string>

#include "game/game_interfaces.h"
#include "widgets/state_scenario.h"

namespace kalio {

class TShopBuyingEffect : public TStateScenario {
 public:
  static constexpr const char* kTypeName = "KalioScenarioShopBuyingComplete";
  static constexpr const char* kZoomChild = "zoom_effect";
  static constexpr const char* kParticles = "ps_shop";
  // The zoom is given this long at most.
  static constexpr int kMaxZoomMs = 5000;

  void Create() override;
  void SetDead(bool dead) override;
  void SetPropertyValue(const std::string& name, const Value& value) override;
  Value GetPropertyValue(const std::string& name) override;

  IWidget* Item() const { return item_.get(); }

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;

 private:
  void Enter();
  bool ZoomDone();
  void ShowItem();

  std::string widgetname_;
  Ref<IGameBoardControl> board_;
  Ref<IWidget> item_;
  Ref<IWidget> particles_;
};

}  // namespace kalio
