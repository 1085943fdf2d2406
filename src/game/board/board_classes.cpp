#include "game/board/board_classes.h"

namespace kalio {

// The board's base is never placed on a screen by itself: the concrete
// boards (a normal level, the shop, the bonus games) are registered here as
// they come.
void RegisterBoardClasses() {}

}  // namespace kalio
