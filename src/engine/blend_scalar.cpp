// The scalar reference of every blend formula. The accelerated kernels are
// checked byte for byte against these, so they are written for clarity, one
// pixel at a time, exactly as the integer formulas read. ">>" on a negative
// int is the arithmetic shift (floor division), which C++20 guarantees.
#include <algorithm>
#include <cstring>
#include <limits>

#include "engine/blend.h"

namespace kalio::blend {
namespace {

inline int Clamp255(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// Called after a kernel has written alpha, so a destination without alpha always ends at 255,
// whatever the formula gave.
inline void Force(uint8_t* d, const RowArgs& a) {
  if (!a.dstAlpha) d[3] = 255;
}

inline void SetPixel(uint8_t* d, int b, int g, int r, int alpha) {
  d[0] = static_cast<uint8_t>(b);
  d[1] = static_cast<uint8_t>(g);
  d[2] = static_cast<uint8_t>(r);
  d[3] = static_cast<uint8_t>(alpha);
}

// Screen, overlay, linear light and addition share their shape: colour
// channels from s and d, alpha from c and da. s is 3 colour bytes.
template <int kMode>
inline void ModePixel(uint8_t* d, const uint8_t* s, int c) {
  const int da = d[3];
  for (int i = 0; i < 3; ++i) {
    const int dc = d[i];
    const int sc = s[i];
    int v;
    if constexpr (kMode == kDrawScreen) {
      // Worked example: dc = 100, sc = 0, c = 255 gives 255 + ((255 × ((−155) >> 1)) >> 7) = 255 +
      // ((255 × −78) >> 7) = 255 − 156 = 99. A black source leaves the destination almost as it
      // was; the shifts floor, and Clamp255 bounds the result.
      v = Clamp255(255 + (((255 - (sc * c >> 8)) * ((dc - 255) >> 1)) >> 7));
    } else if constexpr (kMode == kDrawOverlay) {
      // A dark destination (below 128) multiplies, giving sc × dc / 128; a light one screens. The
      // result is then mixed with dc at a weight of c out of 256.
      const int o = dc >= 128 ? 255 - (((255 - sc) * (255 - dc)) >> 7) : (sc * dc) >> 7;
      v = (o * c + dc * (255 - c)) >> 8;
    } else if constexpr (kMode == kDrawLinearLight) {
      // h lies in −127 … 127. sc = 0 gives −127 because the division truncates, where >> would
      // floor to −128. Example: dc = 100, sc = 255, c = 128 gives 100 + 127 × 128 / 128 = 227.
      const int h = (2 * sc - 255) / 2;  // C++ division truncates toward zero
      v = Clamp255(dc + h * c / 128);
    } else {
      v = std::min(255, dc + ((sc * c) >> 8));
    }
    d[i] = static_cast<uint8_t>(v);
  }
  int a;
  if constexpr (kMode == kDrawScreen) {
    a = Clamp255(c + (((255 - (255 * c >> 8)) * (da >> 1)) >> 7));
  } else {
    // Alpha only grows toward 255: c = 128, da = 255 gives 128 + ((127 × 255) >> 8) = 254.
    a = c + (((255 - c) * da) >> 8);
  }
  d[3] = static_cast<uint8_t>(a);
}

// ---- Draw ----

void DrawCopy(uint8_t* d, const uint8_t* s, int n, const RowArgs&) {
  // memmove keeps the copy correct even when the two rows overlap.
  if (n > 0) std::memmove(d, s, static_cast<size_t>(n) * 4);
}

void DrawNormalOpaqueSrc(uint8_t* d, const uint8_t* s, int n, const RowArgs& a) {
  const int op = a.op;
  for (int i = 0; i < n; ++i, d += 4, s += 4) {
    // When alpha is kept and the destination pixel is transparent, it takes all four source bytes.
    // Otherwise the colour moves toward the source by op out of 256, and alpha becomes op, or 255
    // when the destination has no alpha.
    if (d[3] != 0 || !a.dstAlpha) {
      for (int k = 0; k < 3; ++k) d[k] = static_cast<uint8_t>(d[k] + (((s[k] - d[k]) * op) >> 8));
      d[3] = a.dstAlpha ? static_cast<uint8_t>(op) : 255;
    } else {
      std::memcpy(d, s, 4);
    }
  }
}

void DrawNormalAlpha(uint8_t* d, const uint8_t* s, int n, const RowArgs& a) {
  for (int i = 0; i < n; ++i, d += 4, s += 4) {
    const int sa = s[3];
    // A fully transparent source pixel leaves the destination untouched, so Force is skipped as
    // well.
    if (sa == 0) continue;
    const int da = d[3];
    if (da == 0) {
      std::memcpy(d, s, 4);
    } else {
      for (int k = 0; k < 3; ++k) d[k] = static_cast<uint8_t>(d[k] + (((s[k] - d[k]) * sa) >> 8));
      // sa = 128, da = 255 gives 128 + ((127 × 256) >> 8) = 255.
      d[3] = static_cast<uint8_t>(sa + (((255 - sa) * (da + 1)) >> 8));
    }
    Force(d, a);
  }
}

void DrawNormalAlphaOp(uint8_t* d, const uint8_t* s, int n, const RowArgs& a) {
  for (int i = 0; i < n; ++i, d += 4, s += 4) {
    const int sa = s[3];
    if (sa == 0) continue;
    // Coverage is the source alpha scaled by op: sa = 255, op = 128 gives 127.
    const int c = (sa * a.op) >> 8;
    const int da = d[3];
    if (da == 0) {
      SetPixel(d, s[0], s[1], s[2], c);
    } else {
      for (int k = 0; k < 3; ++k) d[k] = static_cast<uint8_t>(d[k] + (((s[k] - d[k]) * c) >> 8));
      d[3] = static_cast<uint8_t>(da + (((255 - da) * c) >> 8));
    }
    Force(d, a);
  }
}

template <int kMode>
void DrawMode(uint8_t* d, const uint8_t* s, int n, const RowArgs& a) {
  for (int i = 0; i < n; ++i, d += 4, s += 4) {
    const int sa = s[3];
    if (sa == 0) continue;
    ModePixel<kMode>(d, s, (sa * a.op) >> 8);
    Force(d, a);
  }
}

void DrawMaxOpaque(uint8_t* d, const uint8_t* s, int n, const RowArgs& a) {
  for (int i = 0; i < n; ++i, d += 4, s += 4) {
    const int c = (s[3] * a.op) >> 8;
    // The pixel is written only where the scaled source alpha reaches the destination's alpha;
    // ties overwrite. Without destination alpha, the copied source alpha byte stays as it is and
    // is not forced.
    if (c < d[3]) continue;
    std::memcpy(d, s, 4);
    if (a.dstAlpha) d[3] = static_cast<uint8_t>(c);
  }
}

// ---- FillColor ----

struct Colour {
  int b, g, r, a;
  explicit Colour(uint32_t v)
      : b(static_cast<int>(v & 0xFF)),
        g(static_cast<int>((v >> 8) & 0xFF)),
        r(static_cast<int>((v >> 16) & 0xFF)),
        a(static_cast<int>(v >> 24)) {}
};

void FillSolid(uint8_t* d, const uint8_t*, int n, const RowArgs& a) {
  const Colour k(a.colour);
  for (int i = 0; i < n; ++i, d += 4) SetPixel(d, k.b, k.g, k.r, a.dstAlpha ? k.a : 255);
}

void FillNoMask(uint8_t* d, const uint8_t*, int n, const RowArgs& a) {
  const Colour k(a.colour);
  const int kc[3] = {k.b, k.g, k.r};
  const int e = a.e;
  for (int i = 0; i < n; ++i, d += 4) {
    if (d[3] != 0 || !a.dstAlpha) {
      // The +255 before >> 8 rounds up: e = 128, colour 255, dst 0 gives (32640 + 255) >> 8 = 128.
      // Alpha keeps the larger of the old alpha and e.
      for (int j = 0; j < 3; ++j) d[j] = static_cast<uint8_t>((e * kc[j] + (255 - e) * d[j] + 255) >> 8);
      d[3] = a.dstAlpha ? static_cast<uint8_t>(std::max<int>(d[3], e)) : 255;
    } else {
      SetPixel(d, k.b, k.g, k.r, e);
    }
  }
}

void FillMask(uint8_t* d, const uint8_t* m, int n, const RowArgs& a) {
  const Colour k(a.colour);
  const int kc[3] = {k.b, k.g, k.r};
  for (int i = 0; i < n; ++i, d += 4, m += 4) {
    // With e = 255 this is exactly m.
    const int c = ((m[3] + 1) * a.e) >> 8;
    if (c == 0) continue;
    const int da = d[3];
    if (da == 0) {
      // A transparent destination takes the fill colour outright, with coverage c as its alpha.
      SetPixel(d, k.b, k.g, k.r, c);
    } else {
      for (int j = 0; j < 3; ++j) d[j] = static_cast<uint8_t>(d[j] + (((kc[j] - d[j]) * c) >> 8));
      d[3] = static_cast<uint8_t>(da + (((255 - da) * c) >> 8));
    }
    Force(d, a);
  }
}

template <int kMode>
void FillMode(uint8_t* d, const uint8_t* m, int n, const RowArgs& a) {
  const Colour k(a.colour);
  const uint8_t s[3] = {static_cast<uint8_t>(k.b), static_cast<uint8_t>(k.g), static_cast<uint8_t>(k.r)};
  for (int i = 0; i < n; ++i, d += 4, m += 4) {
    if (m[3] == 0) continue;
    // Mode fills treat the fill colour as the source pixel and use mask alpha times e as the
    // strength.
    ModePixel<kMode>(d, s, (m[3] * a.e) >> 8);
    Force(d, a);
  }
}

void FillMaxOpaque(uint8_t* d, const uint8_t* m, int n, const RowArgs& a) {
  const Colour k(a.colour);
  for (int i = 0; i < n; ++i, d += 4, m += 4) {
    // This kernel scales by op, not e. The written alpha is c when the destination keeps alpha,
    // and the fill colour's own alpha otherwise.
    const int c = (a.op * m[3]) >> 8;
    if (c < d[3]) continue;
    SetPixel(d, k.b, k.g, k.r, a.dstAlpha ? c : k.a);
  }
}

}  // namespace

const Kernels& ScalarKernels() {
  // Entries are indexed by DrawKind and FillKind, so their order must follow the enums. The fill
  // modes reuse ModePixel by instantiating it with the kDraw constants.
  static const Kernels kernels = {
      "scalar",
      {DrawCopy, DrawNormalOpaqueSrc, DrawNormalAlpha, DrawNormalAlphaOp, DrawMode<kDrawScreen>,
       DrawMode<kDrawOverlay>, DrawMode<kDrawLinearLight>, DrawMode<kDrawAddition>, DrawMaxOpaque},
      {FillSolid, FillNoMask, FillMask, FillMode<kDrawScreen>, FillMode<kDrawOverlay>,
       FillMode<kDrawLinearLight>, FillMode<kDrawAddition>, FillMaxOpaque},
      BilinearSample,
      BilinearSampleRow,
  };
  return kernels;
}

uint32_t BilinearSample(const uint8_t* pixels, int width, int height, int stride, int64_t u, int64_t v,
                        uint32_t outside) {
  // In 16.16 fixed point, the integer part picks the top-left neighbour and the top 7 bits of the
  // fraction are the weight out of 128. Example: u = 0x18000 gives x0 = 1 and wx = 64, so a00 = 0
  // and a10 = 200 give 0 + ((200 × 64) >> 7) = 100.
  const int64_t x0 = u >> 16;
  const int64_t y0 = v >> 16;
  const int wx = static_cast<int>((u & 0xFFFF) >> 9);
  const int wy = static_cast<int>((v & 0xFFFF) >> 9);
  auto at = [&](int64_t x, int64_t y) -> uint32_t {
    // Neighbours outside width × height read the outside colour, so the picture's edges fade into
    // it.
    if (x < 0 || y < 0 || x >= width || y >= height) return outside;
    uint32_t p;
    std::memcpy(&p, pixels + y * stride + x * 4, 4);
    return p;
  };
  const uint32_t p00 = at(x0, y0), p10 = at(x0 + 1, y0), p01 = at(x0, y0 + 1), p11 = at(x0 + 1, y0 + 1);
  uint32_t out = 0;
  // Each of the four bytes is interpolated on its own, first along x in both rows, then along y
  // between the two results.
  for (int shift = 0; shift < 32; shift += 8) {
    const int a00 = static_cast<int>((p00 >> shift) & 0xFF), a10 = static_cast<int>((p10 >> shift) & 0xFF);
    const int a01 = static_cast<int>((p01 >> shift) & 0xFF), a11 = static_cast<int>((p11 >> shift) & 0xFF);
    const int top = (a00 + (((a10 - a00) * wx) >> 7)) & 0xFF;
    const int bottom = (a01 + (((a11 - a01) * wx) >> 7)) & 0xFF;
    const int value = (top + (((bottom - top) * wy) >> 7)) & 0xFF;
    out |= static_cast<uint32_t>(value) << shift;
  }
  return out;
}

void BilinearSampleRow(uint8_t* dst, int count, const uint8_t* pixels, int stride, int64_t u, int64_t v,
                       int64_t du, int64_t dv) {
  // Every neighbour is inside, so the size only has to admit them.
  const int width = std::numeric_limits<int>::max(), height = std::numeric_limits<int>::max();
  // With width and height at the int maximum the bounds test never triggers, so the 0 passed as
  // outside is never read.
  for (int i = 0; i < count; ++i, u += du, v += dv, dst += 4) {
    const uint32_t p = BilinearSample(pixels, width, height, stride, u, v, 0);
    std::memcpy(dst, &p, 4);
  }
}

}  // namespace kalio::blend
