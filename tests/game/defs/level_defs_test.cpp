// Level references and level definitions read from their files; salons and
// services as the main screen loads them.
#include "game/defs/level_defs.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/log_capture.h"
#include "framework/storage_values.h"
#include "game/defs/defs_fixture.h"

namespace kalio {
namespace {

using testing_support::DefsTest;
using testing_support::LoadFrom;
using testing_support::LogCapture;

// Reads a level parameter as text: "-" when the parameter is missing, "no level" when the level is
// null, so each outcome gives its own string to compare.
std::string Param(const Ref<ILevelDef>& level, const std::string& name) {
  return level ? level->GetParams()->GetParamValue(name, Value("-")).AsString() : "no level";
}

TEST_F(DefsTest, ALevelIsItsFileWithTheReferenceParametersOnTop) {
  // Level 1's reference names data\levels\level1.xml; LoadLevelDef reads that file and lays the
  // reference's parameters over the file's.
  Ref<ILevelDef> level = levels_->LoadLevelDef(1);
  ASSERT_TRUE(level);
  // No "type" in the file: the boutique's level.
  Ref<IKalioLevelDef> kalio(dynamic_cast<IKalioLevelDef*>(level.get()));
  ASSERT_TRUE(kalio);
  EXPECT_EQ(Param(level, "time"), "300");            // both: the reference wins
  EXPECT_EQ(Param(level, "goal_money"), "500");      // the file's own
  EXPECT_EQ(Param(level, "DisplayName"), "Monday");  // copied from the reference
  // The filename parameter is set on the loaded level, with backslash separators.
  EXPECT_EQ(Param(level, "filename"), "data\\levels\\level1.xml");
  EXPECT_TRUE(kalio->GetNewItems()->FindItem("station_types", "dress", "0"));
  // The file has no places, so the collection is there but empty.
  EXPECT_EQ(kalio->GetPlaces()->Count(), 0);
  ASSERT_TRUE(kalio->HasUserCustoms());
  EXPECT_EQ(kalio->GetUserCustoms()->GetUserCustom(Value("calm"))->GetParams()->Get("icon").AsString(),
            "calm.png");
  ASSERT_TRUE(kalio->GetClientAppearance());
  // The client_appearance node comes back as stored, its mode and wave child included.
  EXPECT_EQ(kalio->GetClientAppearance()->GetXml(),
            R"(<client_appearance mode="waves"><wave clients="3"/></client_appearance>)");
}

TEST_F(DefsTest, TheFileIsReadAgainAtEveryStart) {
  Ref<ILevelDef> first = levels_->LoadLevelDef(2);
  // Changed only on the first object; the second load must not see it.
  first->GetParams()->Set("goal_money", Value(1));
  // Level 2's file is replaced between the two loads; the second call builds a new object from the
  // new file, so trinkets appears and goal_money is not the 1 set above.
  PutLevel("data/levels/level2.xml",
           testing_support::LevelFile("2", R"(<param name="trinkets" value="5"/>)"));
  Ref<ILevelDef> second = levels_->LoadLevelDef(2);
  EXPECT_NE(first, second);
  EXPECT_EQ(Param(second, "goal_money"), "500");
  EXPECT_EQ(Param(second, "trinkets"), "5");
}

TEST_F(DefsTest, ReferencesByNumberWithTheirDefaults) {
  const struct {
    int level;
    const char* display;
    const char* screen;
    int history;
    bool map;
    int expert;
    // Level 1 shows what unset attributes give: screen GS_Game, history event -1, no map, expert
    // money 0, empty type; level 4 sets each of them.
    const char* type;
  } cases[] = {
      {1, "Monday", "GS_Game", -1, false, 0, ""},
      {4, "", "GS_GameHiddenObjects", 4, true, 900, "bonus"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    Ref<ILevelDefRef> ref = levels_->GetRef(c.level);
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->GetLevelNumber(), c.level);
    EXPECT_EQ(ref->GetDisplayName(), c.display);
    // The collection's GetDisplayName agrees with the reference's own.
    EXPECT_EQ(levels_->GetDisplayName(c.level), c.display);
    EXPECT_EQ(ref->GetScreenName(), c.screen);
    EXPECT_EQ(ref->GetHistoryEvent(), c.history);
    EXPECT_EQ(ref->GetShowMap(), c.map);
    EXPECT_EQ(ref->GetExpertMoney(), c.expert);
    EXPECT_EQ(ref->GetLevelType(), c.type);
  }
  // No reference for number 5: GetRef gives null and the display name is empty.
  EXPECT_FALSE(levels_->GetRef(5));
  EXPECT_EQ(levels_->GetDisplayName(5), "");
  // The shell's view of the same list.
  std::string name = "unchanged";
  // On failure GetLevelDisplayName returns false and leaves its output as it was.
  EXPECT_FALSE(levels_->GetLevelDisplayName(5, name));
  EXPECT_EQ(name, "unchanged");
  EXPECT_TRUE(levels_->GetLevelDisplayName(1, name));
  EXPECT_EQ(name, "Monday");
}

// What cannot give a level: one log line naming the cause, and nothing.
TEST_F(DefsTest, AFileThatHoldsNoLevelGivesNone) {
  // plain.xml is written with Put rather than PutLevel and is still reported as not XML.
  Put("data/levels/plain.xml", "<level/>");
  PutLevel("data/levels/broken.xml", "<level><properties>");
  PutLevel("data/levels/unknown.xml", R"(<level type="cn_NoSuchLevel"/>)");
  PutLevel("data/levels/factory.xml", R"(<widgetfactory type="WidgetFactory" name="t"/>)");
  const struct {
    const char* file;
    const char* logged;
  } cases[] = {
      {"data\\levels\\missing.xml", "the file can not be read"},
      {"data\\levels\\plain.xml", "not XML: "},
      {"data\\levels\\broken.xml", "not XML: "},
      {"data\\levels\\unknown.xml", "no class named [cn_NoSuchLevel]"},
      {"data\\levels\\factory.xml", "[WidgetFactory] is not a level definition"},
  };
  for (const auto& c : cases) {
    LogCapture log;
    // ReadLevelDefFile is called directly with each path; each failure returns null.
    EXPECT_FALSE(ReadLevelDefFile(c.file)) << c.file;
    ASSERT_EQ(log.messages.size(), 1u) << c.file;
    const std::string expected =
        std::string("[ERROR] TLevelDefRef.LoadLevelDef: file=[") + c.file + "] Err = " + c.logged;
    // Only the prefix is compared, so the text after the cause, such as detail following "not XML:
    // ", may vary.
    EXPECT_EQ(log.messages[0].substr(0, expected.size()), expected);
  }
  LogCapture log;
  // A number with no reference fails in the collection before any file is read, and is logged
  // under TLevelDefRefCollection.
  EXPECT_FALSE(levels_->LoadLevelDef(7));
  EXPECT_EQ(log.messages,
            std::vector<std::string>{
                "[ERROR] TLevelDefRefCollection.LoadLevelDef: level=[7] Err = no level reference"});
}

TEST_F(DefsTest, SalonsRouteOnlyWhereTheyHaveGraphs) {
  Ref<ISalonDef> salon = salons_->Get(Value("1"));
  ASSERT_TRUE(salon);
  EXPECT_EQ(salon->GetParams()->Get("resources").AsString(), "salon1;common");
  EXPECT_TRUE(salon->GetLocations()->FindItem("station_types", "dress", "0"));
  // Salon 1 has client paths, so a route between two points comes back, here with two spots.
  Ref<ISpotCollection> route = salon->FindClientRoute(10, 10, 10, 90);
  ASSERT_TRUE(route);
  EXPECT_EQ(route->Count(), 2);
  // Without worker paths GetWorkerPaths is null and FindWorkerRoute gives no route instead of
  // failing.
  EXPECT_FALSE(salon->GetWorkerPaths());
  EXPECT_FALSE(salon->FindWorkerRoute(10, 10, 10, 90));
  ASSERT_TRUE(salon->GetTrinketsNode());
  // Each trinket's value is kept as one semicolon-separated string.
  EXPECT_EQ(ReadString(salon->GetTrinketsNode()->GetChild("trinket", 0).get(), "value", ""),
            "ring;120;300;310;200;15;0.8");
  EXPECT_FALSE(salon->GetHOLevelManager());
  // An unknown salon name gives null.
  EXPECT_FALSE(salons_->Get(Value("9")));
}

TEST_F(DefsTest, ServiceCostsResetToTheirDefaultOrAreSetAlike) {
  // Collects each service's cost in index order, "-" when it has no cost parameter.
  auto costs = [this] {
    std::string out;
    for (int i = 0; i < services_->Count(); ++i)
      out += services_->GetService(Value(i))->GetParams()->GetParamValue("cost", Value("-")).AsString() + ";";
    return out;
  };
  EXPECT_EQ(costs(), "3;-;");
  // ResetCosts gives every service a cost, the one that had none included: 15 and 0 here.
  services_->ResetCosts();
  EXPECT_EQ(costs(), "15;0;");
  services_->SetAllCosts(7);
  EXPECT_EQ(costs(), "7;7;");
  // Lookup by name ignores case; station_type_name ties the service to a station type.
  EXPECT_EQ(services_->GetService(Value("DRESS"))->GetParams()->Get("station_type_name").AsString(), "dress");
}

// What each collection reads, it writes back: saved, loaded and saved again
// gives the same text (the first save).
template <class T>
std::string SaveTwice(const std::string& xml, const std::string& tag) {
  // saved[0] is the save of the object loaded from the given XML, saved[1] the save after
  // reloading saved[0]; their equality shows the output is stable after one round trip, even where
  // the first save differs from the input.
  std::string saved[2];
  Ref<T> object = LoadFrom<T>(xml);
  for (std::string& text : saved) {
    Ref<IHierStorageRoot> root = CreateRootStorage(tag);
    object->Save(root->Root().get());
    text = root->Root()->GetXml();
    object = LoadFrom<T>(text);
  }
  EXPECT_EQ(saved[1], saved[0]);
  return saved[0];
}

TEST(DefsRoundTrip, CollectionsSaveWhatTheyLoad) {
  const std::string levels = SaveTwice<TLevelDefRefCollection>(testing_support::kLevelsXml, "levels");
  // The saved level reference carries name and level as attributes.
  EXPECT_NE(levels.find(R"(<level name="1" level="1">)"), std::string::npos) << levels;
  const std::string salons = SaveTwice<TSalonDefCollection>(testing_support::kSalonsXml, "salons");
  // Parts that are empty, such as widgetfactories, are still written as empty elements.
  for (const char* part : {"<locations>", "<widgetfactories/>", "<client_paths>", R"(<trinkets><trinket)"})
    EXPECT_NE(salons.find(part), std::string::npos) << part << " in " << salons;
  SaveTwice<TServiceCollection>(testing_support::kDefsServicesXml, "services");
  // The level's own file from the fixture; places is written even when it holds nothing.
  const std::string level = SaveTwice<TKalioLevelDef>(testing_support::LevelFile("1"), "level");
  for (const char* part :
       {"<places/>", "<new_items>", "<user_customs>", R"(<client_appearance mode="waves">)"})
    EXPECT_NE(level.find(part), std::string::npos) << part << " in " << level;
}

}  // namespace
}  // namespace kalio
