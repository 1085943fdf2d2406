#pragma once

namespace kalio {

// Registers the type names of this subsystem's classes (and of the
// subsystems below it). Called once at start-up and in test set-up; repeated
// calls do nothing.
void RegisterWidgetsClasses();

}  // namespace kalio
