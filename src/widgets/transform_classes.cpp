/*
 * Registers each transform widget class under the type name that definitions use, so the class
 * registry can create it from that name.
 */
#include "widgets/transform_classes.h"

#include "framework/class_registry.h"
#include "widgets/transform_widgets.h"

namespace kalio {

void RegisterTransformClasses() {
  RegisterObjectClass<TSmoothMoveWidget>("smooth_move_widget");
  RegisterObjectClass<TZoomWidget>("zoom_widget");
  RegisterObjectClass<TRotateWidget>("rotate_widget");
  RegisterObjectClass<TTimedRotateWidget>("rotate_widget_timed");
  RegisterObjectClass<TMaskedSurfaceWidget>("masked_widget");
  RegisterObjectClass<TContourWidget>("contour_widget");
  RegisterObjectClass<TCutSectorWidget>("cutsector_widget");
  RegisterObjectClass<TScrollAreaWidget>("scrollarea_widget");
  RegisterObjectClass<TMaskWidget>("mask_widget");
}

}  // namespace kalio
