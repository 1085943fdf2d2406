/*
 * Plays small input scripts through a headless engine and checks what reached the test game. Play
 * parses the text, binds a player to the null platform, and runs its Pump before every engine tick
 * with the current time. It then ticks until the engine reports quit, at most 100000 times. The
 * tests afterwards read the player's failure state and the events the game recorded.
 */
#include "engine/script_player.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/engine.h"
#include "engine/engine_fixture.h"
#include "engine/engine_settings.h"
#include "engine/test_images.h"
#include "platform/null_platform.h"
#include "platform/os.h"
#include "platform/trace_log.h"

namespace kalio {
namespace {

using namespace platform;

class ScriptPlayerTest : public testing::EngineFixture {
 protected:
  // Runs the engine headless with the script until it quits (or a bound).
  std::unique_ptr<TScriptPlayer> Play(const std::string& text) {
    ScriptParseResult parsed = ParseInputScript(text, "test.script");
    EXPECT_TRUE(parsed.ok) << parsed.error;
    auto player = std::make_unique<TScriptPlayer>(parsed.script, &platform);
    player->SetBaseFolder(app.Path());
    EngineDeps deps;
    deps.platform = &platform;
    deps.beforeTick = [&player](TEngine& e, uint32_t now) { player->Pump(e, now); };
    engine = MakeRef<TEngine>(deps);
    // The engine is built after the player so its tick hook can call the player from the first
    // tick on.
    EXPECT_TRUE(engine->Init(kGameDefinitionFile));
    game = dynamic_cast<testing::TTestGame*>(engine->GetGame().get());
    game->consumeInput = true;
    engine->SetActive(true);
    engine->ApplyParams();
    // The bound keeps a script that never quits from hanging the test; the next line then fails.
    for (int i = 0; i < 100000 && !engine->IsQuit(); ++i) engine->Tick();
    EXPECT_TRUE(engine->IsQuit());
    return player;
  }

  NullPlatform platform;
  Ref<TEngine> engine;
  testing::TTestGame* game = nullptr;
};

TEST_F(ScriptPlayerTest, ClicksKeysAndWaitsReachTheGameInGameTime) {
  uint32_t start = platform.TickCount();
  auto player = Play("click 100 50\nwait 1000\nkey Alt+F\n");
  EXPECT_FALSE(player->Failed());
  ASSERT_GE(game->mouse.size(), 3u);
  // Index 1 holds the button press, which keeps the script's coordinates.
  EXPECT_EQ(game->mouse[1].message, WM_LBUTTONDOWN);
  EXPECT_EQ(game->mouse[1].point.x, 100);
  EXPECT_EQ(game->mouse[1].point.y, 50);
  ASSERT_EQ(game->keys.size(), 1u);
  EXPECT_EQ(game->keys[0].lParam, 0x20000000);
  // A 1000 wait advances both the platform clock and the sum of update deltas the game received.
  EXPECT_GE(platform.TickCount() - start, 1000u);
  uint32_t updated = 0;
  for (uint32_t d : game->updates) updated += d;
  EXPECT_GE(updated, 1000u);
}

TEST_F(ScriptPlayerTest, ScreenshotWritesThePictureAsPng) {
  auto player = Play("wait 20\nscreenshot shot.png\n");
  ASSERT_FALSE(player->Failed()) << player->Error();
  DecodedImage image;
  std::string error;
  ASSERT_TRUE(testing::DecodePngFile(app.Path() + "shot.png", image, error)) << error;
  EXPECT_EQ(image.width, 640);
  EXPECT_EQ(image.height, 480);
}

TEST_F(ScriptPlayerTest, AnUnavailableCommandFailsWithFileAndLine) {
  auto player = Play("wait 10\n\nexpect-screen GS_Main\nclick 1 1\n");
  ASSERT_TRUE(player->Failed());
  EXPECT_EQ(player->Error().rfind("test.script:3: ", 0), 0u) << player->Error();
  EXPECT_TRUE(game->mouse.empty());
}

}  // namespace
}  // namespace kalio
