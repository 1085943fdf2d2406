// SSE2 row kernels: 16-byte vectors, two pixels per vector. SSE2 is part of
// every x86-64 processor, so this set needs no run-time check there.
#include <emmintrin.h>

#include <cstdint>
#include <type_traits>

#include "engine/blend.h"

#if defined(__x86_64__) || defined(__i386__)
#if defined(__SSE2__)
#define KALIO_HAVE_SSE2_SET 1
#define KALIO_VBYTES 16
#define KALIO_SIMD_NS sse2
#define KALIO_SIMD_NAME "sse2"
#include "engine/blend_simd.inc"
#endif
#endif

namespace kalio::blend {

const Kernels* Sse2Kernels() {
#ifdef KALIO_HAVE_SSE2_SET
  return &sse2::kKernels;
#else
  return nullptr;
#endif
}

}  // namespace kalio::blend
