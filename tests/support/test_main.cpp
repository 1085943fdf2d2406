// Shared main of every test executable: registers all class names once, as
// the game does at start-up.
#include <gtest/gtest.h>

#include "game/register_classes.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  kalio::RegisterGameClasses();
  return RUN_ALL_TESTS();
}
