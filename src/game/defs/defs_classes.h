#pragma once

namespace kalio {

// Registers the type names of the definitions (levels, salons, services,
// group storage, path graphs).
void RegisterDefsClasses();

}  // namespace kalio
