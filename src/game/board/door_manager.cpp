#include "game/board/door_manager.h"

#include <algorithm>

namespace kalio {

void TDoorManager::Attach(const Ref<IWidget>& door, int doorwayCount) {
  door_ = door;
  doorwayCount_ = std::max(0, doorwayCount);
}

void TDoorManager::Turn(bool opening) {
  if (!door_ || held_) return;
  const int length = static_cast<int>(door_->GetPropertyValueDef("animationtime", Value(0)).AsInt(0));
  if (length <= 0) return;
  const int now = static_cast<int>(door_->GetPropertyValueDef("currenttime", Value(0)).AsInt(0));
  // A door that finished its last turn plays again.
  door_->Restart();
  door_->SetPropertyValue("reverse", Value(!opening));
  // A door half open turns back from where it is.
  door_->SetPropertyValue("currenttime", Value(now >= length ? 0 : length - now));
}

void TDoorManager::Open() {
  if (++doorwayCount_ == 1) Turn(true);
}

void TDoorManager::Close() {
  // A client may leave the doorway it was never counted into (one that was
  // inside before the door was attached).
  if (doorwayCount_ <= 0) return;
  if (--doorwayCount_ == 0) Turn(false);
}

void TDoorManager::SetHeld(bool held) {
  held_ = held;
  if (held) {
    if (door_) {
      door_->SetPropertyValue("reverse", Value(false));
      door_->Restart();
    }
    return;
  }
  if (doorwayCount_ == 0) Turn(false);
}

}  // namespace kalio
