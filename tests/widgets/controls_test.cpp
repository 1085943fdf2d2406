/*
 * Tests the control widgets by loading each one from XML into a Scene: a window at the origin
 * holding that single control, placed on a TControlScreen. The screen records what a control asks
 * of it: the events sent as (name, code) pairs, mouse capture and its releases, focus, and the
 * game screens shown or hidden. TOpeningEngine records the files and URLs the controls open and
 * supplies the clipboard text. Mouse messages go straight into the control's HandleMouse, with
 * points in window coordinates. `screen->Frame(ms)` advances the clock, and hover is driven
 * through `screen->cursor`.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "fake_engine.h"
#include "framework/multi_languages.h"
#include "resource_fixture.h"
#include "screen_fixture.h"
#include "widget_fixture.h"
#include "widgets/button_control.h"
#include "widgets/check_box_control.h"
#include "widgets/control_text_vizualization.h"
#include "widgets/edit_control.h"
#include "widgets/label_control.h"
#include "widgets/list_box_control.h"
#include "widgets/num_label_control.h"
#include "widgets/progress_bar_control.h"
#include "widgets/radio_group_control.h"
#include "widgets/sequence_control.h"
#include "widgets/track_bar_control.h"

namespace kalio {
namespace {

using testing_support::LoadAs;
using testing_support::TControlScreen;
using testing_support::TFakeEngine;
using testing_support::TTestOwner;

// Records each open request with a "file:" or "url:" prefix and reports success, so tests can
// compare `opened` against expected strings. Paste reads from the settable `clipboard` field.
class TOpeningEngine : public testing_support::TResourceEngine {
 public:
  bool OpenFile(const std::string& f) override {
    opened.push_back("file:" + f);
    return true;
  }
  bool OpenURL(const std::string& u) override {
    opened.push_back("url:" + u);
    return true;
  }
  std::string GetClipboardText() override { return clipboard; }
  std::vector<std::string> opened;
  std::string clipboard;
};

// A window at the origin holding one control loaded from xml.
template <class T>
struct Scene {
  // The control is added to the window only if it loaded; the failed load is still reported
  // through EXPECT_TRUE.
  explicit Scene(const std::string& controlXml) {
    screen = MakeRef<TControlScreen>();
    screen->engine = &engine;
    Ref<TVisualGroupWidget> window = LoadAs<TVisualGroupWidget>(
        R"(<widget type="group_widget" name="window" visible="yes" mousestop="yes"/>)");
    control = LoadAs<T>(controlXml);
    EXPECT_TRUE(control);
    if (control) window->AddWidget(Ref<IWidget>(control.get()));
    screen->SetWindow(window);
  }
  // Detaches the window so the control leaves the screen before the screen and engine go away.
  ~Scene() { screen->window->Detach(); }
  // Bypasses the window's hit-testing: the point goes straight to the control with flags 0.
  bool Mouse(uint32_t message, int x, int y) { return control->HandleMouse(message, TPoint{x, y}, 0); }
  bool Shows(const std::string& child) { return control->GetChild(child)->IsVisible(); }

  // Declared before `screen`, so the engine is destroyed after the screen that points to it.
  TOpeningEngine engine;
  Ref<TControlScreen> screen;
  Ref<T> control;
};

// The button covers x 10..30 and y 10..20 in window coordinates. The selected and disabled images
// can be left out so that tests can exercise the fallback to the normal image.
std::string Button(const std::string& attrs, bool withSelected = true, bool withDisabled = true) {
  std::string xml = R"(<widget type="ButtonControl" name="b" visible="yes" mousestop="yes" anchor_left="10"
      anchor_top="10" width="20" height="10" )" +
                    attrs + R"(><widgets>
      <widget type="rect_widget" name="image_normal" width="20" height="10"/>)";
  if (withSelected) xml += R"(<widget type="rect_widget" name="image_selected" width="20" height="10"/>)";
  if (withDisabled) xml += R"(<widget type="rect_widget" name="image_disabled" width="20" height="10"/>)";
  return xml + "</widgets></widget>";
}

// INT_MIN and INT64_MIN are included because their magnitude has no positive value of the same
// type. The last check passes a custom separator instead of the comma.
TEST(FormatThousandsTest, GroupsDigitsByThree) {
  struct Case {
    int64_t n;
    const char* text;
  } cases[] = {
      {0, "0"},
      {999, "999"},
      {1000, "1,000"},
      {-1234567, "-1,234,567"},
      {-999, "-999"},
      {INT_MIN, "-2,147,483,648"},
      {INT64_MIN, "-9,223,372,036,854,775,808"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatThousands(c.n), c.text) << c.n;
  EXPECT_EQ(FormatThousands(1234567, "."), "1.234.567");
}

// Press at (15,15) inside the button, then release at (30,20), which is exactly on the right and
// bottom edges and still counts as a click (code 1).
TEST(ButtonControlTest, ClickInsideSendsEventOneAndReleasesCapture) {
  Scene<TButtonControl> s(Button(R"(enabled="yes")"));
  EXPECT_TRUE(s.Mouse(kMsgLButtonDown, 15, 15));
  EXPECT_EQ(s.screen->capture, s.control.get());
  EXPECT_TRUE(s.control->IsPressed());
  EXPECT_TRUE(s.Mouse(kMsgLButtonUp, 30, 20));  // the edges count as inside
  EXPECT_EQ(s.screen->events, (std::vector<TControlScreen::Event>{{"b", 1}}));
  EXPECT_EQ(s.screen->capture, nullptr);
  EXPECT_FALSE(s.control->IsPressed());
  // A release without a press is not the button's.
  EXPECT_FALSE(s.Mouse(kMsgLButtonUp, 15, 15));
  EXPECT_EQ(s.screen->events.size(), 1u);
}

// x 31 is one pixel past the right edge. The release is still consumed and the capture is released
// once, but no event is sent.
TEST(ButtonControlTest, ReleaseOutsideDoesNothingButEndsThePress) {
  Scene<TButtonControl> s(Button(R"(enabled="yes")"));
  ASSERT_TRUE(s.Mouse(kMsgLButtonDown, 15, 15));
  EXPECT_TRUE(s.Mouse(kMsgLButtonUp, 31, 15));
  EXPECT_TRUE(s.screen->events.empty());
  EXPECT_EQ(s.screen->releases, 1);
  EXPECT_FALSE(s.control->IsPressed());
}

// Without `enabled="yes"` the button loads disabled. When there is no disabled image, the normal
// image is shown instead.
TEST(ButtonControlTest, DisabledButtonIgnoresPressesAndShowsItsDisabledImage) {
  for (bool withDisabled : {true, false}) {
    Scene<TButtonControl> s(Button("", true, withDisabled));
    EXPECT_FALSE(s.Mouse(kMsgLButtonDown, 15, 15));
    EXPECT_FALSE(s.Mouse(kMsgLButtonUp, 15, 15));
    EXPECT_EQ(s.screen->capture, nullptr);
    EXPECT_TRUE(s.screen->events.empty());
    EXPECT_EQ(s.control->GetState(), TButtonControl::Disabled);
    EXPECT_EQ(s.Shows("image_normal"), !withDisabled);
    EXPECT_EQ(s.control->GetChild("image_disabled") && s.Shows("image_disabled"), withDisabled);
  }
}

// The first frame has no cursor over the button. Moving the cursor to (12,12) and running a frame
// puts the button into the Selected state.
TEST(ButtonControlTest, HoverShowsSelectedImageOrFallsBackToNormal) {
  for (bool withSelected : {true, false}) {
    Scene<TButtonControl> s(Button(R"(enabled="yes")", withSelected));
    s.screen->Frame(10);
    EXPECT_TRUE(s.Shows("image_normal"));
    s.screen->cursor = TPoint{12, 12};
    s.screen->Frame(10);
    EXPECT_EQ(s.control->GetState(), TButtonControl::Selected);
    EXPECT_EQ(s.Shows("image_normal"), !withSelected);
    EXPECT_EQ(s.control->GetChild("image_selected") && s.Shows("image_selected"), withSelected);
    EXPECT_FALSE(s.Shows("image_disabled"));
    // Disabling wins over the hover.
    s.control->SetEnabled(false);
    EXPECT_TRUE(s.Shows("image_disabled"));
  }
}

// Each case clicks once. The action replaces event 1: it opens a URL or file, shows the named
// screen (nothing when the name is missing), or hides the current screen once.
TEST(ButtonControlTest, BuiltInActionsRunInsteadOfTheEvent) {
  struct Case {
    const char* attrs;
    std::vector<std::string> opened;
    std::vector<std::string> shown;
    int hidden;
  } cases[] = {
      // Loaded action types are compared in lower case.
      {R"(actiontype="URL" url="https://example.org/")", {"url:https://example.org/"}, {}, 0},
      {R"(actiontype="run_file" file_to_run="docs\readme.txt")", {"file:docs\\readme.txt"}, {}, 0},
      {R"(actiontype="ShowGameScreen" gamescreenname="options")", {}, {"options"}, 0},
      {R"(actiontype="showgamescreen")", {}, {}, 0},
      {R"(actiontype="closegamescreen" GSParams="a=1")", {}, {}, 1},
  };
  for (const Case& c : cases) {
    Scene<TButtonControl> s(Button(std::string(R"(enabled="yes" )") + c.attrs));
    s.Mouse(kMsgLButtonDown, 15, 15);
    s.Mouse(kMsgLButtonUp, 15, 15);
    EXPECT_TRUE(s.screen->events.empty()) << c.attrs;
    EXPECT_EQ(s.engine.opened, c.opened) << c.attrs;
    EXPECT_EQ(s.screen->shown, c.shown) << c.attrs;
    EXPECT_EQ(s.screen->hidden, c.hidden) << c.attrs;
  }
  // Set later, the action type is taken as it stands.
  Scene<TButtonControl> s(Button(R"(enabled="yes")"));
  // Set as a property after loading, "URL" is not lower-cased, so it matches no action and the
  // plain click event is sent.
  s.control->SetPropertyValue("actiontype", Value("URL"));
  s.Mouse(kMsgLButtonDown, 15, 15);
  s.Mouse(kMsgLButtonUp, 15, 15);
  EXPECT_TRUE(s.engine.opened.empty());
  EXPECT_EQ(s.screen->events.size(), 1u);
}

// The name=value pairs in `props_to_change` are applied to the button itself, so `tabstop` turns
// on, and no event is sent.
TEST(ButtonControlTest, ChangePropsAppliesPairsToTheButton) {
  Scene<TButtonControl> s(Button(R"(enabled="yes" actiontype="change_props" props_to_change="tabstop=yes")"));
  s.Mouse(kMsgLButtonDown, 15, 15);
  s.Mouse(kMsgLButtonUp, 15, 15);
  EXPECT_TRUE(s.control->IsTabStop());
  EXPECT_TRUE(s.screen->events.empty());
}

// A right press does not focus the button; a left press focuses it because it is a tab stop. After
// OnCaptureLost the press is over, so the release is refused, and an unknown message (1234) is not
// handled.
TEST(ControlWidgetTest, LeftPressFocusesATabStopAndCaptureLossEndsThePress) {
  Scene<TButtonControl> s(Button(R"(enabled="yes" tabstop="yes")"));
  s.Mouse(kMsgRButtonDown, 15, 15);
  EXPECT_EQ(s.screen->focus, nullptr);
  s.Mouse(kMsgLButtonDown, 15, 15);
  EXPECT_EQ(s.screen->focus, s.control.get());
  s.control->OnCaptureLost();
  EXPECT_FALSE(s.Mouse(kMsgLButtonUp, 15, 15));
  EXPECT_TRUE(s.screen->events.empty());
  EXPECT_FALSE(s.Mouse(1234, 15, 15));
}

// A 110-wide bar with a 10-wide slider leaves 100 pixels of travel for the range 0..100, so one
// position unit is one pixel.
std::string TrackBar(const std::string& attrs) {
  return R"(<widget type="TrackBarControl" name="t" visible="yes" enabled="yes" width="110" height="10" min="0"
      max="100" )" +
         attrs + R"(><widgets>
      <widget type="group_widget" name="image_slider" visible="yes"><widgets>
        <widget type="rect_widget" name="image_slidernormal" width="10" height="10"/>
        <widget type="rect_widget" name="image_sliderselected" width="10" height="10"/>
      </widgets></widget></widgets></widget>)";
}

// With frequency 10: 44 goes to 40 and 46 to 50; ties round to the even multiple (45 to 40, 55 to
// 60); -5 gives 0; 150 is clamped to 100.
TEST(TrackBarControlTest, PositionsSnapToFrequencyHalvesToEven) {
  Scene<TTrackBarControl> s(TrackBar(R"(frequency="10")"));
  const int cases[][2] = {{44, 40}, {46, 50}, {45, 40}, {55, 60}, {-5, 0}, {150, 100}};
  for (const auto& c : cases) {
    s.control->SetPosition(c[0]);
    EXPECT_EQ(s.control->GetPosition(), c[1]) << c[0];
  }
  // The slider sits at its share of the free room (110 - 10).
  s.control->SetPosition(40);
  EXPECT_DOUBLE_EQ(s.control->GetChild("image_slider")->GetAnchorLeft(), 40);
  const size_t events = s.screen->events.size();
  // 42 snaps back to 40, the current position, so no event is sent; the last event is still the
  // code 3 from earlier changes.
  s.control->SetPosition(42);  // still 40: no event
  EXPECT_EQ(s.screen->events.size(), events);
  EXPECT_EQ(s.screen->events.back(), (TControlScreen::Event{"t", 3}));

  // A frequency of 0 is stored as 1, so positions are not snapped: 37 stays 37.
  Scene<TTrackBarControl> zero(TrackBar(R"(frequency="0")"));
  EXPECT_EQ(zero.control->GetPropertyValue("frequency").ToInt(), 1);
  zero.control->SetPosition(37);
  EXPECT_EQ(zero.control->GetPosition(), 37);
}

// The slider starts at x 0..10, so a press at x 50 misses it and a press at x 5 grabs it. While
// the slider is held, its selected image replaces the normal one.
TEST(TrackBarControlTest, DraggingTheSliderMovesThePosition) {
  Scene<TTrackBarControl> s(TrackBar(R"(frequency="10")"));
  IWidget* slider = s.control->GetChild("image_slider").get();
  EXPECT_FALSE(s.Mouse(kMsgLButtonDown, 50, 5));  // beside the slider
  EXPECT_TRUE(s.Mouse(kMsgLButtonDown, 5, 5));
  EXPECT_TRUE(slider->GetChild("image_sliderselected")->IsVisible());
  EXPECT_FALSE(slider->GetChild("image_slidernormal")->IsVisible());
  // Moving from x 5 to 53 drags the slider 48 pixels. The slider follows the pointer exactly
  // (anchor 48), while the position snaps to 50.
  EXPECT_TRUE(s.Mouse(kMsgMouseMove, 53, 5));  // offset 48 of 100
  EXPECT_EQ(s.control->GetPosition(), 50);
  EXPECT_DOUBLE_EQ(slider->GetAnchorLeft(), 48);
  // Far past the end the position is clamped to 100. After the release, a move is no longer
  // handled and leaves the position alone.
  EXPECT_TRUE(s.Mouse(kMsgMouseMove, 500, 5));
  EXPECT_EQ(s.control->GetPosition(), 100);
  EXPECT_TRUE(s.Mouse(kMsgLButtonUp, 500, 5));
  EXPECT_FALSE(s.control->IsPressed());
  EXPECT_TRUE(slider->GetChild("image_slidernormal")->IsVisible());
  EXPECT_FALSE(s.Mouse(kMsgMouseMove, 10, 5));
  EXPECT_EQ(s.control->GetPosition(), 100);
}

// The control must be focused. Key 39 steps up by the frequency, 35 jumps to max, 37 steps down
// and 36 jumps to min. Key 65 is refused, and a key-up is accepted but moves nothing.
TEST(TrackBarControlTest, KeysStepWhileFocused) {
  Scene<TTrackBarControl> s(TrackBar(R"(frequency="10")"));
  s.control->OnFocus();
  EXPECT_TRUE(s.control->HandleKey(kMsgKeyDown, 39, 0));
  EXPECT_EQ(s.control->GetPosition(), 10);
  EXPECT_TRUE(s.control->HandleKey(kMsgKeyDown, 35, 0));
  EXPECT_EQ(s.control->GetPosition(), 100);
  EXPECT_TRUE(s.control->HandleKey(kMsgKeyDown, 37, 0));
  EXPECT_EQ(s.control->GetPosition(), 90);
  EXPECT_TRUE(s.control->HandleKey(kMsgKeyDown, 36, 0));
  EXPECT_EQ(s.control->GetPosition(), 0);
  EXPECT_FALSE(s.control->HandleKey(kMsgKeyDown, 65, 0));
  EXPECT_TRUE(s.control->HandleKey(kMsgKeyUp, 39, 0));
  EXPECT_EQ(s.control->GetPosition(), 0);
}

// The bar's loaded width of 80 is its full length. It is left as loaded until a position is set,
// then becomes position times 80, clamped to 0..80: 1.5 gives 80, -0.2 gives 0, NaN gives 0 and
// 0.25 gives 20.
TEST(ProgressBarControlTest, PositionIsClampedAndCutsTheBar) {
  Scene<TProgressBarControl> s(
      R"(<widget type="ProgressBarControl" name="p" visible="yes" width="100" height="10">
      <widgets><widget type="rect_widget" name="bar" width="80" height="10"/></widgets></widget>)");
  IWidget* bar = s.control->GetChild("bar").get();
  EXPECT_EQ(bar->GetWidth(), 80);  // untouched until first set
  const double cases[][2] = {{1.5, 80}, {-0.2, 0}, {0.5, 40}, {std::nan(""), 0}, {0.25, 20}};
  for (const auto& c : cases) {
    s.control->SetPosition(c[0]);
    EXPECT_EQ(bar->GetWidth(), static_cast<int>(c[1])) << c[0];
  }
}

// The bar's bottom edge stays at 100 (20 + 80). At 0.25 the height is 20 and the top moves to 80;
// at 2 the position is clamped and the bar returns to 20..100.
TEST(ProgressBarControlTest, VerticalBarGrowsUpFromItsBottom) {
  Scene<TProgressBarControl> s(R"(<widget type="ProgressBarControl" name="p" visible="yes" vertical="yes"
      width="10" height="100"><widgets>
      <widget type="rect_widget" name="bar" anchor_top="20" width="10" height="80"/></widgets></widget>)");
  IWidget* bar = s.control->GetChild("bar").get();
  s.control->SetPosition(0.25);
  EXPECT_EQ(bar->GetHeight(), 20);
  EXPECT_DOUBLE_EQ(bar->GetAnchorTop(), 80);
  s.control->SetPosition(2);
  EXPECT_EQ(bar->GetHeight(), 80);
  EXPECT_DOUBLE_EQ(bar->GetAnchorTop(), 20);
}

// The control writes its formatted value into the child named "text".
std::string NumLabel(const std::string& attrs) {
  return R"(<widget type="NumLabelControl" name="n" visible="yes" )" + attrs +
         R"(><widgets><widget type="text_widget" name="text"/></widgets></widget>)";
}

// The text reads "0" before any value is set. With animation off, a single frame shows the whole
// value, grouped by commas.
TEST(NumLabelControlTest, WithoutAnimationJumpsToEachValue) {
  Scene<TNumLabelControl> s(NumLabel(R"(animation="no")"));
  EXPECT_EQ(s.control->GetChild("text")->GetPropertyValue("text_utf8").AsString(), "0");
  s.control->SetPropertyValue("value", Value(1234567));
  s.screen->Frame(10);
  EXPECT_EQ(s.control->CurrentValue(), 1234567);
  EXPECT_EQ(s.control->GetChild("text")->GetPropertyValue("text_utf8").AsString(), "1,234,567");
}

// With a 1000 ms maximum and 16 ms frames, each target must be reached within 1000 / 16 + 1 = 63
// frames. The loop stops at 100 frames so a stuck counter still ends the test. The 2000000000
// target checks values near the top of int.
TEST(NumLabelControlTest, CountsWithinTheDurationNeverPassingTheTarget) {
  for (int target : {1000, -1000, 2000000000}) {
    Scene<TNumLabelControl> s(NumLabel(R"(maxincrementaldurationtime="1000")"));
    s.control->SetValue(target);
    int previous = 0;
    int frames = 0;
    while (s.control->CurrentValue() != target && frames < 100) {
      s.screen->Frame(16);
      const int now = s.control->CurrentValue();
      // Moves towards the target, never past it.
      if (target > 0) {
        EXPECT_GE(now, previous);
        EXPECT_LE(now, target);
      } else {
        EXPECT_LE(now, previous);
        EXPECT_GE(now, target);
      }
      previous = now;
      ++frames;
    }
    EXPECT_EQ(s.control->CurrentValue(), target);
    EXPECT_LE(frames, 1000 / 16 + 1) << target;
  }
}

// A 100 ms step would give 10 proportionally (100 of 1000 ms for 100), but the minimum rate of 500
// per second forces 50. A 0 ms update does not move the value.
TEST(NumLabelControlTest, MinimumRateAndZeroLengthFrames) {
  Scene<TNumLabelControl> s(
      NumLabel(R"(maxincrementaldurationtime="1000" minincrementalvaluepersecond="500")"));
  s.control->SetValue(100);
  s.control->Update(100);  // proportional 10, minimum 50
  EXPECT_EQ(s.control->CurrentValue(), 50);
  s.control->Update(0);
  EXPECT_EQ(s.control->CurrentValue(), 50);
  // The whole duration used up exactly: a frame of 0 ms neither divides by
  // zero nor moves.
  Scene<TNumLabelControl> t(NumLabel(R"(maxincrementaldurationtime="100")"));
  t.control->SetValue(1000);
  t.control->Update(50);
  EXPECT_EQ(t.control->CurrentValue(), 500);
  t.control->SetPropertyValue("maxincrementaldurationtime", Value(50));
  t.control->Update(0);
  EXPECT_EQ(t.control->CurrentValue(), 500);
  t.control->Update(1);
  EXPECT_EQ(t.control->CurrentValue(), 1000);
  EXPECT_TRUE(t.control->GetPropertyValue("animation_complete").ToBool());
}

// There is no checked-disabled image, which lets the test show the fallback to the checked normal
// image.
std::string CheckBox(const std::string& attrs) {
  std::string xml = R"(<widget type="CheckBoxControl" name="c" visible="yes" width="10" height="10" )" +
                    attrs + "><widgets>";
  for (const char* n :
       {"image_check_normal", "image_check_selected", "image_uncheck_normal", "image_uncheck_disabled"})
    xml += std::string(R"(<widget type="rect_widget" width="10" height="10" name=")") + n + R"("/>)";
  return xml + "</widgets></widget>";
}

// A press and release inside toggles the box and sends code 2. A release outside (x 50) is
// consumed but neither toggles nor sends an event.
TEST(CheckBoxControlTest, ClickTogglesAndSendsTwo) {
  Scene<TCheckBoxControl> s(CheckBox(R"(enabled="yes")"));
  EXPECT_TRUE(s.Shows("image_uncheck_normal"));
  EXPECT_TRUE(s.Mouse(kMsgLButtonDown, 5, 5));
  EXPECT_TRUE(s.Mouse(kMsgLButtonUp, 5, 5));
  EXPECT_TRUE(s.control->IsChecked());
  EXPECT_TRUE(s.Shows("image_check_normal"));
  EXPECT_FALSE(s.Shows("image_uncheck_normal"));
  EXPECT_EQ(s.screen->events, (std::vector<TControlScreen::Event>{{"c", 2}}));
  // Released outside: no toggle.
  s.Mouse(kMsgLButtonDown, 5, 5);
  EXPECT_TRUE(s.Mouse(kMsgLButtonUp, 50, 5));
  EXPECT_TRUE(s.control->IsChecked());
  EXPECT_EQ(s.screen->events.size(), 1u);
  // Hovered: the selected image.
  s.screen->cursor = TPoint{5, 5};
  s.screen->Frame(10);
  EXPECT_TRUE(s.Shows("image_check_selected"));
  // Disabled and checked without its own image: the normal one.
  s.control->SetEnabled(false);
  EXPECT_TRUE(s.Shows("image_check_normal"));
  EXPECT_FALSE(s.Mouse(kMsgLButtonDown, 5, 5));
  s.control->SetPropertyValue("CheckBoxState", Value(false));
  EXPECT_TRUE(s.Shows("image_uncheck_disabled"));
}

// The second label has no `enabled` attribute, so the hover leaves its images as they are.
TEST(LabelControlTest, HoverSwapsImagesOnlyWhileEnabled) {
  const std::string xml = R"(<widget type="LabelControl" name="l" visible="yes" width="10" height="10" )";
  const std::string children = R"(><widgets><widget type="rect_widget" name="image_normal"/>
      <widget type="rect_widget" name="image_selected"/></widgets></widget>)";
  Scene<TLabelControl> s(xml + R"(enabled="yes")" + children);
  EXPECT_TRUE(s.Shows("image_normal"));
  s.screen->cursor = TPoint{5, 5};
  s.screen->Frame(10);
  EXPECT_TRUE(s.Shows("image_selected"));
  EXPECT_FALSE(s.Shows("image_normal"));
  Scene<TLabelControl> d(xml + children);
  d.screen->cursor = TPoint{5, 5};
  d.screen->Frame(10);
  EXPECT_FALSE(d.Shows("image_selected"));
}

// Three check boxes, 10 wide and 20 apart at x 0, 20 and 40, each with only the normal checked and
// unchecked images.
std::string Radio() {
  std::string xml =
      R"(<widget type="RadioGroupControl" name="r" visible="yes" width="100" height="10"><widgets>)";
  for (int i = 0; i < 3; ++i)
    xml += R"(<widget type="CheckBoxControl" name="c)" + std::to_string(i) + R"(" visible="yes" enabled="yes"
        anchor_left=")" +
           std::to_string(i * 20) + R"(" width="10" height="10"><widgets>
        <widget type="rect_widget" name="image_check_normal"/><widget type="rect_widget" name="image_uncheck_normal"/>
        </widgets></widget>)";
  return xml + "</widgets></widget>";
}

// No item is selected at first (-1). Each click goes straight to the item's HandleMouse, and the
// group reports it under its own name with code 9 instead of the item's code 2.
TEST(RadioGroupControlTest, ClicksSelectOneItemAndSendNine) {
  Scene<TRadioGroupControl> s(Radio());
  EXPECT_EQ(s.control->GetItemIndex(), -1);
  auto click = [&](int i) {
    IWidget* item = s.control->GetChild("c" + std::to_string(i)).get();
    item->HandleMouse(kMsgLButtonDown, TPoint{i * 20 + 5, 5}, 0);
    item->HandleMouse(kMsgLButtonUp, TPoint{i * 20 + 5, 5}, 0);
  };
  auto checked = [&](int i) {
    return s.control->GetChild("c" + std::to_string(i))->GetPropertyValue("CheckBoxState").ToBool();
  };
  click(1);
  EXPECT_EQ(s.control->GetItemIndex(), 1);
  click(2);
  EXPECT_EQ(s.control->GetItemIndex(), 2);
  EXPECT_FALSE(checked(1));
  EXPECT_TRUE(checked(2));
  // Clicking the checked item keeps it checked and still reports.
  click(2);
  EXPECT_TRUE(checked(2));
  EXPECT_EQ(s.screen->events, (std::vector<TControlScreen::Event>(3, {"r", 9})));
  // Other events of the items pass through unchanged.
  s.control->OnEvent(s.control->GetChild("c0").get(), 77, nullptr);
  EXPECT_EQ(s.screen->events.back(), (TControlScreen::Event{"c0", 77}));
}

// Steps last 100 ms each and the children start hidden. The first frame shows step 0, and 100 ms
// later step 1 replaces it.
TEST(SequenceControlTest, StepsThroughChildrenAndSendsTenAfterTheLast) {
  Scene<TSequenceControl> s(R"(<widget type="SequenceControl" name="seq" visible="yes" width="10" height="10"
      step_duration_time="100"><widgets><widget type="rect_widget" name="a" visible="yes"/>
      <widget type="rect_widget" name="b" visible="yes"/></widgets></widget>)");
  EXPECT_FALSE(s.Shows("a"));  // everything starts hidden
  EXPECT_FALSE(s.Shows("b"));
  s.screen->Frame(10);
  EXPECT_EQ(s.control->GetStep(), 0);
  EXPECT_TRUE(s.Shows("a"));
  s.screen->Frame(100);
  EXPECT_EQ(s.control->GetStep(), 1);
  EXPECT_FALSE(s.Shows("a"));
  EXPECT_TRUE(s.Shows("b"));
  EXPECT_TRUE(s.screen->events.empty());
  // A click skips on: past the last step comes code 10.
  s.Mouse(kMsgLButtonDown, 5, 5);
  EXPECT_EQ(s.screen->events, (std::vector<TControlScreen::Event>{{"seq", 10}}));
  EXPECT_EQ(s.control->GetStep(), 1);
}

// The language table is created and destroyed within each case so that no separator carries into
// the next one. Both an empty separator and no table at all fall back to the comma.
TEST(NumLabelControlTest, GroupsDigitsWithTheLanguageSeparator) {
  const std::string xml = R"(<widget type="NumLabelControl" name="n" visible="yes" animation="no"><widgets>
      <widget type="text_widget" name="t"/></widgets></widget>)";
  struct Case {
    const char* separator;  // nullptr: no language table
    const char* shown;
  } cases[] = {{nullptr, "1,234,567"}, {"", "1,234,567"}, {".", "1.234.567"}, {" ", "1 234 567"}};
  for (const Case& c : cases) {
    if (c.separator) {
      CreateMultiLanguages();
      SetLanguageMacro("thousand_separator", c.separator);
    }
    Scene<TNumLabelControl> s(xml);
    s.control->SetValue(1234567);
    s.control->Update(10);
    EXPECT_EQ(s.control->GetChild("t")->GetPropertyValue("text").AsString(), c.shown) << c.shown;
    if (c.separator) DestroyMultiLanguages();
  }
}

// A 100 x 50 list with scroll buttons that the list enables and disables itself.
std::string ListBox(const std::string& attrs) {
  return R"(<widget type="ListBoxControl" name="lb" visible="yes" width="100" height="50" )" + attrs +
         R"(><widgets>
      <widget type="ButtonControl" name="button_up" enabled="yes"/>
      <widget type="ButtonControl" name="button_down" enabled="yes"/></widgets></widget>)";
}

// Rows of 10 give 5 visible rows. y 15 is row 1, which selects "b". y 35 is row 3, which has no
// item, so the selection stays but code 5 is still sent. y 51 is outside the list and is refused.
TEST(ListBoxControlTest, ClickBelowTheLastItemKeepsTheSelection) {
  Scene<TListBoxControl> s(ListBox(R"(rowheight="10")"));
  std::string key;
  for (const char* t : {"a", "b", "c"}) s.control->AddString(t, "", key);
  EXPECT_EQ(s.control->VisibleRows(), 5);
  EXPECT_TRUE(s.Mouse(kMsgLButtonUp, 5, 15));
  EXPECT_EQ(s.control->GetItemIndex(), 1);
  EXPECT_TRUE(s.Mouse(kMsgLButtonUp, 5, 35));  // the fourth row: no item
  EXPECT_EQ(s.control->GetItemIndex(), 1);
  EXPECT_EQ(s.screen->events, (std::vector<TControlScreen::Event>(2, {"lb", 5})));
  EXPECT_FALSE(s.Mouse(kMsgLButtonUp, 5, 51));  // below the rows area
  EXPECT_EQ(s.control->TopIndex(), 0);
  // All three items fit in the visible rows, so neither scroll button is enabled.
  EXPECT_FALSE(s.control->GetChild("button_up")->IsEnabled());
  EXPECT_FALSE(s.control->GetChild("button_down")->IsEnabled());
}

// Rows of 25 give two visible rows, and four items need scrolling. Up (38) at the top is refused;
// End (35) selects item 3 and scrolls so that the last two rows show (top 2).
TEST(ListBoxControlTest, KeysMoveAndScrollAndItemsCanBeRemoved) {
  Scene<TListBoxControl> s(ListBox(R"(rowheight="25")"));  // two rows
  std::string key;
  for (const char* t : {"a", "b", "c", "d"}) s.control->AddString(t, "", key);
  EXPECT_TRUE(s.control->GetChild("button_down")->IsEnabled());
  s.control->OnFocus();
  EXPECT_FALSE(s.control->HandleKey(kMsgKeyDown, 38, 0));  // already at the top
  EXPECT_TRUE(s.control->HandleKey(kMsgKeyDown, 35, 0));
  EXPECT_EQ(s.control->GetItemIndex(), 3);
  EXPECT_EQ(s.control->TopIndex(), 2);
  EXPECT_TRUE(s.control->GetChild("button_up")->IsEnabled());
  // Event 1 from the up button scrolls the list up by one row.
  s.control->OnEvent(s.control->GetChild("button_up").get(), 1, nullptr);
  EXPECT_EQ(s.control->TopIndex(), 1);
  // Deleting the selected last item moves the selection to the new last item, 2.
  s.control->DeleteString(Value(3));
  EXPECT_EQ(s.control->GetItemIndex(), 2);
  std::string text;
  EXPECT_TRUE(s.control->GetString(Value(2), text));
  EXPECT_EQ(text, "c");
  s.control->ClearStrings();
  EXPECT_EQ(s.control->GetItemIndex(), -1);
  EXPECT_EQ(s.control->TopIndex(), 0);
}

// An explicit 0 and a missing row height both count as 1, so y 3 is row 3.
TEST(ListBoxControlTest, RowHeightZeroCountsAsOne) {
  for (const char* attrs : {R"(rowheight="0" height="5")", R"(height="5")"}) {
    Scene<TListBoxControl> s(R"(<widget type="ListBoxControl" name="lb" visible="yes" width="10" )" +
                             std::string(attrs) + "/>");
    EXPECT_EQ(s.control->RowHeight(), 1) << attrs;
    EXPECT_EQ(s.control->RowAt(TPoint{1, 3}), 3) << attrs;
  }
}

// The preset "name" is marked as the default value. The font has only a..h. Left moves the caret
// from 4 to 3 without clearing the preset; the first typed character then replaces it.
TEST(EditControlTest, FirstCharacterReplacesThePresetAndMaxLimits) {
  Scene<TEditControl> s(
      R"(<widget type="EditControl" name="e" visible="yes" enabled="yes" value="name" max="5"
      width="100" height="20"><widgets>
      <widget type="text_widget" name="text" visible="yes" resourcename="font" width="100" height="20"/>
      <widget type="rect_widget" name="cursor" width="1" height="12"/></widgets></widget>)");
  s.engine.resources["font"] = Ref<IResource>(testing_support::MakeFont("font", u"abcdefgh").get());
  s.control->OnFocus();
  EXPECT_TRUE(s.control->IsDefaultValue());
  // Cursor keys leave the preset alone.
  EXPECT_TRUE(s.control->HandleKey(kMsgKeyDown, 37, 0));
  EXPECT_EQ(s.control->Caret(), 3);
  EXPECT_TRUE(s.control->HandleKey(kMsgChar, 'a', 0));
  EXPECT_EQ(s.control->GetPropertyValue("text_utf8").AsString(), "a");
  // Only five characters fit (max 5), but each of the seven typed characters sends code 4,
  // including the two that were dropped.
  for (char c : std::string("bcdefg")) EXPECT_TRUE(s.control->HandleKey(kMsgChar, uint64_t(c), 0));
  EXPECT_EQ(s.control->GetPropertyValue("text_utf8").AsString(), "abcde");
  EXPECT_EQ(s.screen->events, (std::vector<TControlScreen::Event>(7, {"e", 4})));
  EXPECT_EQ(s.control->GetChild("text")->GetPropertyValue("text").AsString(), "abcde");
  // A character the font lacks is not taken.
  EXPECT_TRUE(s.control->HandleKey(kMsgChar, 8, 0));
  EXPECT_TRUE(s.control->HandleKey(kMsgChar, 'z', 0));
  EXPECT_EQ(s.control->GetPropertyValue("text_utf8").AsString(), "abcd");

  // Backspace as the first character clears the preset too.
  s.control->SetPropertyValue("value", Value("xyz"));
  s.control->SetPropertyValue("default_value", Value(true));
  EXPECT_TRUE(s.control->HandleKey(kMsgChar, 8, 0));
  EXPECT_EQ(s.control->GetPropertyValue("text_utf8").AsString(), "");
  EXPECT_FALSE(s.control->IsDefaultValue());
}

// max is 6, `%` and `{` are refused, and the font has a..h plus `%`, `{` and tab, so the refusals
// come from the edit itself, not the font.
TEST(EditControlTest, PasteInsertsTheFilteredClipboardUpToMax) {
  Scene<TEditControl> s(
      R"(<widget type="EditControl" name="e" visible="yes" enabled="yes" value="name" max="6"
      refused_chars="%{" width="100" height="20"><widgets>
      <widget type="text_widget" name="text" visible="yes" resourcename="font" width="100" height="20"/>
      </widgets></widget>)");
  s.engine.resources["font"] = Ref<IResource>(testing_support::MakeFont("font", u"abcdefgh%{\t").get());
  s.control->OnFocus();
  // Refused characters, a tab, a character beyond the code page and one the
  // font lacks are left out; the rest stops at "max".
  s.engine.clipboard = "a%b{c\td\xE2\x82\xACzefgh";
  EXPECT_TRUE(s.control->HandleKey(kMsgChar, platform::kPasteCharacter, 0));
  EXPECT_EQ(s.control->GetPropertyValue("text_utf8").AsString(), "abcdef");
  EXPECT_EQ(s.control->Caret(), 6);
  // Typed characters meet the same filter.
  s.control->HandleKey(kMsgChar, 8, 0);
  s.control->HandleKey(kMsgChar, '%', 0);
  s.control->HandleKey(kMsgChar, '\t', 0);
  // So do typed ones beyond the code page, which share their low byte with
  // letters the font has (U+0161 with "a", a surrogate half with "b").
  s.control->HandleKey(kMsgChar, 0x161, 0);
  s.control->HandleKey(kMsgChar, 0xDC62, 0);
  EXPECT_EQ(s.control->GetPropertyValue("text_utf8").AsString(), "abcde");
  // Pasting at the caret, into a full value, and from an empty clipboard.
  s.control->HandleKey(kMsgKeyDown, 36, 0);
  s.engine.clipboard = "hh";
  s.control->HandleKey(kMsgChar, platform::kPasteCharacter, 0);
  EXPECT_EQ(s.control->GetPropertyValue("text_utf8").AsString(), "habcde");
  s.control->HandleKey(kMsgChar, platform::kPasteCharacter, 0);
  s.engine.clipboard.clear();
  s.control->HandleKey(kMsgChar, platform::kPasteCharacter, 0);
  EXPECT_EQ(s.control->GetPropertyValue("text_utf8").AsString(), "habcde");
  // Every character message sends code 4 whether or not the text changed: 1 paste, 1 backspace, 4
  // typed, 3 pastes.
  EXPECT_EQ(s.screen->events.size(), 9u);
}

// A text "abc" shown letter by letter: each letter a text widget inside a
// replicator standing in for the fading wrapper.
const char* kVizualization = R"(
<widget type="control_text_vizualization" name="v" visible="yes" width="100" height="20"
    startdelaytime="50" letterdelaytime="100">
  <widgetfactories>
    <widgetfactory type="WidgetFactory" name="vizualization_letter"><widgetstring>
      <widget type="text_widget" name="%name%" resourcename="font" visible="yes" anchor_left="%anchor_left%"
          anchor_top="%anchor_top%" text="%text%"/></widgetstring></widgetfactory>
    <widgetfactory type="WidgetFactory" name="transparent_widget"><widgetstring>
      <widget type="replicator_widget" name="%name%" visible="yes"/></widgetstring></widgetfactory>
  </widgetfactories>
  <widgets>
    <widget type="text_widget" name="text" visible="yes" resourcename="font" anchor_left="5" width="90"
        height="20" text="abc"/>
    <widget type="group_widget" name="letters_group"/>
  </widgets>
</widget>)";

// Before the text is initialised, the idle control refuses clicks. Starting it hides the full text
// and fills the letters group with one replicator wrapper per letter.
TEST(ControlTextVizualizationTest, LettersAppearOverTimeThenSevenThenEight) {
  Scene<TControlTextVizualization> s(kVizualization);
  s.engine.resources["font"] = Ref<IResource>(testing_support::MakeFont("font", u"abc").get());
  EXPECT_FALSE(s.Mouse(kMsgLButtonUp, 1, 1));  // idle: a click is not taken
  s.control->SetPropertyValue("init_visualization", Value(true));
  EXPECT_EQ(s.control->GetState(), TControlTextVizualization::Running);
  EXPECT_FALSE(s.Shows("text"));
  Ref<IWidget> letters = s.control->GetChild("letters_group");
  EXPECT_TRUE(letters->IsVisible());
  ASSERT_EQ(letters->GetChildren()->WidgetCount(), 3);
  // Each wrapper starts one letter delay after the one before.
  std::vector<std::string> seen;
  // Each wrapper's clock starts at minus its delay (start delay 50 plus 100 per letter), so the
  // letters appear 100 ms apart. Each letter is 10 pixels to the right of the one before, starting
  // from the text's anchor of 5.
  for (int i = 0; i < 3; ++i) {
    IWidget* wrapper = letters->GetChildren()->WidgetAt(i);
    Ref<IWidget> letter = wrapper->GetPropertyValue("widget").AsObjectOf<IWidget>();
    ASSERT_TRUE(letter);
    seen.push_back(wrapper->GetName() + "=" + letter->GetPropertyValue("text").AsString() + "@" +
                   std::to_string(wrapper->GetPropertyValue("currenttime").AsInt()) + "," +
                   std::to_string(RoundHalfEven(letter->GetAnchorLeft())));
  }
  // Glyphs are 8 wide with one pixel of spacing on each side.
  EXPECT_EQ(seen, (std::vector<std::string>{"transparent_01=a@-50,5", "transparent_02=b@-150,15",
                                            "transparent_03=c@-250,25"}));
  // Seven 50 ms frames reach exactly 350 ms and the control is still running. The next 1 ms frame
  // finishes it: the full text shows again and the letters are removed.
  EXPECT_EQ(s.control->VisualizationTime(), 350);
  for (int t = 0; t < 350; t += 50) s.screen->Frame(50);
  EXPECT_EQ(s.control->GetState(), TControlTextVizualization::Running);
  EXPECT_TRUE(s.screen->events.empty());
  s.screen->Frame(1);
  EXPECT_EQ(s.control->GetState(), TControlTextVizualization::Finished);
  EXPECT_TRUE(s.Shows("text"));
  EXPECT_FALSE(letters->IsVisible());
  EXPECT_EQ(letters->GetChildren()->WidgetCount(), 0);
  EXPECT_TRUE(s.Mouse(kMsgLButtonUp, 1, 1));
  // After the finish and one click, the list holds 7 followed by 8.
  EXPECT_EQ(s.screen->events, (std::vector<TControlScreen::Event>{{"v", 7}, {"v", 8}}));

  // Started again, a click skips to the end.
  s.control->InitVisualization();
  EXPECT_TRUE(s.Mouse(kMsgLButtonUp, 1, 1));
  EXPECT_EQ(s.control->GetState(), TControlTextVizualization::Finished);
  EXPECT_EQ(s.screen->events.back(), (TControlScreen::Event{"v", 7}));
}

// Saving writes the action type lower-cased and writes tabstop, but leaves out the default sound
// name and the default enabled state. For the track bar, the non-default sound is saved, and
// frequency="1" is written even though the XML never set it.
TEST(ControlPersistTest, SavesWhatDiffersFromTheDefaults) {
  Ref<TButtonControl> b = LoadAs<TButtonControl>(
      R"(<widget type="ButtonControl" name="b" width="20" height="10" actiontype="ShowGameScreen" tabstop="yes"/>)");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->SoundEffectName(), "sound_buttonclick");
  const std::string xml = testing_support::SaveWidgetXml(b.get());
  EXPECT_NE(xml.find(R"(actiontype="showgamescreen")"), std::string::npos) << xml;
  EXPECT_NE(xml.find(R"(tabstop=)"), std::string::npos) << xml;
  EXPECT_EQ(xml.find("sound_effect_name"), std::string::npos) << xml;
  EXPECT_EQ(xml.find("enabled"), std::string::npos) << xml;
  Ref<TTrackBarControl> t = LoadAs<TTrackBarControl>(
      R"(<widget type="TrackBarControl" name="t" sound_effect_name="tick" max="5"/>)");
  ASSERT_TRUE(t);
  const std::string txml = testing_support::SaveWidgetXml(t.get());
  EXPECT_NE(txml.find(R"(sound_effect_name="tick")"), std::string::npos) << txml;
  EXPECT_NE(txml.find(R"(frequency="1")"), std::string::npos) << txml;
}

}  // namespace
}  // namespace kalio
