/*
 * Turns the process's arguments into an exit code. KalioMain parses them and answers --help,
 * --version and parse errors before touching any folder; PrepareProcess then fixes the application
 * folder (which becomes the current directory), the preferences folder, the log, the start-up
 * parameters and the language table. After that KalioMain takes a lock in the preferences folder
 * and builds the platform, the optional sound backend, the built-in player and the scripted input,
 * wiring the last two into the engine's per-tick hook. It then runs the engine through RunGame
 * between CreateGlobalOptions and DestroyGlobalOptions. The exit code is 2 for a wrong command
 * line or a missing built-in player, 1 for the other failures, and 0 otherwise.
 */
#include "engine/engine_routines.h"

#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>

#include "engine/engine_settings.h"
#include "engine/global_options.h"
#include "engine/script_player.h"
#include "engine/usage_stats.h"
#include "framework/multi_languages.h"
#include "framework/resource_reader.h"
#include "platform/audio/audio_backend.h"
#include "platform/os.h"
#include "platform/trace_log.h"

namespace kalio {

namespace {

// Goes through unsigned char so that bytes above 127 reach std::tolower as non-negative values.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string WithTrailingSlash(std::string path) {
  // An empty path becomes "/", "a/b" becomes "a/b/", and "a/b/" is returned unchanged.
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

// Makes dir absolute against the current directory and normalises it: from "/home/p", "data/../x"
// gives "/home/p/x/". If absolute() reports an error, the given text is normalised as it stands.
std::string AbsoluteFolder(const std::string& dir) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(dir, ec);
  if (ec) p = dir;
  return WithTrailingSlash(p.lexically_normal().string());
}

std::string ResolveAgainst(const std::string& folder, const std::string& path) {
  // Empty and absolute paths are returned unchanged. Any other path is appended to folder, so
  // folder must end in '/'.
  if (path.empty() || path[0] == '/') return path;
  return folder + path;
}

// A function-local static exists before any call to SetAutoPlayerMaker, whatever the order of
// static initialisation. It stays empty until a maker is set.
TAutoPlayerMaker& AutoPlayerMaker() {
  static TAutoPlayerMaker maker;
  return maker;
}

}  // namespace

void SetAutoPlayerMaker(TAutoPlayerMaker maker) { AutoPlayerMaker() = std::move(maker); }

CommandLine ParseCommandLine(const std::vector<std::string>& argv) {
  CommandLine cl;
  // The loop stops at the first error, so cl.error holds the first problem and later arguments are
  // not examined.
  for (size_t i = 0; i < argv.size() && cl.error.empty(); ++i) {
    const std::string& a = argv[i];
    // Words not starting with '-', an empty one included, pass through to args in order, e.g. "dd"
    // or "d3d".
    if (a.empty() || a[0] != '-') {
      cl.args.push_back(a);
      continue;
    }
    // Takes the next argument as the option's value and moves i past it, even when that value
    // starts with '-'. At the end of the list it sets the error, leaves target unchanged and
    // answers false.
    auto value = [&](std::string& target) {
      if (i + 1 >= argv.size()) {
        cl.error = "option " + a + " needs a value";
        return false;
      }
      target = argv[++i];
      return true;
    };
    // Only the two passed-through switches are matched without regard to case, so "-UNINSTALL"
    // works. The own options below are compared as given, which makes "--Help" an unknown option.
    const std::string original = Lower(a);
    if (original == "-uninstall") {
      cl.args.push_back(a);
    } else if (original == "-changepath") {
      // The folder follows, whatever it looks like.
      cl.args.push_back(a);
      // A trailing -changepath is passed on alone. ComputeApplicationFolder then ignores it,
      // because it needs exactly two arguments.
      if (i + 1 < argv.size()) cl.args.push_back(argv[++i]);
    } else if (a == "--help" || a == "-h") {
      cl.help = true;
    } else if (a == "--version" || a == "-v") {
      cl.version = true;
    } else if (a == "--headless") {
      cl.headless = true;
    } else if (a == "--mute") {
      cl.mute = true;
    } else if (a == "--fullscreen" || a == "--window") {
      const bool full = a == "--fullscreen";
      // Repeating the same switch is accepted. Only a mix of --fullscreen and --window is an
      // error, in either order.
      if (cl.fullScreen && *cl.fullScreen != full)
        cl.error = "--fullscreen and --window cannot be used together";
      else
        cl.fullScreen = full;
    } else if (a == "--datadir") {
      value(cl.dataDir);
    } else if (a == "--prefdir") {
      value(cl.prefDir);
    } else if (a == "--script") {
      value(cl.scriptFile);
    } else if (a == "--autoplay") {
      std::string s;
      // The error is already set on a missing value, and the loop condition then ends the parse.
      if (!value(s)) continue;
      int days = 0;
      // The whole text must be a decimal int. "3" gives 3, "3x" leaves ptr short, "0" and "-2"
      // fail days > 0, and a value too big for int sets ec to result_out_of_range.
      auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), days);
      if (s.empty() || ec != std::errc() || ptr != s.data() + s.size() || days <= 0)
        cl.error = "--autoplay needs a number of days above 0";
      else
        cl.autoplay = days;
    } else if (a == "--seed") {
      std::string s;
      if (!value(s)) continue;
      uint32_t seed = 0;
      // This parses into uint32_t, so "-1" is refused (no minus sign for unsigned types) and
      // "4294967296" is out of range. 0 is a valid seed.
      auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), seed);
      if (s.empty() || ec != std::errc() || ptr != s.data() + s.size())
        cl.error = "--seed needs a whole number";
      else
        cl.seed = seed;
    } else {
      // Any other word beginning with '-', a lone "-" included, is an error.
      cl.error = "unknown option " + a;
    }
  }
  return cl;
}

std::string ProgramName(const char* argv0) {
  // A null argv[0] counts as empty. "/usr/bin/game" gives "game", and an empty result such as the
  // one from "dir/" falls back to "kalio".
  std::string name = argv0 != nullptr ? argv0 : "";
  size_t slash = name.find_last_of('/');
  if (slash != std::string::npos) name.erase(0, slash + 1);
  return name.empty() ? "kalio" : name;
}

std::string UsageText(const std::string& program) {
  return "usage: " + program +
         " [options] [-uninstall | -changepath DIR\\ | dd | d3d]\n"
         "  -h, --help      show this text\n"
         "  -v, --version   show the version\n"
         "  --fullscreen    play in full screen this time (the saved choice stays)\n"
         "  --window        play in a window this time (the saved choice stays)\n"
         "  --mute          play without sound (no sound device is opened)\n"
         "  --datadir DIR   the application folder (data and language files)\n"
         "  --prefdir DIR   the folder for the player's files\n"
         "  --headless      no window, no sound device, a fake clock\n"
         "  --script FILE   play scripted input from FILE\n"
         "  --seed N        seed the random generator\n"
         "  --autoplay N    let the built-in player play N days\n";
}

bool LoadStartupLanguage() {
  // The language file reflects startupParams.ini only if LoadStartupParams ran first, as
  // PrepareProcess arranges.
  SetDefaultLanguageFile(Environment().languageFile);
  return LoadLanguage("");
}

Ref<TEngine> PrepareGame(const EngineDeps& deps) {
  try {
    Ref<TEngine> engine = MakeRef<TEngine>(deps);
    // When Init fails, Done is called here, so a null result leaves nothing for the caller to shut
    // down.
    if (!engine->Init(kGameDefinitionFile)) {
      engine->Done();
      return nullptr;
    }
    return engine;
  } catch (const std::exception& e) {
    WriteLog(std::string("PrepareGame: Exception: ") + e.what());
    return nullptr;
  }
}

bool RunGame(const EngineDeps& deps) {
  try {
    Ref<TEngine> engine = PrepareGame(deps);
    if (!engine) return false;
    // Done follows Run only on a normal return. An exception from either call is logged and
    // answered as false.
    engine->Run();
    engine->Done();
    return true;
  } catch (const std::exception& e) {
    WriteLog(std::string("RunGame: Exception: ") + e.what());
    return false;
  }
}

std::string PrepareProcess(const CommandLine& cl) {
  EngineEnvironment& env = Environment();
  env.args = cl.args;
  env.seed = cl.seed;
  // --datadir is used as given, made absolute. Without it, the folder comes from the executable's
  // folder and any -changepath arguments.
  std::string appFolder = cl.dataDir.empty() ? ComputeApplicationFolder(os::ExecutableFolder(), cl.args)
                                             : AbsoluteFolder(cl.dataDir);
  if (!cl.prefDir.empty()) {
    // The override folder is created at once so that the log and the lock file can be placed in
    // it.
    env.preferencesOverride = AbsoluteFolder(cl.prefDir);
    os::CreateDirectories(env.preferencesOverride);
  }
  os::SetApplicationFolder(appFolder);
  // From here on, relative paths start at the application folder. KalioMain saved the user's
  // starting folder before this call.
  os::SetCurrentDirectory(appFolder);

  // The log goes beside the program; a system-wide install cannot write
  // there, so its log goes to the player's folder. Each run starts a new
  // log; the previous run's stays beside it as log.old.txt.
  auto chooseLogFile = [&] {
    tracelog::SetFile(
        os::IsWritableDirectory(appFolder) ? appFolder + kLogFileName : PreferencesPath() + kLogFileName,
        true);
  };
  // The log is chosen twice: first so that LoadStartupParams can log, then again because
  // preference_folder_name in startupParams.ini may move the preferences folder the log may go to.
  chooseLogFile();
  // Packed data folders ship as "data.rpk".
  SetPackExtension(".rpk");
  LoadStartupParams();
  chooseLogFile();
  // Computing the preferences folder also tells the file layer that the
  // player's files may be read there.
  PreferencesPath();
  CreateMultiLanguages();
  // The result is ignored, so a language file that fails to load does not stop the start.
  LoadStartupLanguage();

  return appFolder;
}

int KalioMain(int argc, char** argv) {
  // Skips argv[0] when present. With an argc of 0 the vector is empty.
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const std::string program = ProgramName(argc > 0 ? argv[0] : nullptr);
  CommandLine cl = ParseCommandLine(arguments);
  if (!cl.error.empty()) {
    std::fprintf(stderr, "%s: %s (try '%s --help')\n", program.c_str(), cl.error.c_str(), program.c_str());
    // Nothing has been created yet, so a command-line error returns at once.
    return 2;
  }
  if (cl.help) {
    std::fputs(UsageText(program).c_str(), stdout);
    return 0;
  }
  if (cl.version) {
    std::printf("%s %s\n", kProductName, KALIO_VERSION);
    return 0;
  }

  // This is taken before PrepareProcess changes the current directory, so a relative --script path
  // resolves against the folder the user started in.
  const std::string startFolder = WithTrailingSlash(os::CurrentDirectory());
  const std::string appFolder = PrepareProcess(cl);
  // Read after PrepareProcess so that it reflects --prefdir and startupParams.ini.
  const std::string prefsFolder = PreferencesPath();

  // -uninstall counts only as the first passed-through argument. It records the event and ends
  // before any lock or window.
  if (!cl.args.empty() && Lower(cl.args[0]) == "-uninstall") {
    RecordUsageEvent("uninstall", "");
    return 0;
  }

  // Two copies on one preferences folder would each write their own list
  // of players over the other's: the second one is turned away.
  std::unique_ptr<os::FileLock> lock;
  // Only Busy turns the run away; any other result lets the game run. The lock is held until
  // KalioMain returns and the unique_ptr is destroyed.
  if (os::FileLock::TryAcquire(prefsFolder + kLockFileName, lock) == os::FileLock::Result::Busy) {
    std::fprintf(stderr, "%s: the game is already running for this player folder (%s)\n", program.c_str(),
                 prefsFolder.c_str());
    DestroyMultiLanguages();
    return 1;
  }

  // Without a display SDL would run the game in a driver that shows nothing;
  // the SDL platform refuses those unless SDL_VIDEODRIVER asks for them.
  std::unique_ptr<platform::IPlatform> platform =
      cl.headless
          ? platform::CreateNullPlatform()
          : platform::CreateSdlPlatform(platform::SdlIdentity{kProductName, kDesktopName, kApplicationId});
  // Exit 1 with a hint, since --headless needs no display.
  if (!platform) {
    std::fprintf(stderr, "%s: no display available (try --headless)\n", program.c_str());
    return 1;
  }
  EngineDeps deps;
  deps.platform = platform.get();
  // A headless or muted run opens no sound device; the engine then runs
  // silent, as it does on a machine without one (where the player is told).
  std::unique_ptr<audio::IAudioBackend> audioOutput;
  // Without a backend, deps.audio stays null. The callback reports a missing device on stderr.
  if (!cl.headless && !cl.mute)
    audioOutput = audio::CreateSdlAudioBackend(
        [program] { std::fprintf(stderr, "%s: no sound device: playing without sound\n", program.c_str()); });
  deps.audio = audioOutput.get();
  std::unique_ptr<IAutoPlayer> autoPlayer;
  // The maker runs only for --autoplay. An unset maker, or one that answers null, ends the run
  // with status 2, like a command-line error.
  if (cl.autoplay > 0) {
    if (AutoPlayerMaker()) autoPlayer = AutoPlayerMaker()(cl.autoplay, platform.get());
    if (!autoPlayer) {
      std::fprintf(stderr, "%s: this program has no built-in player\n", program.c_str());
      return 2;
    }
  }
  std::unique_ptr<TScriptPlayer> player;
  if (!cl.scriptFile.empty()) {
    platform::ScriptParseResult parsed =
        platform::LoadInputScript(ResolveAgainst(startFolder, cl.scriptFile));
    if (!parsed.ok) {
      std::fprintf(stderr, "%s\n", parsed.error.c_str());
      return 1;
    }
    player = std::make_unique<TScriptPlayer>(std::move(parsed.script), platform.get());
    player->SetBaseFolder(startFolder);
    // With the built-in player the script only leads it to the boards; the
    // player ends the run.
    player->SetQuitAtEnd(cl.headless && !autoPlayer);
    deps.scriptPlayer = player.get();
  }
  if (player || autoPlayer)
    deps.beforeTick = [&player, &autoPlayer](TEngine& engine, uint32_t now) {
      if (player) player->Pump(engine, now);
      if (autoPlayer) autoPlayer->Pump(engine, now);
    };
  CreateGlobalOptions();
  // This must follow CreateGlobalOptions, since SetOptionOverride answers false while the store
  // does not exist.
  if (cl.fullScreen) SetOptionOverride("FullScreenMode", *cl.fullScreen ? "yes" : "no");
  const bool loaded = RunGame(deps);
  // Options and the language table are torn down before the result is examined, whether or not the
  // game loaded.
  DestroyGlobalOptions();
  DestroyMultiLanguages();
  if (!loaded) {
    std::fprintf(stderr, "%s: the game could not be loaded from %s (see %s)\n", program.c_str(),
                 appFolder.c_str(), tracelog::File().c_str());
    return 1;
  }
  // A failed player is reported before the script's completeness is checked. A script left
  // unfinished makes the exit code 1 even though the game loaded and ended.
  if (player && player->Failed()) return 1;
  if (autoPlayer && autoPlayer->Failed()) return 1;
  if (player && !player->Finished()) {
    std::fprintf(stderr, "%s: the game ended before the script %s ran to its end\n", program.c_str(),
                 cl.scriptFile.c_str());
    return 1;
  }
  return 0;
}

}  // namespace kalio
