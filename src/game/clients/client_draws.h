// The choices the client manager makes with random numbers, as pure
// functions of their inputs and a draw: which type the next client is, and
// in which order a client visits the stations of its services. The manager
// hands them the engine's generator; tests hand them a script of numbers.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kalio {

// A uniform integer in [0, range).
using TDraw = std::function<int(int)>;

struct TWeightedName {
  std::string name;
  int weight = 0;
};

// What the pick remembers of the clients before.
struct TTypePickHistory {
  int created = 0;  // clients made so far
  int streak = 0;   // how many in a row had lastType
  std::string lastType;
  // Clients of a type made so far.
  std::function<int(const std::string&)> todayCount;
};

// The next client's type drawn by weight: r in [0, total) walks the list
// from its last entry to its first, each entry taking r below its weight.
// A pick is drawn again (while attempts remain) when it would make a third
// client of the last type in a row, or, from the sixth client on, when the
// type's share of the clients would exceed 1.2 times its share of the
// weight. max(1, streak) attempts, one more from the sixth client on; when
// they run out the last pick stands. Empty when total is 0 or below.
std::string PickClientType(const std::vector<TWeightedName>& weights, int total,
                           const TTypePickHistory& history, const TDraw& draw);

struct TPricedService {
  std::string name;
  int value = 0;
  bool operator==(const TPricedService&) const = default;
};

// Where a service is performed: the station type and its "layer".
struct TStationLayer {
  std::string stationType;
  int layer = 0;
};
// Nothing for a service without a definition or whose station type does
// not exist.
using TStationOfService = std::function<std::optional<TStationLayer>(const std::string& service)>;

// An odd client counts a layer of 1 as this, and goes the other way round.
inline constexpr int kOddClientLayerOne = 80;

// The services grouped by station type, the types in ascending layer order
// (descending for an odd client), the services of a type in their order.
// Each station type is inserted once, in the order first met, into a list
// sorted by layer, walking it from its end: past greater layers, after the
// first smaller one; meeting an equal layer it goes before or after that
// entry at random (draw(2) == 0: before). Services whose station is unknown
// are dropped.
std::vector<TPricedService> OrderByStationLayer(const std::vector<TPricedService>& services, bool odd,
                                                const TStationOfService& stationOf, const TDraw& draw);

}  // namespace kalio
