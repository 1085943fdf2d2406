// Group storage: a three-level tree of parameter collections (category
// "group", group "item_type", item "item", each with "name") that holds a
// salon's locations, a level's places and new items, and the player's bought
// items. Lookups are by name at each level, ignoring letter case.
#pragma once

#include <string>

#include "framework/params.h"
#include "game/game_interfaces.h"

namespace kalio {

// One group: its items are parameter collections.
class TStorageGroup : public TPersistCollection, public virtual IStorageGroup {
 public:
  void Create() override;
  Ref<IParamCollection> GetItem(const Value& key) const override;
  Ref<IParamCollection> AddItem(const std::string& name) override;

 protected:
  void LoadItem(IHierStorage* node) override;
  bool SaveItem(TAbstractObject* item, IHierStorage* node) override;
};

class TStorageCategory : public TPersistCollection, public virtual IStorageCategory {
 public:
  void Create() override;
  Ref<IStorageGroup> GetGroup(const Value& key) const override;
  Ref<IStorageGroup> AddGroup(const std::string& name) override;

 protected:
  void LoadItem(IHierStorage* node) override;
  bool SaveItem(TAbstractObject* item, IHierStorage* node) override;
};

// Reads and writes the categories of the node it is given; a later
// category, group or item with a name already taken adds to the first.
class TGroupsStorage : public TPersistCollection, public virtual IGroupsStorage {
 public:
  void Create() override;
  Ref<IStorageCategory> GetCategory(const Value& key) const override;
  Ref<IStorageCategory> AddCategory(const std::string& name) override;
  Ref<IParamCollection> FindItem(const std::string& category, const std::string& group,
                                 const std::string& item) const override;
  Ref<IStorageGroup> FindGroup(const std::string& category, const std::string& group) const override;
  bool AddItem(const std::string& category, const std::string& group, const IParamCollection* item) override;

 protected:
  void LoadItem(IHierStorage* node) override;
  bool SaveItem(TAbstractObject* item, IHierStorage* node) override;
};

}  // namespace kalio
