/*
 * Builds a category, group and item tree over persist collections. At every level an Add returns
 * the existing child of that name or makes and registers a new one, so loading and explicit adds
 * merge into what is already there. Loading walks down the tree: a node's "name" picks or makes
 * the category or group, which then loads its own children in the same way. Each item node is read
 * into a fresh collection and copied onto the item of the same name. Saving hands each child to
 * its own Save through the storage interface.
 */
#include "game/defs/groups_storage.h"

#include "framework/storage_values.h"

namespace kalio {

namespace {

// Looks the key up and narrows the item to interface I; an item of another class gives null.
template <class I>
Ref<I> ItemAs(const TPersistCollection& collection, const Value& key) {
  return Ref<I>(dynamic_cast<I*>(collection.GetItem(key).get()));
}

bool SaveThrough(TAbstractObject* item, IHierStorage* node) {
  auto* persist = dynamic_cast<IStoragePersist*>(item);
  // A child without the persist interface is not written, and the false result reports that.
  if (!persist) return false;
  persist->Save(node);
  return true;
}

}  // namespace

// TStorageGroup

void TStorageGroup::Create() {
  TPersistCollection::Create();
  storageTag_ = "item_type";
  itemTag_ = "item";
}

Ref<IParamCollection> TStorageGroup::GetItem(const Value& key) const {
  return ItemAs<IParamCollection>(*this, key);
}

Ref<IParamCollection> TStorageGroup::AddItem(const std::string& name) {
  // An existing item is returned as it is, so a name added twice keeps a single entry.
  if (Ref<IParamCollection> item = GetItem(Value(name))) return item;
  Ref<TParamCollection> item = NewParamCollection();
  item->SetName(name);
  items_.Add(name, Ref<TAbstractObject>(item.get()));
  return item;
}

void TStorageGroup::LoadItem(IHierStorage* node) {
  // Read into a scratch collection first so that its name is known; its parameters are then copied
  // onto the item with that name, merging a duplicate node into the earlier one.
  Ref<TParamCollection> loaded = NewParamCollection();
  loaded->Load(node);
  CopyParams(loaded.get(), AddItem(loaded->GetName()).get());
}

bool TStorageGroup::SaveItem(TAbstractObject* item, IHierStorage* node) { return SaveThrough(item, node); }

// TStorageCategory

void TStorageCategory::Create() {
  TPersistCollection::Create();
  storageTag_ = "group";
  itemTag_ = "item_type";
}

Ref<IStorageGroup> TStorageCategory::GetGroup(const Value& key) const {
  return ItemAs<IStorageGroup>(*this, key);
}

Ref<IStorageGroup> TStorageCategory::AddGroup(const std::string& name) {
  if (Ref<IStorageGroup> group = GetGroup(Value(name))) return group;
  Ref<TStorageGroup> group = CreateWithParams<TStorageGroup>();
  group->SetName(name);
  items_.Add(name, Ref<TAbstractObject>(group.get()));
  return group;
}

void TStorageCategory::LoadItem(IHierStorage* node) {
  // A group node without a "name" falls under the empty name.
  Ref<IStorageGroup> group = AddGroup(ReadString(node, "name", ""));
  if (auto* persist = dynamic_cast<IStoragePersist*>(group.get())) persist->Load(node);
}

bool TStorageCategory::SaveItem(TAbstractObject* item, IHierStorage* node) { return SaveThrough(item, node); }

// TGroupsStorage

void TGroupsStorage::Create() {
  TPersistCollection::Create();
  itemTag_ = "group";
}

Ref<IStorageCategory> TGroupsStorage::GetCategory(const Value& key) const {
  return ItemAs<IStorageCategory>(*this, key);
}

Ref<IStorageCategory> TGroupsStorage::AddCategory(const std::string& name) {
  if (Ref<IStorageCategory> category = GetCategory(Value(name))) return category;
  Ref<TStorageCategory> category = CreateWithParams<TStorageCategory>();
  category->SetName(name);
  items_.Add(name, Ref<TAbstractObject>(category.get()));
  return category;
}

Ref<IStorageGroup> TGroupsStorage::FindGroup(const std::string& category, const std::string& group) const {
  Ref<IStorageCategory> found = GetCategory(Value(category));
  // A lookup never creates anything: a missing category or group gives null.
  return found ? found->GetGroup(Value(group)) : nullptr;
}

Ref<IParamCollection> TGroupsStorage::FindItem(const std::string& category, const std::string& group,
                                               const std::string& item) const {
  Ref<IStorageGroup> found = FindGroup(category, group);
  return found ? found->GetItem(Value(item)) : nullptr;
}

bool TGroupsStorage::AddItem(const std::string& category, const std::string& group,
                             const IParamCollection* item) {
  if (!item) return false;
  std::string name;
  // The name is the item's own name when it is a named object, otherwise its "name" parameter.
  if (auto* named = dynamic_cast<const INamedObject*>(item)) name = named->GetName();
  if (name.empty()) name = item->GetParamValue("name", Value("")).AsString();
  // The category, group and item are created as needed on the way down, and the caller's
  // parameters are copied into the stored item rather than the caller's collection being stored.
  CopyParams(item, AddCategory(category)->AddGroup(group)->AddItem(name).get());
  return true;
}

void TGroupsStorage::LoadItem(IHierStorage* node) {
  Ref<IStorageCategory> category = AddCategory(ReadString(node, "name", ""));
  if (auto* persist = dynamic_cast<IStoragePersist*>(category.get())) persist->Load(node);
}

bool TGroupsStorage::SaveItem(TAbstractObject* item, IHierStorage* node) { return SaveThrough(item, node); }

}  // namespace kalio
