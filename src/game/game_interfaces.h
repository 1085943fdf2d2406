// The interfaces the game's families meet through. A family includes this
// header, defs/ and the layers below the game, never another family's
// headers: what one family needs of another is declared here.
#pragma once

#include "framework/abstract_object.h"

namespace kalio {

// ---------------------------------------------------------------------------
// Definitions: levels, salons, services, group storage, path graphs.
// (Implemented in defs/.)
// ---------------------------------------------------------------------------

// ---------------------------------------------------------------------------
// Runtime: the board, the animation pool, trinkets, stations, clients,
// workers and the information panel. (Implemented in board/, stations/,
// clients/ and screens/.)
// ---------------------------------------------------------------------------

}  // namespace kalio
