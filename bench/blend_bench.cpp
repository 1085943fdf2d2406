// Blend throughput on a 1024x768 screen. BM_BlendNormal and BM_PixmanOver
// blend identical source bytes onto identical destination bytes, so their
// items per second (pixels) compare directly; BM_Memcpy of the same bytes is
// the floor no blend can beat. BM_BlendNormalVsPixman runs the two in turn
// in every iteration and reports "ratio_to_pixman": our pixels per second
// over pixman's, both timed on the same machine at the same moments.
#include <benchmark/benchmark.h>
#include <pixman.h>
#include <time.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/blend.h"
#include "engine/surface.h"

namespace kalio {
namespace {

constexpr int kW = 1024;
constexpr int kH = 768;

enum class AlphaPattern { Random, Sprite };

// Random colours; the alpha either random, or in runs as in a sprite:
// transparent stretches, opaque bodies and short soft edges between them.
std::vector<uint8_t> MakePixels(uint32_t seed, AlphaPattern pattern) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> px(size_t(kW) * kH * 4);
  for (auto& b : px) b = uint8_t(rng());
  if (pattern == AlphaPattern::Sprite) {
    for (int y = 0; y < kH; ++y) {
      int x = 0;
      int kind = int(rng() % 2);
      while (x < kW) {
        const int run = kind == 2 ? 2 + int(rng() % 4) : 8 + int(rng() % 120);
        for (int i = 0; i < run && x < kW; ++i, ++x) {
          uint8_t& a = px[(size_t(y) * kW + x) * 4 + 3];
          a = kind == 0 ? 0 : kind == 1 ? 255 : uint8_t(1 + rng() % 254);
        }
        kind = kind == 2 ? int(rng() % 2) : 2;
      }
    }
  }
  return px;
}

Ref<TSurface> SurfaceOf(const std::vector<uint8_t>& px) {
  Ref<TSurface> s = MakeRef<TSurface>();
  s->SetSize(kW, kH);
  s->SetHasAlpha(true);
  std::memcpy(s->GetScanLine(0), px.data(), px.size());
  return s;
}

void SetPixelCounters(benchmark::State& state) {
  state.SetItemsProcessed(int64_t(state.iterations()) * kW * kH);
  state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH * 4);
}

void BlendBench(benchmark::State& state, BlendMode mode, int opacity, AlphaPattern pattern,
                const blend::Kernels* kernels) {
  Ref<TSurface> src = SurfaceOf(MakePixels(1, pattern));
  Ref<TSurface> dst = SurfaceOf(MakePixels(2, AlphaPattern::Random));
  blend::SetActiveKernels(kernels);
  const TRect all{0, 0, kW, kH};
  for (auto _ : state) {
    dst->Draw(src.get(), all, mode, opacity, all);
    benchmark::DoNotOptimize(dst->GetScanLine(0));
    benchmark::ClobberMemory();
  }
  blend::SetActiveKernels(nullptr);
  SetPixelCounters(state);
  state.SetLabel(kernels ? kernels->name : blend::ActiveKernels().name);
}

void PixmanOver(benchmark::State& state, AlphaPattern pattern) {
  std::vector<uint8_t> srcPx = MakePixels(1, pattern);
  std::vector<uint8_t> dstPx = MakePixels(2, AlphaPattern::Random);
  pixman_image_t* src =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, reinterpret_cast<uint32_t*>(srcPx.data()), kW * 4);
  pixman_image_t* dst =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, reinterpret_cast<uint32_t*>(dstPx.data()), kW * 4);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kW, kH);
    benchmark::DoNotOptimize(dstPx.data());
    benchmark::ClobberMemory();
  }
  pixman_image_unref(src);
  pixman_image_unref(dst);
  SetPixelCounters(state);
}

// CPU time of this thread in seconds: a blend preempted by another process
// on the shared machine is not charged for the wait.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void BlendVsPixman(benchmark::State& state, AlphaPattern pattern) {
  Ref<TSurface> src = SurfaceOf(MakePixels(1, pattern));
  Ref<TSurface> dst = SurfaceOf(MakePixels(2, AlphaPattern::Random));
  std::vector<uint8_t> srcPx = MakePixels(1, pattern);
  std::vector<uint8_t> dstPx = MakePixels(2, AlphaPattern::Random);
  pixman_image_t* pSrc =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, reinterpret_cast<uint32_t*>(srcPx.data()), kW * 4);
  pixman_image_t* pDst =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, reinterpret_cast<uint32_t*>(dstPx.data()), kW * 4);
  const TRect all{0, 0, kW, kH};
  // Each side blends once untimed and then kRounds times in a row, so that
  // it finds its own pixels in the cache as it does in its own benchmark.
  constexpr int kRounds = 4;
  auto blendOurs = [&] {
    dst->Draw(src.get(), all, BlendMode::Normal, 255, all);
    benchmark::DoNotOptimize(dst->GetScanLine(0));
    benchmark::ClobberMemory();
  };
  auto blendPixman = [&] {
    pixman_image_composite32(PIXMAN_OP_OVER, pSrc, nullptr, pDst, 0, 0, 0, 0, 0, 0, kW, kH);
    benchmark::DoNotOptimize(dstPx.data());
    benchmark::ClobberMemory();
  };
  double ours = 0;
  double theirs = 0;
  for (auto _ : state) {
    blendOurs();
    const double t0 = ThreadSeconds();
    for (int r = 0; r < kRounds; ++r) blendOurs();
    const double t1 = ThreadSeconds();
    blendPixman();
    const double t2 = ThreadSeconds();
    for (int r = 0; r < kRounds; ++r) blendPixman();
    const double t3 = ThreadSeconds();
    ours += t1 - t0;
    theirs += t3 - t2;
  }
  pixman_image_unref(pSrc);
  pixman_image_unref(pDst);
  const double n = double(state.iterations()) * kRounds;
  state.counters["ratio_to_pixman"] = ours > 0 ? theirs / ours : 0.0;
  state.counters["ours_us"] = n > 0 ? ours / n * 1e6 : 0.0;
  state.counters["pixman_us"] = n > 0 ? theirs / n * 1e6 : 0.0;
  state.SetLabel(blend::ActiveKernels().name);
}

void Memcpy(benchmark::State& state) {
  std::vector<uint8_t> src = MakePixels(1, AlphaPattern::Random);
  std::vector<uint8_t> dst(src.size());
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), src.size());
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  SetPixelCounters(state);
}

// Registered by hand so that the names read as the blend and its pixels.
const bool kRegistered = [] {
  const std::string size = "/1024x768";
  for (auto [pattern, tag] :
       {std::pair{AlphaPattern::Random, "/alpha:random"}, {AlphaPattern::Sprite, "/alpha:sprite"}}) {
    benchmark::RegisterBenchmark(("BM_BlendNormal" + size + tag).c_str(), BlendBench, BlendMode::Normal, 255,
                                 pattern, nullptr);
    benchmark::RegisterBenchmark(("BM_PixmanOver" + size + tag).c_str(), PixmanOver, pattern);
    benchmark::RegisterBenchmark(("BM_BlendNormalVsPixman" + size + tag).c_str(), BlendVsPixman, pattern)
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::RegisterBenchmark(("BM_Memcpy" + size).c_str(), Memcpy);
  // The same normal blend through each kernel set, to show what each buys.
  for (const blend::Kernels* k : {&blend::ScalarKernels(), blend::Sse2Kernels(), blend::Avx2Kernels()}) {
    if (!k) continue;
    benchmark::RegisterBenchmark(("BM_BlendNormalKernels" + size + "/" + k->name).c_str(), BlendBench,
                                 BlendMode::Normal, 255, AlphaPattern::Random, k);
  }
  for (int m = 0; m < kBlendModeCount; ++m) {
    const auto mode = static_cast<kalio::BlendMode>(m);
    for (int op : {255, 128}) {
      benchmark::RegisterBenchmark(
          ("BM_BlendMode" + size + "/" + BlendModeName(mode) + "/op:" + std::to_string(op)).c_str(),
          BlendBench, mode, op, AlphaPattern::Random, nullptr);
    }
  }
  return true;
}();

}  // namespace
}  // namespace kalio
