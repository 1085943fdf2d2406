// The particle systems, registered by name.
#pragma once

namespace kalio {

void RegisterParticleClasses();

}  // namespace kalio
