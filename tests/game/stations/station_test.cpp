/*
 * Checks how a station seats, queues and serves clients, and how it bills, times, hurries and lets
 * go of its workers. It also covers the music box, candy stand and bonus station kinds and the
 * station list's depth order. Each test builds stations from StationXml on the fixture's board,
 * adds test clients and workers, and moves time with Update in milliseconds. It then checks the
 * station's state and timers together with the lines the board and clients wrote to the shared
 * log. Tests that need several stations of one type give each one its own name.
 */
#include "game/stations/station.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/log_capture.h"
#include "game/stations/station_fixture.h"

namespace kalio {
namespace {

using testing_support::ServiceChildXml;
using testing_support::StationTest;
using testing_support::TStationTestClient;

// The log lines that contain text.
std::vector<std::string> Lines(const std::vector<std::string>& log, const std::string& text) {
  // Keeps the matching lines in their order; a plain substring match, so "mood +1" picks only
  // those lines.
  std::vector<std::string> out;
  for (const std::string& line : log)
    if (line.find(text) != std::string::npos) out.push_back(line);
  return out;
}

TEST_F(StationTest, TheSeatsFromClient0AreTheCapacityAndReservationsTakePlaces) {
  struct Case {
    int queued;
    int reserved;
    bool lifted;  // a finished client taken off (state 4)
    bool free;
  };
  // Two seats make the capacity, and queued clients and reservations both fill them. For example,
  // {1, 1} and {0, 2} leave no place. A lifted client leaves the station in kClientTaken, which
  // also counts as not free even with nobody queued.
  const Case cases[] = {{0, 0, false, true},  {1, 0, false, true},  {1, 1, false, false},
                        {0, 2, false, false}, {2, 0, false, false}, {0, 0, true, false}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    Ref<TStation> station = NewStation("dresser", "", "", TStation::kTypeName, "s" + std::to_string(n++));
    // "client0" and "client1" follow each other; "client3" comes after a gap.
    EXPECT_EQ(station->Capacity(), 2);
    for (int i = 0; i < c.queued; ++i)
      station->AddClient(NewClient("c" + std::to_string(i), {"dress"}), false);
    for (int i = 0; i < c.reserved; ++i) EXPECT_TRUE(station->ReservePlace());
    if (c.lifted) {
      // A dresser cannot serve "shoes", so this client is finished at once, which TakeClient
      // needs.
      station->AddClient(NewClient("done", {"shoes"}), false);
      ASSERT_TRUE(station->TakeClient());
      EXPECT_EQ(station->GetState(), IStation::kClientTaken);
    }
    EXPECT_EQ(station->HasFreePlace(), c.free);
    // ReservePlace succeeds exactly when HasFreePlace was true just before.
    EXPECT_EQ(station->ReservePlace(), c.free);
  }
  // With no reservation, cancelling fails. One reserve followed by one cancel brings the count
  // back to 0.
  Ref<TStation> station = NewStation("dresser");
  EXPECT_FALSE(station->CancelReservation());
  EXPECT_TRUE(station->ReservePlace());
  EXPECT_TRUE(station->CancelReservation());
  EXPECT_EQ(station->ReservedPlaces(), 0);
}

// The station stands at (100, 200); its seats are at offsets (10, 20) and
// (40, 20).
TEST_F(StationTest, TheNextClientSpotIsTheSeatAfterTheTakenOnesElseTheStationItself) {
  struct Case {
    int queued;
    int reserved;
    TPoint spot;
  };
  // Reservations count as taken seats. Nothing taken gives the first seat (100 + 10, 200 + 20).
  // One client or one reservation gives the second (140, 220). Both seats taken gives the
  // station's own anchor (100, 200).
  const Case cases[] = {{0, 0, {110, 220}}, {1, 0, {140, 220}}, {0, 1, {140, 220}}, {1, 1, {100, 200}}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    Ref<TStation> station = NewStation("dresser", "", "", TStation::kTypeName, "s" + std::to_string(n++));
    for (int i = 0; i < c.queued; ++i)
      station->AddClient(NewClient("c" + std::to_string(i), {"dress"}), false);
    for (int i = 0; i < c.reserved; ++i) station->ReservePlace();
    EXPECT_EQ(station->GetNextClientSpot().x, c.spot.x);
    EXPECT_EQ(station->GetNextClientSpot().y, c.spot.y);
  }
  // The worker spot is the station's left 100 plus the spot's -30.
  EXPECT_EQ(NewStation("shoes")->GetWorkerSpot().x, 70);
}

TEST_F(StationTest, ArrivingClientsSitOnTheirSeatsAndWalkAlongTheCashQueue) {
  // A lady sits 6 pixels lower at the dresser (its posture is "sit").
  Ref<TStation> dresser = NewStation("dresser");
  Ref<TStationTestClient> ann = NewClient("ann", {"dress"});
  Ref<TStationTestClient> bob = NewClient("bob", {"dress"}, "man");
  dresser->AddClient(ann, false);
  dresser->AddClient(bob, false);
  // ann takes the first seat, 220 + 6 = 226, because a lady has "sit_shifttop" 6 and the dresser's
  // posture is "sit". bob, a man, has no shift and sits at 220 on the second seat.
  EXPECT_EQ(ann->GetAnchorLeft(), 110);
  EXPECT_EQ(ann->GetAnchorTop(), 226);
  EXPECT_EQ(bob->GetAnchorLeft(), 140);
  EXPECT_EQ(bob->GetAnchorTop(), 220);
  EXPECT_EQ(ann->GetStation().get(), static_cast<IStation*>(dresser.get()));
  // At the cash desk they walk; when the first leaves the others move up.
  Ref<TStation> desk = NewStation("cash", R"(is_cash_station="yes")");
  // Throws away the dresser's lines so that only the cash desk's are checked.
  TakeLog();
  Ref<TStationTestClient> cid = NewClient("cid", {"cash"});
  Ref<TStationTestClient> dan = NewClient("dan", {"cash"});
  desk->AddClient(cid, false);
  desk->AddClient(dan, false);
  // At the cash desk clients are told to walk to their seats instead of being put there; each walk
  // notification carries the seat's absolute position.
  EXPECT_EQ(Lines(TakeLog(), "walks"),
            (std::vector<std::string>{"cid walks to 110,220", "dan walks to 140,220"}));
  desk->ReleaseClient(cid.get());
  // Releasing the first client makes the board hear it leave unpaid, and the next client walks up
  // to the first seat.
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"cid leaves unpaid", "dan walks to 110,220"}));
  EXPECT_FALSE(cid->GetStation());
}

// The combo counts clients of one "combo_type" in a row: the first plays
// "sound_combo_first" (or "sound_combo_second" when the combo never had a
// type), then odd counts "sound_combo_charged" and even ones
// "sound_combo_second"; a client of the other type starts again at 1.
TEST_F(StationTest, ComboSoundsFollowTheCountOfClientsOfOneTypeInARow) {
  struct Case {
    int comboType;  // of the combo widget before
    std::vector<std::string> clients;
    std::vector<std::string> sounds;
    int count;
  };
  // With combo type 1 and four men (type 2), the first differs: first sound, count 1; then 2 gives
  // second, 3 charged, 4 second. With type 0, the first lady plays "second". In the third case the
  // man breaks the run of ladies and restarts the count at 1 with "first".
  const Case cases[] = {
      {0, {"lady", "lady", "lady"}, {"sound_combo_second", "sound_combo_second", "sound_combo_charged"}, 3},
      {2, {"lady", "lady", "lady"}, {"sound_combo_first", "sound_combo_second", "sound_combo_charged"}, 3},
      {0, {"lady", "lady", "man"}, {"sound_combo_second", "sound_combo_second", "sound_combo_first"}, 1},
      {1,
       {"man", "man", "man", "man"},
       {"sound_combo_first", "sound_combo_second", "sound_combo_charged", "sound_combo_second"},
       4},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    Ref<TStation> station = NewStation("dresser", "", testing_support::kStationTestComboXml,
                                       TStation::kTypeName, "s" + std::to_string(n++));
    // The combo's type is set before any client arrives, and it decides the first sound.
    station->GetChild("combo")->SetPropertyValue("combo_type", Value(c.comboType));
    TakeLog();
    int i = 0;
    for (const std::string& type : c.clients) {
      // One after the other: each leaves before the next sits down.
      station->AddClient(NewClient("c" + std::to_string(i++), {"dress"}, type), false);
      // PopClient(false) takes back the only queued client, so each new client sits alone.
      station->PopClient(false);
    }
    std::vector<std::string> sounds;
    for (const std::string& line : Lines(TakeLog(), "sound"))
      sounds.push_back(line.substr(line.find("sound_")));
    EXPECT_EQ(sounds, c.sounds);
    // The count must agree in three places: ComboCount, the station's "combos" property and the
    // combo widget's "combo_value".
    EXPECT_EQ(station->ComboCount(), c.count);
    EXPECT_EQ(station->GetPropertyValue("combos").AsInt(), c.count);
    EXPECT_EQ(station->GetChild("combo")->GetPropertyValue("combo_value").AsInt(), c.count);
  }
}

TEST_F(StationTest, AReadyComboIsReportedOnArrivalAndFiredWhenTheServiceStarts) {
  Ref<TStation> station =
      NewStation("dresser", "", testing_support::kStationTestComboXml + ServiceChildXml("makeup"));
  Ref<TWorker> worker = NewWorker("main", true);
  station->GetChild("combo")->SetPropertyValue("combo_ready", Value("yes"));
  Ref<TStationTestClient> ann = NewClient("ann", {"makeup"});
  TakeLog();
  station->AddClient(ann, false);
  // The board is told on arrival, with the client and the combo type 1 of a lady, who has no
  // "combo_type" of her own.
  EXPECT_EQ(Lines(TakeLog(), "combo ready"), std::vector<std::string>{"combo ready ann 1"});
  // A ready combo plays the service without its mini-game and cheers the
  // client up.
  station->SetWorker(worker);
  EXPECT_EQ(station->GetState(), IStation::kServing);
  const std::vector<std::string> log = TakeLog();
  // No StartMiniGame or StartSmallMiniGame call was made at all.
  EXPECT_EQ(Lines(log, "mini-game"), std::vector<std::string>{});
  EXPECT_EQ(Lines(log, "combo fired"), std::vector<std::string>{"combo fired ann"});
  EXPECT_EQ(Lines(log, "mood"), std::vector<std::string>{"ann mood +1"});
}

// "gown" and "veil" need a station of upgrade level 2; "veil" shows the
// refusal for 500 ms instead of 3000.
TEST_F(StationTest, AServiceAboveTheStationsLevelIsRefusedForItsTimeThenTheNextServiceCounts) {
  struct Case {
    std::string service;
    int level;
    int shown;  // 0: served
  };
  // "gown" at level 1 is refused for 3000 ms and "veil" for its own 500 ms. At level 2 "gown" is
  // accepted, and the client only shows icon 0 while waiting for a worker.
  const Case cases[] = {{"gown", 1, 3000}, {"veil", 1, 500}, {"gown", 2, 0}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.service + " at level " + std::to_string(c.level));
    Ref<TStation> station = NewStation("dresser", R"(upgrade_level=")" + std::to_string(c.level) + R"(")", "",
                                       TStation::kTypeName, "s" + std::to_string(n++));
    Ref<TStationTestClient> ann = NewClient("ann", {c.service, "shoes"});
    TakeLog();
    station->AddClient(ann, false);
    if (c.shown == 0) {
      EXPECT_EQ(station->GetState(), IStation::kClientWaiting);
      EXPECT_EQ(TakeLog(), std::vector<std::string>{"ann icon 0"});
      continue;
    }
    EXPECT_EQ(station->GetState(), IStation::kServiceUnavailable);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"ann icon 1", "unavailable for ann"}));
    // One millisecond before the refusal time ends, nothing changes and nothing is logged.
    station->Update(c.shown - 1);
    EXPECT_EQ(station->GetState(), IStation::kServiceUnavailable);
    EXPECT_TRUE(TakeLog().empty());
    station->Update(1);
    // Unpaid; the next service is the shoe rack's: the client waits to be
    // taken there.
    EXPECT_EQ(Lines(TakeLog(), "ann"),
              (std::vector<std::string>{"ann price 0", "ann icon 2", "ann mood +0"}));
    EXPECT_EQ(ann->GetCurrentService(), "shoes");
    // "shoes" belongs to the shoe rack, so the dresser has nothing left for her and holds her as
    // done.
    EXPECT_EQ(station->GetState(), IStation::kClientDone);
  }
}

// The duration of a service at a station of upgrade level L is the
// service's "duration" + L (default 2000 ms), the worker is held
// "worker_duration" + L (default: the whole service). "dress" gives
// duration0 = 6000, duration1 = 4500 and worker_duration1 = 3000, so:
//   level 0: service 6000 ms, worker 6000 ms (no worker_duration0);
//   level 1: service 4500 ms, worker 3000 ms;
//   level 2: service 2000 ms, worker 2000 ms (neither value given).
// The music box's "music" has duration0 = 1000; its worker is held 200 ms
// longer by default (1200), but the end of the service lets it go.
TEST_F(StationTest, ServiceAndWorkerTimesFollowTheUpgradeLevel) {
  struct Case {
    const char* kind;
    std::string type;
    int level;
    int service;
    int worker;
    int released;  // when the worker goes
  };
  // The released column is the earlier of the worker and service times. For the music box that is
  // min(1200, 1000) = 1000, because the end of the service also lets the worker go.
  const Case cases[] = {{TStation::kTypeName, "dresser", 0, 6000, 6000, 6000},
                        {TStation::kTypeName, "dresser", 1, 4500, 3000, 3000},
                        {TStation::kTypeName, "dresser", 2, 2000, 2000, 2000},
                        {TMusicBoxStation::kTypeName, "music", 0, 1000, 1200, 1000}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " level " + std::to_string(c.level));
    const std::string name = "s" + std::to_string(n++);
    Ref<TStation> station = NewStation(
        c.type, R"(upgrade_level=")" + std::to_string(c.level) + R"(" extraparams="\service=music")",
        ServiceChildXml("dress") + ServiceChildXml("music"), c.kind, name);
    Ref<TWorker> worker = NewWorker("w" + name, true);
    Ref<TStationTestClient> ann = NewClient("ann", {"dress", "shoes"});
    // Only the dresser gets a client; the music box serves with none, using the "service=music"
    // parameter.
    if (c.type == "dresser") station->AddClient(ann, false);
    station->SetWorker(worker);
    ASSERT_EQ(station->GetState(), IStation::kServing);
    EXPECT_EQ(station->ServiceTimer(), c.service);
    EXPECT_EQ(station->WorkerTimer(), c.worker);
    EXPECT_EQ(worker->GetWorkerState(), IWorker::kWorking);
    // Still held one millisecond before its time, gone at the time, and idle afterwards.
    station->Update(c.released - 1);
    EXPECT_TRUE(station->GetWorker());
    station->Update(1);
    EXPECT_FALSE(station->GetWorker());
    EXPECT_EQ(worker->GetWorkerState(), IWorker::kIdle);
    // At level 1 the worker leaves at 3000 ms while the service runs until 4500: the station is
    // still serving at 4499 and ends at 4500.
    if (c.released < c.service) {
      station->Update(c.service - c.released - 1);
      EXPECT_EQ(station->GetState(), IStation::kServing);
      station->Update(1);
    }
    // Only a state other than serving is required here; which one is not checked.
    EXPECT_NE(station->GetState(), IStation::kServing);
    if (c.type == "dresser") {
      EXPECT_EQ(ann->GetCurrentService(), "shoes");
    }
  }
}

TEST_F(StationTest, APaidServiceBillsItsCostAndShowsItUnlessItIsFree) {
  struct Case {
    std::string service;
    std::vector<std::string> log;
  };
  // The client sits at (110, 226) and is 20 wide.
  const Case cases[] = {
      {"dress",
       {"ann price 100", "effect service_cost name=anndress anchor_left=120 anchor_top=226 text=100"}},
      {"hat", {"ann price 0"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.service);
    const std::string name = "s" + std::to_string(n++);
    Ref<TStation> station = NewStation("dresser", "", ServiceChildXml(c.service), TStation::kTypeName, name);
    Ref<TWorker> worker = NewWorker("w" + name, true);
    Ref<TStationTestClient> ann = NewClient("ann", {c.service, "shoes"});
    station->AddClient(ann, false);
    station->SetWorker(worker);
    TakeLog();
    // At level 0 "dress" takes its duration0 of 6000 ms, while "hat" has none and takes the 2000
    // ms default.
    station->Update(2000 + (c.service == "dress" ? 4000 : 0));
    const std::vector<std::string> log = TakeLog();
    std::vector<std::string> billed = Lines(log, "price");
    for (const std::string& line : Lines(log, "effect")) billed.push_back(line);
    EXPECT_EQ(billed, c.log);
    EXPECT_EQ(ann->GetCurrentService(), "shoes");
  }
}

TEST_F(StationTest, AServiceShowsItsPooledAnimationInsteadOfTheClientAndGivesItBack) {
  Ref<TStation> station = NewStation("dresser", "", ServiceChildXml("dress"));
  Ref<TWorker> worker = NewWorker("main", true);
  Ref<TStationTestClient> ann = NewClient("ann", {"dress", "shoes"});
  station->AddClient(ann, false);
  TakeLog();
  station->SetWorker(worker);
  IWidget* container = station->ServiceContainer();
  ASSERT_TRUE(container);
  EXPECT_EQ(container->GetName(), "service_dress");
  EXPECT_TRUE(container->IsVisible());
  // While the service runs, the container replaces the station's normal look.
  EXPECT_FALSE(station->GetChild("normal")->IsVisible());
  // "\type=ClientService\client_type=lady\service=dress" finds "lady_dress".
  EXPECT_TRUE(container->GetChild("lady_dress"));
  EXPECT_FALSE(ann->IsVisible());
  EXPECT_EQ(Lines(TakeLog(), "started"), std::vector<std::string>{"started dress for ann"});
  // After the 6000 ms, the animation leaves the container and goes back to the pool, the normal
  // look and the client come back, and the pool has one free widget again.
  station->Update(6000);
  EXPECT_FALSE(container->GetChild("lady_dress"));
  EXPECT_FALSE(container->IsVisible());
  EXPECT_TRUE(station->GetChild("normal")->IsVisible());
  EXPECT_TRUE(ann->IsVisible());
  EXPECT_EQ(board_->pools->GetPool("ClientService")->FreeCount(), 1);
}

// A service that has no container still enters state 1 and is finished at
// once; its timer must not finish it a second time (which would bill the
// client's next service unserved).
TEST_F(StationTest, AServiceWithoutContainerEndsAtOnceAndOnlyOnce) {
  Ref<TStation> station = NewStation("dresser");
  Ref<TWorker> worker = NewWorker("main", true);
  Ref<TStationTestClient> ann = NewClient("ann", {"hat", "dress", "shoes"});
  station->AddClient(ann, false);
  TakeLog();
  station->SetWorker(worker);
  // "hat" is free and has no container, so it is billed (0) as the worker arrives, and the client
  // moves on to "dress".
  EXPECT_EQ(Lines(TakeLog(), "price"), std::vector<std::string>{"ann price 0"});
  EXPECT_EQ(ann->GetCurrentService(), "dress");
  // "dress" needs a worker again, so the station waits and the worker is already let go.
  EXPECT_EQ(station->GetState(), IStation::kClientWaiting);
  EXPECT_FALSE(station->GetWorker());
  // However long time runs, "dress" is neither billed nor skipped.
  station->Update(10000);
  EXPECT_TRUE(Lines(TakeLog(), "price").empty());
  EXPECT_EQ(ann->GetCurrentService(), "dress");
}

// The mini-game's result (-1, 0 or 1) changes the client's mood by
// min(1, result) when the service ends at a station, and by result x 2
// before the client pays at the cash desk. These are the real clients,
// whose mood stays in 0..5; a client whose last heart goes leaves unpaid
// (once: the cash desk does not bill it after it left).
TEST_F(StationTest, AMiniGamesResultMovesTheMoodAtTheStationAndDoubleAtTheCashDesk) {
  struct Case {
    bool cash;
    int hearts;
    int result;
    int after;
    std::string leaves;  // what the board heard
  };
  // At a station the change is min(1, result): 3 - 1 = 2, 5 + 1 stays 5, and 1 - 1 = 0, after
  // which c4 leaves unpaid. At the cash desk it is result x 2: 3 - 2 = 1, 4 + 2 clamped to 5, 1 +
  // 2 = 3, and 2 - 2 = 0, after which c9 leaves without a pay line.
  const Case cases[] = {
      {false, 3, -1, 2, ""},
      {false, 3, 0, 3, ""},
      {false, 3, 1, 4, ""},
      {false, 5, 1, 5, ""},
      {false, 1, -1, 0, "c4 leaves unpaid"},
      {true, 3, -1, 1, "c5 pays"},
      {true, 3, 0, 3, "c6 pays"},
      {true, 4, 1, 5, "c7 pays"},
      {true, 1, 1, 3, "c8 pays"},
      {true, 2, -1, 0, "c9 leaves unpaid"},
  };
  // "cash" has no mini-game in the XML, so it is given one here; with miniGameOpens the stations
  // wait for the result.
  board_->services->GetService(Value("cash"))->GetParams()->SetParam("mini_game", Value("yes"));
  board_->miniGameOpens = true;
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "c" + std::to_string(n++);
    SCOPED_TRACE(name);
    Ref<TStation> station =
        c.cash ? NewStation("cash", R"(is_cash_station="yes")", ServiceChildXml("cash"), TStation::kTypeName,
                            "s" + name)
               : NewStation("dresser", "", ServiceChildXml("makeup"), TStation::kTypeName, "s" + name);
    Ref<TWorker> worker = NewWorker("w" + name, true);
    Ref<TClient> client = CreateWithParams<TClient>("\\name=" + name);
    // A real TClient with the lady type; the fixture's board is its owner.
    client->Init(clientTypes_->GetClientType(Value("lady")), board_.get());
    // Sets the hearts by changing the mood by the difference from the starting value.
    client->ChangeMood(c.hearts - client->GetHearts());
    // Sets the station's service and "cash", each to 0, in the client's service parameters.
    client->GetServices()->SetParam(c.cash ? "cash" : "makeup", Value(0));
    client->GetServices()->SetParam("cash", Value(0));
    station->AddClient(Ref<IClient>(client.get()), false);
    station->SetWorker(worker);
    ASSERT_EQ(station->GetState(), IStation::kAwaitingMiniGame);
    // No patience is lost while the mini-game is open.
    EXPECT_EQ(station->GetPatienceRate(), 0);
    TakeLog();
    station->MiniGameFinished(c.result, nullptr);
    // 2000 ms covers both the default duration of "makeup" and the 1000 ms of "cash".
    station->Update(2000);
    EXPECT_EQ(client->GetHearts(), c.after);
    std::vector<std::string> leaves;
    for (const std::string& line : TakeLog())
      if (line.find(" pays") != std::string::npos || line.find(" leaves") != std::string::npos)
        leaves.push_back(line);
    // At most one leaving line is expected, so a client that left unpaid is never billed
    // afterwards.
    EXPECT_EQ(leaves, c.leaves.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.leaves});
  }
}

TEST_F(StationTest, AServiceAskingForAMiniGameWaitsForItOrGoesOnAsSkipped) {
  // The board is asked the same way in both runs; only its answer differs.
  for (bool opens : {true, false}) {
    SCOPED_TRACE(opens);
    board_->miniGameOpens = opens;
    const std::string name = opens ? "played" : "skipped";
    Ref<TStation> station = NewStation("dresser", "", ServiceChildXml("makeup"), TStation::kTypeName, name);
    Ref<TWorker> worker = NewWorker("w" + name, true);
    Ref<TStationTestClient> ann = NewClient("ann", {"makeup", "shoes"});
    station->AddClient(ann, false);
    TakeLog();
    station->SetWorker(worker);
    EXPECT_EQ(Lines(TakeLog(), "mini-game"), std::vector<std::string>{"mini-game makeup at " + name});
    if (opens) {
      EXPECT_EQ(station->GetState(), IStation::kAwaitingMiniGame);
      // Only a waiting station takes the result.
      station->MiniGameFinished(0, nullptr);
    }
    // Either way the station ends up serving. A skipped game is recorded as kMiniGameSkipped, and
    // the mood then rises by 1, while the result 0 leaves it at +0.
    EXPECT_EQ(station->GetState(), IStation::kServing);
    EXPECT_EQ(station->MiniGameResult(), opens ? 0 : IStationBoard::kMiniGameSkipped);
    station->Update(2000);
    EXPECT_EQ(Lines(TakeLog(), "mood"), std::vector<std::string>{opens ? "ann mood +0" : "ann mood +1"});
  }
}

TEST_F(StationTest, ASmallMiniGameGetsTheClientsVariantAndComboType) {
  for (const char* type : {"lady", "man"}) {
    SCOPED_TRACE(type);
    Ref<TStation> station = NewStation("dresser", "", "", TStation::kTypeName, std::string("s") + type);
    station->AddClient(NewClient("ann", {"nails"}, type), false);
    // The parameters exist once the client has sat down, before any worker comes.
    IParamCollection* params = station->SmallMiniGameParams();
    EXPECT_EQ(params->Get("service").AsObjectOf<IService>()->GetName(), "nails");
    // "service_variants" 3 allows a variant of 0, 1 or 2; -1 would mean the parameter is missing.
    const int variant = static_cast<int>(params->Get("client_Variant").AsInt(-1));
    EXPECT_GE(variant, 0);
    EXPECT_LT(variant, 3);
    // A man carries his type's "combo_type" 2; a lady, who has none, gets 1.
    EXPECT_EQ(params->Get("combo_type").AsInt(), std::string(type) == "man" ? 2 : 1);
    EXPECT_EQ(station->GetPropertyValue("SmallMiniGameParams").AsObject().get(),
              static_cast<TAbstractObject*>(params));
    Ref<TWorker> worker = NewWorker(std::string("w") + type, true);
    TakeLog();
    station->SetWorker(worker);
    // "mini-game" also matches "small mini-game", so this exact list shows that only the small one
    // was asked for.
    EXPECT_EQ(Lines(TakeLog(), "mini-game"),
              std::vector<std::string>{std::string("small mini-game nails at s") + type});
  }
}

// Two clicks 1.5 s apart: 2000 ms, 500 left after 1500, 2000 more: 2500 =
// 4000 - 1500. The station, its worker and its first client run at double
// pace once, however often the player clicks.
TEST_F(StationTest, SpeedUpClicksAddUpWhileThePacesDoubleOnlyOnce) {
  Ref<TStation> station = NewStation("dresser", "", ServiceChildXml("dress"));
  Ref<TWorker> worker = NewWorker("main", true);
  Ref<TStationTestClient> ann = NewClient("ann", {"dress", "shoes"});
  station->AddClient(ann, false);
  station->SetWorker(worker);
  IWidget* timer = station->ServiceContainer()->GetChild("timer").get();
  auto rates = [&] { return std::vector<double>{station->TimeRate(), worker->TimeRate(), ann->TimeRate()}; };
  // The first click gives 2000 ms, and the station, the worker and the first client all run at
  // twice their pace; the timer widget shows -1 while hurried.
  EXPECT_TRUE(station->SpeedUp());
  EXPECT_EQ(station->SpeedUpTimer(), 2000);
  EXPECT_EQ(rates(), (std::vector<double>{2, 2, 2}));
  EXPECT_EQ(timer->GetPropertyValue("speedup").AsInt(), -1);
  station->Update(1500);
  // A second click at 500 ms left adds another 2000 ms, 2500 in all, and the paces stay at 2 and
  // do not double again.
  EXPECT_TRUE(station->SpeedUp());
  EXPECT_EQ(station->SpeedUpTimer(), 4000 - 1500);
  EXPECT_EQ(rates(), (std::vector<double>{2, 2, 2}));
  station->Update(2499);
  EXPECT_EQ(rates(), (std::vector<double>{2, 2, 2}));
  // The last millisecond ends the hurry, and all three paces go back to 1 along with the timer
  // widget.
  station->Update(1);
  EXPECT_EQ(station->SpeedUpTimer(), 0);
  EXPECT_EQ(rates(), (std::vector<double>{1, 1, 1}));
  EXPECT_EQ(timer->GetPropertyValue("speedup").AsInt(), 0);
}

// However the hurry ends, everyone gets its own pace back: a hired worker
// let go while hurried walks home at its own pace, not at half of it.
TEST_F(StationTest, EveryEndOfASpeedUpGivesThePacesBack) {
  enum End { TimerRunsOut, ServiceEnds, WorkerLetGo, StationLeaves };
  for (End end : {TimerRunsOut, ServiceEnds, WorkerLetGo, StationLeaves}) {
    SCOPED_TRACE(static_cast<int>(end));
    const std::string name = "s" + std::to_string(static_cast<int>(end));
    // Level 1: the worker is held 3000 ms of the 4500.
    Ref<TStation> station =
        NewStation("dresser", R"(upgrade_level="1")", ServiceChildXml("dress"), TStation::kTypeName, name);
    // Hired, at home at (5, 5); it works at the worker spot (70, 205).
    Ref<TWorker> worker = NewWorker("w" + name, false, 5, 5);
    // A hired worker walks at its own "move_time_rate" of 1.5, which it must get back after the
    // hurry.
    worker->SetPropertyValue("move_time_rate", Value(1.5));
    // The worker is put at the worker spot by hand, so it starts working at once.
    worker->SetAnchorLeft(70);
    worker->SetAnchorTop(205);
    Ref<TStationTestClient> ann = NewClient("ann", {"dress", "shoes"});
    station->AddClient(ann, false);
    station->SetWorker(worker);
    ASSERT_TRUE(station->SpeedUp());
    // The walk home has a way from here on.
    board_->salon = salon_;
    switch (end) {
      case TimerRunsOut:
        station->Update(2000);
        EXPECT_EQ(worker->TimeRate(), 1);
        break;
      case ServiceEnds:
        // A second click gives 4000 ms of hurry. That is enough for the whole 4500 ms service at
        // double pace, and for the walk home to start at 1.5.
        station->SpeedUp();
        station->Update(4500);
        EXPECT_EQ(worker->GetWorkerState(), IWorker::kWalking);
        EXPECT_EQ(worker->TimeRate(), 1.5);
        break;
      case WorkerLetGo:
        station->SpeedUp();
        // At level 1 the worker leaves after 3000 ms of work while the hurry still runs; the
        // station and ann stay at 2.
        station->Update(3000);
        ASSERT_FALSE(station->GetWorker());
        EXPECT_EQ(worker->GetWorkerState(), IWorker::kWalking);
        EXPECT_EQ(worker->TimeRate(), 1.5);
        EXPECT_EQ(station->TimeRate(), 2);
        break;
      case StationLeaves:
        // Removing the station from the board also ends the hurry, and the worker gets its pace
        // back.
        station->SetDead(true);
        board_->GetChildren()->RemoveDead();
        EXPECT_EQ(worker->TimeRate(), 1);
        break;
    }
    EXPECT_EQ(ann->TimeRate(), end == WorkerLetGo ? 2 : 1);
    // Without the salon the next case's worker arrives at once again.
    board_->salon.reset();
  }
}

TEST_F(StationTest, SpeedUpOnlyHurriesARunningService) {
  Ref<TStation> idle = NewStation("dresser", "", "", TStation::kTypeName, "idle");
  Ref<TStation> waiting = NewStation("dresser", "", "", TStation::kTypeName, "waiting");
  waiting->AddClient(NewClient("a", {"dress"}), false);
  Ref<TStation> done = NewStation("dresser", "", "", TStation::kTypeName, "done");
  done->AddClient(NewClient("b", {"shoes"}), false);
  Ref<TStation> refused = NewStation("dresser", "", "", TStation::kTypeName, "refused");
  // "gown" needs upgrade level 2, so this level-0 dresser refuses it.
  refused->AddClient(NewClient("c", {"gown"}), false);
  // With mini-games opening, "playing" waits for the result.
  board_->miniGameOpens = true;
  Ref<TStation> playing = NewStation("dresser", "", "", TStation::kTypeName, "playing");
  playing->AddClient(NewClient("d", {"makeup"}), false);
  playing->SetWorker(NewWorker("w", true));
  struct Case {
    TStation* station;
    int state;
  };
  const Case cases[] = {{idle.get(), IStation::kIdle},
                        {waiting.get(), IStation::kClientWaiting},
                        {done.get(), IStation::kClientDone},
                        {refused.get(), IStation::kServiceUnavailable},
                        {playing.get(), IStation::kAwaitingMiniGame}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.station->GetName());
    EXPECT_EQ(c.station->GetState(), c.state);
    // In each of these states a click is refused, no hurry time starts, and the pace stays at 1.
    EXPECT_FALSE(c.station->SpeedUp());
    EXPECT_EQ(c.station->SpeedUpTimer(), 0);
    EXPECT_EQ(c.station->TimeRate(), 1);
  }
}

TEST_F(StationTest, AMusicBoxDividesEveryStationsPatienceWhileItPlays) {
  struct Case {
    std::string service;
    double rate;  // "patience_rate"
    double during;
  };
  // A box with a rate of 2 halves every station's multiplier while it plays; a rate of 0 or below
  // leaves the multipliers alone.
  const Case cases[] = {{"music", 2, 0.5}, {"quiet", 0, 1}, {"quiet", -1, 1}};
  Ref<TStation> dresser = NewStation("dresser", R"(upgrade_level="1")");
  // The shoe rack has no patience parameter, and its multiplier stays 1 outside music.
  Ref<TStation> rack = NewStation("shoes");
  // The dresser at level 1 keeps 80 % of the patience loss.
  EXPECT_EQ(dresser->GetPatienceMultiplier(), 0.8);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    // Changes the shared service, so each box made after this sees the new "patience_rate".
    board_->services->GetService(Value(c.service))->GetParams()->SetParam("patience_rate", Value(c.rate));
    Ref<TMusicBoxStation> box = NewStation<TMusicBoxStation>(
        "music", R"(extraparams="\service=)" + c.service + R"(")", ServiceChildXml(c.service),
        TMusicBoxStation::kTypeName, "box" + std::to_string(n++));
    box->SetWorker(NewWorker("w" + box->GetName(), true));
    ASSERT_EQ(box->GetState(), IStation::kServing);
    // The box's division applies on top of each station's own base, including the box itself.
    EXPECT_EQ(dresser->GetPatienceMultiplier(), 0.8 * c.during);
    EXPECT_EQ(rack->GetPatienceMultiplier(), c.during);
    EXPECT_EQ(box->GetPatienceMultiplier(), c.during);
    // "music" has duration0 1000 and "quiet" uses the 2000 ms default, so 2000 ms ends either one.
    box->Update(2000);
    EXPECT_EQ(box->GetState(), IStation::kIdle);
    EXPECT_EQ(dresser->GetPatienceMultiplier(), 0.8);
    EXPECT_EQ(rack->GetPatienceMultiplier(), 1);
  }
}

// Multiplying by 1/2.2 and then by 2.2 does not give 0.85, 1.3 or 0.7 back
// exactly; the multipliers are recomputed from their bases instead.
TEST_F(StationTest, TenThousandMusicBoxCyclesLeaveEveryMultiplierExactlyAtItsBase) {
  // The rate is given as text; the station reads it as 2.2.
  board_->services->GetService(Value("music"))->GetParams()->SetParam("patience_rate", Value("2.2"));
  const double bases[] = {0.85, 1.3, 0.7, 0.8};
  std::vector<Ref<TStation>> stations;
  for (double base : bases) {
    stations.push_back(
        NewStation("shoes", "", "", TStation::kTypeName, "s" + std::to_string(stations.size())));
    // Each station gets its own base, so rounding errors would show differently on each.
    stations.back()->SetPatienceMultiplier(base);
  }
  Ref<TMusicBoxStation> box = NewStation<TMusicBoxStation>(
      "music", R"(extraparams="\service=music")", ServiceChildXml("music"), TMusicBoxStation::kTypeName);
  box->SetPatienceMultiplier(1.1);
  Ref<TWorker> worker = NewWorker("main", true);
  for (int i = 0; i < 10000; ++i) {
    // Each cycle starts the music with the worker and ends it at once with FinishService(true).
    box->SetWorker(worker);
    ASSERT_EQ(box->ActiveRate(), 2.2);
    box->FinishService(true);
  }
  // After all the cycles every multiplier must equal its base exactly.
  for (size_t i = 0; i < stations.size(); ++i) EXPECT_EQ(stations[i]->GetPatienceMultiplier(), bases[i]);
  EXPECT_EQ(box->GetPatienceMultiplier(), 1.1);
}

TEST_F(StationTest, TheCandyStandHandsOutItsCandiesLastFirst) {
  Ref<TCandyStation> stand = NewStation<TCandyStation>(
      "candy", R"(extraparams="\service=candy\candies=c1;c2")",
      ServiceChildXml("candy") +
          R"(<widget type="rect_widget" name="c1" visible="yes" anchor_left="5" anchor_top="6" width="10"
              height="10"/><widget type="rect_widget" name="c2" visible="yes" anchor_left="20" anchor_top="6"
              width="10" height="10"/><widget type="rect_widget" name="notify_scenario" paused="yes"/>)",
      TCandyStation::kTypeName);
  // The list keeps the order written in "candies"; the stand hands candies out from its end.
  EXPECT_EQ(stand->Candies(), (std::vector<std::string>{"c1", "c2"}));
  Ref<TWorker> worker = NewWorker("main", true);
  struct Step {
    std::string launched;  // from the middle of the candy
    bool c1, c2;           // still shown
    bool queues;           // the player's worker may queue the stand
  };
  // The first launch is from the middle of c2: 100 + 20 + 5 = 125 and 200 + 6 + 5 = 211. The
  // second is from c1: 100 + 5 + 5 = 110. With no candy left, a third serving still runs but
  // launches nothing. The player's worker may queue only while a candy is still shown.
  const Step steps[] = {{"candy from 125,211", true, false, true},
                        {"candy from 110,211", false, false, false},
                        {"", false, false, false}};
  for (const Step& step : steps) {
    TakeLog();
    stand->SetWorker(worker);
    EXPECT_EQ(stand->GetState(), IStation::kServing);
    EXPECT_EQ(Lines(TakeLog(), "candy from"),
              step.launched.empty() ? std::vector<std::string>{} : std::vector<std::string>{step.launched});
    EXPECT_EQ(stand->GetChild("c1")->IsVisible(), step.c1);
    EXPECT_EQ(stand->GetChild("c2")->IsVisible(), step.c2);
    EXPECT_EQ(stand->CanMainWorkerQueue(), step.queues);
    // The "candy" service lasts its 500 ms, after which the stand is idle again.
    stand->Update(500);
    EXPECT_EQ(stand->GetState(), IStation::kIdle);
  }
  // The board calls for attention with code 2.
  stand->Notify(TCandyStation::kNotifyAttention, nullptr);
  // The board's attention call unpauses the "notify_scenario" child.
  EXPECT_FALSE(stand->GetChild("notify_scenario")->IsPaused());
}

TEST_F(StationTest, PopClientAnswersTheLastQueuedOrTheClientInTransit) {
  Ref<TStation> station = NewStation("dresser");
  std::vector<Ref<TStationTestClient>> clients;
  for (const char* name : {"a", "b", "c"}) {
    clients.push_back(NewClient(name, {"dress"}));
    station->AddClient(clients.back(), false);
  }
  // PopClient(false) answers the last queued client and lets it go, so it has no station.
  EXPECT_EQ(station->PopClient(false).get(), static_cast<IClient*>(clients[2].get()));
  EXPECT_FALSE(clients[2]->GetStation());
  EXPECT_EQ(station->GetClients()->Count(), 2);
  station->RemoveAllClients();
  EXPECT_EQ(station->GetClients()->Count(), 0);

  // In transit: carried over the station, not yet put down.
  Ref<TStationTestClient> shoes = NewClient("s", {"shoes"});
  // A dresser cannot serve "shoes", so the carried client is refused.
  EXPECT_FALSE(station->AddClient(shoes, true));
  Ref<TStationTestClient> carried = NewClient("t", {"dress"});
  ASSERT_TRUE(station->AddClient(carried, true));
  EXPECT_TRUE(station->HasClientInTransit());
  // Nobody to serve yet: a worker is let go at once.
  Ref<TWorker> worker = NewWorker("main", true);
  station->SetWorker(worker);
  EXPECT_FALSE(station->GetWorker());
  // PopClient(true) answers the carried client; nothing was queued, so the station is empty and
  // idle.
  EXPECT_EQ(station->PopClient(true).get(), static_cast<IClient*>(carried.get()));
  EXPECT_FALSE(station->HasClientInTransit());
  EXPECT_EQ(station->GetClients()->Count(), 0);
  EXPECT_EQ(station->GetState(), IStation::kIdle);
}

TEST_F(StationTest, TheFinishedClientIsTakenOffAndPutBack) {
  Ref<TStation> station = NewStation("dresser");
  Ref<TStationTestClient> ann = NewClient("ann", {"shoes"});
  // With nobody finished there is nothing to take.
  EXPECT_FALSE(station->TakeClient());
  station->AddClient(ann, false);
  // "shoes" cannot be served at a dresser, so the client is done at once.
  ASSERT_EQ(station->GetState(), IStation::kClientDone);
  station->SetHighlight(true);
  // A done station lights its client up, and taking the client turns the light off.
  EXPECT_TRUE(ann->highlight);
  EXPECT_EQ(station->TakeClient().get(), static_cast<IClient*>(ann.get()));
  EXPECT_FALSE(ann->highlight);
  EXPECT_EQ(station->GetState(), IStation::kClientTaken);
  EXPECT_EQ(station->GetClients()->Count(), 0);
  // Putting the client back restores the done state with her as the first client.
  station->ReturnClient(ann);
  EXPECT_EQ(station->GetState(), IStation::kClientDone);
  EXPECT_EQ(station->GetFirstClient().get(), static_cast<IClient*>(ann.get()));
}

// Three finished clients at the bonus station: c0 and c1 on their seats,
// c2 standing at (300, 300).
TEST_F(StationTest, TheBonusStationsChoiceFollowsThePointerAndStaysOverNoClient) {
  Ref<TBonusStation> station =
      NewStation<TBonusStation>("dresser", "", "", TBonusStation::kTypeName, "bonus");
  std::vector<Ref<TStationTestClient>> clients;
  for (const char* name : {"c0", "c1", "c2"}) {
    clients.push_back(NewClient(name, {"shoes"}));
    station->AddClient(clients.back(), false);
  }
  // Moves c2 away from the seats to (300, 300), so its box covers 300..319 and 300..339.
  clients[2]->SetAnchorLeft(300);
  clients[2]->SetAnchorTop(300);
  ASSERT_EQ(station->GetState(), IStation::kClientDone);
  station->SetHighlight(true);
  struct Step {
    TPoint pointer;
    const char* selected;
  };
  // (145, 230) lies in c1's seat box at (140, 226). (600, 600) touches no client and keeps c1.
  // (305, 330) lies in c2's box. (0, 0) keeps c2.
  const Step steps[] = {{{145, 230}, "c1"}, {{600, 600}, "c1"}, {{305, 330}, "c2"}, {{0, 0}, "c2"}};
  for (const Step& step : steps) {
    screen_->cursor = step.pointer;
    // The station reads the pointer from the screen on each update.
    station->Update(1);
    ASSERT_TRUE(station->SelectedClient());
    EXPECT_EQ(station->SelectedClient()->GetName(), step.selected);
  }
  EXPECT_TRUE(clients[2]->highlight);
  EXPECT_FALSE(clients[1]->highlight);
  // PopClient answers the choice and takes nothing away.
  EXPECT_EQ(station->PopClient(false)->GetName(), "c2");
  EXPECT_EQ(station->GetClients()->Count(), 3);
  EXPECT_EQ(station->TakeClient()->GetName(), "c2");
  EXPECT_EQ(station->GetState(), IStation::kClientTaken);
  // Taking the chosen client also clears the choice, and the other two clients stay.
  EXPECT_FALSE(station->SelectedClient());
  EXPECT_EQ(station->GetClients()->Count(), 2);
}

// Without "service_cash" the cash desk would finish each payment inside its
// start and start the next one inside that finish, until the stack ran
// out. Each client pays; the next one waits for the next frame.
TEST_F(StationTest, ACashDeskWithoutContainerTakesEveryPaymentWithoutRecursion) {
  Ref<TStation> desk = NewStation("cash", R"(is_cash_station="yes")");
  Ref<TWorker> worker = NewWorker("main", true);
  for (const char* name : {"a", "b", "c"}) desk->AddClient(NewClient(name, {"cash"}), false);
  // Only the desk holds the clients now.
  testing_support::LogCapture log;
  TakeLog();
  // The worker reaches the desk through its task list; without a salon it arrives at once in this
  // update.
  worker->AddTask(Ref<IStation>(desk.get()), false);
  worker->Update(0);
  // Five frames of 16 ms are enough for all three payments, one per frame.
  for (int frame = 0; frame < 5; ++frame) desk->Update(16);
  EXPECT_EQ(Lines(TakeLog(), "pays"), (std::vector<std::string>{"a pays", "b pays", "c pays"}));
  EXPECT_EQ(desk->GetClients()->Count(), 0);
  EXPECT_EQ(desk->GetState(), IStation::kIdle);
  EXPECT_FALSE(desk->GetWorker());
  // Once the queue is empty the worker is let go and its task list is empty.
  EXPECT_EQ(worker->GetTasks()->Count(), 0);
  int lines = 0;
  for (const std::string& message : log.messages) lines += message.find("TStation") != std::string::npos;
  // Exactly one captured message names TStation over all three payments.
  EXPECT_EQ(lines, 1);
}

// The cash desk with its container: the first client pays as the cashier
// starts, the next after the service's 1000 ms.
TEST_F(StationTest, TheCashDeskServesItsQueueOneServiceAfterTheOther) {
  Ref<TStation> desk = NewStation("cash", R"(is_cash_station="yes")", ServiceChildXml("cash"));
  Ref<TWorker> worker = NewWorker("main", true);
  for (const char* name : {"a", "b"}) desk->AddClient(NewClient(name, {"cash"}), false);
  TakeLog();
  desk->SetWorker(worker);
  EXPECT_EQ(Lines(TakeLog(), "pays"), std::vector<std::string>{"a pays"});
  desk->Update(999);
  EXPECT_TRUE(TakeLog().empty());
  desk->Update(1);
  // The second payment comes exactly at 1000 ms, not one millisecond earlier.
  EXPECT_EQ(Lines(TakeLog(), "pays"), std::vector<std::string>{"b pays"});
  // b's service still holds the cashier for another 1000 ms, after which the desk is idle.
  EXPECT_TRUE(desk->GetWorker());
  desk->Update(1000);
  EXPECT_FALSE(desk->GetWorker());
  EXPECT_EQ(desk->GetState(), IStation::kIdle);
}

// A cashier with "charity" 100 cheers up, once, every waiting client still
// to pay who has fewer than 5 hearts and was not tried before.
TEST_F(StationTest, ACharitableCashierCheersUpTheWaitingClientsOnce) {
  for (int charity : {100, 0}) {
    SCOPED_TRACE(charity);
    const std::string name = "desk" + std::to_string(charity);
    Ref<TStation> desk =
        NewStation("cash", R"(is_cash_station="yes")", ServiceChildXml("cash"), TStation::kTypeName, name);
    Ref<TWorker> worker = NewWorker("w" + name, true);
    worker->SetPropertyValue("charity", Value(charity));
    std::vector<Ref<TStationTestClient>> clients;
    for (const char* c : {"first", "full", "tried", "sad"}) {
      clients.push_back(NewClient(c, {"cash"}));
      desk->AddClient(clients.back(), false);
    }
    // Only "sad" qualifies: "full" has 5 hearts, "tried" was already tried, and "first" has paid
    // by then.
    clients[1]->hearts = 5;
    clients[2]->tryToAdd = "yes";
    clients[3]->hearts = 2;
    clients[3]->SetAnchorTop(300);
    TakeLog();
    desk->SetWorker(worker);
    // "first" pays as the cashier starts; "sad" is third in the queue then.
    const std::vector<std::string> log = TakeLog();
    // A charitable cashier marks the client it tried with "yes"; without charity nobody is marked.
    EXPECT_EQ(clients[3]->tryToAdd, charity > 0 ? "yes" : "");
    if (charity == 0) {
      EXPECT_TRUE(Lines(log, "mood +1").empty());
      continue;
    }
    EXPECT_EQ(Lines(log, "mood +1"), std::vector<std::string>{"sad mood +1"});
    // The effect is placed from sad's position, which the test moved to a top of 300.
    EXPECT_EQ(Lines(log, "effect"),
              std::vector<std::string>{"effect charity name=sad anchor_left=10 anchor_top=260"});
    EXPECT_EQ(clients[1]->tryToAdd, "");
    // The cashier's next arrival tries nobody again.
    desk->SetWorker(worker);
    const std::vector<std::string> again = TakeLog();
    // On the next arrival "full" pays, and nobody is cheered again.
    EXPECT_EQ(Lines(again, "pays"), std::vector<std::string>{"full pays"});
    EXPECT_TRUE(Lines(again, "mood +1").empty());
  }
}

TEST_F(StationTest, APatientStationAndAServingOneLetClientsLosePatienceDifferently) {
  Ref<TStation> station = NewStation("dresser", R"(upgrade_level="1")", ServiceChildXml("dress"));
  station->AddClient(NewClient("ann", {"dress"}), false);
  // While a client waits at a level-1 dresser she loses patience at 80 %, the type's
  // "BaseClientPatienceRateMultiplier1" 80; while served she loses none.
  EXPECT_EQ(station->GetPatienceRate(), 0.8);
  station->SetWorker(NewWorker("main", true));
  EXPECT_EQ(station->GetPatienceRate(), 0);
  // The type's "z" plus the rounded top.
  EXPECT_EQ(station->GetZ(), 205);
}

TEST_F(StationTest, TheStationLightsUpOnlyWhenAWorkerCanComeAndItIsFree) {
  Ref<TStation> station = NewStation("dresser");
  // An empty station lights itself up, showing "highlight" in place of "normal".
  station->SetHighlight(true);
  EXPECT_TRUE(station->GetChild("highlight")->IsVisible());
  EXPECT_FALSE(station->GetChild("normal")->IsVisible());
  // With a waiting client the client lights up instead.
  Ref<TStationTestClient> ann = NewClient("ann", {"dress"});
  station->AddClient(ann, false);
  station->SetHighlight(true);
  EXPECT_FALSE(station->GetChild("highlight")->IsVisible());
  EXPECT_TRUE(ann->highlight);
  station->SetHighlight(false);
  EXPECT_FALSE(ann->highlight);
  EXPECT_TRUE(station->GetChild("normal")->IsVisible());
}

TEST_F(StationTest, HitsFindAQueuedClientTheContourOrTheStation) {
  Ref<TStation> station = NewStation(
      "dresser", "", R"(<widget type="rect_widget" name="contour" visible="yes" width="10" height="10"/>)");
  station->AddClient(NewClient("ann", {"dress"}), false);
  struct Case {
    TPoint point;
    bool contourOnly;
    bool hit;
  };
  // The contour covers (100..109, 200..209), the normal look (100..159,
  // 200..239), the client (110..129, 226..265).
  const Case cases[] = {{{105, 205}, true, true},
                        {{150, 205}, true, false},
                        {{150, 205}, false, true},
                        {{120, 250}, true, true},
                        {{170, 205}, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.point.x) + "," + std::to_string(c.point.y));
    EXPECT_EQ(station->HitTestStation(c.point, c.contourOnly, false), c.hit);
  }
  // The station list finds the station through its queued client's box.
  EXPECT_EQ(board_->stations->StationAt(TPoint{120, 250}, false).get(),
            static_cast<IStation*>(station.get()));
  EXPECT_FALSE(board_->stations->StationAt(TPoint{170, 205}, false));
}

TEST_F(StationTest, StationsAddedByDepthKeepTheOrderOfEqualDepths) {
  // A station list of its own; these stations never join the board.
  Ref<IStationCollection> stations = NewStationCollection();
  const int depths[] = {5, 1, 5, 3, 0};
  std::vector<Ref<TStation>> made;
  for (int z : depths) {
    made.push_back(
        CreateWithParams<TStation>("\\name=z" + std::to_string(z) + "_" + std::to_string(made.size())));
    made.back()->SetZ(z);
    stations->AddStationByDepth(Ref<IStation>(made.back().get()));
  }
  std::vector<std::string> order;
  for (int i = 0; i < stations->Count(); ++i) order.push_back(stations->GetStation(i)->GetName());
  // Lower depths come first, and the two stations at depth 5 keep the order they were added in.
  EXPECT_EQ(order, (std::vector<std::string>{"z0_4", "z1_1", "z3_3", "z5_0", "z5_2"}));
}

TEST_F(StationTest, IsCashStationIsAPropertyAndABadValueKeepsThePreviousOne) {
  Ref<TStation> station = NewStation("cash");
  station->SetPropertyValue("is_cash_station", Value("yes"));
  EXPECT_TRUE(station->IsCashStation());
  testing_support::LogCapture log;
  // "perhaps" is no boolean, so the previous "yes" stays and exactly one error is logged, starting
  // with "[ERROR] TStation.SetPropertyValue ".
  station->SetPropertyValue("is_cash_station", Value("perhaps"));
  EXPECT_TRUE(station->GetPropertyValue("is_cash_station").AsBool());
  ASSERT_EQ(log.messages.size(), 1u);
  EXPECT_EQ(log.messages[0].rfind("[ERROR] TStation.SetPropertyValue ", 0), 0u) << log.messages[0];
}

}  // namespace
}  // namespace kalio
