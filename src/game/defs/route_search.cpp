#include "game/defs/route_search.h"

#include <cmath>
#include <functional>
#include <limits>
#include <queue>
#include <utility>

namespace kalio {

namespace {

constexpr int64_t kUnreachable = std::numeric_limits<int64_t>::max();

double Distance(double x1, double y1, double x2, double y2) { return std::hypot(x2 - x1, y2 - y1); }

int64_t RoundedDistance(double x1, double y1, double x2, double y2) {
  return static_cast<int64_t>(std::nearbyint(Distance(x1, y1, x2, y2)));
}

// The first spot nearest to (x, y); a distance of 0 ends the search.
int NearestSpot(const std::vector<RouteSpot>& spots, int x, int y, int64_t& distance) {
  int best = -1;
  distance = kUnreachable;
  for (size_t i = 0; i < spots.size(); ++i) {
    const int64_t d = RoundedDistance(x, y, spots[i].x, spots[i].y);
    if (d < distance) {
      distance = d;
      best = static_cast<int>(i);
      if (d == 0) break;
    }
  }
  return best;
}

bool ValidEdge(const RouteEdge& edge, size_t count) {
  return edge.to >= 0 && static_cast<size_t>(edge.to) < count;
}

bool Reachable(const std::vector<RouteSpot>& spots, int from, int to) {
  std::vector<bool> seen(spots.size(), false);
  std::queue<int> next;
  seen[static_cast<size_t>(from)] = true;
  next.push(from);
  while (!next.empty()) {
    const int s = next.front();
    next.pop();
    if (s == to) return true;
    for (const RouteEdge& e : spots[static_cast<size_t>(s)].edges)
      if (ValidEdge(e, spots.size()) && !seen[static_cast<size_t>(e.to)]) {
        seen[static_cast<size_t>(e.to)] = true;
        next.push(e.to);
      }
  }
  return false;
}

// The length of the shortest way from every spot to target that avoids the
// blocked spots (Dijkstra over the edges turned round).
std::vector<int64_t> DistancesTo(const std::vector<std::vector<RouteEdge>>& incoming, int target,
                                 const std::vector<bool>& blocked) {
  std::vector<int64_t> dist(incoming.size(), kUnreachable);
  using Item = std::pair<int64_t, int>;
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
  dist[static_cast<size_t>(target)] = 0;
  open.emplace(0, target);
  while (!open.empty()) {
    const auto [d, s] = open.top();
    open.pop();
    if (d != dist[static_cast<size_t>(s)]) continue;
    for (const RouteEdge& e : incoming[static_cast<size_t>(s)]) {
      const size_t from = static_cast<size_t>(e.to);
      if (blocked[from]) continue;
      const int64_t through = d + e.length;
      if (through < dist[from]) {
        dist[from] = through;
        open.emplace(through, e.to);
      }
    }
  }
  return dist;
}

// The shortest path from start to end whose edge choices come first in
// edge-list order, among paths that never visit a spot twice.
std::vector<int> FirstShortestPath(const std::vector<RouteSpot>& spots, int start, int end) {
  std::vector<std::vector<RouteEdge>> incoming(spots.size());
  for (size_t s = 0; s < spots.size(); ++s)
    for (const RouteEdge& e : spots[s].edges)
      if (ValidEdge(e, spots.size()) && e.to != static_cast<int>(s))
        incoming[static_cast<size_t>(e.to)].push_back({static_cast<int>(s), e.length});
  std::vector<bool> onPath(spots.size(), false);
  const int64_t shortest = DistancesTo(incoming, end, onPath)[static_cast<size_t>(start)];
  std::vector<int> path = {start};
  onPath[static_cast<size_t>(start)] = true;
  int64_t walked = 0;
  while (path.back() != end) {
    const int at = path.back();
    // Ways on from here may not come back through the path.
    std::vector<int64_t> rest = DistancesTo(incoming, end, onPath);
    int chosen = -1;
    int64_t length = 0;
    for (const RouteEdge& e : spots[static_cast<size_t>(at)].edges) {
      if (!ValidEdge(e, spots.size()) || onPath[static_cast<size_t>(e.to)]) continue;
      const int64_t remaining = rest[static_cast<size_t>(e.to)];
      if (remaining != kUnreachable && walked + e.length + remaining == shortest) {
        chosen = e.to;
        length = e.length;
        break;
      }
    }
    if (chosen < 0) return {};  // not reached: the shortest way always goes on
    walked += length;
    path.push_back(chosen);
    onPath[static_cast<size_t>(chosen)] = true;
  }
  return path;
}

struct Point {
  int spot = -1;  // -1: the start or end point
  double x = 0;
  double y = 0;
};

Point AtSpot(const std::vector<RouteSpot>& spots, int s) {
  const RouteSpot& spot = spots[static_cast<size_t>(s)];
  return {s, static_cast<double>(spot.x), static_cast<double>(spot.y)};
}
Point AtPoint(int x, int y) { return {-1, static_cast<double>(x), static_cast<double>(y)}; }

// A spot next to the walker's own point is dropped when the walker passes
// it anyway: the point lies on, or within 2 pixels of, the straight way
// from the spot to the point beyond it.
bool PassesBy(const Point& own, const Point& spot, const Point& beyond) {
  return Distance(spot.x, spot.y, beyond.x, beyond.y) + 2 >
         Distance(own.x, own.y, spot.x, spot.y) + Distance(own.x, own.y, beyond.x, beyond.y);
}

}  // namespace

RouteResult FindRoute(const std::vector<RouteSpot>& spots, const RouteQuery& query) {
  RouteResult result;
  if (Distance(query.x1, query.y1, query.x2, query.y2) < 1 || spots.empty()) return result;
  int64_t e = 0;
  int64_t m = 0;
  const int start = NearestSpot(spots, query.x1, query.y1, e);
  const int end = NearestSpot(spots, query.x2, query.y2, m);
  if (!Reachable(spots, start, end)) return result;
  const std::vector<int> path = FirstShortestPath(spots, start, end);
  if (path.empty()) return result;

  std::vector<Point> route;
  if (e > 0) route.push_back(AtPoint(query.x1, query.y1));
  for (int s : path) route.push_back(AtSpot(spots, s));
  if (m > 0) route.push_back(AtPoint(query.x2, query.y2));
  if (route.size() > 2 && e > 0 && PassesBy(route[0], route[1], route[2])) route.erase(route.begin() + 1);
  const size_t n = route.size();
  if (n > 2 && m > 0 && PassesBy(route[n - 1], route[n - 2], route[n - 3]))
    route.erase(route.begin() + (n - 2));

  result.found = true;
  result.first = e > 0;
  result.end = m > 0;
  for (const Point& p : route)
    if (p.spot >= 0) result.spots.push_back(p.spot);
  return result;
}

}  // namespace kalio
