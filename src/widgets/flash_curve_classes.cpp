#include "widgets/flash_curve_classes.h"

#include "framework/class_registry.h"
#include "widgets/flash_scenario.h"

namespace kalio {

void RegisterFlashAndCurveClasses() { RegisterObjectClass<TFlashScenario>("flash_scenario"); }

}  // namespace kalio
