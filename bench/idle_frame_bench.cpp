// One frame of the shipped main menu when nothing on it changes. The game
// starts headless from a copy of the built application folder the way the
// program starts (command line, folders, start-up parameters, languages,
// global options, PrepareGame, Run's preparation), a script takes it past the
// logos, the loading screen and the name prompt to the main menu and lets
// its appearance settle; then every iteration is one pass of the main loop.
// "presented" is the share of frames that reached the screen (0 when
// nothing changed).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "engine/engine.h"
#include "engine/engine_routines.h"
#include "engine/engine_settings.h"
#include "engine/global_options.h"
#include "engine/script_player.h"
#include "framework/multi_languages.h"
#include "game/register_classes.h"
#include "platform/input_script.h"
#include "platform/null_platform.h"
#include "platform/os.h"
#include "platform/trace_log.h"

namespace kalio {
namespace {

namespace fs = std::filesystem;

constexpr const char* kToMainMenu =
    "wait 1500\n"
    "expect-screen GS_SplashLogos\n"
    "wait 7500\n"
    "expect-screen GS_Splash\n"
    "clickwidget window:/button_play\n"
    "wait 1500\n"
    "expect-screen GS_NewUser\n"
    "type Ada\n"
    "wait 300\n"
    "key Enter\n"
    "wait 1500\n"
    "expect-screen GS_Main\n"
    "wait 3000\n"
    "expect-screen GS_Main\n";

// The game on its main menu, headless, in a temporary application folder.
class TIdleMenu {
 public:
  TIdleMenu() {
    RegisterGameClasses();
    std::error_code ec;
    const fs::path game = KALIO_GAME_DIR;
    if (!fs::exists(game / "data" / "ini", ec)) {
      error_ = "no built game in " + game.string();
      return;
    }
    work_ = fs::temp_directory_path(ec) / ("kalio-idle-" + std::to_string(os::ProcessId()));
    fs::remove_all(work_, ec);
    fs::create_directories(work_, ec);
    for (const char* part : {"data", "lang", "highscores.dat"})
      if (fs::exists(game / part, ec)) fs::copy(game / part, work_ / part, fs::copy_options::recursive, ec);
    previousFolder_ = os::CurrentDirectory();

    CommandLine cl = ParseCommandLine(
        {"--headless", "--datadir", work_.string(), "--prefdir", (work_ / "prefs").string()});
    PrepareProcess(cl);
    platform_ = std::make_unique<platform::NullPlatform>();
    platform::ScriptParseResult parsed = platform::ParseInputScript(kToMainMenu, "idle_menu.script");
    if (!parsed.ok) {
      error_ = parsed.error;
      return;
    }
    player_ = std::make_unique<TScriptPlayer>(std::move(parsed.script), platform_.get());
    player_->SetQuitAtEnd(false);
    EngineDeps deps;
    deps.platform = platform_.get();
    deps.beforeTick = [this](TEngine& engine, uint32_t now) { player_->Pump(engine, now); };
    deps.scriptPlayer = player_.get();
    CreateGlobalOptions();
    globalOptions_ = true;
    engine_ = PrepareGame(deps);
    if (!engine_) {
      error_ = "the game did not start";
      return;
    }
    engine_->BeginRun();
    for (int i = 0; i < 100000 && !player_->Finished() && !engine_->IsQuit(); ++i) engine_->Tick();
    if (player_->Failed())
      error_ = player_->Error();
    else if (!player_->Finished())
      error_ = "the main menu did not come up";
  }
  ~TIdleMenu() {
    if (engine_) engine_->Done();
    engine_.reset();
    player_.reset();
    if (globalOptions_) DestroyGlobalOptions();
    DestroyMultiLanguages();
    tracelog::SetFile("");
    Environment() = EngineEnvironment();
    if (!previousFolder_.empty()) os::SetCurrentDirectory(previousFolder_);
    std::error_code ec;
    if (!work_.empty()) fs::remove_all(work_, ec);
  }
  TIdleMenu(const TIdleMenu&) = delete;
  TIdleMenu& operator=(const TIdleMenu&) = delete;

  const std::string& Error() const { return error_; }
  TEngine& Engine() { return *engine_; }
  const platform::NullPresenter& Presenter() { return platform_->GetNullPresenter(); }

 private:
  fs::path work_;
  std::string previousFolder_;
  std::unique_ptr<platform::NullPlatform> platform_;
  std::unique_ptr<TScriptPlayer> player_;
  Ref<TEngine> engine_;
  bool globalOptions_ = false;
  std::string error_;
};

void BM_IdleFrame(benchmark::State& state) {
  TIdleMenu menu;
  if (!menu.Error().empty()) {
    state.SkipWithError(menu.Error().c_str());
    return;
  }
  const int shownBefore = menu.Presenter().FrameCount();
  int64_t frames = 0;
  for (auto _ : state) {
    menu.Engine().Tick();
    ++frames;
  }
  const double n = frames > 0 ? double(frames) : 1.0;
  state.counters["presented"] = double(menu.Presenter().FrameCount() - shownBefore) / n;
  state.SetLabel(menu.Engine().GetGame() ? menu.Engine().GetGame()->GetTopScreenName() : "");
}

BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kalio
