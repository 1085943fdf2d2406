// Named, persistent and property objects, the persistent collections and the
// object functions every loader uses.
//
// Load and Save of a persist object are protocol wrappers: they handle the
// markers "_outstorage", "template" and "_object_guid" and call the virtual
// DoLoad / DoSave, which subclasses override (calling the inherited one
// first).
#pragma once

#include <functional>
#include <string>

#include "framework/abstract_object.h"
#include "framework/class_registry.h"
#include "framework/hier_storage.h"
#include "framework/keyed_collection.h"
#include "framework/value.h"

namespace kalio {

class INamedObject : public virtual TAbstractObject {
 public:
  virtual std::string GetName() const = 0;
  virtual void SetName(const std::string& name) = 0;
};

class IStoragePersist : public virtual TAbstractObject {
 public:
  virtual void Load(IHierStorage* node) = 0;
  virtual void Save(IHierStorage* node) = 0;
  virtual std::string GetStorageTag() const = 0;
};

class IPersistObject : public virtual IStoragePersist {
 public:
  // Saves into node (flags unused so far); true when saved.
  virtual bool SaveToNode(IHierStorage* node, int flags) = 0;
  virtual bool GetStored() const = 0;
  virtual void SetStored(bool stored) = 0;
  virtual void ClearContent() = 0;
};

class IPropertyObject : public virtual INamedObject {
 public:
  // Names are exact and case-sensitive. A setter never throws: conversion
  // failures are logged and the property keeps its value.
  virtual void SetPropertyValue(const std::string& name, const Value& value) = 0;
  // Null for names the object does not know.
  virtual Value GetPropertyValue(const std::string& name) = 0;
  // The default when the property reads as empty or Null.
  Value GetPropertyValueDef(const std::string& name, const Value& def) {
    Value v = GetPropertyValue(name);
    return v.IsUnassigned() ? def : v;
  }
};

// Writes "<className>.SetPropertyValue: name=[<name>] Err = <message>".
// The setter of every property class follows one pattern, with the class
// name as a literal:
//   void TFoo::SetPropertyValue(const std::string& name, const Value& value) {
//     try {
//       if (name == "speed") { speed_ = value.ToDouble(); return; }
//     } catch (const std::exception& e) {
//       LogSetPropertyError("TFoo", name, e.what());
//       return;
//     }
//     TBase::SetPropertyValue(name, value);
//   }
void LogSetPropertyError(const char* className, const std::string& name, const std::string& message);

class TNamedObject : public virtual TAbstractObject, public virtual INamedObject {
 public:
  std::string GetName() const override { return name_; }
  void SetName(const std::string& name) override { name_ = name; }
  // Copies the name.
  virtual void Assign(TAbstractObject* target) const;
  // Accepts "name".
  void SetInitParam(const std::string& name, const Value& value) override;

 protected:
  std::string name_;
};

class TPersistObject : public TNamedObject, public virtual IPersistObject {
 public:
  void Create() override;
  // Copies name, outstorage, template, Stored, StorageTag and TypeName to a
  // TPersistObject target.
  void Assign(TAbstractObject* target) const override;

  // The protocol entries (see the top of this file). With "_outstorage"
  // set, Save writes the object into that file, or, for a template, only
  // the attributes that differ from the template file (compared against the
  // cached copy, which is never written to); the node keeps the markers.
  void Load(IHierStorage* node) final;
  void Save(IHierStorage* node) final;
  std::string GetStorageTag() const override { return storageTag_; }
  bool SaveToNode(IHierStorage* node, int flags) override;
  bool GetStored() const override { return stored_; }
  void SetStored(bool stored) override { stored_ = stored; }
  void ClearContent() override {}

  const std::string& OutStorage() const { return outstorage_; }
  void SetOutStorage(const std::string& reference) { outstorage_ = reference; }
  bool IsTemplate() const { return template_; }
  void SetTemplate(bool isTemplate) { template_ = isTemplate; }
  const std::string& ObjectGuid() const { return objectGuid_; }
  void SetObjectGuid(const std::string& guid) { objectGuid_ = guid; }
  const std::string& TypeName() const { return typeName_; }
  void SetStorageTag(const std::string& tag) { storageTag_ = tag; }

 protected:
  // Reads "name". Subclasses read their own data after calling this.
  virtual void DoLoad(IHierStorage* node);
  // Writes "name" and "type" when not empty.
  virtual void DoSave(IHierStorage* node);

  std::string outstorage_;
  bool template_ = false;
  bool stored_ = true;
  std::string objectGuid_;
  std::string storageTag_;
  std::string typeName_;

 private:
  void SaveAgainstTemplate(IHierStorage* node);
};

class TPropertyObject : public TPersistObject, public virtual IPropertyObject {
 public:
  // "name" and "_object_guid"; every other name is ignored.
  void SetPropertyValue(const std::string& name, const Value& value) override;
  Value GetPropertyValue(const std::string& name) override;
};

class ICollection : public virtual TAbstractObject {
 public:
  virtual int Count() const = 0;
  // key: an index or a name.
  virtual bool Delete(const Value& key) = 0;
  virtual int IndexOf(const std::string& name) const = 0;
  virtual bool Exists(const std::string& name) const = 0;
  virtual void Clear() = 0;
};

// A keyed collection of interface references (not persistent).
class TCollection : public virtual TAbstractObject, public virtual ICollection {
 public:
  int Count() const override { return items_.Count(); }
  bool Delete(const Value& key) override { return items_.DeleteByKey(key); }
  int IndexOf(const std::string& name) const override { return items_.IndexOf(name); }
  bool Exists(const std::string& name) const override { return items_.Exists(name); }
  void Clear() override { items_.Clear(); }
  TInterfaceCollection& Items() { return items_; }
  const TInterfaceCollection& Items() const { return items_; }

 protected:
  TInterfaceCollection items_;
};

class TPersistCollection : public TPersistObject, public virtual ICollection {
 public:
  int Count() const override { return items_.Count(); }
  bool Delete(const Value& key) override { return items_.DeleteByKey(key); }
  int IndexOf(const std::string& name) const override { return items_.IndexOf(name); }
  bool Exists(const std::string& name) const override { return items_.Exists(name); }
  void Clear() override { items_.Clear(); }
  void ClearContent() override { Clear(); }

  // By index or name; nothing when absent.
  Ref<TAbstractObject> GetItem(const Value& key) const;
  TInterfaceCollection& Items() { return items_; }
  const TInterfaceCollection& Items() const { return items_; }
  const std::string& ItemTag() const { return itemTag_; }

 protected:
  // The items are the children named ItemTag, in document order.
  void DoLoad(IHierStorage* node) override;
  // One child ItemTag per item; removed again when SaveItem answers false.
  void DoSave(IHierStorage* node) override;
  virtual void LoadItem(IHierStorage*) {}
  virtual bool SaveItem(TAbstractObject*, IHierStorage*) { return false; }

  TInterfaceCollection items_;
  std::string itemTag_;
};

class TPersistItemCollection : public TPersistCollection {
 protected:
  // CreateItem, Load when it persists, then AddItem.
  void LoadItem(IHierStorage* node) override;
  // False for items that do not persist or are not Stored.
  bool SaveItem(TAbstractObject* item, IHierStorage* node) override;
  virtual Ref<TAbstractObject> CreateItem(IHierStorage*) { return nullptr; }
  virtual void AddItem(const Ref<TAbstractObject>&) {}
  // Inserts the item under its name; an item whose name is taken is dropped.
  bool AddItemByName(const Ref<TAbstractObject>& item);
};

// Items of one fixed class.
class TStaticCreationPersistItemCollection : public TPersistItemCollection {
 public:
  template <class T>
  void SetItemClass() {
    itemFactory_ = [] { return Ref<TAbstractObject>(CreateWithParams<T>()); };
  }

 protected:
  Ref<TAbstractObject> CreateItem(IHierStorage* node) override;
  std::function<Ref<TAbstractObject>()> itemFactory_;
};

// Items created by their "type" attribute and named by their "name".
class TTypedCreationPersistItemCollection : public TPersistItemCollection {
 protected:
  Ref<TAbstractObject> CreateItem(IHierStorage* node) override;
};

// Object functions used by every loader.
// CreateObjectFromString, then SetName(name) when the object is named and
// name is not empty.
Ref<TAbstractObject> CreateObject(const std::string& typeString, const std::string& name);
// "type" and "name" of the node, then LoadObject; an object that cannot load
// is dropped.
Ref<TAbstractObject> CreateObjectFromNode(IHierStorage* node);
Ref<TAbstractObject> CreateObjectFromChild(IHierStorage* node, const std::string& childName, int index);
bool LoadObject(TAbstractObject* object, IHierStorage* node);
// An empty child name means the object's storage tag.
bool LoadObjectChild(TAbstractObject* object, IHierStorage* node, const std::string& childName, int index);
bool SaveObject(TAbstractObject* object, IHierStorage* node);
// Appends a child (empty name: the storage tag) and saves into it; an object
// that is not Stored is skipped (true).
bool SaveObjectChild(TAbstractObject* object, IHierStorage* node, const std::string& childName);
// Creates T and loads it from the child; nothing when that fails.
template <class T>
Ref<T> CreateAndLoadClass(IHierStorage* node, const std::string& childName, int index) {
  if (node && !childName.empty() && index >= node->GetChildCount(childName)) return nullptr;
  Ref<T> object = CreateWithParams<T>();
  if (!LoadObjectChild(object.get(), node, childName, index)) return nullptr;
  return object;
}

}  // namespace kalio
