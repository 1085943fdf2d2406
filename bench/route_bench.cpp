// A route through a salon's path graph, as walkers ask for one: across a
// graph of 40 spots in which every spot is joined to every other (the
// densest a salon could be), and between two halves that are not joined at
// all (arg 1), which must give up at once.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "game/defs/path_graph.h"

namespace kalio {
namespace {

constexpr int kSpots = 40;

// Spots on a circle of radius 300 around (400, 300); with apart, the first
// and second half are each complete but have no segment between them.
Ref<TPathGraph> CompleteGraph(bool apart) {
  Ref<TPathGraph> graph = CreateWithParams<TPathGraph>();
  for (int i = 0; i < kSpots; ++i) {
    Ref<TPathGraphSpot> spot = CreateWithParams<TPathGraphSpot>();
    const double angle = 2 * M_PI * i / kSpots;
    spot->SetAll("s" + std::to_string(i), static_cast<int>(std::lround(400 + 300 * std::cos(angle))),
                 static_cast<int>(std::lround(300 + 300 * std::sin(angle))), 0);
    graph->AddSpot(spot);
  }
  for (int a = 0; a < kSpots; ++a)
    for (int b = a + 1; b < kSpots; ++b)
      if (!apart || (a < kSpots / 2) == (b < kSpots / 2))
        graph->AddSegment("s" + std::to_string(a), "s" + std::to_string(b));
  return graph;
}

void BM_FindRoute(benchmark::State& state) {
  const bool apart = state.range(0) != 0;
  Ref<TPathGraph> graph = CompleteGraph(apart);
  // From beside the first spot to beside the one across the circle.
  Ref<IGraphSpot> from = graph->GetSpot(0);
  Ref<IGraphSpot> to = graph->GetSpot(apart ? kSpots * 3 / 4 : kSpots / 2);
  for (auto _ : state) {
    Ref<ISpotCollection> route =
        graph->FindRoute(from->GetX() + 3, from->GetY() + 4, to->GetX() - 3, to->GetY());
    benchmark::DoNotOptimize(route.get());
  }
}
BENCHMARK(BM_FindRoute)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kalio
