/*
 * Tests command-line parsing and the usage text. A table of argument lists gives, for each one,
 * either the expected error or the CommandLine fields it must produce. ProgramName must give the
 * last path part of argv0 and fall back to "kalio" when argv0 is empty or null. UsageText must
 * open with the usage line and mention each main option.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/engine_routines.h"

namespace kalio {
namespace {

TEST(CommandLineTest, OptionsOriginalArgumentsAndErrors) {
  // Default member initializers let each designated initializer in the table name only the fields
  // that differ from an empty command line.
  struct Case {
    std::vector<std::string> argv;
    // What the parse must give; fields not named keep their defaults.
    std::vector<std::string> args = {};
    bool help = false;
    bool version = false;
    bool headless = false;
    bool mute = false;
    // Stays unset when neither flag is given. Repeating --window is accepted, but --fullscreen
    // together with --window is an error.
    std::optional<bool> fullScreen = std::nullopt;
    std::string dataDir = {};
    std::string scriptFile = {};
    // Only a whole number is accepted; "x1" and an empty string are both refused.
    std::optional<uint32_t> seed = std::nullopt;
    // Must be a whole number above 0. "0", "-2" and "2d" are all refused with the same message.
    int autoplay = 0;
    std::string error = {};
  } cases[] = {
      {.argv = {}},
      {.argv = {"-h"}, .help = true},
      {.argv = {"--help"}, .help = true},
      {.argv = {"-v"}, .version = true},
      {.argv = {"--version"}, .version = true},
      {.argv = {"--fullscreen"}, .fullScreen = true},
      {.argv = {"--window"}, .fullScreen = false},
      {.argv = {"--window", "--window"}, .fullScreen = false},
      {.argv = {"--fullscreen", "--window"}, .error = "--fullscreen and --window cannot be used together"},
      {.argv = {"--mute"}, .mute = true},
      {.argv = {"--headless", "--script", "a.script", "--seed", "7"},
       .headless = true,
       .scriptFile = "a.script",
       .seed = 7u},
      {.argv = {"--datadir", "/opt/game", "dd"}, .args = {"dd"}, .dataDir = "/opt/game"},
      // The original arguments pass as they are, in order, letter case kept.
      {.argv = {"-uninstall"}, .args = {"-uninstall"}},
      {.argv = {"-CHANGEPATH", "data2\\", "--mute"}, .args = {"-CHANGEPATH", "data2\\"}, .mute = true},
      // The folder after -changepath is taken whatever it looks like.
      {.argv = {"-changepath", "-odd\\"}, .args = {"-changepath", "-odd\\"}},
      {.argv = {"dd", "d3d"}, .args = {"dd", "d3d"}},
      // Anything else starting with "-" is refused.
      {.argv = {"--no-such-option"}, .error = "unknown option --no-such-option"},
      {.argv = {"-x"}, .error = "unknown option -x"},
      {.argv = {"-help"}, .error = "unknown option -help"},
      {.argv = {"-"}, .error = "unknown option -"},
      {.argv = {"--datadir"}, .error = "option --datadir needs a value"},
      {.argv = {"--seed"}, .error = "option --seed needs a value"},
      {.argv = {"--seed", "x1"}, .error = "--seed needs a whole number"},
      {.argv = {"--seed", ""}, .error = "--seed needs a whole number"},
      {.argv = {"--autoplay", "3", "--headless"}, .headless = true, .autoplay = 3},
      {.argv = {"--autoplay"}, .error = "option --autoplay needs a value"},
      {.argv = {"--autoplay", "0"}, .error = "--autoplay needs a number of days above 0"},
      {.argv = {"--autoplay", "-2"}, .error = "--autoplay needs a number of days above 0"},
      {.argv = {"--autoplay", "2d"}, .error = "--autoplay needs a number of days above 0"},
  };
  for (const Case& c : cases) {
    std::string line;
    // Each argument is wrapped in brackets, so an empty one still shows in a failure message:
    // {"--seed", ""} prints as [--seed][].
    for (const std::string& a : c.argv) line += "[" + a + "]";
    CommandLine cl = ParseCommandLine(c.argv);
    EXPECT_EQ(cl.error, c.error) << line;
    // When an error is expected, only the message is compared; the other fields are not checked.
    if (!c.error.empty()) continue;
    // args keeps plain words and dash arguments such as -uninstall or -CHANGEPATH with its folder,
    // in their given order. The program's own options, such as --datadir and its value, are taken
    // out.
    EXPECT_EQ(cl.args, c.args) << line;
    EXPECT_EQ(cl.help, c.help) << line;
    EXPECT_EQ(cl.version, c.version) << line;
    EXPECT_EQ(cl.headless, c.headless) << line;
    EXPECT_EQ(cl.mute, c.mute) << line;
    EXPECT_EQ(cl.fullScreen, c.fullScreen) << line;
    EXPECT_EQ(cl.dataDir, c.dataDir) << line;
    EXPECT_EQ(cl.scriptFile, c.scriptFile) << line;
    EXPECT_EQ(cl.seed, c.seed) << line;
    EXPECT_EQ(cl.autoplay, c.autoplay) << line;
  }
}

TEST(CommandLineTest, TheUsageNamesTheCommandAsItWasStarted) {
  struct Case {
    const char* argv0;
    std::string name;
  } cases[] = {
      {"/usr/bin/corvalindor", "corvalindor"},
      {"./build/release/game/kalio", "kalio"},
      {"kalio", "kalio"},
      {"", "kalio"},
      {nullptr, "kalio"},
  };
  // A null argv0 is printed as "(null)", because streaming a null char pointer is undefined
  // behaviour.
  for (const Case& c : cases) EXPECT_EQ(ProgramName(c.argv0), c.name) << (c.argv0 ? c.argv0 : "(null)");
  std::string usage = UsageText("corvalindor");
  // rfind with start position 0 can only match at the very beginning, so this checks that the text
  // opens with the usage line.
  EXPECT_EQ(usage.rfind("usage: corvalindor [options]", 0), 0u) << usage;
  // Each option only has to appear somewhere in the text; neither order nor layout is checked.
  for (const char* option :
       {"-h, --help", "-v, --version", "--fullscreen", "--window", "--mute", "--headless"})
    EXPECT_NE(usage.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace kalio
