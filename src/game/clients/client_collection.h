// The board's clients in the order they came in.
#pragma once

#include <vector>

#include "game/game_interfaces.h"

namespace kalio {

class TClientCollection : public virtual IClientCollection {
 public:
  int Count() const override { return static_cast<int>(items_.size()); }
  Ref<IClient> GetClient(int index) const override;
  void AddClient(const Ref<IClient>& client) override;
  bool RemoveClient(IClient* client) override;
  void Clear() override;

 private:
  std::vector<Ref<IClient>> items_;
};

}  // namespace kalio
