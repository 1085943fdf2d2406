/*
 * Services are named parameter objects in a collection keyed by name, with bulk operations that
 * rewrite every service's "cost".
 */
#include "game/defs/services.h"

namespace kalio {

void TService::Create() {
  TParamsPropertyObject::Create();
  storageTag_ = "service";
}

void TServiceCollection::Create() {
  TStaticCreationPersistItemCollection::Create();
  storageTag_ = "services";
  itemTag_ = "service";
  SetItemClass<TService>();
}

Ref<IService> TServiceCollection::GetService(const Value& key) const {
  return Ref<IService>(dynamic_cast<IService*>(GetItem(key).get()));
}

bool TServiceCollection::AddService(const Ref<IService>& service) {
  return service && items_.Add(service->GetName(), Ref<TAbstractObject>(service.get()));
}

void TServiceCollection::ResetCosts() {
  // Items are visited by index, and an item that is not an IService is skipped.
  for (int i = 0; i < Count(); ++i)
    if (Ref<IService> service = GetService(Value(i))) {
      Ref<IParamCollection> params = service->GetParams();
      // A service without "cost_def" gets a cost of 0.
      params->SetParam("cost", params->GetParamValue("cost_def", Value(0)));
    }
}

void TServiceCollection::SetAllCosts(int value) {
  for (int i = 0; i < Count(); ++i)
    if (Ref<IService> service = GetService(Value(i))) service->GetParams()->SetParam("cost", Value(value));
}

}  // namespace kalio
