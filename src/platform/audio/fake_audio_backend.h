// An audio backend for tests: no sound, channels that run in virtual time.
// A loaded sound lasts as long as its data says (see MakeSound); Advance()
// moves every playing channel and every slide forward (a frequency attribute
// is kept but does not change the pace). Each call that
// changes something is written to a call log for tests to assert on.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_backend.h"

namespace kalio::audio {

class FakeAudioBackend final : public IAudioBackend {
 public:
  FakeAudioBackend() = default;

  // Data the fake loads as a sample or module lasting lengthMs (at least 1).
  static std::vector<uint8_t> MakeSound(uint32_t lengthMs);
  // Data the fake refuses with kAudioErrorFormat.
  static std::vector<uint8_t> MakeBadData();
  // Length of any other non-empty data (real sound files in a test's pack).
  void SetDefaultLengthMs(uint32_t ms) { defaultLengthMs_ = ms ? ms : 1; }
  // The next Init() fails with this code, as a machine without sound would;
  // 0 lets it succeed again.
  void FailInitWith(int code) { initFailure_ = code; }

  // Virtual time: plays ms milliseconds (nothing while the device is paused).
  void Advance(uint32_t ms);
  bool IsInitialised() const { return initialised_; }
  bool IsRunning() const { return initialised_ && running_; }

  // One line per state-changing call, e.g.
  // "ChannelSlideAttributes(7, freq=unchanged, vol=fadeout, pan=unchanged, 2000)";
  // handle results as " = 7", failures as " = false". Queries (IsActive,
  // GetInfo, GetChannels, GetAttributes, GetPosition) are not logged.
  const std::vector<std::string>& Calls() const { return calls_; }
  void ClearCalls() { calls_.clear(); }

  bool Init() override;
  void Free() override;
  bool Start() override;
  bool Pause() override;
  int ErrorGetCode() const override { return error_; }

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

 private:
  struct Ramp {
    double value = 0;
    double target = 0;
    uint32_t remaining = 0;  // ms
    void Set(double v) {
      value = v;
      remaining = 0;
    }
    void SlideTo(double to, uint32_t ms);
    void Advance(uint32_t ms);
  };
  struct Channel {
    Handle sample = 0;  // 0 for a module
    uint32_t lengthMs = 1;
    int state = kStopped;
    bool loop = false;
    bool handedOut = false;
    bool stopAfterFade = false;
    uint64_t posMs = 0;
    Ramp volume, pan, frequency;
  };
  struct Sample {
    uint32_t lengthMs = 1;
    int maxPlaybacks = 0;
    uint32_t flags = 0;
    std::vector<Handle> slots;
  };

  bool Fail(int code);
  bool Succeed();
  bool Log(std::string call, bool ok);
  Handle LogHandle(std::string call, Handle h);
  bool LengthOf(const void* data, size_t length, uint32_t& ms);
  Channel* FindChannel(Handle h);
  void ResetSlot(Channel& c, const Sample& s);
  static void StopChannel(Channel& c);
  static void Play(Channel& c, uint32_t ms);

  bool initialised_ = false;
  bool running_ = false;
  int error_ = kAudioOk;
  int initFailure_ = 0;
  uint32_t defaultLengthMs_ = 1000;
  Handle nextHandle_ = 1;
  std::map<Handle, Sample> samples_;
  std::map<Handle, Channel> channels_;
  std::vector<std::string> calls_;
};

}  // namespace kalio::audio
