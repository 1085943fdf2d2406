// The function and path types, registered by name.
#pragma once

namespace kalio {

void RegisterFunctionClasses();

}  // namespace kalio
