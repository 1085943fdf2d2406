#pragma once

namespace kalio {

// The type names of the widgets bound to resources: pictures, animations,
// texts and sounds.
void RegisterResourceWidgetClasses();

}  // namespace kalio
