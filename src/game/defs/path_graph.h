// Spots and path graphs: the named points of a salon and the segments
// clients and workers walk along. The graph only loads, saves and answers
// routes; the search itself is the pure function of route_search.h.
#pragma once

#include <string>
#include <vector>

#include "framework/params.h"
#include "game/game_interfaces.h"

namespace kalio {

// A named point ("spot": "name", "posx", "posy", "z"; numbers that do not
// read are 0).
class TSpot : public TPersistObject, public virtual ISpot {
 public:
  void Create() override;
  void SetAll(const std::string& name, int x, int y, int z) override;
  int GetX() const override { return posx_; }
  void SetX(int x) override { posx_ = x; }
  int GetY() const override { return posy_; }
  void SetY(int y) override { posy_ = y; }
  int GetZ() const override { return z_; }
  void SetZ(int z) override { z_ = z; }

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;

  int posx_ = 0;
  int posy_ = 0;
  int z_ = 0;
};

// Spots in insertion order ("spots"/"spot"); a route is one too.
class TSpotCollection : public TStaticCreationPersistItemCollection, public virtual ISpotCollection {
 public:
  void Create() override;
  Ref<ISpot> GetSpot(const Value& key) const override;
  bool AddSpot(const Ref<ISpot>& spot, int position = -1) override;

 protected:
  void AddItem(const Ref<TAbstractObject>& item) override { AddItemByName(item); }
};

// A spot with its edge list: one parameter per neighbour, named by it and
// holding the segment's length.
class TPathGraphSpot : public TSpot, public virtual IGraphSpot {
 public:
  void Create() override;
  Ref<IParamCollection> GetEdges() const override { return edges_; }

 private:
  Ref<TParamCollection> edges_;
};

// The graph of one salon's client or worker paths: "spots"/"spot" and
// "segments"/"segment" with "from" and "to" inside the node it is given.
// A segment naming a spot that does not exist is left out with a log line;
// a second segment between the same spots replaces the first's length.
class TPathGraph : public TPersistObject, public virtual IPathGraph {
 public:
  int Count() const override { return spots_.Count(); }
  // Also removes the spot from its neighbours' edge lists.
  bool Delete(const Value& key) override;
  int IndexOf(const std::string& name) const override { return spots_.IndexOf(name); }
  bool Exists(const std::string& name) const override { return spots_.Exists(name); }
  void Clear() override { spots_.Clear(); }
  void ClearContent() override { Clear(); }

  Ref<IGraphSpot> FindSpot(const std::string& name) const override;
  Ref<IGraphSpot> GetSpot(int index) const override;
  bool AddSpot(const Ref<IGraphSpot>& spot) override;
  Ref<ISpotCollection> FindRoute(int x1, int y1, int x2, int y2) override;
  void RecomputeLengths() override;
  std::vector<std::string> GetUnknownSegments() const override { return unknownSegments_; }

  // Joins two existing spots with a segment of their rounded distance;
  // false when either is missing or they are the same spot.
  bool AddSegment(const std::string& from, const std::string& to);

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;

 private:
  TKeyedCollection<Ref<IGraphSpot>> spots_;
  std::vector<std::string> unknownSegments_;
};

}  // namespace kalio
