// The mixer behind the SDL backend, without any device: the whole
// IAudioBackend contract, with Render() pulling finished stereo frames. The
// SDL backend calls Render() from its audio callback; tests call it directly
// and so run the mixer in exact, repeatable time.
//
// One mutex guards everything; Render() holds it for one block, so a game
// thread call waits at most that long. Decoding runs outside the lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/audio/audio_backend.h"
#include "platform/audio/audio_decoders.h"

namespace kalio::audio {

class AudioMixer : public IAudioBackend {
 public:
  AudioMixer();
  ~AudioMixer() override;

  // Without a device Init() always succeeds and the output starts running.
  bool Init() override;
  void Free() override;
  bool Start() override;
  bool Pause() override;
  int ErrorGetCode() const override { return error_.load(std::memory_order_relaxed); }

  Handle SampleLoad(const void* data, size_t length, int maxPlaybacks, uint32_t flags) override;
  Handle SampleGetChannel(Handle sampleOrChannel, bool onlyNew) override;
  bool SampleFree(Handle sample) override;
  bool SampleStop(Handle sampleOrChannel) override;
  bool SampleGetInfo(Handle sample, SampleInfo& info) override;
  int SampleGetChannels(Handle sample, Handle* channels, int capacity) override;

  Handle MusicLoad(const void* data, size_t length, uint32_t flags) override;
  bool MusicFree(Handle music) override;

  bool ChannelPlay(Handle channel, bool restart) override;
  bool ChannelPause(Handle channel) override;
  bool ChannelStop(Handle channel) override;
  int ChannelIsActive(Handle channel) override;
  bool ChannelSetAttributes(Handle channel, Frequency frequency, Volume volume, Pan pan) override;
  bool ChannelSlideAttributes(Handle channel, Frequency frequency, Volume volume, Pan pan,
                              uint32_t timeMs) override;
  bool ChannelSetFlags(Handle channel, uint32_t flags) override;
  bool ChannelGetAttributes(Handle channel, ChannelAttributes& out) override;
  int64_t ChannelGetPositionMs(Handle channel) override;

  // Mixes the next frames (interleaved stereo float) into out, replacing its
  // content. Silence, and time stands still, while paused or not initialised.
  void Render(float* out, size_t frames);
  // Frames that Render has produced while running since Init.
  uint64_t FramesMixed() const { return framesMixed_.load(std::memory_order_relaxed); }
  // Position in frames of the channel's own data (sample channels), or in
  // output frames since the start (modules); -1 for a bad handle.
  int64_t ChannelGetPositionFrames(Handle channel);

  // Output frames a slide of ms milliseconds lasts.
  static int64_t MsToFrames(uint32_t ms) { return (static_cast<int64_t>(ms) * kOutputRate + 500) / 1000; }

 protected:
  bool IsInitialised() const;
  void SetError(int code) { error_.store(code, std::memory_order_relaxed); }

 private:
  struct Ramp {
    double value = 0;
    double target = 0;
    double step = 0;        // per output frame
    int64_t remaining = 0;  // output frames left; 0 = not sliding
    void Set(double v) {
      value = v;
      remaining = 0;
    }
    void SlideTo(double to, int64_t frames);
    void Advance(int64_t frames);
    double At(int64_t frame) const { return frame >= remaining ? target : value + step * frame; }
  };
  struct Sample;
  struct Voice {
    Handle handle = 0;
    Sample* sample = nullptr;  // sample channels
    std::unique_ptr<ModulePlayer> module;
    int state = kStopped;
    bool loop = false;
    bool handedOut = false;
    bool stopAfterFade = false;  // the volume slide ends by stopping
    uint64_t pos = 0;            // samples: 32.32 fixed point in source frames; modules: frames
    Ramp volume;                 // 0..1
    Ramp pan;                    // -1..1
    Ramp frequency;              // Hz; samples only
  };
  struct Sample {
    Handle handle = 0;
    PcmData pcm;
    int maxPlaybacks = 0;
    uint32_t flags = 0;
    std::vector<Voice*> slots;
  };

  Handle NewHandle();
  bool Fail(int code);
  bool Succeed();
  Voice* FindVoice(Handle h);
  Sample* FindSample(Handle h);
  void ResetSlot(Voice& v);
  static void StopVoice(Voice& v);
  static void EndSlides(Voice& v);
  void FreeAll();
  void MixVoice(Voice& v, float* out, size_t frames);
  // Adds n frames of src (mono or stereo) with the voice's gains, which are
  // those of its slides rampOffset frames into the current segment.
  static void Accumulate(const Voice& v, float* out, const float* src, int channels, size_t n,
                         size_t rampOffset);
  // Data at the output rate: mixed straight from the sample.
  size_t MixSampleDirect(Voice& v, float* out, size_t frames);
  // Any other rate: interpolated into tmp (stereo).
  size_t ResampleInto(Voice& v, float* tmp, size_t frames);

  mutable std::mutex mutex_;
  std::atomic<int> error_{kAudioOk};
  std::atomic<uint64_t> framesMixed_{0};
  bool initialised_ = false;
  bool running_ = false;
  Handle nextHandle_ = 1;
  std::unordered_map<Handle, std::unique_ptr<Sample>> samples_;
  std::unordered_map<Handle, std::unique_ptr<Voice>> voices_;
  std::vector<float> scratch_;
};

}  // namespace kalio::audio
