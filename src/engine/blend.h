// Row kernels of the blend modes. Each kernel works on one row of `count`
// pixels (B, G, R, A bytes) with raw pointers; the surface does the clipping
// and picks the kernel. There are three sets of the same kernels: the scalar
// reference, SSE2 (every x86-64 processor) and AVX2 (chosen at run time when
// the processor has it). The accelerated sets must give exactly the bytes of
// the scalar reference; the engine tests prove it on random rows.
#pragma once

#include <cstdint>

namespace kalio::blend {

// What a row kernel needs besides the pixels.
struct RowArgs {
  int op = 255;           // opacity 0 … 255
  bool dstAlpha = false;  // the destination keeps alpha; false forces written alpha to 255
  uint32_t colour = 0;    // fill colour, 0xAARRGGBB
  int e = 0;              // fill strength: (op × ka) div 255 for normal fills,
                          // (op × ka) >> 8 for the modes screen … addition
};

// Draw kernels: dst row, src row.
enum DrawKind : int {
  kDrawCopy = 0,         // 4-byte copy ("bltfast", normal of an opaque source at full opacity)
  kDrawNormalOpaqueSrc,  // normal, source without alpha, op < 255
  kDrawNormalAlpha,      // normal, source with alpha, op 255
  kDrawNormalAlphaOp,    // normal, source with alpha, op < 255
  kDrawScreen,
  kDrawOverlay,
  kDrawLinearLight,
  kDrawAddition,
  kDrawMaxOpaque,
  kDrawKindCount
};

// Fill kernels: dst row, mask row (ignored by the kinds that need no mask).
enum FillKind : int {
  kFillSolid = 0,  // mask without alpha, e = 255
  kFillNoMask,     // mask without alpha, e < 255
  kFillMask,       // normal through the mask's alpha
  kFillScreen,
  kFillOverlay,
  kFillLinearLight,
  kFillAddition,
  kFillMaxOpaque,
  kFillKindCount
};

using DrawRowFn = void (*)(uint8_t* dst, const uint8_t* src, int count, const RowArgs& args);
using FillRowFn = void (*)(uint8_t* dst, const uint8_t* mask, int count, const RowArgs& args);

// Bilinear sample at 16.16 position (u, v) of a source (pixels, width,
// height, stride); the one-pixel ring around the source reads `outside`
// instead. Result 0xAARRGGBB, unforced. Only called for positions whose
// four neighbours include at least one ring or source pixel.
using BilinearFn = uint32_t (*)(const uint8_t* pixels, int width, int height, int stride, int64_t u,
                                int64_t v, uint32_t outside);

// Bilinear samples along a line of the destination: dst pixel i gets the
// sample at (u + i × du, v + i × dv), for count pixels whose four
// neighbours all lie inside the source (the caller makes sure: no ring
// pixel is read, so none is passed). The bytes are BilinearSample's.
using BilinearRowFn = void (*)(uint8_t* dst, int count, const uint8_t* pixels, int stride, int64_t u,
                               int64_t v, int64_t du, int64_t dv);

struct Kernels {
  const char* name;
  DrawRowFn draw[kDrawKindCount];
  FillRowFn fill[kFillKindCount];
  BilinearFn bilinear;
  BilinearRowFn bilinearRow;
};

const Kernels& ScalarKernels();
// Null when this build or processor cannot run the set.
const Kernels* Sse2Kernels();
const Kernels* Avx2Kernels();

// The set the surfaces use: the widest the processor runs, chosen once.
const Kernels& ActiveKernels();
// Overrides the choice (benchmarks and tests); null restores the default.
void SetActiveKernels(const Kernels* kernels);

// The scalar reference of the bilinear sample.
uint32_t BilinearSample(const uint8_t* pixels, int width, int height, int stride, int64_t u, int64_t v,
                        uint32_t outside);
// The scalar reference of the row of inside samples.
void BilinearSampleRow(uint8_t* dst, int count, const uint8_t* pixels, int stride, int64_t u, int64_t v,
                       int64_t du, int64_t dv);

}  // namespace kalio::blend
