// A real game object on a fake engine whose folders are temporary ones, with
// the options store and the language table in place, for testing screens
// through the screen stack. Screens come from a definition text; an opener
// screen ("GS_Opener") records what the screens above it close with.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine_settings.h"
#include "engine/global_options.h"
#include "framework/class_registry.h"
#include "framework/multi_languages.h"
#include "player_store_fixture.h"
#include "shell/game.h"
#include "widgets/resource_fixture.h"

namespace kalio::testing_support {

// Records every child close as "name:param=value,..." (no params: "name:-").
class TOpenerScreen : public TGameScreen {
 public:
  void OnChildClosed(const std::string& name, const IParamCollection* params) override {
    TGameScreen::OnChildClosed(name, params);
    std::string text = name + ":";
    if (!params) text += "-";
    for (int i = 0; params && i < params->Count(); ++i) {
      Ref<IParam> p = params->ParamAt(i);
      text += (i ? "," : "") + p->GetName() + "=" + p->GetValue().AsString();
    }
    closed.push_back(text);
  }
  std::vector<std::string> closed;
};

class ScreenTest : public PlayerStoreTest {
 protected:
  void SetUp() override {
    PlayerStoreTest::SetUp();
    if (!TClassesRegistry::Instance().Find("TestOpenerScreen"))
      RegisterObjectClass<TOpenerScreen>("TestOpenerScreen");
    Environment().preferencesOverride = engine_->prefs;
    CreateGlobalOptions();
    CreateMultiLanguages();
    std::u16string chars;
    for (char16_t c = 0x20; c < 0x7F; ++c) chars += c;
    engine_->resources["font"] = Ref<IResource>(MakeFont("font", chars).get());
  }
  void TearDown() override {
    if (game_) game_->Done();
    game_.reset();
    DestroyMultiLanguages();
    DestroyGlobalOptions();
    Environment() = EngineEnvironment();
    PlayerStoreTest::TearDown();
  }

  // Loads and starts a game with these parameters ("params" children) and
  // screens ("gamescreen" elements), then shows the opener. extra: more
  // children of the game element ("resourcefiles").
  void StartGame(const std::string& screens, const std::string& params = "", const std::string& extra = "") {
    Ref<IHierStorage> node = CreateStorageFromUTF8(R"(<game type="Game"><params>)" + params + "</params>" +
                                                   extra + R"(<gamescreens>
        <gamescreen type="TestOpenerScreen" name="GS_Opener"><window/></gamescreen>)" +
                                                   screens + "</gamescreens></game>");
    ASSERT_TRUE(node);
    Ref<TAbstractObject> object = CreateObjectFromNode(node.get());
    game_ = Ref<TGame>(dynamic_cast<TGame*>(object.get()));
    ASSERT_TRUE(game_);
    game_->Init(engine_.get());
    ASSERT_TRUE(game_->ShowScreen("GS_Opener", nullptr));
  }

  template <class T = TGameScreen>
  T* Screen(const std::string& name) {
    return dynamic_cast<T*>(game_->GetScreens()->Get(Value(name)).get());
  }
  Ref<IWidget> Widget(const std::string& screen, const std::string& path) {
    return Screen(screen)->FindWidget(path);
  }
  TOpenerScreen* Opener() { return Screen<TOpenerScreen>("GS_Opener"); }
  std::string Top() { return game_->GetTopScreenName(); }
  bool Show(const std::string& name, const std::string& params = "") {
    return game_->ShowScreen(name, params.empty() ? nullptr : ParamsFromString(params).get());
  }
  // A left click at the middle of a control (the windows sit at 0, 0).
  static void Click(const Ref<IWidget>& control) {
    ASSERT_TRUE(control);
    const TRect r = control->GetRect();
    const TPoint middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    control->HandleMouse(kMsgLButtonDown, middle, 0);
    control->HandleMouse(kMsgLButtonUp, middle, 0);
  }
  void Key(uint32_t message, uint64_t key) { game_->KeyEvent(message, key, 0); }

  Ref<TGame> game_;
};

// Definition snippets of the controls the screens use.
inline std::string ButtonXml(const std::string& name, int left) {
  return R"(<widget type="ButtonControl" name=")" + name + R"(" visible="yes" mousestop="yes" enabled="yes"
      anchor_left=")" +
         std::to_string(left) + R"(" anchor_top="100" width="20" height="10"/>)";
}
inline std::string QueryXml(const std::string& name) {
  return R"(<gamescreen type="GameScreenQueryDialog" name=")" + name + R"("><window><widgets>)" +
         ButtonXml("button_yes", 0) + ButtonXml("button_no", 30) + "</widgets></window></gamescreen>";
}

}  // namespace kalio::testing_support
