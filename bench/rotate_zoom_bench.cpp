// A 256x256 picture turned by 30 degrees and zoomed by 1.5, smoothly, onto a
// 1024x768 screen. BM_RotateZoom draws it through a "rotate_widget" (the
// cache rebuilt every time: the picture inside resampled with bilinear
// filtering, then blended onto the screen) and, in the same iterations,
// through pixman's bilinear transformed composite (OVER) of the same bytes
// over the same square. Both cover the rotated picture's bounding square;
// "ratio_to_pixman" is our pixels per second over pixman's, both timed on
// the same machine at the same moments.
#include <benchmark/benchmark.h>
#include <pixman.h>
#include <time.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <vector>

#include "engine/blend.h"
#include "engine/surface.h"
#include "widgets/transform_widgets.h"

namespace kalio {
namespace {

constexpr int kScreenW = 1024;
constexpr int kScreenH = 768;
constexpr int kSide = 256;
constexpr double kAngle = 30;
constexpr double kZoom = 1.5;

// Random colours over a sprite's alpha: an opaque disc with a soft rim in a
// transparent square.
std::vector<uint8_t> SpritePixels() {
  std::mt19937 rng(7);
  std::vector<uint8_t> px(size_t(kSide) * kSide * 4);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      uint8_t* p = &px[(size_t(y) * kSide + x) * 4];
      for (int c = 0; c < 3; ++c) p[c] = uint8_t(rng());
      const double d = std::hypot(x - kSide / 2 + 0.5, y - kSide / 2 + 0.5);
      p[3] = uint8_t(std::clamp((kSide / 2 - d) * 32, 0.0, 255.0));
    }
  return px;
}

std::vector<uint8_t> ScreenPixels() {
  std::mt19937 rng(11);
  std::vector<uint8_t> px(size_t(kScreenW) * kScreenH * 4);
  for (auto& b : px) b = uint8_t(rng());
  return px;
}

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// pixman maps destination pixels to source pixels: the inverse of turning
// by the angle and scaling by the zoom about the square's centre.
pixman_transform_t InverseTransform(double side) {
  const double rad = kAngle * std::numbers::pi / 180;
  const double c = std::cos(rad) / kZoom, s = std::sin(rad) / kZoom;
  const double half = side / 2;
  double m[3][3] = {{c, s, 0}, {-s, c, 0}, {0, 0, 1}};
  m[0][2] = kSide / 2.0 - (m[0][0] * half + m[0][1] * half);
  m[1][2] = kSide / 2.0 - (m[1][0] * half + m[1][1] * half);
  pixman_transform_t t;
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) t.matrix[r][k] = pixman_double_to_fixed(m[r][k]);
  return t;
}

void RotateZoom(benchmark::State& state) {
  const std::vector<uint8_t> sprite = SpritePixels();

  // Ours: the picture in a surface widget inside a rotate widget.
  Ref<TSurface> picture = MakeRef<TSurface>();
  picture->SetSize(kSide, kSide);
  picture->SetHasAlpha(true);
  std::memcpy(picture->GetScanLine(0), sprite.data(), sprite.size());
  Ref<TSurfaceWidget> inner = CreateWithParams<TSurfaceWidget>();
  inner->SetName("picture");
  inner->SetVisible(true);
  inner->SetSurface(Ref<ISurface>(picture.get()));
  Ref<TRotateWidget> rotate = CreateWithParams<TRotateWidget>();
  rotate->SetVisible(true);
  rotate->SetDecorated(Ref<IWidget>(inner.get()));
  rotate->SetPropertyValue("smooth", Value(true));
  rotate->SetPropertyValue("zoom", Value(kZoom));
  rotate->SetPropertyValue("angle", Value(kAngle));
  rotate->SetPropertyValue("centerx", Value(kSide / 2));
  rotate->SetPropertyValue("centery", Value(kSide / 2));
  const int side = rotate->GetWidth();
  Ref<TSurface> screen = MakeRef<TSurface>();
  screen->SetSize(kScreenW, kScreenH);
  screen->SetHasAlpha(true);
  const std::vector<uint8_t> background = ScreenPixels();
  std::memcpy(screen->GetScanLine(0), background.data(), background.size());
  const int ax = kScreenW / 2, ay = kScreenH / 2;

  // pixman: the same bytes, the same square on a screen of its own.
  std::vector<uint8_t> srcPx = sprite;
  std::vector<uint8_t> dstPx = background;
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSide, kSide,
                                                 reinterpret_cast<uint32_t*>(srcPx.data()), kSide * 4);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kScreenW, kScreenH,
                                                 reinterpret_cast<uint32_t*>(dstPx.data()), kScreenW * 4);
  const pixman_transform_t transform = InverseTransform(side);
  pixman_image_set_transform(src, &transform);
  pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  pixman_image_set_repeat(src, PIXMAN_REPEAT_NONE);
  const int px = ax - side / 2, py = ay - side / 2;

  constexpr int kRounds = 4;
  auto ours = [&] {
    rotate->Invalidate();
    rotate->Draw(screen.get(), ax, ay);
    benchmark::DoNotOptimize(screen->GetScanLine(0));
    benchmark::ClobberMemory();
  };
  auto theirs = [&] {
    pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, px, py, side, side);
    benchmark::DoNotOptimize(dstPx.data());
    benchmark::ClobberMemory();
  };
  double oursSeconds = 0, theirSeconds = 0;
  for (auto _ : state) {
    ours();
    const double t0 = ThreadSeconds();
    for (int r = 0; r < kRounds; ++r) ours();
    const double t1 = ThreadSeconds();
    theirs();
    const double t2 = ThreadSeconds();
    for (int r = 0; r < kRounds; ++r) theirs();
    const double t3 = ThreadSeconds();
    oursSeconds += t1 - t0;
    theirSeconds += t3 - t2;
  }
  pixman_image_unref(src);
  pixman_image_unref(dst);
  const double n = double(state.iterations()) * kRounds;
  const double pixels = n * side * side;
  state.counters["ours_pixels_per_s"] = oursSeconds > 0 ? pixels / oursSeconds : 0.0;
  state.counters["pixman_pixels_per_s"] = theirSeconds > 0 ? pixels / theirSeconds : 0.0;
  state.counters["ratio_to_pixman"] = oursSeconds > 0 ? theirSeconds / oursSeconds : 0.0;
  state.counters["ours_us"] = n > 0 ? oursSeconds / n * 1e6 : 0.0;
  state.counters["pixman_us"] = n > 0 ? theirSeconds / n * 1e6 : 0.0;
  state.counters["side"] = side;
  state.SetLabel(blend::ActiveKernels().name);
}

BENCHMARK(RotateZoom)->Name("BM_RotateZoom")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kalio
