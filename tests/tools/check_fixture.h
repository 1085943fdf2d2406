// A small application written into a temporary folder for the
// application-folder checker: the files as plain texts, encrypted on writing
// where the game expects cipher text, and the checker run over them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "check.h"
#include "framework/cipher.h"

namespace kalio::datacheck::testing_support {

namespace fs = std::filesystem;

// The game data key. The same value is written into startupParams.ini as game_data_key and used by
// Run to encrypt every file listed in App::keys, so the checker can decrypt those files with the
// key it finds in the folder.
inline constexpr const char* kKey = "Fixture-Key-0042";

// A 1x1 transparent PNG.
inline const std::string kPng(
    "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0\x1f\x15\xc4\x89\0\0\0\nIDATx\x9c"
    "c\0\x01\0\0\x05\0\x01\x0d\x0a-\xb4\0\0\0\0IEND\xae\x42`\x82",
    67);

// A game definition that yields no finding as it stands. Each fault case changes it through
// EditGame, so the substrings those cases search for (for example width="200", value="inc:30" or
// "GS_Options">) must stay in it. It names files with backslashes (data\ini\menu_res.xml), while
// App::files keys use forward slashes, and findings quote the backslash form.
inline const char* kGame = R"(<game name="kalio" type="Game" maings="GS_Main">
  <resourcefiles><resourcefile name="menu" filename="data\ini\menu_res.xml" loadmode="synch"/></resourcefiles>
  <gamescreens>
    <gamescreen name="GS_Main" type="GameScreen">
      <window left="0" top="0">
        <widgetfactories>
          <widgetfactory name="Butterfly" type="WidgetFactory">
            <widgetstring><widget name="%n%" type="image_widget" resourcename="bg" visible="yes"/></widgetstring>
          </widgetfactory>
        </widgetfactories>
        <widgets>
          <widget name="background" type="image_widget" resourcename="bg" visible="yes"/>
          <widget name="butterflies" type="scenario" paused="yes"/>
          <widget name="title" type="text_widget" resourcename="font" text="Hello" width="200" height="20"/>
          <widget name="mover" type="rect_widget" visible="yes" width="2" height="2">
            <function_widget type="path_composite" name="route">
              <paramdefs><paramdef name="anchor_left" col="0" static="yes"/></paramdefs>
              <functions><function type="path_segment" name="leg"/><function type="path_arc" name="turn"/>
                <function type="function_eval" name="fade" expression="a := a * 2">
                  <paramdefs><paramdef name="a" col="0" static="yes"/></paramdefs></function></functions>
            </function_widget>
          </widget>
          <widget name="intro" type="flash_scenario" linked_widget_name="mover" duration="500"
                  properties="anchor_left" value="inc:30" next="steps/outro"/>
          <widget name="steps" type="group_widget" visible="yes" mousestop="yes">
            <widgets>
              <widget name="outro" type="flash_scenario" paused="yes" duration="waitmouseup" hide_on_end="yes"
                      widgets_owner="../.." linked_widget_name="mover"/>
            </widgets>
          </widget>
          <widget name="panel" type="group_widget" visible="yes" mousestop="yes">
            <widgets>
              <widget name="button_play" type="ButtonControl" visible="yes" mousestop="yes" enabled="yes"
                      width="40" height="20" actiontype="showgamescreen" gamescreenname="GS_Options">
                <widgets>
                  <widget name="image_normal" type="image_widget" resourcename="bg" visible="yes"/>
                </widgets>
              </widget>
            </widgets>
          </widget>
        </widgets>
      </window>
    </gamescreen>
    <gamescreen name="GS_Options" type="GameScreen"><window left="100" top="50"/></gamescreen>
  </gamescreens>
</game>)";

// Both "bg" and "font" use data\gfx\bg.png, so one fault in that file is reported once per
// resource. The symbol's name and scancode are equal, and one fault case breaks exactly that.
inline const char* kResources = R"(<resources><content>
  <resource name="bg" type="ImageResource" file="data\gfx\bg.png" format="png"/>
  <resource name="font" type="FontResource" file="data\gfx\bg.png" format="png">
    <symbols><symbol name="65" scancode="65" left="0" top="0" width="1" height="1"/></symbols>
  </resource>
</content></resources>)";

// The application as files: plain texts, encrypted on writing where the
// game expects cipher text.
struct App {
  // Maps a path relative to the temporary folder to the file's plain content. Run creates each
  // parent folder and writes each entry in binary mode.
  std::map<std::string, std::string> files = {
      {"data/ini/startupParams.ini",
       std::string(R"(<params><param name="game_data_key" value=")") + kKey + R"("/></params>)"},
      {"data/ini/Kalio.ini", kGame},
      {"data/ini/menu_res.xml", kResources},
      {"data/gfx/bg.png", kPng},
      {"lang/default.lng",
       R"(<lang id="en" name="English"><strings><string name="a">A</string></strings></lang>)"},
  };
  // Files named here are written as CipherEncode(text, key), and all others are written as they
  // stand. Tests erase an entry to leave a file plain, or set another key to make it fail to
  // decrypt with game_data_key.
  std::map<std::string, std::string> keys = {{"data/ini/Kalio.ini", kKey}, {"data/ini/menu_res.xml", kKey}};
  // When this is not empty, Run writes it to run.script and passes that path in
  // CheckOptions::scripts. When it is empty, no script is checked.
  std::string script;

  // Replaces the one occurrence of from in a file.
  void Edit(const std::string& file, const std::string& from, const std::string& to) {
    // at() throws for a path that is not in files, so editing an erased file fails the test
    // instead of creating the file.
    std::string& text = files.at(file);
    const size_t at = text.find(from);
    // An ASSERT in a void helper only returns from Edit. The test is still marked failed, and the
    // text stays unchanged.
    ASSERT_NE(at, std::string::npos) << from;
    // Only the first match is replaced, so a `from` that occurs more than once changes just the
    // earliest occurrence.
    text.replace(at, from.size(), to);
  }
  void EditGame(const std::string& from, const std::string& to) { Edit("data/ini/Kalio.ini", from, to); }
};

// Writes an App into a folder of its own and collects the checker's findings as text lines.
class CheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder is named by the run's random seed and the test name, so each test in a run gets a
    // separate folder.
    dir_ = fs::temp_directory_path() /
           ("kalio-check-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Removes a folder left over from an earlier run with the same seed and test name.
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::vector<std::string> Run(const App& app) {
    // The folder is cleared on every call, so a test may Run several edited Apps in turn, and each
    // run sees only the current files.
    fs::remove_all(dir_);
    for (const auto& [name, text] : app.files) {
      fs::create_directories((dir_ / name).parent_path());
      auto key = app.keys.find(name);
      // Binary mode writes PNG and cipher bytes unchanged, with no newline translation.
      std::ofstream(dir_ / name, std::ios::binary)
          << (key == app.keys.end() ? text : CipherEncode(text, key->second));
    }
    CheckOptions options;
    options.root = dir_.string();
    if (!app.script.empty()) {
      std::ofstream(dir_ / "run.script") << app.script;
      options.scripts.push_back((dir_ / "run.script").string());
    }
    std::vector<std::string> lines;
    // Each finding becomes one line through Finding::Line, in the order CheckApplication returns
    // them. Tests compare that order exactly.
    for (const Finding& f : CheckApplication(options)) lines.push_back(f.Line());
    return lines;
  }

  fs::path dir_;
};

// Ends every line with "\n", so an empty list gives "" and {"x"} gives "x\n". Tests compare a
// clean run against "" and print the joined lines on failure.
inline std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

}  // namespace kalio::datacheck::testing_support
