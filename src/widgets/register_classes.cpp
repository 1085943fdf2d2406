/*
 * Registers the type names of the widget subsystem's classes with the class registry, after those
 * of the engine subsystem below it. The static flag makes every call after the first return at
 * once.
 */
#include "widgets/register_classes.h"

#include "engine/register_classes.h"
#include "framework/class_registry.h"
#include "widgets/control_classes.h"
#include "widgets/effect_classes.h"
#include "widgets/flash_curve_classes.h"
#include "widgets/particle_classes.h"
#include "widgets/resource_widget_classes.h"
#include "widgets/transform_classes.h"
#include "widgets/widget_classes.h"
#include "widgets/widget_factories.h"

namespace kalio {

void RegisterWidgetsClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  // The engine's classes are registered first, then this subsystem's own widget names, then each
  // group of related widget classes.
  RegisterEngineClasses();
  RegisterObjectClass<TVisualGroupWidget>("group_widget");
  RegisterObjectClass<TSurfaceWidget>("surface_widget");
  RegisterObjectClass<TLinkedSurfaceWidget>("linked_surface_widget");
  RegisterObjectClass<TReplicatorWidget>("replicator_widget");
  RegisterObjectClass<TRectWidget>("rect_widget");
  RegisterObjectClass<TWidgetFactory>("WidgetFactory");
  RegisterEffectAndScenarioClasses();
  RegisterResourceWidgetClasses();
  RegisterControlClasses();
  RegisterTransformClasses();
  RegisterFlashAndCurveClasses();
  RegisterParticleClasses();
}

}  // namespace kalio
