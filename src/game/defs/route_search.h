// The route search of the path graphs as a pure function over plain
// structs: spots by index with their edge lists in the graph's order, two
// end points in, the chain of spots and the "first" / "end" points out.
// Kept apart from the graph so that the search can be checked case by case
// and measured on graphs of any shape.
#pragma once

#include <cstdint>
#include <vector>

namespace kalio {

struct RouteEdge {
  int to = 0;          // index of the neighbouring spot
  int64_t length = 0;  // whole pixels
};

struct RouteSpot {
  int x = 0;
  int y = 0;
  std::vector<RouteEdge> edges;  // in the graph's edge-list order
};

struct RouteQuery {
  int x1 = 0, y1 = 0;  // where the walker is
  int x2 = 0, y2 = 0;  // where it goes
};

struct RouteResult {
  bool found = false;
  // A point at (x1, y1) comes first / at (x2, y2) comes last.
  bool first = false;
  bool end = false;
  // The spots walked through, in order.
  std::vector<int> spots;
};

// The route from the spot nearest to the start to the spot nearest to the
// end (a later spot is taken only when strictly nearer, by the rounded
// distance), shortest by segment length with ties going to the path met
// first in edge-list order; the start and end points are added when they
// are not on their spots, and a first or last spot the walker would have to
// step back to is dropped (within 2 pixels of the straight way past it).
//
// The walk through every path within a bound that this route was first
// defined by takes time exponential in the graph's size, and for ever when
// the end cannot be reached. Its answer is the shortest path whose choices
// of edges come first in edge-list order, so that is what is computed: the
// end spot's reachability first (breadth first; nothing at once when it
// cannot be reached), then the path step by step, each step taking the
// first edge that still lies on a shortest way to the end spot that does
// not pass through the spots already walked (shortest ways by Dijkstra).
RouteResult FindRoute(const std::vector<RouteSpot>& spots, const RouteQuery& query);

}  // namespace kalio
