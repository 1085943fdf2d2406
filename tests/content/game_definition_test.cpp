// Checks of the shipped game definition against the rest of the content
// sources: every name a screen uses must lead somewhere, and the widget
// settings that silently break a screen (a control left disabled, a clickable
// group that is not a mouse stop, a text without a width, a button picture
// that swallows the click) must not creep in.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <pugixml.hpp>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The content sources sit beside the tests in the source tree; the build
// folder may be anywhere (or inside it), so the folder is searched upwards
// from this file's path when it is absolute and from the test executable.
fs::path ContentFolder() {
  std::vector<fs::path> starts;
  if (fs::path(__FILE__).is_absolute()) starts.push_back(fs::path(__FILE__).parent_path());
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) starts.push_back(exe.parent_path());
  for (fs::path dir : starts)
    for (; !dir.empty() && dir != dir.root_path(); dir = dir.parent_path())
      if (fs::exists(dir / "content/data/ini/Kalio.ini")) return dir / "content";
  return "content";
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// "data\gfx\ui\x.png" -> {"gfx/ui/x", "png"}
std::pair<std::string, std::string> SplitDataPath(const std::string& file) {
  std::string p = file;
  std::replace(p.begin(), p.end(), '\\', '/');
  if (Lower(p).rfind("data/", 0) == 0) p = p.substr(5);
  const size_t dot = p.rfind('.');
  return {p.substr(0, dot), dot == std::string::npos ? "" : Lower(p.substr(dot + 1))};
}

int IntAttr(const pugi::xml_node& n, const char* name) {
  const std::string v = n.attribute(name).as_string("0");
  int out = 0;
  std::from_chars(v.data(), v.data() + v.size(), out);
  return out;
}

bool Yes(const pugi::xml_node& n, const char* name) {
  return std::string(n.attribute(name).as_string()) == "yes";
}

bool IsControl(const std::string& type) {
  return type.size() > 7 && type.compare(type.size() - 7, 7, "Control") == 0;
}

// The language keys of a text: names between two "%" signs ("%%" is a
// literal percent sign).
std::vector<std::string> LanguageKeys(const std::string& text) {
  std::vector<std::string> keys;
  size_t i = 0;
  while ((i = text.find('%', i)) != std::string::npos) {
    const size_t end = text.find('%', i + 1);
    if (end == std::string::npos) break;
    if (end > i + 1) keys.push_back(text.substr(i + 1, end - i - 1));
    i = end + 1;
  }
  return keys;
}

class GameDefinitionTest : public testing::Test {
 protected:
  void SetUp() override {
    const fs::path content = ContentFolder();
    ASSERT_TRUE(game_.load_file((content / "data/ini/Kalio.ini").c_str())) << "Kalio.ini does not parse";
    root_ = game_.child("game");
    ASSERT_TRUE(root_);

    // Fonts: one resource per content/fonts/<name>.font.
    for (const auto& entry : fs::directory_iterator(content / "fonts"))
      if (entry.path().extension() == ".font") fonts_.insert(entry.path().stem().string());

    for (pugi::xml_node file : root_.child("resourcefiles").children("resourcefile")) {
      const auto [path, ext] = SplitDataPath(file.attribute("filename").as_string());
      if (path == "res/fonts") continue;  // written by the build from the .font files
      pugi::xml_document doc;
      ASSERT_TRUE(doc.load_file((content / "data" / (path + "." + ext)).c_str())) << path;
      for (pugi::xml_node r : doc.first_child().child("content").children("resource")) {
        const std::string name = r.attribute("name").as_string();
        EXPECT_TRUE(resources_.emplace(name, r.attribute("type").as_string()).second) << "twice: " << name;
        files_[name] = r.attribute("file").as_string();
      }
    }

    pugi::xml_document lang;
    ASSERT_TRUE(lang.load_file((content / "lang/default.lng").c_str()));
    for (pugi::xml_node s : lang.first_child().child("strings").children("string")) {
      strings_[Lower(s.attribute("name").as_string())] = s.text().as_string();
    }
  }

  // Every widget element under the game screens.
  std::vector<pugi::xml_node> Widgets() const {
    std::vector<pugi::xml_node> out;
    for (pugi::xpath_node n : root_.select_nodes("gamescreens//widget")) out.push_back(n.node());
    return out;
  }

  pugi::xml_document game_;
  pugi::xml_node root_;
  std::set<std::string> fonts_;
  std::map<std::string, std::string> resources_;  // name -> type
  std::map<std::string, std::string> files_;      // name -> data path
  std::map<std::string, std::string> strings_;    // lower-case key -> text
};

// Every resource comes from a source the build turns into its file.
TEST_F(GameDefinitionTest, EveryResourceFileHasItsSource) {
  const fs::path content = ContentFolder();
  const std::map<std::string, std::pair<std::string, std::string>> sources = {{"png", {"art", ".svg"}},
                                                                              {"wav", {"sounds", ".sfx"}},
                                                                              {"ogg", {"music", ".score"}},
                                                                              {"mod", {"music", ".score"}}};
  for (const auto& [name, file] : files_) {
    auto [path, ext] = SplitDataPath(file);
    auto it = sources.find(ext);
    ASSERT_NE(it, sources.end()) << name << ": no content rule makes ." << ext;
    fs::path source = content / it->second.first;
    // Sounds and music live flat in their folders; art keeps its data path.
    source /=
        ext == "png" ? path + it->second.second : fs::path(path).filename().string() + it->second.second;
    EXPECT_TRUE(fs::exists(source)) << name << " needs " << source;
  }
}

// Names used by widgets, sounds and music are defined, with the right kind.
TEST_F(GameDefinitionTest, EveryNameUsedIsDefined) {
  auto kind = [&](const std::string& name) -> std::string {
    if (fonts_.count(name)) return "FontResource";
    auto it = resources_.find(name);
    return it == resources_.end() ? "" : it->second;
  };
  for (const pugi::xml_node& w : Widgets()) {
    const std::string type = w.attribute("type").as_string();
    const std::string res = w.attribute("resourcename").as_string();
    if (type == "text_widget") {
      EXPECT_EQ(kind(res), "FontResource") << w.attribute("name").as_string();
    } else if (type == "image_widget" || type == "blink_widget") {
      EXPECT_EQ(kind(res), "ImageResource") << w.attribute("name").as_string() << " uses '" << res << "'";
    }
  }
  for (pugi::xpath_node c : root_.select_nodes("cursors/cursor//widget[@resourcename]"))
    EXPECT_EQ(kind(c.node().attribute("resourcename").as_string()), "ImageResource");
  for (pugi::xml_node s : root_.child("sounds").children("sound"))
    EXPECT_EQ(kind(s.attribute("resourcename").as_string()), "SoundResource")
        << s.attribute("name").as_string();
  for (pugi::xpath_node m : root_.select_nodes("gamescreens//musics/music"))
    EXPECT_EQ(kind(m.node().attribute("resourcename").as_string()), "MusicResource");

  std::set<std::string> screens;
  for (pugi::xml_node s : root_.child("gamescreens").children("gamescreen"))
    screens.insert(s.attribute("name").as_string());
  for (const char* attr : {"splashlogosgs", "splashgs", "closequerygs", "maings"})
    EXPECT_TRUE(screens.count(root_.attribute(attr).as_string())) << attr;
  for (const pugi::xml_node& w : Widgets()) {
    if (std::string(w.attribute("actiontype").as_string()) == "showgamescreen") {
      EXPECT_TRUE(screens.count(w.attribute("gamescreenname").as_string()))
          << w.attribute("name").as_string();
    }
  }
}

// Every language key in a shown text has an entry (the table expands a
// missing key to nothing, which would leave a blank caption).
TEST_F(GameDefinitionTest, EveryLanguageKeyHasAText) {
  std::vector<std::string> texts;
  // In a template, "%name%" is one of its creation parameters.
  auto inTemplate = [](pugi::xml_node w) {
    for (pugi::xml_node n = w.parent(); n; n = n.parent())
      if (std::string(n.name()) == "widgetstring") return true;
    return false;
  };
  for (const pugi::xml_node& w : Widgets())
    if (!inTemplate(w)) texts.push_back(w.attribute("text").as_string());
  for (const auto& [key, text] : strings_) texts.push_back(text);
  pugi::xml_document scores;
  ASSERT_TRUE(scores.load_file((ContentFolder() / "highscores.xml").c_str()));
  for (pugi::xpath_node p : scores.select_nodes("//param")) texts.push_back(p.node().text().as_string());
  for (const std::string& text : texts)
    for (const std::string& key : LanguageKeys(text))
      EXPECT_TRUE(strings_.count(Lower(key))) << "%" << key << "%";
  // Keys the screens' code asks for by name.
  for (const char* key : {"label_player", "CreateNewUser", "thousand_separator", "welcome", "welcome_new"})
    EXPECT_TRUE(strings_.count(Lower(key))) << key;
}

// The settings whose omission makes a widget silently dead.
TEST_F(GameDefinitionTest, WidgetsAreVisibleReachableAndSized) {
  for (const pugi::xml_node& w : Widgets()) {
    const std::string type = w.attribute("type").as_string();
    const std::string name = w.attribute("name").as_string();
    if (IsControl(type)) {
      EXPECT_TRUE(Yes(w, "enabled")) << name << " is never enabled";
      EXPECT_GT(IntAttr(w, "width"), 0) << name;
      EXPECT_GT(IntAttr(w, "height"), 0) << name;
      // Every group between the control and its window must let the mouse
      // in (a progress bar takes no input).
      for (pugi::xml_node up = w.parent().parent();
           type != "ProgressBarControl" && std::string(up.name()) == "widget"; up = up.parent().parent()) {
        if (std::string(up.attribute("type").as_string()) == "group_widget") {
          EXPECT_TRUE(Yes(up, "mousestop"))
              << up.attribute("name").as_string() << " hides " << name << " from the mouse";
        }
      }
      if (type == "ButtonControl") {
        for (pugi::xml_node child : w.child("widgets").children("widget"))
          EXPECT_FALSE(Yes(child, "mousestop")) << name << "/" << child.attribute("name").as_string();
      }
    }
    if (type == "text_widget") {
      EXPECT_GT(IntAttr(w, "width"), 0) << name << ": a text without a width shows nothing";
      EXPECT_GT(IntAttr(w, "height"), 0) << name;
    }
  }
}

// A picture cut wider or taller than its art would show an empty strip.
TEST_F(GameDefinitionTest, ImagesFitTheirArt) {
  for (const pugi::xml_node& w : Widgets()) {
    const std::string type = w.attribute("type").as_string();
    if (type != "image_widget" && type != "blink_widget") continue;
    auto file = files_.find(w.attribute("resourcename").as_string());
    if (file == files_.end()) continue;  // reported by EveryNameUsedIsDefined
    pugi::xml_document svg;
    ASSERT_TRUE(
        svg.load_file((ContentFolder() / "art" / (SplitDataPath(file->second).first + ".svg")).c_str()));
    const int artW = IntAttr(svg.first_child(), "width");
    const int artH = IntAttr(svg.first_child(), "height");
    EXPECT_LE(IntAttr(w, "resourceleft") + IntAttr(w, "width"), artW) << w.attribute("name").as_string();
    EXPECT_LE(IntAttr(w, "resourcetop") + IntAttr(w, "height"), artH) << w.attribute("name").as_string();
  }
}

// The screens' code finds its widgets by these names.
TEST_F(GameDefinitionTest, ScreensHoldTheWidgetsTheirCodeLooksFor) {
  const std::map<std::string, std::vector<std::string>> expected = {
      {"GS_Splash", {"image_loading", "progress", "image_loaded", "button_play"}},
      {"GS_Main", {"welcome_message"}},
      {"GS_Options",
       {"checkbox_screenmode", "checkbox_widescreenmode", "checkbox_showhints", "bar_soundvolume",
        "bar_musicvolume", "button_volumesound_down", "button_volumesound_up", "button_volumemusic_down",
        "button_volumemusic_up", "button_close"}},
      {"GS_NewUser", {"edit_name", "button_ok", "button_cancel"}},
      {"GS_UserProfiles",
       {"listbox_profiles", "button_ok", "button_cancel", "button_create", "button_delete"}},
      {"GS_QueryDeleteProfile", {"label_user_profile_name", "button_yes", "button_no"}},
      {"GS_QueryNotUniqueName", {"button_ok"}},
      {"GS_HighScores", {"high_scores_grid"}},
      {"GS_ClearHighScores", {"button_yes", "button_no"}},
      {"GS_Quit", {"button_exit", "button_cancel"}},
  };
  for (const auto& [screen, names] : expected) {
    pugi::xml_node node =
        root_.child("gamescreens").find_child_by_attribute("gamescreen", "name", screen.c_str());
    ASSERT_TRUE(node) << screen;
    for (const std::string& name : names)
      EXPECT_TRUE(node.select_node(("window//widget[@name='" + name + "']").c_str()))
          << screen << " lacks " << name;
  }
  // The volume bars: a "label" and a "progressbar" inside each.
  pugi::xml_node options =
      root_.child("gamescreens").find_child_by_attribute("gamescreen", "name", "GS_Options");
  for (const char* bar : {"bar_soundvolume", "bar_musicvolume"})
    for (const char* part : {"label", "progressbar"})
      EXPECT_TRUE(options.select_node(
          (std::string("window//widget[@name='") + bar + "']/widgets/widget[@name='" + part + "']").c_str()))
          << bar << "/" << part;
}

// The pairs of an "extraparams" text ("\name=value" one after the other) by name.
std::map<std::string, std::string> ExtraParams(const std::string& text) {
  std::map<std::string, std::string> out;
  size_t i = 0;
  while ((i = text.find('\\', i)) != std::string::npos) {
    const size_t end = text.find('\\', i + 1);
    const std::string pair = text.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
    const size_t eq = pair.find('=');
    if (eq != std::string::npos) out[pair.substr(0, eq)] = pair.substr(eq + 1);
    i = end;
  }
  return out;
}

// Every medal the shop's medal board sells can be bought and does
// something: it shows a picture in each of its four states, takes clicks,
// costs something, its texts exist, and the player's own figure (the
// "worker_main" templates of the level board) carries the value the bought
// level selects ("charity" or "move_time_rate" followed by the level) --
// without it the medal is paid for and changes nothing. The levels of a
// skill rise along its row, each offered no earlier than the one before.
TEST_F(GameDefinitionTest, EveryMedalOnSaleDoesSomething) {
  pugi::xml_node screens = root_.child("gamescreens");
  pugi::xml_node board = screens.find_child_by_attribute("gamescreen", "name", "GS_Shop")
                             .select_node("window//widget[@name='Kalio_upgrade_skills_control']")
                             .node();
  ASSERT_TRUE(board);
  std::vector<std::map<std::string, std::string>> figures;
  for (pugi::xpath_node f :
       screens.select_nodes("gamescreen[@name='GS_Game']//widgetfactory[starts-with(@name, "
                            "'worker_main')]/widgetstring/widget"))
    figures.push_back(ExtraParams(f.node().attribute("extraparams").as_string()));
  ASSERT_FALSE(figures.empty()) << "no worker_main template on the level screen";
  const std::map<std::string, std::string> effect = {{"charity", "charity"}, {"speed", "move_time_rate"}};
  int sold = 0;
  for (const auto& [row, value] : effect) {
    pugi::xml_node medals = board
                                .select_node(("widgets/widget[@name='medal_group']/widgets/widget[@name='" +
                                              row + "medals']/widgets")
                                                 .c_str())
                                .node();
    ASSERT_TRUE(medals) << row << "medals";
    EXPECT_TRUE(board.select_node(("widgets/widget[@name='" + row + "level_info']").c_str())) << row;
    EXPECT_TRUE(strings_.count(row + "0")) << "%" << row << "0%, the row's text before the first medal";
    int level = 0;
    int firstDay = 0;
    for (pugi::xml_node medal : medals.children("widget")) {
      const std::string name = medal.attribute("name").as_string();
      ++sold;
      EXPECT_EQ(std::string(medal.attribute("type").as_string()), "states_widget") << name;
      EXPECT_EQ(std::distance(medal.child("widgets").children("widget").begin(),
                              medal.child("widgets").children("widget").end()),
                4)
          << name << ": a picture for locked, selected, owned and available";
      std::map<std::string, std::string> p = ExtraParams(medal.attribute("extraparams").as_string());
      EXPECT_EQ(p["skill"], row) << name;
      const int grants = std::atoi(p["upgrade_level"].c_str());
      const int day = std::atoi(p["medal_level"].c_str());
      EXPECT_GT(grants, level) << name << ": the levels rise along the row";
      EXPECT_GE(day, firstDay) << name << ": offered before the medal it follows";
      level = grants;
      firstDay = day;
      EXPECT_GT(std::atoi(p["cost"].c_str()), 0) << name;
      EXPECT_GT(std::atoi(p["medal_rad"].c_str()), 0) << name << " takes no click";
      for (const char* text : {"title_text", "desc_text", "hint_text"}) {
        const std::vector<std::string> keys = LanguageKeys(p[text]);
        EXPECT_EQ(keys.size(), 1u) << name << " " << text << "=" << p[text];
        for (const std::string& key : keys)
          EXPECT_TRUE(strings_.count(Lower(key))) << name << ": %" << key << "%";
      }
      for (const auto& figure : figures)
        EXPECT_TRUE(figure.count(value + std::to_string(grants)))
            << name << ": the player's figure has no " << value << grants;
    }
  }
  EXPECT_GT(sold, 0);
}

// A dialog (a card with its ribbon) dims the screen it opens over, with a
// veil that lets that screen show through: without it the menu's buttons
// half show beside the card as if they were part of it.
TEST_F(GameDefinitionTest, DialogsDimTheScreensBelow) {
  int dialogs = 0;
  for (pugi::xml_node screen : root_.child("gamescreens").children("gamescreen")) {
    if (!screen.select_node("window/widgets/widget[@name='panel']")) continue;
    ++dialogs;
    const std::string dim = screen.attribute("dim_color").as_string();
    ASSERT_EQ(dim.size(), 9u) << screen.attribute("name").as_string() << ": dim_color=\"" << dim << "\"";
    unsigned alpha = 0;
    std::from_chars(dim.data() + 1, dim.data() + 3, alpha, 16);
    EXPECT_TRUE(dim[0] == '$' && alpha > 0x20 && alpha < 0xC0)
        << screen.attribute("name").as_string() << ": dim_color=" << dim;
  }
  EXPECT_GE(dialogs, 5);
}

}  // namespace
