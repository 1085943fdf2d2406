/*
 * Drives TGameBoardControlBase through the fixture's TTestGameBoard on the level screen of
 * BoardTest, checking its effects through boardLog, the engine's recorded resource and sound
 * calls, the current profile's data storage and the game's parameters. The board's counters, the
 * order of StartLevel's steps, the cases where it refuses a level, the swapping of salon resource
 * groups, and bought items kept in the profile are covered. So are stations made from bought
 * items, the search for a free station, matching clients to station types, tracked effects,
 * ClearBoard and EndLevel, and animation pools through save and load. Every test except the pool
 * test first shows the level screen with ShowBoard.
 */
#include "game/board/game_board_base.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/log_capture.h"
#include "game/board/board_fixture.h"

namespace kalio {
namespace {

using testing_support::boardLog;
using testing_support::BoughtStations;
using testing_support::TBought;
using testing_support::TTestClient;
using testing_support::TTestStation;

class GameBoardTest : public testing_support::BoardTest {
 protected:
  // The board publishes its salon's name under this game parameter; the swap test compares it with
  // GetSalon after each start.
  std::string SalonName() { return game_->GetParam(TGameBoardControlBase::kSalonNameParam).AsString(); }
  // The bought items the profile holds now, loaded as the board loads them.
  Ref<IGroupsStorage> ProfileItems() {
    // With a null argument the board reloads from the current profile, so this reads what the last
    // save left there.
    board_->LoadBoughtItems(nullptr);
    return board_->GetBoughtItems();
  }
  int BoughtLevel(IGroupsStorage* items, const std::string& group, const std::string& item) {
    // Answers -1 both when the item is absent and when it has no readable "upgrade_level", so a
    // missing grant shows as -1, not 0.
    Ref<IParamCollection> found = items->FindItem("station_types", group, item);
    return found ? static_cast<int>(found->Get("upgrade_level").AsInt(-1)) : -1;
  }
  Ref<TTestStation> Station(const std::string& name, const std::string& type, int level, bool free) {
    // Both extra params are what TTestStation reads: "upgrade_level" for GetUpgradeLevel and
    // "free" for HasFreePlace.
    Ref<TTestStation> station = CreateWithParams<TTestStation>("\\name=" + name);
    station->SetExtraParam("upgrade_level", Value(level));
    station->SetExtraParam("free", Value(free));
    // The type is looked up by name in the fixture's collection (chair, sofa, wait); any other
    // name leaves the station with a null type.
    station->SetStationType(Supports<IParamsPropertyObject>(stationTypes_->GetItem(Value(type))));
    return station;
  }
};

TEST_F(GameBoardTest, CountersOutsideTheTwentyOneReadZeroAndIgnoreWrites) {
  ShowBoard();
  struct Case {
    int index;
    int read;  // after writing index * 10 + 1
  };
  // Indexes 0 to 20 are kept: index 20 writes 201 and reads 201 back, while -1, 21 and 1000 read 0
  // after their writes.
  const Case cases[] = {{-1, 0}, {0, 1}, {20, 201}, {21, 0}, {1000, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    board_->SetCounter(c.index, c.index * 10 + 1);
    EXPECT_EQ(board_->GetCounter(c.index), c.read);
  }
  board_->ClearCounters();
  for (int i = 0; i < IGameBoardControl::kCounterCount; ++i) EXPECT_EQ(board_->GetCounter(i), 0);
}

TEST_F(GameBoardTest, StartLevelRunsItsStepsInOrder) {
  ShowBoard();
  // A nonzero counter set before the start shows that the start clears it again.
  board_->SetCounter(4, 7);
  board_->SetGameState(3);
  // Cleared after ShowBoard so the log holds only what this start does.
  boardLog.clear();
  board_->StartLevel(1, false, false);
  // The panel gets the display name before the board is cleared, and SetSalon runs first with no
  // salon and then with the level's salon.
  const std::vector<std::string> steps = {"level=Morning", "ClearBoard", "ClearCounters",
                                          "SetLevelDef(morning)", "SetSalon()", "SetSalon(spa)",
                                          // The new items are the player's before the salon is built.
                                          "time=90", "money=0", "hearts=0", "BuildSalon(bought chair1)"};
  EXPECT_EQ(boardLog, steps);
  EXPECT_EQ(board_->GetLevel(), 1);
  EXPECT_FALSE(board_->IsReplay());
  EXPECT_EQ(board_->GetCounter(4), 0);
  // The level's 90 seconds are kept in milliseconds.
  EXPECT_EQ(board_->GetTimeLeft(), 90000);
  ASSERT_TRUE(board_->GetSalon());
  EXPECT_EQ(board_->GetSalon()->GetName(), "spa");
  EXPECT_EQ(board_->GetProfile().get(), Profile());
  // The salon's scenery, in the order of its templates.
  TWidgetCollection* children = board_->GetChildren();
  // Only the salon's two scenery widgets become the board's children, even though a bought chair
  // was logged by BuildSalon.
  ASSERT_EQ(children->WidgetCount(), 2);
  EXPECT_EQ(children->WidgetAt(0)->GetName(), "rug");
  EXPECT_EQ(children->WidgetAt(1)->GetName(), "lamp");
}

TEST_F(GameBoardTest, TheDefinitionsAreReadAgainAtTheStartWhenTheBoardHasNone) {
  // The board comes before the main screen has published anything.
  Ref<IParamCollection> params = game_->GetParams();
  const Value levels = params->Get(kLevelDefRefsParam);
  const Value salons = params->Get(kSalonsDefParam);
  // Removing both parameters before the screen is shown leaves the board without definitions when
  // it attaches.
  params->Delete(Value(kLevelDefRefsParam));
  params->Delete(Value(kSalonsDefParam));
  ShowBoard();
  EXPECT_FALSE(board_->GetLevelDefRefs());
  board_->StartLevel(1, false, false);
  // A start without definitions does nothing the log classes see and leaves the level at 0.
  EXPECT_TRUE(boardLog.empty());
  EXPECT_EQ(board_->GetLevel(), 0);
  // Published later: the next start finds them.
  game_->SetParam(kLevelDefRefsParam, levels);
  game_->SetParam(kSalonsDefParam, salons);
  board_->StartLevel(1, false, false);
  EXPECT_EQ(board_->GetLevel(), 1);
  ASSERT_TRUE(board_->GetSalon());
  EXPECT_EQ(board_->GetSalon()->GetName(), "spa");
}

TEST_F(GameBoardTest, ALevelThatCannotBePlayedLeavesTheBoardIdleWithALogLine) {
  struct Case {
    int level;
    std::string logged;  // part of the line
  };
  // Level 9 has no reference, level 4 names a file SetUp never writes, and level 5's file names a
  // salon that is not defined.
  const Case cases[] = {{9, "no level reference"}, {4, "missing.xml"}, {5, "nowhere"}};
  ShowBoard();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    // A fresh capture per case, so each case is checked only against its own lines.
    testing_support::LogCapture log;
    board_->StartLevel(c.level, false, false);
    EXPECT_FALSE(board_->GetLevelDef());
    EXPECT_FALSE(board_->GetSalon());
    // A failed start leaves no level definition, no salon and no children behind.
    EXPECT_EQ(board_->GetChildren()->WidgetCount(), 0);
    bool found = false;
    for (const std::string& line : log.messages) found = found || line.find(c.logged) != std::string::npos;
    EXPECT_TRUE(found) << ::testing::PrintToString(log.messages);
  }
}

TEST_F(GameBoardTest, ASalonsResourceGroupsAreSwappedOnlyWhenTheListsDiffer) {
  struct Case {
    int first, second;
    std::vector<std::string> calls;  // made by the second start
  };
  // Each case starts the first level, clears the recorded calls, then starts the second; only the
  // second start's calls are compared.
  const Case cases[] = {
      {1, 1, {}},
      // spa and spa_annex share "spa_gfx;common".
      {1, 2, {}},
      // Groups that are no resource file of the game are skipped.
      {1,
       3,
       {"unload spa_gfx", "unload common", "load shop_gfx data\\res\\shop.xml",
        "load common data\\res\\common.xml"}},
      {3,
       2,
       {"unload shop_gfx", "unload common", "load spa_gfx data\\res\\spa.xml",
        "load common data\\res\\common.xml"}},
  };
  ShowBoard();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + " then " + std::to_string(c.second));
    board_->StartLevel(c.first, false, false);
    engine_->resourceCalls.clear();
    board_->StartLevel(c.second, false, false);
    EXPECT_EQ(ResourceCalls(), c.calls);
    EXPECT_EQ(SalonName(), board_->GetSalon()->GetName());
  }
}

TEST_F(GameBoardTest, TheFirstSalonLoadsItsGroups) {
  ShowBoard();
  // With no salon before it, the first start only loads; no unload is recorded.
  board_->StartLevel(3, false, false);
  const std::vector<std::string> calls = {"load shop_gfx data\\res\\shop.xml",
                                          "load common data\\res\\common.xml"};
  EXPECT_EQ(ResourceCalls(), calls);
  EXPECT_EQ(SalonName(), "boutique");
}

TEST_F(GameBoardTest, BoughtItemsRoundTripThroughTheProfilesUserStorage) {
  ShowBoard();
  // The new profile starts with an empty data storage.
  EXPECT_EQ(Profile()->GetDataStorage(), "");
  // Level 1 grants a chair, which is saved in the profile at once.
  board_->StartLevel(1, false, false);
  Ref<IHierStorage> saved = CreateStorageFromUTF8(Profile()->GetDataStorage());
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->GetNodeName(), "user_storage");
  // A level granting nothing reads it back.
  board_->StartLevel(2, false, false);
  EXPECT_EQ(BoughtLevel(board_->GetBoughtItems().get(), "chair", "1"), 1);
  // What the player has is kept: the grant does not lower a bought level,
  // and nothing changes the profile.
  const std::string upgraded = BoughtStations({{"chair", "1", 3}, {"sofa", "1", 2}});
  Profile()->SetDataStorage(upgraded);
  board_->StartLevel(1, false, false);
  EXPECT_EQ(BoughtLevel(board_->GetBoughtItems().get(), "chair", "1"), 3);
  // The profile text is compared as written, so a start that only reads must not rewrite it.
  EXPECT_EQ(Profile()->GetDataStorage(), upgraded);
  // The explicit save then writes both items; reading the profile back finds them at their levels.
  board_->SaveBoughtItems();
  Ref<IGroupsStorage> again = ProfileItems();
  EXPECT_EQ(BoughtLevel(again.get(), "chair", "1"), 3);
  EXPECT_EQ(BoughtLevel(again.get(), "sofa", "1"), 2);
}

TEST_F(GameBoardTest, AReplayGrantsNoNewItems) {
  ShowBoard();
  board_->StartLevel(1, true, false);
  EXPECT_TRUE(board_->IsReplay());
  // Bought items exist but hold no chair group, and nothing reaches the profile.
  EXPECT_EQ(boardLog.back(), "BuildSalon(bought)");
  EXPECT_EQ(Profile()->GetDataStorage(), "");
}

TEST_F(GameBoardTest, CreateBoughtItemTakesTheBoughtLevelUpToTheSalons) {
  struct Case {
    std::string group, item, category;
    bool force;
    std::string madeFrom;  // the template, "" for nothing
    int level;
  };
  // All cases run on level 2, salon spa_annex, whose chair 1 has "upgrade_level" 2, chair 2 has 1,
  // sofa 1 has none, and piano 1 has 1; the player holds chair 1 at 3, sofa 1 at 2 and piano 1 at
  // 1.
  const Case cases[] = {
      // Bought 3, the salon shows at most 2.
      {"chair", "1", "station_types", false, "station_chair2", 2},
      // Not bought (level 0): only when forced.
      {"chair", "2", "station_types", false, "", 0},
      {"chair", "2", "station_types", true, "station_chair0", 0},
      // The salon's "upgrade_level" defaults to 1.
      {"sofa", "1", "station_types", false, "station_sofa1", 1},
      // Not placed in this salon, or not in this category.
      {"chair", "3", "station_types", true, "", 0},
      {"chair", "1", "bonus_stations", true, "", 0},
      // No station type of that name.
      {"piano", "1", "station_types", true, "", 0},
  };
  ShowBoard();
  Profile()->SetDataStorage(BoughtStations({{"chair", "1", 3}, {"sofa", "1", 2}, {"piano", "1", 1}}));
  board_->StartLevel(2, false, false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group + c.item + " " + c.category + (c.force ? " forced" : ""));
    Ref<IWidget> made = board_->CreateBoughtItem(c.group, c.item, c.category, c.force);
    // The template name tells which level was taken, as each template is named
    // station_<type><level>.
    EXPECT_EQ(made ? made->GetPropertyValue("template").AsString() : "", c.madeFrom);
    if (!made) continue;
    EXPECT_EQ(made->GetName(), c.group + c.item);
    EXPECT_EQ(made->GetPropertyValue("upgrade_level").AsInt(), c.level);
    auto* station = dynamic_cast<IStation*>(made.get());
    ASSERT_TRUE(station && station->GetStationType());
    EXPECT_EQ(station->GetStationType()->GetName(), c.group);
    // The salon's parameters come along; the board does not keep it.
    EXPECT_EQ(made->GetOwner(), nullptr);
  }
  // The anchor comes from the salon's chair 1 parameters, 40.
  EXPECT_EQ(board_->CreateBoughtItem("chair", "1", "station_types", false)->GetAnchorLeft(), 40);
}

TEST_F(GameBoardTest, FindFreeStationCountsTheFreeOnesAndTakesTheHighestLevel) {
  ShowBoard();
  board_->StartLevel(2, false, false);
  Ref<IStationCollection> stations = board_->GetStations();
  // Free chairs are a, c and d; b at level 3 is not free, so it counts for nothing.
  stations->AddStation(Station("a", "chair", 1, true));
  stations->AddStation(Station("b", "chair", 3, false));
  stations->AddStation(Station("c", "chair", 2, true));
  stations->AddStation(Station("d", "chair", 2, true));
  stations->AddStation(Station("e", "sofa", 1, true));
  struct Case {
    std::string type;
    int count;
    std::string best;
  };
  // Chair's best is c: c and d share the highest free level, 2, and c was added first.
  const Case cases[] = {{"chair", 3, "c"}, {"sofa", 1, "e"}, {"wait", 0, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    auto [count, best] = board_->FindFreeStation(c.type);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(best ? best->GetName() : "", c.best);
  }
}

TEST_F(GameBoardTest, AStationServesAClientWhoseServiceNamesItsType) {
  ShowBoard();
  Ref<TTestClient> client = MakeRef<TTestClient>();
  Ref<IParamsPropertyObject> chair = Supports<IParamsPropertyObject>(stationTypes_->GetItem(Value("chair")));
  Ref<IParamsPropertyObject> sofa = Supports<IParamsPropertyObject>(stationTypes_->GetItem(Value("sofa")));
  // The manicure service names "chair" as its station type, so only the chair type serves it.
  client->service = "manicure";
  EXPECT_TRUE(board_->CanStationServe(client.get(), chair.get()));
  EXPECT_FALSE(board_->CanStationServe(client.get(), sofa.get()));
  EXPECT_FALSE(board_->CanStationServe(nullptr, chair.get()));
  EXPECT_FALSE(board_->CanStationServe(client.get(), nullptr));
  // A service the main screen does not define serves at no station.
  client->service = "pedicure";
  EXPECT_FALSE(board_->CanStationServe(client.get(), chair.get()));
}

TEST_F(GameBoardTest, AnEffectOfARunningNameIsRefusedAndAnEndedOneIsReported) {
  ShowBoard();
  // Each coin lives 100 ms; tracked ones are listed by name on the board.
  auto coin = [this](const std::string& name, bool tracked) {
    return board_->ShowEffect("effect_coin", ParamsFromString("\\name=" + name + "\\ttl=100").get(), tracked);
  };
  Ref<IWidget> first = coin("coin", true);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->GetOwner(), dynamic_cast<IWidgetOwner*>(ScenarioGroup()));
  // The effect carries the board as an object property, so it can reach the board that made it.
  EXPECT_EQ(first->GetPropertyValue(TGameBoardControlBase::kBoardProperty).AsObject().get(),
            static_cast<TAbstractObject*>(board_.get()));
  // A second tracked "coin" is refused while the first runs; an untracked effect is accepted but
  // never listed, and an unknown factory makes nothing.
  EXPECT_FALSE(coin("coin", true));
  EXPECT_TRUE(coin("bigcoin", true));
  EXPECT_TRUE(coin("free", false));
  EXPECT_FALSE(board_->ShowEffect("effect_none", nullptr, true));
  // Each listed name is followed by ';', in the order shown.
  EXPECT_EQ(board_->EffectList(), "coin;bigcoin;");
  // Running: nothing ends.
  board_->Update(10);
  // The board's own update does not age the effects, which live in the scenario group.
  EXPECT_TRUE(boardLog.empty());
  // The effects live out their time; the board notices at its update.
  ScenarioGroup()->Update(100);
  board_->Update(10);
  // Finished effects are reported in the order of the list, and the name can be used again
  // afterwards.
  const std::vector<std::string> finished = {"EffectFinished(coin)", "EffectFinished(bigcoin)"};
  EXPECT_EQ(boardLog, finished);
  EXPECT_EQ(board_->EffectList(), "");
  EXPECT_TRUE(coin("coin", true));
}

TEST_F(GameBoardTest, FinishingAnEffectTakesOnlyItsOwnEntry) {
  ShowBoard();
  // A time to live of 0 keeps these from ending on their own during the test.
  for (const char* name : {"bigcoin", "coin", "coins"})
    board_->ShowEffect("effect_coin", ParamsFromString(std::string("\\name=") + name + "\\ttl=0").get(),
                       true);
  board_->EffectFinished("coin");
  EXPECT_EQ(board_->EffectList(), "bigcoin;coins;");
  // A part of a listed name matches no entry.
  board_->EffectFinished("oin");
  EXPECT_EQ(board_->EffectList(), "bigcoin;coins;");
}

TEST_F(GameBoardTest, ClearBoardEmptiesTheSalon) {
  ShowBoard();
  board_->StartLevel(1, false, false);
  board_->GetStations()->AddStation(Station("a", "chair", 1, true));
  board_->GetClients()->AddClient(MakeRef<TTestClient>());
  board_->ShowEffect("effect_coin", ParamsFromString("\\name=coin\\ttl=100").get(), true);
  // A trinket is set so that clearing is seen to cope with the trinket manager holding one.
  board_->GetTrinketManager()->SetPropertyValue("trinket0", Value("x;1;2;3;255;0;1"));
  board_->ClearBoard();
  EXPECT_EQ(board_->GetChildren()->WidgetCount(), 0);
  EXPECT_EQ(board_->GetStations()->Count(), 0);
  EXPECT_EQ(board_->GetClients()->Count(), 0);
  EXPECT_FALSE(board_->GetBoughtItems());
  EXPECT_EQ(board_->EffectList(), "");
  // The tracked coin is removed from the scenario group too, not only from the list.
  EXPECT_EQ(ScenarioGroup()->GetChildren()->WidgetCount(), 0);
  // A board plays any number of levels: the next start builds anew.
  board_->StartLevel(1, false, false);
  // EndLevel empties the children as ClearBoard does.
  EXPECT_EQ(board_->GetChildren()->WidgetCount(), 2);
  board_->EndLevel();
  EXPECT_EQ(board_->GetChildren()->WidgetCount(), 0);
}

TEST_F(GameBoardTest, ThePoolsAreLoadedAndSavedWithTheBoard) {
  // The board is built straight from XML with no screen: one pool, "Icon", with property icon=yes
  // and one factory, "sad".
  Ref<IHierStorage> node = CreateStorageFromUTF8(R"(<widget type="TestGameBoard" name="gameboard">
      <animation_pools><animation_pool name="Icon"><properties><param name="icon" value="yes"/></properties>
        <widgetfactories><widgetfactory type="WidgetFactory" name="sad"><widgetstring>
          <widget type="rect_widget" name="x"/></widgetstring></widgetfactory></widgetfactories>
      </animation_pool></animation_pools></widget>)");
  Ref<TAbstractObject> loaded = CreateObjectFromNode(node.get());
  auto* board = dynamic_cast<TGameBoardControlBase*>(loaded.get());
  ASSERT_TRUE(board);
  // The query names the pool's type and the factory through the pool's property.
  EXPECT_TRUE(board->TakeFromPool("\\type=Icon\\icon=sad"));
  Ref<IHierStorageRoot> saved = CreateRootStorage("widget");
  // Saving writes the pools out, so a board reloaded from that text can take from them again.
  board->Save(saved->Root().get());
  Ref<TAbstractObject> reloaded = CreateObjectFromNode(CreateStorageFromUTF8(saved->GetXmlText()).get());
  auto* again = dynamic_cast<TGameBoardControlBase*>(reloaded.get());
  ASSERT_TRUE(again);
  Ref<IWidget> icon = again->TakeFromPool("\\type=Icon\\icon=sad");
  ASSERT_TRUE(icon);
  // The taken widget carries the factory's name, not the "x" its widget string gives.
  EXPECT_EQ(icon->GetName(), "sad");
}

}  // namespace
}  // namespace kalio
