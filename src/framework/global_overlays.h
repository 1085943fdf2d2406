// Global parameter overlays: parameter collections named by an object GUID
// that change attribute values of whatever node an object with that
// "_object_guid" loads from, without touching the stored file.
#pragma once

#include <string>

#include "framework/hier_storage.h"
#include "framework/params.h"

namespace kalio {

// One overlay: a parameter collection named by a GUID. It is placed over a
// node through a view (MakeView), one per load, so that nested loads of
// objects with the same GUID each see their own node.
class IReplaceableObjectParamCollection : public virtual IParamCollection, public virtual INamedObject {
 public:
  // A storage node that reads values through the overlay and does
  // everything else on base.
  virtual Ref<IHierStorage> MakeView(const Ref<IHierStorage>& base) = 0;
};

class TReplaceableObjectParamCollection : public TParamCollection,
                                          public virtual IReplaceableObjectParamCollection {
 public:
  Ref<IHierStorage> MakeView(const Ref<IHierStorage>& base) override;
};

// Reading value name through a view: when the overlay has a parameter name,
// its value is the result, and the parameter is deleted when the base node's
// own value (read with the same default) equals it, since it no longer
// changes anything; otherwise the base node's value.
class TOverlayStorageView : public virtual TAbstractObject, public virtual IHierStorage {
 public:
  TOverlayStorageView(Ref<IParamCollection> overlay, Ref<IHierStorage> base)
      : overlay_(std::move(overlay)), base_(std::move(base)) {}

  Value ReadValue(const std::string& name, const Value& def) override;

  std::string GetNodeName() override { return base_->GetNodeName(); }
  int GetValueCount() override { return base_->GetValueCount(); }
  std::string GetValueName(int index) override { return base_->GetValueName(index); }
  Value ReadValueAt(int index, const Value& def) override { return base_->ReadValueAt(index, def); }
  void WriteValueAt(int index, const Value& value) override { base_->WriteValueAt(index, value); }
  void WriteValue(const std::string& name, const Value& value) override { base_->WriteValue(name, value); }
  void DeleteValue(const std::string& name) override { base_->DeleteValue(name); }
  Ref<IHierStorage> AddChild(const std::string& name) override { return base_->AddChild(name); }
  int GetChildCount(const std::string& name) override { return base_->GetChildCount(name); }
  Ref<IHierStorage> GetChild(const std::string& name, int index) override {
    return base_->GetChild(name, index);
  }
  Ref<IHierStorage> SelectNode(const std::string& path) override { return base_->SelectNode(path); }
  std::string GetText() override { return base_->GetText(); }
  void SetText(const Value& value) override { base_->SetText(value); }
  Value GetChildText(const std::string& name) override { return base_->GetChildText(name); }
  void SetChildText(const std::string& name, const Value& value) override {
    base_->SetChildText(name, value);
  }
  bool AppendCopy(IHierStorage* node) override { return base_->AppendCopy(node); }
  void RemoveChild(IHierStorage* node) override { base_->RemoveChild(node); }
  std::string GetXml() override { return base_->GetXml(); }
  std::string GetContent() override { return base_->GetContent(); }
  void SetContent(const std::string& value) override { base_->SetContent(value); }
  Value GetChildContent(const std::string& name) override { return base_->GetChildContent(name); }
  void SetChildContent(const std::string& name, const std::string& value) override {
    base_->SetChildContent(name, value);
  }
  Ref<IHierStorage> FindChildByPath(const std::string& path, const std::string& container) override {
    return base_->FindChildByPath(path, container);
  }
  void Clear() override { base_->Clear(); }

  IHierStorage* Base() const { return base_.get(); }

 private:
  Ref<IParamCollection> overlay_;
  Ref<IHierStorage> base_;
};

// The process-wide table of overlays, keyed by GUID; items "params". The
// game loads and saves it as "global_replaceable_object_params".
class TGlobalReplaceableObjectParams : public TStaticCreationPersistItemCollection {
 public:
  void Create() override;
  Ref<IReplaceableObjectParamCollection> GetOverlay(const Value& key) const;
  bool AddOverlay(const Ref<IReplaceableObjectParamCollection>& overlay);
  // With create, a missing overlay is made empty, named guid and added.
  Ref<IReplaceableObjectParamCollection> GetOrCreateOverlay(const std::string& guid, bool create);
  // The node to load from: a view of the overlay named guid over node, or
  // node itself when there is none.
  Ref<IHierStorage> ApplyOverlay(const std::string& guid, IHierStorage* node);

 protected:
  void AddItem(const Ref<TAbstractObject>& item) override { AddItemByName(item); }
};

// The one instance (created on first use) and its reset for tests and for a
// fresh game load.
TGlobalReplaceableObjectParams& GlobalOverlays();
void ResetGlobalOverlays();
Ref<IHierStorage> ApplyGlobalOverlay(const std::string& guid, IHierStorage* node);

}  // namespace kalio
