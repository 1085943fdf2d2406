/*
 * Holds the board's clients as owning references in the order they were added. Index lookups
 * return null when out of range, adding ignores null, and removal matches by pointer.
 */
#include "game/clients/client_collection.h"

#include <algorithm>

namespace kalio {

Ref<IClient> TClientCollection::GetClient(int index) const {
  return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)] : nullptr;
}

void TClientCollection::AddClient(const Ref<IClient>& client) {
  if (client) items_.push_back(client);
}

// Only the first entry holding that pointer is removed; the result is false when there is none.
bool TClientCollection::RemoveClient(IClient* client) {
  auto it = std::find_if(items_.begin(), items_.end(),
                         [client](const Ref<IClient>& c) { return c.get() == client; });
  if (it == items_.end()) return false;
  items_.erase(it);
  return true;
}

void TClientCollection::Clear() {
  // Moved out first: a client going away must find the collection whole.
  std::vector<Ref<IClient>> old;
  old.swap(items_);
}

Ref<IClientCollection> NewClientCollection() { return MakeRef<TClientCollection>(); }

}  // namespace kalio
