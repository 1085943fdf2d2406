// Shared main of every test executable. The run gets a home folder of its
// own (so nothing a test does reaches the real one: the game's default
// preferences folder lives there). A suite registers the class names of
// the subsystem it tests (and of those below it) once, as the game registers
// its own at start-up: KALIO_TEST_REGISTRATION names that subsystem's
// Register...Classes (set by kalio_test_suite); a suite of a subsystem
// without classes names none.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#ifdef KALIO_TEST_REGISTRATION
namespace kalio {
void KALIO_TEST_REGISTRATION();
}  // namespace kalio
#endif

namespace {

// A fresh HOME with its XDG folders, removed when the run ends.
class TemporaryHome {
 public:
  TemporaryHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kalio-home.XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return;
    folder_ = pattern;
    ::setenv("HOME", folder_.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (folder_ + "/.local/share").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (folder_ + "/.config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (folder_ + "/.cache").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (folder_ + "/.local/state").c_str(), 1);
  }
  ~TemporaryHome() {
    std::error_code ec;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
  }

 private:
  std::string folder_;
};

}  // namespace

int main(int argc, char** argv) {
  TemporaryHome home;
  testing::InitGoogleTest(&argc, argv);
#ifdef KALIO_TEST_REGISTRATION
  kalio::KALIO_TEST_REGISTRATION();
#endif
  return RUN_ALL_TESTS();
}
