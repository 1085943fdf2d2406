/*
 * Registers the class names of the widgets bound to resources with the class registry: images,
 * frame and sequence animations, blinking images, texts and sounds. Each class is entered under
 * the string given beside it.
 */
#include "widgets/resource_widget_classes.h"

#include "framework/class_registry.h"
#include "widgets/resource_widgets.h"
#include "widgets/text_widget.h"

namespace kalio {

void RegisterResourceWidgetClasses() {
  RegisterObjectClass<TImageWidget>("image_widget");
  RegisterObjectClass<TAnimationWidget>("animation_widget");
  RegisterObjectClass<TSequenceAnimationWidget>("sequence_animation_widget");
  RegisterObjectClass<TBlinkWidget>("blink_widget");
  RegisterObjectClass<TTextWidget>("text_widget");
  RegisterObjectClass<TSoundWidget>("sound_widget");
}

}  // namespace kalio
