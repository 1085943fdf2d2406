// A working day played by the built-in player, headless, drawing on: the
// small test game of the end-to-end test (tests/game/autoplay_game) starts
// the way the program starts, the player goes from the main menu over the
// map to level 2 and plays. BM_SimulatedDay plays whole days and reports
// "realtime_ratio", the game time played per wall-clock time (the target
// is 100 or more). BM_LevelFrame is one pass of the main loop in the middle
// of a busy day (clients walking, stations at work, at 1024 x 768; the
// counters say how busy it was when the measuring began).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>

#include "engine/engine.h"
#include "engine/engine_routines.h"
#include "engine/engine_settings.h"
#include "engine/global_options.h"
#include "engine/script_player.h"
#include "framework/multi_languages.h"
#include "game/board/game_board_game.h"
#include "game/bot/auto_player.h"
#include "game/register_classes.h"
#include "platform/input_script.h"
#include "platform/null_platform.h"
#include "platform/os.h"
#include "platform/trace_log.h"
#include "shell/game.h"

namespace kalio {
namespace {

namespace fs = std::filesystem;

// The built-in player finds its way to the level from the main menu (the
// player stands on level 2); the script only checks that it got there.
constexpr const char* kToTheDay =
    "wait 3000\n"
    "expect-screen GS_Game\n";

// Level 2 of the test game, busier for the frame benchmark: a client every
// second, twelve of them.
constexpr const char* kBusyAppearance = R"(<param name="rate_empty" value="1000"/>)"
                                        R"(<param name="rate_normal" value="1000"/>)"
                                        R"(<param name="rate_full" value="1500"/>)"
                                        R"(<param name="max_clients" value="12"/>)";

class TBotDay {
 public:
  explicit TBotDay(bool busy) {
    // The benchmarks' main knows only the widgets; a day needs the game.
    RegisterGameClasses();
    std::error_code ec;
    const fs::path game = KALIO_AUTOPLAY_GAME;
    work_ = fs::temp_directory_path(ec) / ("kalio-day-" + std::to_string(os::ProcessId()));
    fs::remove_all(work_, ec);
    fs::create_directories(work_ / "prefs", ec);
    fs::copy(game, work_ / "app", fs::copy_options::recursive, ec);
    if (ec) {
      error_ = "no test game in " + game.string();
      return;
    }
    std::ofstream(work_ / "prefs" / "users.dat")
        << R"(<userprofiles current_user_profile_name="Ada"><userprofile name="Ada"><params>)"
        << R"(<param name="Level" value="2"/><param name="showing_tutorial" value="yes"/>)"
        << R"(<param name="showing_comics_intro" value="yes"/></params></userprofile></userprofiles>)";
    if (busy) MakeBusy(work_ / "app" / "data" / "levels" / "level2.xml");
    previousFolder_ = os::CurrentDirectory();
    CommandLine cl = ParseCommandLine({"--headless", "--seed", "5", "--datadir", (work_ / "app").string(),
                                       "--prefdir", (work_ / "prefs").string()});
    PrepareProcess(cl);
    platform_ = std::make_unique<platform::NullPlatform>();
    platform::ScriptParseResult parsed = platform::ParseInputScript(kToTheDay, "day.script");
    player_ = std::make_unique<TScriptPlayer>(std::move(parsed.script), platform_.get());
    player_->SetQuitAtEnd(false);
    bot_ = std::make_unique<TAutoPlayer>(1, platform_.get());
    EngineDeps deps;
    deps.platform = platform_.get();
    deps.beforeTick = [this](TEngine& engine, uint32_t now) {
      player_->Pump(engine, now);
      if (playing_) bot_->Pump(engine, now);
    };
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
    if (!player_->Finished() || player_->Failed()) error_ = "the level screen did not come up";
  }
  ~TBotDay() {
    if (engine_) engine_->Done();
    engine_.reset();
    bot_.reset();
    player_.reset();
    if (globalOptions_) DestroyGlobalOptions();
    DestroyMultiLanguages();
    tracelog::SetFile("");
    Environment() = EngineEnvironment();
    if (!previousFolder_.empty()) os::SetCurrentDirectory(previousFolder_);
    std::error_code ec;
    if (!work_.empty()) fs::remove_all(work_, ec);
  }
  TBotDay(const TBotDay&) = delete;
  TBotDay& operator=(const TBotDay&) = delete;

  const std::string& Error() const { return error_; }
  TEngine& Engine() { return *engine_; }
  TAutoPlayer& Bot() { return *bot_; }
  void SetPlaying(bool playing) { playing_ = playing; }
  uint32_t Now() { return platform_->TickCount(); }
  // The level board of the top screen.
  Ref<TGameBoardControlGame> Board() {
    auto* game = dynamic_cast<TGame*>(engine_->GetGame().get());
    Ref<IGameScreenSlave> top = game ? game->GetScreens()->Get(Value(game->GetTopScreenName())) : nullptr;
    Ref<IWidget> board = top ? top->GetWindowOwner()->FindWidget("window:/gameboard") : nullptr;
    return Ref<TGameBoardControlGame>(dynamic_cast<TGameBoardControlGame*>(board.get()));
  }

 private:
  static void MakeBusy(const fs::path& level) {
    std::ifstream in(level);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string open = "<client_appearance><properties>";
    const size_t at = text.find(open);
    if (at != std::string::npos) text.insert(at + open.size(), kBusyAppearance);
    std::ofstream(level) << text;
  }

  fs::path work_;
  std::string previousFolder_;
  std::unique_ptr<platform::NullPlatform> platform_;
  std::unique_ptr<TScriptPlayer> player_;
  std::unique_ptr<TAutoPlayer> bot_;
  bool playing_ = true;
  Ref<TEngine> engine_;
  bool globalOptions_ = false;
  std::string error_;
};

void BM_SimulatedDay(benchmark::State& state) {
  double gameMs = 0;
  double wallMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto day = std::make_unique<TBotDay>(false);
    if (!day->Error().empty()) {
      state.SkipWithError(day->Error().c_str());
      return;
    }
    const uint32_t start = day->Now();
    state.ResumeTiming();
    const auto wallStart = std::chrono::steady_clock::now();
    for (int i = 0; i < 2000000 && day->Bot().DaysPlayed() < 1; ++i) day->Engine().Tick();
    wallMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart).count();
    gameMs += day->Now() - start;
    state.PauseTiming();
    if (day->Bot().DaysPlayed() < 1) state.SkipWithError("the day did not end");
    day.reset();
    state.ResumeTiming();
  }
  state.counters["realtime_ratio"] = wallMs > 0 ? gameMs / wallMs : 0;
  state.counters["game_seconds"] = benchmark::Counter(gameMs / 1000, benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_SimulatedDay)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LevelFrame(benchmark::State& state) {
  TBotDay day(true);
  if (!day.Error().empty()) {
    state.SkipWithError(day.Error().c_str());
    return;
  }
  // Into the busy part of the day: the player keeps the stations at work.
  Ref<TGameBoardControlGame> board = day.Board();
  auto busy = [&] {
    int walking = 0;
    int working = 0;
    Ref<IClientCollection> clients = board ? board->GetClients() : nullptr;
    for (int i = 0; clients && i < clients->Count(); ++i) {
      const int motion = clients->GetClient(i)->GetSettleState();
      walking += motion == IClient::kWalkingRoute || motion == IClient::kWalkingStraight;
    }
    Ref<IStationCollection> stations = board ? board->GetStations() : nullptr;
    for (int i = 0; stations && i < stations->Count(); ++i)
      working += stations->GetStation(i)->GetState() == IStation::kServing;
    return std::pair<int, int>(walking, working);
  };
  std::pair<int, int> seen{0, 0};
  for (int i = 0; i < 20000 && board; ++i) {
    day.Engine().Tick();
    const std::pair<int, int> now = busy();
    if (now.first + now.second > seen.first + seen.second) seen = now;
    if (now.first >= 6 && now.second >= 2) break;
  }
  day.SetPlaying(false);
  for (auto _ : state) day.Engine().Tick();
  state.counters["clients_walking"] = seen.first;
  state.counters["stations_working"] = seen.second;
}

BENCHMARK(BM_LevelFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kalio
