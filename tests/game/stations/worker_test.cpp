#include "game/stations/worker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/stations/station_fixture.h"

namespace kalio {
namespace {

using testing_support::ServiceChildXml;
using testing_support::StationTest;

// The board with the salon's worker paths A(0,0) - B(100,0) - C(100,100).
class WorkerTest : public StationTest {
 protected:
  void SetUp() override {
    StationTest::SetUp();
    board_->salon = salon_;
  }
  // A station whose worker spot is at (x, y) (the spot is 30 to the left
  // and 5 below the station).
  Ref<TStation> StationAt(const std::string& name, int x, int y, const std::string& children = "") {
    Ref<TStation> station = NewStation("dresser", "", children, TStation::kTypeName, name);
    station->SetAnchorLeft(x + 30);
    station->SetAnchorTop(y - 5);
    return station;
  }
  // The marker of a station on the board: "text" and whether it was
  // animated, or "-".
  std::string Marker(const std::string& station) {
    Ref<IWidget> marker = board_->GetChild(station + "queue");
    return marker ? marker->GetPropertyValue("text").AsString() + "/" +
                        marker->GetPropertyValue("animated").AsString()
                  : "-";
  }
  // Updates of 100 ms (each update ends at most one segment).
  static void WalkFor(TWorker* worker, int ms) {
    for (int t = 0; t < ms; t += 100) worker->Update(100);
  }
  static std::string Where(IWidget* w) {
    return std::to_string(RoundHalfEven(w->GetAnchorLeft())) + "," +
           std::to_string(RoundHalfEven(w->GetAnchorTop()));
  }
};

// A move counts as vertical only when it is more vertical than horizontal.
TEST(Worker, SegmentsLastTheirLengthAtTheSpeedAndFaceTheirDirection) {
  struct Case {
    int dx, dy, speed;
    int ms;
    const char* direction;
  };
  const Case cases[] = {
      {100, 0, 200, 500, "right"}, {0, 0, 200, 1, "right"},  // a segment of no length lasts 1 ms
      {3, 4, 0, 5000, "down"},                               // speed 0 walks 1 pixel a second
      {0, -30, 200, 150, "up"},    {-1, 0, 3, 333, "left"}, {5, 5, 200, 35, "right"},
      {-5, 5, 200, 35, "left"},    {-5, -6, 1000, 8, "up"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
    EXPECT_EQ(TWorker::SegmentDuration(c.dx, c.dy, c.speed), c.ms);
    EXPECT_EQ(TWorker::Direction(c.dx, c.dy), c.direction);
  }
}

TEST_F(WorkerTest, ATaskIsTakenOnlyFromAStationThatNeedsAWorker) {
  // idle (0), a client waiting (3), serving (1), a mini-game (2), a
  // finished client (5).
  Ref<TStation> idle = StationAt("idle", 100, 100);
  Ref<TStation> waiting = StationAt("waiting", 100, 100);
  waiting->AddClient(NewClient("a", {"dress"}), false);
  board_->salon.reset();
  Ref<TStation> serving = StationAt("serving", 100, 100, ServiceChildXml("dress"));
  serving->AddClient(NewClient("b", {"dress"}), false);
  serving->SetWorker(NewWorker("other", true));
  board_->miniGameOpens = true;
  Ref<TStation> playing = StationAt("playing", 100, 100);
  playing->AddClient(NewClient("c", {"makeup"}), false);
  playing->SetWorker(NewWorker("third", true));
  Ref<TStation> done = StationAt("done", 100, 100);
  done->AddClient(NewClient("d", {"shoes"}), false);
  board_->salon = salon_;
  struct Case {
    TStation* station;
    int state;
    bool taken;
  };
  const Case cases[] = {
      {idle.get(), IStation::kIdle, true},        {waiting.get(), IStation::kClientWaiting, true},
      {serving.get(), IStation::kServing, false}, {playing.get(), IStation::kAwaitingMiniGame, false},
      {done.get(), IStation::kClientDone, false}, {idle.get(), IStation::kIdle, false}};  // already queued
  Ref<TWorker> worker = NewWorker("main", true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.station->GetName());
    EXPECT_EQ(c.station->GetState(), c.state);
    EXPECT_EQ(worker->AddTask(Ref<IStation>(c.station), false), c.taken);
  }
  EXPECT_EQ(worker->GetTasks()->Count(), 2);
  EXPECT_FALSE(worker->AddTask(nullptr, false));
}

TEST_F(WorkerTest, TheMainWorkersMarkersAreRenumberedWhenATaskGoes) {
  Ref<TWorker> worker = NewWorker("main", true);
  std::vector<Ref<TStation>> stations;
  for (const char* name : {"s1", "s2", "s3"}) {
    stations.push_back(StationAt(name, 100, 100));
    ASSERT_TRUE(worker->AddTask(Ref<IStation>(stations.back().get()), true));
  }
  EXPECT_EQ(Marker("s1"), "1/yes");
  EXPECT_EQ(Marker("s2"), "2/yes");
  EXPECT_EQ(Marker("s3"), "3/yes");
  // The marker stands at the station's "queue" spot (5, -40 from the
  // station, depth 7), over the salon.
  Ref<IWidget> marker = board_->GetChild("s3queue");
  EXPECT_EQ(Where(marker.get()), "135,55");
  EXPECT_EQ(marker->GetZ(), 10007);
  ASSERT_TRUE(worker->RemoveTask(0));
  EXPECT_EQ(Marker("s1"), "-");
  EXPECT_EQ(Marker("s2"), "1/no");
  EXPECT_EQ(Marker("s3"), "2/no");
  EXPECT_FALSE(worker->RemoveTask(2));
  // A hired worker shows none.
  Ref<TStation> other = StationAt("s4", 100, 100);
  NewWorker("hired", false)->AddTask(Ref<IStation>(other.get()), false);
  EXPECT_EQ(Marker("s4"), "-");
}

// From A(0,0) to the station's worker spot at C(100,100): A -> B is 100
// pixels at 200 pixels a second, 500 ms; an update of 600 ms ends it and
// carries 100 ms into B -> C.
TEST_F(WorkerTest, AWalkFollowsTheRouteAndCarriesTheRestOfAnUpdateOn) {
  Ref<TStation> station = StationAt("s", 100, 100);
  Ref<TWorker> worker = NewWorker("main", true);
  worker->AddTask(Ref<IStation>(station.get()), false);
  worker->Update(0);
  ASSERT_EQ(worker->GetWorkerState(), IWorker::kWalking);
  ASSERT_TRUE(worker->Route());
  EXPECT_EQ(worker->Route()->Count(), 3);
  EXPECT_EQ(worker->SegmentDuration(), 500);
  EXPECT_EQ(worker->MoveAnimation(), "");  // no "move" child to show it
  worker->Update(250);
  EXPECT_EQ(Where(worker.get()), "50,0");
  worker->Update(350);
  EXPECT_EQ(Where(worker.get()), "100,0");
  EXPECT_EQ(worker->SegmentIndex(), 2);
  EXPECT_EQ(worker->SegmentElapsed(), 100);
  // The carried time places it on the next segment's next step.
  worker->Update(150);
  EXPECT_EQ(Where(worker.get()), "100,50");
  EXPECT_EQ(worker->GetZ(), 50);
  worker->Update(250);
  // Arrived: nobody to serve, so the station lets it go at once; the
  // player's figure stays where it is.
  EXPECT_EQ(Where(worker.get()), "100,100");
  EXPECT_EQ(worker->GetWorkerState(), IWorker::kIdle);
  EXPECT_EQ(worker->GetTasks()->Count(), 0);
  worker->Update(1000);
  EXPECT_EQ(Where(worker.get()), "100,100");
}

// An update longer than a segment ends it and carries all the rest: 1200
// ms on A -> B (500) leaves 700 for B -> C (500), which the next update
// ends whatever its own length.
TEST_F(WorkerTest, AnUpdateLongerThanASegmentLosesNoWalkingTime) {
  Ref<TStation> station = StationAt("s", 100, 100);
  Ref<TWorker> worker = NewWorker("main", true);
  worker->AddTask(Ref<IStation>(station.get()), false);
  worker->Update(0);
  worker->Update(1200);
  EXPECT_EQ(Where(worker.get()), "100,0");
  EXPECT_EQ(worker->SegmentElapsed(), 700);
  worker->Update(0);
  EXPECT_EQ(Where(worker.get()), "100,100");
  EXPECT_EQ(worker->GetWorkerState(), IWorker::kIdle);
}

TEST_F(WorkerTest, TheWalkShowsTheChildOfItsDirection) {
  Ref<TStation> station = StationAt("s", 100, 100);
  Ref<TWorker> worker =
      Place<TWorker>(R"(<widget type="Kalio_worker" name="main" visible="yes" show_queue="yes">
      <widgets><widget type="group_widget" name="move"><widgets>
        <widget type="rect_widget" name="left"/><widget type="rect_widget" name="right"/>
        <widget type="rect_widget" name="up"/><widget type="rect_widget" name="down"/></widgets></widget>
      <widget type="rect_widget" name="normal" visible="yes"/><widget type="group_widget" name="service"/>
      </widgets></widget>)");
  auto shown = [&] {
    std::string out;
    for (const Ref<IWidget>& child : worker->GetChild("move")->GetChildren()->Snapshot())
      if (child->IsVisible()) out += child->GetName();
    return out + (worker->GetChild("move")->IsVisible() ? " walking" : "") +
           (worker->GetChild("normal")->IsVisible() ? " standing" : "");
  };
  EXPECT_EQ(shown(), " standing");
  worker->AddTask(Ref<IStation>(station.get()), false);
  worker->Update(0);
  EXPECT_EQ(shown(), "right walking");
  worker->Update(600);
  EXPECT_EQ(shown(), "down walking");
  EXPECT_EQ(worker->MoveAnimation(), "down");
  worker->Update(500);
  EXPECT_EQ(shown(), "down standing");
}

TEST_F(WorkerTest, AWorkerGoingHomeTurnsBackFromWhereItIs) {
  // Hired, at home at A, standing at C: it walks home at once.
  Ref<TWorker> worker = Place<TWorker>(R"(<widget type="Kalio_worker" name="hired" visible="yes"
      anchor_left="100" anchor_top="100" posx="0" posy="0"/>)");
  ASSERT_EQ(worker->GetWorkerState(), IWorker::kWalking);
  worker->Update(300);
  ASSERT_EQ(Where(worker.get()), "100,40");
  Ref<TStation> station = StationAt("s", 100, 100);
  ASSERT_TRUE(worker->AddTask(Ref<IStation>(station.get()), false));
  // The new route starts where it stands, not at home.
  ASSERT_TRUE(worker->Route());
  Ref<ISpot> start = worker->Route()->GetSpot(Value(0));
  EXPECT_EQ(start->GetX(), 100);
  EXPECT_EQ(start->GetY(), 40);
  EXPECT_EQ(worker->GetWorkerState(), IWorker::kWalking);
  worker->Update(300);
  EXPECT_EQ(Where(worker.get()), "100,100");
  // It arrived and was let go (nobody waits): now it goes home.
  EXPECT_EQ(worker->GetTasks()->Count(), 0);
  EXPECT_EQ(worker->GetWorkerState(), IWorker::kWalking);
  WalkFor(worker.get(), 1000);
  EXPECT_EQ(Where(worker.get()), "0,0");
  EXPECT_EQ(worker->GetWorkerState(), IWorker::kIdle);
}

// Both finish a service at their station; the player's figure stays, a
// hired worker walks home (to A).
TEST_F(WorkerTest, TheMainWorkerStaysWhereItFinishedAndAHiredOneGoesHome) {
  for (bool main : {true, false}) {
    SCOPED_TRACE(main);
    const std::string name = main ? "main" : "hired";
    Ref<TStation> station = StationAt("s" + name, 100, 100, ServiceChildXml("dress"));
    station->AddClient(NewClient("ann", {"dress", "shoes"}), false);
    Ref<TWorker> worker = NewWorker(name, main);
    worker->AddTask(Ref<IStation>(station.get()), false);
    worker->Update(0);
    WalkFor(worker.get(), 1000);
    ASSERT_EQ(worker->GetWorkerState(), IWorker::kWorking);
    station->Update(6000);
    EXPECT_EQ(worker->GetTasks()->Count(), 0);
    EXPECT_EQ(worker->GetWorkerState(), main ? IWorker::kIdle : IWorker::kWalking);
    WalkFor(worker.get(), 1000);
    EXPECT_EQ(Where(worker.get()), main ? "100,100" : "0,0");
  }
}

// The worker works where it stands when there is no way (no salon): a
// station whose service has no container ends it at once, lets the worker
// go and the worker takes its next task on the next update, all inside
// the calls that brought it there.
TEST_F(WorkerTest, AServiceEndingAtOnceLetsTheWorkerGoOnToItsNextTask) {
  board_->salon.reset();
  Ref<TStation> first = StationAt("first", 100, 100);
  Ref<TStation> second = StationAt("second", 100, 100, ServiceChildXml("dress"));
  first->AddClient(NewClient("ann", {"hat", "shoes"}), false);
  second->AddClient(NewClient("bob", {"dress", "shoes"}), false);
  Ref<TWorker> worker = NewWorker("main", true);
  worker->AddTask(Ref<IStation>(first.get()), false);
  worker->AddTask(Ref<IStation>(second.get()), false);
  worker->Update(0);
  EXPECT_EQ(first->GetState(), IStation::kClientDone);
  EXPECT_EQ(worker->GetTasks()->Count(), 1);
  EXPECT_EQ(worker->GetWorkerState(), IWorker::kIdle);
  worker->Update(0);
  EXPECT_EQ(second->GetState(), IStation::kServing);
  EXPECT_EQ(worker->GetWorkerState(), IWorker::kWorking);
  EXPECT_EQ(second->GetWorker().get(), static_cast<IWorker*>(worker.get()));
}

TEST_F(WorkerTest, ATaskStationThatNoLongerNeedsTheWorkerIsDroppedOnArrival) {
  Ref<TStation> station = StationAt("s", 100, 100);
  station->AddClient(NewClient("ann", {"dress"}), false);
  Ref<TWorker> worker = NewWorker("main", true);
  worker->AddTask(Ref<IStation>(station.get()), false);
  worker->Update(0);
  // The player takes the client elsewhere meanwhile... and the station is
  // done with it.
  station->PopClient(false);
  station->AddClient(NewClient("bob", {"shoes"}), false);
  ASSERT_EQ(station->GetState(), IStation::kClientDone);
  WalkFor(worker.get(), 1000);
  EXPECT_EQ(worker->GetTasks()->Count(), 0);
  EXPECT_FALSE(station->GetWorker());
  EXPECT_EQ(worker->GetWorkerState(), IWorker::kIdle);
}

TEST_F(WorkerTest, ClearingTasksKeepsTheOneBeingWorkedAt) {
  struct Case {
    bool working;
    int left;
  };
  for (const Case& c : {Case{true, 1}, Case{false, 0}}) {
    SCOPED_TRACE(c.working);
    const std::string name = c.working ? "busy" : "walking";
    Ref<TWorker> worker = NewWorker(name, true);
    std::vector<Ref<TStation>> stations;
    for (int i = 0; i < 3; ++i) {
      stations.push_back(StationAt(name + std::to_string(i), 100, 100, ServiceChildXml("dress")));
      stations.back()->AddClient(NewClient("c", {"dress"}), false);
      worker->AddTask(Ref<IStation>(stations.back().get()), false);
    }
    worker->Update(0);
    if (c.working) WalkFor(worker.get(), 1000);
    ASSERT_EQ(worker->GetWorkerState(), c.working ? IWorker::kWorking : IWorker::kWalking);
    worker->ClearTasks();
    EXPECT_EQ(worker->GetTasks()->Count(), c.left);
    EXPECT_EQ(worker->GetWorkerState(), c.working ? IWorker::kWorking : IWorker::kIdle);
    EXPECT_EQ(Marker(name + "1"), "-");
    EXPECT_EQ(Marker(name + "0"), c.working ? "1/yes" : "-");
  }
}

TEST_F(WorkerTest, StartWorkShowsTheServicesAnimationAndHidesTheOthers) {
  Ref<TWorker> worker =
      Place<TWorker>(R"(<widget type="Kalio_worker" name="main" visible="yes" show_queue="yes">
      <widgets><widget type="group_widget" name="service"><widgets>
        <widget type="rect_widget" name="Sewing" visible="yes"/><widget type="rect_widget" name="brushing"
        visible="yes"/></widgets></widget></widgets></widget>)");
  Ref<IService> dress = board_->services->GetService(Value("dress"));
  dress->GetParams()->SetParam("worker_animation_name", Value("sewing"));
  worker->StartWork(dress);
  EXPECT_EQ(worker->GetWorkerState(), IWorker::kWorking);
  IWidget* animations = worker->GetChild("service").get();
  EXPECT_TRUE(animations->IsVisible());
  EXPECT_TRUE(animations->GetChild("Sewing")->IsVisible());
  EXPECT_FALSE(animations->GetChild("Sewing")->IsPaused());
  EXPECT_FALSE(animations->GetChild("brushing")->IsVisible());
  EXPECT_TRUE(animations->GetChild("brushing")->IsPaused());
  worker->SetIdle();
  EXPECT_FALSE(animations->IsVisible());
}

// A route finder that answers only the spot the worker stands on: the walk
// home arrives at once, away from home, and the arrival asks for the walk
// home again.
class TStandStillSalon : public TSalonDef {
 public:
  Ref<ISpotCollection> FindWorkerRoute(int x1, int y1, int, int) override {
    Ref<TSpotCollection> route = CreateWithParams<TSpotCollection>();
    Ref<TSpot> here = CreateWithParams<TSpot>();
    here->SetAll("here", x1, y1, 0);
    route->AddSpot(Ref<ISpot>(here.get()));
    ++asked;
    return route;
  }
  int asked = 0;
};

TEST_F(WorkerTest, TheWalkHomeThatEndsAtOnceDoesNotAskForItselfAgain) {
  Ref<TStandStillSalon> salon = CreateWithParams<TStandStillSalon>();
  board_->salon = salon;
  Ref<TWorker> worker = Place<TWorker>(R"(<widget type="Kalio_worker" name="hired" visible="yes"
      anchor_left="100" anchor_top="100" posx="0" posy="0"/>)");
  EXPECT_EQ(salon->asked, 1);
  EXPECT_EQ(worker->GetWorkerState(), IWorker::kIdle);
  EXPECT_EQ(Where(worker.get()), "100,100");
}

TEST_F(WorkerTest, PropertiesTheBoardSetsStayWithTheWorker) {
  Ref<TWorker> worker = NewWorker("main", true, 12, 34);
  EXPECT_EQ(worker->Home().x, 12);
  EXPECT_EQ(worker->Home().y, 34);
  EXPECT_EQ(worker->Speed(), TWorker::kDefaultSpeed);
  EXPECT_TRUE(worker->ShowsQueue());
  worker->SetPropertyValue("charity", Value(25));
  worker->SetPropertyValue("move_time_rate", Value(1.5));
  EXPECT_EQ(worker->GetPropertyValue("charity").AsInt(), 25);
  worker->AddTask(Ref<IStation>(StationAt("s", 100, 100).get()), false);
  worker->Update(0);
  EXPECT_EQ(worker->TimeRate(), 1.5);
  EXPECT_EQ(worker->GetServedStationType(), "");
}

}  // namespace
}  // namespace kalio
