// What would cost a player in a shop's definitions: a shop screen
// ("KalioGameScreenShop") without its board "gameboard" of type
// "GameBoardControlShop" (the shop would close at once, every visit); in a
// shop board's "shop_items", an entry whose name is not a level (a whole
// number of 0 or more) or whose "cost" is not a whole number of 0 or more
// (the step could never be bought: a price below 0 is refused); on a medal
// board ("Kalio_control_upgrade_skills"), a medal whose "cost" is no whole
// number of 0 or more, or a mini-game medal without "skill" (never shown).
#pragma once

#include <pugixml.hpp>

#include "check_levels.h"

namespace kalio::datacheck {

// screen: any "gamescreen" element.
void CheckShopData(pugi::xml_node screen, LevelDataHost& host);

}  // namespace kalio::datacheck
