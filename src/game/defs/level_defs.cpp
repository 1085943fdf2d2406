/*
 * Reads levels in two layers: a list of level references keyed by decimal level number, and the
 * level definitions held in files. A reference is a parameter object whose "filename" names a
 * file. LoadLevelDef hands that file to ReadLevelDefFile, which reads the text, decodes it with
 * the environment's game data key, parses it into hierarchical storage, creates the object its
 * root's "type" names and loads it. The reference's own parameters are then merged over the loaded
 * definition's parameters. TKalioLevelDef adds three child collections and keeps the
 * "client_appearance" node as a copied subtree. Each failure ends in one error log line and a null
 * result.
 */
#include "game/defs/level_defs.h"

#include <exception>

#include "engine/engine_settings.h"
#include "framework/cipher.h"
#include "framework/resource_reader.h"
#include "framework/storage_values.h"
#include "game/defs/groups_storage.h"
#include "game/defs/salon_defs.h"
#include "platform/trace_log.h"

namespace kalio {

namespace {

// Loads object from node's child called name, passing 0 as LoadObjectChild's last argument.
void LoadChild(TAbstractObject* object, IHierStorage* node, const std::string& name) {
  LoadObjectChild(object, node, name, 0);
}

// When AddChild yields nothing, the object is not saved and no error is logged.
void SaveChild(TAbstractObject* object, IHierStorage* node, const std::string& name) {
  if (Ref<IHierStorage> child = node->AddChild(name)) SaveObject(object, child.get());
}

// Every failure in ReadLevelDefFile goes through here, so each of those log lines carries the file
// path and a reason.
void LogLevelFileError(const std::string& dataPath, const std::string& message) {
  WriteLog("TLevelDefRef.LoadLevelDef: file=[" + dataPath + "] Err = " + message, LogLevel::Error);
}

}  // namespace

// TLevelDef

void TLevelDef::Create() {
  // The base Create runs first, so that a tag it may assign cannot replace "level".
  TParamsPropertyObject::Create();
  storageTag_ = "level";
}

// Copies the given parameters into this definition's own. LoadLevelDef calls it with the
// reference's parameters after the file is read.
void TLevelDef::MergeParams(const IParamCollection* params) { CopyParams(params, params_.get()); }

// TUserCustom

void TUserCustom::Create() {
  TParamsPropertyObject::Create();
  storageTag_ = "user_custom";
}

// The tags are set after the base Create for the same reason as in TLevelDef::Create.
void TUserCustomCollection::Create() {
  TStaticCreationPersistItemCollection::Create();
  storageTag_ = "user_customs";
  itemTag_ = "user_custom";
  SetItemClass<TUserCustom>();
}

// A found item that is not an IParamsPropertyObject comes back null through the dynamic_cast.
Ref<IParamsPropertyObject> TUserCustomCollection::GetUserCustom(const Value& key) const {
  return Ref<IParamsPropertyObject>(dynamic_cast<IParamsPropertyObject*>(GetItem(key).get()));
}

// TKalioLevelDef

void TKalioLevelDef::Create() {
  // The three collections exist only after Create. DoLoad, DoSave and HasUserCustoms dereference
  // them without checks, so Create must run before any of them.
  TLevelDef::Create();
  places_ = CreateWithParams<TGroupsStorage>();
  newItems_ = CreateWithParams<TGroupsStorage>();
  userCustoms_ = CreateWithParams<TUserCustomCollection>();
}

Ref<IGroupsStorage> TKalioLevelDef::GetNewItems() const { return newItems_; }
Ref<IGroupsStorage> TKalioLevelDef::GetPlaces() const { return places_; }

// The base parameters load first, then the three child nodes in the same order DoSave writes them.
void TKalioLevelDef::DoLoad(IHierStorage* node) {
  TLevelDef::DoLoad(node);
  LoadChild(places_.get(), node, "places");
  LoadChild(newItems_.get(), node, "new_items");
  LoadChild(userCustoms_.get(), node, "user_customs");
  // Only the first "client_appearance" child is kept, as a whole copy. When none exists the field
  // is reset to null, so a reload does not keep a node from an earlier load.
  clientAppearance_ = node->GetChildCount("client_appearance") > 0
                          ? CopyNode(node->GetChild("client_appearance", 0).get())
                          : nullptr;
}

void TKalioLevelDef::DoSave(IHierStorage* node) {
  TLevelDef::DoSave(node);
  SaveChild(places_.get(), node, "places");
  SaveChild(newItems_.get(), node, "new_items");
  SaveChild(userCustoms_.get(), node, "user_customs");
  // The stored copy is appended unchanged, and only when one was loaded.
  if (clientAppearance_) node->AppendCopy(clientAppearance_.get());
}

// TLevelDefRef

void TLevelDefRef::Create() {
  TParamsPropertyObject::Create();
  storageTag_ = "level";
}

// The base keeps the name; number_ caches it parsed as an integer. For example, "12" gives 12, and
// a name that does not parse gives -1.
void TLevelDefRef::SetName(const std::string& name) {
  TParamsPropertyObject::SetName(name);
  const std::optional<int32_t> number = ParseInt32Text(name);
  number_ = number ? *number : -1;
}

// Each getter reads one parameter and falls back to a default when it is absent.
std::string TLevelDefRef::GetFileName() const {
  return params_->GetParamValue("filename", Value("")).AsString();
}
std::string TLevelDefRef::GetDisplayName() const {
  return params_->GetParamValue("DisplayName", Value("")).AsString();
}
std::string TLevelDefRef::GetScreenName() const {
  // The fallback "GS_Game" is used both when "GS_Name" is absent and when its value does not
  // convert to a string.
  return params_->GetParamValue("GS_Name", Value(kDefaultScreen)).AsString(kDefaultScreen);
}
std::string TLevelDefRef::GetLevelType() const {
  return params_->GetParamValue("level_type", Value("")).AsString();
}
int TLevelDefRef::GetHistoryEvent() const {
  // The parameter defaults to -1; the 64-bit-or-wider AsInt result is narrowed to int by the cast.
  return static_cast<int>(params_->GetParamValue("history_event", Value(-1)).AsInt(-1));
}
bool TLevelDefRef::GetShowMap() const {
  return params_->GetParamValue("show_map", Value(false)).AsBool(false);
}
int TLevelDefRef::GetExpertMoney() const {
  return static_cast<int>(params_->GetParamValue("expert_money", Value(0)).AsInt(0));
}

// Reads the file afresh on every call; nothing is cached on the reference.
Ref<ILevelDef> TLevelDefRef::LoadLevelDef() {
  const std::string file = GetFileName();
  if (file.empty()) {
    WriteLog("TLevelDefRef.LoadLevelDef: level=[" + GetName() + "] Err = no \"filename\"", LogLevel::Error);
    return nullptr;
  }
  Ref<ILevelDef> level = ReadLevelDefFile(file);
  // The reference's values win over the file's.
  if (level) level->MergeParams(params_.get());
  // Null when ReadLevelDefFile failed; that failure has already been logged with the file name.
  return level;
}

void TLevelDefRef::DoLoad(IHierStorage* node) {
  TParamsPropertyObject::DoLoad(node);
  // "level" round-trips as a plain string. It is not used when reading the definition file, which
  // comes from "filename".
  level_ = ReadString(node, "level", "");
}

void TLevelDefRef::DoSave(IHierStorage* node) {
  TParamsPropertyObject::DoSave(node);
  // WriteString gets true as its last argument only when the string is non-empty.
  WriteString(node, "level", level_, !level_.empty());
}

// TLevelDefRefCollection

void TLevelDefRefCollection::Create() {
  // The tags are set after the base Create, as in the other Create methods.
  TStaticCreationPersistItemCollection::Create();
  storageTag_ = "levels";
  itemTag_ = "level";
  SetItemClass<TLevelDefRef>();
}

Ref<ILevelDefRef> TLevelDefRefCollection::Get(const Value& key) const {
  // A null item, or one that is not an ILevelDefRef, comes back as null.
  return Ref<ILevelDefRef>(dynamic_cast<ILevelDefRef*>(GetItem(key).get()));
}

bool TLevelDefRefCollection::Add(const Ref<ILevelDefRef>& ref) {
  // A null ref returns false without touching items_. Otherwise the item is keyed by the
  // reference's name, which GetRef expects to be the decimal level number. The result is whatever
  // items_.Add returns.
  return ref && items_.Add(ref->GetName(), Ref<TAbstractObject>(ref.get()));
}

Ref<ILevelDefRef> TLevelDefRefCollection::GetRef(int level) const {
  // Level 12 looks up the key "12", and -1 looks up "-1". A reference whose name spells the number
  // differently, such as "012", is not found.
  return Get(Value(std::to_string(level)));
}

// Only a missing reference is logged here; a missing filename or an unreadable file is logged by
// the reference or by ReadLevelDefFile.
Ref<ILevelDef> TLevelDefRefCollection::LoadLevelDef(int level) {
  Ref<ILevelDefRef> ref = GetRef(level);
  if (!ref) {
    WriteLog(
        "TLevelDefRefCollection.LoadLevelDef: level=[" + std::to_string(level) + "] Err = no level reference",
        LogLevel::Error);
    return nullptr;
  }
  return ref->LoadLevelDef();
}

std::string TLevelDefRefCollection::GetDisplayName(int level) const {
  Ref<ILevelDefRef> ref = GetRef(level);
  // An empty result means either that no reference exists or that it has no "DisplayName"; the two
  // cases cannot be told apart.
  return ref ? ref->GetDisplayName() : "";
}

// Unlike GetDisplayName, this tells a missing reference (false) from an empty display name. On
// false, name is left untouched.
bool TLevelDefRefCollection::GetLevelDisplayName(int level, std::string& name) {
  Ref<ILevelDefRef> ref = GetRef(level);
  if (!ref) return false;
  name = ref->GetDisplayName();
  return true;
}

Ref<ILevelDef> ReadLevelDefFile(const std::string& dataPath) {
  // Everything sits inside the try, so a std::exception from reading, decoding, parsing or loading
  // becomes a log line and a null result.
  try {
    std::string raw;
    if (!ReadResourceText(dataPath, raw)) {
      LogLevelFileError(dataPath, "the file can not be read");
      return nullptr;
    }
    std::string error;
    // The raw text is decoded with the environment's game data key before it is parsed as UTF-8.
    // On a parse failure, error receives the parser's message for the log.
    Ref<IHierStorage> root = CreateStorageFromUTF8(DecodeCryptText(raw, Environment().gameDataKey), &error);
    if (!root) {
      LogLevelFileError(dataPath, "not XML: " + error);
      return nullptr;
    }
    std::string type = ReadString(root.get(), "type", "");
    // An empty or absent "type" falls back to TKalioLevelDef.
    if (type.empty()) type = TKalioLevelDef::kTypeName;
    // The object is created by class name, with the root's "name" attribute as its name.
    Ref<TAbstractObject> object = CreateObject(type, ReadString(root.get(), "name", ""));
    if (!object) {
      LogLevelFileError(dataPath, "no class named [" + type + "]");
      return nullptr;
    }
    // The class is checked before LoadObject, so an object that is not a level definition is never
    // loaded.
    Ref<ILevelDef> level(dynamic_cast<ILevelDef*>(object.get()));
    if (!level) {
      LogLevelFileError(dataPath, "[" + type + "] is not a level definition");
      return nullptr;
    }
    // level and object point to the same object, so loading through object fills in what level
    // returns.
    LoadObject(object.get(), root.get());
    return level;
  } catch (const std::exception& e) {
    LogLevelFileError(dataPath, e.what());
    return nullptr;
  }
}

}  // namespace kalio
