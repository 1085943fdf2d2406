/*
 * Registers the engine's resource, sound and music classes with the class registry under the names
 * that storage uses. The framework's own classes are registered first. A static flag makes every
 * call after the first one do nothing.
 */
#include "engine/register_classes.h"

#include "engine/bitmap_font.h"
#include "engine/resources.h"
#include "engine/sounds.h"
#include "framework/class_registry.h"
#include "framework/register_classes.h"

namespace kalio {

void RegisterEngineClasses() {
  // The flag is set before any registration, so a call that re-enters while registration is still
  // running also returns at once.
  static bool done = false;
  if (done) return;
  done = true;
  // Framework classes are registered before the engine's classes.
  RegisterFrameworkClasses();
  // Resources.
  RegisterObjectClass<TImageResource>("ImageResource");
  RegisterObjectClass<TFontResource>("FontResource");
  RegisterObjectClass<TFontSubstituteResource>("FontSubstituteResource");
  RegisterObjectClass<TSoundResource>("SoundResource");
  RegisterObjectClass<TSoundGroupResource>("SoundGroupResource");
  RegisterObjectClass<TMusicResource>("MusicResource");
  RegisterObjectClass<TMusicGroupResource>("MusicGroupResource");
  // Sounds and music of widgets and screens.
  RegisterObjectClass<TSound>("Sound");
  RegisterObjectClass<TMusic>("Music");
}

}  // namespace kalio
