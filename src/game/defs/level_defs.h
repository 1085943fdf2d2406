// Levels: the list of level references the main screen holds (one per level
// number, each naming the file of its level definition) and the level
// definitions read from those files.
#pragma once

#include <string>

#include "framework/params.h"
#include "game/defs/groups_storage.h"

namespace kalio {

// A level definition ("level"): parameters only; the boutique's levels are
// TKalioLevelDef.
class TLevelDef : public TParamsPropertyObject, public virtual ILevelDef {
 public:
  void Create() override;
  void MergeParams(const IParamCollection* params) override;
};

// A day variant offered to the player ("user_custom").
class TUserCustom : public TParamsPropertyObject {
 public:
  void Create() override;
};

class TUserCustomCollection : public TStaticCreationPersistItemCollection,
                              public virtual IUserCustomCollection {
 public:
  void Create() override;
  Ref<IParamsPropertyObject> GetUserCustom(const Value& key) const override;

 protected:
  void AddItem(const Ref<TAbstractObject>& item) override { AddItemByName(item); }
};

// "cn_KalioLevelDef": the parameters, "places", "new_items", "user_customs"
// and "client_appearance" (kept as written).
class TKalioLevelDef : public TLevelDef, public virtual IKalioLevelDef {
 public:
  static constexpr const char* kTypeName = "cn_KalioLevelDef";

  void Create() override;
  Ref<IGroupsStorage> GetNewItems() const override;
  Ref<IGroupsStorage> GetPlaces() const override;
  Ref<IHierStorage> GetClientAppearance() const override { return clientAppearance_; }
  bool HasUserCustoms() const override { return userCustoms_->Count() > 0; }
  Ref<IUserCustomCollection> GetUserCustoms() const override { return userCustoms_; }

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;

 private:
  Ref<TGroupsStorage> places_;
  Ref<TGroupsStorage> newItems_;
  Ref<TUserCustomCollection> userCustoms_;
  Ref<IHierStorage> clientAppearance_;
};

// One level of the list ("level"): named by its number, with the attribute
// "level" kept as written and the parameters the map and the board read.
class TLevelDefRef : public TParamsPropertyObject, public virtual ILevelDefRef {
 public:
  static constexpr const char* kDefaultScreen = "GS_Game";

  void Create() override;
  void SetName(const std::string& name) override;
  int GetLevelNumber() const override { return number_; }
  std::string GetFileName() const override;
  std::string GetDisplayName() const override;
  std::string GetScreenName() const override;
  std::string GetLevelType() const override;
  int GetHistoryEvent() const override;
  bool GetShowMap() const override;
  int GetExpertMoney() const override;
  Ref<ILevelDef> LoadLevelDef() override;

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;

 private:
  int number_ = -1;
  std::string level_;
};

// "levels"/"level", keyed by the level number in decimal.
class TLevelDefRefCollection : public TStaticCreationPersistItemCollection,
                               public virtual ILevelDefRefCollection {
 public:
  void Create() override;
  Ref<ILevelDefRef> Get(const Value& key) const override;
  bool Add(const Ref<ILevelDefRef>& ref) override;
  Ref<ILevelDefRef> GetRef(int level) const override;
  Ref<ILevelDef> LoadLevelDef(int level) override;
  std::string GetDisplayName(int level) const override;
  bool GetLevelDisplayName(int level, std::string& name) override;

 protected:
  void AddItem(const Ref<TAbstractObject>& item) override { AddItemByName(item); }
};

// The level definition in the file at dataPath: the object its root's
// "type" names (default "cn_KalioLevelDef"). Nothing, with a log line
// naming the file, when it is missing, does not parse or holds no level
// definition.
Ref<ILevelDef> ReadLevelDefFile(const std::string& dataPath);

}  // namespace kalio
