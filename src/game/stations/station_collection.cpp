#include "game/stations/station_collection.h"

#include <algorithm>

namespace kalio {

Ref<IStation> TStationCollection::GetStation(int index) const {
  return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)] : nullptr;
}

void TStationCollection::AddStation(const Ref<IStation>& station) {
  if (station) items_.push_back(station);
}

bool TStationCollection::RemoveStation(IStation* station) {
  auto it = std::find_if(items_.begin(), items_.end(),
                         [station](const Ref<IStation>& s) { return s.get() == station; });
  if (it == items_.end()) return false;
  items_.erase(it);
  return true;
}

void TStationCollection::Clear() {
  // Moved out first: a station going away must find the collection whole.
  std::vector<Ref<IStation>> old;
  old.swap(items_);
}

Ref<IStationCollection> NewStationCollection() { return MakeRef<TStationCollection>(); }

}  // namespace kalio
