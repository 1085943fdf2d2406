#pragma once

namespace kalio {

// The type names of the appearance and transition effects, the scenarios
// and the state machines.
void RegisterEffectAndScenarioClasses();

}  // namespace kalio
