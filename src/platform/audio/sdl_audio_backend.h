// The audio backend of the real game: an SDL2 output device at 44100 Hz,
// stereo float, fed by our own mixer from SDL's audio thread.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/audio/audio_mixer.h"

namespace kalio::audio {

class SdlAudioBackend final : public AudioMixer {
 public:
  SdlAudioBackend() = default;
  explicit SdlAudioBackend(std::function<void()> onNoDevice) : onNoDevice_(std::move(onNoDevice)) {}
  ~SdlAudioBackend() override;

  // Opens the default output device and starts it. Without one (no sound
  // card, no sound server, a headless machine) it fails with
  // kAudioErrorNoDevice and the game is expected to run silent.
  bool Init() override;
  void Free() override;
  bool Start() override;
  bool Pause() override;

 private:
  static void Callback(void* user, uint8_t* stream, int length);
  void CloseDevice();
  bool NoDevice();

  uint32_t device_ = 0;
  std::function<void()> onNoDevice_;
};

}  // namespace kalio::audio
