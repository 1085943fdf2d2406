#pragma once

namespace kalio {

// Registers the type names of the clients' family: the client widget.
void RegisterClientClasses();

}  // namespace kalio
