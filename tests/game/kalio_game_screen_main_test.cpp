#include "game/kalio_game_screen_main.h"

#include <gtest/gtest.h>

#include <string>

#include "game/defs/defs_fixture.h"
#include "platform/messages.h"
#include "shell/game_screen_new_user.h"
#include "shell/screen_fixture.h"

namespace kalio {
namespace {

using testing_support::ButtonXml;
using testing_support::QueryXml;

// The main window's show effect: four steps of a fade-in.
const std::string kShowEffect = R"(<effects type="appearance_effects" name="effects" visible="yes"><widgets>
    <widget type="func_appearance_effect" name="show_effect" visible="no" durationtime="200"
        surfaceparamname="steps/surface1"><widgets>
      <widget type="sequience_transition_effect" name="steps" visible="yes" durationtime="200"><widgets>
        <widget type="surface_widget" name="step0" visible="no" transparentlevel="60" aliases="\surface1=surface"/>
        <widget type="surface_widget" name="step1" visible="no" transparentlevel="120" aliases="\surface1=surface"/>
        <widget type="surface_widget" name="step2" visible="no" transparentlevel="180" aliases="\surface1=surface"/>
        <widget type="surface_widget" name="step3" visible="no" transparentlevel="240" aliases="\surface1=surface"/>
      </widgets></widget></widgets></widget></widgets></effects>)";

std::string Screens(const std::string& mainEffects, const std::string& mainContent) {
  return R"(
  <gamescreen type="KalioGameScreenMain" name="GS_Main">)" +
         mainContent + "<window>" + mainEffects + R"(<widgets>
    <widget type="text_widget" name="welcome_message" visible="yes" resourcename="font" width="400"
        height="20" text_utf8="%welcome%"/>
  </widgets></window></gamescreen>
  <gamescreen type="GameScreen" name="GS_Map"><window/></gamescreen>
  <gamescreen type="GameScreen" name="GS_HighScores"><window/></gamescreen>
  <gamescreen type="GameScreenNewUser" name="GS_NewUser"><window><widgets>
    <widget type="EditControl" name="edit_name" visible="yes" enabled="yes" tabstop="yes" width="300"
        height="20"><widgets>
      <widget type="text_widget" name="text" visible="yes" resourcename="font" width="300" height="20"/>
    </widgets></widget>)" +
         ButtonXml("button_ok", 0) + ButtonXml("button_cancel", 30) + "</widgets></window></gamescreen>" +
         QueryXml("GS_QueryNotUniqueName") +
         R"(<gamescreen type="GameScreenQuit" name="GS_Quit"><window><widgets>)" +
         ButtonXml("button_exit", 0) + ButtonXml("button_cancel", 30) + "</widgets></window></gamescreen>";
}

class MainScreenTest : public testing_support::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // The greetings come from the language file and name the player
    // through the "username" macro: one for a player who joined in this
    // run, one for a player coming back.
    const std::string lang = (root_ / "app" / "test.lng").string();
    WriteFile(lang, R"(<lang id="1" name="Test"><strings>
      <string name="username">guest</string>
      <string name="welcome_new">Nice to meet you, %username%!</string>
      <string name="welcome">Hello, %username%!</string></strings></lang>)");
    ASSERT_TRUE(MultiLanguages()->LoadFile(lang));
    SetLanguageMacro("username", "");
    StartGame(Screens(MainEffects(), MainContent()), R"(<param name="ShowHints" value="yes"/>)");
  }
  virtual std::string MainEffects() { return ""; }
  virtual std::string MainContent() { return ""; }
  std::string Welcome() { return Widget("GS_Main", "welcome_message")->GetPropertyValue("text").AsString(); }
  std::string ShowHints() { return game_->GetParam("ShowHints").AsString(); }
  TUserProfileCollection* Profiles() { return game_->GetUserProfiles(); }
  // The players as a later run of the game finds them: saved and read back.
  void NextRun() {
    const std::string current = Profiles()->GetCurrent() ? Profiles()->GetCurrent()->GetName() : "";
    Profiles()->SaveUserProfiles(engine_.get());
    Profiles()->Clear();
    Profiles()->LoadUserProfiles(engine_.get());
    ASSERT_EQ(Profiles()->GetCurrent() ? Profiles()->GetCurrent()->GetName() : "", current);
  }
};

TEST_F(MainScreenTest, WithoutAPlayerTheNameDialogOpensAndCannotBeCancelled) {
  ASSERT_TRUE(Show("GS_Main"));
  EXPECT_EQ(Top(), "GS_NewUser");
  EXPECT_FALSE(Screen<TGameScreenNewUser>("GS_NewUser")->IsCancelAllowed());
  Key(kMsgKeyDown, 27);
  EXPECT_EQ(Top(), "GS_NewUser");
  // The main screen below keeps its own cursor and activity out of the way.
  EXPECT_FALSE(Screen("GS_Main")->IsActive());
  EXPECT_TRUE(Screen("GS_NewUser")->IsActive());
}

class MainScreenWithEffectTest : public MainScreenTest {
 protected:
  std::string MainEffects() override { return kShowEffect; }
};

TEST_F(MainScreenWithEffectTest, TheNamePromptWaitsUntilTheMenuHasAppeared) {
  ASSERT_TRUE(Show("GS_Main"));
  IWidget* window = Screen("GS_Main")->GetWindowWidget();
  ASSERT_TRUE(window->GetPropertyValue("applyingeffect").AsBool(false));
  // Covering the menu now would freeze its fade-in half-way.
  EXPECT_EQ(Top(), "GS_Main");
  for (int i = 0; i < 10 && Top() == "GS_Main"; ++i) game_->Update(50);
  EXPECT_EQ(Top(), "GS_NewUser");
  EXPECT_FALSE(window->GetPropertyValue("applyingeffect").AsBool(true));
}

TEST_F(MainScreenTest, TheCurrentPlayerIsGreetedAndBringsTheHintSetting) {
  struct Case {
    const char* player;
    const char* showHints;  // the profile's parameter; nullptr: not set
    const char* expected;
  } cases[] = {{"Ann", "no", "no"}, {"Bea", nullptr, "yes"}, {"Cy", "yes", "yes"}};
  for (const Case& c : cases) {
    Ref<IUserProfile> profile = Profiles()->GetOrCreate(c.player);
    if (c.showHints) profile->GetParams()->SetParam("ShowHints", Value(c.showHints));
    Profiles()->SetCurrent(c.player);
    NextRun();
    ASSERT_TRUE(Show("GS_Main"));
    EXPECT_EQ(Top(), "GS_Main") << c.player;
    EXPECT_EQ(Welcome(), std::string("Hello, ") + c.player + "!");
    EXPECT_EQ(ShowHints(), c.expected) << c.player;
    // The hint setting is one of the player's saved options.
    std::string stored;
    EXPECT_TRUE(GetOption("ShowHints", stored));
    EXPECT_EQ(stored, c.expected) << c.player;
    game_->HideScreen(Screen("GS_Main"), nullptr);
  }
}

TEST_F(MainScreenTest, TheNewPlayerIsCreatedSelectedSavedAndGreeted) {
  ASSERT_TRUE(Show("GS_Main"));
  ASSERT_EQ(Top(), "GS_NewUser");
  for (char c : std::string("Zoe")) Key(kMsgChar, static_cast<unsigned char>(c));
  Key(kMsgKeyDown, 13);
  EXPECT_EQ(Top(), "GS_Main");
  ASSERT_TRUE(Profiles()->GetCurrent());
  EXPECT_EQ(Profiles()->GetCurrent()->GetName(), "Zoe");
  EXPECT_EQ(Welcome(), "Nice to meet you, Zoe!");
  EXPECT_EQ(ShowHints(), "yes");
  // Saved at once: a fresh store reads the player back as the current one.
  Ref<TUserProfileCollection> saved = MakeRef<TUserProfileCollection>();
  saved->LoadUserProfiles(engine_.get());
  ASSERT_TRUE(saved->GetCurrent());
  EXPECT_EQ(saved->GetCurrent()->GetName(), "Zoe");
  EXPECT_EQ(saved->Count(), 1);
}

TEST_F(MainScreenTest, AScreenClosingAboveRefreshesTheGreetingAndTheMapLeadsToTheScores) {
  Profiles()->GetOrCreate("Ann");
  Profiles()->GetOrCreate("Bea")->GetParams()->SetParam("ShowHints", Value("no"));
  Profiles()->SetCurrent("Ann");
  NextRun();
  ASSERT_TRUE(Show("GS_Main"));
  ASSERT_EQ(Welcome(), "Hello, Ann!");
  // Another player chosen while the map was up.
  ASSERT_TRUE(Show("GS_Map"));
  Profiles()->SetCurrent("Bea");
  game_->HideScreen(Screen("GS_Map"), nullptr);
  EXPECT_EQ(Welcome(), "Hello, Bea!");
  EXPECT_EQ(ShowHints(), "no");
  ASSERT_EQ(Top(), "GS_HighScores");
  ASSERT_TRUE(Screen("GS_HighScores")->ShowParams());
  EXPECT_EQ(Screen("GS_HighScores")->ShowParams()->GetParamValue("ShowNewRecord", Value("")).AsString(),
            "yes");
  // The scores closing only refreshes.
  game_->HideScreen(Screen("GS_HighScores"), nullptr);
  EXPECT_EQ(Top(), "GS_Main");
  // A player deleted elsewhere: the dialog comes back, as necessary.
  ASSERT_TRUE(Show("GS_Map"));
  Profiles()->Delete("Bea");
  game_->HideScreen(Screen("GS_Map"), nullptr);
  EXPECT_EQ(Top(), "GS_NewUser");
  EXPECT_FALSE(Screen<TGameScreenNewUser>("GS_NewUser")->IsCancelAllowed());
}

TEST_F(MainScreenTest, APlayerWhoJustJoinedIsWelcomedAndOneFromAnEarlierRunWelcomedBack) {
  // Zoe names herself at the first start.
  ASSERT_TRUE(Show("GS_Main"));
  ASSERT_EQ(Top(), "GS_NewUser");
  for (char c : std::string("Zoe")) Key(kMsgChar, static_cast<unsigned char>(c));
  Key(kMsgKeyDown, 13);
  ASSERT_EQ(Top(), "GS_Main");
  EXPECT_EQ(Welcome(), "Nice to meet you, Zoe!");
  // Still her first visit when a screen above closes.
  ASSERT_TRUE(Show("GS_HighScores"));
  game_->HideScreen(Screen("GS_HighScores"), nullptr);
  EXPECT_EQ(Welcome(), "Nice to meet you, Zoe!");
  game_->HideScreen(Screen("GS_Main"), nullptr);

  // The next run: Zoe comes back; Max joins (as the players dialog makes
  // a player) and is new, while Zoe is still a returning player.
  NextRun();
  ASSERT_TRUE(Show("GS_Main"));
  EXPECT_EQ(Welcome(), "Hello, Zoe!");
  Profiles()->GetOrCreate("Max");
  Profiles()->SetCurrent("Max");
  ASSERT_TRUE(Show("GS_HighScores"));
  game_->HideScreen(Screen("GS_HighScores"), nullptr);
  EXPECT_EQ(Welcome(), "Nice to meet you, Max!");
  Profiles()->SetCurrent("Zoe");
  ASSERT_TRUE(Show("GS_HighScores"));
  game_->HideScreen(Screen("GS_HighScores"), nullptr);
  EXPECT_EQ(Welcome(), "Hello, Zoe!");
}

TEST_F(MainScreenTest, EscapeAsksWhetherToQuit) {
  Profiles()->GetOrCreate("Ann");
  Profiles()->SetCurrent("Ann");
  ASSERT_TRUE(Show("GS_Main"));
  ASSERT_EQ(Top(), "GS_Main");
  // Only its key-down asks, and a key held down from before does not.
  Key(kMsgKeyUp, 27);
  EXPECT_EQ(Top(), "GS_Main");
  game_->KeyEvent(kMsgKeyDown, 27, platform::KeyDownLParam(true));
  EXPECT_EQ(Top(), "GS_Main");
  game_->KeyEvent(kMsgKeyDown, 27, platform::KeyDownLParam(false));
  EXPECT_EQ(Top(), "GS_Quit");
  // The query's own Escape keeps the player in the game.
  game_->KeyEvent(kMsgKeyDown, 27, platform::KeyDownLParam(false));
  EXPECT_EQ(Top(), "GS_Main");
}

class MainScreenDefinitionsTest : public MainScreenTest {
 protected:
  std::string MainContent() override {
    return std::string(testing_support::kLevelsXml) + testing_support::kSalonsXml +
           testing_support::kDefsServicesXml + R"(<station_types><station_type name="dress"><properties>
           <param name="z" value="4"/></properties></station_type><station_type name="cash"/></station_types>
           <client_types><client_type name="lady"><properties><param name="tip" value="7"/></properties>
           </client_type></client_types>)";
  }
  // The names under which something is published, in this order.
  std::string Published() {
    std::string out;
    for (const char* name : {"ClientTypes", "StationTypes", "SalonsDef", "LevelDefRefs", "Services"})
      if (game_->GetParam(name).AsObject()) out += std::string(out.empty() ? "" : ",") + name;
    return out;
  }
};

// The game gives the screens their owner before any widgets load, so a
// board attaching while the windows load finds the collections; the shell's
// high-score screen reads the level names from the same list.
TEST_F(MainScreenDefinitionsTest, TheCollectionsArePublishedFromTheStartUntilTheMenuCloses) {
  EXPECT_EQ(Published(), "ClientTypes,StationTypes,SalonsDef,LevelDefRefs,Services");
  auto* main = Screen<TKalioGameScreenMain>("GS_Main");
  EXPECT_EQ(game_->GetParam("SalonsDef").AsObjectOf<ISalonDefCollection>(), main->GetSalons());
  EXPECT_EQ(game_->GetParam("Services").AsObjectOf<IServiceCollection>(), main->GetServices());
  EXPECT_EQ(game_->GetParam("ClientTypes").AsObjectOf<IClientTypeCollection>(), main->GetClientTypes());
  EXPECT_EQ(main->GetClientTypes()->Count(), 1);
  EXPECT_EQ(main->GetSalons()->Count(), 2);
  EXPECT_EQ(main->GetServices()->Count(), 2);
  EXPECT_EQ(game_->GetParam("StationTypes").AsObjectOf<IStationTypeCollection>(), main->GetStationTypes());
  EXPECT_EQ(main->GetStationTypes()->Count(), 2);
  Ref<ILevelDisplayNames> names = game_->GetParam("LevelDefRefs").AsObjectOf<ILevelDisplayNames>();
  ASSERT_TRUE(names);
  std::string name;
  EXPECT_TRUE(names->GetLevelDisplayName(1, name));
  EXPECT_EQ(name, "Monday");
  EXPECT_FALSE(names->GetLevelDisplayName(72, name));

  Profiles()->GetOrCreate("Ann");
  Profiles()->SetCurrent("Ann");
  ASSERT_TRUE(Show("GS_Main"));
  ASSERT_TRUE(Show("GS_Map"));
  EXPECT_EQ(Published(), "ClientTypes,StationTypes,SalonsDef,LevelDefRefs,Services");
  game_->HideScreen(Screen("GS_Map"), nullptr);
  game_->HideScreen(Screen("GS_HighScores"), nullptr);
  ASSERT_EQ(Top(), "GS_Main");
  game_->HideScreen(main, nullptr);
  EXPECT_EQ(Published(), "");
  ASSERT_TRUE(Show("GS_Main"));
  EXPECT_EQ(Published(), "ClientTypes,StationTypes,SalonsDef,LevelDefRefs,Services");
  // Something else published under a name meanwhile stays.
  game_->SetParam("Services", Value("elsewhere"));
  main->ReleaseWidgets();
  EXPECT_EQ(Published(), "");
  EXPECT_EQ(game_->GetParam("Services").AsString(), "elsewhere");
}

// The collections come back as the screen's definition gave them.
TEST_F(MainScreenDefinitionsTest, TheCollectionsAreSavedWithTheScreen) {
  Ref<IHierStorageRoot> root = CreateRootStorage("gamescreen");
  Screen("GS_Main")->Save(root->Root().get());
  const std::string saved = root->Root()->GetXml();
  Ref<TAbstractObject> again = CreateObjectFromNode(CreateStorageFromUTF8(saved).get());
  auto* main = dynamic_cast<TKalioGameScreenMain*>(again.get());
  ASSERT_TRUE(main) << saved;
  EXPECT_EQ(main->GetLevels()->GetDisplayName(1), "Monday");
  EXPECT_TRUE(main->GetSalons()->Get(Value("1"))->GetClientPaths());
  EXPECT_EQ(main->GetServices()->GetService(Value("makeup"))->GetParams()->Get("cost_def").AsString(), "15");
  EXPECT_EQ(main->GetClientTypes()->GetClientType(Value("lady"))->GetParams()->Get("tip").AsString(), "7");
  EXPECT_EQ(main->GetStationTypes()->GetStationType(Value("DRESS"))->GetParams()->Get("z").AsString(), "4");
  EXPECT_EQ(main->GetStationTypes()->GetStationType(Value(1))->GetName(), "cash");
}

}  // namespace
}  // namespace kalio
