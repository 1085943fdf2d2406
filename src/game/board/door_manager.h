// The salon's entrance door: an animation widget ("door") that opens while
// clients pass through the doorway and closes behind the last of them. The
// board holds it open during opening hours and lets it go when the salon
// closes; from then on every leaving client opens and closes it.
#pragma once

#include <string>

#include "framework/persist_object.h"
#include "widgets/widget_interfaces.h"

namespace kalio {

class TDoorManager : public TNamedObject {
 public:
  // The board makes its door manager with these creation parameters.
  static constexpr const char* kCreationParams = "\\name=door_manager";

  // The door widget (none detaches) and the clients in the doorway now.
  void Attach(const Ref<IWidget>& door, int doorwayCount);
  // One more client in the doorway: the first one opens the door.
  void Open();
  // One client fewer: the last one closes it.
  void Close();
  // Held, the door plays its opening from the start and stays open;
  // released, it closes unless a client is in the doorway.
  void SetHeld(bool held);

  int DoorwayCount() const { return doorwayCount_; }
  bool IsHeld() const { return held_; }
  IWidget* Door() const { return door_.get(); }

 private:
  // Plays the door's animation forward (opening) or backward from where it
  // is now; nothing without a door, while held, or for a door without an
  // animation time.
  void Turn(bool opening);

  int doorwayCount_ = 0;
  Ref<IWidget> door_;
  bool held_ = false;
};

}  // namespace kalio
