#include "engine/blend.h"

namespace kalio::blend {
namespace {

const Kernels* Widest() {
  if (const Kernels* k = Avx2Kernels()) return k;
  if (const Kernels* k = Sse2Kernels()) return k;
  return &ScalarKernels();
}

const Kernels* g_override = nullptr;

}  // namespace

const Kernels& ActiveKernels() {
  if (g_override) return *g_override;
  // Chosen once: the processor does not change while the program runs.
  static const Kernels* const widest = Widest();
  return *widest;
}

void SetActiveKernels(const Kernels* kernels) { g_override = kernels; }

}  // namespace kalio::blend
