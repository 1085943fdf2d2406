// What a level is played with, found in the published collections: the
// level's definition, read afresh from its file, and its salon.
#pragma once

#include <optional>

#include "game/game_interfaces.h"

namespace kalio {

struct TLevelPlayData {
  Ref<IKalioLevelDef> level;
  Ref<ISalonDef> salon;
};

// Level number's definition from levels and the salon its "SalonName"
// (default "1") names in salons. Nothing, with one log line saying why, when
// a collection is missing, the number has no reference, the file is missing
// or holds no boutique level, the salon does not exist, or one of the
// salon's path graphs has a segment to a spot it does not have.
std::optional<TLevelPlayData> LoadLevelForPlay(ILevelDefRefCollection* levels, ISalonDefCollection* salons,
                                               int level);

}  // namespace kalio
