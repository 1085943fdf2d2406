/*
 * Loads and saves a salon definition and keeps all salons in a collection keyed by name. Create
 * makes the empty locations and templates that DoLoad fills and DoSave writes back. The two path
 * graphs exist only when the loaded node has their children, and the route queries answer nothing
 * without them. The trinkets and hidden-object nodes are copied out of the loaded node so they
 * outlive it, and they are appended unchanged on save.
 */
#include "game/defs/salon_defs.h"

#include "game/defs/groups_storage.h"
#include "game/defs/path_graph.h"

namespace kalio {

namespace {

// A graph for the child of that name, when the salon has one.
Ref<TPathGraph> LoadGraph(IHierStorage* node, const std::string& name) {
  // Only the first child of that name is read; a missing child leaves the graph null, which
  // SaveGraph then skips, so absent paths stay absent across a load and a save.
  if (node->GetChildCount(name) == 0) return nullptr;
  Ref<TPathGraph> graph = CreateWithParams<TPathGraph>();
  graph->Load(node->GetChild(name, 0).get());
  return graph;
}

void SaveGraph(TPathGraph* graph, IHierStorage* node, const std::string& name) {
  if (!graph) return;
  // Nothing is written when AddChild gives no child.
  if (Ref<IHierStorage> child = node->AddChild(name)) graph->Save(child.get());
}

Ref<IHierStorage> CopyChild(IHierStorage* node, const std::string& name) {
  return node->GetChildCount(name) > 0 ? CopyNode(node->GetChild(name, 0).get()) : nullptr;
}

}  // namespace

// Through the node's text, so that any node (one seen through an overlay or
// a checker's recording) can be copied.
Ref<IHierStorage> CopyNode(IHierStorage* node) {
  return node ? CreateStorageFromUTF8(node->GetXml()) : nullptr;
}

// TSalonDef

void TSalonDef::Create() {
  TParamsPropertyObject::Create();
  storageTag_ = "salon_def";
  locations_ = CreateWithParams<TGroupsStorage>();
  templates_ = CreateWithParams<TWidgetFactoryCollection>();
}

Ref<IGroupsStorage> TSalonDef::GetLocations() const { return locations_; }
Ref<IPathGraph> TSalonDef::GetClientPaths() const { return clientPaths_; }
Ref<IPathGraph> TSalonDef::GetWorkerPaths() const { return workerPaths_; }

Ref<ISpotCollection> TSalonDef::FindClientRoute(int x1, int y1, int x2, int y2) {
  return clientPaths_ ? clientPaths_->FindRoute(x1, y1, x2, y2) : nullptr;
}

Ref<ISpotCollection> TSalonDef::FindWorkerRoute(int x1, int y1, int x2, int y2) {
  return workerPaths_ ? workerPaths_->FindRoute(x1, y1, x2, y2) : nullptr;
}

void TSalonDef::SetTrinketsNode(const Ref<IHierStorage>& node) { trinkets_ = node; }

void TSalonDef::DoLoad(IHierStorage* node) {
  TParamsPropertyObject::DoLoad(node);
  LoadObjectChild(locations_.get(), node, "locations", 0);
  LoadObjectChild(templates_.get(), node, templates_->GetStorageTag(), 0);
  // Each load replaces both graphs, so a node without "worker_paths" clears a graph left by an
  // earlier load.
  workerPaths_ = LoadGraph(node, "worker_paths");
  clientPaths_ = LoadGraph(node, "client_paths");
  trinkets_ = CopyChild(node, "trinkets");
  hiddenObjects_ = CopyChild(node, "hidden_objects");
}

void TSalonDef::DoSave(IHierStorage* node) {
  TParamsPropertyObject::DoSave(node);
  if (Ref<IHierStorage> child = node->AddChild("locations")) locations_->Save(child.get());
  SaveObjectChild(templates_.get(), node, templates_->GetStorageTag());
  SaveGraph(workerPaths_.get(), node, "worker_paths");
  SaveGraph(clientPaths_.get(), node, "client_paths");
  // The kept nodes are appended as copies of what was read, hidden objects before trinkets, rather
  // than rebuilt from fields.
  if (hiddenObjects_) node->AppendCopy(hiddenObjects_.get());
  if (trinkets_) node->AppendCopy(trinkets_.get());
}

// TSalonDefCollection

void TSalonDefCollection::Create() {
  TStaticCreationPersistItemCollection::Create();
  storageTag_ = "salons";
  itemTag_ = "salon_def";
  SetItemClass<TSalonDef>();
}

Ref<ISalonDef> TSalonDefCollection::Get(const Value& key) const {
  // Nothing when the key finds no item or the item is not an ISalonDef, since the dynamic_cast
  // then gives null.
  return Ref<ISalonDef>(dynamic_cast<ISalonDef*>(GetItem(key).get()));
}

bool TSalonDefCollection::Add(const Ref<ISalonDef>& salon) {
  // A null salon is refused before items_.Add is reached; what a taken name does is up to
  // items_.Add.
  return salon && items_.Add(salon->GetName(), Ref<TAbstractObject>(salon.get()));
}

}  // namespace kalio
