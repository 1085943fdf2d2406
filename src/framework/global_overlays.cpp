/*
 * Places GUID-named parameter overlays over storage nodes and keeps one process-wide table of
 * them. ApplyOverlay looks up the overlay by GUID and wraps the node in a new TOverlayStorageView.
 * The view answers ReadValue from the overlay and forwards every other call to the node.
 * GlobalOverlays creates the table on first use, and ResetGlobalOverlays drops it.
 */
#include "framework/global_overlays.h"

namespace kalio {

Ref<IHierStorage> TReplaceableObjectParamCollection::MakeView(const Ref<IHierStorage>& base) {
  // A null base gives no view, so a view always has a node to forward to.
  if (!base) return nullptr;
  return Ref<IHierStorage>(new TOverlayStorageView(Ref<IParamCollection>(this), base));
}

Value TOverlayStorageView::ReadValue(const std::string& name, const Value& def) {
  if (overlay_ && overlay_->Has(name)) {
    Value result = overlay_->Get(name);
    // The base is read with the caller's default, so the comparison matches what the node alone
    // would answer. For example, an overlay value "5" over an attribute "5" deletes the parameter,
    // but this read still answers "5".
    Value own = base_->ReadValue(name, def);
    if (own.AsString() == result.AsString() && own.IsObject() == result.IsObject())
      overlay_->Delete(Value(name));
    return result;
  }
  return base_->ReadValue(name, def);
}

void TGlobalReplaceableObjectParams::Create() {
  TStaticCreationPersistItemCollection::Create();
  storageTag_ = "global_replaceable_object_params";
  itemTag_ = "params";
  SetItemClass<TReplaceableObjectParamCollection>();
}

Ref<IReplaceableObjectParamCollection> TGlobalReplaceableObjectParams::GetOverlay(const Value& key) const {
  Ref<TAbstractObject> item = GetItem(key);
  return Ref<IReplaceableObjectParamCollection>(dynamic_cast<IReplaceableObjectParamCollection*>(item.get()));
}

bool TGlobalReplaceableObjectParams::AddOverlay(const Ref<IReplaceableObjectParamCollection>& overlay) {
  if (!overlay) return false;
  return items_.Add(overlay->GetName(), Ref<TAbstractObject>(overlay.get()));
}

Ref<IReplaceableObjectParamCollection> TGlobalReplaceableObjectParams::GetOrCreateOverlay(
    const std::string& guid, bool create) {
  Ref<IReplaceableObjectParamCollection> overlay = GetOverlay(Value(guid));
  // An existing overlay is returned whether or not create is set.
  if (overlay || !create) return overlay;
  Ref<TReplaceableObjectParamCollection> fresh = CreateWithParams<TReplaceableObjectParamCollection>();
  fresh->SetName(guid);
  overlay = Ref<IReplaceableObjectParamCollection>(fresh.get());
  AddOverlay(overlay);
  return overlay;
}

Ref<IHierStorage> TGlobalReplaceableObjectParams::ApplyOverlay(const std::string& guid, IHierStorage* node) {
  Ref<IHierStorage> base(node);
  // With no node or an empty GUID, the node itself is the result, or an empty reference for a null
  // node.
  if (!node || guid.empty()) return base;
  Ref<IReplaceableObjectParamCollection> overlay = GetOverlay(Value(guid));
  if (!overlay) return base;
  return overlay->MakeView(base);
}

namespace {

Ref<TGlobalReplaceableObjectParams>& GlobalInstance() {
  static Ref<TGlobalReplaceableObjectParams> instance;
  return instance;
}

}  // namespace

TGlobalReplaceableObjectParams& GlobalOverlays() {
  Ref<TGlobalReplaceableObjectParams>& instance = GlobalInstance();
  if (!instance) instance = CreateWithParams<TGlobalReplaceableObjectParams>();
  return *instance;
}

// The next GlobalOverlays call builds a new, empty table.
void ResetGlobalOverlays() { GlobalInstance().reset(); }

Ref<IHierStorage> ApplyGlobalOverlay(const std::string& guid, IHierStorage* node) {
  return GlobalOverlays().ApplyOverlay(guid, node);
}

}  // namespace kalio
