// The checker on what the boards of a screen's levels ask for: the station
// and tool templates of the salons' locations and the client service
// animations of the services their stations perform. The game's classes
// are not linked here: stand-ins take the level screen's collections and
// the board's pools whole.
#include "check_board.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "check_fixture.h"
#include "framework/class_registry.h"
#include "framework/params.h"
#include "shell/game_screen.h"
#include "widgets/widget_classes.h"

namespace kalio::datacheck {
namespace {

using testing_support::App;
using testing_support::CheckTest;
using testing_support::Joined;
using testing_support::kKey;

// Saved as "level", as the game's level definitions are.
class TStandInLevelDef : public TParamsPropertyObject {
 public:
  void Create() override {
    TParamsPropertyObject::Create();
    storageTag_ = "level";
  }
};

// Reads its definitions as a whole.
class TStandInDefsScreen : public TGameScreen {
 protected:
  void DoLoad(IHierStorage* node) override {
    TGameScreen::DoLoad(node);
    for (const char* name : {"levels", "salons", "services"})
      if (Ref<IHierStorage> child = node->GetChild(name, 0)) child->GetXml();
  }
};

// A board: a group that reads its pools as a whole.
class TStandInBoard : public TVisualGroupWidget {
 protected:
  void DoLoad(IHierStorage* node) override {
    TVisualGroupWidget::DoLoad(node);
    if (Ref<IHierStorage> pools = node->GetChild("animation_pools", 0)) pools->GetXml();
  }
};

// The level checks' test registers stand-ins of its own under the first two
// names when it runs first, and relies on both being there when it finds
// the level type: whichever set comes first serves both tests.
void RegisterStandIns() {
  TClassesRegistry& registry = TClassesRegistry::Instance();
  if (!registry.Find("cn_KalioLevelDef")) {
    RegisterObjectClass<TStandInLevelDef>("cn_KalioLevelDef");
    RegisterObjectClass<TStandInDefsScreen>("TestLevelsScreen");
  }
  if (registry.Find("TestDefsScreen")) return;
  RegisterObjectClass<TStandInDefsScreen>("TestDefsScreen");
  RegisterObjectClass<TStandInBoard>("TestBoard");
}

std::string Template(const std::string& name) {
  return R"(<widgetfactory name=")" + name + R"(" type="WidgetFactory"><widgetstring><widget name="%name%"
      type="group_widget"/></widgetstring></widgetfactory>)";
}

// Level 1 names its salon in the reference, level 2 in its file. The spa's
// chairs go up to level 2, its coffee machine to level 1; manicure is done
// on chairs, massage on beds the spa does not have.
const std::string kScreens = R"(<gamescreen name="GS_Levels" type="TestDefsScreen"><window/>
  <levels><level name="1"><properties><param name="filename" value="data\levels\1.xml"/>
      <param name="SalonName" value="spa"/></properties></level>
    <level name="2"><properties><param name="filename" value="data\levels\2.xml"/></properties></level></levels>
  <salons><salon_def name="spa"><locations>
      <group name="station_types"><item_type name="chair"><item name="1"><param name="upgrade_level"
          value="2"/></item><item name="2"/></item_type></group>
      <group name="tools"><item_type name="coffee"><item name="1"/></item_type></group>
    </locations></salon_def></salons>
  <services><service name="manicure"><properties><param name="station_type_name" value="chair"/>
      <param name="client_animation_name" value="nails"/></properties></service>
    <service name="massage"><properties><param name="station_type_name" value="bed"/></properties></service>
  </services></gamescreen>
  <gamescreen name="GS_Game" type="GameScreen"><window><widgetfactories>)" +
                             Template("station_chair1") + Template("tool_coffee1") + R"(</widgetfactories>
    <widgets><widget name="gameboard" type="TestBoard" visible="yes"><widgetfactories>)" +
                             Template("station_chair2") + R"(</widgetfactories>
      <animation_pools><animation_pool name="ClientService"><properties><param name="client_type"
          value="no"/><param name="service" value="yes"/></properties><widgetfactories>)" +
                             Template("nails") + Template("lady_nails") +
                             R"(</widgetfactories></animation_pool></animation_pools></widget></widgets>
  </window></gamescreen>)";

App BoardApp() {
  App app;
  app.EditGame("</gamescreens>", kScreens + "</gamescreens>");
  app.files["data/levels/1.xml"] = R"(<level name="one"/>)";
  app.files["data/levels/2.xml"] =
      R"(<level name="two"><properties><param name="SalonName" value="spa"/></properties></level>)";
  for (const char* file : {"data/levels/1.xml", "data/levels/2.xml"}) app.keys[file] = kKey;
  return app;
}

TEST_F(CheckTest, WhatTheBoardsAskForIsReportedOnce) {
  RegisterStandIns();
  const std::string screen = "data\\ini\\Kalio.ini: game[kalio]/gamescreens/gamescreen[GS_Levels]";
  const std::string locations = screen + "/salons/salon_def[spa]/locations";
  const std::string board =
      "data\\ini\\Kalio.ini: game[kalio]/gamescreens/gamescreen[GS_Game]/window/widgets/"
      "widget[gameboard]";
  struct Case {
    const char* what;
    std::function<void(App&)> breakIt;
    std::string expected;  // "" for no finding
  };
  const std::vector<Case> cases = {
      {"a station template of the highest level", [](App& a) { a.EditGame(Template("station_chair2"), ""); },
       locations +
           "/group[station_types]/item_type[chair]/item[1]: template 'station_chair2' for salon 'spa' "
           "not found from the board of level 1"},
      {"a tool template", [](App& a) { a.EditGame(Template("tool_coffee1"), ""); },
       locations +
           "/group[tools]/item_type[coffee]/item[1]: template 'tool_coffee1' for salon 'spa' not found "
           "from the board of level 1"},
      {"the bonus stations' templates too",
       [](App& a) {
         a.EditGame(
             R"(<group name="tools">)",
             R"(<group name="bonus_stations"><item_type name="gift"><item name="1"/></item_type></group>
                       <group name="tools">)");
       },
       locations + "/group[bonus_stations]/item_type[gift]/item[1]: template 'station_gift1' for salon 'spa' "
                   "not found from the board of level 1"},
      {"the service's animation", [](App& a) { a.EditGame(Template("nails"), ""); },
       screen + "/services/service[manicure]: animation pool 'ClientService' has no template 'nails' for the "
                "service on the board of level 1"},
      // With the client type mandatory, only the client types say what is
      // asked for.
      {"no name to fall back on",
       [](App& a) {
         a.EditGame(Template("nails"), "");
         a.EditGame(R"(name="client_type"
          value="no")",
                    R"(name="client_type" value="yes")");
       },
       ""},
      {"no client service pool",
       [](App& a) {
         a.EditGame(R"(<animation_pool name="ClientService">)", R"(<animation_pool name="Icon">)");
       },
       board + ": no animation pool 'ClientService' for the services of salon 'spa' (level 1)"},
      // Level 1 is played elsewhere; level 2 still asks for the spa's
      // stations here.
      {"levels played on another screen",
       [](App& a) {
         a.EditGame(R"(<param name="SalonName" value="spa"/>)",
                    R"(<param name="SalonName" value="spa"/><param name="GS_Name" value="GS_Other"/>)");
         a.EditGame(Template("tool_coffee1"), "");
       },
       locations +
           "/group[tools]/item_type[coffee]/item[1]: template 'tool_coffee1' for salon 'spa' not found "
           "from the board of level 2"},
      {"a level screen without a board", [](App& a) { a.EditGame(R"(name="gameboard")", R"(name="board")"); },
       screen + "/levels/level[1]: screen 'GS_Game' has no widget 'gameboard' to play the level on"},
  };
  EXPECT_EQ(Joined(Run(BoardApp())), "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    App app = BoardApp();
    c.breakIt(app);
    const std::vector<std::string> lines = Run(app);
    if (c.expected.empty()) {
      EXPECT_EQ(Joined(lines), "");
      continue;
    }
    ASSERT_EQ(lines.size(), 1u) << Joined(lines);
    EXPECT_EQ(lines[0], c.expected);
  }
}

}  // namespace
}  // namespace kalio::datacheck
