#include "engine/surface.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kalio {
namespace {

constexpr uint32_t Argb(int a, int r, int g, int b) {
  return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

// A surface holding exactly the given pixels (row-major).
Ref<TSurface> Make(int w, int h, bool hasAlpha, const std::vector<uint32_t>& pixels = {}) {
  Ref<TSurface> s = MakeRef<TSurface>();
  EXPECT_TRUE(s->SetSize(w, h));
  s->SetHasAlpha(true);
  for (size_t i = 0; i < pixels.size(); ++i) s->SetPixel(int(i) % w, int(i) / w, pixels[i]);
  s->SetHasAlpha(hasAlpha);
  return s;
}

std::vector<uint32_t> Pixels(const ISurface& s) {
  std::vector<uint32_t> out;
  for (int y = 0; y < s.GetHeight(); ++y)
    for (int x = 0; x < s.GetWidth(); ++x) out.push_back(s.GetPixel(x, y));
  return out;
}

// Distinct opaque pixels 1, 2, 3 … in the blue byte.
std::vector<uint32_t> Numbered(int count) {
  std::vector<uint32_t> v;
  for (int i = 1; i <= count; ++i) v.push_back(Argb(255, 0, 0, i));
  return v;
}

TEST(SurfaceTest, SizeAccessAndForcedAlpha) {
  Ref<TSurface> s = MakeRef<TSurface>();
  EXPECT_EQ(s->GetWidth(), 0);
  EXPECT_EQ(s->GetScanLine(0), nullptr);
  ASSERT_TRUE(s->SetSize(3, 2));
  EXPECT_EQ(s->GetStride(), 12);
  EXPECT_EQ(s->GetScanLine(1), s->GetScanLine(0) + 12);
  EXPECT_EQ(s->GetScanLine(2), nullptr);
  EXPECT_EQ(Pixels(*s), std::vector<uint32_t>(6, 0u));

  s->SetPixel(1, 1, Argb(7, 1, 2, 3));  // no alpha: forced opaque
  EXPECT_EQ(s->GetPixel(1, 1), Argb(255, 1, 2, 3));
  const uint8_t* p = s->GetPixelPtr(1, 1);
  EXPECT_EQ(std::vector<int>(p, p + 4), (std::vector<int>{3, 2, 1, 255}));  // B, G, R, A in memory
  s->SetHasAlpha(true);
  s->SetPixel(0, 0, Argb(7, 1, 2, 3));
  EXPECT_EQ(s->GetPixel(0, 0), Argb(7, 1, 2, 3));
  s->SetPixel(-1, 0, 5);
  s->SetPixel(3, 0, 5);
  EXPECT_EQ(s->GetPixel(-1, 0), 0u);
  s->SetClip(true, {0, 0, 1, 1});
  s->SetPixel(2, 0, 9);
  EXPECT_EQ(s->GetPixel(2, 0), 0u);

  s->AddInvalidRect({0, 0, 1, 1});
  ASSERT_TRUE(s->SetSize(0, 0));
  EXPECT_EQ(s->GetScanLine(0), nullptr);
  EXPECT_EQ(s->GetInvalidRegion().Count(), 1);  // resizing leaves the region alone
}

TEST(SurfaceTest, OversizedOrNegativeSizesAreRefused) {
  Ref<TSurface> s = Make(2, 2, true);
  // 65536 x 65536 x 4 bytes wraps to 0 in 32 bits.
  EXPECT_FALSE(s->SetSize(65536, 65536));
  EXPECT_EQ(s->GetWidth(), 0);
  EXPECT_EQ(s->GetScanLine(0), nullptr);
  EXPECT_FALSE(s->SetSize(kMaxSurfaceSide + 1, 1));
  EXPECT_FALSE(s->SetSize(-1, 5));
  EXPECT_TRUE(s->SetSize(kMaxSurfaceSide, 1));
  EXPECT_EQ(s->GetPixel(kMaxSurfaceSide - 1, 0), 0u);
}

TEST(SurfaceTest, DrawClipsToBothSurfacesAndTheClipRect) {
  Ref<TSurface> src = Make(3, 3, true, Numbered(9));
  Ref<TSurface> dst = Make(3, 3, true);
  // Hanging off the top-left corner: destination (0, 0) gets source (1, 1).
  EXPECT_TRUE(dst->Draw(src.get(), {0, 0, 3, 3}, BlendMode::BltFast, 255, {-1, -1, 2, 2}));
  EXPECT_EQ(Pixels(*dst), (std::vector<uint32_t>{Argb(255, 0, 0, 5), Argb(255, 0, 0, 6), 0,
                                                 Argb(255, 0, 0, 8), Argb(255, 0, 0, 9), 0, 0, 0, 0}));

  // The clip rect cuts the same sides off the source.
  dst->Clear();
  dst->SetClip(true, {1, 1, 2, 3});
  EXPECT_TRUE(dst->Draw(src.get(), {0, 0, 3, 3}, BlendMode::BltFast, 255, {0, 0, 3, 3}));
  EXPECT_EQ(Pixels(*dst),
            (std::vector<uint32_t>{0, 0, 0, 0, Argb(255, 0, 0, 5), 0, 0, Argb(255, 0, 0, 8), 0}));

  // The smaller of the two rects wins; a source rect partly off the source
  // is cut on both sides.
  dst->Clear();
  dst->SetClip(false, {});
  EXPECT_TRUE(dst->Draw(src.get(), {-1, 2, 1, 9}, BlendMode::BltFast, 255, {0, 0, 3, 3}));
  EXPECT_EQ(Pixels(*dst), (std::vector<uint32_t>{0, Argb(255, 0, 0, 7), 0, 0, 0, 0, 0, 0, 0}));
}

TEST(SurfaceTest, DrawRefusals) {
  Ref<TSurface> src = Make(2, 2, true, Numbered(4));
  Ref<TSurface> dst = Make(2, 2, true);
  const TRect all{0, 0, 2, 2};
  EXPECT_FALSE(dst->Draw(nullptr, all, BlendMode::Normal, 255, all));
  EXPECT_FALSE(dst->Draw(src.get(), all, static_cast<BlendMode>(7), 255, all));
  EXPECT_FALSE(dst->Draw(src.get(), all, BlendMode::Normal, 255, {2, 0, 4, 2}));         // off the right
  EXPECT_FALSE(dst->Draw(src.get(), {5, 5, 9, 9}, BlendMode::Normal, 255, all));         // off the source
  EXPECT_FALSE(dst->Draw(src.get(), all, BlendMode::Normal, 255, {2, 0, 0, 2}));         // right < left
  EXPECT_FALSE(dst->Draw(src.get(), {0, 2, 2, 0}, BlendMode::Normal, 255, all));         // bottom < top
  EXPECT_FALSE(MakeRef<TSurface>()->Draw(src.get(), all, BlendMode::Normal, 255, all));  // empty target
  // Opacity 0 draws nothing but reports the overlap.
  EXPECT_TRUE(dst->Draw(src.get(), all, BlendMode::Normal, 0, all));
  EXPECT_EQ(Pixels(*dst), std::vector<uint32_t>(4, 0u));
}

TEST(SurfaceTest, DrawOntoItselfReadsTheOriginalPixels) {
  Ref<TSurface> s = Make(4, 1, true, Numbered(4));
  EXPECT_TRUE(s->Draw(s.get(), {0, 0, 3, 1}, BlendMode::Normal, 255, {1, 0, 4, 1}));
  // Each pixel blended (alpha 255) onto its right neighbour: d + ((s - d) * 255 >> 8)
  // is d - 1 here. Reading already blended pixels would give 1 at x = 2.
  std::vector<uint32_t> blue;
  for (uint32_t p : Pixels(*s)) blue.push_back(p & 0xFF);
  EXPECT_EQ(blue, (std::vector<uint32_t>{1, 1, 2, 3}));
}

TEST(SurfaceTest, RegionClippingDrawsOncePerInvalidRect) {
  Ref<TSurface> src = Make(4, 4, true, std::vector<uint32_t>(16, Argb(255, 9, 9, 9)));
  Ref<TSurface> dst = Make(4, 4, true);
  dst->AddInvalidRect({0, 0, 1, 1});
  dst->AddInvalidRect({2, 2, 4, 3});
  EXPECT_TRUE(dst->GetClipping());
  EXPECT_TRUE(dst->GetRegionClipping());
  EXPECT_TRUE(dst->Draw(src.get(), {0, 0, 4, 4}, BlendMode::Normal, 255, {0, 0, 4, 4}));
  int changed = 0;
  for (uint32_t p : Pixels(*dst)) changed += p != 0;
  EXPECT_EQ(changed, 3);
  EXPECT_EQ(dst->GetPixel(0, 0), Argb(255, 9, 9, 9));
  EXPECT_EQ(dst->GetPixel(3, 2), Argb(255, 9, 9, 9));
  EXPECT_EQ(dst->GetClipRect(), (TRect{2, 2, 4, 3}));  // the last pass's clip

  // No invalid rect meets the destination: nothing drawn.
  EXPECT_FALSE(
      dst->FillColor(Argb(255, 1, 1, 1), src.get(), BlendMode::Normal, 255, {1, 3, 2, 4}, {0, 0, 4, 4}));
  dst->ClearInvalid();
  EXPECT_FALSE(dst->GetClipping());
  EXPECT_TRUE(
      dst->FillColor(Argb(255, 1, 1, 1), src.get(), BlendMode::Normal, 255, {1, 3, 2, 4}, {0, 0, 4, 4}));
  EXPECT_EQ(dst->GetPixel(1, 3), Argb(255, 1, 1, 1));
}

TEST(SurfaceTest, FillColorOfTheWholeAreaAndFailures) {
  Ref<TSurface> mask = Make(3, 2, false);
  Ref<TSurface> dst = Make(4, 4, true);
  EXPECT_TRUE(
      dst->FillColor(Argb(200, 1, 2, 3), mask.get(), BlendMode::Normal, 255, {1, 1, 4, 4}, {0, 0, 3, 2}));
  // e = 200 < 255 on pixels with da = 0: they become (colour, alpha e).
  EXPECT_EQ(dst->GetPixel(1, 1), Argb(200, 1, 2, 3));
  EXPECT_EQ(dst->GetPixel(3, 2), Argb(200, 1, 2, 3));
  EXPECT_EQ(dst->GetPixel(1, 3), 0u);  // the mask is 2 rows high
  EXPECT_EQ(dst->GetPixel(0, 1), 0u);
  EXPECT_FALSE(
      dst->FillColor(Argb(255, 1, 2, 3), nullptr, BlendMode::Normal, 255, {0, 0, 4, 4}, {0, 0, 4, 4}));
  EXPECT_FALSE(dst->FillColor(Argb(255, 1, 2, 3), mask.get(), static_cast<BlendMode>(9), 255, {0, 0, 4, 4},
                              {0, 0, 3, 2}));
}

TEST(SurfaceTest, MaskedCopyCopiesWhereMaskAlphaIsSet) {
  Ref<TSurface> src =
      Make(2, 2, true, {Argb(10, 0, 0, 1), Argb(20, 0, 0, 2), Argb(30, 0, 0, 3), Argb(40, 0, 0, 4)});
  Ref<TSurface> mask =
      Make(3, 3, true, {0, 0, 0, 0, Argb(1, 0, 0, 0), 0, 0, Argb(255, 0, 0, 0), Argb(9, 0, 0, 0)});
  Ref<TSurface> dst = Make(2, 2, false);
  // The mask rect (1, 1, 3, 3) lies over the destination rect.
  EXPECT_TRUE(dst->MaskedCopy(src.get(), {0, 0, 2, 2}, {0, 0, 2, 2}, {1, 1, 3, 3}, mask.get()));
  EXPECT_EQ(Pixels(*dst),
            (std::vector<uint32_t>{Argb(255, 0, 0, 1), 0, Argb(255, 0, 0, 3), Argb(255, 0, 0, 4)}));
  EXPECT_FALSE(dst->MaskedCopy(src.get(), {0, 0, 2, 2}, {0, 0, 2, 2}, {0, 0, 3, 3}, nullptr));
}

TEST(SurfaceTest, StatisticsCountTransparentAndOpaquePixels) {
  Ref<TSurface> s =
      Make(2, 2, true, {Argb(0, 1, 1, 1), Argb(10, 0, 0, 0), Argb(11, 0, 0, 0), Argb(255, 0, 0, 0)});
  std::map<std::string, int64_t> got;
  EXPECT_TRUE(s->GetStatistics([&](const std::string& n, const Value& v) { got[n] = v.AsInt(-1); }, 10));
  EXPECT_EQ(
      got, (std::map<std::string, int64_t>{{"PixelsCount", 4}, {"TransparentCount", 2}, {"OpaqueCount", 2}}));
  EXPECT_FALSE(s->GetStatistics(nullptr, 10));
}

// ---- Resampling ----

TEST(SurfaceTest, StretchNearestScalesAndMirrors) {
  Ref<TSurface> src = Make(3, 1, true, Numbered(3));
  Ref<TSurface> dst = Make(6, 1, true);
  EXPECT_TRUE(dst->Stretch(src.get(), false, 0, 0, 2, 1));
  EXPECT_EQ(Pixels(*dst),
            (std::vector<uint32_t>{Argb(255, 0, 0, 1), Argb(255, 0, 0, 1), Argb(255, 0, 0, 2),
                                   Argb(255, 0, 0, 2), Argb(255, 0, 0, 3), Argb(255, 0, 0, 3)}));
  // Scale -1 mirrors: column x reads column width - 1 - x. Past the
  // source, pixels turn transparent but keep their colour bytes.
  EXPECT_TRUE(dst->Stretch(src.get(), false, 0, 0, -1, 1));
  EXPECT_EQ(Pixels(*dst), (std::vector<uint32_t>{Argb(255, 0, 0, 3), Argb(255, 0, 0, 2), Argb(255, 0, 0, 1),
                                                 Argb(0, 0, 0, 2), Argb(0, 0, 0, 3), Argb(0, 0, 0, 3)}));
  Ref<TSurface> tall = Make(1, 3, true, Numbered(3));
  Ref<TSurface> flipped = Make(1, 3, false);
  EXPECT_TRUE(flipped->Stretch(tall.get(), false, 0, 0, 1, -1));
  EXPECT_EQ(Pixels(*flipped),
            (std::vector<uint32_t>{Argb(255, 0, 0, 3), Argb(255, 0, 0, 2), Argb(255, 0, 0, 1)}));
}

TEST(SurfaceTest, StretchRefusesScalesNearZero) {
  Ref<TSurface> src = Make(2, 2, true, Numbered(4));
  Ref<TSurface> dst = Make(2, 2, true);
  EXPECT_FALSE(dst->Stretch(src.get(), false, 0, 0, 0, 1));
  EXPECT_FALSE(dst->Stretch(src.get(), true, 0, 0, 1, 1e-6));
  EXPECT_FALSE(dst->Stretch(src.get(), true, 0, 0, -1e-6, 1));
  EXPECT_FALSE(dst->DrawRotated(src.get(), {1, 1}, 0, 0, 0, 0, false, 30));
  EXPECT_FALSE(dst->DrawRotated(src.get(), {1, 1}, 0, 0, 1, 1e-7, false, 30));
  EXPECT_EQ(Pixels(*dst), std::vector<uint32_t>(4, 0u));
  // The smallest accepted scale still works: one source pixel covers 65536.
  EXPECT_TRUE(dst->Stretch(src.get(), false, 0, 0, 1.0 / 65536, 1.0 / 65536));
  EXPECT_EQ(dst->GetPixel(0, 0), Argb(255, 0, 0, 1));
  EXPECT_EQ(dst->GetPixel(1, 1), 0u);
}

TEST(SurfaceTest, StretchBilinearFadesEdgesIntoTheDestination) {
  Ref<TSurface> src = Make(2, 1, true, {Argb(255, 0, 0, 0), Argb(255, 0, 0, 128)});
  Ref<TSurface> dst = Make(4, 1, true, std::vector<uint32_t>(4, Argb(255, 0, 0, 100)));
  EXPECT_TRUE(dst->Stretch(src.get(), true, 0, 0, 2, 1));
  // Steps of half a pixel: weights 0 and 64 of 128; the right neighbour of
  // the last column lies outside and reads the destination's 100.
  EXPECT_EQ(Pixels(*dst), (std::vector<uint32_t>{Argb(255, 0, 0, 0), Argb(255, 0, 0, 64),
                                                 Argb(255, 0, 0, 128), Argb(255, 0, 0, 114)}));
}

TEST(SurfaceTest, DrawRotatedQuarterTurnAndUniformScale) {
  Ref<TSurface> src = Make(3, 3, true, Numbered(9));
  Ref<TSurface> dst = Make(3, 3, true);
  EXPECT_TRUE(dst->DrawRotated(src.get(), {1, 1}, 0, 0, 1, 1, true, 90));
  // A quarter turn at scale 1 is not smoothed: destination (x, y) reads
  // source (y, 2 - x).
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(dst->GetPixel(x, y), src->GetPixel(y, 2 - x)) << x << "," << y;

  Ref<TSurface> big = Make(4, 4, true);
  Ref<TSurface> small = Make(2, 2, true, Numbered(4));
  EXPECT_TRUE(big->DrawRotated(small.get(), {0, 0}, 0, 0, 2, 2, false, 0));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(big->GetPixel(x, y), small->GetPixel(x / 2, y / 2)) << x << "," << y;

  // Unequal scales fill the whole surface: what maps outside turns transparent.
  Ref<TSurface> wide = Make(4, 1, true, std::vector<uint32_t>(4, Argb(255, 5, 5, 5)));
  EXPECT_TRUE(wide->DrawRotated(small.get(), {0, 0}, 0, 0, 1, -1, false, 0));
  EXPECT_EQ(wide->GetPixel(0, 0), small->GetPixel(0, 0));
  EXPECT_EQ(wide->GetPixel(3, 0), Argb(0, 5, 5, 5));
}

TEST(SurfaceTest, DrawRotatedWritesOnlyTheWidenedBoxOfTheRotatedSource) {
  Ref<TSurface> src = Make(2, 2, true, Numbered(4));
  const uint32_t old = Argb(255, 7, 7, 7);
  Ref<TSurface> dst = Make(20, 20, true, std::vector<uint32_t>(400, old));
  // Source point (1, 1) sits on the centre (10, 10).
  EXPECT_TRUE(dst->DrawRotated(src.get(), {10, 10}, -9, -9, 1, 1, false, 45));
  EXPECT_EQ(dst->GetPixel(10, 10), src->GetPixel(1, 1));
  // The rotated 2 x 2 spans about 1.5 pixels around the centre; two more
  // on each side may turn transparent, nothing beyond is written.
  EXPECT_EQ(dst->GetPixel(10, 5), old);
  EXPECT_EQ(dst->GetPixel(14, 10), old);
  EXPECT_EQ(dst->GetPixel(0, 0), old);
  EXPECT_EQ(dst->GetPixel(10, 7) >> 24, 0u);
}

TEST(SurfaceTest, DrawSubPixelCopiesOrBlendsAtTheFraction) {
  Ref<TSurface> src = Make(1, 1, true, {Argb(255, 0, 0, 200)});
  Ref<TSurface> dst = Make(4, 2, true);
  EXPECT_TRUE(dst->DrawSubPixel(src.get(), 2, 1));
  EXPECT_EQ(dst->GetPixel(2, 1), Argb(255, 0, 0, 200));

  // Half a pixel to the right: both covered pixels get half of the source
  // (alpha 127), the rest is untouched.
  dst->Clear();
  dst->SetPixel(0, 1, Argb(255, 1, 1, 1));
  EXPECT_TRUE(dst->DrawSubPixel(src.get(), 0.5, 0));
  EXPECT_EQ(Pixels(*dst), (std::vector<uint32_t>{Argb(127, 0, 0, 100), Argb(127, 0, 0, 100), 0, 0,
                                                 Argb(255, 1, 1, 1), 0, 0, 0}));

  // Beyond the first pixel the shifted copy is placed whole.
  dst->Clear();
  EXPECT_TRUE(dst->DrawSubPixel(src.get(), 1.5, 1));
  EXPECT_EQ(dst->GetPixel(1, 1), Argb(127, 0, 0, 100));
  EXPECT_EQ(dst->GetPixel(2, 1), Argb(127, 0, 0, 100));
  EXPECT_EQ(dst->GetPixel(1, 0), 0u);
  EXPECT_FALSE(dst->DrawSubPixel(nullptr, 0.5, 0));
}

}  // namespace
}  // namespace kalio
