/*
 * Screen tests for the new-player dialog and the profile list. kNewUser defines the name dialog,
 * with an edit box capped at 40 and a not-unique query; kProfiles adds the list, its delete query
 * and that dialog. NewUserScreenTest types text as character key events. ProfileListTest reads the
 * list lines, marks the selected one with "*", clicks rows by their y offset, and reloads profiles
 * from disk to check what was saved. The tests cover name checks and filtering, hot keys, when
 * cancelling is allowed, and selecting, creating and deleting profiles.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen_fixture.h"
#include "shell/game_screen_new_user.h"
#include "shell/game_screen_user_profiles.h"
#include "widgets/list_box_control.h"

namespace kalio {
namespace {

using testing_support::ButtonXml;
using testing_support::QueryXml;

const std::string kNewUser = R"(
  <gamescreen type="GameScreenNewUser" name="GS_NewUser"><window><widgets>
    <widget type="EditControl" name="edit_name" visible="yes" enabled="yes" tabstop="yes" width="300"
        height="20" max="40"><widgets>
      <widget type="text_widget" name="text" visible="yes" resourcename="font" width="300" height="20"/>
    </widgets></widget>)" + ButtonXml("button_ok", 0) +
                             ButtonXml("button_cancel", 30) + "</widgets></window></gamescreen>" +
                             QueryXml("GS_QueryNotUniqueName");

class NewUserScreenTest : public testing_support::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // The edit box's preset text comes from this macro, as checked later.
    SetLanguageMacro("label_player", "Your name");
    StartGame(kNewUser);
    // Ann already exists, so "Ann" and "ann" are both refused: the name check ignores case.
    game_->GetUserProfiles()->GetOrCreate("Ann");
  }
  void Type(const std::string& text) {
    for (char c : text) Key(kMsgChar, static_cast<unsigned char>(c));
  }
};

TEST_F(NewUserScreenTest, AcceptClosesWithANewSafeNameOrAsksAgain) {
  struct Case {
    const char* name;    // given as "user_name", so it bypasses the edit box
    const char* result;  // what the opener sees, or "" when the query opens
  } cases[] = {
      {"Zoe", "GS_NewUser:user_name=Zoe"},
      {"  Bo Li  ", "GS_NewUser:user_name=Bo Li"},
      {"ABCDEFGHIJKLMNOPQRSTUVWX", "GS_NewUser:user_name=ABCDEFGHIJKLMNOPQRSTUVWX"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXY", ""},  // 25 characters
      {"Ann", ""},
      {"ann", ""},
      {"A%B%", ""},
      {"x{y}", ""},
      {"a<b", ""},
      {"a&b", ""},
      {"say \"hi\"", ""},
      {"a\\b", ""},
  };
  for (const Case& c : cases) {
    Opener()->closed.clear();
    Ref<TParamCollection> params = NewParamCollection();
    params->SetParam("user_name", Value(c.name));
    ASSERT_TRUE(game_->ShowScreen("GS_NewUser", params.get()));
    Click(Widget("GS_NewUser", "button_ok"));
    // An empty expected result means the not-unique query should open instead.
    if (*c.result) {
      EXPECT_EQ(Top(), "GS_Opener") << c.name;
      EXPECT_EQ(Opener()->closed, std::vector<std::string>{c.result}) << c.name;
    } else {
      EXPECT_EQ(Top(), "GS_QueryNotUniqueName") << c.name;
      // Yes on the query returns to the dialog, which is then hidden before the next case.
      Click(Widget("GS_QueryNotUniqueName", "button_yes"));
      EXPECT_EQ(Top(), "GS_NewUser") << c.name;
      game_->HideScreen(Screen("GS_NewUser"), nullptr);
    }
  }
}

TEST_F(NewUserScreenTest, TypedAndPastedNamesAreFilteredAndEnterAccepts) {
  ASSERT_TRUE(Show("GS_NewUser"));
  Ref<IWidget> edit = Widget("GS_NewUser", "edit_name");
  EXPECT_EQ(edit->GetPropertyValue("text_utf8").AsString(), "Your name");
  // OK on the untouched preset would take the preset: the player types.
  Type("Z%o{");
  // Typing "Z%o{" keeps only "Zo"; the paste drops the quote, & , < and backslash, and the text is
  // cut at 24 characters, giving "Zoelle with a name far t".
  engine_->clipboard = "\"e&<lle\\ with a name far too long";
  Key(kMsgChar, platform::kPasteCharacter);
  EXPECT_EQ(edit->GetPropertyValue("text_utf8").AsString(), "Zoelle with a name far t");
  // Eighteen backspaces remove " with a name far t", leaving the six characters "Zoelle".
  Type("\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b");
  Key(kMsgKeyDown, 13);
  EXPECT_EQ(Top(), "GS_Opener");
  EXPECT_EQ(Opener()->closed, std::vector<std::string>{"GS_NewUser:user_name=Zoelle"});

  // Emptied, the name is refused like a taken one.
  ASSERT_TRUE(Show("GS_NewUser"));
  // Typing and erasing a character replaces the preset, leaving an empty name.
  Type("a\b");
  Key(kMsgKeyDown, 13);
  EXPECT_EQ(Top(), "GS_QueryNotUniqueName");
}

// Alt + Enter, D, F, R or S is the game's command, also while the name box
// has the focus: none of them types its character.
TEST_F(NewUserScreenTest, HotKeysAreNotTypedIntoTheNameBox) {
  ASSERT_TRUE(Show("GS_NewUser"));
  Ref<IWidget> edit = Widget("GS_NewUser", "edit_name");
  Type("Bo");
  // Each character is sent with the Alt flag, carriage return included.
  for (char c : std::string("sSdDfFrR\r"))
    game_->KeyEvent(kMsgChar, static_cast<unsigned char>(c), platform::kAltContextFlag);
  EXPECT_EQ(edit->GetPropertyValue("text_utf8").AsString(), "Bo");
  Type("b");
  EXPECT_EQ(edit->GetPropertyValue("text_utf8").AsString(), "Bob");
}

TEST_F(NewUserScreenTest, EscapeAndCancelOnlyWhenTheDialogIsNotNecessary) {
  // Necessary=yes disables cancel, so neither Escape nor the cancel button closes the dialog.
  ASSERT_TRUE(Show("GS_NewUser", "\\Necessary=yes"));
  EXPECT_FALSE(Widget("GS_NewUser", "button_cancel")->IsEnabled());
  Key(kMsgKeyDown, 27);
  Click(Widget("GS_NewUser", "button_cancel"));
  EXPECT_EQ(Top(), "GS_NewUser");

  game_->HideScreen(Screen("GS_NewUser"), nullptr);
  Opener()->closed.clear();
  ASSERT_TRUE(Show("GS_NewUser"));
  EXPECT_TRUE(Widget("GS_NewUser", "button_cancel")->IsEnabled());
  Key(kMsgKeyDown, 27);
  EXPECT_EQ(Top(), "GS_Opener");
  // "-" is what the opener receives when the dialog closes without a name.
  EXPECT_EQ(Opener()->closed, std::vector<std::string>{"GS_NewUser:-"});
}

// The profile list with its create line, over the dialogs it opens.
const std::string kProfiles = R"(
  <gamescreen type="GameScreenUserProfiles" name="GS_Profiles"><window><widgets>
    <widget type="ListBoxControl" name="listbox_profiles" visible="yes" mousestop="yes" width="100"
        height="50" rowheight="10"/>)" +
                              ButtonXml("button_ok", 0) + ButtonXml("button_cancel", 30) +
                              ButtonXml("button_delete", 60) + "</widgets></window></gamescreen>" + R"(
  <gamescreen type="GameScreenQueryDeleteProfile" name="GS_QueryDeleteProfile"><window><widgets>
    <widget type="text_widget" name="label_user_profile_name" resourcename="font" width="100" height="20"/>
    )" + ButtonXml("button_yes", 0) +
                              ButtonXml("button_no", 30) + "</widgets></window></gamescreen>" + kNewUser;

class ProfileListTest : public testing_support::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    SetLanguageMacro("CreateNewUser", "New player");
    StartGame(kProfiles, R"(<param name="ShowHints" value="yes"/>)");
  }
  std::vector<std::string> Lines() {
    auto* list = dynamic_cast<TListBoxControl*>(Widget("GS_Profiles", "listbox_profiles").get());
    std::vector<std::string> lines;
    std::string text;
    // GetString returns false past the last row, which ends the loop.
    for (int i = 0; list->GetString(Value(i), text); ++i)
      lines.push_back((i == list->GetItemIndex() ? "*" : "") + text);
    return lines;
  }
  // A click on a row of the list (rows are 10 high from its top).
  void ClickRow(int row) {
    Ref<IWidget> list = Widget("GS_Profiles", "listbox_profiles");
    // row * 10 + 5 is the middle of the given row.
    list->HandleMouse(kMsgLButtonUp, TPoint{5, row * 10 + 5}, 0);
  }
  Ref<TUserProfileCollection> SavedProfiles() {
    Ref<TUserProfileCollection> saved = MakeRef<TUserProfileCollection>();
    saved->LoadUserProfiles(engine_.get());
    return saved;
  }
};

TEST_F(ProfileListTest, SelectingAndOkMakesTheProfileCurrentAndSavesIt) {
  TUserProfileCollection* profiles = game_->GetUserProfiles();
  profiles->GetOrCreate("Ann");
  profiles->GetOrCreate("Bo")->GetParams()->SetParam("ShowHints", Value("no"));
  profiles->SetCurrent("Ann");
  ASSERT_TRUE(Show("GS_Profiles"));
  // Row 0 is the create line, taken from the CreateNewUser macro; the profiles follow, with the
  // current one selected.
  EXPECT_EQ(Lines(), (std::vector<std::string>{"New player", "*Ann", "Bo"}));
  ClickRow(2);
  EXPECT_EQ(Screen<TGameScreenUserProfiles>("GS_Profiles")->SelectedName(), "Bo");
  Click(Widget("GS_Profiles", "button_ok"));
  EXPECT_EQ(Top(), "GS_Opener");
  EXPECT_EQ(profiles->GetCurrent()->GetName(), "Bo");
  EXPECT_EQ(SavedProfiles()->GetCurrent()->GetName(), "Bo");
  EXPECT_EQ(Lines(), std::vector<std::string>{}) << "hiding empties the list";

  // Cancel keeps the current profile; the create line opens the dialog,
  // whose new name is created, selected and saved.
  ASSERT_TRUE(Show("GS_Profiles"));
  // Ann is selected, but Cancel must not make her current.
  ClickRow(1);
  Click(Widget("GS_Profiles", "button_cancel"));
  EXPECT_EQ(profiles->GetCurrent()->GetName(), "Bo");
  ASSERT_TRUE(Show("GS_Profiles"));
  ClickRow(0);
  EXPECT_EQ(Top(), "GS_NewUser");
  // The typed "Cy" replaces the preset name; the new profile brings the saved count to 3.
  for (char c : std::string("Cy")) Key(kMsgChar, static_cast<uint64_t>(c));
  Click(Widget("GS_NewUser", "button_ok"));
  EXPECT_EQ(Top(), "GS_Opener");
  EXPECT_EQ(SavedProfiles()->GetCurrent()->GetName(), "Cy");
  EXPECT_EQ(SavedProfiles()->Count(), 3);
}

TEST_F(ProfileListTest, DeletingTheLastProfileClearsTheCurrentAndAsksForANewOne) {
  TUserProfileCollection* profiles = game_->GetUserProfiles();
  profiles->GetOrCreate("Ann");
  profiles->GetOrCreate("Bo");
  profiles->SetCurrent("Ann");
  ASSERT_TRUE(Show("GS_Profiles"));

  // Deleting the current profile selects the next, which becomes current.
  Click(Widget("GS_Profiles", "button_delete"));
  EXPECT_EQ(Top(), "GS_QueryDeleteProfile");
  EXPECT_EQ(Widget("GS_QueryDeleteProfile", "label_user_profile_name")->GetPropertyValue("text").AsString(),
            "Ann");
  // Ann is deleted; Bo becomes both selected and current, and this is saved.
  Click(Widget("GS_QueryDeleteProfile", "button_yes"));
  EXPECT_EQ(Top(), "GS_Profiles");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"New player", "*Bo"}));
  EXPECT_EQ(SavedProfiles()->GetCurrent()->GetName(), "Bo");

  // Answering no deletes nothing.
  Click(Widget("GS_Profiles", "button_delete"));
  Click(Widget("GS_QueryDeleteProfile", "button_no"));
  // After "No", Bo is still the only profile.
  EXPECT_EQ(profiles->Count(), 1);

  Click(Widget("GS_Profiles", "button_delete"));
  Click(Widget("GS_QueryDeleteProfile", "button_yes"));
  // Deleting the last profile opens the name dialog with cancel not allowed, clears the current
  // profile and saves an empty collection.
  EXPECT_EQ(Top(), "GS_NewUser");
  EXPECT_FALSE(Screen<TGameScreenNewUser>("GS_NewUser")->IsCancelAllowed());
  EXPECT_EQ(profiles->GetCurrent(), nullptr);
  Ref<TUserProfileCollection> saved = SavedProfiles();
  EXPECT_EQ(saved->Count(), 0);
  EXPECT_EQ(saved->GetCurrent(), nullptr);
}

}  // namespace
}  // namespace kalio
