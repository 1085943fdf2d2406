#include "platform/audio/sdl_audio_backend.h"

#include <SDL.h>

namespace kalio::audio {

std::unique_ptr<IAudioBackend> CreateSdlAudioBackend(std::function<void()> onNoDevice) {
  return std::make_unique<SdlAudioBackend>(std::move(onNoDevice));
}

SdlAudioBackend::~SdlAudioBackend() { CloseDevice(); }

void SdlAudioBackend::Callback(void* user, uint8_t* stream, int length) {
  static_cast<SdlAudioBackend*>(user)->Render(reinterpret_cast<float*>(stream),
                                              static_cast<size_t>(length) / (2 * sizeof(float)));
}

bool SdlAudioBackend::Init() {
  if (IsInitialised()) {
    AudioMixer::Init();  // reports kAudioErrorAlready
    return false;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return NoDevice();
  SDL_AudioSpec want{};
  want.freq = kOutputRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;  // about 23 ms: short enough for prompt slides and stops
  want.callback = &SdlAudioBackend::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts if the hardware wants another format,
  // so the mixer always renders exactly 44100 Hz stereo float.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return NoDevice();
  }
  AudioMixer::Init();
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

bool SdlAudioBackend::NoDevice() {
  SetError(kAudioErrorNoDevice);
  // Told once: the notice is dropped after its first call.
  if (std::function<void()> notice = std::move(onNoDevice_)) {
    onNoDevice_ = nullptr;
    notice();
  }
  return false;
}

void SdlAudioBackend::CloseDevice() {
  if (device_ == 0) return;
  // Closing waits for a running callback, so the mixer is no longer touched
  // from the audio thread afterwards.
  SDL_CloseAudioDevice(device_);
  device_ = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioBackend::Free() {
  CloseDevice();
  AudioMixer::Free();
}

bool SdlAudioBackend::Start() {
  if (!AudioMixer::Start()) return false;
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

bool SdlAudioBackend::Pause() {
  if (!AudioMixer::Pause()) return false;
  SDL_PauseAudioDevice(device_, 1);
  return true;
}

}  // namespace kalio::audio
