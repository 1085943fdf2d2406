/*
 * Exercises widget templates declared in XML: CreateFromFactory fills %x% macros from a parameter
 * collection and builds a new, unowned widget from the named template, looking in the asking group
 * first and then in each enclosing group up to the screen. The fixture loads kWindow, hands it to
 * a TTestOwner screen and finds the "inner" group; every fixture test asks for "box", "plain" or
 * "own" and checks names, property values, log output or the saved XML. The last two tests drive a
 * TWidgetFactory alone, with no screen, to check failure logging and the cached parsed text.
 */
#include <gtest/gtest.h>

#include "framework/log_capture.h"
#include "widgets/widget_fixture.h"

namespace kalio {
namespace {

using testing_support::LoadAs;
using testing_support::LogCapture;
using testing_support::SaveWidgetXml;
using testing_support::TTestOwner;

// Splits backslash-separated "key=value" text into a parameter collection; in the literals below
// "\\" is a single backslash, so "n=a\\c=1" holds n=a and c=1.
Ref<IParamCollection> Params(const std::string& s) { return ParamsFromString(s); }

// A window with a template "box" (a rect named %n% with colour %c%) and a
// child group "inner" with a template of its own.
const char* kWindow = R"(
<widget type="group_widget" name="window" visible="yes">
  <widgetfactories>
    <widgetfactory type="WidgetFactory" name="box">
      <widgetstring><widget type="rect_widget" name="%n%" color="%c%" width="4" height="2" visible="yes"
          extraparams="label=%t%"/></widgetstring>
    </widgetfactory>
    <widgetfactory type="WidgetFactory" name="box">
      <widgetstring><widget type="group_widget" name="second_of_the_same_name"/></widgetstring>
    </widgetfactory>
    <widgetfactory type="WidgetFactory" name="plain" usemacros="no" redefinedparams="t=color\w=width">
      <widgetstring>&lt;widget type="rect_widget" name="plain" height="%t%"/&gt;</widgetstring>
    </widgetfactory>
  </widgetfactories>
  <widgets>
    <widget type="group_widget" name="inner" visible="yes">
      <widgetfactories>
        <widgetfactory type="WidgetFactory" name="own">
          <widgetstring><widget type="rect_widget" name="own"/></widgetstring>
        </widgetfactory>
      </widgetfactories>
    </widget>
  </widgets>
</widget>)";

// Each test gets a fresh screen holding the kWindow tree, so widgets created by one test never
// reach another.
class WidgetFactoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The screen exists before the window is loaded, because SetWindow attaches the loaded tree to
    // it.
    owner = MakeRef<TTestOwner>();
    Ref<TVisualGroupWidget> window = LoadAs<TVisualGroupWidget>(kWindow);
    ASSERT_TRUE(window);
    owner->SetWindow(window);
    // "inner" is the group that owns the "own" template, so searches started from it show the walk
    // up to "window" and then to the screen.
    inner = owner->window->GetChild("inner");
    ASSERT_TRUE(inner);
  }
  void TearDown() override {
    // The window is detached from the screen before the fixture drops its own reference to it.
    owner->window->Detach();
    owner->window.reset();
  }
  // Searches must start at "inner", so it is cast to the interface that offers CreateFromFactory.
  IWidgetOwner* InnerOwner() { return dynamic_cast<IWidgetOwner*>(inner.get()); }

  Ref<TTestOwner> owner;
  Ref<IWidget> inner;
};

TEST_F(WidgetFactoryTest, MacrosAreSubstitutedAndTheSearchWalksUp) {
  // "box" is declared on "window", not on "inner", so this lookup has to climb one level; n, c and
  // t replace %n%, %c% and %t%, and %t% reaches "label" through extraparams.
  Ref<IWidget> w = InnerOwner()->CreateFromFactory("box", Params("n=price\\c=100\\t=hello").get());
  ASSERT_TRUE(w);
  EXPECT_EQ(w->GetName(), "price");
  EXPECT_EQ(w->GetPropertyValue("color"), Value(100));
  EXPECT_EQ(w->GetPropertyValue("label"), Value("hello"));
  // A created widget has no owner until it is passed to AddWidget.
  EXPECT_EQ(w->GetOwner(), nullptr);  // not added anywhere
  // The first template of a name wins.
  EXPECT_TRUE(dynamic_cast<TRectWidget*>(w.get()));
  // A group's own template is found first.
  ASSERT_TRUE(InnerOwner()->CreateFromFactory("own", nullptr));
  // No group knows it: the screen ends the search with nothing.
  EXPECT_FALSE(InnerOwner()->CreateFromFactory("unknown", nullptr));
  // Only the "unknown" lookup reaches the screen: "box" stopped at "window" and "own" stopped at
  // "inner".
  EXPECT_EQ(owner->factoryQueries, 1);
}

// Each creation gets its own expansion of the template text, so the second call cannot leak values
// into the first widget.
TEST_F(WidgetFactoryTest, MissingMacrosStayAndCreationsAreIndependent) {
  Ref<IWidget> a = owner->window->CreateFromFactory("box", Params("n=a\\c=1").get());
  Ref<IWidget> b = owner->window->CreateFromFactory("box", Params("n=b\\c=2\\t=x").get());
  ASSERT_TRUE(a && b);
  // No "t" was given, so %t% is left in the text exactly as written.
  EXPECT_EQ(a->GetPropertyValue("label"), Value("%t%"));
  EXPECT_EQ(a->GetName(), "a");
  EXPECT_EQ(a->GetPropertyValue("color"), Value(1));
  EXPECT_EQ(b->GetPropertyValue("color"), Value(2));
  // Without parameters the last expansion is reused.
  Ref<IWidget> c = owner->window->CreateFromFactory("box", nullptr);
  ASSERT_TRUE(c);
  // The name comes from the previous call's parameters (n=b), but c is still a new object, not b
  // handed out a second time.
  EXPECT_EQ(c->GetName(), "b");
  EXPECT_NE(c.get(), b.get());
}

// Each value holds characters that have a meaning in XML: an ampersand, angle brackets, a double
// quote that would end the attribute and start visible="no", and an apostrophe.
TEST_F(WidgetFactoryTest, ValuesCannotBreakOrInjectIntoTheTemplate) {
  for (const char* name : {"R&D", "a<b>", "quote\" visible=\"no", "apo's"}) {
    Ref<IParamCollection> p = NewParamCollection();
    p->Set("n", Value(name));
    p->Set("c", Value(5));
    // The capture is created inside the loop, so each value is checked on its own messages only.
    LogCapture log;
    Ref<IWidget> w = owner->window->CreateFromFactory("box", p.get());
    ASSERT_TRUE(w) << name;
    EXPECT_TRUE(log.messages.empty()) << name;
    EXPECT_EQ(w->GetName(), name);
    // If the quote had ended the name attribute, the injected visible="no" would have hidden the
    // widget.
    EXPECT_TRUE(w->IsVisible()) << name;
  }
}

// "plain" turns macros off and maps parameter t to the color property and w to width; its text is
// escaped, so %t% reaches height unexpanded.
TEST_F(WidgetFactoryTest, RedefinitionsWithoutMacros) {
  Ref<IWidget> w = owner->window->CreateFromFactory("plain", Params("t=7").get());
  ASSERT_TRUE(w);
  // t=7 is not a macro here; the redefinition writes it straight into color.
  EXPECT_EQ(w->GetPropertyValue("color"), Value(7));
  // The text is not expanded; an absent parameter is written as "" (and
  // refused by the integer property, which keeps its value).
  EXPECT_EQ(w->GetPropertyValue("height"), Value(0));
  // w was never given, so width gets an empty value, which the integer property refuses.
  EXPECT_EQ(w->GetPropertyValue("width"), Value(0));
}

// A widget made from a template and then added to a group is still left out when that group is
// saved.
TEST_F(WidgetFactoryTest, CreatedWidgetsAreNotSavedWithTheirGroup) {
  Ref<IWidget> w = owner->window->CreateFromFactory("box", Params("n=made\\c=1").get());
  ASSERT_TRUE(w);
  ASSERT_TRUE(owner->window->AddWidget(w));
  const std::string xml = SaveWidgetXml(owner->window.get());
  // "made" is the created widget's name; the "inner" child, which came from the XML, is still
  // written.
  EXPECT_EQ(xml.find("made"), std::string::npos);
  EXPECT_NE(xml.find("inner"), std::string::npos);
  // The templates are saved before the children, the duplicate dropped.
  EXPECT_LT(xml.find("widgetfactories"), xml.find("<widgets"));
  EXPECT_EQ(xml.find("second_of_the_same_name"), std::string::npos);
}

// Three failures: an element that never closes, an unknown widget type, and a macro that turns the
// type into the factory class instead of a widget.
TEST(WidgetFactory, BrokenTemplatesLogOnceAndYieldNothing) {
  struct Case {
    const char* text;
    const char* params;
  };
  for (const Case& c : {Case{"<widget type=\"rect_widget\" name=\"x\"", nullptr},
                        Case{"<widget type=\"no_such_widget\" name=\"x\"/>", nullptr},
                        Case{"<widget type=\"%t%\" name=\"x\"/>", "t=WidgetFactory"}}) {
    // The factory is created alone, with no group or screen around it.
    Ref<TWidgetFactory> f = CreateWithParams<TWidgetFactory>();
    f->SetName("broken");
    f->SetWidgetString(c.text);
    LogCapture log;
    // The first two cases need no parameters and pass null.
    Ref<IParamCollection> params = c.params ? Params(c.params) : nullptr;
    Ref<IWidget> w = f->CreateWidget(params.get());
    EXPECT_FALSE(w) << c.text;
    ASSERT_EQ(log.messages.size(), 1u) << c.text;
    // rfind(prefix, 0) == 0 is a starts-with check: only the factory's fixed prefix is compared,
    // not the exception text after it.
    EXPECT_EQ(
        log.messages[0].rfind(" TWidgetFactory.CreateWidget: Widget factory name = broken. Exception: ", 0),
        0u)
        << log.messages[0];
  }
}

// CreateWidget keeps the parsed text; SetWidgetString must drop it, or the next creation would
// still build "one".
TEST(WidgetFactory, SettingTheTextDropsTheCache) {
  Ref<TWidgetFactory> f = CreateWithParams<TWidgetFactory>();
  f->SetWidgetString(R"(<widget type="rect_widget" name="one"/>)");
  ASSERT_TRUE(f->CreateWidget(nullptr));
  EXPECT_TRUE(f->CachedStorage());
  f->SetWidgetString(R"(<widget type="rect_widget" name="two"/>)");
  EXPECT_FALSE(f->CachedStorage());
  EXPECT_EQ(f->CreateWidget(nullptr)->GetName(), "two");
}

}  // namespace
}  // namespace kalio
