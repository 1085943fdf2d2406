// Hierarchical storage: the node and document interfaces through which every
// object loads and saves itself. A node is an element; its values are the
// element's attributes, its children child elements, and it may carry text.
// All strings are UTF-8.
#pragma once

#include <string>

#include "framework/abstract_object.h"
#include "framework/value.h"

namespace kalio {

class IStoragePersist;

class IHierStorage : public virtual TAbstractObject {
 public:
  virtual std::string GetNodeName() = 0;
  virtual int GetValueCount() = 0;
  virtual std::string GetValueName(int index) = 0;
  virtual Value ReadValueAt(int index, const Value& def) = 0;
  // The attribute, else the fallback node's value, else def.
  virtual Value ReadValue(const std::string& name, const Value& def) = 0;
  virtual void WriteValueAt(int index, const Value& value) = 0;
  virtual void WriteValue(const std::string& name, const Value& value) = 0;
  virtual void DeleteValue(const std::string& name) = 0;
  virtual Ref<IHierStorage> AddChild(const std::string& name) = 0;
  virtual int GetChildCount(const std::string& name) = 0;
  virtual Ref<IHierStorage> GetChild(const std::string& name, int index) = 0;
  virtual Ref<IHierStorage> SelectNode(const std::string& path) = 0;
  virtual std::string GetText() = 0;
  virtual void SetText(const Value& value) = 0;
  virtual Value GetChildText(const std::string& name) = 0;
  virtual void SetChildText(const std::string& name, const Value& value) = 0;
  virtual bool AppendCopy(IHierStorage* node) = 0;
  virtual void RemoveChild(IHierStorage* node) = 0;
  virtual std::string GetXml() = 0;
  virtual std::string GetContent() = 0;
  virtual void SetContent(const std::string& value) = 0;
  virtual Value GetChildContent(const std::string& name) = 0;
  virtual void SetChildContent(const std::string& name, const std::string& value) = 0;
  // container may be empty.
  virtual Ref<IHierStorage> FindChildByPath(const std::string& path, const std::string& container) = 0;
  virtual void Clear() = 0;
};

class IHierStorageRoot : public virtual TAbstractObject {
 public:
  virtual bool CreateDocument(const std::string& rootName) = 0;
  virtual bool LoadFromResource(const std::string& name) = 0;
  virtual bool LoadFromString(const std::string& text) = 0;
  virtual void LoadObject(IStoragePersist* object) = 0;
  virtual bool SaveToStream(const std::string& name, bool binary) = 0;
  virtual std::string GetXmlText() = 0;
  virtual void SaveObject(IStoragePersist* object) = 0;
  virtual Ref<IHierStorage> Root() = 0;
};

// The document behind a node, when the node came from this storage (every
// node does); nothing for a foreign implementation.
Ref<IHierStorageRoot> GetRootStorage(IHierStorage* node);

Ref<IHierStorageRoot> CreateRootStorage(const std::string& rootName);
// Parses a file's bytes: UTF-8 unless an XML declaration names another
// encoding, which is read as windows-1252 text. Nothing on a parse error or
// unless the text is exactly one root element.
// error, when given, receives the parser's message on failure.
Ref<IHierStorageRoot> ParseXmlBuffer(const std::string& buffer, std::string* error = nullptr);
// Parses UTF-8 XML text; nothing unless it is exactly one root element.
Ref<IHierStorage> CreateStorageFromUTF8(const std::string& text, std::string* error = nullptr);
Ref<IHierStorageRoot> LoadStorageFromResource(const std::string& name);
// A storage reference: "file=PATH[\cryptkey=KEY]".
Ref<IHierStorage> OpenFileStorage(const std::string& reference);
// Writes the node's whole document to the reference's file (encrypted with
// its cryptkey), creating missing folders, through a temporary file that is
// renamed over the old one. False when nothing was written.
bool SaveFileStorage(IHierStorage* node, const std::string& reference);
void ClearStorageCache();

// How IHierStorageRoot::LoadObject/SaveObject reach an object's Load/Save.
// The object model installs these at start-up; until then both do nothing.
using StoragePersistHook = void (*)(IStoragePersist* object, IHierStorage* node);
void SetStoragePersistHooks(StoragePersistHook load, StoragePersistHook save);

}  // namespace kalio
