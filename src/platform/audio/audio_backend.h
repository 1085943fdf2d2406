// The audio library the sound manager talks to: samples and tracker modules
// loaded from memory, playback channels with volume and pan, timed slides,
// pause and resume. Two implementations: SdlAudioBackend (our own mixer on an
// SDL2 audio device) and FakeAudioBackend (virtual time, for tests).
//
// The contract every implementation keeps:
// - A handle is a non-zero 32-bit number; 0 means failure and ErrorGetCode()
//   says why. Samples, sample channels and modules share one namespace, so a
//   handle names exactly one object.
// - A sample loaded with N playbacks owns N channel slots. SampleGetChannel on
//   the sample hands out a slot that is not playing or paused (reset to the
//   sample's defaults); when all N are busy it gives 0. SampleGetChannel on one
//   of those channels gives that same channel back untouched (a one-playback
//   sample's channel then answers for the sample too). On a module it gives 0.
// - A module is its own channel.
// - Volume is 0..100 (linear amplitude), pan -100 (left) .. 100 (right).
// - Slides advance only while their channel plays and the device runs. A slide
//   to Volume::FadeOutAndStop() fades to 0 and then stops the channel but
//   keeps its position; ChannelPlay without restart continues from there, as it
//   does after ChannelPause. Setting an attribute ends its slide.
// - A channel that plays to the end of its data (not looping) stops and
//   rewinds; ChannelStop rewinds too.
// - ChannelIsActive answers kStopped, kPlaying or kPaused.
// - Pause() (the whole device, e.g. while the window is unfocused) freezes
//   every channel without changing its status.
// - Before Init() and after Free() every call fails with kAudioErrorInit.
// - Only the game thread calls in; implementations guard their state against
//   their own mixing thread.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace kalio::audio {

using Handle = uint32_t;

// Error codes of ErrorGetCode(): the outcome of the last call.
enum AudioError : int {
  kAudioOk = 0,
  kAudioErrorMemory = 1,         // out of memory
  kAudioErrorNoDevice = 2,       // no audio device could be opened
  kAudioErrorInit = 3,           // Init() has not succeeded (or Free() ran)
  kAudioErrorAlready = 4,        // Init() called twice
  kAudioErrorHandle = 5,         // not a handle of the kind the call needs
  kAudioErrorFormat = 6,         // data of no supported format, or undecodable
  kAudioErrorParameter = 7,      // an argument out of its domain
  kAudioErrorNoFreeChannel = 8,  // all of a sample's playbacks are busy
  kAudioErrorNotPlaying = 9,     // pausing a channel that is stopped
  kAudioErrorDevice = 10,        // the device refused to start
};

// ChannelIsActive answers.
enum ChannelState : int { kStopped = 0, kPlaying = 1, kPaused = 3 };

// Flags of SampleLoad, MusicLoad and ChannelSetFlags.
inline constexpr uint32_t kFlagLoop = 4;
// Accepted by MusicLoad for compatibility with module data authored for
// volume-ramping players; our module renderer always ramps.
inline constexpr uint32_t kFlagMusicRamp = 0x200;

// A sample asks for at most this many simultaneous playbacks; more are capped.
inline constexpr int kMaxPlaybacks = 64;

// The output of every backend: 44100 Hz, stereo.
inline constexpr int kOutputRate = 44100;

// Attribute targets. The sentinels ("unchanged", "fade out and stop") are
// separate values that can only be named on purpose: a stored setting always
// goes through Level(), which clamps, so a stored -1 or -2 can never turn into
// a sentinel. Callers clamp stored volumes by building them with Level().
class Volume {
 public:
  static constexpr Volume Level(int percent) { return Volume(std::clamp(percent, 0, 100)); }
  static constexpr Volume Unchanged() { return Volume(kUnchanged); }
  // Only meaningful for slides: fade to 0, then stop keeping the position.
  static constexpr Volume FadeOutAndStop() { return Volume(kFadeOut); }

  constexpr bool IsUnchanged() const { return value_ == kUnchanged; }
  constexpr bool IsFadeOutAndStop() const { return value_ == kFadeOut; }
  constexpr bool IsLevel() const { return value_ >= 0; }
  constexpr int Percent() const { return value_; }  // 0..100 when IsLevel()

 private:
  static constexpr int kUnchanged = -1;
  static constexpr int kFadeOut = -2;
  constexpr explicit Volume(int v) : value_(v) {}
  int value_;
};

class Pan {
 public:
  static constexpr Pan Level(int pan) { return Pan(std::clamp(pan, -100, 100), false); }
  static constexpr Pan Unchanged() { return Pan(0, true); }
  // A sound definition's stored pan, where -101 deliberately means "leave the
  // channel's pan as it is"; anything else is clamped.
  static constexpr Pan FromSetting(int pan) { return pan == -101 ? Unchanged() : Level(pan); }

  constexpr bool IsUnchanged() const { return unchanged_; }
  constexpr int Value() const { return value_; }

 private:
  constexpr Pan(int v, bool unchanged) : value_(v), unchanged_(unchanged) {}
  int value_;
  bool unchanged_;
};

// Playback rate of a sample channel in Hz; Default() is the sample's own rate.
// Modules always render at their own speed and ignore it.
class Frequency {
 public:
  static constexpr Frequency Hz(int hz) { return Frequency(std::clamp(hz, 100, 200000)); }
  static constexpr Frequency Default() { return Frequency(0); }
  static constexpr Frequency Unchanged() { return Frequency(-1); }

  constexpr bool IsUnchanged() const { return value_ < 0; }
  constexpr bool IsDefault() const { return value_ == 0; }
  constexpr int Value() const { return value_; }

 private:
  constexpr explicit Frequency(int v) : value_(v) {}
  int value_;
};

struct SampleInfo {
  int maxPlaybacks = 0;  // after capping
  uint32_t flags = 0;
  int frequency = 0;  // Hz of the decoded data
  int channels = 0;   // 1 or 2
  uint32_t lengthMs = 0;
};

// A channel's current attributes, mid-slide values included.
struct ChannelAttributes {
  int frequency = 0;  // Hz
  float volume = 0;   // 0..100
  float pan = 0;      // -100..100
};

class IAudioBackend {
 public:
  virtual ~IAudioBackend() = default;

  // --- Device ----------------------------------------------------------------
  // Opens the output; false (ErrorGetCode() says why) when there is none.
  virtual bool Init() = 0;
  // Frees every sample and module and closes the output.
  virtual void Free() = 0;
  // Starts or resumes the output; channels keep their states.
  virtual bool Start() = 0;
  // Freezes the output; channels keep their states and positions.
  virtual bool Pause() = 0;
  virtual int ErrorGetCode() const = 0;

  // --- Samples ---------------------------------------------------------------
  // Decodes WAV or OGG Vorbis data (sniffed from the bytes; the data is copied).
  // maxPlaybacks is capped at kMaxPlaybacks; below 1 is refused. kFlagLoop
  // makes the sample's channels loop by default.
  virtual Handle SampleLoad(const void* data, size_t length, int maxPlaybacks, uint32_t flags) = 0;
  // See the contract above. onlyNew is accepted for symmetry; a busy slot is
  // never taken over, so it changes nothing.
  virtual Handle SampleGetChannel(Handle sampleOrChannel, bool onlyNew) = 0;
  virtual bool SampleFree(Handle sample) = 0;
  // Stops every channel of a sample, or a single sample channel.
  virtual bool SampleStop(Handle sampleOrChannel) = 0;
  virtual bool SampleGetInfo(Handle sample, SampleInfo& info) = 0;
  // Writes the channels handed out so far (at most capacity); returns their
  // number, or -1 on error.
  virtual int SampleGetChannels(Handle sample, Handle* channels, int capacity) = 0;

  // --- Modules ---------------------------------------------------------------
  // Loads a tracker module (.mod, .xm, .it, .s3m). With kFlagLoop it repeats
  // for ever. The handle is also its channel.
  virtual Handle MusicLoad(const void* data, size_t length, uint32_t flags) = 0;
  virtual bool MusicFree(Handle music) = 0;

  // --- Channels --------------------------------------------------------------
  // restart: from the beginning; otherwise from where it paused or stopped.
  virtual bool ChannelPlay(Handle channel, bool restart) = 0;
  virtual bool ChannelPause(Handle channel) = 0;
  // Stops and rewinds; ends all slides.
  virtual bool ChannelStop(Handle channel) = 0;
  virtual int ChannelIsActive(Handle channel) = 0;
  // Volume::FadeOutAndStop() is refused here (slides only).
  virtual bool ChannelSetAttributes(Handle channel, Frequency frequency, Volume volume, Pan pan) = 0;
  // Slides each given attribute linearly from its current value to the target
  // over timeMs; 0 ms applies at once.
  virtual bool ChannelSlideAttributes(Handle channel, Frequency frequency, Volume volume, Pan pan,
                                      uint32_t timeMs) = 0;
  // kFlagLoop on or off.
  virtual bool ChannelSetFlags(Handle channel, uint32_t flags) = 0;

  // --- Queries (diagnostics and tests) --------------------------------------
  virtual bool ChannelGetAttributes(Handle channel, ChannelAttributes& out) = 0;
  // Playback position in whole milliseconds: within the data for a sample
  // channel, time since the start (repeats included) for a module; -1 for a
  // bad handle.
  virtual int64_t ChannelGetPositionMs(Handle channel) = 0;
};

// The SDL2 backend (44100 Hz stereo float device, our own mixer).
// `onNoDevice`, when given, is called the first time Init finds no device to
// open (the player is told once that the game plays silent).
std::unique_ptr<IAudioBackend> CreateSdlAudioBackend(std::function<void()> onNoDevice = {});

}  // namespace kalio::audio
