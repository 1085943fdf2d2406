/*
 * Sets the hint collection's storage tags and its parameter-object item class.
 */
#include "game/defs/hints.h"

namespace kalio {

void THintCollection::Create() {
  TStaticCreationPersistItemCollection::Create();
  storageTag_ = "hints";
  itemTag_ = "hint";
  SetItemClass<TParamsPropertyObject>();
}

}  // namespace kalio
