// 1000 particles drifting over an 800x600 surface, each an 8x8 sprite
// filled with its colour and fading with its age: one frame is one update
// of 16 ms and one draw of every particle.
//
// BM_Particles/function_system and BM_Particles/multi_system run the two
// particle widgets, whose motion is a "function_eval" of the definition;
// BM_Particles/hand_written is the peer: the same motion written in C++ over
// an array and drawn with the same surface calls, the floor the data-driven
// systems can approach. The function system's run also times the peer in
// every iteration and reports "ratio_to_hand_written": its particles per
// second over the peer's, both timed at the same moments.
#include <benchmark/benchmark.h>
#include <time.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "bench_scene.h"
#include "framework/params.h"
#include "widgets/function_particle_system.h"
#include "widgets/multi_particle_system.h"
#include "widgets/particles.h"

namespace kalio {
namespace {

constexpr int kParticles = 1000;
constexpr int kFrameMs = 16;
constexpr int kW = 800;
constexpr int kH = 600;

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Particle cells: C0 = [dead, x, y, image, r, g, b, a], C1 = [age, px, py,
// vx, vy].
const char* kCells = R"(<paramdefs>
    <paramdef name="dead" col="0" static="yes"/><paramdef name="x" col="0" static="yes"/>
    <paramdef name="y" col="0" static="yes"/><paramdef name="image" col="0" static="yes"/>
    <paramdef name="r" col="0" static="yes" value="255"/><paramdef name="g" col="0" static="yes" value="200"/>
    <paramdef name="b" col="0" static="yes" value="40"/><paramdef name="a" col="0" static="yes" value="255"/>
    <paramdef name="age" col="1" static="yes"/><paramdef name="px" col="1" static="yes"/>
    <paramdef name="py" col="1" static="yes"/><paramdef name="vx" col="1" static="yes"/>
    <paramdef name="vy" col="1" static="yes"/></paramdefs>)";

const char* kFunction = R"(<function type="function_complex" name="main">
    <paramdefs><paramdef name="time" col="1" static="yes"/></paramdefs><functions>
    <function type="function_eval" name="Create"
        expression="px := random * 800; py := random * 600; vx := random * 100 - 50; vy := random * 100 - 50">
      <paramdefs><paramdef name="age0" col="0" static="yes"/><paramdef name="px" col="0" static="yes"/>
        <paramdef name="py" col="0" static="yes"/><paramdef name="vx" col="0" static="yes"/>
        <paramdef name="vy" col="0" static="yes"/><paramdef name="count" col="1" static="yes"/></paramdefs>
    </function>
    <function type="function_eval" name="Update"
        expression="x := px + vx * age / 1000; y := py + vy * age / 1000; a := 255 - (age mod 2000) / 8">
      <paramdefs><paramdef name="dead" col="0" static="yes"/><paramdef name="x" col="0" static="yes"/>
        <paramdef name="y" col="0" static="yes"/><paramdef name="image" col="0" static="yes"/>
        <paramdef name="r" col="0" static="yes" value="255"/><paramdef name="g" col="0" static="yes" value="200"/>
        <paramdef name="b" col="0" static="yes" value="40"/><paramdef name="a" col="0" static="yes" value="255"/>
        <paramdef name="age" col="1" static="yes"/><paramdef name="px" col="1" static="yes"/>
        <paramdef name="py" col="1" static="yes"/><paramdef name="vx" col="1" static="yes"/>
        <paramdef name="vy" col="1" static="yes"/></paramdefs>
    </function></functions></function>)";

const char* kSprite = R"(<widgets><widget type="rect_widget" name="sprite" width="8" height="8"
    color="$FFFFFFFF"/></widgets>)";

Ref<IWidget> Load(const std::string& xml) {
  Ref<IHierStorage> node = CreateStorageFromUTF8(xml);
  Ref<TAbstractObject> object = node ? CreateObjectFromNode(node.get()) : nullptr;
  return Ref<IWidget>(dynamic_cast<IWidget*>(object.get()));
}

// A screen holding the widget, which is attached and then brought to 1000
// particles.
struct Scene {
  Ref<bench::TBenchScreen> screen = MakeRef<bench::TBenchScreen>();
  Ref<IWidget> system;
  Ref<TSurface> target = MakeRef<TSurface>();

  explicit Scene(const std::string& xml) {
    Ref<TVisualGroupWidget> window = CreateWithParams<TVisualGroupWidget>();
    window->SetName("window");
    window->SetVisible(true);
    screen->SetWindow(window);
    system = Load(xml);
    window->AddWidget(system);
    target->SetSize(kW, kH);
  }
  ~Scene() {
    screen->window->Detach();
    screen->window.reset();
  }
  void Frame() {
    screen->Frame(kFrameMs);
    system->Draw(target.get(), 0, 0);
    benchmark::DoNotOptimize(target->GetScanLine(0));
  }
};

std::string FunctionSystemXml() {
  return std::string(R"(<widget type="function_particle_system" name="sparks" visible="yes"
      init_creation_count=")") +
         std::to_string(kParticles) + R"(">)" + kCells + kFunction + kSprite + "</widget>";
}

std::string MultiSystemXml() {
  return std::string(R"(<widget type="multi_particle_system" name="sparks" visible="yes">)") + kSprite +
         "<particle_types><particle_type name=\"spark\">" + kCells + kFunction +
         "</particle_type></particle_types></widget>";
}

// The peer: the same particles and motion in C++.
struct HandWritten {
  struct Particle {
    float age, px, py, vx, vy;
  };
  std::vector<Particle> particles;
  Ref<TSurface> sprite = MakeRef<TSurface>();
  Ref<TSurface> target = MakeRef<TSurface>();

  HandWritten() {
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> unit(0, 1);
    for (int i = 0; i < kParticles; ++i)
      particles.push_back({0, unit(rng) * kW, unit(rng) * kH, unit(rng) * 100 - 50, unit(rng) * 100 - 50});
    sprite->SetSize(8, 8);
    sprite->SetHasAlpha(true);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) sprite->SetPixel(x, y, 0xFFFFFFFF);
    target->SetSize(kW, kH);
  }
  void Frame() {
    for (Particle& p : particles) {
      p.age += kFrameMs;
      const int x = static_cast<int>(std::nearbyint(p.px + p.vx * p.age / 1000)) - 4;
      const int y = static_cast<int>(std::nearbyint(p.py + p.vy * p.age / 1000)) - 4;
      const int a = 255 - static_cast<int>(std::fmod(p.age, 2000.0f)) / 8;
      target->FillColor(uint32_t(a) << 24 | 0xFFC828u, sprite.get(), BlendMode::Normal, 255,
                        TRect{x, y, x + 8, y + 8}, TRect{0, 0, 8, 8});
    }
    benchmark::DoNotOptimize(target->GetScanLine(0));
  }
};

void SetParticleCounters(benchmark::State& state) {
  state.SetItemsProcessed(int64_t(state.iterations()) * kParticles);
}

void FunctionSystem(benchmark::State& state) {
  Scene scene(FunctionSystemXml());
  scene.Frame();
  if (scene.system->GetPropertyValue("count").AsInt() != kParticles)
    state.SkipWithError("not 1000 particles");
  HandWritten peer;
  double ours = 0;
  double theirs = 0;
  for (auto _ : state) {
    const double t0 = ThreadSeconds();
    scene.Frame();
    const double t1 = ThreadSeconds();
    peer.Frame();
    const double t2 = ThreadSeconds();
    ours += t1 - t0;
    theirs += t2 - t1;
  }
  SetParticleCounters(state);
  state.counters["ratio_to_hand_written"] = ours > 0 ? theirs / ours : 0.0;
  state.counters["frame_us"] = state.iterations() ? ours / double(state.iterations()) * 1e6 : 0.0;
  state.counters["hand_written_us"] = state.iterations() ? theirs / double(state.iterations()) * 1e6 : 0.0;
}

void MultiSystem(benchmark::State& state) {
  Scene scene(MultiSystemXml());
  Ref<IParamCollection> params =
      ParamsFromString("particle_type=spark\\particles_count=" + std::to_string(kParticles));
  scene.system->Notify(TMultiParticleSystem::kCreateParticleEvent, params.get());
  scene.Frame();
  if (scene.system->GetPropertyValue("count").AsInt() != kParticles)
    state.SkipWithError("not 1000 particles");
  for (auto _ : state) scene.Frame();
  SetParticleCounters(state);
}

void HandWrittenPeer(benchmark::State& state) {
  HandWritten peer;
  for (auto _ : state) peer.Frame();
  SetParticleCounters(state);
}

// Registered by hand so that the three read as one family.
const bool kRegistered = [] {
  benchmark::RegisterBenchmark("BM_Particles/function_system", FunctionSystem)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_Particles/multi_system", MultiSystem)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_Particles/hand_written", HandWrittenPeer)->Unit(benchmark::kMicrosecond);
  return true;
}();

}  // namespace
}  // namespace kalio
