/*
 * Keeps station types as named parameter objects in a collection keyed by name. Read gathers what
 * a station needs from one service's parameters into a TStationService, choosing the
 * level-suffixed keys from the station's upgrade level.
 */
#include "game/defs/station_types.h"

namespace kalio {

void TStationType::Create() {
  TParamsPropertyObject::Create();
  storageTag_ = "station_type";
}

void TStationTypeCollection::Create() {
  TStaticCreationPersistItemCollection::Create();
  storageTag_ = "station_types";
  itemTag_ = "station_type";
  SetItemClass<TStationType>();
}

Ref<IParamsPropertyObject> TStationTypeCollection::GetStationType(const Value& key) const {
  return Ref<IParamsPropertyObject>(dynamic_cast<IParamsPropertyObject*>(GetItem(key).get()));
}

bool TStationTypeCollection::AddStationType(const Ref<IParamsPropertyObject>& type) {
  return type && items_.Add(type->GetName(), Ref<TAbstractObject>(type.get()));
}

TStationService TStationService::Read(const IService* service, int upgradeLevel, int workerExtra) {
  TStationService s;
  // A null service yields the struct's defaults.
  if (!service) return s;
  const Ref<IParamCollection> params = service->GetParams();
  auto integer = [&](const std::string& name, int def) {
    // def serves both as the value of a missing parameter and as AsInt's fallback for one that is
    // not a number.
    return static_cast<int>(params->GetParamValue(name, Value(def)).AsInt(def));
  };
  // A missing flag reads as "no", and a value AsBool cannot read gives false.
  auto yes = [&](const std::string& name) { return params->GetParamValue(name, Value("no")).AsBool(false); };
  const std::string level = std::to_string(upgradeLevel);
  s.duration = integer("duration" + level, kDefaultDuration);
  // The default follows the duration just read: at level 2 with "duration2" = 3000, workerExtra
  // 200 and no "worker_duration2", the worker is held 3200.
  s.workerDuration = integer("worker_duration" + level, s.duration + workerExtra);
  // These keys carry no level suffix, so they are the same at every upgrade level.
  s.requiredLevel = integer("required_station_upgrade_level", 0);
  s.unavailableTime = integer("show_time_where_service_not_available", kDefaultUnavailableTime);
  s.cost = integer("cost", 0);
  s.miniGame = yes("mini_game");
  s.smallMiniGame = yes("small_mini_game");
  s.variants = integer("service_variants", kDefaultVariants);
  // Without "client_animation_name" the service's own name is used.
  s.clientAnimation = params->GetParamValue("client_animation_name", Value(service->GetName())).AsString();
  s.workerAnimation = params->GetParamValue("worker_animation_name", Value("")).AsString();
  s.workerAnimationOnTop = yes("worker_animation_top");
  s.patienceRate = params->GetParamValue("patience_rate", Value(1.0)).AsDouble(1.0);
  return s;
}

}  // namespace kalio
