// The checker on the level data of a screen: level files, the salons they
// name, and the salons' path graphs. The game's own classes are not linked
// here: a stand-in level definition and a stand-in screen that takes its
// collections whole play their parts.
#include "check_levels.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "check_fixture.h"
#include "framework/class_registry.h"
#include "framework/params.h"
#include "shell/game_screen.h"

namespace kalio::datacheck {
namespace {

using testing_support::App;
using testing_support::CheckTest;
using testing_support::Joined;
using testing_support::kKey;

// Saved as "level", as the game's level definitions are.
class TStandInLevel : public TParamsPropertyObject {
 public:
  // The tag is set after the base Create, so "level" is the value that stays in place.
  void Create() override {
    TParamsPropertyObject::Create();
    storageTag_ = "level";
  }
};

// Reads its collections as a whole.
class TStandInLevelsScreen : public TGameScreen {
 protected:
  // After the base load, each of the "levels" and "salons" children is read whole through GetXml.
  // A child that is absent is skipped.
  void DoLoad(IHierStorage* node) override {
    TGameScreen::DoLoad(node);
    for (const char* name : {"levels", "salons"})
      if (Ref<IHierStorage> child = node->GetChild(name, 0)) child->GetXml();
  }
};

// Each test may call this, but registration happens once per process. Only the first name is
// looked up, so both classes are registered together or not at all.
void RegisterStandIns() {
  if (TClassesRegistry::Instance().Find("cn_KalioLevelDef")) return;
  RegisterObjectClass<TStandInLevel>("cn_KalioLevelDef");
  RegisterObjectClass<TStandInLevelsScreen>("TestLevelsScreen");
}

// A screen that passes cleanly. Level 1 takes salon "1" from its file, and level 2's reference
// names "Two" while the salon is defined as "two". The segments a→b and B→c link all three spots.
// The clean run must report nothing, so salon and spot names have to match across letter case.
const char* kLevelsScreen = R"(<gamescreen name="GS_Levels" type="TestLevelsScreen"><window/>
  <levels><level name="1"><properties><param name="filename" value="data\levels\1.xml"/></properties></level>
    <level name="2"><properties><param name="filename" value="data\levels\2.xml"/>
      <param name="SalonName" value="Two"/></properties></level></levels>
  <salons><salon_def name="1"><client_paths><spots><spot name="a" posx="0" posy="0"/>
      <spot name="b" posx="9" posy="0"/><spot name="c" posx="9" posy="9"/></spots><segments>
      <segment from="a" to="b"/><segment from="B" to="c"/></segments></client_paths></salon_def>
    <salon_def name="two"/></salons></gamescreen>)";

// A level of salon 1; the reference of level 2 names its salon itself.
const char* kLevelFile =
    R"(<level name="day"><properties><param name="SalonName" value="1"/></properties></level>)";

// Inserts the levels screen before </gamescreens> and adds two level files with the same text,
// both encrypted with kKey. The map holds a separate copy for each file, so editing one leaves the
// other alone.
App LevelsApp() {
  App app;
  app.EditGame("</gamescreens>", std::string(kLevelsScreen) + "</gamescreens>");
  for (const char* file : {"data/levels/1.xml", "data/levels/2.xml"}) {
    app.files[file] = kLevelFile;
    app.keys[file] = kKey;
  }
  return app;
}

// Breaks one thing per case and expects exactly that one finding. Removing the B→c segment leaves
// c unreachable from a, and adding c→d names a spot that the graph lacks.
TEST_F(CheckTest, LevelDataFaultsAreReportedOnce) {
  RegisterStandIns();
  // Findings inside the game file start with the file's backslash path and the element path, where
  // a name attribute appears in brackets.
  const std::string screen = "data\\ini\\Kalio.ini: game[kalio]/gamescreens/gamescreen[GS_Levels]";
  const std::string graph = screen + "/salons/salon_def[1]/client_paths";
  struct Case {
    const char* what;
    std::function<void(App&)> breakIt;
    std::string expected;  // the whole finding line, or its start when it ends in ": "
  };
  const std::vector<Case> cases = {
      {"missing level file", [](App& a) { a.files.erase("data/levels/1.xml"); },
       screen + "/levels/level[1]: file 'data\\levels\\1.xml' not found"},
      {"level file with another key", [](App& a) { a.keys["data/levels/1.xml"] = "another key"; },
       "data\\levels\\1.xml: : does not decrypt to XML with the game data key"},
      {"level without a file",
       [](App& a) { a.EditGame(R"(<param name="filename" value="data\levels\1.xml"/>)", ""); },
       screen + "/levels/level[1]: level without \"filename\" has no definition"},
      {"unregistered level type",
       [](App& a) { a.Edit("data/levels/1.xml", "<level ", R"(<level type="cn_NoLevel" )"); },
       "data\\levels\\1.xml: level[day]: unknown type 'cn_NoLevel'"},
      {"not a level definition",
       [](App& a) { a.files["data/levels/1.xml"] = R"(<level type="WidgetFactory" name="day"/>)"; },
       "data\\levels\\1.xml: level[day]: type 'WidgetFactory' is not a level definition; the level does not "
       "start"},
      {"salon the file names does not exist",
       [](App& a) { a.Edit("data/levels/1.xml", R"(value="1")", R"(value="9")"); },
       screen + "/levels/level[1]: salon '9' does not exist; the level does not start"},
      {"salon the reference names does not exist",
       [](App& a) { a.EditGame(R"(value="Two")", R"(value="Three")"); },
       screen + "/levels/level[2]: salon 'Three' does not exist; the level does not start"},
      {"segment to a spot that does not exist",
       [](App& a) {
         // Keeps B→c and adds c→d, so the only new fault is the unknown spot 'd'.
         a.EditGame(R"(<segment from="B" to="c"/>)", R"(<segment from="B" to="c"/><segment from="c"
           to="d"/>)");
       },
       graph + "/segments/segment: segment names spot 'd', which the graph does not have"},
      {"spot nobody can reach", [](App& a) { a.EditGame(R"(<segment from="B" to="c"/>)", ""); },
       graph + ": spots 'c' cannot be reached from 'a' (no route leads there)"},
  };
  // The untouched application must be clean. Otherwise each case's one-line check would also count
  // a finding from the base data.
  EXPECT_EQ(Joined(Run(LevelsApp())), "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a fresh App, so faults do not pile up from case to case.
    App app = LevelsApp();
    c.breakIt(app);
    const std::vector<std::string> lines = Run(app);
    // A wrong count stops the test, and the lines are printed for diagnosis.
    ASSERT_EQ(lines.size(), 1u) << Joined(lines);
    // An expected line ending in ": " is compared as a prefix only. The size check keeps the
    // subtraction from wrapping for strings shorter than 2 characters.
    if (c.expected.size() > 2 && c.expected.substr(c.expected.size() - 2) == ": ")
      EXPECT_EQ(lines[0].substr(0, c.expected.size()), c.expected);
    else
      EXPECT_EQ(lines[0], c.expected);
  }
}

}  // namespace
}  // namespace kalio::datacheck
