#pragma once

namespace kalio {

// The shop's types: the board, the screen, the shop item, the purchase
// dialog, the medal board and the purchase effect.
void RegisterShopClasses();

}  // namespace kalio
