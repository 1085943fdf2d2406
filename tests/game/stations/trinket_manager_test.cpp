/*
 * Tests the trinket manager against a board group built from XML templates. Entries set as
 * numbered properties are turned into trinket widgets by CreateTrinkets, whose return value counts
 * entries read, not trinkets made; trinkets are then shown, hit-tested, collected and cleared
 * through the same manager. MakeScene must run first in each test, since Entries, Child and the
 * teardown all use the owner and manager it sets.
 */
#include "game/stations/trinket_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/os.h"
#include "widgets/widget_fixture.h"

namespace kalio {
namespace {

using testing_support::LoadAs;
using testing_support::TTestOwner;

// A trinket template: a 10 x 10 rect that keeps what the entry gave it.
std::string TrinketTemplate(const std::string& kind) {
  // The kind goes into both the factory name, so that an entry's kind selects the template named
  // "trinket" plus that kind, and extraparams, so that a made trinket reports it as its "kind"
  // property.
  return R"(<widgetfactory type="WidgetFactory" name="trinket)" + kind + R"("><widgetstring>
      <widget type="rect_widget" name="%name%" visible="yes" width="10" height="10" color="$FF00FF00"
          anchor_left="%anchor_left%" anchor_top="%anchor_top%" z="%z%" transparentlevel="%transparentlevel%"
          extraparams="\kind=)" +
         kind + R"(\angle=%angle%\zoomx=%zoomx%\zoomy=%zoomy%"/></widgetstring></widgetfactory>)";
}

// The fade-in a shown trinket gets, remembering whom it fades in.
const std::string kShowTrinket = R"(<widgetfactory type="WidgetFactory" name="show_trinket"><widgetstring>
    <widget type="rect_widget" name="fade_%name%" extraparams="\target=%name%\level=%transparentlevel%"/>
    </widgetstring></widgetfactory>)";

class TrinketTest : public ::testing::Test {
 protected:
  // Fixing the seed makes random choices, such as which hidden trinket ShowRandomTrinket picks,
  // repeat from run to run.
  void SetUp() override { os::SeedRandom(7); }
  void TearDown() override {
    // The window check covers a failed assertion in MakeScene, which leaves the owner without a
    // window.
    if (owner && owner->window) owner->window->Detach();
  }
  // The board's stand-in: a group with the trinket templates (and the
  // fade-in when asked), on a screen.
  void MakeScene(bool withFadeIn) {
    // A fresh owner on each call lets a test that loops over cases build a new scene per case.
    owner = MakeRef<TTestOwner>();
    Ref<TVisualGroupWidget> scene = LoadAs<TVisualGroupWidget>(
        R"(<widget type="group_widget" name="board" visible="yes"><widgetfactories>)" +
        TrinketTemplate("ring") + TrinketTemplate("bow") + (withFadeIn ? kShowTrinket : "") +
        "</widgetfactories></widget>");
    ASSERT_TRUE(scene);
    owner->SetWindow(scene);
    // dynamic_cast gives null if the created object is not an ITrinketManager, and the assertion
    // below stops the test there.
    manager = Ref<ITrinketManager>(dynamic_cast<ITrinketManager*>(
        CreateObjectFromString("KalioTrinketManager{\\name=trinket_manager}").get()));
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->GetName(), "trinket_manager");
    manager->SetScene(scene.get());
  }
  void Entries(const std::vector<std::string>& entries) {
    // Entry i becomes property "trinket" plus i, so three entries set trinket0 to trinket2. An
    // empty string is still set, which the list-ending case depends on.
    for (size_t i = 0; i < entries.size(); ++i)
      manager->SetPropertyValue("trinket" + std::to_string(i), Value(entries[i]));
  }
  Ref<IWidget> Child(const std::string& name) { return owner->window->GetChild(name); }
  // Counts visibility on the widgets themselves, as a check on the manager's own VisibleCount.
  int VisibleTrinkets() {
    int n = 0;
    for (const Ref<IWidget>& t : manager->GetTrinkets()) n += t->IsVisible() ? 1 : 0;
    return n;
  }

  Ref<TTestOwner> owner;
  Ref<ITrinketManager> manager;
};

TEST_F(TrinketTest, AnEntryOfSevenFieldsMakesATrinketFromItsKindsTemplate) {
  MakeScene(false);
  // Fields are kind, left, top, z, transparency, angle and zoom. The single zoom fills both zoomx
  // and zoomy, and the trinket is named after its entry index, here "0".
  Entries({"ring;120;300;310;200;15;0.8"});
  EXPECT_EQ(manager->CreateTrinkets(0), 1);
  ASSERT_EQ(manager->GetTrinkets().size(), 1u);
  Ref<IWidget> trinket = Child("0");
  ASSERT_TRUE(trinket);
  EXPECT_EQ(trinket.get(), manager->GetTrinkets()[0].get());
  EXPECT_EQ(trinket->GetPropertyValue("kind").AsString(), "ring");
  EXPECT_EQ(trinket->GetAnchorLeft(), 120);
  EXPECT_EQ(trinket->GetAnchorTop(), 300);
  EXPECT_EQ(trinket->GetZ(), 310);
  EXPECT_EQ(trinket->GetTransparentLevel(), 200);
  EXPECT_EQ(trinket->GetPropertyValue("angle").AsString(), "15");
  EXPECT_EQ(trinket->GetPropertyValue("zoomx").AsString(), "0.8");
  EXPECT_EQ(trinket->GetPropertyValue("zoomy").AsString(), "0.8");
  // With 0 asked to be shown, the made trinket stays hidden.
  EXPECT_FALSE(trinket->IsVisible());
}

TEST_F(TrinketTest, EntriesAreReadUpToTheFirstEmptyOneAndOnlyCompleteOnesMakeTrinkets) {
  struct Case {
    std::vector<std::string> entries;
    int read;
    std::vector<std::string> made;  // names of the trinkets made
  };
  const Case cases[] = {
      {{"ring;1;2;3;255;0;1", "bow;5;6;7;255;0;1"}, 2, {"0", "1"}},
      // Six fields: nothing, but the entry counts as read.
      {{"ring;120;300;310;200;15", "bow;5;6;7;255;0;1"}, 2, {"1"}},
      // Empty fields still count as fields.
      {{"ring;;;;;;"}, 1, {"0"}},
      // A kind without a template.
      {{"cup;1;2;3;255;0;1"}, 1, {}},
      // The list ends at the first empty entry.
      {{"ring;1;2;3;255;0;1", "", "bow;5;6;7;255;0;1"}, 1, {"0"}},
      {{}, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries.empty() ? "none" : c.entries[0]);
    MakeScene(false);
    Entries(c.entries);
    EXPECT_EQ(manager->CreateTrinkets(0), c.read);
    std::vector<std::string> made;
    for (const Ref<IWidget>& t : manager->GetTrinkets()) made.push_back(t->GetName());
    EXPECT_EQ(made, c.made);
    // Detaches this case's scene before the next MakeScene replaces the owner.
    owner->window->Detach();
  }
}

TEST_F(TrinketTest, WithoutASceneNothingIsMade) {
  MakeScene(false);
  manager->SetScene(nullptr);
  Entries({"ring;1;2;3;255;0;1"});
  // Returns 0 even though an entry is set, so entries are not read at all without a scene.
  EXPECT_EQ(manager->CreateTrinkets(1), 0);
  EXPECT_TRUE(manager->GetTrinkets().empty());
}

TEST_F(TrinketTest, TrinketsAreShownOneAtATimeUntilNoneIsHidden) {
  MakeScene(false);
  Entries({"ring;1;2;3;200;0;1", "bow;5;6;7;150;0;1", "ring;9;9;9;100;0;1"});
  // All three entries are read and two trinkets are shown; the one ShowRandomTrinket shows next is
  // the last hidden one.
  EXPECT_EQ(manager->CreateTrinkets(2), 3);
  EXPECT_EQ(manager->VisibleCount(), 2);
  EXPECT_EQ(VisibleTrinkets(), 2);
  Ref<IWidget> last = manager->ShowRandomTrinket();
  ASSERT_TRUE(last);
  EXPECT_TRUE(last->IsVisible());
  EXPECT_FALSE(last->IsPaused());
  EXPECT_EQ(manager->VisibleCount(), 3);
  EXPECT_FALSE(manager->ShowRandomTrinket());
  EXPECT_EQ(manager->VisibleCount(), 3);
  // Without a fade-in template each keeps the transparency its entry gave.
  for (const Ref<IWidget>& t : manager->GetTrinkets())
    EXPECT_EQ(t->GetTransparentLevel(), t->GetName() == "0" ? 200 : t->GetName() == "1" ? 150 : 100);
}

TEST_F(TrinketTest, AFadeInTemplateTakesTheTrinketFromTransparentToItsOwnLevel) {
  MakeScene(true);
  Entries({"bow;5;6;7;150;0;1"});
  manager->CreateTrinkets(1);
  Ref<IWidget> trinket = Child("0");
  ASSERT_TRUE(trinket);
  // With a fade-in template, the trinket is shown at transparency 0, and the fade widget "fade_0"
  // records its target "0" and its entry's level of 150.
  EXPECT_TRUE(trinket->IsVisible());
  EXPECT_EQ(trinket->GetTransparentLevel(), 0);
  Ref<IWidget> fade = Child("fade_0");
  ASSERT_TRUE(fade);
  EXPECT_EQ(fade->GetPropertyValue("target").AsString(), "0");
  EXPECT_EQ(fade->GetPropertyValue("level").AsString(), "150");
}

TEST_F(TrinketTest, TheHitTestReachesThreePixelsAroundAVisibleTrinket) {
  MakeScene(false);
  // Two overlapping 10 x 10 trinkets: "0" at (100, 100), "1" at (105, 100).
  Entries({"ring;100;100;1;255;0;1", "bow;105;100;1;255;0;1", "ring;300;300;1;255;0;1"});
  manager->CreateTrinkets(0);
  // Hides only trinket "2", so the case at (305, 305) tests that hidden trinkets are skipped.
  for (const Ref<IWidget>& t : manager->GetTrinkets()) t->SetVisible(t->GetName() != "2");
  struct Case {
    TPoint point;
    std::string hit;  // "" for none
  };
  const Case cases[] = {
      {{100, 105}, "0"},
      // Where both lie or reach, the later one in the list wins.
      {{107, 105}, "1"},
      {{102, 105}, "1"},
      // Beside the box: one of the offsets reaches in.
      {{97, 105}, "0"},
      {{97, 98}, "0"},
      // The offsets have no (3, 3): a point off the corner by three each
      // way misses.
      {{97, 97}, ""},
      {{96, 105}, ""},
      // Hidden trinkets are never hit.
      {{305, 305}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.point.x) + "," + std::to_string(c.point.y));
    Ref<IWidget> hit = manager->TrinketAt(c.point);
    EXPECT_EQ(hit ? hit->GetName() : "", c.hit);
  }
}

TEST_F(TrinketTest, ACollectedTrinketLeavesTheListButStaysInTheScene) {
  MakeScene(false);
  Entries({"ring;1;2;3;255;0;1", "bow;5;6;7;255;0;1"});
  manager->CreateTrinkets(2);
  // Collecting takes the trinket out of the list and the visible count, but leaves its widget in
  // the scene. A second collect of the same name, or of an unknown name, returns null.
  Ref<IWidget> collected = manager->CollectTrinket("1");
  ASSERT_TRUE(collected);
  EXPECT_EQ(collected->GetName(), "1");
  EXPECT_EQ(manager->VisibleCount(), 1);
  ASSERT_EQ(manager->GetTrinkets().size(), 1u);
  EXPECT_EQ(manager->GetTrinkets()[0]->GetName(), "0");
  EXPECT_TRUE(Child("1"));
  EXPECT_FALSE(manager->CollectTrinket("1"));
  EXPECT_FALSE(manager->CollectTrinket("7"));
  EXPECT_EQ(manager->VisibleCount(), 1);
}

TEST_F(TrinketTest, ClearingForgetsTheTrinketsAndTheSceneDropsThem) {
  MakeScene(false);
  Entries({"ring;1;2;3;255;0;1", "bow;5;6;7;255;0;1"});
  manager->CreateTrinkets(1);
  manager->ClearTrinkets();
  EXPECT_TRUE(manager->GetTrinkets().empty());
  EXPECT_EQ(manager->VisibleCount(), 0);
  // A frame runs before the checks, and the children are expected to be gone from the scene after
  // it.
  owner->Frame(1);
  EXPECT_FALSE(Child("0"));
  EXPECT_FALSE(Child("1"));
}

}  // namespace
}  // namespace kalio
