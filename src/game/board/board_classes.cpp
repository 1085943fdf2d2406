#include "game/board/board_classes.h"

#include "framework/class_registry.h"
#include "game/board/game_board_game.h"
#include "game/board/game_board_tutorial.h"

namespace kalio {

// The board's base is never placed on a screen by itself: the concrete
// boards are registered here.
void RegisterBoardClasses() {
  RegisterObjectClass<TGameBoardControlGame>(TGameBoardControlGame::kTypeName);
  RegisterObjectClass<TGameBoardControlTutorial>(TGameBoardControlTutorial::kTypeName);
}

}  // namespace kalio
