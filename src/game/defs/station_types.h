// Station types and what a service asks of the station that performs it.
// The main screen holds the station types and publishes them as
// "StationTypes"; a station reads its type's parameters and, for each
// service, the values below from the service's definition.
#pragma once

#include <string>

#include "framework/params.h"
#include "game/game_interfaces.h"

namespace kalio {

// "station_type": a named parameter set ("properties").
class TStationType : public TParamsPropertyObject {
 public:
  void Create() override;
};

// "station_types"/"station_type", keyed by name.
class TStationTypeCollection : public TStaticCreationPersistItemCollection,
                               public virtual IStationTypeCollection {
 public:
  void Create() override;
  Ref<IParamsPropertyObject> GetStationType(const Value& key) const override;
  bool AddStationType(const Ref<IParamsPropertyObject>& type) override;

 protected:
  void AddItem(const Ref<TAbstractObject>& item) override { AddItemByName(item); }
};

// A service as a station of some upgrade level performs it. The
// level-dependent values are named by the value's name followed by the
// level in decimal ("duration1", "worker_duration1").
struct TStationService {
  static constexpr int kDefaultDuration = 2000;
  static constexpr int kDefaultUnavailableTime = 3000;
  static constexpr int kDefaultVariants = 5;

  // "duration" + level: how long the service runs.
  int duration = kDefaultDuration;
  // "worker_duration" + level: how long the worker is held (by default the
  // whole service; the music box and the candy stand hold it 200 ms
  // longer, see Read).
  int workerDuration = kDefaultDuration;
  // "required_station_upgrade_level": a lower station refuses the service.
  int requiredLevel = 0;
  // "show_time_where_service_not_available": how long the refusal shows.
  int unavailableTime = kDefaultUnavailableTime;
  // "cost": what the client is billed.
  int cost = 0;
  // "mini_game", "small_mini_game": the service is played.
  bool miniGame = false;
  bool smallMiniGame = false;
  // "service_variants": the small mini-game's variants.
  int variants = kDefaultVariants;
  // "client_animation_name" (default: the service's name) and
  // "worker_animation_name" (default empty): the pool animations shown.
  std::string clientAnimation;
  std::string workerAnimation;
  // "worker_animation_top": the worker's animation is drawn over the
  // client's.
  bool workerAnimationOnTop = false;
  // "patience_rate" (music box): how much more patient clients become.
  double patienceRate = 1.0;

  // The values of service at a station of that upgrade level; the worker
  // is held workerExtra ms longer than the service by default.
  static TStationService Read(const IService* service, int upgradeLevel, int workerExtra = 0);
};

}  // namespace kalio
