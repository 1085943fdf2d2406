// The services clients ask for, with their prices.
#pragma once

#include "framework/params.h"
#include "game/game_interfaces.h"

namespace kalio {

// "service": a parameter object ("cost", "cost_def", "station_type_name",
// "mini_game" ...).
class TService : public TParamsPropertyObject, public virtual IService {
 public:
  void Create() override;
};

// "services"/"service", keyed by name.
class TServiceCollection : public TStaticCreationPersistItemCollection, public virtual IServiceCollection {
 public:
  void Create() override;
  void ResetCosts() override;
  Ref<IService> GetService(const Value& key) const override;
  bool AddService(const Ref<IService>& service) override;
  void SetAllCosts(int value) override;

 protected:
  void AddItem(const Ref<TAbstractObject>& item) override { AddItemByName(item); }
};

}  // namespace kalio
