/*
 * Drives a TEngine on the RecordingPlatform with the fake audio backend and checks what the game
 * and the platform recorded. EngineTest::SetUp gives each test a fresh engine. Most tests then
 * call Start() to get an initialised engine with one frame already run. After that they feed
 * messages through WindowProc, or advance platform.now and call Tick, and read the TTestGame's
 * lists, the platform's lists or the captured log. A few tests call the static formatters without
 * running an engine at all.
 */
#include "engine/engine.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/engine_fixture.h"
#include "engine/engine_settings.h"
#include "engine/png_writer.h"
#include "platform/audio/fake_audio_backend.h"
#include "platform/os.h"
#include "platform/trace_log.h"

namespace kalio {
namespace {

using namespace platform;
using testing::RecordingPlatform;
using testing::TempAppFolder;
using testing::TTestGame;

// The base SetUp runs first, so the engine is only made once the settings point at the test's own
// folder.
class EngineTest : public testing::RecordingEngineFixture {
 protected:
  void SetUp() override {
    RecordingEngineFixture::SetUp();
    EngineDeps deps;
    deps.platform = &platform;
    deps.audio = &audio;
    engine = MakeRef<TEngine>(deps);
  }
};

TEST_F(EngineTest, InitLogsInOrderAndLoadsTheGameThroughTheRegistry) {
  ASSERT_TRUE(engine->Init(kGameDefinitionFile));
  ASSERT_NE(Game(), nullptr);
  EXPECT_EQ(Game()->calls, std::vector<std::string>{"Init"});
  std::vector<std::string> expected = {"TEngine.Init data\\ini\\Kalio.ini",
                                       "TEngine.CreateWnd",
                                       " TEngine.StorePixelFormatData:  Window screen depth = 32",
                                       "TEngine.InitBassLibrary",
                                       "TEngine.LoadGame",
                                       "TEngine.LoadGame: Load game object",
                                       "TEngine.LoadGame: Init game object",
                                       "TEngine.LoadGame: Init game object complete",
                                       "TEngine.Init completed"};
  // The "System version" line's text depends on the host, so it is left out of the comparison and
  // only its place, second in the log, is checked.
  std::vector<std::string> seen;
  for (const auto& l : log)
    if (l.rfind("System version ", 0) != 0) seen.push_back(l);
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(log[1].rfind("System version ", 0), 0u);
  EXPECT_EQ(platform.title, "Corvalindor");
}

// RecordingPlatform keeps iconWidth at 0 unless SetWindowIcon is called, so 0 means no icon was
// set.
TEST_F(EngineTest, TheWindowGetsTheIconOfTheData) {
  // Without an icon in the data the window keeps the desktop's default.
  ASSERT_TRUE(engine->Init(kGameDefinitionFile));
  EXPECT_EQ(platform.iconWidth, 0);
  engine->Done();

  // A 3 by 2 image holds 24 RGBA bytes; one non-zero pixel makes a pixel-exact comparison
  // meaningful.
  std::vector<uint8_t> rgba(3 * 2 * 4, 0);
  rgba[0] = 0xC0;  // the top-left pixel: opaque red-ish
  rgba[3] = 0xFF;
  std::filesystem::create_directories(app.Path() + "data/gfx");
  std::string error;
  ASSERT_TRUE(WriteRgbaPng(app.Path() + "data/gfx/icon.png", 3, 2, rgba, error)) << error;
  // Init is run on a new engine after Done, so that the new icon file is found.
  EngineDeps deps;
  deps.platform = &platform;
  deps.audio = &audio;
  engine = MakeRef<TEngine>(deps);
  ASSERT_TRUE(engine->Init(kGameDefinitionFile));
  EXPECT_EQ(platform.iconWidth, 3);
  EXPECT_EQ(platform.iconHeight, 2);
  // The pixels reach the platform unchanged after the PNG write and decode.
  EXPECT_EQ(platform.iconPixels, rgba);
}

// The game definition is 300 characters plus CR LF, 302 bytes, which do not load. The error line
// must report the full length yet stay shorter than the data, so only a preview is logged. "Done
// complete" appears once even though both the failed Init and the caller's Done run.
TEST_F(EngineTest, FailedLoadShutsDownOnceAndLogsOnlyAPreview) {
  TempAppFolder broken(std::string(300, 'x') + "\r\n");
  // This replaces the folder the fixture's SetUp chose.
  os::SetApplicationFolder(broken.Path());
  EXPECT_FALSE(engine->Init(kGameDefinitionFile));
  engine->Done();  // the caller's Done, as the start-up code does
  EXPECT_EQ(std::count(log.begin(), log.end(), "TEngine.Done complete"), 1);
  auto it = std::find_if(log.begin(), log.end(), [](const std::string& l) {
    return l.rfind(" TEngine.LoadGame: Error data = ", 0) == 0;
  });
  ASSERT_NE(it, log.end());
  EXPECT_NE(it->find("length 302"), std::string::npos) << *it;
  EXPECT_LT(it->size(), 300u);
}

// The frame period is 8 ms. After 3 ms the engine sleeps 5, and the game gets a delta of 8 because
// the recording Sleep advances now. After 9 ms there is no sleep and the delta is 9, and after 0
// ms it sleeps the whole 8. After 3000 ms the delta is capped at 500.
TEST_F(EngineTest, PacingSleepsTheRestOfTheFramePeriodAndCapsTheStep) {
  Start();
  struct Case {
    uint32_t passed;
    std::vector<uint32_t> sleeps;
    uint32_t delta;
  } cases[] = {{3, {5}, 8}, {9, {}, 9}, {0, {8}, 8}, {3000, {}, 500}};
  for (const Case& c : cases) {
    platform.sleeps.clear();
    Game()->updates.clear();
    // Only the clock moves; the engine measures the time elapsed since the previous Tick.
    platform.now += c.passed;
    engine->Tick();
    EXPECT_EQ(platform.sleeps, c.sleeps) << "after " << c.passed << " ms";
    EXPECT_EQ(Game()->updates, std::vector<uint32_t>{c.delta}) << "after " << c.passed << " ms";
  }
}

// SetActive(true) resets the clock, so after 60 s away the first delta is one 8 ms period, not
// 60000 or the 500 cap.
TEST_F(EngineTest, ReactivationResetsTheClockSoTheFirstDeltaIsSmall) {
  Start();
  platform.now += 60000;
  engine->SetActive(true);
  engine->Tick();
  ASSERT_EQ(Game()->updates.size(), 1u);
  EXPECT_EQ(Game()->updates[0], 8u);
}

// WM_KILLFOCUS reaches the game as a focus change to false. An unfocused windowed frame still
// updates once but sleeps the full 8 ms period.
TEST_F(EngineTest, UnfocusedWindowedFramesSleepAndCountIdle) {
  Start();
  Message kill{WM_KILLFOCUS, 0, 0, 0};
  engine->WindowProc(kill);
  engine->Tick();
  EXPECT_EQ(platform.sleeps, std::vector<uint32_t>{8});
  EXPECT_EQ(Game()->updates.size(), 1u);
  EXPECT_EQ(Game()->focusChanges, std::vector<bool>{false});
}

// FormatFpsText's CPU figure is 100 minus third*100/second, rounded half to even: 125 of 1000
// gives 87.5, which becomes 88, and 375 gives 62.5, which becomes 62. A third argument of 0 leaves
// out the CPU part.
TEST_F(EngineTest, FpsTextFormat) {
  EXPECT_EQ(TEngine::FormatFpsText(125, 1000, 125), "FPS: 125.00\n\r CPU Usage: 88%");
  EXPECT_EQ(TEngine::FormatFpsText(3, 1000, 0), "FPS: 3.00");
  EXPECT_EQ(TEngine::FormatFpsText(60, 1000, 500), "FPS: 60.00\n\r CPU Usage: 50%");
  // Halves go to the even neighbour, downwards as well as upwards.
  EXPECT_EQ(TEngine::FormatFpsText(60, 1000, 375), "FPS: 60.00\n\r CPU Usage: 62%");
  EXPECT_EQ(TEngine::FormatFpsText(60, 1000, 625), "FPS: 60.00\n\r CPU Usage: 38%");
}

// The source rect is 640 by 480 with exclusive right and bottom edges. A rect is marked only if it
// stays non-empty after clipping: 640..700 lies wholly outside, a right edge of 0 or a zero width
// gives nothing, and 600,400-900,900 clips to 600,400-640,480.
TEST_F(EngineTest, InvalidateClampsToTheSourceRect) {
  Start();
  struct Case {
    TRect in;
    bool invalid;
  } cases[] = {
      {{10, 10, 20, 20}, true},      {{-5, -5, 3, 3}, true},       {{641, 0, 700, 10}, false},
      {{0, 481, 10, 500}, false},    {{-10, -10, 0, 5}, false},    {{640, 0, 700, 10}, false},
      {{100, 100, 100, 200}, false}, {{600, 400, 900, 900}, true},
  };
  for (const Case& c : cases) {
    // The mark is cleared before each case so that one case cannot pass on another's mark.
    engine->ClearInvalid();
    engine->Invalidate(c.in);
    EXPECT_EQ(engine->IsInvalid(), c.invalid)
        << c.in.left << "," << c.in.top << "-" << c.in.right << "," << c.in.bottom;
  }
}

// An unconsumed 'z' toggles updates and 'Z' does nothing. While updates are off, Tick calls
// PostUpdate but never Update. Once the game consumes the key, the toggle no longer happens.
TEST_F(EngineTest, UnhandledLowerCaseZTogglesUpdates) {
  Start();
  Message z{WM_CHAR, 'z', 0, 0};
  engine->WindowProc(z);
  EXPECT_FALSE(engine->IsUpdateEnabled());
  Message upper{WM_CHAR, 'Z', 0, 0};
  engine->WindowProc(upper);
  EXPECT_FALSE(engine->IsUpdateEnabled());
  // Advance one frame period so that Tick has a frame to run.
  platform.now += 8;
  engine->Tick();
  EXPECT_TRUE(Game()->updates.empty());
  EXPECT_GT(Game()->postUpdates, 0);
  engine->WindowProc(z);
  EXPECT_TRUE(engine->IsUpdateEnabled());

  Game()->consumeInput = true;
  engine->WindowProc(z);
  EXPECT_TRUE(engine->IsUpdateEnabled());
}

TEST_F(EngineTest, AltKeyReachesTheGameAsACharacterWithTheAltFlag) {
  Start();
  Game()->consumeInput = true;
  // The menu key arrives with its character in lParam; the game receives it as WM_CHAR with the
  // character in wParam and bit 29 set in lParam. Because the game consumes it, the message never
  // reaches DefWindowProc and WindowProc returns 0.
  Message alt{WM_SYSCOMMAND, SC_KEYMENU, 'f', 0};
  EXPECT_EQ(engine->WindowProc(alt), 0);
  ASSERT_EQ(Game()->keys.size(), 1u);
  EXPECT_EQ(Game()->keys[0].message, WM_CHAR);
  EXPECT_EQ(Game()->keys[0].wParam, uint64_t{'f'});
  EXPECT_EQ(Game()->keys[0].lParam, 0x20000000);
  EXPECT_TRUE(platform.defProcessed.empty());
}

TEST_F(EngineTest, CloseLeadsToQuitThroughDestroy) {
  Start();
  engine->Close();
  EXPECT_FALSE(engine->IsActive());
  // Quit is only reached through the window's destroy, a few ticks later; the bound keeps the test
  // from looping forever.
  for (int i = 0; i < 3 && !engine->IsQuit(); ++i) engine->Tick();
  EXPECT_TRUE(engine->IsQuit());
}

TEST_F(EngineTest, PowerResumeRequestsReinitialisation) {
  Start();
  EXPECT_FALSE(engine->IsReinitNeeded());
  // wParam 7 sets the reinitialisation flag and returns 0. The log line starts with the recording
  // window handle, 4242, and shows both parameters as eight hex digits. Any other wParam, such as
  // 10, goes on to DefWindowProc.
  Message power{WM_POWERBROADCAST, 7, 0, 0};
  EXPECT_EQ(engine->WindowProc(power), 0);
  EXPECT_TRUE(engine->IsReinitNeeded());
  EXPECT_TRUE(Logged("4242TEngine.WM_POWERBROADCAST: wParam = 00000007 lParam = 00000000"));
  Message other{WM_POWERBROADCAST, 10, 0, 0};
  engine->WindowProc(other);
  EXPECT_EQ(platform.defProcessed.back(), WM_POWERBROADCAST);
}

TEST_F(EngineTest, ShiftLeftIsAlwaysComputed) {
  Start();
  // ShiftLeft is worked out by the engine, so a set value is ignored and it reads 0 here; an
  // unknown name gives a null Value.
  engine->SetParam("ShiftLeft", Value(99));
  EXPECT_EQ(engine->GetParam("ShiftLeft").AsInt(), 0);
  EXPECT_TRUE(engine->GetParam("NoSuchSetting").IsNull());
}

TEST_F(EngineTest, SettingsWithSideEffects) {
  Start();
  engine->SetParam("ShowFPS", Value("YES"));
  // The music volume reaches the sound manager at once, without ApplyParams.
  engine->SetParam("MusicVolume", Value(55));
  EXPECT_EQ(engine->SoundManager()->GetMusicVolume(), 55);
  // Display settings compare "yes" exactly; a bad number keeps the default.
  engine->SetParam("FullScreenMode", Value("YES"));
  engine->SetParam("ScreenWidth", Value("wide"));
  engine->ApplyParams();
  EXPECT_FALSE(engine->IsFullScreen());
  EXPECT_EQ(engine->ScreenWidth(), 640u);
  // A new width takes effect only through reinitialisation, which ApplyParams flags.
  engine->SetParam("ScreenWidth", Value(800));
  engine->ApplyParams();
  EXPECT_TRUE(engine->IsReinitNeeded());
}

// Hiding at a count of 0 keeps it at 0, and the platform is told only when visibility flips: once
// for the first hide and once for the first show, but not for the second show, which only raises
// the count to 2.
TEST_F(EngineTest, CursorShowCount) {
  Start();
  engine->HideSystemCursor();
  EXPECT_EQ(engine->CursorShowCount(), 0);
  EXPECT_FALSE(engine->SystemCursorVisible());
  engine->HideSystemCursor();
  EXPECT_EQ(engine->CursorShowCount(), 0);
  engine->ShowSystemCursor();
  engine->ShowSystemCursor();
  EXPECT_EQ(engine->CursorShowCount(), 2);
  EXPECT_EQ(platform.cursorVisibleCalls, (std::vector<bool>{false, true}));
}

TEST_F(EngineTest, StatisticsLine) {
  // The durations are given in milliseconds and printed as whole seconds, 95000 becoming 95; the
  // system field names the platform the tests run on.
  std::string line = TEngine::FormatStatisticsLine(95000, 90000, 5000, 1920, 1080);
  EXPECT_EQ(line.rfind("duration=95;updateduration=90;frames=5000;system=linux", 0), 0u);
  EXPECT_NE(line.find(";desktop_width=1920;desktop_height=1080"), std::string::npos);
}

TEST_F(EngineTest, MouseMessagesReachTheGameInGameCoordinates) {
  Start();
  Game()->consumeInput = true;
  // MakeMouseLParam packs 300,200 into lParam; the game must receive that point unchanged together
  // with the button flags, and a consumed click returns 0.
  Message click{WM_LBUTTONDOWN, MK_LBUTTON, MakeMouseLParam(300, 200), 0};
  EXPECT_EQ(engine->WindowProc(click), 0);
  ASSERT_EQ(Game()->mouse.size(), 1u);
  EXPECT_EQ(Game()->mouse[0].point.x, 300);
  EXPECT_EQ(Game()->mouse[0].point.y, 200);
  EXPECT_EQ(Game()->mouse[0].flags, MK_LBUTTON);
}

}  // namespace
}  // namespace kalio
