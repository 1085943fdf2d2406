// A working day played by the built-in player, headless, drawing on: the
// small test game of the end-to-end test (tests/game/autoplay_game) starts
// the way the program starts, the player goes from the main menu over the
// map to level 2 and plays. BM_SimulatedDay plays whole days and reports
// "realtime_ratio", the game time played per wall-clock time (the target
// is 100 or more). BM_LevelFrame is one pass of the main loop in the middle
// of a busy day (clients walking, stations at work, at 1024 x 768; the
// counters say how busy it was when the measuring began). BM_SalonFrame is
// the same pass on the shipped game (the first salon's art, board and
// panel) in the middle of its ninth day, with every station and tool the
// salon has by then.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <system_error>

#include "engine/engine.h"
#include "engine/engine_routines.h"
#include "engine/engine_settings.h"
#include "engine/global_options.h"
#include "engine/script_player.h"
#include "framework/cipher.h"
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
// The shipped game starts slower (its logos, its loading screen, the day's
// opening card).
constexpr const char* kToTheSalonDay =
    "wait 20000\n"
    "expect-screen GS_Game\n";

// Level 2 of the test game, busier for the frame benchmark: a client every
// second, twelve of them.
constexpr const char* kBusyAppearance = R"(<param name="rate_empty" value="1000"/>)"
                                        R"(<param name="rate_normal" value="1000"/>)"
                                        R"(<param name="rate_full" value="1500"/>)"
                                        R"(<param name="max_clients" value="12"/>)";

// The shipped salon's player on the ninth day: what the first eight days
// brought (the stations, the seats, the tools) is among the player's items.
constexpr const char* kSalonItems =
    "<user_storage><group name=\"station_types\">"
    "<item_type name=\"wait\"><item name=\"1\"/><item name=\"2\"/><item name=\"3\"/><item name=\"4\"/>"
    "</item_type><item_type name=\"fitting\"><item name=\"1\"/></item_type>"
    "<item_type name=\"hats\"><item name=\"1\"/></item_type><item_type name=\"shoes\"><item name=\"1\"/>"
    "</item_type><item_type name=\"perfume\"><item name=\"1\"/></item_type>"
    "<item_type name=\"cash\"><item name=\"1\"/></item_type></group><group name=\"workers\">"
    "<item_type name=\"main\"><item name=\"1\"/></item_type></group><group name=\"tools\">"
    "<item_type name=\"booklet\"><item name=\"1\"/></item_type><item_type name=\"coffee\">"
    "<item name=\"1\"/></item_type></group></user_storage>";

// Every item of the list at level 1, escaped for the player file.
std::string SalonStorage() {
  std::string text =
      std::regex_replace(kSalonItems, std::regex("<item name=\"(\\w+)\"/>"),
                         "<item name=\"$1\"><param name=\"upgrade_level\" value=\"1\"/></item>");
  std::string out;
  for (char c : text) out += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '"' ? "&quot;" : std::string(1, c);
  return out;
}

class TBotDay {
 public:
  // busy: the small test game's level 2 made busier; salon: the shipped
  // game's ninth day instead.
  explicit TBotDay(bool busy, bool salon = false) {
    // The benchmarks' main knows only the widgets; a day needs the game.
    RegisterGameClasses();
    std::error_code ec;
    const fs::path game = salon ? fs::path(KALIO_GAME_DIR) : fs::path(KALIO_AUTOPLAY_GAME);
    work_ = fs::temp_directory_path(ec) / ("kalio-day-" + std::to_string(os::ProcessId()));
    fs::remove_all(work_, ec);
    fs::create_directories(work_ / "prefs", ec);
    fs::copy(game, work_ / "app", fs::copy_options::recursive, ec);
    if (ec || (salon && !fs::exists(work_ / "app" / "data" / "ini" / "Kalio.ini"))) {
      error_ = "no game in " + game.string();
      return;
    }
    // The start-up file read as the game reads it: the keys of its files.
    previousFolder_ = os::CurrentDirectory();
    CommandLine cl = ParseCommandLine({"--headless", "--seed", "5", "--datadir", (work_ / "app").string(),
                                       "--prefdir", (work_ / "prefs").string()});
    PrepareProcess(cl);
    const std::string profile =
        std::string(R"(<userprofiles current_user_profile_name="Ada"><userprofile name="Ada"><params>)") +
        R"(<param name="Level" value=")" + (salon ? "9" : "2") +
        R"("/><param name="showing_tutorial" value="yes"/>)" +
        R"(<param name="showing_comics_intro" value="yes"/><param name="ShowingMyHall" value="yes"/></params>)" +
        (salon ? "<datastorage>" + SalonStorage() + "</datastorage>" : std::string()) +
        "</userprofile></userprofiles>";
    const std::string key = salon ? Environment().usersKey : "";
    std::ofstream(work_ / "prefs" / "users.dat", std::ios::binary)
        << (key.empty() ? profile : CipherEncode(profile, key));
    if (busy) MakeBusy(work_ / "app" / "data" / "levels" / "level2.xml", "");
    if (salon)
      MakeBusy(work_ / "app" / "data" / "levels" / "salon1" / "day09.xml", Environment().gameDataKey);
    platform_ = std::make_unique<platform::NullPlatform>();
    platform::ScriptParseResult parsed =
        platform::ParseInputScript(salon ? kToTheSalonDay : kToTheDay, "day.script");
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
  // A client every second, twelve of them (key: the file's key, if any).
  static void MakeBusy(const fs::path& level, const std::string& key) {
    std::ifstream in(level, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!key.empty()) text = DecodeCryptText(text, key);
    const std::string open = "<client_appearance><properties>";
    const size_t at = text.find(open);
    // After the level's own values, which they override.
    const size_t end = at == std::string::npos ? at : text.find("</properties>", at);
    if (end != std::string::npos) text.insert(end, kBusyAppearance);
    std::ofstream(level, std::ios::binary) << (key.empty() ? text : CipherEncode(text, key));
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

// How busy the board is: clients walking, stations serving, stations with
// a client (in any state), clients in the salon.
struct TBusy {
  int walking = 0;
  int working = 0;
  int occupied = 0;
  int clients = 0;
};

TBusy Busy(const Ref<TGameBoardControlGame>& board) {
  TBusy b;
  Ref<IClientCollection> clients = board ? board->GetClients() : nullptr;
  for (int i = 0; clients && i < clients->Count(); ++i) {
    const int motion = clients->GetClient(i)->GetSettleState();
    b.walking += motion == IClient::kWalkingRoute || motion == IClient::kWalkingStraight;
  }
  b.clients = clients ? clients->Count() : 0;
  Ref<IStationCollection> stations = board ? board->GetStations() : nullptr;
  for (int i = 0; stations && i < stations->Count(); ++i) {
    const int st = stations->GetStation(i)->GetState();
    b.working += st == IStation::kServing;
    b.occupied += st != IStation::kIdle;
  }
  return b;
}

void LevelFrame(benchmark::State& state, bool salon) {
  const int wantWalking = 6;
  const int wantWorking = salon ? 4 : 2;
  // The same seed plays the same day: a first run finds the day's busiest
  // moment (the first one with enough clients walking and stations busy
  // with a client, else the one with the most of both), a second one plays
  // to it.
  int busiestTick = 0;
  {
    TBotDay probe(!salon, salon);
    if (!probe.Error().empty()) {
      state.SkipWithError(probe.Error().c_str());
      return;
    }
    Ref<TGameBoardControlGame> board = probe.Board();
    int best = -1;
    for (int i = 0; i < 20000 && board; ++i) {
      probe.Engine().Tick();
      const TBusy now = Busy(board);
      const int score = std::min(now.walking, wantWalking) + std::min(now.occupied, wantWorking);
      if (score > best) {
        best = score;
        busiestTick = i;
      }
      if (now.walking >= wantWalking && now.occupied >= wantWorking) break;
    }
  }
  TBotDay day(!salon, salon);
  if (!day.Error().empty()) {
    state.SkipWithError(day.Error().c_str());
    return;
  }
  Ref<TGameBoardControlGame> board = day.Board();
  for (int i = 0; i <= busiestTick && board; ++i) day.Engine().Tick();
  // How busy the board is as the measuring begins.
  const TBusy seen = Busy(board);
  day.SetPlaying(false);
  // A few seconds of game time, so that the frames measured are the busy
  // ones and not those of a day that has ended.
  for (auto _ : state) day.Engine().Tick();
  state.counters["clients"] = seen.clients;
  state.counters["clients_walking"] = seen.walking;
  state.counters["stations_busy"] = seen.occupied;
  state.counters["stations_serving"] = seen.working;
}

void BM_LevelFrame(benchmark::State& state) { LevelFrame(state, false); }
void BM_SalonFrame(benchmark::State& state) { LevelFrame(state, true); }

BENCHMARK(BM_LevelFrame)->Unit(benchmark::kMicrosecond)->Iterations(300);
BENCHMARK(BM_SalonFrame)->Unit(benchmark::kMicrosecond)->Iterations(300);

}  // namespace
}  // namespace kalio
