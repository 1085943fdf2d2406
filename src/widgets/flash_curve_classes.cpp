/*
 * Registers the flash scenario and the curve widget under the type names definitions use.
 */
#include "widgets/flash_curve_classes.h"

#include "framework/class_registry.h"
#include "widgets/curve_widgets.h"
#include "widgets/flash_scenario.h"

namespace kalio {

void RegisterFlashAndCurveClasses() {
  RegisterObjectClass<TFlashScenario>("flash_scenario");
  RegisterObjectClass<TCurveWidget>("curve_widget");
}

}  // namespace kalio
