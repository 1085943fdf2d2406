// Sounds the audio tests synthesise at run time.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/audio/audio_synth.h"

namespace kalio::audio::testdata {

// A sine tone as 16-bit samples, the same on every channel.
inline std::vector<int16_t> Sine(uint32_t ms, int rate, int channels, double hz, double amplitude = 0.5) {
  const size_t frames = static_cast<size_t>(ms) * rate / 1000;
  std::vector<int16_t> s(frames * channels);
  for (size_t i = 0; i < frames; ++i) {
    const double v = amplitude * std::sin(2 * M_PI * hz * static_cast<double>(i) / rate);
    for (int c = 0; c < channels; ++c) s[i * channels + c] = static_cast<int16_t>(std::lrint(v * 32767));
  }
  return s;
}

inline std::vector<uint8_t> SineWav(uint32_t ms, int rate = 44100, int channels = 1, double hz = 440) {
  return BuildWav(Sine(ms, rate, channels, hz), rate, channels);
}

// A constant level: every output frame shows the gain applied to it.
inline std::vector<uint8_t> DcWav(uint32_t ms, int16_t level = 16384, int rate = 44100, int channels = 1) {
  return BuildWav(std::vector<int16_t>(static_cast<size_t>(ms) * rate / 1000 * channels, level), rate,
                  channels);
}

inline std::vector<uint8_t> SineOgg(uint32_t ms, int rate = 44100, int channels = 1, double hz = 440,
                                    double amplitude = 0.5) {
  const size_t frames = static_cast<size_t>(ms) * rate / 1000;
  std::vector<float> s(frames * channels);
  for (size_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      s[i * channels + c] =
          static_cast<float>(amplitude * std::sin(2 * M_PI * hz * static_cast<double>(i) / rate));
  return EncodeOggVorbis(s, rate, channels);
}

// The default test module: 16 rows at speed 3, 960 ms.
inline constexpr uint32_t kModuleMs = 960;
inline std::vector<uint8_t> Module() { return BuildProTrackerModule(16, 3); }

}  // namespace kalio::audio::testdata
