// The manager's random choices fed with scripted numbers.
#include "game/clients/client_draws.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kalio {
namespace {

// Hands out the numbers in order and counts the draws; the range asked for
// is checked.
struct Script {
  explicit Script(std::vector<int> scripted = {}) : numbers(std::move(scripted)) {}
  std::vector<int> numbers;
  size_t next = 0;
  std::vector<int> ranges;
  TDraw Draw() {
    return [this](int range) {
      ranges.push_back(range);
      EXPECT_LT(next, numbers.size()) << "more draws than scripted";
      const int n = next < numbers.size() ? numbers[next] : 0;
      ++next;
      EXPECT_GE(n, 0);
      EXPECT_LT(n, range);
      return n;
    };
  }
};

TEST(PickClientType, TheDrawWalksTheWeightsFromTheLast) {
  const std::vector<TWeightedName> weights = {{"a", 10}, {"b", 20}, {"c", 30}};
  const std::pair<int, const char*> cases[] = {{0, "c"},  {29, "c"}, {30, "b"},
                                               {49, "b"}, {50, "a"}, {59, "a"}};
  for (const auto& [r, name] : cases) {
    Script script({r});
    EXPECT_EQ(PickClientType(weights, 60, {0, 0, "", nullptr}, script.Draw()), name) << r;
    EXPECT_EQ(script.ranges, std::vector<int>{60});
  }
}

TEST(PickClientType, StreaksAndShares) {
  // "man" takes r below 50, "lady" the rest.
  const std::vector<TWeightedName> weights = {{"lady", 50}, {"man", 50}};
  struct Case {
    const char* name;
    int created;
    int streak;
    const char* last;
    std::map<std::string, int> today;
    std::vector<int> draws;
    const char* chosen;
  };
  const Case cases[] = {
      {"a second lady in a row is fine", 1, 1, "lady", {{"lady", 1}}, {60}, "lady"},
      {"a third lady in a row is drawn again", 2, 2, "lady", {{"lady", 2}}, {60, 10}, "man"},
      {"when the attempts run out the last pick stands", 2, 2, "lady", {{"lady", 2}}, {60, 70}, "lady"},
      {"a long streak has as many attempts", 3, 3, "lady", {{"lady", 3}}, {60, 60, 10}, "man"},
      // From the sixth client on: (3 + 1) / 6 > 1.2 x 50 / 100, redrawn;
      // (2 + 1) / 6 is below it. One attempt more than the streak.
      {"a type past its share is drawn again", 5, 1, "man", {{"lady", 3}, {"man", 2}}, {60, 10}, "man"},
      {"past its share twice: the last pick stands",
       5,
       1,
       "man",
       {{"lady", 3}, {"man", 2}},
       {60, 70},
       "lady"},
      // (5 + 1) / 10 is exactly 1.2 x 50 / 100.
      {"a share exactly at the cap passes", 9, 1, "man", {{"lady", 5}, {"man", 4}}, {60}, "lady"},
      {"a share past the cap", 9, 1, "man", {{"lady", 6}, {"man", 3}}, {60, 10}, "man"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Script script(c.draws);
    const TTypePickHistory history{c.created, c.streak, c.last, [&c](const std::string& type) {
                                     auto it = c.today.find(type);
                                     return it == c.today.end() ? 0 : it->second;
                                   }};
    EXPECT_EQ(PickClientType(weights, 100, history, script.Draw()), c.chosen);
    EXPECT_EQ(script.next, c.draws.size());
  }
}

TEST(PickClientType, NothingToDrawFrom) {
  Script script;
  EXPECT_EQ(PickClientType({}, 0, {}, script.Draw()), "");
  EXPECT_EQ(PickClientType({{"lady", 0}, {"man", -2}}, -2, {}, script.Draw()), "");
  EXPECT_EQ(script.next, 0u);
}

// dress and scarf at the fitting room (layer 1), shoes and hat at their own
// stations (layer 2 both), wait0 at the waiting seat (0), cash at the desk
// (9); "mystery" has no station.
std::optional<TStationLayer> StationOf(const std::string& service) {
  static const std::map<std::string, TStationLayer> stations = {
      {"dress", {"fitting", 1}}, {"scarf", {"fitting", 1}}, {"shoes", {"shoes", 2}},
      {"hat", {"hats", 2}},      {"wait0", {"wait", 0}},    {"cash", {"cash", 9}}};
  auto it = stations.find(service);
  if (it == stations.end()) return std::nullopt;
  return it->second;
}

std::string Names(const std::vector<TPricedService>& services) {
  std::string out;
  for (const TPricedService& s : services)
    out += (out.empty() ? "" : " ") + s.name + "=" + std::to_string(s.value);
  return out;
}

TEST(OrderByStationLayer, StationsByLayerServicesInTheirOrder) {
  struct Case {
    const char* name;
    std::vector<std::string> services;
    bool odd;
    std::vector<int> draws;
    std::string ordered;
  };
  const Case cases[] = {
      {"ascending layers", {"shoes", "dress", "wait0"}, false, {}, "wait0=2 dress=1 shoes=0"},
      {"a station's services together, in their order",
       {"dress", "shoes", "scarf"},
       false,
       {},
       "dress=0 scarf=2 shoes=1"},
      {"unknown stations dropped", {"mystery", "dress"}, false, {}, "dress=1"},
      {"an equal layer: before it", {"shoes", "hat"}, false, {0}, "hat=1 shoes=0"},
      {"an equal layer: after it", {"shoes", "hat"}, false, {1}, "shoes=0 hat=1"},
      // An odd client counts layer 1 as 80 and goes the other way round.
      {"an odd client", {"shoes", "dress", "wait0"}, true, {}, "dress=1 shoes=0 wait0=2"},
      {"an odd client, equal layers", {"shoes", "hat", "wait0"}, true, {1}, "hat=1 shoes=0 wait0=2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<TPricedService> services;
    for (size_t i = 0; i < c.services.size(); ++i) services.push_back({c.services[i], static_cast<int>(i)});
    Script script(c.draws);
    EXPECT_EQ(Names(OrderByStationLayer(services, c.odd, StationOf, script.Draw())), c.ordered);
    EXPECT_EQ(script.next, c.draws.size());
  }
}

TEST(OrderByStationLayer, AnEqualLayerIsDecidedByTheNearestEntry) {
  // x, y and z all at layer 2: y goes after x (1); z meets y first and
  // goes before it (0), without looking further.
  const auto stationOf = [](const std::string& s) -> std::optional<TStationLayer> {
    return TStationLayer{s, 2};
  };
  Script script({1, 0});
  EXPECT_EQ(Names(OrderByStationLayer({{"x", 0}, {"y", 1}, {"z", 2}}, false, stationOf, script.Draw())),
            "x=0 z=2 y=1");
  EXPECT_EQ(script.ranges, (std::vector<int>{2, 2}));
}

}  // namespace
}  // namespace kalio
