/*
 * Loads and saves a client type's parameters together with its per-service percentages and their
 * default. The collection keys types by name and switches every type's patience parameters between
 * their normal values and the bonus level's values. Each switch writes into the parameter set a
 * client later reads.
 */
#include "game/defs/client_types.h"

#include "framework/storage_values.h"

namespace kalio {

void TClientType::Create() {
  TParamsPropertyObject::Create();
  storageTag_ = "client_type";
  probabilities_ = NewParamCollection();
}

int TClientType::GetServiceProbability(const std::string& service) const {
  // A service the type does not list takes the default; a listed one is read with the default as
  // the fallback.
  if (!probabilities_->Has(service)) return default_;
  return static_cast<int>(probabilities_->Get(service).AsInt(default_));
}

void TClientType::DoLoad(IHierStorage* node) {
  TParamsPropertyObject::DoLoad(node);
  // Cleared first, so a reload keeps no service from the previous load.
  probabilities_->Clear();
  Ref<IHierStorage> child = node->GetChild(kProbabilities, 0);
  default_ = ReadInt(child.get(), "default", 0);
  if (child) probabilities_->Load(child.get());
}

void TClientType::DoSave(IHierStorage* node) {
  TParamsPropertyObject::DoSave(node);
  // A type with no chances and a default of 0 writes no child node at all.
  if (probabilities_->Count() == 0 && default_ == 0) return;
  Ref<IHierStorage> child = node->AddChild(kProbabilities);
  if (!child) return;
  if (default_ != 0) WriteInt(child.get(), "default", default_, true);
  probabilities_->Save(child.get());
}

void TClientTypeCollection::Create() {
  TStaticCreationPersistItemCollection::Create();
  storageTag_ = "client_types";
  itemTag_ = "client_type";
  SetItemClass<TClientType>();
}

Ref<IClientType> TClientTypeCollection::GetClientType(const Value& key) const {
  // An item that is not a client type gives null rather than a wrong pointer.
  return Ref<IClientType>(dynamic_cast<IClientType*>(GetItem(key).get()));
}

bool TClientTypeCollection::AddClientType(const Ref<IClientType>& type) {
  // A null type is refused; otherwise the result is that of adding it under its own name.
  return type && items_.Add(type->GetName(), Ref<TAbstractObject>(type.get()));
}

namespace {

// target := source, or no target at all without a source.
void CopyOrDrop(IParamCollection* params, const std::string& target, const std::string& source) {
  if (params->Has(source))
    params->SetParam(target, params->Get(source));
  else
    params->Delete(Value(target));
}

}  // namespace

void TClientTypeCollection::SetNormalPatience() {
  for (int i = 0; i < Count(); ++i)
    if (Ref<IClientType> type = GetClientType(Value(i))) {
      Ref<IParamCollection> params = type->GetParams();
      CopyOrDrop(params.get(), "init_patience_value", "init_patience_value_def");
      CopyOrDrop(params.get(), "patience_rate", "patience_rate_def");
    }
}

void TClientTypeCollection::SetBonusPatience() {
  for (int i = 0; i < Count(); ++i)
    if (Ref<IClientType> type = GetClientType(Value(i))) {
      Ref<IParamCollection> params = type->GetParams();
      // A rate of 60 seconds per heart gives a heart duration of 60000 ms, or 39600 ms for a VIP.
      params->SetParam("init_patience_value", Value(kBonusHearts));
      params->SetParam("patience_rate", Value(kBonusPatienceRate));
    }
}

}  // namespace kalio
