#include "widgets/particle_classes.h"

#include "framework/class_registry.h"
#include "widgets/function_particle_system.h"
#include "widgets/multi_particle_system.h"

namespace kalio {

// Registers both particle widget classes under the names they are created by from stored elements.
void RegisterParticleClasses() {
  RegisterObjectClass<TFunctionParticleSystem>("function_particle_system");
  RegisterObjectClass<TMultiParticleSystem>("multi_particle_system");
}

}  // namespace kalio
