// The program's start-up routines: the command line, the folders, the
// start-up parameters, and running the engine until the window closes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace kalio {

struct CommandLine {
  // Arguments in the original form ("-uninstall", "-changepath DIR", "dd",
  // "d3d"), in order, without the options of our own.
  std::vector<std::string> args;
  std::string dataDir;
  std::string prefDir;
  std::string scriptFile;
  std::optional<uint32_t> seed;
  // --fullscreen (true) or --window (false): the screen mode of this run,
  // over the saved option, which stays as it is.
  std::optional<bool> fullScreen;
  bool headless = false;
  // --autoplay N: the built-in player plays N days (0: no player).
  int autoplay = 0;
  // --mute: no sound device is opened.
  bool mute = false;
  bool help = false;
  bool version = false;
  // Not empty when the command line is wrong: the reason.
  std::string error;
};

// The arguments after the program name. "-h" and "-v" are "--help" and
// "--version"; any other word starting with "-" that is neither one of our
// options nor "-uninstall" / "-changepath" is an error.
CommandLine ParseCommandLine(const std::vector<std::string>& argv);
// The name the program was started by (the last part of argv[0]), for the
// usage text and the messages: "kalio" when there is none.
std::string ProgramName(const char* argv0);
std::string UsageText(const std::string& program);

// Prepares the process for a run with this command line: the arguments and
// the seed, the application and preferences folders (the current directory
// becomes the application folder), the log, the start-up parameters and the
// language table. Answers the application folder.
std::string PrepareProcess(const CommandLine& cl);

// Makes the start-up parameters' language file the default one and loads
// it into the process-wide language table; false when nothing loaded.
bool LoadStartupLanguage();

// Creates and initialises the engine; nothing when Init fails (the engine
// has then shut down already).
Ref<TEngine> PrepareGame(const EngineDeps& deps);
// PrepareGame, Run and Done; false when the game did not load.
bool RunGame(const EngineDeps& deps);

// A player built into the program (--autoplay N). The game layer, which
// knows the boards, hands the engine a maker before KalioMain; the engine
// pumps what it makes before every pass of the main loop, as it does the
// scripted input. The player acts only through the window's message queue.
// A player that failed makes the run end with status 1.
class IAutoPlayer {
 public:
  virtual ~IAutoPlayer() = default;
  virtual void Pump(TEngine& engine, uint32_t now) = 0;
  // It could not go on (it has said why): the run ends with status 1.
  virtual bool Failed() const { return false; }
};
using TAutoPlayerMaker = std::function<std::unique_ptr<IAutoPlayer>(int days, platform::IPlatform* platform)>;
void SetAutoPlayerMaker(TAutoPlayerMaker maker);

// The whole program: returns the process exit code.
int KalioMain(int argc, char** argv);

}  // namespace kalio
