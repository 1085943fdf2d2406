#pragma once

namespace kalio {

// Registers the type names of the controls.
void RegisterControlClasses();

}  // namespace kalio
