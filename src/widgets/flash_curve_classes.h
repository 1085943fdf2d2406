#pragma once

namespace kalio {

// The type names of the flash scenario and the curve widget.
void RegisterFlashAndCurveClasses();

}  // namespace kalio
