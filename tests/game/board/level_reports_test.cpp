/*
 * Checks the board's bookkeeping for mini games, combos, refused services, deadlocks between
 * finished clients, the door and cut services. SetUp writes levels 1 and 30 with no arriving
 * clients, so each test builds clients and stations by hand, calls board methods directly and
 * checks counters, hints, widgets under "GS_Game" and the usage log file. Test stations of the
 * dresser's type carry a combo count that decides whether a mini game plays; the deadlock tests
 * share a setup where two finished clients each need the other's station.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/engine_settings.h"
#include "game/board/level_fixture.h"

namespace kalio {
namespace {

using level_testing::LevelTest;
using level_testing::TLevelTestMiniGame;
using level_testing::TLevelTestStation;
using Board = TGameBoardControlGame;

class LevelReportsTest : public LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    // No clients come by themselves.
    WriteLevel(1, {}, {{"rate_empty", "9999999"}, {"rate_normal", "9999999"}, {"rate_full", "9999999"}});
    WriteLevel(30, {}, {{"rate_empty", "9999999"}, {"rate_normal", "9999999"}, {"rate_full", "9999999"}});
  }
  Ref<IService> Service(const std::string& name) { return board_->GetServices()->GetService(Value(name)); }
  // Null when the widget at the path is not the test mini game control; callers assert on it.
  TLevelTestMiniGame* Control(const std::string& path) {
    return dynamic_cast<TLevelTestMiniGame*>(Widget("GS_Game", path).get());
  }
  // A station of the dresser's type whose combo count the test sets.
  Ref<TLevelTestStation> ComboStation(int combos) {
    Ref<TLevelTestStation> station = CreateWithParams<TLevelTestStation>("\\name=combo_station");
    station->SetStationType(board_->GetStationTypes()->GetStationType(Value("dresser")));
    station->combos = combos;
    board_->AddWidget(Ref<IWidget>(station.get()));
    return station;
  }
  // Reads the usage stats file whole; a file that cannot be opened gives an empty string, so a
  // search in it finds nothing.
  std::string UsageLog() {
    std::ifstream in(PreferencesPath() + kUsageStatsFileName);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

// "makeup" plays full-screen on the lips control, "nails" small on the nails control. Combo counts
// 2 and 4 play, 3 and 5 are skipped. A skip is booked at once as one game with result 1; a played
// game is booked only when MiniGameFinished reports, here with result 0, so the results counter
// grows only by skips.
TEST_F(LevelReportsTest, AMiniGameIsSkippedForOddCombosFromThreeOrWithoutItsControl) {
  Board* board = StartLevel();
  OpenSalon();
  Ref<IClient> client = NewClient("lady", {"dress"}, "x");
  struct Case {
    std::string service;
    int combos;
    bool played;
  };
  const Case cases[] = {{"makeup", 2, true},  {"makeup", 3, false}, {"makeup", 4, true},
                        {"makeup", 5, false}, {"nails", 3, false},  {"nails", 4, true}};
  int booked = 0;
  int results = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.service + " " + std::to_string(c.combos));
    Ref<TLevelTestStation> station = ComboStation(c.combos);
    const bool small = c.service == "nails";
    TLevelTestMiniGame* control =
        Control(small ? "minigame_control_nails" : "minigames/minigame_control_lips");
    ASSERT_TRUE(control);
    control->started.clear();
    if (small) {
      EXPECT_TRUE(board->StartSmallMiniGame(station.get(), Service(c.service).get()));
    } else {
      EXPECT_TRUE(board->StartMiniGame(station.get(), Service(c.service).get()));
      Frame();
      EXPECT_FALSE(board->IsMiniGamePending());
    }
    EXPECT_EQ(control->started.size(), c.played ? 1u : 0u);
    booked += !c.played;
    results += !c.played;
    // A skipped one counts as played well (result 1), at once.
    EXPECT_EQ(board->GetCounter(Board::kMiniGamesCounter), booked);
    EXPECT_EQ(board->GetCounter(Board::kMiniGameResultsCounter), results);
    // While the full-screen game runs, the board is in mini-game mode and the control holds the
    // station in its opening phase; finishing returns the board to normal mode.
    if (c.played && !small) {
      // The full-screen game holds the board and every client's patience
      // until it reports.
      EXPECT_EQ(board->GetInteractionMode(), Board::kModeMiniGame);
      EXPECT_EQ(control->station.get(), static_cast<IStation*>(station.get()));
      EXPECT_EQ(control->GetPhase(), IKalioControlMiniGame::kOpening);
      board->MiniGameFinished(station.get(), Service(c.service).get(), nullptr, 0);
      ++booked;
      EXPECT_EQ(board->GetInteractionMode(), Board::kModeNormal);
    } else if (c.played) {
      // The small one is placed by the station: its left - 20, top + 30.
      EXPECT_EQ(control->GetAnchorLeft(), station->GetAnchorLeft() - 20);
      EXPECT_EQ(control->GetAnchorTop(), station->GetAnchorTop() + 30);
      board->MiniGameFinished(station.get(), Service(c.service).get(), nullptr, 0);
      ++booked;
    }
    board->GetChildren()->RemoveWidget(station.get());
  }
  // A station asking while the day is being judged plays nothing.
  board->SetGameState(Board::kStateFailed);
  Ref<TLevelTestStation> late = ComboStation(0);
  EXPECT_FALSE(board->StartMiniGame(late.get(), Service("makeup").get()));
  EXPECT_FALSE(board->StartSmallMiniGame(late.get(), Service("nails").get()));
  EXPECT_FALSE(board->IsMiniGamePending());
  (void)client;
}

// Each result is booked under its type with result plus one as suffix: -1, 0 and 2 on makeup give
// mg_lips_0, mg_lips_1 and mg_lips_3. The five results sum to 4, the two results of 2 match the
// best count and the hearts of 2, and each type is listed once, "lips/nails".
TEST_F(LevelReportsTest, MiniGameResultsAreBookedByTypeAndResult) {
  Board* board = StartLevel();
  OpenSalon();
  Ref<TLevelTestStation> station = ComboStation(0);
  struct Case {
    std::string service;
    int result;
    std::string booked;
  };
  const Case cases[] = {{"makeup", -1, "mg_lips_0"},
                        {"makeup", 0, "mg_lips_1"},
                        {"makeup", 2, "mg_lips_3"},
                        {"nails", 1, "mg_nails_2"},
                        {"makeup", 2, "mg_lips_3"}};
  int sum = 0;
  for (const Case& c : cases) {
    board->MiniGameFinished(station.get(), Service(c.service).get(), nullptr, c.result);
    sum += c.result;
  }
  EXPECT_EQ(board->GetCounter(Board::kMiniGamesCounter), 5);
  EXPECT_EQ(board->GetCounter(Board::kMiniGameResultsCounter), sum);
  EXPECT_EQ(board->GetCounter(Board::kBestMiniGamesCounter), 2);
  EXPECT_EQ(board->GetHearts(), 2);
  EXPECT_EQ(board->GetMiniGameTypes(), "lips/nails");
  Ref<IParamCollection> results = board->GetMiniGameResults();
  EXPECT_EQ(results->Get("mg_lips_0").AsInt(0), 1);
  EXPECT_EQ(results->Get("mg_lips_1").AsInt(0), 1);
  EXPECT_EQ(results->Get("mg_lips_3").AsInt(0), 2);
  EXPECT_EQ(results->Get("mg_nails_2").AsInt(0), 1);
  EXPECT_EQ(results->Count(), 4);
}

// Two combos of the "odd" client count as man combos and one of the lady as a woman combo; the
// man-combo hint shows once, then the unavailable-service hint.
TEST_F(LevelReportsTest, CombosAndRefusedServicesAreCounted) {
  Board* board = StartLevel();
  LevelScreen()->showHints = true;
  OpenSalon();
  Ref<IClient> man = NewClient("odd", {"dress"}, "m");
  Ref<IClient> lady = NewClient("lady", {"dress"}, "l");
  board->ComboReady(lady.get(), 1);
  board->ComboReady(man.get(), 2);
  board->ComboReady(man.get(), 2);
  board->ServiceUnavailable(lady.get());
  EXPECT_EQ(board->GetCounter(Board::kWomanCombosCounter), 1);
  EXPECT_EQ(board->GetCounter(Board::kManCombosCounter), 2);
  EXPECT_EQ(board->GetCounter(Board::kUnavailableCounter), 1);
  EXPECT_EQ(LevelScreen()->hints, (std::vector<std::string>{"hint_comboman", "hint_unavailable_service"}));
  board->ComboFired(lady.get());
  EXPECT_EQ(PlayedCount("sound_combo_activate"), 1);
}

// Two finished clients wait each for the other's station; an odd client is
// in the salon, so the board looks further than a direct exchange.
class DeadlockTest : public LevelReportsTest {
 protected:
  // Client a wants shoes first but sits at the dresser, b wants dress first but sits at shoes, so
  // each is done where it is and needs the other's station.
  void SetUp() override {
    LevelReportsTest::SetUp();
    StartLevel();
    OpenSalon();
    shoes_ = NewStation("station_shoes1", "shoes1", 800, 300);
    dresser_ = Station("dresser1");
    a_ = NewClient("lady", {"shoes", "dress", "cash"}, "a");
    b_ = NewClient("lady", {"dress", "shoes", "cash"}, "b");
    // Each sits where it cannot be served next: done there.
    ASSERT_TRUE(dresser_->AddClient(a_, false));
    ASSERT_TRUE(shoes_->AddClient(b_, false));
    ASSERT_EQ(dresser_->GetState(), IStation::kClientDone);
    ASSERT_EQ(shoes_->GetState(), IStation::kClientDone);
  }
  Ref<IStation> shoes_, dresser_;
  Ref<IClient> a_, b_;
};

// With an odd client in the salon, the two-client cycle is a deadlock: a keeps only "cash", its
// other two services count as removed, b is untouched, and a usage log line records client, type
// and count.
TEST_F(DeadlockTest, ACycleOfTwoCutsTheExaminedClientsServicesButCash) {
  Ref<IClient> odd = NewClient("odd", {"dress"}, "o");
  board_->GetOddClients()->AddClient(odd);
  EXPECT_TRUE(board_->IsDeadlock(a_.get()));
  EXPECT_EQ(a_->GetCurrentService(), "cash");
  EXPECT_EQ(a_->GetServices()->Count(), 1);
  EXPECT_EQ(board_->GetCounter(Board::kRemovedServicesCounter), 2);
  EXPECT_EQ(b_->GetServices()->Count(), 3);
  EXPECT_NE(
      UsageLog().find("info=Deadlock_situation;Level=1;client=clienta;client_type=lady;removed_services=2;"),
      std::string::npos);
}

TEST_F(DeadlockTest, WithoutOddClientsThereIsNoDeadlock) {
  EXPECT_FALSE(board_->IsDeadlock(a_.get()));
  EXPECT_EQ(a_->GetServices()->Count(), 3);
  EXPECT_EQ(board_->GetCounter(Board::kExchangeHintsCounter), 0);
}

// With the odd client in a's place, the board finds an exchange with b instead: services stay, the
// exchange hint is counted and shown, and the arrow starts at b's anchor rounded half to even, 120
// above it.
TEST_F(DeadlockTest, AnOddClientIsShownTheExchangeInstead) {
  Ref<IClient> odd = NewClient("odd", {"shoes", "dress", "cash"}, "o");
  LevelScreen()->showHints = true;
  // The odd client takes a's place at the dresser.
  dresser_->PopClient(false);
  ASSERT_TRUE(dresser_->AddClient(odd, false));
  board_->GetOddClients()->AddClient(odd);
  EXPECT_FALSE(board_->IsDeadlock(odd.get()));
  EXPECT_EQ(board_->GetCounter(Board::kExchangeHintsCounter), 1);
  EXPECT_EQ(odd->GetServices()->Count(), 3);
  EXPECT_EQ(LevelScreen()->hints, (std::vector<std::string>{"hint_auto_exchange"}));
  Ref<IWidget> arrow = Widget("GS_Game", "scenario_group")->GetChild("ShowAutoExchange");
  ASSERT_TRUE(arrow);
  EXPECT_EQ(arrow->GetPropertyValue("x1").AsString(), std::to_string(RoundHalfEven(b_->GetAnchorLeft())));
  EXPECT_EQ(arrow->GetPropertyValue("y1").AsString(),
            std::to_string(RoundHalfEven(b_->GetAnchorTop()) - 120));
}

// Each IsDeadlock call adds one to the exchange hint counter. The first five run while hints are
// refused; after the reset, call 1 shows the first hint and calls 5 and 10 the second arrow. After
// an exchange no arrow comes, and the counter ends at 1+4+5+5=15.
TEST_F(DeadlockTest, TheSecondExchangeHintComesEveryFifthTimeBelowLevelThirtyBeforeAnyExchange) {
  Ref<IClient> odd = NewClient("odd", {"shoes", "dress", "cash"}, "o");
  dresser_->PopClient(false);
  ASSERT_TRUE(dresser_->AddClient(odd, false));
  board_->GetOddClients()->AddClient(odd);
  // The first hint is not shown (the screen does not show it): the second
  // one stays away while the first may still come.
  auto arrows = [&](int times) {
    int shown = 0;
    for (int i = 0; i < times; ++i) {
      board_->IsDeadlock(odd.get());
      shown += static_cast<bool>(Widget("GS_Game", "scenario_group")->GetChild("ShowAutoExchange2"));
      Run(200);
    }
    return shown;
  };
  EXPECT_EQ(arrows(5), 0);
  board_->SetCounter(Board::kExchangeHintsCounter, 0);
  LevelScreen()->showHints = true;
  EXPECT_EQ(arrows(1), 0);  // the first hint, shown now
  EXPECT_EQ(arrows(4), 1);  // the 5th
  EXPECT_EQ(arrows(5), 1);  // the 10th
  // Once the player has exchanged clients, never.
  board_->SetCounter(Board::kExchangesCounter, 1);
  EXPECT_EQ(arrows(5), 0);
  EXPECT_EQ(board_->GetCounter(Board::kExchangeHintsCounter), 15);
}

TEST_F(LevelReportsTest, TheSecondExchangeHintIsNotShownFromLevelThirty) {
  Board* board = StartLevel(30);
  OpenSalon();
  Ref<IStation> shoes = NewStation("station_shoes1", "shoes1", 800, 300);
  Ref<IClient> b = NewClient("lady", {"dress", "shoes", "cash"}, "b");
  Ref<IClient> odd = NewClient("odd", {"shoes", "dress", "cash"}, "o");
  ASSERT_TRUE(shoes->AddClient(b, false));
  ASSERT_TRUE(Station("dresser1")->AddClient(odd, false));
  board->GetOddClients()->AddClient(odd);
  // Starting at 4 makes this the fifth call, the one that brings the second arrow on level 1.
  board->SetCounter(Board::kExchangeHintsCounter, 4);
  EXPECT_FALSE(board->IsDeadlock(odd.get()));
  EXPECT_EQ(board->GetCounter(Board::kExchangeHintsCounter), 5);
  EXPECT_FALSE(Widget("GS_Game", "scenario_group")->GetChild("ShowAutoExchange2"));
}

// The door stays held while the salon is open. An entering client at "outdoor" plays the
// new-client sound; other states or spots change no doorway count. After CloseSalon releases the
// hold, a paid client opens the door at "indoor" (count 1) and closes it at "outdoor" (count 0),
// with no sound.
TEST_F(LevelReportsTest, TheDoorIsHeldWhileTheSalonIsOpenAndFollowsLeavingClientsAfter) {
  Board* board = StartLevel();
  ASSERT_TRUE(board->GetDoorManager()->Door());
  IWidget* door = board->GetDoorManager()->Door();
  EXPECT_TRUE(board->GetDoorManager()->IsHeld());
  OpenSalon();
  Ref<IClient> client = NewClient("lady", {"dress"}, "c");
  auto reversed = [&] { return door->GetPropertyValue("reverse").AsBool(false); };
  client->SetState(IClient::kEntering);
  board->ClientPassedSpot(client.get(), "outdoor");
  EXPECT_EQ(PlayedCount("sound_new_client"), 1);
  board->ClientPassedSpot(client.get(), "indoor");
  EXPECT_FALSE(reversed());
  // Passing other spots, or in other states, counts nothing.
  client->SetState(IClient::kInSalon);
  board->ClientPassedSpot(client.get(), "indoor");
  client->SetState(IClient::kEntering);
  board->ClientPassedSpot(client.get(), "choose");
  EXPECT_EQ(board->GetDoorManager()->DoorwayCount(), 0);
  board->CloseSalon();
  EXPECT_FALSE(board->GetDoorManager()->IsHeld());
  EXPECT_TRUE(reversed());
  // A client leaving opens the door at "indoor" and closes it at "outdoor".
  client->SetState(IClient::kPaid);
  board->ClientPassedSpot(client.get(), "indoor");
  EXPECT_FALSE(reversed());
  EXPECT_EQ(board->GetDoorManager()->DoorwayCount(), 1);
  board->ClientPassedSpot(client.get(), "outdoor");
  EXPECT_TRUE(reversed());
  EXPECT_EQ(board->GetDoorManager()->DoorwayCount(), 0);
  EXPECT_EQ(PlayedCount("sound_new_client"), 1);
}

// Only the client still in the salon is cut, from four services to two; the paid one keeps three,
// and the two removed go to the counter.
TEST_F(LevelReportsTest, ServicesAreCutForTheExpertAndWhenThePanelReachesIt) {
  Board* board = StartLevel();
  OpenSalon();
  Ref<IClient> seated = NewClient("lady", {"dress", "makeup", "shoes", "cash"}, "s");
  Ref<IClient> gone = NewClient("lady", {"dress", "makeup", "cash"}, "g");
  seated->SetState(IClient::kInSalon);
  gone->SetState(IClient::kPaid);
  board->TrimRemainingServices();
  EXPECT_TRUE(board->AreServicesTrimmed());
  // The current service and the payment stay.
  EXPECT_EQ(seated->GetServices()->Count(), 2);
  EXPECT_EQ(gone->GetServices()->Count(), 3);
  EXPECT_EQ(board->GetCounter(Board::kRemovedServicesCounter), 2);
}

}  // namespace
}  // namespace kalio
