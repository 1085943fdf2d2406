#pragma once

namespace kalio {

// Registers the type names of the boards' family.
void RegisterBoardClasses();

}  // namespace kalio
