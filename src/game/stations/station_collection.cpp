#include "game/stations/station_collection.h"

#include <algorithm>

namespace kalio {

Ref<IStation> TStationCollection::GetStation(int index) const {
  return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)] : nullptr;
}

void TStationCollection::AddStation(const Ref<IStation>& station) {
  if (station) items_.push_back(station);
}

void TStationCollection::AddStationByDepth(const Ref<IStation>& station) {
  if (!station) return;
  // Equal depths keep the order in which they came.
  auto at = items_.end();
  while (at != items_.begin() && (*(at - 1))->GetZ() > station->GetZ()) --at;
  items_.insert(at, station);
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

Ref<IStation> TStationCollection::StationAt(TPoint point, bool contourOnly) {
  // A hit test may reach a client's code: the list is walked as it was.
  const std::vector<Ref<IStation>> stations = items_;
  for (auto it = stations.rbegin(); it != stations.rend(); ++it)
    if ((*it)->HitTestStation(point, contourOnly, false)) return *it;
  return nullptr;
}

Ref<IStationCollection> NewStationCollection() { return MakeRef<TStationCollection>(); }

}  // namespace kalio
