// Player profiles: a name, parameters (level, money, settings, flags) and a
// free text of bought items, kept in "users.dat" with the current player.
#pragma once

#include <string>
#include <vector>

#include "framework/abstract_object.h"
#include "framework/params.h"
#include "shell/player_file.h"

namespace kalio {

class IEngine;
class IHierStorage;

class IUserProfile : public virtual TAbstractObject {
 public:
  virtual std::string GetName() const = 0;
  virtual void SetName(const std::string& name) = 0;
  virtual IParamCollection* GetParams() const = 0;
  virtual std::string GetDataStorage() const = 0;
  virtual void SetDataStorage(const std::string& text) = 0;
  // True for a player made during this run of the game, false for one read
  // from the players' file. Not stored: on the next run the player is a
  // returning one.
  virtual bool IsNewPlayer() const = 0;
};

class TUserProfile : public virtual IUserProfile {
 public:
  explicit TUserProfile(const std::string& name = {});
  std::string GetName() const override { return name_; }
  void SetName(const std::string& name) override { name_ = name; }
  IParamCollection* GetParams() const override { return params_.get(); }
  std::string GetDataStorage() const override { return dataStorage_; }
  void SetDataStorage(const std::string& text) override { dataStorage_ = text; }
  bool IsNewPlayer() const override { return newPlayer_; }

  // Element "userprofile": "name", child "params", child text "datastorage".
  // A loaded profile is no longer a new player's.
  void Load(IHierStorage* node);
  void Save(IHierStorage* node) const;

 private:
  std::string name_;
  Ref<TParamCollection> params_;
  std::string dataStorage_;
  bool newPlayer_ = true;
};

// Profiles are found by name without regard to letter case, as keyed
// collections are; a name spelled exactly as given is preferred (a file from
// before may hold names that differ only in case, each a player of its own).
class TUserProfileCollection : public virtual TAbstractObject {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  Ref<IUserProfile> Get(int index) const;
  Ref<IUserProfile> Get(const std::string& name) const;
  bool Delete(int index);
  bool Delete(const std::string& name);
  void Clear();
  Ref<IUserProfile> GetCurrent() const { return current_; }
  // No current profile when no profile has that name.
  void SetCurrent(const std::string& name);
  // The profile of that name; a new one (with the name as given) when none.
  Ref<IUserProfile> GetOrCreate(const std::string& name);

  // Element "userprofiles" with "current_user_profile_name".
  void Load(IHierStorage* root);
  void Save(IHierStorage* root) const;

  void LoadUserProfiles(IEngine* engine);
  void SaveUserProfiles(IEngine* engine);

 private:
  // -1 when no profile has the name.
  int IndexOf(const std::string& name) const;
  int IndexOfExactly(const std::string& name) const;

  std::vector<Ref<TUserProfile>> items_;
  Ref<IUserProfile> current_;
  // "users.dat" existed but could not be read: keep it aside on the next save.
  PlayerFileSave saveMode_ = PlayerFileSave::Replace;
};

}  // namespace kalio
