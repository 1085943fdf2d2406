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

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string WithTrailingSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

std::string AbsoluteFolder(const std::string& dir) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(dir, ec);
  if (ec) p = dir;
  return WithTrailingSlash(p.lexically_normal().string());
}

std::string ResolveAgainst(const std::string& folder, const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  return folder + path;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& argv) {
  CommandLine cl;
  for (size_t i = 0; i < argv.size(); ++i) {
    const std::string& a = argv[i];
    if (a.rfind("--", 0) != 0) {
      cl.args.push_back(a);
      continue;
    }
    auto value = [&](std::string& target) {
      if (i + 1 >= argv.size()) {
        cl.error = "option " + a + " needs a value";
        return;
      }
      target = argv[++i];
    };
    if (a == "--help") {
      cl.help = true;
    } else if (a == "--version") {
      cl.version = true;
    } else if (a == "--headless") {
      cl.headless = true;
    } else if (a == "--datadir") {
      value(cl.dataDir);
    } else if (a == "--prefdir") {
      value(cl.prefDir);
    } else if (a == "--script") {
      value(cl.scriptFile);
    } else if (a == "--seed") {
      std::string s;
      value(s);
      uint32_t seed = 0;
      auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), seed);
      if (cl.error.empty() && (s.empty() || ec != std::errc() || ptr != s.data() + s.size()))
        cl.error = "--seed needs a whole number";
      else
        cl.seed = seed;
    } else {
      cl.error = "unknown option " + a;
    }
    if (!cl.error.empty()) break;
  }
  return cl;
}

std::string UsageText() {
  return "usage: kalio [options] [-uninstall | -changepath DIR\\ | dd | d3d]\n"
         "  --help          show this text\n"
         "  --version       show the version\n"
         "  --datadir DIR   the application folder (data and language files)\n"
         "  --prefdir DIR   the folder for the player's files\n"
         "  --headless      no window, no sound device, a fake clock\n"
         "  --script FILE   play scripted input from FILE\n"
         "  --seed N        seed the random generator\n";
}

bool LoadStartupLanguage() {
  SetDefaultLanguageFile(Environment().languageFile);
  return LoadLanguage("");
}

Ref<TEngine> PrepareGame(const EngineDeps& deps) {
  try {
    Ref<TEngine> engine = MakeRef<TEngine>(deps);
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

void RunGame(const EngineDeps& deps) {
  try {
    Ref<TEngine> engine = PrepareGame(deps);
    if (engine) {
      engine->Run();
      engine->Done();
    }
  } catch (const std::exception& e) {
    WriteLog(std::string("RunGame: Exception: ") + e.what());
  }
}

int KalioMain(int argc, char** argv) {
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  CommandLine cl = ParseCommandLine(arguments);
  if (!cl.error.empty()) {
    std::fprintf(stderr, "kalio: %s\n%s", cl.error.c_str(), UsageText().c_str());
    return 2;
  }
  if (cl.help) {
    std::fputs(UsageText().c_str(), stdout);
    return 0;
  }
  if (cl.version) {
    std::printf("%s %s\n", kProductName, KALIO_VERSION);
    return 0;
  }

  // The installed game's data is packed into data.rpk.
  SetPackExtension(".rpk");
  const std::string startFolder = WithTrailingSlash(os::CurrentDirectory());
  EngineEnvironment& env = Environment();
  env.args = cl.args;
  env.seed = cl.seed;
  std::string appFolder = cl.dataDir.empty() ? ComputeApplicationFolder(os::ExecutableFolder(), cl.args)
                                             : AbsoluteFolder(cl.dataDir);
  if (!cl.prefDir.empty()) {
    env.preferencesOverride = AbsoluteFolder(cl.prefDir);
    os::CreateDirectories(env.preferencesOverride);
  }
  os::SetApplicationFolder(appFolder);
  os::SetCurrentDirectory(appFolder);

  // The log goes beside the program; a system-wide install cannot write
  // there, so its log goes to the player's folder. Each run starts a new
  // log; the previous run's stays beside it as log.old.txt.
  auto chooseLogFile = [&] {
    tracelog::SetFile(
        os::IsWritableDirectory(appFolder) ? appFolder + kLogFileName : PreferencesPath() + kLogFileName,
        true);
  };
  chooseLogFile();
  LoadStartupParams();
  chooseLogFile();
  CreateMultiLanguages();
  LoadStartupLanguage();

  if (!cl.args.empty() && Lower(cl.args[0]) == "-uninstall") {
    RecordUsageEvent("uninstall", "");
    return 0;
  }

  std::unique_ptr<platform::IPlatform> platform =
      cl.headless ? platform::CreateNullPlatform() : platform::CreateSdlPlatform();
  if (!platform) {
    std::fprintf(stderr, "kalio: no display available (try --headless)\n");
    return 1;
  }
  EngineDeps deps;
  deps.platform = platform.get();
  // A headless run opens no sound device; the engine then runs silent.
  std::unique_ptr<audio::IAudioBackend> audioOutput;
  if (!cl.headless) audioOutput = audio::CreateSdlAudioBackend();
  deps.audio = audioOutput.get();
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
    player->SetQuitAtEnd(cl.headless);
    deps.beforeTick = [&player](TEngine& engine, uint32_t now) { player->Pump(engine, now); };
    deps.scriptPlayer = player.get();
  }
  CreateGlobalOptions();
  RunGame(deps);
  DestroyGlobalOptions();
  DestroyMultiLanguages();
  if (player && player->Failed()) return 1;
  return 0;
}

}  // namespace kalio
