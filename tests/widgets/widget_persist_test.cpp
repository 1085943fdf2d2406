/*
 * Checks that widgets survive being written to XML and read back. A parameterised round trip loads
 * each sample, saves it, loads the saved text and saves again; it requires the two saves to match,
 * the same dynamic type both times and the listed property values on both loads. Other tests check
 * that sound lists and function children are kept, that a child plays its own sounds before its
 * owner's with a one-play volume and pan override through a fake engine, that default values are
 * left out, and that the saved current time is the one that was loaded.
 */
#include <gtest/gtest.h>

#include "framework/log_capture.h"
#include "widgets/fake_engine.h"
#include "widgets/widget_fixture.h"

namespace kalio {
namespace {

using testing_support::LoadAs;
using testing_support::LoadWidget;
using testing_support::SaveWidgetXml;

// Load -> save -> load -> save gives the same text twice, and the properties
// listed survive the round trip.
struct RoundTrip {
  // One widget element in XML, as the first load reads it.
  const char* xml;
  // Property names with the value expected on both loads; "a/b" names property b of child a.
  std::vector<std::pair<const char*, Value>> expected;
};

class WidgetRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

// A second save equal to the first shows the saved form is stable: loading it loses nothing that
// saving would write.
TEST_P(WidgetRoundTrip, LoadSaveLoadKeepsEverything) {
  const RoundTrip& c = GetParam();
  Ref<IWidget> first = LoadWidget(c.xml);
  ASSERT_TRUE(first) << c.xml;
  const std::string saved = SaveWidgetXml(first.get());
  Ref<IWidget> second = LoadWidget(saved);
  ASSERT_TRUE(second) << saved;
  EXPECT_EQ(SaveWidgetXml(second.get()), saved);
  // typeid of the dereferenced objects compares their dynamic types, so a rect that came back as a
  // plain widget would fail.
  EXPECT_EQ(typeid(*second.get()), typeid(*first.get()));
  for (const auto& [name, value] : c.expected) {
    EXPECT_EQ(first->GetPropertyValue(name), value) << name << " in " << c.xml;
    EXPECT_EQ(second->GetPropertyValue(name), value) << name << " in " << saved;
  }
}

// One sound with its own volume 80 and pan -20; these are the values played whenever no override
// is asked for.
const char* kSounds =
    R"(<sounds><sound name="click" resourcename="snd_click" volume="80" pan="-20"/></sounds>)";
// A function child, used only to check that such children are kept and saved back.
const char* kFunction = R"(<function_widget type="function_eval" expression="t*2"/>)";

// Covers the rect with every common property (aliases makes "c" read color, and braces in
// extraparams keep the backslash in x), a group with a template and children, both surface types
// and a replicator, whose width 12 is its 3 columns times the tile's width of 4.
INSTANTIATE_TEST_SUITE_P(
    EveryType, WidgetRoundTrip,
    ::testing::Values(
        RoundTrip{R"(<widget type="rect_widget" name="r" visible="yes" z="3" transparentlevel="200"
                     anchor_left="1.5" anchor_top="-2" mousestop="yes" width="10" height="4" color="$80FF0000"
                     paused="yes" currenttime="40" timetolive="900" time_rate="0.25"
                     aliases="\c=color" redefinedparams="width=height" extraparams="k=v\x={a\b}"/>)",
                  {{"visible", Value(true)},
                   {"z", Value(3)},
                   {"transparentlevel", Value(200)},
                   {"anchor_left", Value(1.5)},
                   {"anchor_top", Value(-2.0)},
                   {"mousestop", Value(true)},
                   {"width", Value(10)},
                   {"color", Value(int32_t(0x80FF0000))},
                   {"c", Value(int32_t(0x80FF0000))},
                   {"paused", Value(true)},
                   {"currenttime", Value(40)},
                   {"timetolive", Value(900)},
                   {"time_rate", Value(0.25)},
                   {"x", Value("a\\b")}}},
        RoundTrip{R"(<widget type="group_widget" name="g" transparentlevel="128" caching="no"
                     process_mouse_type="give_to_all_by_pos">
                       <widgetfactories><widgetfactory type="WidgetFactory" name="t" usemacros="no"
                           redefinedparams="a=b"><widgetstring><widget type="rect_widget" name="x"/></widgetstring>
                       </widgetfactory></widgetfactories>
                       <widgets><widget type="rect_widget" name="c1" z="2"/><widget type="group_widget"
                           name="c2" returnselfbypos="yes"/></widgets></widget>)",
                  {{"caching", Value(false)},
                   {"process_mouse_type", Value(4)},
                   {"c2/process_mouse_type", Value(1)},
                   {"c1/z", Value(2)}}},
        RoundTrip{R"(<widget type="surface_widget" name="s" drawmode="fillcolor" fillcolor="$FF00FF00"/>)",
                  {{"drawmode", Value(1)}, {"fillcolor", Value(int32_t(0xFF00FF00))}}},
        RoundTrip{R"(<widget type="linked_surface_widget" name="l" linked_widget_name="../other"/>)",
                  {{"linked_widget_name", Value("../other")}, {"drawmode", Value(0)}}},
        RoundTrip{
            R"(<widget type="replicator_widget" name="rep" cols="3" rows="2">
                       <widgets><widget type="rect_widget" name="tile" width="4" height="5"/></widgets></widget>)",
            {{"cols", Value(3)}, {"rows", Value(2)}, {"width", Value(12)}, {"tile/height", Value(5)}}}));

// The sounds and the function element sit inside the rect; both must appear in the saved text and
// the sound list must hold exactly one entry.
TEST(WidgetPersist, SoundsAndFunctionChildrenAreKeptAndSavedBack) {
  const std::string xml =
      std::string(R"(<widget type="rect_widget" name="r">)") + kSounds + kFunction + "</widget>";
  Ref<IWidget> w = LoadWidget(xml);
  ASSERT_TRUE(w);
  const std::string saved = SaveWidgetXml(w.get());
  EXPECT_NE(saved.find("snd_click"), std::string::npos);
  EXPECT_NE(saved.find("function_eval"), std::string::npos);
  ASSERT_TRUE(w->GetSounds());
  EXPECT_EQ(w->GetSounds()->Count(), 1);
}

// The child owns "own"; "click" is only in the window's list, so it is found in the child's owner.
TEST(WidgetSounds, OwnSoundsThenTheOwnersOverrideForOnePlay) {
  testing_support::TFakeEngine engine;
  // The extra reference keeps the count above zero, so releasing the Refs that point to it never
  // tries to delete an object on the stack.
  engine.AddRef();  // lives on the stack
  Ref<testing_support::TTestOwner> owner = MakeRef<testing_support::TTestOwner>();
  // Sounds played by the tree go to the fake engine, which records each play and stop.
  owner->engine = &engine;
  Ref<TVisualGroupWidget> window = LoadAs<TVisualGroupWidget>(
      std::string(R"(<widget type="group_widget" name="window">)") + kSounds +
      R"(<widgets><widget type="rect_widget" name="child"><sounds><sound name="own" volume="10"/></sounds>
         </widget></widgets></widget>)");
  ASSERT_TRUE(window);
  owner->SetWindow(window);
  Ref<IWidget> child = window->GetChild("child");
  EXPECT_NE(child->PlaySound("own", false, 0, 0), 0u);
  // The override flag makes this play use volume 33 and pan 44 instead of the stored 80 and -20.
  EXPECT_NE(child->PlaySound("click", true, 33, 44), 0u);
  EXPECT_NE(child->PlaySound("click", false, 33, 44), 0u);
  // An unknown name returns 0 and adds nothing to the engine's list, so only three plays are
  // recorded.
  EXPECT_EQ(child->PlaySound("missing", false, 0, 0), 0u);
  child->StopSound("click");
  ASSERT_EQ(engine.played.size(), 3u);
  EXPECT_EQ(engine.played[0].name, "own");
  EXPECT_EQ(engine.played[0].volume, 10);
  EXPECT_EQ(engine.played[1].name, "click");
  EXPECT_EQ(engine.played[1].volume, 33);
  EXPECT_EQ(engine.played[1].pan, 44);
  // Restored after the one play.
  EXPECT_EQ(engine.played[2].volume, 80);
  EXPECT_EQ(engine.played[2].pan, -20);
  EXPECT_EQ(engine.stopped, std::vector<std::string>{"click"});
  window->Detach();
}

// Properties at their default values are left out of the saved element, while paused, visible,
// width and color are written even at their defaults.
TEST(WidgetPersist, DefaultsAreNotWritten) {
  Ref<IWidget> w = LoadWidget(R"(<widget type="rect_widget" name="r"/>)");
  ASSERT_TRUE(w);
  const std::string saved = SaveWidgetXml(w.get());
  // "z=" includes the equals sign so that only the z attribute is matched, not a letter z anywhere
  // else in the text.
  for (const char* absent : {"currenttime", "timetolive", "time_rate", "aliases", "extraparams",
                             "z=", "transparentlevel", "anchor_", "mousestop"})
    EXPECT_EQ(saved.find(absent), std::string::npos) << absent << " in " << saved;
  for (const char* present : {"paused=\"no\"", "visible=\"no\"", "width=\"0\"", "color=\"$00000000\""})
    EXPECT_NE(saved.find(present), std::string::npos) << present << " in " << saved;
}

// Running the widget advances its current time, but saving writes the time it was loaded with.
TEST(WidgetPersist, SavedStartTimeIsTheLoadedOne) {
  Ref<IWidget> w = LoadWidget(R"(<widget type="rect_widget" name="r" currenttime="100"/>)");
  ASSERT_TRUE(w);
  // 100 loaded plus 50 elapsed gives the 150 checked next, while the save still holds 100.
  w->UpdateScaled(50);
  EXPECT_EQ(w->GetPropertyValue("currenttime"), Value(150));
  EXPECT_NE(SaveWidgetXml(w.get()).find("currenttime=\"100\""), std::string::npos);
}

}  // namespace
}  // namespace kalio
