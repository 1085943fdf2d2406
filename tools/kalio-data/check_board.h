// What the boards of a game screen's levels ask their screens for: every
// station and tool template a salon's locations can lead to ("station_" or
// "tool_" + group + level, for each level up to the item's
// "upgrade_level"), and the client service animation of every service a
// salon's stations perform in the board's "ClientService" pool. A level is
// played on the widget "gameboard" of the screen its "GS_Name" names
// (default "GS_Game"); templates are found from the board up to the window.
#pragma once

#include <pugixml.hpp>

#include "check_levels.h"

namespace kalio::datacheck {

// screen: a "gamescreen" element holding "levels", "salons" and "services";
// the other screens are its siblings.
void CheckBoardData(pugi::xml_node screen, LevelDataHost& host);

}  // namespace kalio::datacheck
