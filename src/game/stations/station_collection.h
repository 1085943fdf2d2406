// The board's stations in the order they were built (or by depth), and a
// worker's tasks in the order they were given.
#pragma once

#include <vector>

#include "game/game_interfaces.h"

namespace kalio {

class TStationCollection : public virtual IStationCollection {
 public:
  int Count() const override { return static_cast<int>(items_.size()); }
  Ref<IStation> GetStation(int index) const override;
  void AddStation(const Ref<IStation>& station) override;
  void AddStationByDepth(const Ref<IStation>& station) override;
  bool RemoveStation(IStation* station) override;
  void Clear() override;
  Ref<IStation> StationAt(TPoint point, bool contourOnly) override;

 private:
  std::vector<Ref<IStation>> items_;
};

}  // namespace kalio
