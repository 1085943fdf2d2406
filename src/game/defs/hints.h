// The hint definitions ("hints"/"hint"): parameter objects by name with
// "level_min", "level_max", "show_always", "state" and "states_count".
#pragma once

#include "framework/params.h"

namespace kalio {

class THintCollection : public TStaticCreationPersistItemCollection {
 public:
  void Create() override;

 protected:
  void AddItem(const Ref<TAbstractObject>& item) override { AddItemByName(item); }
};

}  // namespace kalio
