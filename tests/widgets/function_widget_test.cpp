// A widget's "function_widget": bound while the widget has an owner, its
// named cells exchanged with the widget's properties around each step.
#include <gtest/gtest.h>

#include <cmath>

#include "framework/function_classes.h"
#include "widgets/widget_fixture.h"

namespace kalio {
namespace {

using testing_support::LoadAs;
using testing_support::TTestOwner;

// anchor_top = 10 sin(currenttime * 2pi / 1000); the counter "steps" is
// the widget's extra parameter, so each step shows.
const char* kWave = R"(<widget type="rect_widget" name="r" visible="yes" width="2" height="2"
    anchor_top="-99" extraparams="\steps=0">
  <function_widget type="function_eval" name="wave"
      expression="anchor_top := 10 * sin(currenttime * 2 * pi / 1000); steps := steps + 1">
    <paramdefs>
      <paramdef name="anchor_top" col="0" static="yes"/>
      <paramdef name="steps" col="0" static="yes"/>
      <paramdef name="currenttime" col="1" static="yes"/>
    </paramdefs>
  </function_widget></widget>)";

class FunctionWidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    owner = MakeRef<TTestOwner>();
    Ref<TVisualGroupWidget> window = CreateWithParams<TVisualGroupWidget>();
    window->SetName("window");
    window->SetVisible(true);
    owner->SetWindow(window);
  }
  void TearDown() override {
    owner->window->Detach();
    owner->window.reset();
  }
  double Top(IWidget* w) { return w->GetPropertyValue("anchor_top").ToDouble(); }
  double Steps(IWidget* w) { return w->GetPropertyValue("steps").ToDouble(); }
  Ref<TTestOwner> owner;
};

TEST_F(FunctionWidgetTest, BoundWhileAttachedAndSteppedWithTheClock) {
  Ref<TRectWidget> w = LoadAs<TRectWidget>(kWave);
  ASSERT_TRUE(w && w->Function());
  EXPECT_FALSE(w->Function()->IsBound());
  EXPECT_EQ(Top(w.get()), -99);  // nothing runs before attaching

  owner->window->AddWidget(Ref<IWidget>(w.get()));
  EXPECT_TRUE(w->Function()->IsBound());
  // Attaching runs one step, at time 0.
  EXPECT_NEAR(Top(w.get()), 0, 1e-6);
  EXPECT_EQ(Steps(w.get()), 1);

  owner->Frame(250);
  EXPECT_NEAR(Top(w.get()), 10, 1e-4);
  owner->Frame(500);
  EXPECT_NEAR(Top(w.get()), -10, 1e-4);
  EXPECT_EQ(Steps(w.get()), 3);

  // Restart: time back to 0, prepared again, one step.
  w->Restart();
  EXPECT_NEAR(Top(w.get()), 0, 1e-4);
  EXPECT_EQ(Steps(w.get()), 4);

  // Paused widgets do not advance, so their function does not step.
  w->SetPaused(true);
  owner->Frame(100);
  EXPECT_EQ(Steps(w.get()), 4);
  w->SetPaused(false);

  w->Detach();
  EXPECT_FALSE(w->Function()->IsBound());
  w->Update(250);
  EXPECT_EQ(Steps(w.get()), 4);
}

TEST_F(FunctionWidgetTest, InputsAndOutputsReadTheirPropertiesFirst) {
  // The output "anchor_left" starts from the widget's own value each step,
  // so the function moves the widget by 3 per step from wherever it is.
  Ref<TRectWidget> w =
      LoadAs<TRectWidget>(R"(<widget type="rect_widget" name="r" anchor_left="5" visible="yes">
      <function_widget type="function_sum" name="move"><paramdefs>
        <paramdef name="anchor_left" col="0" static="yes"/>
        <paramdef name="left_in" col="1" static="yes" outname="anchor_left"/>
        <paramdef name="speed" col="1" static="yes" value="3"/>
        <paramdef name="caption" col="1" static="yes" value="100"/>
      </paramdefs></function_widget></widget>)");
  ASSERT_TRUE(w);
  // "caption" is no property of the widget (it reads Null): the cell keeps
  // its value from the definition and the sum includes it.
  owner->window->AddWidget(Ref<IWidget>(w.get()));
  EXPECT_EQ(w->GetAnchorLeft(), 108);
  w->SetAnchorLeft(0);
  owner->Frame(10);
  EXPECT_EQ(w->GetAnchorLeft(), 103);
}

TEST_F(FunctionWidgetTest, NonFiniteOutputsLeaveThePropertyAlone) {
  Ref<TRectWidget> w =
      LoadAs<TRectWidget>(R"x(<widget type="rect_widget" name="r" anchor_left="5" visible="yes">
      <function_widget type="function_eval" name="bad" expression="anchor_left := sqrt(0 - 1)"><paramdefs>
        <paramdef name="anchor_left" col="0" static="yes"/></paramdefs></function_widget></widget>)x");
  owner->window->AddWidget(Ref<IWidget>(w.get()));
  owner->Frame(10);
  EXPECT_EQ(w->GetAnchorLeft(), 5);
}

TEST_F(FunctionWidgetTest, AFunctionWidgetOfAnUnknownTypeIsKeptAndSavedBack) {
  Ref<TRectWidget> w = LoadAs<TRectWidget>(R"(<widget type="rect_widget" name="r">
      <function_widget type="function_from_elsewhere" speed="3"/></widget>)");
  ASSERT_TRUE(w);
  EXPECT_FALSE(w->Function());
  const std::string saved = testing_support::SaveWidgetXml(w.get());
  EXPECT_NE(saved.find(R"(<function_widget type="function_from_elsewhere" speed="3")"), std::string::npos)
      << saved;
  owner->window->AddWidget(Ref<IWidget>(w.get()));
  owner->Frame(10);  // nothing to step
}

}  // namespace
}  // namespace kalio
