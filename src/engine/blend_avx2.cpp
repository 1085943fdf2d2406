// AVX2 row kernels: 32-byte vectors, four pixels per vector. Only this file
// is compiled for AVX2 (by the target pragma, no build flag), and the set is
// handed out only when the processor reports AVX2, so the program still runs
// on processors without it. Standard headers come before the pragma so that
// no inline library function is emitted with AVX2 instructions.
#include <immintrin.h>

#include <cstdint>
#include <type_traits>

#include "engine/blend.h"

#if defined(__x86_64__) && defined(__GNUC__)
#define KALIO_HAVE_AVX2_SET 1
#pragma GCC push_options
#pragma GCC target("avx2")
// Lambdas taking 32-byte registers draw a note about the ABI of AVX vectors
// passed between functions compiled with and without AVX; they are all
// inlined within this file, so no such call exists.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
#define KALIO_VBYTES 32
#define KALIO_SIMD_NS avx2
#define KALIO_SIMD_NAME "avx2"
#include "engine/blend_simd.inc"
#pragma GCC diagnostic pop
#pragma GCC pop_options
#endif

namespace kalio::blend {

const Kernels* Avx2Kernels() {
#ifdef KALIO_HAVE_AVX2_SET
  static const bool supported = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return supported ? &avx2::kKernels : nullptr;
#else
  return nullptr;
#endif
}

}  // namespace kalio::blend
