#include "game/defs/defs_classes.h"

#include "framework/class_registry.h"
#include "game/defs/level_defs.h"

namespace kalio {

// The definitions a file names by "type". The collections, salons,
// services, group storages and path graphs are members of fixed classes
// (the main screen's collections, a salon's graphs) and are never created
// by name.
void RegisterDefsClasses() { RegisterObjectClass<TKalioLevelDef>(TKalioLevelDef::kTypeName); }

}  // namespace kalio
