// The client manager on the test board: a day's arrivals on a fake clock,
// the number of clients, types and VIPs, the services within the budget and
// their order, and the same clients from the same seed.
#include "game/clients/client_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/log_capture.h"
#include "game/clients/client_fixture.h"
#include "platform/os.h"

namespace kalio {
namespace {

using client_testing::ClientBoardTest;
using client_testing::ServiceList;
using testing_support::LogCapture;

// A "client_appearance" element: parameters, available services and client
// weights, each as "name=value" pairs.
std::string Appearance(const std::vector<std::pair<std::string, std::string>>& params,
                       const std::vector<std::pair<std::string, std::string>>& services,
                       const std::vector<std::pair<std::string, std::string>>& clients) {
  auto list = [](const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string out;
    for (const auto& [name, value] : pairs)
      out += R"(<param name=")" + name + R"(" value=")" + value + R"("/>)";
    return out;
  };
  return "<client_appearance><properties>" + list(params) + "</properties><available_services>" +
         list(services) + "</available_services><clients_probability>" + list(clients) +
         "</clients_probability></client_appearance>";
}

class ClientManagerTest : public ClientBoardTest {
 protected:
  Ref<TClientManager> Manager(const std::string& appearance, int freeSeats = 3) {
    Ref<TClientManager> manager(dynamic_cast<TClientManager*>(NewClientManager().get()));
    manager->Init(board_.get(), client_testing::Xml(appearance).get(), freeSeats);
    return manager;
  }
  void SetLevel(int expertMoney) {
    Ref<TKalioLevelDef> level = CreateWithParams<TKalioLevelDef>();
    level->GetParams()->SetParam("expert_money", Value(expertMoney));
    board_->level = level;
  }
  // Lines of FillServices in the log.
  static std::vector<std::string> Traces(const LogCapture& log) {
    std::vector<std::string> lines;
    for (const std::string& m : log.messages)
      if (m.find("TClientManager.FillServices") != std::string::npos) lines.push_back(m);
    return lines;
  }
};

TEST_F(ClientManagerTest, ADayOnAFakeClock) {
  // Three one-seat waiting places; clients come in at once and sit down
  // at once; one that finds no seat is turned away. Each seated client
  // stays as long as the list says. Updates of 1000 ms, as the board's:
  // free seats counted, the manager advanced, then asked.
  Ref<TClientManager> manager = Manager(Appearance(
      {{"rate_empty", "10000"}, {"rate_normal", "8000"}, {"rate_full", "12000"}, {"max_clients", "50"}}, {},
      {{"lady", "1"}}));
  const int stays[] = {50000, 60000, 60000, 0, 0, 10000, 20000, 5000, 5000, 5000};
  std::vector<int> leaving;  // when the seated clients get up
  std::vector<std::string> arrivals;
  for (int now = 1000; now <= 100000; now += 1000) {
    std::erase_if(leaving, [now](int at) { return at <= now; });
    const int free = 3 - static_cast<int>(leaving.size());
    manager->Advance(1000);
    if (!manager->IsClientDue(free)) continue;
    const int n = manager->ClientsCreated();
    Ref<IClient> client = manager->NextClient(false);
    ASSERT_TRUE(client);
    if (free == 0) {
      arrivals.push_back(std::to_string(now) + " turned away");
      continue;
    }
    manager->FillServices(client.get());
    leaving.push_back(now + stays[n]);
    arrivals.push_back(std::to_string(now));
  }
  // The clock starts at 8000, 0.8 of "rate_empty".
  //  3000  past 10000 (empty pace): client 1, seated until 53000.
  // 14000  one of the three first seats taken: still the empty pace, 11 s
  //        later (the clock must pass the interval): client 2, until 74000.
  // 25000  client 3, until 85000. No seat left.
  // 38000  full pace, past 12000: client 4 finds no seat.
  // 51000  client 5, the same.
  // 53000  client 1 leaves: normal pace. Coming from the full pace, the
  //        2000 waited are not above 8000 - 3000 and stay as they are.
  // 60000  past 8000: client 6, until 70000. Full again.
  // 70000  client 6 leaves: from the full pace, 10000 waited become
  //        10000 x 3000 div 12000 + 8000 - 3000 = 7500.
  // 71000  8500, past 8000: client 7, until 91000. Full again.
  // 74000  client 2 leaves: normal pace, 3000 waited stay.
  // 80000  client 8, until 85000. Full again.
  // 85000  clients 3 and 8 leave: normal pace (two free), 5000 stay.
  // 89000  client 9, until 94000.
  // 91000  client 7 leaves: still the normal pace.
  // 94000  client 9 leaves, all three seats free: the empty pace, the 5000
  //        waited counting as they did against the normal interval:
  //        max(0, 10000 - (8000 - 5000)) = 7000.
  // 98000  11000, past 10000: client 10.
  EXPECT_EQ(arrivals,
            (std::vector<std::string>{"3000", "14000", "25000", "38000 turned away", "51000 turned away",
                                      "60000", "71000", "80000", "89000", "98000"}));
  EXPECT_EQ(manager->ClientsCreated(), 10);
  EXPECT_EQ(manager->ClientsServed(), 8);
}

TEST_F(ClientManagerTest, MaximumClients) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> params;
    int expertMoney;  // -1: no level definition
    int maximum;
  };
  const Case cases[] = {
      // (0.9 x 1000, rounded) x 2 div (40 + 60)
      {"from the expert money and the budgets", {{"budget_min", "40"}, {"budget_max", "60"}}, 1000, 18},
      {"the upper budget defaults to the lower", {{"budget_min", "40"}}, 1000, 22},
      // 0.9 x 1005 = 904.5 rounds to the even 904; 1808 div 100.
      {"halves round to even", {{"budget_min", "40"}, {"budget_max", "60"}}, 1005, 18},
      {"no budgets divide by 1", {}, 1000, 1800},
      {"given", {{"max_clients", "7"}, {"budget_min", "40"}}, 1000, 7},
      {"no level", {{"budget_min", "40"}}, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.expertMoney >= 0)
      SetLevel(c.expertMoney);
    else
      board_->level = nullptr;
    EXPECT_EQ(Manager(Appearance(c.params, {}, {}))->MaximumClients(), c.maximum);
  }
}

TEST_F(ClientManagerTest, AfterTheMaximumTheIntervalGrows) {
  // Two clients to serve, "rate_full" 6000: after them 9000 ms, then
  // 11000, 13000.
  Ref<TClientManager> manager = Manager(
      Appearance({{"max_clients", "2"}, {"rate_full", "6000"}, {"rate_empty", "1000"}}, {}, {{"lady", "1"}}));
  std::vector<int> waits;
  for (int i = 0; i < 5; ++i) {
    int waited = 0;
    while (!manager->IsClientDue(3)) {
      manager->Advance(1000);
      waited += 1000;
    }
    Ref<IClient> client = manager->NextClient(false);
    manager->FillServices(client.get());
    waits.push_back(waited);
  }
  // The first: 200 ms of 1000 left, so after the first second.
  EXPECT_EQ(waits, (std::vector<int>{1000, 2000, 10000, 12000, 14000}));
}

TEST_F(ClientManagerTest, TypesAndVips) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> params;
    std::vector<std::pair<std::string, std::string>> clients;
    bool force;
    std::string made;  // type + "*" for a VIP, per client
  };
  const Case cases[] = {
      {"scripted types, the rest drawn",
       {{"client0", "man"}, {"client2", "man"}},
       {{"lady", "1"}},
       false,
       "man lady man lady"},
      {"a scripted type that does not exist is drawn",
       {{"client1", "baron"}},
       {{"lady", "1"}},
       false,
       "lady lady lady lady"},
      {"\",1,\" makes the first client a VIP",
       {{"vip_list", ",1,"}},
       {{"lady", "1"}},
       false,
       "lady* lady lady lady"},
      {"numbers between commas", {{"vip_list", ",2,4,"}}, {{"lady", "1"}}, false, "lady lady* lady lady*"},
      {"without the commas no number matches",
       {{"vip_list", "1"}},
       {{"lady", "1"}},
       false,
       "lady lady lady lady"},
      {"forced", {}, {{"lady", "1"}}, true, "lady* lady* lady* lady*"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ref<TClientManager> manager = Manager(Appearance(c.params, {}, c.clients));
    std::string made;
    for (int i = 0; i < 4; ++i) {
      Ref<IClient> client = manager->NextClient(c.force);
      ASSERT_TRUE(client);
      made += (i ? " " : "") + client->GetClientType()->GetName() + (client->IsVip() ? "*" : "");
      EXPECT_EQ(client->GetName(), std::to_string(i));
      EXPECT_EQ(client->GetState(), IClient::kInSalon);
    }
    EXPECT_EQ(made, c.made);
    EXPECT_EQ(manager->ClientsCreated(), 4);
  }
}

TEST_F(ClientManagerTest, AVipClientTakesItsTypesShorterHearts) {
  Ref<TClientManager> manager = Manager(Appearance({{"vip_list", ",1,"}}, {}, {{"lady", "1"}}));
  Ref<IClient> vip = manager->NextClient(false);
  Ref<IClient> normal = manager->NextClient(false);
  EXPECT_EQ(dynamic_cast<TClient*>(vip.get())->GetHeartDuration(), 19800);
  EXPECT_EQ(dynamic_cast<TClient*>(normal.get())->GetHeartDuration(), 30000);
  EXPECT_EQ(vip->GetOwner(), nullptr);  // made, not yet added
}

TEST_F(ClientManagerTest, NoWeightsNoClient) {
  LogCapture log;
  Ref<TClientManager> manager = Manager(Appearance({{"client1", "man"}}, {}, {{"lady", "0"}, {"man", "0"}}));
  EXPECT_FALSE(manager->NextClient(false));
  EXPECT_FALSE(manager->NextClient(false));
  EXPECT_EQ(manager->ClientsCreated(), 0);
  EXPECT_EQ(log.messages,
            std::vector<std::string>{"[WARNING] TClientManager.NextClient: Err = the client weights "
                                     "(\"clients_probability\") add up to 0; no client is drawn"});
  // A scripted client still comes: "client1" would be the second.
  Ref<TClientManager> scripted = Manager(Appearance({{"client0", "man"}}, {}, {}));
  Ref<IClient> man = scripted->NextClient(false);
  ASSERT_TRUE(man);
  EXPECT_EQ(man->GetClientType()->GetName(), "man");
}

TEST_F(ClientManagerTest, TheTypesOfTheDay) {
  Manager(Appearance({{"today_lady", "\\tip=9\\speed=100"}}, {}, {{"lady", "1"}}));
  Ref<IParamCollection> lady = types_->GetClientType(Value("lady"))->GetParams();
  EXPECT_EQ(lady->Get("tip").AsString(), "9");
  EXPECT_EQ(lady->Get("speed").AsString(), "100");
  EXPECT_TRUE(types_->GetClientType(Value("man"))->GetParams()->Get("speed").IsUnassigned());
}

TEST_F(ClientManagerTest, DayPreferencesMultiplyTheWeights) {
  Ref<TClientManager> manager = Manager(
      Appearance({{"day_preferences", "\\dress=2\\shoes=x\\hat=3"}}, {{"dress", "50"}, {"shoes", "40"}}, {}));
  Ref<IParamCollection> available = manager->GetAvailableServices();
  EXPECT_DOUBLE_EQ(available->Get("dress").AsDouble(), 100);
  EXPECT_DOUBLE_EQ(available->Get("shoes").AsDouble(), 40);
  EXPECT_FALSE(available->Has("hat"));
  // A day variant brings its own preferences, applied over the weights
  // as they are.
  Ref<TParamsPropertyObject> custom = CreateWithParams<TParamsPropertyObject>();
  custom->GetParams()->SetParam("day_preferences", Value("\\shoes=0.5"));
  custom->GetParams()->SetParam("rate_normal", Value(4000));
  manager->ApplyUserCustom(custom.get());
  EXPECT_DOUBLE_EQ(available->Get("dress").AsDouble(), 100);
  EXPECT_DOUBLE_EQ(available->Get("shoes").AsDouble(), 20);
  EXPECT_EQ(manager->GetParams()->Get("rate_normal").AsInt(), 4000);
}

TEST_F(ClientManagerTest, Services) {
  // The lady asks for every service at 100% of its weight: a weight of 100
  // is sure, 0 never.
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> params;
    std::vector<std::pair<std::string, std::string>> available;
    std::string services;
    int passes;
  };
  const Case cases[] = {
      {"scripted, unknown names skipped, ordered by station",
       {{"service_names0", "shoes;nothing;dress;cash"}, {"budget_max", "1000"}},
       {},
       "dress=100 shoes=60 cash=0",
       0},
      {"a budget not met in 10 passes keeps what was drawn",
       {{"budget_min", "1000"}, {"budget_max", "2000"}},
       {{"dress", "100"}, {"shoes", "0"}, {"hat", "0"}},
       "dress=100 cash=0",
       10},
      {"enough services and money after one pass",
       {{"budget_min", "100"}, {"budget_max", "500"}},
       {{"dress", "100"}, {"shoes", "100"}, {"hat", "0"}},
       "dress=100 shoes=60 cash=0",
       1},
      {"every available service taken",
       {{"budget_min", "1000"}, {"budget_max", "2000"}},
       {{"hat", "100"}, {"dress", "100"}},
       "dress=100 hat=40 cash=0",
       2},
      {"an additional service comes with its primary one",
       {{"budget_max", "500"}},
       {{"dress", "100"}, {"scarf", "100"}},
       "dress=100 scarf=30 cash=0",
       1},
      {"never alone",
       {{"budget_max", "500"}, {"min_services", "1"}},
       {{"scarf", "100"}, {"hat", "100"}},
       "hat=40 cash=0",
       1},
      // Over budget: whichever of the pair is looked at, the additional
      // service goes first.
      {"trimmed to the budget, the pair's additional one first",
       {{"budget_max", "100"}},
       {{"dress", "100"}, {"scarf", "100"}},
       "dress=100 cash=0",
       1},
      {"budgets left at their defaults strip every service",
       {},
       {{"dress", "100"}, {"shoes", "100"}},
       "cash=0",
       1},
      {"a budget below 0 stops with nothing left",
       {{"budget_max", "-1"}},
       {{"dress", "100"}, {"shoes", "100"}},
       "cash=0",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    Ref<TClientManager> manager = Manager(Appearance(c.params, c.available, {{"lady", "1"}}));
    Ref<IClient> client = manager->NextClient(false);
    ASSERT_TRUE(client);
    manager->FillServices(client.get());
    EXPECT_EQ(ServiceList(client.get()), c.services);
    const std::vector<std::string> traces = Traces(log);
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_NE(traces[0].find(";WhileTries=" + std::to_string(c.passes) + ";"), std::string::npos)
        << traces[0];
  }
}

TEST_F(ClientManagerTest, AnOddClientVisitsTheStationsTheOtherWayRound) {
  Ref<TClientManager> manager = Manager(Appearance({{"client0", "man"},
                                                    {"client1", "lady"},
                                                    {"service_names0", "wait0;dress;shoes"},
                                                    {"service_names1", "wait0;dress;shoes"}},
                                                   {}, {}));
  Ref<IClient> man = manager->NextClient(false);
  Ref<IClient> lady = manager->NextClient(false);
  manager->FillServices(man.get());
  manager->FillServices(lady.get());
  EXPECT_EQ(ServiceList(man.get()), "dress=100 shoes=60 wait0=0 cash=0");
  EXPECT_EQ(ServiceList(lady.get()), "wait0=0 dress=100 shoes=60 cash=0");
  Ref<IParamCollection> counts = manager->GetServiceCounts();
  for (const char* service : {"wait0", "dress", "shoes", "cash"})
    EXPECT_EQ(counts->Get(service).AsInt(), 2) << service;
}

TEST_F(ClientManagerTest, TheTraceLine) {
  LogCapture log;
  Ref<TClientManager> manager =
      Manager(Appearance({{"service_names0", "hat"}, {"rate_empty", "10000"}}, {}, {{"lady", "1"}}), 4);
  Ref<IClient> client = manager->NextClient(false);
  manager->Advance(1500);
  board_->SetCounter(4, 12345);
  manager->FillServices(client.get());
  EXPECT_EQ(Traces(log), std::vector<std::string>{" TClientManager.FillServices: 1;time=12.3;WhileTries=0;"
                                                  "LastFreeStation=4;TimeLastClient=1500;ClientType=lady"});
}

TEST_F(ClientManagerTest, NoTypeNoServices) {
  Ref<TClientManager> manager = Manager(Appearance({}, {{"dress", "100"}}, {{"lady", "1"}}));
  Ref<TClient> stranger = CreateWithParams<TClient>();
  manager->FillServices(stranger.get());
  EXPECT_EQ(stranger->GetServices()->Count(), 0);
  EXPECT_EQ(manager->ClientsServed(), 0);
}

// Everything a client list holds: type, VIP, services and their prices.
std::string Describe(const std::vector<Ref<IClient>>& clients) {
  std::string out;
  for (const Ref<IClient>& c : clients)
    out += c->GetClientType()->GetName() + (c->IsVip() ? "*" : "") + " [" + ServiceList(c.get()) + "]\n";
  return out;
}

TEST_F(ClientManagerTest, TheSameSeedMakesTheSameClients) {
  const std::string appearance =
      Appearance({{"budget_min", "100"}, {"budget_max", "180"}, {"vip_list", ",3,"}},
                 {{"dress", "60"}, {"scarf", "50"}, {"shoes", "45"}, {"hat", "70"}, {"wait0", "30"}},
                 {{"lady", "3"}, {"man", "2"}});
  auto run = [&](uint32_t seed) {
    os::SeedRandom(seed);
    Ref<TClientManager> manager = Manager(appearance);
    std::vector<Ref<IClient>> clients;
    for (int i = 0; i < 12; ++i) {
      Ref<IClient> client = manager->NextClient(false);
      manager->FillServices(client.get());
      clients.push_back(client);
    }
    return Describe(clients);
  };
  const std::string first = run(20240601);
  EXPECT_EQ(run(20240601), first);
  // The draws do depend on the seed.
  EXPECT_NE(run(7), first);
}

}  // namespace
}  // namespace kalio
