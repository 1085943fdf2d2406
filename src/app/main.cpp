// The game executable.
#include "engine/engine_routines.h"
#include "game/register_classes.h"

int main(int argc, char** argv) {
  kalio::RegisterGameClasses();
  return kalio::KalioMain(argc, argv);
}
