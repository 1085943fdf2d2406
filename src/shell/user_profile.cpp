/*
 * Holds the player profiles in memory and keeps them in users.dat in the preferences folder. Each
 * profile carries a name, a parameter collection and a data text. The collection finds profiles by
 * name, preferring an exact spelling over a KeysEqual match, and remembers a current profile.
 * LoadUserProfiles reads the file or its backup through LoadPlayerFile and merges it into the
 * profiles already held. SaveUserProfiles rebuilds the whole document and writes it through
 * SavePlayerFile with the save mode the load left.
 */
#include "shell/user_profile.h"

#include <filesystem>
#include <system_error>

#include "engine/engine_interfaces.h"
#include "engine/engine_settings.h"
#include "framework/hier_storage.h"
#include "framework/keyed_collection.h"
#include "platform/trace_log.h"
#include "shell/player_file.h"

namespace kalio {

namespace {
constexpr const char* kUsersFile = "users.dat";
constexpr const char* kUsersRoot = "userprofiles";
}  // namespace

TUserProfile::TUserProfile(const std::string& name) : name_(name), params_(NewParamCollection()) {}

void TUserProfile::Load(IHierStorage* node) {
  name_ = node->ReadValue("name", Value(name_)).AsString(name_);
  if (Ref<IHierStorage> params = node->GetChild("params", 0)) params_->Load(params.get());
  dataStorage_ = node->GetChildText("datastorage").AsString();
  // The profile is marked as not new on every load, including a load into a profile made during
  // this run.
  newPlayer_ = false;
}

void TUserProfile::Save(IHierStorage* node) const {
  node->WriteValue("name", Value(name_));
  if (Ref<IHierStorage> params = node->AddChild("params")) params_->Save(params.get());
  if (!dataStorage_.empty()) node->SetChildText("datastorage", Value(dataStorage_));
}

Ref<IUserProfile> TUserProfileCollection::Get(int index) const {
  if (index < 0 || index >= Count()) return {};
  return items_[static_cast<size_t>(index)];
}

// An exact match returns at once; otherwise the first KeysEqual match is kept. With "Ann" at 0 and
// "ann" at 1, "ann" gives 1, while "ANN" gives 0.
int TUserProfileCollection::IndexOf(const std::string& name) const {
  int found = -1;
  for (int i = 0; i < Count(); ++i) {
    const std::string& own = items_[static_cast<size_t>(i)]->GetName();
    if (own == name) return i;
    if (found < 0 && KeysEqual(own, name)) found = i;
  }
  return found;
}

int TUserProfileCollection::IndexOfExactly(const std::string& name) const {
  for (int i = 0; i < Count(); ++i)
    if (items_[static_cast<size_t>(i)]->GetName() == name) return i;
  return -1;
}

Ref<IUserProfile> TUserProfileCollection::Get(const std::string& name) const { return Get(IndexOf(name)); }

bool TUserProfileCollection::Delete(int index) {
  if (index < 0 || index >= Count()) return false;
  // Deleting the current profile leaves no current profile rather than one that points at a
  // removed entry.
  if (current_.get() == static_cast<IUserProfile*>(items_[static_cast<size_t>(index)].get())) current_ = {};
  items_.erase(items_.begin() + index);
  return true;
}

bool TUserProfileCollection::Delete(const std::string& name) { return Delete(IndexOf(name)); }

void TUserProfileCollection::Clear() {
  items_.clear();
  current_ = {};
}

// Uses the same preferring lookup as Get, so a name in other letter case can select a profile.
void TUserProfileCollection::SetCurrent(const std::string& name) { current_ = Get(name); }

// A name that KeysEqual-matches an existing profile returns that profile, so "ANN" reuses "Ann"
// instead of adding a second one.
Ref<IUserProfile> TUserProfileCollection::GetOrCreate(const std::string& name) {
  if (Ref<IUserProfile> found = Get(name)) return found;
  Ref<TUserProfile> profile = MakeRef<TUserProfile>(name);
  items_.push_back(profile);
  return profile;
}

// Profiles already held are kept: loaded ones are added after them or update the one of exactly
// the same name.
void TUserProfileCollection::Load(IHierStorage* root) {
  int count = root->GetChildCount("userprofile");
  for (int i = 0; i < count; ++i) {
    Ref<IHierStorage> node = root->GetChild("userprofile", i);
    std::string name = node->ReadValue("name", Value("")).AsString();
    // The same name again reuses its profile. A name that differs only in
    // letter case is another player's (written before names were compared
    // that way): it keeps a profile of its own, which its exact spelling
    // still finds.
    const int index = IndexOfExactly(name);
    Ref<TUserProfile> profile;
    if (index >= 0) {
      profile = items_[static_cast<size_t>(index)];
    } else {
      profile = MakeRef<TUserProfile>(name);
      items_.push_back(profile);
    }
    profile->Load(node.get());
  }
  // The current profile is chosen after all profiles are in; an absent or unknown name leaves
  // none.
  SetCurrent(root->ReadValue("current_user_profile_name", Value("")).AsString());
}

void TUserProfileCollection::Save(IHierStorage* root) const {
  for (const Ref<TUserProfile>& item : items_)
    if (Ref<IHierStorage> node = root->AddChild("userprofile")) item->Save(node.get());
  // Without a current profile the name is left out, and the next load then selects none.
  if (current_) root->WriteValue("current_user_profile_name", Value(current_->GetName()));
}

void TUserProfileCollection::LoadUserProfiles(IEngine* engine) {
  std::string path = engine->GetPreferencesPath() + kUsersFile;
  WriteLog("TUserProfileCollection.LoadUserProfiles: FileName - " + path);
  std::error_code ec;
  // Without the file (and without a backup) the store starts empty.
  if (!std::filesystem::exists(path, ec) && !std::filesystem::exists(path + ".bak", ec)) return;
  WriteLog("TUserProfileCollection.LoadUserProfiles: LoadCryptFile");
  WriteLog("TUserProfileCollection.LoadUserProfiles: CreateStorageFromUTF8");
  PlayerFileResult file =
      LoadPlayerFile(path, Environment().usersKey, kUsersRoot, " TUserProfileCollection.LoadUserProfiles: ");
  // The mode is taken over even when no copy could be read, so an unreadable users.dat stays
  // protected on the next save.
  saveMode_ = file.save;
  // With no readable copy the profiles in memory are left unchanged.
  if (!file.root) return;
  WriteLog("TUserProfileCollection.LoadUserProfiles: Load(RootStorage)");
  Load(file.root.get());
}

void TUserProfileCollection::SaveUserProfiles(IEngine* engine) {
  Ref<IHierStorageRoot> document = CreateRootStorage(kUsersRoot);
  if (!document || !document->Root()) return;
  Save(document->Root().get());
  saveMode_ = SavePlayerFile(engine, kUsersFile, document->GetXmlText(), Environment().usersKey, saveMode_);
}

}  // namespace kalio
