#pragma once

namespace kalio {

// The transform widgets' type names.
void RegisterTransformClasses();

}  // namespace kalio
