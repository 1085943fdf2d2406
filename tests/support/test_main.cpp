// Shared main of every test executable. A suite registers the class names of
// the subsystem it tests (and of those below it) once, as the game registers
// its own at start-up: KALIO_TEST_REGISTRATION names that subsystem's
// Register...Classes (set by kalio_test_suite); a suite of a subsystem
// without classes names none.
#include <gtest/gtest.h>

#ifdef KALIO_TEST_REGISTRATION
namespace kalio {
void KALIO_TEST_REGISTRATION();
}  // namespace kalio
#endif

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
#ifdef KALIO_TEST_REGISTRATION
  kalio::KALIO_TEST_REGISTRATION();
#endif
  return RUN_ALL_TESTS();
}
