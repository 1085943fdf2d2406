// The game executable.
#include "engine/engine_routines.h"
#include "game/bot/auto_player.h"
#include "game/register_classes.h"

// Registers the game classes and the auto player maker, then returns KalioMain's result.
int main(int argc, char** argv) {
  kalio::RegisterGameClasses();
  kalio::SetAutoPlayerMaker(kalio::MakeAutoPlayer);
  return kalio::KalioMain(argc, argv);
}
