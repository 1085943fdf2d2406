// The application-folder checker against a small application written into a
// temporary folder: the clean folder reports nothing, and each broken variant
// reports its one fault.
#include "check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "check_fixture.h"
#include "framework/cipher.h"
#include "framework/class_registry.h"
#include "framework/persist_object.h"
#include "framework/zip_writer.h"
#include "shell/game_screen.h"
#include "widgets/control_widget.h"

namespace kalio::datacheck {
namespace {

using testing_support::App;
using testing_support::CheckTest;
using testing_support::Joined;
using testing_support::kPng;

// The script expects GS_Main, clicks the panel's button, whose action shows GS_Options, and then
// expects GS_Options. Every step must hold for the run to be clean.
TEST_F(CheckTest, CleanApplicationReportsNothing) {
  App app;
  app.script = "expect-screen GS_Main\nclickwidget window:/panel/button_play\nexpect-screen GS_Options\n";
  EXPECT_EQ(Joined(Run(app)), "");
}

// The loose bg.png is replaced by an entry "bg.png" in data/gfx.rpk. The resources still name
// data\gfx\bg.png, and no finding is expected, so the pack's entry serves for that path.
TEST_F(CheckTest, PacksAreReadLikeFolders) {
  App app;
  ZipWriter zip;
  zip.Add("bg.png", kPng);
  app.files.erase("data/gfx/bg.png");
  app.files["data/gfx.rpk"] = zip.Finish();
  EXPECT_EQ(Joined(Run(app)), "");

  // The same content under "BG.png". Run clears the folder first, so only this pack is present.
  ZipWriter wrongCase;
  wrongCase.Add("BG.png", kPng);
  app.files["data/gfx.rpk"] = wrongCase.Finish();
  const std::vector<std::string> lines = Run(app);
  // The bg and font resources both reference the file, so each yields one finding. Only the first
  // line's text is checked.
  ASSERT_EQ(lines.size(), 2u) << Joined(lines);  // both resources use the file
  EXPECT_NE(lines[0].find("differs in letter case from 'data\\gfx.rpk:BG.png'"), std::string::npos)
      << lines[0];
}

TEST_F(CheckTest, EachFaultIsReportedOnce) {
  struct Case {
    const char* what;
    std::function<void(App&)> breakIt;
    std::string expected;  // the whole finding line, or its start when it ends in ": "
  };
  // Findings in the game file read "data\\ini\\Kalio.ini: " followed by these element paths.
  const std::string screen = "game[kalio]/gamescreens/gamescreen[GS_Main]/window";
  const std::string widgets = screen + "/widgets";
  const std::vector<Case> cases = {
      {"bad XML", [](App& a) { a.EditGame("</gamescreens>", "</gamescreen>"); },
       "data\\ini\\Kalio.ini: : XML error: "},
      {"missing custom-settings file",
       [](App& a) {
         // Inserts a custom setting before <resourcefiles>, naming a file that the App never
         // writes.
         a.EditGame(
             "<resourcefiles>",
             R"(<custom_settings><custom_setting name="c" filename="data\ini\custom.xml"/></custom_settings>)"
             "<resourcefiles>");
       },
       "data\\ini\\Kalio.ini: game[kalio]/custom_settings/custom_setting[c]: file 'data\\ini\\custom.xml' "
       "not found"},
      {"wrong key", [](App& a) { a.keys["data/ini/Kalio.ini"] = "another key"; },
       "data\\ini\\Kalio.ini: : does not decrypt to XML with the game data key"},
      {"file in another letter case",
       [](App& a) {
         // Only the folder's letter case changes. The finding names both the written path and the
         // one that exists.
         a.Edit("data/ini/menu_res.xml", R"(name="bg" type="ImageResource" file="data\gfx\bg.png")",
                R"(name="bg" type="ImageResource" file="data\GFX\bg.png")");
       },
       "data\\ini\\menu_res.xml: resources/content/resource[bg]: file 'data\\GFX\\bg.png' differs in letter "
       "case "
       "from 'data\\gfx\\bg.png'"},
      {"image that does not decode",
       [](App& a) {
         // The first 40 bytes of the PNG form a file that exists but is cut short, so the
         // decoder's own message follows the fixed prefix.
         a.files["data/gfx/broken.png"] = kPng.substr(0, 40);
         a.Edit("data/ini/menu_res.xml", R"(file="data\gfx\bg.png" format="png"/>)",
                R"(file="data\gfx\broken.png" format="png"/>)");
       },
       "data\\ini\\menu_res.xml: resources/content/resource[bg]: file 'data\\gfx\\broken.png' does not "
       "decode as PNG: "},
      {"unknown resource",
       [](App& a) {
         // Changes only the resource named by the background widget. The template and button image
         // still use "bg", so there is exactly one finding.
         a.EditGame(R"("background" type="image_widget" resourcename="bg")",
                    R"("background" type="image_widget" resourcename="bgx")");
       },
       "data\\ini\\Kalio.ini: " + widgets + "/widget[background]: resource 'bgx' is not defined"},
      {"unknown screen in an action", [](App& a) { a.EditGame("\"GS_Options\">", "\"GS_Nowhere\">"); },
       "data\\ini\\Kalio.ini: " + widgets +
           "/widget[panel]/widgets/widget[button_play]: screen 'GS_Nowhere' named "
           "by the button's action does not exist"},
      {"unknown template", [](App& a) { a.EditGame(R"(name="Butterfly")", R"(name="Moth")"); },
       "data\\ini\\Kalio.ini: " + widgets + "/widget[butterflies]: template 'Butterfly' not found"},
      {"unknown type",
       [](App& a) {
         // The unknown type is reported on the widget element, under the game file's path.
         a.EditGame(R"("background" type="image_widget")", R"("background" type="imaje_widget")");
       },
       "data\\ini\\Kalio.ini: " + widgets + "/widget[background]: unknown type 'imaje_widget'"},
      {"unknown function type",
       [](App& a) {
         // A misspelt type on the function_widget is reported with the element's bracketed name
         // [route].
         a.EditGame(R"(type="path_composite" name="route")", R"(type="path_compost" name="route")");
       },
       "data\\ini\\Kalio.ini: " + widgets +
           "/widget[mover]/function_widget[route]: unknown function type "
           "'path_compost'"},
      {"not a function",
       [](App& a) { a.EditGame(R"(type="path_segment" name="leg")", R"(type="rect_widget" name="leg")"); },
       "data\\ini\\Kalio.ini: " + widgets +
           "/widget[mover]/function_widget[route]/functions/function[leg]: type 'rect_widget' is not a "
           "function type"},
      {"expression that does not parse",
       [](App& a) { a.EditGame(R"(expression="a := a * 2")", R"(expression="a := b * 2")"); },
       "data\\ini\\Kalio.ini: " + widgets +
           "/widget[mover]/function_widget[route]/functions/function[fade]: expression does not parse: "
           "unknown "
           "name 'b' at 6"},
      {"path with no segments",
       [](App& a) {
         // Removing both path functions leaves only the function_eval, and the path is still
         // reported as having no segments.
         a.EditGame(R"(<function type="path_segment" name="leg"/><function type="path_arc" name="turn"/>)",
                    "");
       },
       "data\\ini\\Kalio.ini: " + widgets +
           "/widget[mover]/function_widget[route]: path with no segments: its point never moves"},
      {"flash step setting left",
       [](App& a) { a.EditGame(R"(properties="anchor_left")", R"(properties="left")"); },
       "data\\ini\\Kalio.ini: " + widgets +
           "/widget[intro]: step sets 'left', which widgets only report: it moves 'anchor_left', so write "
           "that"},
      {"flash step with more values than properties",
       [](App& a) { a.EditGame(R"(value="inc:30")", R"(value="inc:30;5")"); },
       "data\\ini\\Kalio.ini: " + widgets +
           "/widget[intro]: 1 name in \"properties\" but 2 in \"value\": the step stays idle"},
      {"flash step waiting for a release it never gets",
       [](App& a) { a.EditGame(R"(duration="waitmouseup")", R"(duration="waitmouseup" mousestop="no")"); },
       "data\\ini\\Kalio.ini: " + widgets +
           "/widget[steps]/widgets/widget[outro]: step waits for a mouse release but is no mouse stop "
           "(mousestop=\"no\"): it never ends"},
      {"leftover mouse-stop step", [](App& a) { a.EditGame(R"(hide_on_end="yes")", ""); },
       "data\\ini\\Kalio.ini: " + widgets +
           "/widget[steps]/widgets/widget[outro]: mouse-stop step that does nothing takes the screen's "
           "clicks "
           "while it runs (left over?)"},
      {"group of a mouse-stop step without mousestop",
       [](App& a) {
         // With the group's mousestop removed, the step itself is fine, but the group holding it
         // is reported.
         a.EditGame(R"("steps" type="group_widget" visible="yes" mousestop="yes")",
                    R"("steps" type="group_widget" visible="yes")");
       },
       "data\\ini\\Kalio.ini: " + widgets +
           "/widget[steps]: group holding the mouse-stop step 'outro' has no mousestop=\"yes\""},
      {"unknown property", [](App& a) { a.EditGame(R"(paused="yes")", R"(paused="yes" colour="red")"); },
       "data\\ini\\Kalio.ini: " + widgets +
           "/widget[butterflies]: property 'colour' is unknown to 'scenario'"},
      {"unknown property inside a template",
       [](App& a) { a.EditGame(R"("%n%" type="image_widget")", R"("%n%" type="image_widget" speed="2")"); },
       "data\\ini\\Kalio.ini: " + screen +
           "/widgetfactories/widgetfactory[Butterfly]/widgetstring/widget[%n%]: property 'speed' is unknown "
           "to "
           "'image_widget'"},
      {"what a loader logs",
       [](App& a) {
         // The symbol's name no longer equals its scancode. The finding quotes the loader's log
         // line for the font resource.
         a.Edit("data/ini/menu_res.xml", R"(name="65" scancode="65")", R"(name="66" scancode="65")");
       },
       "data\\ini\\menu_res.xml: resources/content/resource[font]: loading logs: TSymbol.Load: ScanCode <> "
       "Symbol"},
      {"control not enabled",
       [](App& a) { a.EditGame(R"(mousestop="yes" enabled="yes")", R"(mousestop="yes")"); },
       "data\\ini\\Kalio.ini: " + widgets +
           "/widget[panel]/widgets/widget[button_play]: control without enabled=\"yes\" ignores the player"},
      {"group of a control without mousestop",
       [](App& a) {
         // The button keeps enabled and mousestop, but the group holding it loses mousestop.
         a.EditGame(R"("panel" type="group_widget" visible="yes" mousestop="yes")",
                    R"("panel" type="group_widget" visible="yes")");
       },
       "data\\ini\\Kalio.ini: " + widgets +
           "/widget[panel]: group holding the control 'button_play' has no "
           "mousestop=\"yes\""},
      {"text widget of width 0", [](App& a) { a.EditGame(R"(width="200")", R"(width="0")"); },
       "data\\ini\\Kalio.ini: " + widgets + "/widget[title]: text widget of width 0 shows nothing"},
      {"button image as mouse stop",
       [](App& a) {
         // Only the image inside the button becomes a mouse stop, and the finding is reported on
         // that image's path.
         a.EditGame(R"("image_normal" type="image_widget")",
                    R"("image_normal" mousestop="yes" type="image_widget")");
       },
       "data\\ini\\Kalio.ini: " + widgets +
           "/widget[panel]/widgets/widget[button_play]/widgets/widget[image_normal]: "
           "child of a button is a mouse stop and takes the button's clicks"},
      {"script expects a missing screen", [](App& a) { a.script = "wait 10\nexpect-screen GS_Shop\n"; },
       "SCRIPT: line 2: screen 'GS_Shop' does not exist"},
      {"script clicks a missing widget",
       [](App& a) { a.script = "expect-screen GS_Main\nclickwidget window:/panel/nope\n"; },
       "SCRIPT: line 2: widget 'window:/panel/nope' not found on screen 'GS_Main'"},
  };
  // Each case starts from the untouched App and must yield exactly one line.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    App app;
    c.breakIt(app);
    std::vector<std::string> lines = Run(app);
    ASSERT_EQ(lines.size(), 1u) << Joined(lines);
    std::string expected = c.expected;
    // rfind(…, 0) == 0 tests for a prefix. The leading "SCRIPT" is swapped for the full run.script
    // path, which contains the per-test folder.
    if (expected.rfind("SCRIPT", 0) == 0) expected.replace(0, 6, (dir_ / "run.script").string());
    // Parser and decoder messages vary; the line up to them is fixed.
    if (expected.ends_with(": "))
      EXPECT_EQ(lines[0].substr(0, expected.size()), expected);
    else
      EXPECT_EQ(lines[0], expected);
  }
}

// What a type's registration declares it asks for is what the checker
// demands of the data: nothing is known about a type apart from it.
class TFactsScreen : public TGameScreen {};
// A control widget registered below as display-only.
class TFactsDisplay : public TControlWidget {};

// The static flag keeps a second call in the same process from registering the names again.
void RegisterFactsTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  // The registration lists a template, a required screen and an optional screen for
  // TestFactsScreen. The test expects the checker to demand the template and GS_Options, and to
  // accept GS_Someday being absent.
  RegisterObjectClass<TFactsScreen>(
      "TestFactsScreen",
      {.templates = {"facts_template"}, .screens = {"GS_Options"}, .optionalScreens = {"GS_Someday"}});
  // Being display-only, the "score" widget passes without enabled or mousestop.
  RegisterObjectClass<TFactsDisplay>("TestFactsDisplay", {.displayOnly = true});
}

TEST_F(CheckTest, RegisteredFactsAreWhatTheCheckerDemands) {
  RegisterFactsTypes();
  App app;
  // GS_Main takes the registered type, so its registration facts now apply to the main screen.
  app.EditGame(R"(<gamescreen name="GS_Main" type="GameScreen">)",
               R"(<gamescreen name="GS_Main" type="TestFactsScreen">)");
  // A display-only control needs neither enabled nor mousestop.
  app.EditGame(R"(<widget name="background")",
               R"(<widget name="score" type="TestFactsDisplay"/><widget name="background")");
  // Adds the facts_template factory ahead of Butterfly, so the template the registration names
  // exists.
  app.EditGame(R"(<widgetfactory name="Butterfly" type="WidgetFactory">)",
               R"(<widgetfactory name="facts_template" type="WidgetFactory"><widgetstring>)"
               R"(<widget name="x" type="image_widget" resourcename="bg"/></widgetstring></widgetfactory>)"
               R"(<widgetfactory name="Butterfly" type="WidgetFactory">)");
  // The optional screen may be missing; the required one and the template
  // are there.
  EXPECT_EQ(Joined(Run(app)), "");

  // Renames the template so it is not found.
  app.EditGame(R"(name="facts_template")", R"(name="other_template")");
  // Renames GS_Options to GS_Other.
  app.EditGame(R"(<gamescreen name="GS_Options" type="GameScreen">)",
               R"(<gamescreen name="GS_Other" type="GameScreen">)");
  // The button's action is moved to GS_Other as well, so the only findings are the two that come
  // from the registration.
  app.EditGame("gamescreenname=\"GS_Options\"", "gamescreenname=\"GS_Other\"");
  // The template finding comes first and the screen finding second, each on its own element path.
  EXPECT_EQ(Joined(Run(app)),
            "data\\ini\\Kalio.ini: game[kalio]/gamescreens/gamescreen[GS_Main]/window: template "
            "'facts_template' not found\n"
            "data\\ini\\Kalio.ini: game[kalio]/gamescreens: screen 'GS_Options' named by a screen of type "
            "'TestFactsScreen' does not exist\n");
}

// A resource file that does not load costs the game every resource in it:
// the finding says what the game logs. The resources it would have defined
// are then reported where they are used.
TEST_F(CheckTest, AResourceFileThatDoesNotLoadIsReportedWithTheGamesLogLine) {
  // Every first finding must end with this text: the log line the game writes, and the note that
  // none of the file's resources are defined.
  const std::string logs =
      "; the game logs \" TEngine.LoadResources: Error file data = data\\ini\\menu_res.xml\" and defines "
      "none "
      "of its resources";
  struct Case {
    const char* what;
    std::function<void(App&)> breakIt;
    std::string start;  // the finding up to the reason's own text
  };
  // Four ways for menu_res.xml not to load: absent, encrypted with another key, left plain, or not
  // well-formed.
  const std::vector<Case> cases = {
      {"missing", [](App& a) { a.files.erase("data/ini/menu_res.xml"); },
       "data\\ini\\Kalio.ini: game[kalio]/resourcefiles/resourcefile[menu]: file 'data\\ini\\menu_res.xml' "
       "not "
       "found"},
      {"another key", [](App& a) { a.keys["data/ini/menu_res.xml"] = "another key"; },
       "data\\ini\\menu_res.xml: : does not decrypt to XML with the game data key"},
      {"plain", [](App& a) { a.keys.erase("data/ini/menu_res.xml"); },
       "data\\ini\\menu_res.xml: : is plain XML; the game reads it as cipher text with the game data key"},
      {"not XML", [](App& a) { a.Edit("data/ini/menu_res.xml", "</content>", ""); },
       "data\\ini\\menu_res.xml: : XML error: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    App app;
    c.breakIt(app);
    const std::vector<std::string> lines = Run(app);
    // At least the file's own finding is expected. Any further lines must each report a use of an
    // undefined resource.
    ASSERT_FALSE(lines.empty());
    // The reason's own text varies, as with an XML error, so only the start is compared.
    EXPECT_EQ(lines[0].substr(0, c.start.size()), c.start);
    EXPECT_TRUE(lines[0].ends_with(logs)) << lines[0];
    for (size_t i = 1; i < lines.size(); ++i)
      EXPECT_NE(lines[i].find(": resource '"), std::string::npos) << lines[i];
  }
}

TEST_F(CheckTest, ExtraParamsDeclareProperties) {
  App app;
  // extraparams declares colour, so colour="red" no longer counts as an unknown property, unlike
  // in the "unknown property" case.
  app.EditGame(R"(paused="yes")", R"(paused="yes" colour="red" extraparams="colour=blue")");
  EXPECT_EQ(Joined(Run(app)), "");
}

}  // namespace
}  // namespace kalio::datacheck
