#include "game/shop/shop_classes.h"

#include "framework/class_registry.h"
#include "game/shop/control_upgrade.h"
#include "game/shop/game_board_shop.h"
#include "game/shop/kalio_game_screen_shop.h"
#include "game/shop/shop_buying_effect.h"
#include "game/shop/shop_item.h"

namespace kalio {

void RegisterShopClasses() {
  // The board's effects ("open_shop", "scenario_shop_buying_complete") are
  // made in the screen's "scenario_group" and are optional: without them
  // the shop opens and buys without a show.
  RegisterObjectClass<TGameBoardControlShop>(
      TGameBoardControlShop::kTypeName,
      {.templates = {TGameBoardControlShop::kItemTemplate, TGameBoardControlShop::kCostTemplate}});
  RegisterObjectClass<TShopItemWidget>(TShopItemWidget::kTypeName);
  RegisterObjectClass<TKalioControlUpgrade>(TKalioControlUpgrade::kTypeName);
  RegisterObjectClass<TKalioControlUpgradeSkills>(TKalioControlUpgradeSkills::kTypeName,
                                                  {.templates = {TKalioControlUpgradeSkills::kCostTemplate}});
  RegisterObjectClass<TShopBuyingEffect>(TShopBuyingEffect::kTypeName);
  RegisterObjectClass<TKalioGameScreenShop>(TKalioGameScreenShop::kTypeName,
                                            {.optionalScreens = {TKalioGameScreenShop::kShoppingTimeScreen}});
}

}  // namespace kalio
