/*
 * Builds path graphs from named spots. Each TPathGraphSpot keeps an edge parameter per neighbour,
 * named by that neighbour and holding the rounded segment length, and every segment is stored at
 * both ends. Loading reads all spots before the segments, records segments that name missing
 * spots, and computes lengths from coordinates. Saving writes each segment once without lengths.
 * FindRoute turns the graph into index-based RouteSpot lists for the route search, then returns
 * its result as a new spot collection.
 */
#include "game/defs/path_graph.h"

#include <cmath>
#include <string_view>
#include <unordered_map>

#include "framework/storage_values.h"
#include "game/defs/route_search.h"
#include "platform/trace_log.h"

namespace kalio {

namespace {

// Differences are taken in double, so extreme int coordinates do not overflow. For example, (0,0)
// to (3,4) gives 5, and (0,0) to (1,1) gives 1.414, which rounds to 1. Under the default rounding
// mode a half goes to even, so 2.5 gives 2.
int64_t SegmentLength(const ISpot& a, const ISpot& b) {
  const double dx = static_cast<double>(b.GetX()) - a.GetX();
  const double dy = static_cast<double>(b.GetY()) - a.GetY();
  return static_cast<int64_t>(std::nearbyint(std::hypot(dx, dy)));
}

// Route entries are fresh plain spots without edges, so a returned route shares no objects with
// the graph.
Ref<ISpot> NewSpot(const std::string& name, int x, int y, int z) {
  Ref<TSpot> spot = CreateWithParams<TSpot>();
  spot->SetAll(name, x, y, z);
  return spot;
}

}  // namespace

// TSpot

void TSpot::Create() {
  TPersistObject::Create();
  storageTag_ = "spot";
}

void TSpot::SetAll(const std::string& name, int x, int y, int z) {
  // The name goes through SetName, the same setter the other name changes use.
  SetName(name);
  posx_ = x;
  posy_ = y;
  z_ = z;
}

void TSpot::DoLoad(IHierStorage* node) {
  TPersistObject::DoLoad(node);
  // A missing or unreadable attribute reads as 0.
  posx_ = ReadInt(node, "posx", 0);
  posy_ = ReadInt(node, "posy", 0);
  z_ = ReadInt(node, "z", 0);
}

void TSpot::DoSave(IHierStorage* node) {
  TPersistObject::DoSave(node);
  WriteInt(node, "posx", posx_, true);
  WriteInt(node, "posy", posy_, true);
  WriteInt(node, "z", z_, true);
}

// TSpotCollection

void TSpotCollection::Create() {
  TStaticCreationPersistItemCollection::Create();
  storageTag_ = "spots";
  itemTag_ = "spot";
  SetItemClass<TSpot>();
}

Ref<ISpot> TSpotCollection::GetSpot(const Value& key) const {
  return Ref<ISpot>(dynamic_cast<ISpot*>(GetItem(key).get()));
}

// A null spot returns false. A negative position appends; any other position inserts there, with
// the outcome left to Insert.
bool TSpotCollection::AddSpot(const Ref<ISpot>& spot, int position) {
  if (!spot) return false;
  const Ref<TAbstractObject> item(spot.get());
  if (position < 0) return items_.Add(spot->GetName(), item);
  return items_.Insert(position, spot->GetName(), item);
}

// TPathGraphSpot

void TPathGraphSpot::Create() {
  TSpot::Create();
  // edges_ exists only after Create, and GetEdges returns it unchecked.
  edges_ = NewParamCollection();
}

// TPathGraph

bool TPathGraph::Delete(const Value& key) {
  // The edge cleanup uses the stored key name rather than the key given, because edges are named
  // by spot names.
  const int index = spots_.IndexOfKey(key);
  if (index < 0) return false;
  const std::string name = spots_.KeyAt(index);
  spots_.DeleteAt(index);
  // Edges name their neighbours, so without this pass the remaining spots would keep edges to a
  // deleted spot.
  for (const auto& entry : spots_.Entries()) entry.item->GetEdges()->Delete(Value(name));
  return true;
}

Ref<IGraphSpot> TPathGraph::FindSpot(const std::string& name) const {
  const Ref<IGraphSpot>* spot = spots_.Find(name);
  return spot ? *spot : nullptr;
}

Ref<IGraphSpot> TPathGraph::GetSpot(int index) const {
  const Ref<IGraphSpot>* spot = spots_.At(index);
  return spot ? *spot : nullptr;
}

// A null spot returns false; for a duplicate name the result is whatever spots_.Add returns.
bool TPathGraph::AddSpot(const Ref<IGraphSpot>& spot) { return spot && spots_.Add(spot->GetName(), spot); }

bool TPathGraph::AddSegment(const std::string& from, const std::string& to) {
  Ref<IGraphSpot> a = FindSpot(from);
  Ref<IGraphSpot> b = FindSpot(to);
  // The identity check rejects a segment from a spot to itself, including from == to.
  if (!a || !b || a == b) return false;
  const Value length(SegmentLength(*a, *b));
  // Both ends get the same length, so the stored segment stays symmetric. For example, A at (0,0)
  // and B at (6,8) each get an edge worth 10 to the other.
  a->GetEdges()->SetParam(b->GetName(), length);
  b->GetEdges()->SetParam(a->GetName(), length);
  return true;
}

// Recomputes each edge length from the current coordinates, for example after spots have moved.
void TPathGraph::RecomputeLengths() {
  for (const auto& entry : spots_.Entries()) {
    const Ref<IGraphSpot>& spot = entry.item;
    const std::string name = spot->GetName();
    Ref<IParamCollection> edges = spot->GetEdges();
    for (int i = 0; i < edges->Count(); ++i) {
      const std::string neighbour = edges->ParamAt(i)->GetName();
      // Each segment is redone once, from the end whose name sorts lower; AddSegment rewrites both
      // ends. An edge to a spot that no longer exists fails in AddSegment and keeps its old
      // length.
      if (neighbour > name) AddSegment(name, neighbour);
    }
  }
}

void TPathGraph::DoLoad(IHierStorage* node) {
  TPersistObject::DoLoad(node);
  // Clearing first makes a reload replace the graph instead of merging into it.
  spots_.Clear();
  unknownSegments_.clear();
  if (Ref<IHierStorage> spots = node->GetChild("spots", 0)) {
    const int count = spots->GetChildCount("spot");
    for (int i = 0; i < count; ++i) {
      Ref<TPathGraphSpot> spot = CreateWithParams<TPathGraphSpot>();
      // The spot is loaded before AddSpot because its name is the key; the AddSpot result is
      // ignored, so a spot with a duplicate name is not added.
      spot->Load(spots->GetChild("spot", i).get());
      AddSpot(spot);
    }
  }
  if (Ref<IHierStorage> segments = node->GetChild("segments", 0)) {
    const int count = segments->GetChildCount("segment");
    for (int i = 0; i < count; ++i) {
      Ref<IHierStorage> segment = segments->GetChild("segment", i);
      const std::string from = ReadString(segment.get(), "from", "");
      const std::string to = ReadString(segment.get(), "to", "");
      // Only the first missing end is logged. The segment is recorded once, as "from-to": a
      // segment from "A" to a missing "Z" records "A-Z".
      for (const std::string& end : {from, to}) {
        if (Exists(end)) continue;
        unknownSegments_.push_back(from + "-" + to);
        WriteLog(
            "TPathGraph.Load: segment from=[" + from + "] to=[" + to + "] Err = no spot named [" + end + "]",
            LogLevel::Error);
        break;
      }
      // Also called for unknown segments, where AddSegment fails on the missing end, so no edge is
      // made.
      AddSegment(from, to);
    }
  }
}

// Spot fields are written directly, and edge lengths are not saved because DoLoad recomputes them
// from coordinates.
void TPathGraph::DoSave(IHierStorage* node) {
  TPersistObject::DoSave(node);
  Ref<IHierStorage> spots = node->AddChild("spots");
  for (const auto& entry : spots_.Entries()) {
    Ref<IHierStorage> child = spots->AddChild("spot");
    const Ref<IGraphSpot>& spot = entry.item;
    WriteString(child.get(), "name", spot->GetName(), true);
    WriteInt(child.get(), "posx", spot->GetX(), true);
    WriteInt(child.get(), "posy", spot->GetY(), true);
    WriteInt(child.get(), "z", spot->GetZ(), true);
  }
  // Each segment once: from the end whose name sorts first.
  Ref<IHierStorage> segments = node->AddChild("segments");
  for (const auto& entry : spots_.Entries()) {
    const std::string name = entry.item->GetName();
    Ref<IParamCollection> edges = entry.item->GetEdges();
    for (int i = 0; i < edges->Count(); ++i) {
      const std::string neighbour = edges->ParamAt(i)->GetName();
      // Skips edges whose neighbour's name does not sort after this spot's, so a segment A-B is
      // written only from A.
      if (!(neighbour > name)) continue;
      Ref<IHierStorage> child = segments->AddChild("segment");
      WriteString(child.get(), "from", name, true);
      WriteString(child.get(), "to", neighbour, true);
    }
  }
}

Ref<ISpotCollection> TPathGraph::FindRoute(int x1, int y1, int x2, int y2) {
  // Edges name their neighbours as the spots spell themselves: an exact
  // lookup first spares folding every name.
  std::unordered_map<std::string_view, int> exact;
  // An index in the RouteSpot list equals the spot's position in spots_, because both walk spots_
  // in the same order.
  for (int i = 0; i < spots_.Count(); ++i) exact.emplace(spots_.KeyAt(i), i);
  std::vector<RouteSpot> spots;
  spots.reserve(static_cast<size_t>(spots_.Count()));
  for (const auto& entry : spots_.Entries()) {
    RouteSpot spot{entry.item->GetX(), entry.item->GetY(), {}};
    Ref<IParamCollection> edges = entry.item->GetEdges();
    const int count = edges->Count();
    spot.edges.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
      Ref<IParam> edge = edges->ParamAt(i);
      const std::string name = edge->GetName();
      auto found = exact.find(name);
      // Falls back to IndexOf when the exact name misses. A neighbour that is still not found is
      // dropped, and a length that does not read counts as 0.
      const int to = found != exact.end() ? found->second : spots_.IndexOf(name);
      if (to >= 0) spot.edges.push_back({to, edge->GetValue().AsInt(0)});
    }
    spots.push_back(std::move(spot));
  }
  // The qualified name calls the free search function rather than this member.
  const RouteResult found = kalio::FindRoute(spots, {x1, y1, x2, y2});
  if (!found.found) return nullptr;
  Ref<TSpotCollection> route = CreateWithParams<TSpotCollection>();
  // A route may pass a spot named like its own "first" or "end" point; the
  // keys only have to be distinct.
  auto append = [&route](const Ref<ISpot>& spot) {
    std::string key = spot->GetName();
    // Repeated names get numbered keys: "A", then "A#2", then "A#3".
    for (int n = 2; route->Exists(key); ++n) key = spot->GetName() + "#" + std::to_string(n);
    route->Items().Add(key, Ref<TAbstractObject>(spot.get()));
  };
  // The walker's own start and end points are added as "first" and "end" at z 0, only when the
  // search reports them.
  if (found.first) append(NewSpot("first", x1, y1, 0));
  for (int index : found.spots) {
    // The search returns positions in the list built above, which equal positions in spots_.
    const Ref<IGraphSpot>& spot = spots_.Entries()[static_cast<size_t>(index)].item;
    append(NewSpot(spot->GetName(), spot->GetX(), spot->GetY(), spot->GetZ()));
  }
  if (found.end) append(NewSpot("end", x2, y2, 0));
  return route;
}

}  // namespace kalio
