/*
 * Gives named objects a shared persistence scheme. Load reads the common attributes (_outstorage,
 * template, _object_guid) and hands DoLoad either the node or, with a guid, an overlay view of it;
 * Save writes the content in place, to a separate file, or only where it differs from a template
 * file, then records those attributes on the node. Collections load each child carrying the item
 * tag through LoadItem and save each item into a new child, removing the child when SaveItem
 * declines. Free functions create objects from type strings or nodes and load or save them
 * directly or as a numbered child.
 */
#include "framework/persist_object.h"

#include "framework/global_overlays.h"
#include "framework/storage_values.h"
#include "platform/trace_log.h"

namespace kalio {

void LogSetPropertyError(const char* className, const std::string& name, const std::string& message) {
  // Message form: "<class>.SetPropertyValue: name=[n] Err = <message>".
  WriteLog(std::string(className) + ".SetPropertyValue: name=[" + name + "] Err = " + message);
}

// TNamedObject

void TNamedObject::Assign(TAbstractObject* target) const {
  // Only the name is copied, and only into a target that is named.
  if (auto* named = dynamic_cast<INamedObject*>(target)) named->SetName(name_);
}

void TNamedObject::SetInitParam(const std::string& name, const Value& value) {
  // Only "name" is handled here; other pairs are ignored.
  if (name == "name") SetName(value.AsString());
}

// TPersistObject

void TPersistObject::Create() {
  TNamedObject::Create();
  // New objects are stored by default; the registered name is what DoSave writes as "type".
  stored_ = true;
  typeName_ = GetRegisteredName(*this);
}

void TPersistObject::Assign(TAbstractObject* target) const {
  auto* other = dynamic_cast<TPersistObject*>(target);
  // A target that is not a persist object receives nothing, not even the name; objectGuid_ is not
  // copied.
  if (!other) return;
  TNamedObject::Assign(target);
  other->outstorage_ = outstorage_;
  other->template_ = template_;
  other->stored_ = stored_;
  other->storageTag_ = storageTag_;
  other->typeName_ = typeName_;
}

void TPersistObject::Load(IHierStorage* node) {
  if (!node) return;
  // Load reads these itself before DoLoad, so a subclass's DoLoad already sees them set.
  outstorage_ = ReadString(node, "_outstorage", "");
  template_ = ReadBool(node, "template", false);
  objectGuid_ = ReadString(node, "_object_guid", "");
  if (!objectGuid_.empty()) {
    // The overlay view lives only as long as this load.
    Ref<IHierStorage> view = ApplyGlobalOverlay(objectGuid_, node);
    DoLoad(view.get());
    return;
  }
  DoLoad(node);
}

void TPersistObject::Save(IHierStorage* node) {
  if (!node) return;
  if (outstorage_.empty()) {
    DoSave(node);
  } else if (!template_) {
    // The content goes to its own root under the same node name and then to the file at
    // outstorage_; if no root is made nothing is written and no error is raised.
    Ref<IHierStorageRoot> root = CreateRootStorage(node->GetNodeName());
    if (root && root->Root()) {
      DoSave(root->Root().get());
      SaveFileStorage(root->Root().get(), outstorage_);
    }
  } else {
    SaveAgainstTemplate(node);
  }
  // These go to the node in every branch, so a later Load finds the guid, file and template flag
  // even when the content went elsewhere.
  WriteString(node, "_object_guid", objectGuid_, !objectGuid_.empty());
  WriteString(node, "_outstorage", outstorage_, !outstorage_.empty());
  WriteBool(node, "template", template_, template_);
}

// The template file's storage is shared through the file cache and must stay
// as loaded: the object saves into a private parse of it, and only the
// attributes whose values differ from the shared copy reach the node.
void TPersistObject::SaveAgainstTemplate(IHierStorage* node) {
  Ref<IHierStorage> shared = OpenFileStorage(outstorage_);
  Ref<IHierStorage> fresh;
  // A private parse of the shared XML keeps DoSave from altering the cached copy; without one an
  // empty root is used.
  if (shared) fresh = CreateStorageFromUTF8(shared->GetXml());
  if (!fresh) {
    Ref<IHierStorageRoot> root = CreateRootStorage(node->GetNodeName());
    if (root) fresh = root->Root();
  }
  if (!fresh) return;
  DoSave(fresh.get());
  // Only values are copied to the node; any children DoSave writes into fresh stay there.
  const int count = fresh->GetValueCount();
  for (int i = 0; i < count; ++i) {
    const std::string name = fresh->GetValueName(i);
    const Value mine = fresh->ReadValueAt(i, Value(""));
    const std::string text = mine.AsString();
    // A value is written when there is no shared copy, the shared copy lacks it, or the text
    // differs: name="a" in both is skipped, a type absent from the template is written.
    if (!shared || shared->ReadValue(name, Value::Null()).IsNull() ||
        shared->ReadValue(name, Value("")).AsString() != text)
      node->WriteValue(name, Value(text));
  }
}

bool TPersistObject::SaveToNode(IHierStorage* node, int) {
  // The integer argument is ignored and the result is always true.
  Save(node);
  return true;
}

void TPersistObject::DoLoad(IHierStorage* node) { SetName(ReadString(node, "name", "")); }

void TPersistObject::DoSave(IHierStorage* node) {
  if (!name_.empty()) WriteString(node, "name", name_, true);
  if (!typeName_.empty()) WriteString(node, "type", typeName_, true);
}

// TPropertyObject

void TPropertyObject::SetPropertyValue(const std::string& name, const Value& value) {
  try {
    // Only "name" and "_object_guid" are handled; conversion errors are logged, not thrown on.
    if (name == "name") {
      SetName(value.ToString());
    } else if (name == "_object_guid") {
      objectGuid_ = value.ToString();
    }
  } catch (const std::exception& e) {
    LogSetPropertyError("TPropertyObject", name, e.what());
  }
}

Value TPropertyObject::GetPropertyValue(const std::string& name) {
  if (name == "name") return Value(name_);
  if (name == "_object_guid") return Value(objectGuid_);
  return Value::Null();
}

// TPersistCollection

Ref<TAbstractObject> TPersistCollection::GetItem(const Value& key) const {
  const Ref<TAbstractObject>* item = items_.FindByKey(key);
  return item ? *item : nullptr;
}

void TPersistCollection::DoLoad(IHierStorage* node) {
  TPersistObject::DoLoad(node);
  // Only children tagged with itemTag_, in order; items already present are not cleared here.
  const int count = node->GetChildCount(itemTag_);
  for (int i = 0; i < count; ++i) {
    Ref<IHierStorage> child = node->GetChild(itemTag_, i);
    if (child) LoadItem(child.get());
  }
}

void TPersistCollection::DoSave(IHierStorage* node) {
  TPersistObject::DoSave(node);
  // A copy of the references: saving an item must not see the array move.
  std::vector<Ref<TAbstractObject>> items;
  items.reserve(static_cast<size_t>(items_.Count()));
  for (const auto& e : items_.Entries()) items.push_back(e.item);
  for (const auto& item : items) {
    Ref<IHierStorage> child = node->AddChild(itemTag_);
    if (!child) continue;
    // A declined item leaves no empty child behind.
    if (!SaveItem(item.get(), child.get())) node->RemoveChild(child.get());
  }
}

// TPersistItemCollection

void TPersistItemCollection::LoadItem(IHierStorage* node) {
  // A null item from CreateItem is not loaded but is still passed to AddItem.
  Ref<TAbstractObject> item = CreateItem(node);
  if (auto* persist = dynamic_cast<IStoragePersist*>(item.get())) persist->Load(node);
  AddItem(item);
}

bool TPersistItemCollection::SaveItem(TAbstractObject* item, IHierStorage* node) {
  auto* persist = dynamic_cast<IStoragePersist*>(item);
  if (!persist) return false;
  // Objects whose stored flag is off are declined, so the caller removes their child.
  if (auto* object = dynamic_cast<IPersistObject*>(item); object && !object->GetStored()) return false;
  persist->Save(node);
  return true;
}

bool TPersistItemCollection::AddItemByName(const Ref<TAbstractObject>& item) {
  auto* named = dynamic_cast<INamedObject*>(item.get());
  if (!named) return false;
  return items_.Add(named->GetName(), item);
}

Ref<TAbstractObject> TStaticCreationPersistItemCollection::CreateItem(IHierStorage*) {
  return itemFactory_ ? itemFactory_() : nullptr;
}

Ref<TAbstractObject> TTypedCreationPersistItemCollection::CreateItem(IHierStorage* node) {
  // Type and name come from the node; LoadItem loads the rest.
  return CreateObject(ReadString(node, "type", ""), ReadString(node, "name", ""));
}

// Object functions

Ref<TAbstractObject> CreateObject(const std::string& typeString, const std::string& name) {
  Ref<TAbstractObject> object = CreateObjectFromString(typeString);
  // An empty name keeps whatever name the new object has.
  if (auto* named = dynamic_cast<INamedObject*>(object.get()); named && !name.empty()) named->SetName(name);
  return object;
}

Ref<TAbstractObject> CreateObjectFromNode(IHierStorage* node) {
  if (!node) return nullptr;
  Ref<TAbstractObject> object = CreateObject(ReadString(node, "type", ""), ReadString(node, "name", ""));
  // A null object, such as one from a type string that creates nothing, fails the load and gives
  // null.
  if (!LoadObject(object.get(), node)) return nullptr;
  return object;
}

Ref<TAbstractObject> CreateObjectFromChild(IHierStorage* node, const std::string& childName, int index) {
  // The index is checked against the child count before GetChild.
  if (!node || index < 0 || index >= node->GetChildCount(childName)) return nullptr;
  Ref<IHierStorage> child = node->GetChild(childName, index);
  return CreateObjectFromNode(child.get());
}

bool LoadObject(TAbstractObject* object, IHierStorage* node) {
  auto* persist = dynamic_cast<IStoragePersist*>(object);
  if (!persist || !node) return false;
  persist->Load(node);
  return true;
}

bool LoadObjectChild(TAbstractObject* object, IHierStorage* node, const std::string& childName, int index) {
  auto* persist = dynamic_cast<IStoragePersist*>(object);
  if (!persist || !node) return false;
  // An empty childName falls back to the object's own storage tag.
  const std::string tag = childName.empty() ? persist->GetStorageTag() : childName;
  if (index < 0 || index >= node->GetChildCount(tag)) return false;
  Ref<IHierStorage> child = node->GetChild(tag, index);
  if (!child) return false;
  persist->Load(child.get());
  return true;
}

bool SaveObject(TAbstractObject* object, IHierStorage* node) {
  auto* persist = dynamic_cast<IStoragePersist*>(object);
  if (!persist || !node) return false;
  persist->Save(node);
  return true;
}

bool SaveObjectChild(TAbstractObject* object, IHierStorage* node, const std::string& childName) {
  auto* persist = dynamic_cast<IStoragePersist*>(object);
  if (!persist || !node) return false;
  const std::string tag = childName.empty() ? persist->GetStorageTag() : childName;
  if (tag.empty()) return false;
  // An object not to be stored counts as saved but adds no child, unlike SaveItem, which declines
  // it.
  if (auto* po = dynamic_cast<IPersistObject*>(object); po && !po->GetStored()) return true;
  Ref<IHierStorage> child = node->AddChild(tag);
  if (!child) return false;
  persist->Save(child.get());
  return true;
}

}  // namespace kalio
