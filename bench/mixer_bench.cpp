// The audio mixer's cost: 32 channels (31 samples and one tracker module)
// mixed in device-sized blocks, with slides running on half of them.
// "realtime_ratio" is seconds of audio mixed per second of CPU.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_synth.h"

namespace kalio::audio {
namespace {

std::vector<uint8_t> Tone(int ms, int rate, int channels, double hz) {
  const size_t frames = static_cast<size_t>(ms) * rate / 1000;
  std::vector<int16_t> s(frames * channels);
  for (size_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      s[i * channels + c] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * hz * (c + 1) * i / rate));
  return BuildWav(s, rate, channels);
}

void BM_Mixer(benchmark::State& state) {
  AudioMixer mixer;
  mixer.Init();
  std::vector<Handle> channels;
  // Most at the output rate, some mono, some needing resampling.
  for (int i = 0; i < 31; ++i) {
    const int rate = i % 4 == 3 ? 22050 : 44100;
    const auto data = Tone(1500 + 37 * i, rate, i % 2 ? 2 : 1, 180 + 23 * i);
    const Handle ch = mixer.SampleGetChannel(mixer.SampleLoad(data.data(), data.size(), 1, kFlagLoop), false);
    mixer.ChannelSetAttributes(ch, Frequency::Unchanged(), Volume::Level(30), Pan::Level(i * 6 - 90));
    mixer.ChannelPlay(ch, true);
    channels.push_back(ch);
  }
  const auto module = BuildProTrackerModule(64, 3);
  const Handle music = mixer.MusicLoad(module.data(), module.size(), kFlagLoop | kFlagMusicRamp);
  mixer.ChannelPlay(music, true);
  channels.push_back(music);

  constexpr size_t kBlock = 1024;  // what the SDL device asks for
  constexpr int kSeconds = 5;
  std::vector<float> out(2 * kBlock);
  int64_t framesMixed = 0;
  bool up = false;
  for (auto _ : state) {
    for (int second = 0; second < kSeconds; ++second) {
      // Keep half the channels sliding all the time: the slow path.
      up = !up;
      for (size_t i = 0; i < channels.size(); i += 2)
        mixer.ChannelSlideAttributes(channels[i], Frequency::Unchanged(), Volume::Level(up ? 60 : 20),
                                     Pan::Level(up ? 50 : -50), 1000);
      for (int64_t done = 0; done < kOutputRate; done += kBlock) {
        mixer.Render(out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
        framesMixed += kBlock;
      }
    }
  }
  state.counters["realtime_ratio"] =
      benchmark::Counter(static_cast<double>(framesMixed) / kOutputRate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Mixer)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kalio::audio
