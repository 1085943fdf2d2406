#include "framework/register_classes.h"

namespace kalio {

void RegisterFrameworkClasses() {
  static bool done = false;
  if (done) return;
  done = true;
}

}  // namespace kalio
