/*
 * Drives the options screen built from inline widget XML: three check boxes, a sound track bar,
 * two volume bars each made of a label and a progress bar, and step buttons. The fixture helpers
 * read a check box state, an option from the option store ("(none)" when it is unset), and a
 * volume bar as "label percent". The tests cover saved options overriding the game definition,
 * changes reaching the game, the options file and the current profile, whole-number parsing of
 * volumes, and letting go of a held slider when the screen closes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/global_options.h"
#include "screen_fixture.h"
#include "shell/kalio_game_screen_options.h"
#include "shell/user_profile.h"

namespace kalio {
namespace {

using testing_support::ButtonXml;

std::string CheckBox(const std::string& name, int left) {
  return R"(<widget type="CheckBoxControl" name=")" + name + R"(" visible="yes" mousestop="yes" enabled="yes"
      anchor_left=")" +
         std::to_string(left) + R"(" anchor_top="10" width="20" height="20"/>)";
}
// Bar reads this group's children by the names "label" and "progressbar".
std::string VolumeBar(const std::string& name, int top) {
  return R"(<widget type="group_widget" name=")" + name + R"(" visible="yes" anchor_top=")" +
         std::to_string(top) +
         R"("><widgets>
      <widget type="text_widget" name="label" resourcename="font" width="40" height="12"/>
      <widget type="ProgressBarControl" name="progressbar"><widgets>
        <widget type="rect_widget" name="bar" width="100" height="5"/></widgets></widget>
    </widgets></widget>)";
}

const std::string kOptions = R"(
  <gamescreen type="KalioGameScreenOptions" name="GS_Options"><window><widgets>)" +
                             CheckBox("checkbox_screenmode", 0) + CheckBox("checkbox_widescreenmode", 30) +
                             CheckBox("checkbox_showhints", 60) + R"(
    <widget type="TrackBarControl" name="trackbar_soundvolume" visible="yes" max="100" width="100" height="10"
        anchor_top="40"/>)" + VolumeBar("bar_soundvolume", 60) +
                             VolumeBar("bar_musicvolume", 80) + ButtonXml("button_volumesound_down", 0) +
                             ButtonXml("button_volumesound_up", 30) + ButtonXml("button_volumemusic_up", 60) +
                             ButtonXml("button_close", 90) + "</widgets></window></gamescreen>";

// IsAvailableWideScreenMode "no" disables the wide-screen box; MusicVolume is absent on purpose,
// to test the missing-volume default.
const std::string kDefinition = R"(
  <param name="FullScreenMode" value="yes"/>
  <param name="WideScreenMode" value="yes"/>
  <param name="IsAvailableWideScreenMode" value="no"/>
  <param name="ShowHints" value="no"/>
  <param name="SoundVolume" value="95"/>)";

class OptionsScreenTest : public testing_support::ScreenTest {
 protected:
  bool Checked(const std::string& box) {
    return Widget("GS_Options", box)->GetPropertyValue("CheckBoxState").AsBool();
  }
  std::string Option(const std::string& name) {
    std::string value = "(none)";
    GetOption(name, value);
    return value;
  }
  // The progress bar position is a fraction; it is scaled by 100 and rounded half to even, so 0.3
  // is shown as 30.
  std::string Bar(const std::string& bar) {
    Ref<IWidget> group = Widget("GS_Options", bar);
    return group->GetChild("label")->GetPropertyValue("text").AsString() + " " +
           std::to_string(
               RoundHalfEven(100 * group->GetChild("progressbar")->GetPropertyValue("position").AsDouble()));
  }
};

TEST_F(OptionsScreenTest, ShowsTheGameParametersWithSavedOptionsOverTheDefinition) {
  // Options saved before the game starts override the definition: FullScreenMode goes from yes to
  // no, and SoundVolume from 95 to 30.
  SetOption("FullScreenMode", "no");
  SetOption("SoundVolume", "30");
  StartGame(kOptions, kDefinition);
  ASSERT_TRUE(Show("GS_Options"));
  EXPECT_FALSE(Checked("checkbox_screenmode"));
  EXPECT_TRUE(Widget("GS_Options", "checkbox_screenmode")->IsEnabled());
  EXPECT_TRUE(Checked("checkbox_widescreenmode"));
  // The box is checked but disabled, because wide-screen mode is not available.
  EXPECT_FALSE(Widget("GS_Options", "checkbox_widescreenmode")->IsEnabled());
  EXPECT_FALSE(Checked("checkbox_showhints"));
  EXPECT_EQ(Widget("GS_Options", "trackbar_soundvolume")->GetPropertyValue("position").AsInt(), 30);
  EXPECT_EQ(Bar("bar_soundvolume"), "30 30");
  EXPECT_EQ(Bar("bar_musicvolume"), "50 50") << "a missing volume counts as 50";
}

TEST_F(OptionsScreenTest, ChangesGoThroughTheGameIntoTheOptionsFile) {
  StartGame(kOptions, kDefinition);
  game_->GetUserProfiles()->GetOrCreate("Ann");
  game_->GetUserProfiles()->SetCurrent("Ann");
  ASSERT_TRUE(Show("GS_Options"));
  EXPECT_TRUE(Checked("checkbox_screenmode"));
  // The screen-mode box starts checked, so the click turns FullScreenMode to "no".
  Click(Widget("GS_Options", "checkbox_screenmode"));
  Click(Widget("GS_Options", "checkbox_showhints"));
  EXPECT_EQ(game_->GetParam("FullScreenMode").AsString(), "no");
  EXPECT_EQ(Option("FullScreenMode"), "no");
  EXPECT_EQ(Option("ShowHints"), "yes");
  EXPECT_EQ(game_->GetUserProfiles()->GetCurrent()->GetParams()->Get("ShowHints").AsString(), "yes");
  // Saved at once: a crash now must not undo it on the next start.
  {
    // Reloads the profiles from disk to check that the change was saved at once.
    Ref<TUserProfileCollection> onDisk = MakeRef<TUserProfileCollection>();
    onDisk->LoadUserProfiles(engine_.get());
    Ref<IUserProfile> ann = onDisk->Get("Ann");
    ASSERT_TRUE(ann);
    EXPECT_EQ(ann->GetParams()->Get("ShowHints").AsString(), "yes");
  }

  // Moving the track bar writes the option directly, with no button press.
  Widget("GS_Options", "trackbar_soundvolume")->SetPropertyValue("position", Value(40));
  EXPECT_EQ(Option("SoundVolume"), "40");

  // The step buttons stop at 100; a missing volume starts at 50.
  Widget("GS_Options", "trackbar_soundvolume")->SetPropertyValue("position", Value(95));
  std::vector<std::string> seen;
  for (int i = 0; i < 2; ++i) {
    Click(Widget("GS_Options", "button_volumesound_up"));
    seen.push_back(Option("SoundVolume") + "/" + Bar("bar_soundvolume"));
  }
  Click(Widget("GS_Options", "button_volumemusic_up"));
  seen.push_back(Option("MusicVolume") + "/" + Bar("bar_musicvolume"));
  Click(Widget("GS_Options", "button_volumesound_down"));
  seen.push_back(Option("SoundVolume") + "/" + Bar("bar_soundvolume"));
  // From 95, the first step up stops at 100 and the second stays there; music steps from missing
  // to 50; sound then steps down from 100 to 90 in steps of 10.
  EXPECT_EQ(seen, (std::vector<std::string>{"100/100 100", "100/100 100", "50/50 50", "90/90 90"}));

  // Escape (key 27) closes the options screen.
  Key(kMsgKeyDown, 27);
  EXPECT_EQ(Top(), "GS_Opener");
}

// A volume is a whole number: text that is none (a float text included)
// counts as a missing volume, shown as 50 and set to 50 by a step.
TEST_F(OptionsScreenTest, AVolumeThatIsNoWholeNumberCountsAsMissing) {
  StartGame(kOptions, kDefinition);
  struct Case {
    const char* volume;
    const char* shown;
    const char* afterStepUp;  // the default step is 10
  } cases[] = {
      {"62", "62 62", "72"},    {" 40 ", "40 40", "50"}, {"$1E", "30 30", "40"}, {"62.5", "50 50", "50"},
      {"800.6", "50 50", "50"}, {"1e3", "50 50", "50"},  {"abc", "50 50", "50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.volume);
    game_->SetParam("SoundVolume", Value(c.volume));
    ASSERT_TRUE(Show("GS_Options"));
    EXPECT_EQ(Bar("bar_soundvolume"), c.shown);
    Click(Widget("GS_Options", "button_volumesound_up"));
    EXPECT_EQ(game_->GetParam("SoundVolume").AsString(), c.afterStepUp);
    // Closing between cases makes each Show open the screen anew with the new parameter.
    Key(kMsgKeyDown, 27);
  }
}

TEST_F(OptionsScreenTest, ASliderHeldWhenTheScreenClosesIsLetGo) {
  StartGame(R"(<gamescreen type="GameScreenOptions" name="GS_Options"><window><widgets>
      <widget type="TrackBarControl" name="trackbar_soundvolume" visible="yes" mousestop="yes" enabled="yes"
          max="100" width="110" height="10" anchor_top="40"><widgets>
        <widget type="rect_widget" name="image_slider" visible="yes" width="10" height="10"/>
      </widgets></widget></widgets></window></gamescreen>)",
            R"(<param name="SoundVolume" value="0"/>)");
  ASSERT_TRUE(Show("GS_Options"));
  // Advancing the clock by the input gate lets the freshly shown screen accept mouse input.
  game_->Update(TGameScreen::kInputGateMs);
  // The player grabs the slider and leaves with Escape before letting go.
  ASSERT_TRUE(game_->MouseEvent(kMsgLButtonDown, TPoint{5, 45}, 1));
  Key(kMsgKeyDown, 27);
  ASSERT_EQ(Top(), "GS_Opener");
  auto* bar = dynamic_cast<TControlWidget*>(Widget("GS_Options", "trackbar_soundvolume").get());
  ASSERT_NE(bar, nullptr);
  EXPECT_FALSE(bar->IsPressed());
  // Back in the options, the mouse only passes over the bar.
  ASSERT_TRUE(Show("GS_Options"));
  game_->Update(TGameScreen::kInputGateMs);
  game_->MouseEvent(kMsgMouseMove, TPoint{60, 45}, 0);
  // The press was released when the screen closed, so passing the mouse over the bar moves
  // nothing.
  EXPECT_EQ(bar->GetPropertyValue("position").AsInt(), 0);
  EXPECT_EQ(Option("SoundVolume"), "0");
}

}  // namespace
}  // namespace kalio
