#pragma once

namespace kalio {

// Registers the type names of the stations' family: the stations and their
// kinds, the worker, the animation pool, the tool stations and the trinket
// manager.
void RegisterStationClasses();

}  // namespace kalio
