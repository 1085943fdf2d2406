// Salons: where a salon's stations, workers and tools stand, its scenery
// templates, its client and worker path graphs and its trinkets.
#pragma once

#include <string>

#include "framework/params.h"
#include "game/defs/groups_storage.h"
#include "game/defs/path_graph.h"

namespace kalio {

// "salon_def": parameters ("resources", "salon_skills", ...), "locations",
// "widgetfactories", "worker_paths" and "client_paths" (each only when
// given), "trinkets" and "hidden_objects" kept as written.
class TSalonDef : public TParamsPropertyObject, public virtual ISalonDef {
 public:
  void Create() override;
  TWidgetFactoryCollection* GetTemplates() const override { return templates_.get(); }
  Ref<IGroupsStorage> GetLocations() const override;
  Ref<ISpotCollection> FindClientRoute(int x1, int y1, int x2, int y2) override;
  Ref<IPathGraph> GetClientPaths() const override;
  Ref<ISpotCollection> FindWorkerRoute(int x1, int y1, int x2, int y2) override;
  Ref<IPathGraph> GetWorkerPaths() const override;
  Ref<IHierStorage> GetTrinketsNode() const override { return trinkets_; }
  void SetTrinketsNode(const Ref<IHierStorage>& node) override;
  Ref<IHOLevelManager> GetHOLevelManager() const override { return nullptr; }

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;

 private:
  Ref<TGroupsStorage> locations_;
  Ref<TWidgetFactoryCollection> templates_;
  Ref<TPathGraph> workerPaths_;
  Ref<TPathGraph> clientPaths_;
  Ref<IHierStorage> trinkets_;
  // Until the hidden-object levels come, their node is kept as written.
  Ref<IHierStorage> hiddenObjects_;
};

// "salons"/"salon_def", keyed by name.
class TSalonDefCollection : public TStaticCreationPersistItemCollection, public virtual ISalonDefCollection {
 public:
  void Create() override;
  Ref<ISalonDef> Get(const Value& key) const override;
  bool Add(const Ref<ISalonDef>& salon) override;

 protected:
  void AddItem(const Ref<TAbstractObject>& item) override { AddItemByName(item); }
};

// A copy of node (with its attributes and children) that lives on its own;
// nothing for nothing.
Ref<IHierStorage> CopyNode(IHierStorage* node);

}  // namespace kalio
