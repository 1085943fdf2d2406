/*
 * Tests TGame end to end on a GameStand. It covers the start-up order with logo and splash
 * screens, how saved options are checked against the definition, Alt hot keys, the pointer in wide
 * full screen, screenshots, the border screen, the sounds of each screen, saving and reloading the
 * game definition, and Done without Init. Most tests build a definition with GameXml and
 * ScreenXml, start it, then drive frames, clicks and keys; the definition tests create a TGame
 * straight from XML with no engine. The options store and Environment are shared by the whole
 * process, so GameStand sets them up and tears them down around each stand, and the last test
 * resets Environment itself.
 */
#include "shell/game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/image_decoders.h"
#include "engine/sound_manager.h"
#include "engine/surface.h"
#include "framework/class_registry.h"
#include "game_fixture.h"
#include "shell/custom_settings.h"
#include "shell/game_screen.h"

namespace kalio {
namespace {

using testing_support::ButtonXml;
using testing_support::GameStand;
using testing_support::GameXml;
using testing_support::ScreenXml;

std::string ReadFile(const std::string& path) {
  // A file that cannot be opened gives an empty string, because streaming a failed rdbuf writes
  // nothing.
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The definition's own values: a saved option that is not taken leaves the game with these, e.g.
// MusicVolume 30.
const std::string kParams = R"(<param name="FullScreenMode" value="no"/><param name="MusicVolume" value="30"/>
    <param name="SoundVolume" value="70"/><param name="ShowHints" value="yes"/>)";

std::string StartupGame() {
  // The empty attribute string replaces GameXml's default, so the logo and splash names are not
  // blanked and start-up passes through GS_SplashLogos and GS_Splash.
  return GameXml(ScreenXml("GameScreenSplashLogos", "GS_SplashLogos", "") +
                     ScreenXml("GameScreenSplash", "GS_Splash", "") + ScreenXml("GameScreen", "GS_Main", ""),
                 "", kParams);
}

TEST(GameStartupTest, RunsTheStartupSequenceInOrderThroughTheEngine) {
  GameStand stand(StartupGame());
  stand.Start();
  // The logo screen holds everything back until it ends.
  EXPECT_TRUE(stand.Game()->InLogoPhase());
  EXPECT_EQ(stand.Top(), "GS_SplashLogos");
  stand.Frame();
  // While loading, CloseQuery returns false.
  EXPECT_TRUE(stand.Game()->IsLoading());
  EXPECT_FALSE(stand.Game()->CloseQuery());

  // The end of the logo sequence is sent by hand, since nothing here plays it.
  stand.Screen("GS_SplashLogos")->OnEvent(nullptr, kEventSequenceEnd, nullptr);
  stand.Frame();
  EXPECT_EQ(stand.Top(), "GS_Main");
  EXPECT_FALSE(stand.Game()->IsLoading());
  // After loading ends, the splash has been replaced rather than covered: GS_Main is the only
  // shown screen.
  EXPECT_EQ(stand.Game()->ShownScreens().size(), 1u);

  std::vector<std::string> seen;
  for (const std::string& line : stand.log.messages)
    if (line.rfind("TGame.", 0) == 0 || line.rfind("TEngine.LoadGame", 0) == 0) seen.push_back(line);
  // LoadWindowStorage is logged between the Start and End of OnFirstUpdate, after Init has
  // completed, not during Init.
  const std::vector<std::string> expected = {
      "TEngine.LoadGame",
      "TEngine.LoadGame: Load game object",
      "TEngine.LoadGame: Init game object",
      "TGame.Init: LoadHighScores",
      "TGame.Init: LoadLevelRecords",
      "TGame.Init: LoadUserProfiles",
      "TGame.Init: LoadCursors",
      "TGame.Init: UpdateUsersParams and UpdateEngineParams",
      "TGame.Init: Load Splash Resources",
      "TGame.Init: Init GameScreens",
      "TEngine.LoadGame: Init game object complete",
      "TGame.OnFirstUpdate: Start",
      "TGame.Init: GameScreens: LoadWindowStorage: Start",
      "TGame.Init: GameScreens: LoadWindowStorage: End",
      "TGame.OnFirstUpdate: End",
  };
  EXPECT_EQ(seen, expected);
}

TEST(GameStartupTest, WithoutLogoOrSplashScreensTheMainScreenComesInTheFirstFrame) {
  GameStand stand(GameXml(ScreenXml("GameScreen", "GS_Main", "")));
  stand.Start();
  EXPECT_EQ(stand.Top(), "GS_Main");
  EXPECT_FALSE(stand.Game()->InLogoPhase());
  EXPECT_EQ(stand.LogCount("TGame.OnFirstUpdate: End"), 1u);
}

TEST(GameStartupTest, TheSplashWaitsForItsButtonAndThenOpensTheMainScreen) {
  // Only the logo name is blanked, so GS_Splash comes up. With no resource files nothing is
  // loading, and the splash waits for button_go at (10, 10), which the click at (20, 15) hits.
  GameStand stand(GameXml(ScreenXml("GameScreenSplash", "GS_Splash", ButtonXml("button_go", 10, 10), 0, 0,
                                    640, 480, R"(wait_button_name="button_go")") +
                              ScreenXml("GameScreen", "GS_Main", ""),
                          R"(splashlogosgs="")"));
  stand.Start();
  EXPECT_FALSE(stand.Game()->IsLoading());
  EXPECT_EQ(stand.Top(), "GS_Splash");
  EXPECT_EQ(stand.Game()->ShownScreens().size(), 1u);
  stand.PassGate();
  stand.Click(20, 15);
  EXPECT_EQ(stand.Top(), "GS_Main");
  // The main screen replaces the splash instead of stacking on it.
  EXPECT_EQ(stand.Game()->ShownScreens().size(), 1u);
}

TEST(GameOptionsTest, SavedOptionsOverrideTheDefinitionOnlyWhenTheyAreSound) {
  struct Case {
    const char* name;
    const char* saved;  // nullptr: none saved
    const char* game;   // the game parameter after start-up
  } cases[] = {
      {"MusicVolume", "55", "55"},     {"MusicVolume", "150", "100"},
      {"MusicVolume", "-3", "0"},      {"MusicVolume", "loud", "30"},
      {"MusicVolume", "5.5", "30"},    {"MusicVolume", nullptr, "30"},
      {"FullScreenMode", "Yes", "no"}, {"ShowHints", "no", "no"},
      {"ShowHints", "1", "yes"},       {"SoundVolume", "99999999999999999999", "100"},
  };
  for (const Case& c : cases) {
    GameStand stand(
        GameXml(ScreenXml("GameScreen", "GS_Main", ""), R"(splashlogosgs="" splashgs="")", kParams));
    // SetOption runs after the stand has created the store and before Start reads it.
    if (c.saved) SetOption(c.name, c.saved);
    stand.Start();
    EXPECT_EQ(stand.Game()->GetParam(c.name).AsString(), c.game)
        << c.name << "=" << (c.saved ? c.saved : "-");
    // The store ends up with the value in use.
    std::string stored;
    EXPECT_TRUE(GetOption(c.name, stored));
    EXPECT_EQ(stored, c.game) << c.name;
    // What the engine knows of reaches it.
    if (std::string(c.name) == "MusicVolume") {
      EXPECT_EQ(stand.engine->GetParam(c.name).AsString(), c.game);
    }
  }
}

TEST(GameHotKeysTest, AltEnterTogglesAndSavesFullScreenWhileAltFOnlyToggles) {
  GameStand stand(
      GameXml(ScreenXml("GameScreen", "GS_Main", ""), R"(splashlogosgs="" splashgs="")", kParams));
  stand.Start();
  // Character 13 with the Alt flag is Alt+Enter. Each press flips FullScreenMode on the engine and
  // writes the new value to the store.
  EXPECT_TRUE(stand.AltChar(13));
  EXPECT_EQ(stand.engine->GetParam("FullScreenMode").AsString(), "yes");
  std::string stored;
  ASSERT_TRUE(GetOption("FullScreenMode", stored));
  EXPECT_EQ(stored, "yes");
  EXPECT_TRUE(stand.AltChar(13));
  EXPECT_EQ(stand.engine->GetParam("FullScreenMode").AsString(), "no");
  ASSERT_TRUE(GetOption("FullScreenMode", stored));
  EXPECT_EQ(stored, "no");

  const std::string before = stand.engine->GetParam("ShowFPS").AsString();
  EXPECT_TRUE(stand.AltChar('f'));
  EXPECT_NE(stand.engine->GetParam("ShowFPS").AsString(), before);
  // Holds whether ShowFPS was never stored or was stored as "": Alt+F changes only the engine
  // parameter.
  EXPECT_FALSE(GetOption("ShowFPS", stored) && !stored.empty());
  // Without Alt the same character is no hot key.
  EXPECT_FALSE(stand.Game()->KeyEvent(platform::WM_CHAR, 13, 0));
  EXPECT_EQ(stand.engine->GetParam("FullScreenMode").AsString(), "no");
}

// In wide full screen the picture is stretched over the desktop: the pointer
// over a button's centre (as the script's clickwidget puts it) clicks the
// button, and the reads of the pointer while the click is handled leave it
// where it is.
TEST(GameWideFullScreenTest, AClickAtAButtonsCentreReachesIt) {
  // button_play is 40 x 20 at (300, 200), so its centre is (320, 210), the point mapped below.
  GameStand stand(GameXml(ScreenXml("GameScreen", "GS_Main",
                                    ButtonXml("button_play", 300, 200,
                                              R"(actiontype="showgamescreen" gamescreenname="GS_Play")")) +
                          ScreenXml("GameScreen", "GS_Play", "")));
  // Set before Start, so the engine's start-up already sees a full-screen desktop.
  stand.platform.desktopFullScreen = true;
  stand.Start();
  stand.engine->SetFocused(true);  // full screen without the focus updates nothing
  stand.engine->SetParam("FullScreenMode", Value("yes"));
  stand.engine->ApplyParams();
  stand.Frame();
  ASSERT_TRUE(stand.engine->IsFullScreen());
  ASSERT_TRUE(stand.engine->IsWideScreen());
  ASSERT_EQ(stand.engine->ShiftX(), 106);  // 640 x 480 shown 16:9 on 1920 x 1080
  stand.PassGate();
  const TPoint centre = stand.engine->GameToClient(TPoint{320, 210});
  // The client point that GameToClient gives for that centre under the shift above.
  EXPECT_EQ(centre, (TPoint{959, 473}));
  stand.platform.cursor = centre;
  for (uint32_t message : {platform::WM_MOUSEMOVE, platform::WM_LBUTTONDOWN, platform::WM_LBUTTONUP}) {
    // As the system does, the message carries where the pointer is now.
    const uint64_t buttons = message == platform::WM_LBUTTONDOWN ? uint64_t{platform::MK_LBUTTON} : 0;
    const TPoint at = stand.platform.cursor;
    stand.platform.PostMessage(message, buttons, platform::MakeMouseLParam(at.x, at.y));
    stand.Frame();  // the message
    stand.Frame();  // an update: the button asks whether the pointer is over it
  }
  EXPECT_EQ(stand.Top(), "GS_Play");
  // The pointer is unchanged after the whole click, so reading its position during handling did
  // not move it.
  EXPECT_EQ(stand.platform.cursor, centre);
}

class ScreenshotTest : public ::testing::Test {
 protected:
  ScreenshotTest()
      : stand(GameXml(ScreenXml("GameScreen", "GS_Main",
                                R"(<widget type="text_widget" name="title" visible="yes" text="%title%"/>
                                   <widget type="group_widget" name="box" visible="yes"><widgets>
                                   <widget type="text_widget" name="inner" visible="yes" text="Hi %name%"/>
                                   <widget type="text_widget" name="plain" visible="yes" text="no mark"/>
                                   <widget type="text_widget" name="hidden" text="%hidden%"/>
                                   </widgets></widget>)") +
                      ScreenXml("GameScreen", "GS_a/../b", ""))) {}
  void SetUp() override {
    stand.Start();
    surface = MakeRef<TSurface>();
    surface->SetSize(4, 2);
    // Every pixel gets the same colour, with its bytes stored B, G, R, A as labelled, so any
    // decoded pixel can be compared.
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 4; ++x) {
        uint8_t* p = surface->GetPixelPtr(x, y);
        p[0] = 0x10;  // blue
        p[1] = 0x80;  // green
        p[2] = 0xF0;  // red
        p[3] = 0xFF;
      }
  }
  GameStand stand;
  Ref<TSurface> surface;
};

TEST_F(ScreenshotTest, AltSSavesNumberedPlainScreenshotsWithTheColoursInOrder) {
  for (int i = 0; i < 2; ++i) {
    // The request is reported as unhandled, yet it is queued: each Paint after a request writes
    // the next numbered file, screenshot0 then screenshot1.
    EXPECT_FALSE(stand.AltChar('S'));
    stand.Game()->Paint(surface.get(), 0, 0);
  }
  stand.Game()->Paint(surface.get(), 0, 0);  // no request: nothing more
  const std::string app = stand.AppPath();
  ASSERT_TRUE(std::filesystem::exists(app + "screenshot0.jpg"));
  ASSERT_TRUE(std::filesystem::exists(app + "screenshot1.jpg"));
  EXPECT_FALSE(std::filesystem::exists(app + "screenshot2.jpg"));

  DecodedImage image;
  std::string error;
  ASSERT_TRUE(DecodeJpeg(ReadFile(app + "screenshot0.jpg"), image, error)) << error;
  ASSERT_EQ(image.width, 4);
  ASSERT_EQ(image.height, 2);
  ASSERT_EQ(image.channels, 3);
  // R, G, B from the surface's B, G, R; quality 100 keeps a flat colour
  // close.
  const uint8_t* p = image.pixels.data();
  EXPECT_NEAR(p[0], 0xF0, 3);
  EXPECT_NEAR(p[1], 0x80, 3);
  EXPECT_NEAR(p[2], 0x10, 3);
}

TEST_F(ScreenshotTest, AltDSavesTheTopScreenWithItsTextMarksAndHeaderEntry) {
  ASSERT_EQ(stand.Top(), "GS_Main");
  // Lower and upper case both work; each request writes the next number after the top screen's
  // name in screenshots/.
  stand.AltChar('d');
  stand.Game()->Paint(surface.get(), 0, 0);
  stand.AltChar('D');
  stand.Game()->Paint(surface.get(), 0, 0);
  const std::string dir = stand.AppPath() + "screenshots/";
  EXPECT_TRUE(std::filesystem::exists(dir + "GS_Main0.jpg"));
  EXPECT_TRUE(std::filesystem::exists(dir + "GS_Main1.jpg"));
  Ref<IHierStorage> marks = CreateStorageFromUTF8(ReadFile(dir + "GS_Main0.xml"));
  ASSERT_TRUE(marks);
  EXPECT_EQ(marks->GetNodeName(), "ScreenshotSupplementaryData");
  Ref<IHierStorage> list = marks->GetChild("TextMarks", 0);
  ASSERT_TRUE(list);
  std::vector<std::string> texts;
  for (int i = 0; i < list->GetChildCount("text"); ++i)
    texts.push_back(list->GetChild("text", i)->ReadValue("value", Value("")).AsString());
  // Only visible text widgets whose text carries a mark are listed, the nested inner one included,
  // in tree order.
  EXPECT_EQ(texts, (std::vector<std::string>{"%title%", "Hi %name%"}));

  Ref<IHierStorage> header = CreateStorageFromUTF8(ReadFile(dir + "header.xml"));
  ASSERT_TRUE(header);
  EXPECT_EQ(header->GetNodeName(), "ScreenshotsHeader");
  ASSERT_EQ(header->GetChildCount("filename"), 2);
  // The header lists each file without its extension, in the order written.
  EXPECT_EQ(header->GetChild("filename", 0)->ReadValue("value", Value("")).AsString(), "GS_Main0");
  EXPECT_EQ(header->GetChild("filename", 1)->ReadValue("value", Value("")).AsString(), "GS_Main1");
}

TEST_F(ScreenshotTest, ScreenNamesCannotLeadOutOfTheScreenshotFolder) {
  ASSERT_TRUE(stand.Game()->ShowScreen("GS_a/../b", nullptr));
  stand.AltChar('d');
  stand.Game()->Paint(surface.get(), 0, 0);
  const std::string dir = stand.AppPath() + "screenshots/";
  // "GS_a/../b" becomes "GS_ab", so nothing is written outside screenshots/.
  EXPECT_TRUE(std::filesystem::exists(dir + "GS_ab0.jpg"));
  EXPECT_TRUE(std::filesystem::exists(dir + "GS_ab0.xml"));
  EXPECT_FALSE(std::filesystem::exists(stand.AppPath() + "b0.jpg"));
  // The separators, colon, star, question mark, space and dot are dropped, while letters, '-' and
  // '_' are kept.
  EXPECT_EQ(ScreenshotBaseName("a\\b:c*d?e f.g-h_i"), "abcdefg-h_i");
}

TEST_F(ScreenshotTest, AnApplicationFolderThatCannotBeWrittenSendsScreenshotsToThePreferences) {
  // A folder that does not exist cannot be written, whoever runs the tests.
  os::SetApplicationFolder(stand.AppPath() + "missing/");
  stand.AltChar('s');
  stand.Game()->Paint(surface.get(), 0, 0);
  EXPECT_TRUE(std::filesystem::exists(stand.PrefsPath() + "screenshot0.jpg"));
  EXPECT_FALSE(std::filesystem::exists(stand.AppPath() + "missing"));
}

// What the screens of the game are asked to do, in order.
std::vector<std::string>& Journal() {
  // Shared by every TJournalScreen; tests clear it right before the calls they check.
  static std::vector<std::string> journal;
  return journal;
}

class TJournalScreen : public TGameScreen {
 public:
  // Each override logs the call and then defers to the base, so behaviour is unchanged.
  void Update(int dt) override {
    Journal().push_back("update " + GetName());
    TGameScreen::Update(dt);
  }
  void Draw(ISurface* surface, int x, int y) override {
    Journal().push_back("draw " + GetName());
    TGameScreen::Draw(surface, x, y);
  }
  bool HandleMouse(uint32_t message, TPoint point, uint64_t flags) override {
    Journal().push_back("mouse " + GetName());
    return TGameScreen::HandleMouse(message, point, flags);
  }
  bool HandleKey(uint32_t message, uint64_t key, int64_t flags) override {
    Journal().push_back("key " + GetName());
    return TGameScreen::HandleKey(message, key, flags);
  }
};

void RegisterJournalScreen() {
  // Checking the registry keeps a repeated run in the same process from registering the class
  // twice.
  if (!TClassesRegistry::Instance().Find("TestJournalScreen"))
    RegisterObjectClass<TJournalScreen>("TestJournalScreen");
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(BorderScreenTest, DrawnOverTheStackUpdatedAfterTheLogosAndNeverGivenInput) {
  RegisterJournalScreen();
  // Only the splash is blanked, so the logo phase runs, and GS_Border is a 640 x 20 strip over the
  // top of the display.
  GameStand stand(GameXml(ScreenXml("GameScreenSplashLogos", "GS_SplashLogos", "") +
                              ScreenXml("TestJournalScreen", "GS_Main", "") +
                              ScreenXml("TestJournalScreen", "GS_Border", "", 0, 0, 640, 20),
                          R"(splashgs="")"));
  stand.Start();
  ASSERT_TRUE(stand.Game()->InLogoPhase());
  ASSERT_NE(stand.Game()->BorderScreen(), nullptr);
  // Shown, yet no part of the stack.
  EXPECT_TRUE(stand.Game()->BorderScreen()->IsVisible());
  EXPECT_FALSE(stand.Game()->IsShown("GS_Border"));
  EXPECT_EQ(stand.Top(), "GS_SplashLogos");

  Journal().clear();
  stand.Frame();
  // During the logo phase the border screen is not updated.
  EXPECT_FALSE(Has(Journal(), "update GS_Border"));
  stand.Screen("GS_SplashLogos")->OnEvent(nullptr, kEventSequenceEnd, nullptr);
  stand.Frame();
  ASSERT_EQ(stand.Top(), "GS_Main");
  Journal().clear();
  stand.Game()->Update(8);
  // Once the stack runs, the border is updated after the top screen.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"update GS_Main", "update GS_Border"}));

  // Over a screen that fills the display, the border is still drawn, last.
  Ref<ISurface> surface = stand.engine->CreateSurface();
  surface->SetSize(640, 480);
  Journal().clear();
  stand.Game()->Paint(surface.get(), 0, 0);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"draw GS_Main", "draw GS_Border"}));

  Journal().clear();
  stand.Game()->MouseEvent(kMsgLButtonDown, TPoint{5, 5}, 1);
  stand.Game()->KeyEvent(kMsgKeyUp, 9, 0);
  // Neither the click at (5, 5) inside the strip nor the key reaches the border: input goes only
  // to the top of the stack.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"mouse GS_Main", "key GS_Main"}));
  EXPECT_EQ(stand.Top(), "GS_Main");
}

// Stands in for the engine's sound manager and records what the screens ask
// of their sounds.
class TRecordingSoundManager : public TSoundManager {
 public:
  // No device is given, and the overrides below only record; they never call the base.
  TRecordingSoundManager() : TSoundManager(nullptr) {}
  void PauseScreenSounds(const std::string& name) override { calls.push_back("pause " + name); }
  void ResumeScreenSounds(const std::string& name) override { calls.push_back("resume " + name); }
  void StopScreenSounds(const std::string& name) override { calls.push_back("stop " + name); }
  std::vector<std::string> calls;
};

TEST(ScreenSoundsTest, CoveredScreensPauseTheirSoundsAndHiddenOnesStopThem) {
  auto sounds = MakeRef<TRecordingSoundManager>();
  GameStand stand(GameXml(ScreenXml("GameScreen", "GS_Main", "") +
                          ScreenXml("GameScreen", "GS_A", "", 100, 100, 300, 200) +
                          ScreenXml("GameScreen", "GS_B", "", 150, 150, 100, 50)),
                  sounds);
  stand.Start();
  ASSERT_EQ(stand.Top(), "GS_Main");
  sounds->calls.clear();
  ASSERT_TRUE(stand.Game()->ShowScreen("GS_A", nullptr));
  ASSERT_TRUE(stand.Game()->ShowScreen("GS_B", nullptr));
  // Each screen pushed on top pauses the one it covers.
  EXPECT_EQ(sounds->calls, (std::vector<std::string>{"pause GS_Main", "pause GS_A"}));

  // Only the top screen can be hidden: a refused hide touches no sound.
  sounds->calls.clear();
  EXPECT_FALSE(stand.Game()->HideScreen(stand.Screen("GS_A"), nullptr));
  EXPECT_TRUE(sounds->calls.empty());

  ASSERT_TRUE(stand.Game()->HideScreen(stand.Screen("GS_B"), nullptr));
  // The screen being hidden is stopped first, and then the one it uncovers is resumed.
  EXPECT_EQ(sounds->calls, (std::vector<std::string>{"stop GS_B", "resume GS_A"}));
  sounds->calls.clear();
  ASSERT_TRUE(stand.Game()->HideScreen(stand.Screen("GS_A"), nullptr));
  EXPECT_EQ(sounds->calls, (std::vector<std::string>{"stop GS_A", "resume GS_Main"}));
}

Ref<TGame> GameFromXml(const std::string& xml) {
  Ref<IHierStorage> node = CreateStorageFromUTF8(xml);
  // Null when the XML does not parse, and also (through the dynamic_cast) when the object built is
  // not a TGame.
  if (!node) return nullptr;
  Ref<TAbstractObject> object = CreateObjectFromNode(node.get());
  return Ref<TGame>(dynamic_cast<TGame*>(object.get()));
}

std::string SavedXml(TGame* game) {
  Ref<IHierStorageRoot> doc = CreateRootStorage("game");
  // SaveObject's result is not checked here; the root's XML is returned either way.
  SaveObject(game, doc->Root().get());
  return doc->Root()->GetXml();
}

std::vector<std::string> AttributeNames(const std::string& xml) {
  Ref<IHierStorage> node = CreateStorageFromUTF8(xml);
  std::vector<std::string> names;
  // The root's attribute names in written order, or none if the XML does not parse.
  for (int i = 0; node && i < node->GetValueCount(); ++i) names.push_back(node->GetValueName(i));
  return names;
}

TEST(GameDefinitionSaveTest, WritesTheNamesInLoadOrderAndLoadsBackToTheSameGame) {
  // Every optional part is present so that every name and child gets written; the screen names are
  // deliberately out of load order.
  const std::string definition =
      R"(<game name="g" type="Game" splashlogosgs="GS_Logos" splashgs="GS_Start" closequerygs="GS_Leave"
          maings="GS_Salon"><params><param name="MusicVolume" value="30"/></params>
        <gamescreens><gamescreen type="GameScreen" name="GS_Salon"><window/></gamescreen></gamescreens>
        <sounds><sound name="click" resourcename="snd_click"/></sounds>
        <resourcefiles><resourcefile name="menu" filename="data\ini\menu.xml" loadmode="synch"/>
          <resourcefile name="level" filename="data\ini\level.xml"/></resourcefiles>
        <cursors default_cursor_name="arrow"><cursor name="arrow" hotspotx="1"><widget type="rect_widget"
          name="a" width="4" height="4"/></cursor></cursors>
        <custom_settings><custom_setting name="patch" filename="data\ini\patch.xml"/></custom_settings>
      </game>)";
  Ref<TGame> game = GameFromXml(definition);
  ASSERT_TRUE(game);
  const std::string saved = SavedXml(game.get());

  const std::vector<std::string> attributes = AttributeNames(saved);
  const std::vector<std::string> screenNames = {"splashlogosgs", "splashgs", "closequerygs", "maings"};
  std::vector<std::string> written;
  // Keeps only the four screen-name attributes, in the order they were saved.
  for (const std::string& name : attributes)
    if (std::find(screenNames.begin(), screenNames.end(), name) != screenNames.end()) written.push_back(name);
  EXPECT_EQ(written, screenNames) << saved;

  size_t last = 0;
  // global_replaceable_object_params is expected in the saved XML though the definition has none.
  for (const char* child : {"<params", "<global_replaceable_object_params", "<custom_settings", "<cursors",
                            "<resourcefiles", "<sounds", "<gamescreens"}) {
    const size_t at = saved.find(child);
    ASSERT_NE(at, std::string::npos) << child << " in " << saved;
    // Each child's first occurrence must come strictly after the previous one, which fixes the
    // order of the children.
    EXPECT_GT(at, last) << child << " in " << saved;
    last = at;
  }

  Ref<TGame> again = GameFromXml(saved);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->MainScreenName(), "GS_Salon");
  EXPECT_EQ(again->SplashScreenName(), "GS_Start");
  EXPECT_EQ(again->GetParam("MusicVolume").AsString(), "30");
  ASSERT_TRUE(again->GetScreens()->Get(Value("GS_Salon")));
  ASSERT_TRUE(again->GetSounds() && again->GetSound("click"));
  ASSERT_TRUE(again->GetCustomSettings());
  EXPECT_EQ(again->GetCustomSettings()->Count(), 1);
  std::vector<std::string> files;
  for (const Ref<TResourceFile>& f : again->GetResourceFiles()->Files())
    files.push_back(f->GetName() + "=" + f->GetFileName() +
                    (f->GetLoadMode() == TResourceFile::Synch ? ",synch" : ",asynch"));
  EXPECT_EQ(files, (std::vector<std::string>{"menu=data\\ini\\menu.xml,synch",
                                             "level=data\\ini\\level.xml,asynch"}));
  Ref<ICursor> arrow = again->GetCursors()->Get(Value("arrow"));
  ASSERT_TRUE(arrow);
  EXPECT_EQ(arrow->GetHotspot().x, 1);
  // Nothing is lost or added on a second pass.
  EXPECT_EQ(SavedXml(again.get()), saved);
}

TEST(GameDefinitionSaveTest, EmptyScreenNamesAndAbsentOptionalChildrenAreLeftOut) {
  Ref<TGame> game = GameFromXml(
      R"(<game name="g" type="Game" splashlogosgs="" splashgs="" closequerygs="GS_Quit" maings="GS_Main"/>)");
  ASSERT_TRUE(game);
  const std::string saved = SavedXml(game.get());
  const std::vector<std::string> attributes = AttributeNames(saved);
  EXPECT_FALSE(Has(attributes, "splashlogosgs")) << saved;
  EXPECT_FALSE(Has(attributes, "splashgs")) << saved;
  EXPECT_TRUE(Has(attributes, "closequerygs")) << saved;
  EXPECT_TRUE(Has(attributes, "maings")) << saved;
  EXPECT_EQ(saved.find("<custom_settings"), std::string::npos);
  EXPECT_EQ(saved.find("<sounds"), std::string::npos);
}

// A game whose Init never ran has loaded no profiles and has no engine:
// shutting it down must neither crash nor write a player file.
TEST(GameShutdownTest, DoneWithoutInitSavesNothing) {
  testing::TempAppFolder app;
  testing::TempAppFolder prefs;
  // Points any write the game might make at temporary folders, so that a stray player file would
  // show up in the listings.
  Environment().preferencesOverride = prefs.Path();
  os::SetApplicationFolder(app.Path());
  const auto files = [](const std::string& folder) {
    std::vector<std::string> out;
    // Recursive and sorted, so the before and after lists compare regardless of directory order.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
      out.push_back(entry.path().string());
    std::sort(out.begin(), out.end());
    return out;
  };
  const std::vector<std::string> appBefore = files(app.Path());
  const std::vector<std::string> prefsBefore = files(prefs.Path());

  Ref<TGame> game = GameFromXml(R"(<game name="g" type="Game"/>)");
  ASSERT_TRUE(game);
  game->Done();
  // A second Done must also be harmless.
  game->Done();
  EXPECT_EQ(files(app.Path()), appBefore);
  EXPECT_EQ(files(prefs.Path()), prefsBefore);
  // No GameStand ran here to restore Environment, so it is reset by hand.
  Environment() = EngineEnvironment();
}

}  // namespace
}  // namespace kalio
