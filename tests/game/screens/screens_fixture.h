// The screens around a day on a real game: the main screen with a few level
// references and hints, the map, the level screen (its board has no level
// files, so a start only logs that the level cannot be played), and plain
// screens for every screen they open.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "framework/log_capture.h"
#include "game/screens/kalio_game_screen_game.h"
#include "game/screens/kalio_game_screen_map.h"
#include "platform/messages.h"
#include "shell/screen_fixture.h"
#include "shell/user_profile.h"

namespace kalio::screens_testing {

inline std::string Param(const std::string& name, const std::string& value) {
  return R"(<param name=")" + name + R"(" value=")" + value + R"("/>)";
}

inline std::string LevelRef(int number, const std::map<std::string, std::string>& params) {
  std::string text = R"(<level name=")" + std::to_string(number) + R"("><properties>)" +
                     Param("filename", "data\\levels\\level" + std::to_string(number) + ".xml") +
                     Param("DisplayName", "Day " + std::to_string(number));
  for (const auto& [name, value] : params) text += Param(name, value);
  return text + "</properties></level>";
}

inline std::string PlainScreen(const std::string& name) {
  return R"(<gamescreen type="GameScreen" name=")" + name + R"("><window/></gamescreen>)";
}

inline std::string Rect(const std::string& name, int left, int top, int width, int height,
                        const std::string& extra = "") {
  return R"(<widget type="rect_widget" name=")" + name + R"(" visible="yes" anchor_left=")" +
         std::to_string(left) + R"(" anchor_top=")" + std::to_string(top) + R"(" width=")" +
         std::to_string(width) + R"(" height=")" + std::to_string(height) + R"(" )" + extra + "/>";
}

// A day on the map as the game draws it: a look per level state (children
// s0 to s3 of its states widget "look"), which the "state" the map gives
// the day reaches through the day's alias.
inline std::string Day(int level, int left) {
  const std::string n = std::to_string(level);
  std::string looks;
  for (int s = 0; s < 4; ++s) looks += Rect("s" + std::to_string(s), 0, 0, 40, 40);
  return R"(<widget type="group_widget" name="button_level)" + n + R"(" visible="yes" anchor_left=")" +
         std::to_string(left) + R"(" anchor_top="400" width="40" height="40" extraparams="\level=)" + n +
         R"(" aliases="\state=look/state"><widgets><widget type="states_widget" name="look" visible="yes" state="3"><widgets>)" +
         looks + "</widgets></widget></widgets></widget>";
}

// Levels: 1 with expert money 1000; 2 a normal day; 3 a bonus day; 4 a
// hidden-object day; 5 with story event 4 (the bath), 6 with story event
// 5; 72 the last. Every level but 8 shows the map before it. The plain
// screens named in omit are left out.
inline std::string Screens(const std::set<std::string>& omit = {}) {
  std::string levels = LevelRef(1, {{"expert_money", "1000"}, {"show_map", "yes"}}) +
                       LevelRef(2, {{"expert_money", "500"}, {"show_map", "yes"}}) +
                       LevelRef(3, {{"level_type", "bonus"}, {"show_map", "yes"}}) +
                       LevelRef(4, {{"GS_Name", "GS_GameHiddenObjects"}, {"show_map", "yes"}}) +
                       LevelRef(5, {{"history_event", "4"}, {"show_map", "yes"}}) +
                       LevelRef(6, {{"history_event", "5"}, {"show_map", "yes"}}) +
                       LevelRef(7, {{"history_event", "0"}, {"show_map", "yes"}}) + LevelRef(8, {}) +
                       LevelRef(72, {{"show_map", "yes"}});
  std::string hints = R"(<hints>
      <hint name="hint_once"><properties>)" +
                      Param("show_always", "no") + Param("state", "2") + R"(</properties></hint>
      <hint name="hint_always"><properties>)" +
                      Param("state", "1") + R"(</properties></hint>
      <hint name="hint_late"><properties>)" +
                      Param("state", "1") + Param("level_min", "10") + R"(</properties></hint>
      <hint name="hint_nostate"/></hints>)";
  std::string screens =
      R"(<gamescreen type="KalioGameScreenMain" name="GS_Main"><window/><levels>)" + levels + "</levels>" +
      hints + R"(</gamescreen>
    <gamescreen type="KalioGameScreenMap" name="GS_Map"><window><widgets>
      <widget type="group_widget" name="map" visible="yes" width="1364" height="768"
          extraparams="\MaxShiftLeft=170"><widgets>
        <widget type="rect_widget" name="PS_current_level" visible="no" width="60" height="60"/>
        <widget type="group_widget" name="levels" visible="yes"><widgets>)" +
      Day(1, 100) + Day(2, 300) + Day(3, 500) + R"(</widgets></widget>)" + Rect("personage", 0, 0, 40, 60) +
      R"(</widgets></widget>)" + testing_support::ButtonXml("button_left", 0) +
      testing_support::ButtonXml("button_right", 1000) + testing_support::ButtonXml("button_start", 500) +
      R"(</widgets></window></gamescreen>
    <gamescreen type="KalioGameScreenGame" name="GS_Game"><window><widgets>
      <widget type="rect_widget" name="hints" visible="no" width="200" height="100" extraparams="\state=-1"/>
      <widget type="GameBoardControlGame" name="gameboard" visible="yes" enabled="yes" mousestop="yes"
          width="1024" height="768" process_mouse_type="self_by_pos"/>
    </widgets></window></gamescreen>
    <gamescreen type="TestOpenerScreen" name="GS_GameHiddenObjects"><window/></gamescreen>
    <gamescreen type="TestOpenerScreen" name="GS_Below"><window/></gamescreen>
    <gamescreen type="KalioGameScreenMapNewSalon" name="GS_NewSalon"><window><widgets>
      <widget type="group_widget" name="salons" visible="yes"><widgets>)" +
      Rect("spa", 0, 0, 10, 10) + Rect("boutique", 0, 0, 10, 10) + Rect("atelier", 0, 0, 10, 10) +
      R"(</widgets></widget></widgets></window></gamescreen>)";
  for (const char* name :
       {"GS_Replay",        "GS_ReplayUpdate", "GS_MyHall",      "GS_Skills",       "GS_ComicsIntro",
        "GS_FinalHistory",  "GS_SelectLevel",  "GS_HighScores",  "GS_Shop",         "GS_Statistics",
        "GS_LevelFailed",   "GS_LevelInfo",    "GS_UserCustoms", "GS_HistoryEvent", "GS_MiniMenu",
        "GS_QueryMainMenu", "GS_Options",      "GS_Tutorial",    "GS_ComicsFinal",  "GS_TutorialComplete",
        "GS_NewUser"})
    if (!omit.count(name)) screens += PlainScreen(name);
  return screens;
}

class ScreensTest : public testing_support::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    StartGame(Screens(OmittedScreens()) + ExtraScreens(),
              Param("ShowHints", "yes") + Param("ScreenWidth", "1024"));
    Profiles()->GetOrCreate("Ann");
    Profiles()->SetCurrent("Ann");
    // A player past the first story and the hall's introduction.
    SetProfile("showing_comics_intro", "yes");
    SetProfile("ShowingMyHall", "yes");
    SetProfile("showing_tutorial", "yes");
    // The first update loads the windows and shows the main screen; the
    // screens under test open over a recorder.
    game_->Update(0);
    ASSERT_TRUE(Show("GS_Below"));
  }

  virtual std::string ExtraScreens() { return ""; }
  virtual std::set<std::string> OmittedScreens() { return {}; }
  TUserProfileCollection* Profiles() { return game_->GetUserProfiles(); }
  IParamCollection* ProfileParams() { return Profiles()->GetCurrent()->GetParams(); }
  void SetProfile(const std::string& name, const Value& value) { ProfileParams()->SetParam(name, value); }
  int ProfileInt(const std::string& name) {
    return static_cast<int>(ProfileParams()->GetParamValue(name, Value(0)).AsInt(0));
  }
  // The players as the next run of the game reads them.
  void Reload() {
    Profiles()->Clear();
    Profiles()->LoadUserProfiles(engine_.get());
    ASSERT_TRUE(Profiles()->GetCurrent());
  }
  void Frames(int count, int ms = 20) {
    for (int i = 0; i < count; ++i) {
      game_->Update(ms);
      game_->PostUpdate();
    }
  }
  testing_support::TOpenerScreen* Below() { return Screen<testing_support::TOpenerScreen>("GS_Below"); }
  TKalioGameScreenMap* Map() { return Screen<TKalioGameScreenMap>("GS_Map"); }
  TKalioGameScreenGame* Level() { return Screen<TKalioGameScreenGame>("GS_Game"); }
  // How many times the level screen's board was asked to start level n (it
  // finds no level file).
  static int Starts(const testing_support::LogCapture& log, int level) {
    int n = 0;
    for (const std::string& line : log.messages)
      n += line.find("LoadLevelDef: file=[data\\levels\\level" + std::to_string(level) + ".xml]") !=
           std::string::npos;
    return n;
  }
  // The names of the screens on the stack, bottom first.
  std::vector<std::string> Stack() {
    std::vector<std::string> names;
    for (const auto& screen : game_->ShownScreens()) names.push_back(screen->GetName());
    return names;
  }
};

}  // namespace kalio::screens_testing
