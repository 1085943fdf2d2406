/*
 * The manager's random choices, written as pure functions. One is a weighted type pick that is
 * redrawn against streaks and over-represented types. The other groups services by station type
 * and orders the groups by layer.
 */
#include "game/clients/client_draws.h"

#include <algorithm>

namespace kalio {

namespace {

// The entry r falls on, walking from the last entry to the first.
std::string Draw(const std::vector<TWeightedName>& weights, int r) {
  // Example: weights a=3, b=5 and r=6. b is checked first; 6 is not below 5, so r becomes 1, and a
  // takes it. An r past the sum of the weights yields an empty name.
  for (auto it = weights.rbegin(); it != weights.rend(); ++it) {
    if (r < it->weight) return it->name;
    r -= it->weight;
  }
  return {};
}

int WeightOf(const std::vector<TWeightedName>& weights, const std::string& name) {
  for (const TWeightedName& w : weights)
    if (w.name == name) return w.weight;
  return 0;
}

}  // namespace

std::string PickClientType(const std::vector<TWeightedName>& weights, int total,
                           const TTypePickHistory& history, const TDraw& draw) {
  if (total <= 0) return {};
  std::string chosen;
  // Starting at -1 adds one attempt once created is above 4. With a streak of 0 or 1 and under
  // five clients, the body runs once.
  for (int attempt = history.created > 4 ? -1 : 0; attempt < std::max(1, history.streak);) {
    chosen = Draw(weights, draw(total));
    ++attempt;
    if (history.streak >= 2 && chosen == history.lastType) continue;
    if (history.created < 5) break;
    // (count + 1) / (created + 1) <= 1.2 * weight / total, in whole numbers
    // (1.2 = 6 / 5) so that a share exactly at the cap passes.
    const long long count = history.todayCount ? history.todayCount(chosen) : 0;
    // Example: total 10, weight 2, created 9. A type with 1 client passes (2*10*5 = 100 <= 6*2*10
    // = 120). A type with 2 clients is redrawn (150 > 120).
    if ((count + 1) * total * 5 <= 6LL * WeightOf(weights, chosen) * (history.created + 1)) break;
  }
  return chosen;
}

std::vector<TPricedService> OrderByStationLayer(const std::vector<TPricedService>& services, bool odd,
                                                const TStationOfService& stationOf, const TDraw& draw) {
  std::vector<TStationLayer> sorted;
  for (const TPricedService& service : services) {
    std::optional<TStationLayer> station = stationOf(service.name);
    if (!station) continue;
    const bool known = std::any_of(sorted.begin(), sorted.end(), [&](const TStationLayer& s) {
      return s.stationType == station->stationType;
    });
    if (known) continue;
    if (odd && station->layer == 1) station->layer = kOddClientLayerOne;
    size_t at = 0;
    // Example: sorted layers [1, 3] and a new layer 2. Layer 3 is skipped; layer 1 is smaller, so
    // the new entry goes at index 1, giving [1, 2, 3]. When every entry is greater, it goes first.
    for (size_t i = sorted.size(); i-- > 0;) {
      if (sorted[i].layer > station->layer) continue;
      at = sorted[i].layer < station->layer || draw(2) != 0 ? i + 1 : i;
      break;
    }
    sorted.insert(sorted.begin() + static_cast<std::ptrdiff_t>(at), *station);
  }
  if (odd) std::reverse(sorted.begin(), sorted.end());
  std::vector<TPricedService> ordered;
  for (const TStationLayer& station : sorted)
    for (const TPricedService& service : services) {
      std::optional<TStationLayer> of = stationOf(service.name);
      if (of && of->stationType == station.stationType) ordered.push_back(service);
    }
  return ordered;
}

}  // namespace kalio
