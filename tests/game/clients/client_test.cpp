// The client widget on a test board: payment, services, patience and
// hearts, walking, depth and the animations it takes from the pool.
#include "game/clients/client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/clients/client_fixture.h"

namespace kalio {
namespace {

using client_testing::ClientBoardTest;
using client_testing::ServiceList;
using client_testing::TFakeStation;

// Fills the client's service list in the order given; the tests treat that order as the order of
// visits and each value as the listed cost, which `RecordServicePrice` later overwrites with the
// charged price.
void SetServices(IClient* client, const std::vector<std::pair<std::string, int>>& services) {
  for (const auto& [name, value] : services) client->GetServices()->SetParam(name, Value(value));
}

// Adds helpers on top of the client board fixture for reaching a client's hearts and its animation
// body, and for changing a client type before a client is built from it.
class ClientTest : public ClientBoardTest {
 protected:
  // The type's parameter changed before the client is made.
  void SetTypeParam(const std::string& type, const std::string& name, const Value& value) {
    // The type comes from the fixture's shared `types_`, so the change carries into every client
    // made later in the same test. `HeartDurationOfNormalAndVipClients` relies on this by
    // resetting the rate before each case.
    types_->GetClientType(Value(type))->GetParams()->SetParam(name, value);
  }
  // Hearts are children named "heart1" to "heart5" of the patience display; n counts from 1.
  IWidget* Heart(TClient* client, int n) {
    return client->GetPatienceWidget()->GetChild("heart" + std::to_string(n)).get();
  }
  int HeartState(TClient* client, int n) {
    // Passes -1 as the fallback of `AsInt`, so a missing state is never mistaken for 0. Across
    // these tests, 0 marks the current heart, 1 a whole heart and 2 a blinking one.
    return static_cast<int>(Heart(client, n)->GetPropertyValue("state").AsInt(-1));
  }
  // Mood animations taken from the pool, and the "glasses", are children of this body widget.
  IWidget* Body(TClient* client) { return client->GetChild("client_animation")->GetChild("body").get(); }
};

// ---- Paying and services ------------------------------------------------------------

TEST_F(ClientTest, PayBillsTheRecordedPricesAndTipsByHearts) {
  struct Case {
    bool vip;
    int tip;
  };
  // Both clients pay the same 160 with four hearts; the VIP's tip of 40 is twice the normal 20.
  for (const Case c : {Case{false, 20}, Case{true, 40}}) {
    SCOPED_TRACE(c.vip ? "VIP" : "normal");
    // Each case gets its own client name so the two clients never share one.
    Ref<TClient> client = NewClient("lady", c.vip, c.vip ? "vip" : "normal");
    // Listed at their costs; the stations record what they charged.
    SetServices(client.get(), {{"dress", 90}, {"shoes", 50}, {"cash", 0}});
    // Each record replaces the current service's value and moves to the next one. Dress goes from
    // 90 to 100 and shoes from 50 to 60, which leaves cash current.
    client->RecordServicePrice(100);
    client->RecordServicePrice(60);
    EXPECT_EQ(client->GetCurrentService(), "cash");
    // With false the bill sums up to and including the current service: 100 + 60 + 0 = 160, the
    // recorded prices rather than the listed 140.
    EXPECT_EQ(client->GetBilledSoFar(false), 160);
    // From the default two hearts, +2 gives four, the count the tips above are set for.
    client->ChangeMood(+2);
    ASSERT_EQ(client->GetHearts(), 4);
    // Pay bills the recorded prices, adds the tip and moves the client to the paid state.
    const TClientPayment payment = client->Pay();
    EXPECT_EQ(payment.bill, 160);
    EXPECT_EQ(payment.tip, c.tip);
    EXPECT_EQ(client->GetState(), IClient::kPaid);
  }
}

TEST_F(ClientTest, TheCurrentServiceAndTheBillSoFarFollowTheIndex) {
  Ref<TClient> client = NewClient();
  EXPECT_EQ(client->GetCurrentService(), "");
  // The first entry becomes current. With false only dress counts (100); with true the whole list
  // counts, 100 + 60 = 160.
  SetServices(client.get(), {{"dress", 100}, {"shoes", 60}, {"cash", 0}});
  EXPECT_EQ(client->GetCurrentService(), "dress");
  EXPECT_EQ(client->GetBilledSoFar(false), 100);
  EXPECT_EQ(client->GetBilledSoFar(true), 160);
  // Three records walk past dress, shoes and cash; the 120 replaces dress's 100 and the zeros
  // leave the rest at 0.
  client->RecordServicePrice(120);
  client->RecordServicePrice(0);
  client->RecordServicePrice(0);
  // Past the list: nothing is current, and recording changes nothing.
  EXPECT_EQ(client->GetCurrentService(), "");
  client->RecordServicePrice(999);
  EXPECT_EQ(ServiceList(client.get()), "dress=120 shoes=0 cash=0");
  // Only the recorded prices remain: 120 + 0 + 0.
  EXPECT_EQ(client->GetBilledSoFar(false), 120);
}

TEST_F(ClientTest, RemoveServicesKeepsWhatTheClientIsAboutToDo) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, int>> services;
    int done;  // services already performed
    bool deadlock;
    int removed;
    std::string left;
  };
  // In these cases the current service is kept, as is the one after a waiting seat, the additional
  // service paired with the current one, and cash. A deadlock drops the current service as well,
  // unless it has already been performed.
  const Case cases[] = {
      {"keeps the current service",
       {{"dress", 100}, {"shoes", 60}, {"hat", 40}, {"cash", 0}},
       0,
       false,
       2,
       "dress=100 cash=0"},
      {"on a waiting seat keeps the service after it",
       {{"wait0", 0}, {"dress", 100}, {"shoes", 60}, {"hat", 40}, {"cash", 0}},
       0,
       false,
       2,
       "wait0=0 dress=100 cash=0"},
      {"keeps the paired additional service",
       {{"dress", 100}, {"scarf", 30}, {"shoes", 60}, {"cash", 0}},
       0,
       false,
       1,
       "dress=100 scarf=30 cash=0"},
      {"a deadlock takes the current service too",
       {{"dress", 100}, {"shoes", 60}, {"hat", 40}, {"cash", 0}},
       0,
       true,
       3,
       "cash=0"},
      {"a deadlock after one service",
       {{"dress", 100}, {"shoes", 60}, {"hat", 40}, {"cash", 0}},
       1,
       true,
       2,
       "dress=100 cash=0"},
      {"nothing between the current one and cash",
       {{"shoes", 60}, {"cash", 0}},
       0,
       false,
       0,
       "shoes=60 cash=0"},
      {"only cash left, deadlock", {{"shoes", 60}, {"cash", 0}}, 1, true, 0, "shoes=60 cash=0"},
      {"cash is never removed, wherever it stands",
       {{"dress", 100}, {"cash", 0}, {"shoes", 60}, {"hat", 40}},
       0,
       true,
       2,
       "cash=0 hat=40"},
  };
  // Gives every case its own client name, "c0", "c1" and so on.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ref<TClient> client = NewClient("lady", false, "c" + std::to_string(n++));
    SetServices(client.get(), c.services);
    // Records each performed service at its own listed value, so prices stay unchanged and only
    // the index moves on.
    for (int i = 0; i < c.done; ++i)
      client->RecordServicePrice(client->GetServices()->ParamAt(i)->GetValue().ToInt());
    // `RemoveServices` returns how many entries it took out; the list left afterwards is compared
    // entry by entry.
    EXPECT_EQ(client->RemoveServices(c.deadlock), c.removed);
    EXPECT_EQ(ServiceList(client.get()), c.left);
  }
}

// ---- Patience ------------------------------------------------------------------------

TEST_F(ClientTest, PatienceRunsDownInExactSteps) {
  // 32 s a heart and updates of 125 ms: each update takes exactly 1/256 of
  // a heart, so a heart goes after 256 updates with nothing left over, and
  // the next update takes it (the overdraft comes off the next heart).
  SetTypeParam("lady", "patience_rate", Value(32));
  // Three hearts at the start instead of the default two.
  SetTypeParam("lady", "init_patience_value", Value(3));
  Ref<TClient> client = NewClient();
  Ref<TFakeStation> station = NewStation("wait");
  client->SetStation(station);
  // The heart duration is `patience_rate` times 1000 ms: 32 gives 32000.
  ASSERT_EQ(client->GetHeartDuration(), 32000);
  struct Step {
    int updates;  // in total
    int hearts;
    double fraction;
  };
  // Each step gives the total number of updates so far, the hearts left and the share of the
  // current heart left. At 256 updates the fraction is exactly 0 yet the heart is still counted;
  // update 257 drops it and takes its 125 ms from the next heart, which leaves 255/256.
  const Step steps[] = {{0, 3, 1.0},           {1, 3, 255.0 / 256}, {128, 3, 0.5},         {256, 3, 0.0},
                        {257, 2, 255.0 / 256}, {512, 2, 0.0},       {513, 1, 255.0 / 256}, {768, 1, 0.0}};
  int done = 0;
  for (const Step& s : steps) {
    // `done` carries over between steps, so the updates add up rather than restart.
    for (; done < s.updates; ++done) client->Update(125);
    SCOPED_TRACE(s.updates);
    EXPECT_EQ(client->GetHearts(), s.hearts);
    EXPECT_EQ(client->GetHeartFraction(), s.fraction);
    EXPECT_EQ(client->GetState(), IClient::kInSalon);
  }
  // The last heart goes: out of patience, and the station lets it go.
  client->Update(125);
  EXPECT_EQ(client->GetHearts(), 0);
  EXPECT_EQ(client->GetState(), IClient::kOutOfPatience);
  // The fake station records the names of the clients it releases; "c" is this client's name.
  EXPECT_EQ(station->released, std::vector<std::string>{"c"});
  EXPECT_FALSE(client->GetStation());
  EXPECT_FALSE(client->GetChild("client_animation")->IsVisible());
}

TEST_F(ClientTest, AVipsHeartsLastTwoThirdsAsLong) {
  // 0.66 x 32000 = 21120 ms a heart: with 125 ms updates the first heart
  // goes at update 169 (21125 ms), the second at 338 (42250 ms; 42240 is
  // two hearts).
  SetTypeParam("lady", "patience_rate", Value(32));
  SetTypeParam("lady", "init_patience_value", Value(3));
  Ref<TClient> client = NewClient("lady", true);
  client->SetStation(NewStation("wait"));
  ASSERT_EQ(client->GetHeartDuration(), 21120);
  struct Step {
    int updates;
    int hearts;
    double fraction;
  };
  // A fraction here is the hearts used so far minus the time spent over the duration. At 168
  // updates (21000 ms) the first heart still has 120 ms of 21120 left; at 169 (21125 ms) the
  // overdraft of 5 ms comes off the second heart.
  const Step steps[] = {{168, 3, 1 - 21000.0 / 21120},
                        {169, 2, 2 - 21125.0 / 21120},
                        {337, 2, 2 - 42125.0 / 21120},
                        {338, 1, 3 - 42250.0 / 21120}};
  int done = 0;
  for (const Step& s : steps) {
    for (; done < s.updates; ++done) client->Update(125);
    SCOPED_TRACE(s.updates);
    EXPECT_EQ(client->GetHearts(), s.hearts);
    // 21120 is not a power of two, so the fractions are compared with a tolerance.
    EXPECT_NEAR(client->GetHeartFraction(), s.fraction, 1e-9);
  }
}

TEST_F(ClientTest, HeartDurationOfNormalAndVipClients) {
  struct Case {
    double patienceRate;
    bool vip;
    int duration;
  };
  // 0.66 x 30000 = 19800; 0.66 x 1500 = 990; 0.66 x 2500 = 1650.
  const Case cases[] = {{30, false, 30000}, {30, true, 19800}, {1.5, true, 990}, {2.5, true, 1650}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    // Set on the shared type before each client, so every case reads its own rate.
    SetTypeParam("lady", "patience_rate", Value(c.patienceRate));
    Ref<TClient> client = NewClient("lady", c.vip, "c" + std::to_string(n++));
    EXPECT_EQ(client->GetHeartDuration(), c.duration);
    // At factor 1 a heart lasts exactly that long.
    client->SetStation(NewStation("wait"));
    // With the default two hearts, exactly one duration brings the first heart to 0 without
    // dropping it; one more millisecond does.
    client->Update(c.duration);
    EXPECT_EQ(client->GetHearts(), 2);
    client->Update(1);
    EXPECT_EQ(client->GetHearts(), 1);
  }
}

TEST_F(ClientTest, PatienceStandsStillUnlessSeatedInTheSalon) {
  struct Case {
    const char* name;
    bool seated;
    int state;
    bool paused;
    bool frozen;
    double rate;
    bool runs;
  };
  // Patience runs only when every condition holds: the client is seated, in the salon, neither
  // paused nor frozen, and on a station whose rate is above 0.
  const Case cases[] = {
      {"seated in the salon", true, IClient::kInSalon, false, false, 1.0, true},
      {"standing", false, IClient::kInSalon, false, false, 1.0, false},
      {"carried", true, IClient::kCarried, false, false, 1.0, false},
      {"walking to the cash desk", true, IClient::kToCash, false, false, 1.0, false},
      {"paused by the station", true, IClient::kInSalon, true, false, 1.0, false},
      {"frozen by a mini-game", true, IClient::kInSalon, false, true, 1.0, false},
      {"served (the station's rate is 0)", true, IClient::kInSalon, false, false, 0.0, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ref<TClient> client = NewClient("lady", false, "c" + std::to_string(n++));
    if (c.seated) client->SetStation(NewStation("wait", c.rate));
    client->SetState(c.state);
    client->SetPatiencePaused(c.paused);
    client->SetPatienceFrozen(c.frozen);
    // 3000 ms of the default 30000 ms heart takes 0.1 of a heart when patience runs.
    client->Update(3000);
    EXPECT_EQ(client->GetHeartFraction(), c.runs ? 0.9 : 1.0);
  }
}

TEST_F(ClientTest, TheStationsRateAndTheClientsFactorScaleTheLoss) {
  Ref<TClient> client = NewClient();
  client->SetStation(NewStation("wait", 0.5));
  client->SetPatienceFactor(0.5);
  client->Update(6000);  // 0.25 x 6000 / 30000
  EXPECT_DOUBLE_EQ(client->GetHeartFraction(), 0.95);
}

TEST_F(ClientTest, MoodChanges) {
  struct Case {
    const char* name;
    int hearts;
    double fraction;
    int delta;
    int newHearts;
    double newFraction;
  };
  // D = 50000: a heart won back has at least 10000 / 50000 = 0.2 of a
  // heart (10 s at factor 1); a loss leaves the fraction alone.
  const Case cases[] = {
      {"five hearts and one more: still five, and full", 5, 0.3, +1, 5, 1.0},
      {"a heart won back with little left", 2, 0.05, +1, 3, 0.2},
      {"a heart won back with much left", 2, 0.7, +1, 3, 0.7},
      {"a heart lost", 3, 0.05, -1, 2, 0.05},
      {"clamped at 0", 1, 0.5, -3, 0, 0.5},
      {"four at once up to 5", 2, 0.4, +4, 5, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Tests the patience value on its own, with no client, station or widgets involved.
    TPatience patience;
    patience.SetHeartDuration(50000);
    patience.SetHearts(c.hearts);
    patience.SetFraction(c.fraction);
    // `ChangeMood` returns the new hearts and fraction. At five hearts a gain refills the fraction
    // instead of adding a heart, and +4 from two hearts is capped at five.
    const TPatience::Change change = patience.ChangeMood(c.delta);
    EXPECT_EQ(change.hearts, c.newHearts);
    EXPECT_DOUBLE_EQ(change.fraction, c.newFraction);
  }
}

TEST_F(ClientTest, AHeartBlinksInItsLastFiveSecondsAndAWonBackHeartLastsTenSeconds) {
  SetTypeParam("lady", "patience_rate", Value(50));
  SetTypeParam("lady", "init_patience_value", Value(3));
  Ref<TClient> client = NewClient();
  client->SetStation(NewStation("wait"));
  ASSERT_EQ(client->GetHeartDuration(), 50000);
  // With three hearts, heart 3 is the current one and shows state 0.
  EXPECT_EQ(HeartState(client.get(), 3), 0);
  // 44999 ms of 50000 leaves 5001 ms, just outside the last five seconds.
  client->Update(44999);  // 5.001 s left
  EXPECT_EQ(HeartState(client.get(), 3), 0);
  client->Update(2);  // 4.999 s left: blinking
  EXPECT_EQ(HeartState(client.get(), 3), 2);
  // A combo wins a heart back: the new heart is the current one and has
  // 10 s; the blinking one is a whole heart again.
  client->ChangeMood(+1);
  EXPECT_EQ(client->GetHearts(), 4);
  EXPECT_DOUBLE_EQ(client->GetHeartFraction(), 0.2);
  EXPECT_EQ(HeartState(client.get(), 4), 0);
  EXPECT_EQ(HeartState(client.get(), 3), 1);
  // 4999 ms of the won-back heart's 10000 leaves 5001, so it is not blinking yet; 2 ms more leaves
  // 4999 and it blinks.
  client->Update(4999);
  EXPECT_EQ(HeartState(client.get(), 4), 0);
  client->Update(2);
  EXPECT_EQ(HeartState(client.get(), 4), 2);
  client->Update(4998);  // 9999 ms of the 10 s
  EXPECT_EQ(client->GetHearts(), 4);
  // The two further milliseconds bring the total to 10001 ms, past the 10000 ms heart, so a heart
  // is lost.
  client->Update(2);
  EXPECT_EQ(client->GetHearts(), 3);
}

TEST_F(ClientTest, AFullHeartStopsBlinking) {
  SetTypeParam("lady", "patience_rate", Value(50));
  Ref<TClient> client = NewClient();
  // From the default two hearts, +3 reaches the maximum of five.
  client->ChangeMood(+3);
  ASSERT_EQ(client->GetHearts(), 5);
  client->SetStation(NewStation("wait"));
  // 46000 ms of the 50000 ms heart leaves 4000 ms, inside the blinking window.
  client->Update(46000);
  ASSERT_EQ(HeartState(client.get(), 5), 2);
  // At five hearts, a gain only refills the current heart, which stops its blinking.
  client->ChangeMood(+1);
  EXPECT_EQ(client->GetHearts(), 5);
  EXPECT_EQ(client->GetHeartFraction(), 1.0);
  EXPECT_EQ(HeartState(client.get(), 5), 0);
}

TEST_F(ClientTest, TheHeartsDisplayShowsTheHearts) {
  for (const bool vip : {false, true}) {
    SCOPED_TRACE(vip ? "VIP" : "normal");
    Ref<TClient> client = NewClient("lady", vip, vip ? "vip" : "normal");
    IWidget* display = client->GetPatienceWidget();
    ASSERT_TRUE(display);
    EXPECT_EQ(display->GetName(), vip ? "patience_vip" : "patience");
    // The display sits at the same offset for both kinds of client; only its name differs.
    EXPECT_EQ(display->GetAnchorLeft(), 3);
    EXPECT_EQ(display->GetAnchorTop(), -20);
    for (int n = 1; n <= 5; ++n) {
      SCOPED_TRACE(n);
      // By default two hearts are shown. Heart 2 is the current one (state 0); every other heart,
      // hidden or not, reads 1.
      EXPECT_EQ(Heart(client.get(), n)->IsVisible(), n <= 2);
      EXPECT_EQ(HeartState(client.get(), n), n == 2 ? 0 : 1);
      EXPECT_TRUE(Heart(client.get(), n)->GetPropertyValue("enable_effects").AsBool());
    }
    // The badge sits on the hearts.
    Ref<IWidget> badge = client->GetChild("vip_badge");
    EXPECT_EQ(badge && badge->IsVisible(), vip);
    if (vip) {
      EXPECT_EQ(badge->GetAnchorLeft(), 3);
      EXPECT_EQ(badge->GetAnchorTop(), -20 - 16);
      // Taking VIP status away hides the badge.
      client->SetVip(false);
      EXPECT_FALSE(badge->IsVisible());
    }
  }
}

TEST_F(ClientTest, TheLastHeartRaisesTheAlert) {
  Ref<TClient> client = NewClient();
  client->GetChild("client_animation")->SetAnchorLeft(5);
  client->GetChild("client_animation")->SetAnchorTop(7);
  EXPECT_FALSE(client->GetChild("client_alert_widget"));
  // From the default two hearts, losing one leaves the last heart, which brings up the alert one
  // pixel left of and above the animation, at 4,6 rather than 5,7.
  client->ChangeMood(-1);
  Ref<IWidget> alert = client->GetChild("client_alert_widget");
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->GetAnchorLeft(), 4);
  EXPECT_EQ(alert->GetAnchorTop(), 6);
  EXPECT_TRUE(Heart(client.get(), 1)->IsVisible());
  EXPECT_FALSE(Heart(client.get(), 2)->IsVisible());
}

// ---- Walking ----------------------------------------------------------------------------

TEST(ClientMotion, DirectionsAndSegmentTimes) {
  // The larger absolute component picks the axis and its sign the side. A move of 0,0 counts as
  // "right".
  struct Dir {
    int dx, dy;
    const char* direction;
  };
  // Equal moves count as horizontal.
  const Dir dirs[] = {{3, 4, "down"},   {3, -4, "up"},    {-5, 4, "left"}, {5, 5, "right"},
                      {-5, -5, "left"}, {5, -5, "right"}, {0, 0, "right"}, {0, 1, "down"}};
  for (const Dir& d : dirs) EXPECT_EQ(TClient::Direction(d.dx, d.dy), d.direction) << d.dx << "," << d.dy;
  struct Time {
    int dx, dy, speed, ms;
  };
  // round(1000 * distance / max(speed, 1)), halves to even, at least 1.
  const Time times[] = {{30, 40, 100, 500}, {3, 4, 0, 5000}, {0, 0, 140, 1},  {1, 0, 2000, 1},
                        {3, 0, 2000, 2},    {5, 0, 2000, 2}, {7, 0, 2000, 4}, {100, 0, 140, 714}};
  // Worked through the rule: 50 px at 100 is 500 ms; at speed 0, 5 px over a speed of 1 is 5000; 5
  // px at 2000 is 2.5, which rounds to 2; 7 px is 3.5, which rounds to 4; 100 px at 140 is 714.28,
  // which gives 714.
  for (const Time& t : times)
    EXPECT_EQ(TClient::SegmentTime(t.dx, t.dy, t.speed), t.ms) << t.dx << "," << t.dy << " at " << t.speed;
}

class ClientWalkTest : public ClientTest {
 protected:
  // Places a new client by its anchor, the point the walks start from.
  Ref<TClient> Walker(int x, int y) {
    Ref<TClient> client = NewClient();
    client->SetAnchorLeft(x);
    client->SetAnchorTop(y);
    return client;
  }
  std::pair<int, int> Position(TClient* client) {
    // Truncates the anchors so positions compare as integer pairs.
    return {static_cast<int>(client->GetAnchorLeft()), static_cast<int>(client->GetAnchorTop())};
  }
};

TEST_F(ClientWalkTest, WalkingStraightGoesAcrossThenDown) {
  // A straight walk goes across first, then down: 40 px at speed 100 takes 400 ms, then 60 px
  // takes 600 ms.
  Ref<TClient> client = Walker(10, 20);
  client->Notify(IClient::kNotifyWalkStraight,
                 Params("\\speed=100\\endposx=50\\endposy=80\\tag=straight").get());
  EXPECT_EQ(client->GetSettleState(), IClient::kWalkingStraight);
  EXPECT_EQ(client->GetMoveAnimationName(), "right");
  EXPECT_EQ(client->GetSegmentTime(), 400);
  // The posture animation stays hidden while the client walks.
  EXPECT_FALSE(client->GetChild("client_animation")->IsVisible());
  client->Update(100);
  // 100 ms of 400 covers a quarter of the 40 px leg: from x 10 to 20.
  EXPECT_EQ(Position(client.get()), std::make_pair(20, 20));
  client->Update(300);
  EXPECT_EQ(Position(client.get()), std::make_pair(50, 20));
  EXPECT_EQ(client->GetMoveAnimationName(), "down");
  EXPECT_EQ(client->GetSegmentTime(), 600);
  client->Update(300);
  EXPECT_EQ(Position(client.get()), std::make_pair(50, 50));
  // The arrival with its tag comes only at the end of the last leg.
  EXPECT_TRUE(board_->arrivals.empty());
  client->Update(300);
  EXPECT_EQ(Position(client.get()), std::make_pair(50, 80));
  // The board logged two spots, "begin" and "middle", and one arrival carrying the walk's tag.
  EXPECT_EQ(board_->spots, (std::vector<std::string>{"begin", "middle"}));
  EXPECT_EQ(board_->arrivals, (std::vector<std::pair<std::string, std::string>>{{"c", "straight"}}));
  EXPECT_EQ(client->GetSettleState(), IClient::kStanding);
  EXPECT_EQ(client->GetMoveAnimationName(), "");
  EXPECT_TRUE(client->GetChild("client_animation")->IsVisible());
  // Both walking animations went back to the pool.
  EXPECT_EQ(std::count(board_->returned.begin(), board_->returned.end(), "\\type=ClientMove"), 2);
}

TEST_F(ClientWalkTest, WalkingStraightWithoutADistanceArrivesAtOnce) {
  Ref<TClient> client = Walker(10, 20);
  client->Notify(IClient::kNotifyWalkStraight, Params("\\tag=here").get());
  EXPECT_EQ(board_->arrivals, (std::vector<std::pair<std::string, std::string>>{{"c", "here"}}));
  EXPECT_EQ(client->GetSettleState(), IClient::kStanding);
}

TEST_F(ClientWalkTest, WalkingTheClientPathsPassesTheirSpots) {
  Ref<TClient> client = Walker(0, 0);
  client->Notify(IClient::kNotifyWalk, Params("\\speed=200\\endposx=100\\endposy=100\\tag=seat").get());
  // A route walk follows the salon's paths: 100 px across at speed 200 takes 500 ms, then 100 px
  // down.
  EXPECT_EQ(client->GetSettleState(), IClient::kWalkingRoute);
  EXPECT_EQ(client->GetSegmentTime(), 500);
  EXPECT_EQ(client->GetMoveAnimationName(), "right");
  client->Update(500);
  EXPECT_EQ(Position(client.get()), std::make_pair(100, 0));
  EXPECT_EQ(client->GetMoveAnimationName(), "down");
  client->Update(250);
  EXPECT_EQ(Position(client.get()), std::make_pair(100, 50));
  client->Update(250);
  EXPECT_EQ(Position(client.get()), std::make_pair(100, 100));
  // The spots passed on this route are "A" and "B".
  EXPECT_EQ(board_->spots, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(board_->arrivals, (std::vector<std::pair<std::string, std::string>>{{"c", "seat"}}));
}

TEST_F(ClientWalkTest, WithoutARouteTheClientArrivesAtOnce) {
  Ref<TClient> client = Walker(100, 100);
  // Start and end are the same point, so the client arrives at once.
  client->Notify(IClient::kNotifyWalk, Params("\\endposx=100\\endposy=100\\tag=there").get());
  EXPECT_EQ(board_->arrivals, (std::vector<std::pair<std::string, std::string>>{{"c", "there"}}));
  // Without a salon there are no paths, and the client arrives at once too.
  board_->salon = nullptr;
  client->Notify(IClient::kNotifyWalk, Params("\\endposx=0\\endposy=0\\tag=nopaths").get());
  EXPECT_EQ(board_->arrivals.back(), std::make_pair(std::string("c"), std::string("nopaths")));
}

TEST_F(ClientWalkTest, WaitingStandsStillForTheChooseTime) {
  Ref<TClient> client = Walker(0, 0);
  client->Notify(IClient::kNotifyWait, Params("\\choose_time=300\\tag=looked").get());
  EXPECT_EQ(client->GetSettleState(), IClient::kWaiting);
  EXPECT_EQ(client->GetMoveAnimationName(), "stay");
  // With the default two hearts, the "stay" animation taken from the pool carries patience class
  // "1".
  EXPECT_EQ(board_->taken.back(), "\\type=ClientMove\\client_type=lady\\direction=stay\\patience=1");
  // Nothing happens before the full 300 ms; the 300th millisecond brings the arrival.
  client->Update(299);
  EXPECT_TRUE(board_->arrivals.empty());
  client->Update(1);
  EXPECT_EQ(board_->arrivals, (std::vector<std::pair<std::string, std::string>>{{"c", "looked"}}));
  EXPECT_EQ(client->GetSettleState(), IClient::kStanding);
}

TEST_F(ClientWalkTest, StopDropsTheWalk) {
  Ref<TClient> client = Walker(0, 0);
  client->Notify(IClient::kNotifyWalkStraight, Params("\\speed=100\\endposx=100").get());
  // 500 ms at speed 100 covers 50 px; Stop leaves the client there and no arrival is reported.
  client->Update(500);
  client->Notify(IClient::kNotifyStop, nullptr);
  client->Update(5000);
  EXPECT_EQ(Position(client.get()), std::make_pair(50, 0));
  EXPECT_TRUE(board_->arrivals.empty());
  EXPECT_EQ(client->GetSettleState(), IClient::kStanding);
}

TEST_F(ClientWalkTest, TheBoardMaySendTheClientOnAtItsArrival) {
  Ref<TClient> client = Walker(0, 0);
  // The callback starts a second walk from inside the first arrival, so the client keeps walking
  // from 100,0 down to 100,100.
  board_->onArrival = [&](IClient* c) {
    if (board_->arrivals.size() == 1)
      c->Notify(IClient::kNotifyWalkStraight, Params("\\speed=100\\endposy=100\\tag=second").get());
  };
  client->Notify(IClient::kNotifyWalkStraight, Params("\\speed=100\\endposx=100\\tag=first").get());
  client->Update(1000);
  EXPECT_EQ(client->GetSettleState(), IClient::kWalkingStraight);
  client->Update(1000);
  EXPECT_EQ(Position(client.get()), std::make_pair(100, 100));
  EXPECT_EQ(board_->arrivals,
            (std::vector<std::pair<std::string, std::string>>{{"c", "first"}, {"c", "second"}}));
}

// ---- Depth, hit test, postures and icons -------------------------------------------------

TEST_F(ClientTest, DepthFollowsTheTopButACarriedClientIsOnTop) {
  Ref<TClient> client = NewClient();
  client->SetAnchorTop(123.5);
  // The depth is the anchor top rounded with halves to even: 123.5 gives 124 and 122.5 gives 122.
  EXPECT_EQ(client->GetZ(), 124);
  client->SetAnchorTop(122.5);
  EXPECT_EQ(client->GetZ(), 122);
  // While carried, the depth is the fixed carried depth, whatever the anchor top.
  client->SetState(IClient::kCarried);
  client->SetAnchorTop(200);
  EXPECT_EQ(client->GetZ(), TClient::kCarriedDepth);
  // Hovering over a station (in transit) it is drawn where it will sit.
  client->SetStation(NewStation("wait"));
  client->SetAnchorTop(200);
  EXPECT_EQ(client->GetZ(), 200);
}

TEST_F(ClientTest, HitTestOnTheContour) {
  Ref<TClient> client = NewClient();
  client->SetAnchorLeft(100);
  client->SetAnchorTop(50);
  // With the client at 100,50, the point 105,60 is on the contour and 111,60 is not.
  EXPECT_TRUE(client->HitTestClient({105, 60}, true));
  EXPECT_FALSE(client->HitTestClient({111, 60}, true));
  EXPECT_FALSE(client->HitTestClient({150, 50}, false));
}

TEST_F(ClientTest, ThePostureShowsOnlyInTheSalon) {
  Ref<TClient> client = NewClient();
  IWidget* posture = client->GetChild("client_animation").get();
  // Only states 0 and 1 show the posture; every other state hides it and pauses it.
  for (int state = 0; state <= 8; ++state) {
    client->SetState(state);
    EXPECT_EQ(posture->IsVisible(), state < 2) << state;
    EXPECT_EQ(posture->IsPaused(), state >= 2) << state;
  }
  // A highlighted client turns on the contour of its posture.
  client->SetHighlight(true);
  EXPECT_TRUE(posture->GetPropertyValue("showcontour").AsBool());
}

TEST_F(ClientTest, TheMoodAnimationFollowsStationAndHearts) {
  // Hearts map to classes: 0 to 2 give "1", 3 and 4 give "3", and 5 gives "5".
  EXPECT_EQ(TClient::PatienceClass(0), "1");
  EXPECT_EQ(TClient::PatienceClass(2), "1");
  EXPECT_EQ(TClient::PatienceClass(3), "3");
  EXPECT_EQ(TClient::PatienceClass(4), "3");
  EXPECT_EQ(TClient::PatienceClass(5), "5");
  Ref<TClient> client = NewClient();
  auto mood = [&] { return client->GetMoodAnimationName(); };
  auto glasses = [&] { return Body(client.get())->GetChild("glasses")->IsVisible(); };
  // Standing: the carried posture of its class.
  EXPECT_EQ(board_->taken.back(),
            "\\type=ClientStationMood\\client_type=lady\\client_animation_name=drag\\patience=1");
  EXPECT_EQ(mood(), "drag_1");
  EXPECT_TRUE(Body(client.get())->GetChild("drag_1"));
  // On a station the suffix follows the heart count (2 here, 4 after +2), while off a station it
  // follows the class (four hearts give "drag_3").
  client->SetStation(NewStation("wait"));
  EXPECT_EQ(board_->taken.back(),
            "\\type=ClientStationMood\\client_type=lady\\client_animation_name=sit\\patience=2");
  EXPECT_EQ(mood(), "sit_2");
  // The new mood animation replaces the old one on the body instead of being added beside it.
  EXPECT_FALSE(Body(client.get())->GetChild("drag_1"));
  EXPECT_FALSE(glasses());
  client->SetStation(NewStation("fitting"));
  EXPECT_EQ(mood(), "stand_2");
  // Only at the "fitting" station are the glasses shown.
  EXPECT_TRUE(glasses());
  client->ChangeMood(+2);
  EXPECT_EQ(mood(), "stand_4");
  client->SetStation(nullptr);
  EXPECT_EQ(mood(), "drag_3");
  EXPECT_FALSE(glasses());
  // Leaving the station clears the mood and returns the animation to the pool, which leaves only
  // the glasses on the body.
  client->LeaveStation();
  EXPECT_EQ(mood(), "");
  EXPECT_EQ(Body(client.get())->GetChildren()->WidgetCount(), 1);  // the glasses
  EXPECT_EQ(board_->returned.back(), "\\type=ClientStationMood");
}

TEST_F(ClientTest, IconKeys) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, int>> services;
    int kind;
    std::string params;
    std::string key;  // "" for no icon
  };
  // The rules these cases pin down: a following additional service adds "_primary"; a second
  // service right after adds "_withsecond"; a variant and combo type insert "2_2"; "_unavailable"
  // is appended for that kind; -1 means no variant.
  const Case cases[] = {
      {"the service with its additional one",
       {{"dress", 100}, {"scarf", 30}, {"cash", 0}},
       IClient::kIconService,
       "",
       "\\type=Icon\\icon_type=service\\name=dress_primary"},
      {"the service with its second one next",
       {{"dress", 100}, {"shoes", 60}, {"cash", 0}},
       IClient::kIconService,
       "",
       "\\type=Icon\\icon_type=service\\name=dress_withsecond"},
      {"the second one later on",
       {{"dress", 100}, {"hat", 40}, {"shoes", 60}, {"cash", 0}},
       IClient::kIconService,
       "",
       "\\type=Icon\\icon_type=service\\name=dress"},
      {"a variant",
       {{"dress", 100}, {"shoes", 60}, {"cash", 0}},
       IClient::kIconService,
       "\\client_Variant=2\\combo_type=2",
       "\\type=Icon\\icon_type=service\\name=dress2_2_withsecond"},
      {"no variant",
       {{"hat", 40}, {"cash", 0}},
       IClient::kIconService,
       "\\client_Variant=-1",
       "\\type=Icon\\icon_type=service\\name=hat"},
      {"unavailable",
       {{"dress", 100}, {"scarf", 30}, {"shoes", 60}, {"cash", 0}},
       IClient::kIconUnavailable,
       "",
       "\\type=Icon\\icon_type=service\\name=dress_primary_unavailable"},
      {"the station",
       {{"shoes", 60}, {"cash", 0}},
       IClient::kIconStation,
       "",
       "\\type=Icon\\icon_type=station\\name=shoes"},
      {"happy", {}, IClient::kIconHappy, "", "\\type=Icon\\icon_type=happy"},
      {"angry", {}, IClient::kIconAngry, "", "\\type=Icon\\icon_type=angry"},
      {"sad", {}, IClient::kIconSad, "", "\\type=Icon\\icon_type=sad"},
      {"none", {}, IClient::kIconNone, "", ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ref<TClient> client = NewClient("lady", false, "c" + std::to_string(n++));
    SetServices(client.get(), c.services);
    // Clears the log so that only this icon's take is compared.
    board_->taken.clear();
    // Empty params are passed as null, as a call without extra parameters would be.
    client->ShowIcon(c.kind, c.params.empty() ? nullptr : Params(c.params).get());
    EXPECT_EQ(board_->taken.empty() ? "" : board_->taken.back(), c.key);
    // An icon widget exists exactly when a key was taken from the pool.
    EXPECT_EQ(client->GetIconWidget() != nullptr, !c.key.empty());
  }
}

TEST_F(ClientTest, AnIconReplacesTheLastOneAndSitsWhereTheTypeSays) {
  // The type's `icon_left` sets where the icon sits on the client.
  types_->GetClientType(Value("lady"))->GetParams()->SetParam("icon_left", Value(12));
  Ref<TClient> client = NewClient();
  // The hidden-object icon takes its name from this property.
  client->SetPropertyValue("hidden_object", Value("ring"));
  client->ShowIcon(IClient::kIconHiddenObject, nullptr);
  EXPECT_EQ(board_->taken.back(), "\\type=Icon\\icon_type=hidden_object\\name=ring");
  IWidget* icon = client->GetIconWidget();
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->GetAnchorLeft(), 12);
  EXPECT_EQ(icon->GetAnchorTop(), 0);
  // A new icon returns the old one to the pool and takes its place as a child.
  client->ShowIcon(IClient::kIconHappy, nullptr);
  EXPECT_EQ(board_->returned.back(), "\\type=Icon");
  EXPECT_FALSE(client->GetChild("hidden_object"));
  EXPECT_TRUE(client->GetChild("happy"));
  // Clearing removes the icon and also hides the patience display.
  client->ClearIndicators();
  EXPECT_FALSE(client->GetIconWidget());
  EXPECT_FALSE(client->GetChild("happy"));
  EXPECT_FALSE(client->GetPatienceWidget()->IsVisible());
  // Without services the board shows no icons at all.
  board_->services = nullptr;
  client->ShowIcon(IClient::kIconHappy, nullptr);
  EXPECT_FALSE(client->GetIconWidget());
}

TEST_F(ClientTest, LeavingTheTreeForgetsWalkAndStation) {
  Ref<TClient> client = NewClient();
  client->SetStation(NewStation("wait"));
  client->Notify(IClient::kNotifyWalkStraight, Params("\\speed=100\\endposx=100").get());
  ASSERT_EQ(client->GetMoveAnimationName(), "right");
  // Leaving the widget tree releases the station and returns the walking animation to the pool.
  board_->GetChildren()->RemoveWidget(client.get());
  EXPECT_FALSE(client->GetStation());
  EXPECT_EQ(client->GetMoveAnimationName(), "");
  EXPECT_EQ(board_->returned.back(), "\\type=ClientMove");
}

TEST_F(ClientTest, AttachedToAStationItSitsThere) {
  Ref<TClient> client = NewClient();
  Ref<TFakeStation> station = NewStation("wait");
  // Becoming a child of a station is enough to set it as the client's station and seat it, giving
  // "sit_2" with two hearts.
  station->AddWidget(client);
  EXPECT_EQ(client->GetStation().get(), static_cast<IStation*>(station.get()));
  EXPECT_EQ(client->GetMoodAnimationName(), "sit_2");
  // Detaches the client again before the test ends.
  station->GetChildren()->RemoveWidget(client.get());
}

}  // namespace
}  // namespace kalio
