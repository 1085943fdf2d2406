// The route search: the route table on a small salon graph (through the
// graph loaded from its definition), and the pure search held against the
// exhaustive walk it replaces on many small graphs.
#include "game/defs/route_search.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "framework/hier_storage.h"
#include "game/defs/path_graph.h"

namespace kalio {
namespace {

// A(0,0) B(100,0) C(100,100) D(0,100) E(200,0); A-B, B-C, C-D, D-A, B-E.
const char* kSquareWithTail = R"(<client_paths><spots>
    <spot name="A" posx="0" posy="0" z="1"/><spot name="B" posx="100" posy="0"/>
    <spot name="C" posx="100" posy="100"/><spot name="D" posx="0" posy="100"/>
    <spot name="E" posx="200" posy="0"/></spots><segments>
    <segment from="A" to="B"/><segment from="B" to="C"/><segment from="C" to="D"/>
    <segment from="D" to="A"/><segment from="B" to="E"/></segments></client_paths>)";

Ref<TPathGraph> LoadGraph(const std::string& xml) {
  Ref<IHierStorage> node = CreateStorageFromUTF8(xml);
  Ref<TPathGraph> graph = CreateWithParams<TPathGraph>();
  if (node) graph->Load(node.get());
  return graph;
}

// "first(50,0) B end(100,60)"; "none" for no route.
std::string Describe(const Ref<ISpotCollection>& route) {
  if (!route) return "none";
  std::string out;
  for (int i = 0; i < route->Count(); ++i) {
    Ref<ISpot> spot = route->GetSpot(Value(i));
    if (!out.empty()) out += " ";
    out += spot->GetName();
    if (spot->GetName() == "first" || spot->GetName() == "end")
      out += "(" + std::to_string(spot->GetX()) + "," + std::to_string(spot->GetY()) + ")";
  }
  return out;
}

struct RouteCase {
  int x1, y1, x2, y2;
  const char* route;
};

TEST(PathGraphRoute, RouteTable) {
  const RouteCase cases[] = {
      {0, 0, 100, 100, "A B C"},
      {50, 0, 100, 60, "first(50,0) B end(100,60)"},
      {10, 90, 190, 5, "first(10,90) D C B end(190,5)"},
      {1, 1, 2, 2, "first(1,1) end(2,2)"},
      // On a spot: no point of its own at that end.
      {0, 0, 100, 60, "A B end(100,60)"},
      // Closer than a pixel.
      {30, 30, 30, 30, "none"},
  };
  Ref<TPathGraph> graph = LoadGraph(kSquareWithTail);
  ASSERT_EQ(graph->Count(), 5);
  for (const RouteCase& c : cases)
    EXPECT_EQ(Describe(graph->FindRoute(c.x1, c.y1, c.x2, c.y2)), c.route)
        << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
}

TEST(PathGraphRoute, RouteSpotsAreCopiesWithTheirDepth) {
  Ref<TPathGraph> graph = LoadGraph(kSquareWithTail);
  Ref<ISpotCollection> route = graph->FindRoute(0, 0, 100, 100);
  ASSERT_TRUE(route);
  Ref<ISpot> a = route->GetSpot(Value("A"));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->GetZ(), 1);
  a->SetX(7);
  EXPECT_EQ(graph->FindSpot("A")->GetX(), 0);
}

TEST(PathGraphRoute, NoSpotsOrNoConnectionGiveNoRoute) {
  EXPECT_EQ(Describe(LoadGraph("<client_paths/>")->FindRoute(0, 0, 50, 50)), "none");
  // Two squares nobody can walk between.
  Ref<TPathGraph> apart = LoadGraph(R"(<p><spots><spot name="a" posx="0" posy="0"/><spot name="b" posx="10"
      posy="0"/><spot name="c" posx="500" posy="0"/><spot name="d" posx="510" posy="0"/></spots><segments>
      <segment from="a" to="b"/><segment from="c" to="d"/></segments></p>)");
  EXPECT_EQ(Describe(apart->FindRoute(0, 0, 510, 0)), "none");
  EXPECT_EQ(Describe(apart->FindRoute(0, 0, 10, 0)), "a b");
}

// Among equally long routes the one whose edges come first in the edge
// lists wins; the lists follow the order of the segments in the file.
TEST(PathGraphRoute, EqualRoutesFollowTheSegmentOrder) {
  const std::string spots = R"(<spots><spot name="A" posx="0" posy="0"/><spot name="B" posx="100" posy="0"/>
      <spot name="C" posx="100" posy="100"/><spot name="D" posx="0" posy="100"/></spots>)";
  const struct {
    const char* segments;
    const char* route;
  } cases[] = {
      {R"(<segment from="A" to="B"/><segment from="B" to="C"/><segment from="C" to="D"/>
          <segment from="D" to="A"/>)",
       "A B C"},
      {R"(<segment from="D" to="A"/><segment from="A" to="B"/><segment from="B" to="C"/>
          <segment from="C" to="D"/>)",
       "A D C"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Describe(LoadGraph("<p>" + spots + "<segments>" + c.segments + "</segments></p>")
                           ->FindRoute(0, 0, 100, 100)),
              c.route);
}

// The only way round is far longer than twice the straight distance.
TEST(PathGraphRoute, ALongDetourIsStillFound) {
  Ref<TPathGraph> graph = LoadGraph(R"(<p><spots><spot name="A" posx="0" posy="0"/><spot name="X" posx="0"
      posy="500"/><spot name="B" posx="10" posy="0"/></spots><segments><segment from="A" to="X"/>
      <segment from="X" to="B"/></segments></p>)");
  EXPECT_EQ(Describe(graph->FindRoute(0, 0, 10, 0)), "A X B");
}

// ---- The pure search against the walk it replaces ---------------------------

double Dist(double x1, double y1, double x2, double y2) { return std::hypot(x2 - x1, y2 - y1); }

// The exhaustive walk as the route was first defined: a depth-first search
// within the bound 2 * |start - end| + 3, then, finding nothing, without one.
class WrittenSearch {
 public:
  WrittenSearch(const std::vector<RouteSpot>& spots, const RouteQuery& q) : spots_(spots), q_(q) {}

  RouteResult Run() {
    RouteResult result;
    if (Dist(q_.x1, q_.y1, q_.x2, q_.y2) < 1 || spots_.empty()) return result;
    int64_t e = 0, m = 0;
    const int start = Nearest(q_.x1, q_.y1, e);
    end_ = Nearest(q_.x2, q_.y2, m);
    const RouteSpot& s = spots_[start];
    const RouteSpot& t = spots_[end_];
    bound_ = static_cast<int64_t>(std::nearbyint(2 * Dist(s.x, s.y, t.x, t.y) + 3));
    Walk(start, 0);
    if (!found_) {
      bound_ = INT_MAX;
      Walk(start, 0);
    }
    if (!found_) return result;
    // -1: the start point, -2: the end point.
    std::vector<int> route;
    if (e > 0) route.push_back(-1);
    route.insert(route.end(), best_.begin(), best_.end());
    if (m > 0) route.push_back(-2);
    if (route.size() > 2 && e > 0 && Passes(route[0], route[1], route[2])) route.erase(route.begin() + 1);
    const size_t n = route.size();
    if (n > 2 && m > 0 && Passes(route[n - 1], route[n - 2], route[n - 3]))
      route.erase(route.begin() + (n - 2));
    result.found = true;
    result.first = e > 0;
    result.end = m > 0;
    for (int p : route)
      if (p >= 0) result.spots.push_back(p);
    return result;
  }

 private:
  int Nearest(int x, int y, int64_t& d) {
    int best = 0;
    d = INT64_MAX;
    for (size_t i = 0; i < spots_.size(); ++i) {
      const int64_t di = static_cast<int64_t>(std::nearbyint(Dist(x, y, spots_[i].x, spots_[i].y)));
      if (di < d) {
        d = di;
        best = static_cast<int>(i);
        if (di == 0) break;
      }
    }
    return best;
  }
  bool OnPath(int s) const {
    for (int p : path_)
      if (p == s) return true;
    return false;
  }
  void Walk(int s, int64_t length) {
    if (OnPath(s)) return;
    path_.push_back(s);
    if (s == end_) {
      if (bound_ >= length) {
        best_ = path_;
        bound_ = length;
        found_ = true;
      }
    } else {
      for (const RouteEdge& e : spots_[s].edges) {
        if (OnPath(e.to)) continue;
        if (length + e.length < bound_) Walk(e.to, length + e.length);
      }
    }
    path_.pop_back();
  }
  void At(int p, double& x, double& y) const {
    if (p == -1) x = q_.x1, y = q_.y1;
    if (p == -2) x = q_.x2, y = q_.y2;
    if (p >= 0) x = spots_[p].x, y = spots_[p].y;
  }
  bool Passes(int own, int spot, int beyond) const {
    double ox = 0, oy = 0, sx = 0, sy = 0, bx = 0, by = 0;
    At(own, ox, oy);
    At(spot, sx, sy);
    At(beyond, bx, by);
    return Dist(sx, sy, bx, by) + 2 > Dist(ox, oy, sx, sy) + Dist(ox, oy, bx, by);
  }

  const std::vector<RouteSpot>& spots_;
  RouteQuery q_;
  int end_ = 0;
  int64_t bound_ = 0;
  bool found_ = false;
  std::vector<int> path_;
  std::vector<int> best_;
};

std::string Text(const RouteResult& r) {
  if (!r.found) return "none";
  std::string out = r.first ? "first" : "";
  for (int s : r.spots) out += " " + std::to_string(s);
  if (r.end) out += " end";
  return out;
}

void Connect(std::vector<RouteSpot>& spots, int a, int b) {
  const int64_t length =
      static_cast<int64_t>(std::nearbyint(Dist(spots[a].x, spots[a].y, spots[b].x, spots[b].y)));
  spots[a].edges.push_back({b, length});
  spots[b].edges.push_back({a, length});
}

// Rounded lengths make four short diagonal steps (1 each) shorter than the
// one long diagonal (6): a search limited to one more step than the fewest
// would miss the route the walk finds.
TEST(RouteSearch, AShorterWayOfManyStepsBeatsFewSteps) {
  std::vector<RouteSpot> spots;
  for (int i = 0; i <= 4; ++i) spots.push_back({i, i, {}});
  Connect(spots, 0, 4);
  for (int i = 0; i < 4; ++i) Connect(spots, i, i + 1);
  const RouteQuery q{0, 0, 4, 4};
  EXPECT_EQ(Text(FindRoute(spots, q)), " 0 1 2 3 4");
  EXPECT_EQ(Text(FindRoute(spots, q)), Text(WrittenSearch(spots, q).Run()));
}

// Random small graphs on a small field, so that spots coincide, lengths
// round to 0 and many routes tie.
TEST(RouteSearch, SameRoutesAsTheExhaustiveWalk) {
  std::mt19937 random(20240611);
  auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  for (int round = 0; round < 3000; ++round) {
    const int count = 1 + below(8);
    const int field = round % 2 ? 12 : 200;
    std::vector<RouteSpot> spots;
    for (int i = 0; i < count; ++i) spots.push_back({below(field), below(field), {}});
    // Every pair in a random order, each joined with some chance.
    std::vector<std::pair<int, int>> pairs;
    for (int a = 0; a < count; ++a)
      for (int b = a + 1; b < count; ++b) pairs.push_back(below(2) ? std::pair{a, b} : std::pair{b, a});
    std::shuffle(pairs.begin(), pairs.end(), random);
    const int chance = 1 + below(4);
    for (auto [a, b] : pairs)
      if (below(4) < chance) Connect(spots, a, b);
    for (int query = 0; query < 4; ++query) {
      RouteQuery q{below(field) - 5, below(field) - 5, below(field) - 5, below(field) - 5};
      if (query == 0) q = {spots[0].x, spots[0].y, spots[count - 1].x, spots[count - 1].y};
      ASSERT_EQ(Text(FindRoute(spots, q)), Text(WrittenSearch(spots, q).Run()))
          << "round " << round << " query " << query;
    }
  }
}

}  // namespace
}  // namespace kalio
