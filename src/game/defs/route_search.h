// The route search of the path graphs as a pure function over plain
// structs: spots by index with their edge lists in the graph's order, two
// end points in, the chain of spots and the "first" / "end" points out.
// Kept apart from the graph so that the search can be checked case by case
// and measured on graphs of any shape.
#pragma once

#include <vector>

namespace kalio {

struct RouteEdge {
  int to = 0;      // index of the neighbouring spot
  int length = 0;  // whole pixels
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
// The search first checks that the end spot can be reached at all (breadth
// first) and gives nothing at once when it cannot; the depth-first search
// then goes no deeper than the fewest segments between the two spots plus
// one, under the bound 2 * their distance + 3 and, when that finds nothing,
// without the bound. Where a search without the depth limit finishes it
// gives the same routes.
RouteResult FindRoute(const std::vector<RouteSpot>& spots, const RouteQuery& query);

}  // namespace kalio
