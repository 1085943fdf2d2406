// A real engine on the recording platform running the game object from a
// small game definition written into a temporary application folder, with a
// temporary preferences folder and the options store, and the trace log
// collected.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/engine_fixture.h"
#include "engine/engine_settings.h"
#include "engine/global_options.h"
#include "engine/sound_manager.h"
#include "framework/log_capture.h"
#include "platform/os.h"
#include "platform/trace_log.h"
#include "shell/game.h"

namespace kalio::testing_support {

// A button of the given size at (x, y) with its three images.
inline std::string ButtonXml(const std::string& name, int x, int y, const std::string& extra = "",
                             bool visible = true) {
  return R"(<widget type="ButtonControl" name=")" + name + R"(" visible=")" + (visible ? "yes" : "no") +
         R"(" mousestop="yes" enabled="yes"
      anchor_left=")" +
         std::to_string(x) + R"(" anchor_top=")" + std::to_string(y) + R"(" width="40" height="20" )" +
         extra + R"(><widgets>
      <widget type="rect_widget" name="image_normal" width="40" height="20"/>
      <widget type="rect_widget" name="image_selected" width="40" height="20"/>
      <widget type="rect_widget" name="image_disabled" width="40" height="20"/></widgets></widget>)";
}

// A screen definition: a background of w x h at (x, y) and the widgets.
inline std::string ScreenXml(const std::string& type, const std::string& name, const std::string& widgets,
                             int x = 0, int y = 0, int w = 640, int h = 480, const std::string& attrs = "") {
  return R"(<gamescreen type=")" + type + R"(" name=")" + name + R"(" )" + attrs + R"(><window left=")" +
         std::to_string(x) + R"(" top=")" + std::to_string(y) + R"("><widgets>
      <widget type="rect_widget" name="background" visible="yes" width=")" +
         std::to_string(w) + R"(" height=")" + std::to_string(h) + R"("/>)" + widgets +
         "</widgets></window></gamescreen>";
}

// extra: more children of the game element ("cursors", "custom_settings").
inline std::string GameXml(const std::string& screens,
                           const std::string& attrs = R"(splashlogosgs="" splashgs="")",
                           const std::string& params = "", const std::string& extra = "") {
  return R"(<game name="g" type="Game" )" + attrs + "><params>" + params + "</params>" + extra +
         "<gamescreens>" + screens + "</gamescreens></game>";
}

class GameStand {
 public:
  // soundManager: one to stand in for the engine's own (which plays on no
  // device here).
  explicit GameStand(const std::string& gameXml, Ref<ISoundManager> soundManager = nullptr) : app_(gameXml) {
    Environment() = EngineEnvironment();
    Environment().gameDataKey.clear();
    Environment().preferencesOverride = prefs_.Path();
    os::SetApplicationFolder(app_.Path());
    tracelog::SetFile("");
    CreateGlobalOptions();
    EngineDeps deps;
    deps.platform = &platform;
    deps.soundManager = std::move(soundManager);
    engine = MakeRef<TEngine>(deps);
  }
  ~GameStand() {
    if (engine) engine->Done();
    engine.reset();
    DestroyGlobalOptions();
    Environment() = EngineEnvironment();
  }

  // Init, then the first frame (which builds the display and runs the
  // game's first update).
  void Start() {
    ASSERT_TRUE(engine->Init(kGameDefinitionFile));
    engine->SetActive(true);
    engine->ApplyParams();
    Frame();
  }
  void Frame(uint32_t ms = 8) {
    platform.now += ms;
    engine->Tick();
  }
  TGame* Game() const { return dynamic_cast<TGame*>(engine->GetGame().get()); }
  std::string Top() const { return Game()->GetTopScreenName(); }
  TGameScreen* Screen(const std::string& name) const {
    return dynamic_cast<TGameScreen*>(Game()->GetScreens()->Get(Value(name)).get());
  }
  // Lets the input gate of the top screen pass.
  void PassGate() { Game()->Update(TGameScreen::kInputGateMs); }
  // A left click at (x, y) straight to the game; whether it was handled.
  bool Click(int x, int y) {
    bool down = Game()->MouseEvent(kMsgLButtonDown, TPoint{x, y}, 1);
    bool up = Game()->MouseEvent(kMsgLButtonUp, TPoint{x, y}, 0);
    return down || up;
  }
  bool AltChar(char c) {
    return Game()->KeyEvent(platform::WM_CHAR, static_cast<uint8_t>(c), platform::kAltContextFlag);
  }
  size_t LogCount(const std::string& line) const {
    return static_cast<size_t>(std::count(log.messages.begin(), log.messages.end(), line));
  }
  const std::string& AppPath() const { return app_.Path(); }
  const std::string& PrefsPath() const { return prefs_.Path(); }

  LogCapture log;
  testing::RecordingPlatform platform;
  Ref<TEngine> engine;

 private:
  testing::TempAppFolder app_;
  testing::TempAppFolder prefs_;
};

}  // namespace kalio::testing_support
