// The blend formulas on worked pixels, run through every kernel set the
// processor has, and randomized byte equality of the accelerated kernels
// with the scalar reference.
#include "engine/blend.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/surface.h"

namespace kalio {
namespace {

// The scalar set is always present; the SSE2 and AVX2 sets are added only when their getters
// return non-null. The list becomes the parameter values of BlendTable.
std::vector<const blend::Kernels*> AvailableSets() {
  std::vector<const blend::Kernels*> sets{&blend::ScalarKernels()};
  if (auto* k = blend::Sse2Kernels()) sets.push_back(k);
  if (auto* k = blend::Avx2Kernels()) sets.push_back(k);
  return sets;
}

// Alpha goes in the top byte, then red, green and blue, so Argb(255, 1, 2, 3) is 0xFF010203.
constexpr uint32_t Argb(int a, int r, int g, int b) {
  return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

// Rows wide enough that the vector kernels handle the pixels themselves
// rather than the scalar tail: every pixel of the row is checked.
constexpr int kRow = 11;

// Builds a width-by-1 surface of one colour. The alpha flag is set to the case's value only after
// the pixels are written, so an opaque-flagged surface can still hold alpha 0 or 17, which several
// cases depend on.
Ref<TSurface> Solid(uint32_t colour, bool hasAlpha, int width = kRow) {
  Ref<TSurface> s = MakeRef<TSurface>();
  s->SetSize(width, 1);
  s->SetHasAlpha(true);  // store the alpha byte as given
  for (int x = 0; x < width; ++x) s->SetPixel(x, 0, colour);
  s->SetHasAlpha(hasAlpha);
  return s;
}

class BlendTable : public testing::TestWithParam<const blend::Kernels*> {
 protected:
  // Makes the parameter's set active for Draw and FillColor during the test; TearDown passes
  // nullptr back so later tests don't inherit it.
  void SetUp() override { blend::SetActiveKernels(GetParam()); }
  void TearDown() override { blend::SetActiveKernels(nullptr); }
};

// One Draw case: source colour and alpha flag, destination colour and alpha flag, mode and
// opacity, and the pixel expected across the whole row.
struct DrawCase {
  const char* what;
  BlendMode mode;
  int opacity;
  uint32_t src;
  bool srcAlpha;
  uint32_t dst;
  bool dstAlpha;
  uint32_t expected;
};

TEST_P(BlendTable, DrawWorkedPixels) {
  // Worked alpha for the second case: 128 + (127 * 101 >> 8) = 128 + (12827 >> 8) = 128 + 50 =
  // 178. For "normal with opacity" it is 200 + (55 * 127 >> 8) = 200 + 27 = 227.
  const DrawCase cases[] = {
      {"normal 200 over 100 at alpha 128", BlendMode::Normal, 255, Argb(128, 200, 200, 200), true,
       Argb(255, 100, 100, 100), true, Argb(255, 150, 150, 150)},
      {"normal alpha 128 over da 100", BlendMode::Normal, 255, Argb(128, 200, 0, 0), true,
       Argb(100, 100, 0, 0), true, Argb(128 + (127 * 101 >> 8), 150, 0, 0)},
      // Floor shift: (0 - 255) * 255 >> 8 is -255, so black stays black.
      {"0 over 255 opaque gives 0", BlendMode::Normal, 255, Argb(255, 0, 0, 0), true,
       Argb(255, 255, 255, 255), true, Argb(255, 0, 0, 0)},
      {"transparent source leaves the pixel", BlendMode::Normal, 255, Argb(0, 9, 9, 9), true,
       Argb(77, 1, 2, 3), true, Argb(77, 1, 2, 3)},
      // da = 0 selects the copy even on an opaque surface, then alpha is forced.
      {"half-transparent onto fresh opaque surface", BlendMode::Normal, 255, Argb(128, 10, 20, 30), true,
       Argb(0, 0, 0, 0), false, Argb(255, 10, 20, 30)},
      {"normal with opacity", BlendMode::Normal, 128, Argb(255, 200, 0, 0), true, Argb(200, 100, 0, 0), true,
       Argb(200 + (55 * 127 >> 8), 149, 0, 0)},
      {"normal with opacity onto da 0", BlendMode::Normal, 128, Argb(255, 200, 7, 0), true,
       Argb(0, 100, 0, 0), true, Argb(127, 200, 7, 0)},
      {"opaque source with opacity", BlendMode::Normal, 128, Argb(255, 200, 0, 0), false,
       Argb(255, 100, 0, 0), true, Argb(128, 150, 0, 0)},
      {"opaque source with opacity onto da 0", BlendMode::Normal, 128, Argb(17, 200, 0, 0), false,
       Argb(0, 100, 0, 0), true, Argb(17, 200, 0, 0)},
      {"opaque source at full opacity copies 4 bytes", BlendMode::Normal, 255, Argb(17, 1, 2, 3), false,
       Argb(255, 100, 0, 0), false, Argb(17, 1, 2, 3)},
      {"bltfast copies 4 bytes, alpha and opacity ignored", BlendMode::BltFast, 3, Argb(0, 1, 2, 3), true,
       Argb(255, 100, 0, 0), false, Argb(0, 1, 2, 3)},
      // Source alpha 255 at opacity 255 gives c = 254; with 255 the result would be 254.
      {"screen at op 255 uses 254", BlendMode::Screen, 255, Argb(255, 255, 0, 0), true, Argb(0, 0, 0, 0),
       true, Argb(254, 253, 0, 0)},
      {"screen mid values", BlendMode::Screen, 255, Argb(255, 100, 100, 100), true, Argb(200, 100, 100, 100),
       true, Argb(255, 159, 159, 159)},
      {"overlay d = 127 multiplies", BlendMode::Overlay, 255, Argb(255, 200, 200, 200), true,
       Argb(100, 127, 127, 127), true, Argb(254, 196, 196, 196)},
      {"overlay d = 128 screens", BlendMode::Overlay, 255, Argb(255, 200, 200, 200), true,
       Argb(100, 128, 128, 128), true, Argb(254, 199, 199, 199)},
      {"linear light s = 127 leaves d", BlendMode::LinearLight, 255, Argb(255, 127, 127, 127), true,
       Argb(255, 90, 90, 90), true, Argb(254, 90, 90, 90)},
      {"linear light s = 255 adds 252", BlendMode::LinearLight, 255, Argb(255, 255, 255, 255), true,
       Argb(0, 2, 3, 4), true, Argb(254, 254, 255, 255)},
      // trunc(-127 * 254 / 128) is -252 (toward zero), not -253.
      {"linear light s = 0 subtracts 252", BlendMode::LinearLight, 255, Argb(255, 0, 0, 0), true,
       Argb(255, 255, 252, 100), true, Argb(254, 3, 0, 0)},
      {"addition", BlendMode::Addition, 255, Argb(255, 200, 200, 0), true, Argb(10, 30, 100, 5), true,
       Argb(254, 228, 255, 5)},
      {"addition with opacity", BlendMode::Addition, 128, Argb(255, 200, 0, 0), true, Argb(0, 30, 0, 0), true,
       Argb(127, 129, 0, 0)},
      {"modes force alpha on an opaque surface", BlendMode::Addition, 255, Argb(255, 200, 0, 0), true,
       Argb(0, 30, 0, 0), false, Argb(255, 228, 0, 0)},
      {"max opaque never beats alpha 255", BlendMode::MaxOpaque, 255, Argb(255, 1, 2, 3), true,
       Argb(255, 9, 9, 9), true, Argb(255, 9, 9, 9)},
      {"max opaque takes c >= da", BlendMode::MaxOpaque, 255, Argb(255, 1, 2, 3), true, Argb(254, 9, 9, 9),
       true, Argb(254, 1, 2, 3)},
      {"max opaque forces nothing", BlendMode::MaxOpaque, 255, Argb(100, 1, 2, 3), true, Argb(0, 9, 9, 9),
       false, Argb(100, 1, 2, 3)},
  };
  // SCOPED_TRACE attaches the case's text to any failure. ASSERT_EQ ends the test at the first
  // wrong pixel, so one bad case can't flood the output.
  for (const DrawCase& c : cases) {
    SCOPED_TRACE(c.what);
    Ref<TSurface> src = Solid(c.src, c.srcAlpha);
    Ref<TSurface> dst = Solid(c.dst, c.dstAlpha);
    // Source and destination rectangles both cover the full 11-pixel row, so every pixel goes
    // through the kernel.
    EXPECT_TRUE(dst->Draw(src.get(), {0, 0, kRow, 1}, c.mode, c.opacity, {0, 0, kRow, 1}));
    for (int x = 0; x < kRow; ++x) ASSERT_EQ(dst->GetPixel(x, 0), c.expected) << std::hex << "x=" << x;
  }
}

// One FillColor case. The mask is a solid surface like the others; the cases named "without mask"
// give it pixel 0 and mark it opaque.
struct FillCase {
  const char* what;
  BlendMode mode;
  int opacity;
  uint32_t colour;
  uint32_t maskPixel;
  bool maskAlpha;
  uint32_t dst;
  bool dstAlpha;
  uint32_t expected;
};

TEST_P(BlendTable, FillColorWorkedPixels) {
  // Worked mask case: mask alpha 128 at opacity 255 over 100 gives (128 * 200 + 127 * 100 + 255)
  // >> 8 = 150, the same value as the unmasked half-strength case.
  const FillCase cases[] = {
      {"solid fill forces alpha", BlendMode::Normal, 255, Argb(255, 1, 2, 3), 0, false, Argb(7, 9, 9, 9),
       false, Argb(255, 1, 2, 3)},
      // e = 128: (128 * 200 + 127 * 100 + 255) >> 8 = 150.
      {"fill without mask at half strength", BlendMode::Normal, 128, Argb(255, 200, 0, 0), 0, false,
       Argb(100, 100, 0, 0), true, Argb(128, 150, 0, 0)},
      {"fill without mask keeps higher alpha", BlendMode::Normal, 255, Argb(128, 200, 0, 0), 0, false,
       Argb(200, 100, 0, 0), true, Argb(200, 150, 0, 0)},
      {"fill without mask onto da 0", BlendMode::Normal, 128, Argb(255, 200, 1, 2), 0, false,
       Argb(0, 100, 0, 0), true, Argb(128, 200, 1, 2)},
      {"fill through mask alpha 128", BlendMode::Normal, 255, Argb(255, 200, 0, 0), Argb(128, 0, 0, 0), true,
       Argb(255, 100, 0, 0), true, Argb(255, 150, 0, 0)},
      {"fill through mask onto da 0", BlendMode::Normal, 255, Argb(255, 200, 0, 0), Argb(128, 0, 0, 0), true,
       Argb(0, 100, 0, 0), true, Argb(128, 200, 0, 0)},
      {"fill through mask alpha 0 leaves pixel", BlendMode::Normal, 255, Argb(255, 200, 0, 0),
       Argb(0, 50, 50, 50), true, Argb(3, 100, 0, 0), false, Argb(3, 100, 0, 0)},
      // c = ((255 + 1) * 128) >> 8 = 128.
      {"fill through mask at half opacity", BlendMode::Normal, 128, Argb(255, 200, 0, 0), Argb(255, 0, 0, 0),
       true, Argb(255, 100, 0, 0), false, Argb(255, 150, 0, 0)},
      {"fill through mask, c rounds to 0", BlendMode::Normal, 1, Argb(255, 200, 0, 0), Argb(100, 0, 0, 0),
       true, Argb(55, 100, 0, 0), true, Argb(55, 100, 0, 0)},
      // c = (255 * ((255 * 255) >> 8)) >> 8 = 253.
      {"fill screen", BlendMode::Screen, 255, Argb(255, 255, 0, 0), Argb(255, 0, 0, 0), true,
       Argb(0, 0, 0, 0), true, Argb(253, 252, 0, 0)},
      {"fill addition through mask 128", BlendMode::Addition, 255, Argb(255, 200, 0, 0), Argb(128, 0, 0, 0),
       true, Argb(255, 10, 0, 0), true, Argb(254, 109, 0, 0)},
      {"fill max opaque", BlendMode::MaxOpaque, 255, Argb(9, 1, 2, 3), Argb(255, 0, 0, 0), true,
       Argb(200, 0, 0, 0), true, Argb(254, 1, 2, 3)},
      {"fill max opaque below da", BlendMode::MaxOpaque, 255, Argb(9, 1, 2, 3), Argb(100, 0, 0, 0), true,
       Argb(200, 0, 0, 0), true, Argb(200, 0, 0, 0)},
  };
  for (const FillCase& c : cases) {
    SCOPED_TRACE(c.what);
    Ref<TSurface> mask = Solid(c.maskPixel, c.maskAlpha);
    Ref<TSurface> dst = Solid(c.dst, c.dstAlpha);
    // Both rectangles span the whole row, and FillColor is expected to report success for every
    // case.
    EXPECT_TRUE(dst->FillColor(c.colour, mask.get(), c.mode, c.opacity, {0, 0, kRow, 1}, {0, 0, kRow, 1}));
    for (int x = 0; x < kRow; ++x) ASSERT_EQ(dst->GetPixel(x, 0), c.expected) << std::hex << "x=" << x;
  }
}

// Each instance is named after the set's name field, so a failure shows which kernel set gave the
// wrong pixel.
INSTANTIATE_TEST_SUITE_P(AllSets, BlendTable, testing::ValuesIn(AvailableSets()),
                         [](const testing::TestParamInfo<const blend::Kernels*>& info) {
                           return std::string(info.param->name);
                         });

// Alpha patterns that exercise every branch: random bytes, the special
// values 0 and 255, and runs of them as in sprites: short regular runs, and
// a sprite's clear margins and opaque bodies of any length (long enough to
// cover whole registers of the widest set) with soft edges between them.
void FillRow(std::mt19937& rng, std::vector<uint8_t>& row, int pattern) {
  // Every byte is randomized first. The patterns below then overwrite only the alpha byte, offset
  // 3 of each 4-byte pixel; n is the pixel count.
  for (auto& b : row) b = uint8_t(rng());
  const size_t n = row.size() / 4;
  // Pattern 4 alternates runs: kind 0 is clear, 1 is opaque, 2 is a soft edge with alpha from 1 to
  // 254. Soft runs are 1 to 3 pixels long and the others 1 to 24. A soft run is followed by a
  // clear or opaque one at random, and any clear or opaque run is followed by a soft one.
  if (pattern == 4) {
    int kind = int(rng() % 3);
    for (size_t i = 0; i < n;) {
      const size_t run = kind == 2 ? 1 + rng() % 3 : 1 + rng() % 24;
      for (size_t k = 0; k < run && i < n; ++k, ++i)
        row[i * 4 + 3] = kind == 0 ? 0 : kind == 1 ? 255 : uint8_t(1 + rng() % 254);
      kind = kind == 2 ? int(rng() % 2) : 2;
    }
    return;
  }
  for (size_t i = 0; i < n; ++i) {
    uint8_t& a = row[i * 4 + 3];
    // Pattern 0 keeps random alpha. Pattern 1 makes about a quarter of pixels 0 and a quarter 255.
    // Pattern 2 alternates 5 opaque and 5 clear pixels, starting opaque. Any other pattern clears
    // pixels 0–6, 21–27 and so on, leaving two groups of 7 random between.
    switch (pattern) {
      case 0:
        break;
      case 1: {
        const int r = int(rng() % 4);
        if (r == 0) a = 0;
        if (r == 1) a = 255;
        break;
      }
      case 2:
        a = (i / 5) % 2 ? 0 : 255;  // runs
        break;
      default:
        a = (i / 7) % 3 == 0 ? 0 : a;  // transparent runs between random alpha
        break;
    }
  }
}

// Each case compares every accelerated set's draw and fill kernels with the scalar ones on
// identical inputs, byte for byte. Rows run from 0 to 40 pixels, so an empty row is tested too.
TEST(BlendKernels, AcceleratedSetsMatchScalarReference) {
  const blend::Kernels& ref = blend::ScalarKernels();
  std::vector<const blend::Kernels*> sets;
  if (auto* k = blend::Sse2Kernels()) sets.push_back(k);
  if (auto* k = blend::Avx2Kernels()) sets.push_back(k);
  if (sets.empty()) GTEST_SKIP() << "no accelerated set on this processor";
  std::mt19937 rng(20260512);
  const int kCases = 2500;
  for (int t = 0; t < kCases; ++t) {
    const int n = int(rng() % 41);
    std::vector<uint8_t> dst(size_t(n) * 4), src(size_t(n) * 4);
    FillRow(rng, dst, int(rng() % 5));
    FillRow(rng, src, int(rng() % 5));
    blend::RowArgs args;
    const int opPick = int(rng() % 4);
    // Half of the cases use rng() % 256, which also allows opacity 0. Of the rest, half use 255
    // and half a value from 1 to 254.
    args.op = opPick == 0 ? 255 : opPick == 1 ? 1 + int(rng() % 254) : int(rng() % 256);
    args.dstAlpha = rng() % 2 == 0;
    args.colour = uint32_t(rng());
    args.e = int(rng() % 256);
    for (const blend::Kernels* set : sets) {
      for (int kind = 0; kind < blend::kDrawKindCount; ++kind) {
        // Both kernels start from their own copy of the same destination row, so any difference
        // comes from the kernel alone.
        std::vector<uint8_t> want = dst, got = dst;
        ref.draw[kind](want.data(), src.data(), n, args);
        set->draw[kind](got.data(), src.data(), n, args);
        ASSERT_EQ(got, want) << set->name << " draw kind " << kind << " op " << args.op << " n " << n;
      }
      for (int kind = 0; kind < blend::kFillKindCount; ++kind) {
        std::vector<uint8_t> want = dst, got = dst;
        // The fill kernels receive the same random source row in that argument, so its alpha
        // patterns reach the fill kinds too.
        ref.fill[kind](want.data(), src.data(), n, args);
        set->fill[kind](got.data(), src.data(), n, args);
        ASSERT_EQ(got, want) << set->name << " fill kind " << kind << " e " << args.e << " n " << n;
      }
    }
  }
}

// Every opacity and every source/destination alpha pair once, per mode.
TEST(BlendKernels, AcceleratedSetsMatchOnEveryAlphaPair) {
  const blend::Kernels& ref = blend::ScalarKernels();
  // Only one accelerated set is checked here: AVX2 when present, otherwise SSE2.
  const blend::Kernels* set = blend::Avx2Kernels() ? blend::Avx2Kernels() : blend::Sse2Kernels();
  if (!set) GTEST_SKIP() << "no accelerated set on this processor";
  std::mt19937 rng(7);
  const int n = 256;
  std::vector<uint8_t> src(n * 4), dst(n * 4);
  for (int op : {1, 64, 127, 128, 200, 254, 255}) {
    for (int sa = 0; sa < 256; ++sa) {
      // The destination alpha is the pixel index, so each 256-pixel row pairs one source alpha sa
      // with every destination alpha from 0 to 255. Together, 256 values of sa and 7 opacities
      // cover every pair for each.
      for (int i = 0; i < n; ++i) {
        for (int k = 0; k < 3; ++k) src[i * 4 + k] = uint8_t(rng()), dst[i * 4 + k] = uint8_t(rng());
        src[i * 4 + 3] = uint8_t(sa);
        dst[i * 4 + 3] = uint8_t(i);
      }
      blend::RowArgs args;
      args.op = op;
      // The destination alpha flag alternates with sa's parity, and e follows op, so the fill
      // kinds see the same strengths.
      args.dstAlpha = sa % 2 == 0;
      args.colour = uint32_t(rng());
      args.e = op;
      for (int kind = 0; kind < blend::kDrawKindCount; ++kind) {
        std::vector<uint8_t> want = dst, got = dst;
        ref.draw[kind](want.data(), src.data(), n, args);
        set->draw[kind](got.data(), src.data(), n, args);
        ASSERT_EQ(got, want) << "draw kind " << kind << " op " << op << " sa " << sa;
      }
      for (int kind = 0; kind < blend::kFillKindCount; ++kind) {
        std::vector<uint8_t> want = dst, got = dst;
        ref.fill[kind](want.data(), src.data(), n, args);
        set->fill[kind](got.data(), src.data(), n, args);
        ASSERT_EQ(got, want) << "fill kind " << kind << " op " << op << " m " << sa;
      }
    }
  }
}

// Checks single bilinear samples of random 1-to-5-pixel images, including positions just off the
// image.
TEST(BlendKernels, AcceleratedBilinearMatchesScalarReference) {
  std::vector<const blend::Kernels*> sets;
  if (auto* k = blend::Sse2Kernels()) sets.push_back(k);
  if (auto* k = blend::Avx2Kernels()) sets.push_back(k);
  if (sets.empty()) GTEST_SKIP() << "no accelerated set on this processor";
  std::mt19937 rng(99);
  for (int t = 0; t < 3000; ++t) {
    const int w = 1 + int(rng() % 5), h = 1 + int(rng() % 5);
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (auto& b : px) b = uint8_t(rng());
    // Positions over the source and the one-pixel ring around it.
    const int64_t u = int64_t(rng() % uint32_t((w + 1) * 65536)) - 65536;
    const int64_t v = int64_t(rng() % uint32_t((h + 1) * 65536)) - 65536;
    // The outside colour is random and passed unchanged to the reference and to every set.
    const uint32_t outside = uint32_t(rng());
    const uint32_t want = blend::BilinearSample(px.data(), w, h, w * 4, u, v, outside);
    for (const blend::Kernels* set : sets)
      ASSERT_EQ(set->bilinear(px.data(), w, h, w * 4, u, v, outside), want)
          << set->name << " u " << u << " v " << v << " size " << w << "x" << h;
  }
}

// Runs of samples inside the source, walked along random lines, give the
// bytes of the per-pixel reference in every set (the scalar one included).
TEST(BlendKernels, BilinearRowsMatchTheSampleOfEachPixel) {
  // The scalar set is included, so its row routine is also checked against the per-pixel
  // BilinearSample.
  std::vector<const blend::Kernels*> sets{&blend::ScalarKernels()};
  if (auto* k = blend::Sse2Kernels()) sets.push_back(k);
  if (auto* k = blend::Avx2Kernels()) sets.push_back(k);
  std::mt19937 rng(123);
  for (int t = 0; t < 2000; ++t) {
    const int w = 2 + int(rng() % 8), h = 2 + int(rng() % 8);
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (auto& b : px) b = uint8_t(rng());
    // A line from one inside point to another (x0 up to w - 2, y0 up to
    // h - 2), in count steps.
    const int count = 1 + int(rng() % 12);
    // Starts are drawn below span, so the integer part is at most w - 2 and the next column is
    // still inside. For w = 2, spanX is 65535, u0 falls in 0..65534, and its integer part is 0.
    const int64_t spanX = int64_t(w - 1) * 65536 - 1, spanY = int64_t(h - 1) * 65536 - 1;
    const int64_t u0 = int64_t(rng() % uint64_t(spanX)), v0 = int64_t(rng() % uint64_t(spanY));
    const int64_t u1 = int64_t(rng() % uint64_t(spanX)), v1 = int64_t(rng() % uint64_t(spanY));
    // The step truncates toward zero, so the last sample may stop short of u1 but still lies
    // between the two inside points. A single sample uses step 0.
    const int64_t du = count > 1 ? (u1 - u0) / (count - 1) : 0, dv = count > 1 ? (v1 - v0) / (count - 1) : 0;
    std::vector<uint8_t> want(size_t(count) * 4);
    for (int i = 0; i < count; ++i) {
      // Every position lies inside the image, which is what allows bilinearRow, which takes no
      // outside colour, to be compared here.
      const uint32_t p = blend::BilinearSample(px.data(), w, h, w * 4, u0 + i * du, v0 + i * dv, 0xDEADBEEF);
      // memcpy copies the value's bytes in memory order, matching the byte buffer that bilinearRow
      // fills.
      std::memcpy(&want[size_t(i) * 4], &p, 4);
    }
    for (const blend::Kernels* set : sets) {
      std::vector<uint8_t> got(want.size());
      set->bilinearRow(got.data(), count, px.data(), w * 4, u0, v0, du, dv);
      ASSERT_EQ(got, want) << set->name << " u " << u0 << " v " << v0 << " du " << du << " dv " << dv;
    }
  }
}

TEST(BlendModes, NamesRoundTrip) {
  // Every mode from 0 to kBlendModeCount - 1 must map to its name and back. An unmatched name
  // gives an empty optional rather than a default mode.
  for (int i = 0; i < kBlendModeCount; ++i) {
    const auto mode = static_cast<BlendMode>(i);
    EXPECT_EQ(BlendModeFromName(BlendModeName(mode)), mode);
  }
  EXPECT_EQ(BlendModeFromName("LinearLight"), BlendMode::LinearLight);
  EXPECT_FALSE(BlendModeFromName("multiply").has_value());
}

}  // namespace
}  // namespace kalio
