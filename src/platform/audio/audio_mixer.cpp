/*
 * Implements a software mixer that keeps sample voices and module voices in maps keyed by handle,
 * and sums the playing ones into clamped stereo float output. Each sample owns a fixed set of
 * voice slots, all created at load. SampleGetChannel hands out a stopped slot, the Channel calls
 * change a voice's state, position and slides, and Render walks every playing voice block by
 * block. Each voice has three linear ramps (volume, pan and frequency) that advance by the frames
 * actually mixed. A sample voice keeps a 32.32 fixed-point source position and is either copied
 * straight or linearly interpolated. Calls record their outcome in error_ through Fail and
 * Succeed.
 */
#include "platform/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace kalio::audio {

namespace {

// Frames mixed per pass: the scratch buffer holds one block of one voice.
constexpr size_t kBlock = 1024;
// One source frame in the 32.32 fixed-point position of a sample voice: the whole frame is pos >>
// 32 and the low 32 bits are the fraction towards the next frame.
constexpr uint64_t kOne = uint64_t{1} << 32;

// Gives the position advance per output frame. A rate equal to kOutputRate gives exactly kOne, and
// half of it gives kOne / 2, so each source frame then spans two output frames. Rates below 1 Hz,
// including zero and negative ones, are raised to 1 Hz first, so no negative double reaches the
// unsigned conversion.
uint64_t StepFor(double hz) {
  return static_cast<uint64_t>(std::max(hz, 1.0) * static_cast<double>(kOne) / kOutputRate);
}

// Balance law: the far side is turned down linearly, the near side stays full,
// so a centred channel plays at full volume on both sides.
inline float LeftGain(float volume, float pan) { return pan > 0 ? volume * (1 - pan) : volume; }
// Example: volume 1 and pan 0.5 give a left gain of 0.5 and a right gain of 1, while pan -1
// silences the right side.
inline float RightGain(float volume, float pan) { return pan < 0 ? volume * (1 + pan) : volume; }

}  // namespace

// Starts a linear slide from the current value to `to` over the given output frames; a zero or
// negative length jumps there at once. Example: going from 0.2 to 1.0 over 400 frames gives a step
// of 0.002 per frame.
void AudioMixer::Ramp::SlideTo(double to, int64_t frames) {
  if (frames <= 0) {
    Set(to);
    return;
  }
  target = to;
  step = (to - value) / static_cast<double>(frames);
  remaining = frames;
}

// Moves the slide on by the frames just mixed. Reaching or passing the end snaps value to target
// exactly, so rounding in step never leaves it short or past the target.
void AudioMixer::Ramp::Advance(int64_t frames) {
  if (remaining == 0) return;
  if (frames >= remaining) {
    value = target;
    remaining = 0;
  } else {
    value += step * static_cast<double>(frames);
    remaining -= frames;
  }
}

// The scratch buffer holds one block of interleaved stereo, which is the most MixVoice asks a
// module or the resampler for in one pass.
AudioMixer::AudioMixer() : scratch_(2 * kBlock) {}

// Takes the lock so that a Render in progress finishes its pass before the maps are cleared.
AudioMixer::~AudioMixer() {
  std::lock_guard lock(mutex_);
  FreeAll();
}

// Returns false so callers can write return Fail(code). Calls that return a handle or a count use
// the comma operator to return 0 or -1 instead.
bool AudioMixer::Fail(int code) {
  error_.store(code, std::memory_order_relaxed);
  return false;
}

bool AudioMixer::Succeed() {
  error_.store(kAudioOk, std::memory_order_relaxed);
  return true;
}

bool AudioMixer::IsInitialised() const {
  std::lock_guard lock(mutex_);
  return initialised_;
}

bool AudioMixer::Init() {
  std::lock_guard lock(mutex_);
  if (initialised_) return Fail(kAudioErrorAlready);
  initialised_ = true;
  running_ = true;
  framesMixed_.store(0, std::memory_order_relaxed);
  return Succeed();
}

// Releases every sample and music voice even when not initialised, but in that case reports
// kAudioErrorInit. After a successful Free, Init can be called again.
void AudioMixer::Free() {
  std::lock_guard lock(mutex_);
  FreeAll();
  if (!initialised_) {
    Fail(kAudioErrorInit);
    return;
  }
  initialised_ = false;
  running_ = false;
  Succeed();
}

void AudioMixer::FreeAll() {
  voices_.clear();
  samples_.clear();
}

bool AudioMixer::Start() {
  std::lock_guard lock(mutex_);
  if (!initialised_) return Fail(kAudioErrorInit);
  running_ = true;
  return Succeed();
}

bool AudioMixer::Pause() {
  std::lock_guard lock(mutex_);
  if (!initialised_) return Fail(kAudioErrorInit);
  running_ = false;
  return Succeed();
}

// Handle 0 is the failure value the loaders return, so it is skipped. After the counter wraps, any
// value still held by a sample or a voice is passed over, so samples and voices share one handle
// space.
Handle AudioMixer::NewHandle() {
  for (;;) {
    const Handle h = nextHandle_++;
    if (h != 0 && !samples_.count(h) && !voices_.count(h)) return h;
  }
}

AudioMixer::Voice* AudioMixer::FindVoice(Handle h) {
  auto it = voices_.find(h);
  return it == voices_.end() ? nullptr : it->second.get();
}

AudioMixer::Sample* AudioMixer::FindSample(Handle h) {
  auto it = samples_.find(h);
  return it == samples_.end() ? nullptr : it->second.get();
}

// Cancels all three slides where they stand, so each value keeps the level its slide had reached;
// a pending stop after fade is dropped.
void AudioMixer::EndSlides(Voice& v) {
  v.volume.remaining = 0;
  v.pan.remaining = 0;
  v.frequency.remaining = 0;
  v.stopAfterFade = false;
}

// A full stop: back to the start of the data (a module is rewound too) with slides cancelled,
// while volume, pan and frequency keep their values.
void AudioMixer::StopVoice(Voice& v) {
  v.state = kStopped;
  v.pos = 0;
  if (v.module) v.module->Rewind();
  EndSlides(v);
}

// Prepares a slot for a new playback: stopped at position 0, marked as handed out, looping
// according to the sample's flag, at full volume, centred and at the sample's own rate.
void AudioMixer::ResetSlot(Voice& v) {
  StopVoice(v);
  v.handedOut = true;
  v.loop = (v.sample->flags & kFlagLoop) != 0;
  v.volume.Set(1.0);
  v.pan.Set(0.0);
  v.frequency.Set(v.sample->pcm.rate);
}

// --- Samples -----------------------------------------------------------------

Handle AudioMixer::SampleLoad(const void* data, size_t length, int maxPlaybacks, uint32_t flags) {
  // This check locks only briefly, so decoding can run unlocked. It is repeated under the lock
  // below because Free may run in between.
  if (!IsInitialised()) return Fail(kAudioErrorInit), 0;
  if (!data || maxPlaybacks < 1) return Fail(kAudioErrorParameter), 0;
  // The playback count sizes the slot array; data asking for thousands must
  // not allocate thousands of channels.
  maxPlaybacks = std::min(maxPlaybacks, kMaxPlaybacks);
  auto sample = std::make_unique<Sample>();
  try {
    bool decoded = false;
    switch (SniffAudioFormat(data, length)) {
      case AudioFormat::Wav:
        decoded = DecodeWav(data, length, sample->pcm);
        break;
      case AudioFormat::OggVorbis:
        decoded = DecodeOggVorbis(data, length, sample->pcm);
        break;
      default:
        break;
    }
    // Unrecognised formats and decoder failures both report kAudioErrorFormat; an allocation
    // failure while decoding is reported separately.
    if (!decoded) return Fail(kAudioErrorFormat), 0;
  } catch (const std::bad_alloc&) {
    return Fail(kAudioErrorMemory), 0;
  }
  sample->maxPlaybacks = maxPlaybacks;
  // Only the loop bit is kept from the caller's flags.
  sample->flags = flags & kFlagLoop;

  std::lock_guard lock(mutex_);
  if (!initialised_) return Fail(kAudioErrorInit), 0;
  sample->handle = NewHandle();
  Sample* s = sample.get();
  // The raw pointer stays valid after the move because the map owns the Sample. Voices keep this
  // pointer until SampleFree erases them.
  samples_.emplace(s->handle, std::move(sample));
  // Every slot exists from load onwards, so the number of simultaneous playbacks is fixed for the
  // life of the sample.
  for (int i = 0; i < maxPlaybacks; ++i) {
    auto voice = std::make_unique<Voice>();
    voice->handle = NewHandle();
    voice->sample = s;
    ResetSlot(*voice);
    // ResetSlot marks a slot as handed out, so the flag is cleared here; a slot counts as handed
    // out only once SampleGetChannel has returned it.
    voice->handedOut = false;
    s->slots.push_back(voice.get());
    voices_.emplace(voice->handle, std::move(voice));
  }
  Succeed();
  return s->handle;
}

// For a sample handle, takes the first stopped slot in slot order and resets it. Paused and
// playing slots are never reused, so with maxPlaybacks 2 and both slots playing the call fails
// with kAudioErrorNoFreeChannel. A channel handle of a sample voice is returned unchanged.
Handle AudioMixer::SampleGetChannel(Handle h, bool /*onlyNew*/) {
  std::lock_guard lock(mutex_);
  if (!initialised_) return Fail(kAudioErrorInit), 0;
  if (Sample* s = FindSample(h)) {
    for (Voice* v : s->slots) {
      if (v->state == kStopped) {
        ResetSlot(*v);
        Succeed();
        return v->handle;
      }
    }
    return Fail(kAudioErrorNoFreeChannel), 0;
  }
  if (Voice* v = FindVoice(h); v && v->sample) {
    Succeed();
    return h;
  }
  return Fail(kAudioErrorHandle), 0;
}

bool AudioMixer::SampleFree(Handle h) {
  std::lock_guard lock(mutex_);
  if (!initialised_) return Fail(kAudioErrorInit);
  Sample* s = FindSample(h);
  if (!s) return Fail(kAudioErrorHandle);
  // Voices are erased first, while s and its slot list are still alive. Erasing the sample first
  // would free the vector being walked and leave voices pointing at a destroyed sample.
  for (Voice* v : s->slots) voices_.erase(v->handle);
  samples_.erase(h);
  return Succeed();
}

bool AudioMixer::SampleStop(Handle h) {
  std::lock_guard lock(mutex_);
  if (!initialised_) return Fail(kAudioErrorInit);
  // A sample handle stops every slot. A channel handle stops only that voice, and only if it
  // belongs to a sample, so module handles fall through to the handle error.
  if (Sample* s = FindSample(h)) {
    for (Voice* v : s->slots) StopVoice(*v);
    return Succeed();
  }
  if (Voice* v = FindVoice(h); v && v->sample) {
    StopVoice(*v);
    return Succeed();
  }
  return Fail(kAudioErrorHandle);
}

bool AudioMixer::SampleGetInfo(Handle h, SampleInfo& info) {
  std::lock_guard lock(mutex_);
  if (!initialised_) return Fail(kAudioErrorInit);
  Sample* s = FindSample(h);
  if (!s) return Fail(kAudioErrorHandle);
  info.maxPlaybacks = s->maxPlaybacks;
  info.flags = s->flags;
  info.frequency = s->pcm.rate;
  info.channels = s->pcm.channels;
  // The length is truncated to whole milliseconds: 22050 frames at 44100 Hz give 500 ms, and 100
  // frames at 44100 Hz give 2 ms.
  info.lengthMs = static_cast<uint32_t>(s->pcm.frames * 1000 / static_cast<uint64_t>(s->pcm.rate));
  return Succeed();
}

int AudioMixer::SampleGetChannels(Handle h, Handle* channels, int capacity) {
  std::lock_guard lock(mutex_);
  if (!initialised_) return Fail(kAudioErrorInit), -1;
  Sample* s = FindSample(h);
  if (!s) return Fail(kAudioErrorHandle), -1;
  // A capacity of zero with a null array is allowed and yields 0.
  if (capacity < 0 || (capacity > 0 && !channels)) return Fail(kAudioErrorParameter), -1;
  int n = 0;
  for (Voice* v : s->slots) {
    // Lists only slots handed out by SampleGetChannel, in slot order. The result counts the
    // handles written, so it never exceeds capacity.
    if (v->handedOut && n < capacity) channels[n++] = v->handle;
  }
  Succeed();
  return n;
}

// --- Modules -----------------------------------------------------------------

Handle AudioMixer::MusicLoad(const void* data, size_t length, uint32_t flags) {
  if (!IsInitialised()) return Fail(kAudioErrorInit), 0;
  if (!data) return Fail(kAudioErrorParameter), 0;
  std::unique_ptr<ModulePlayer> module;
  try {
    module = ModulePlayer::Load(data, length);
  } catch (const std::bad_alloc&) {
    return Fail(kAudioErrorMemory), 0;
  }
  if (!module) return Fail(kAudioErrorFormat), 0;
  auto voice = std::make_unique<Voice>();
  voice->loop = (flags & kFlagLoop) != 0;
  // The module player handles looping itself. The voice's loop flag is kept in step with it so
  // that ChannelSetFlags can forward later changes.
  module->SetLoop(voice->loop);
  voice->module = std::move(module);
  voice->volume.Set(1.0);
  voice->pan.Set(0.0);
  // Module voices mix at the output rate. The Channel calls skip frequency changes for them
  // because those calls check v->sample.
  voice->frequency.Set(kOutputRate);

  std::lock_guard lock(mutex_);
  if (!initialised_) return Fail(kAudioErrorInit), 0;
  voice->handle = NewHandle();
  const Handle h = voice->handle;
  voices_.emplace(h, std::move(voice));
  Succeed();
  return h;
}

bool AudioMixer::MusicFree(Handle h) {
  std::lock_guard lock(mutex_);
  if (!initialised_) return Fail(kAudioErrorInit);
  Voice* v = FindVoice(h);
  // Sample channels are rejected here; they go away only with their sample.
  if (!v || !v->module) return Fail(kAudioErrorHandle);
  voices_.erase(h);
  return Succeed();
}

// --- Channels ----------------------------------------------------------------

bool AudioMixer::ChannelPlay(Handle h, bool restart) {
  std::lock_guard lock(mutex_);
  if (!initialised_) return Fail(kAudioErrorInit);
  Voice* v = FindVoice(h);
  if (!v) return Fail(kAudioErrorHandle);
  // Without restart, a paused or faded-out voice resumes where it was. A voice stopped through
  // StopVoice is already at position 0.
  if (restart) {
    v->pos = 0;
    if (v->module) v->module->Rewind();
  }
  v->state = kPlaying;
  return Succeed();
}

bool AudioMixer::ChannelPause(Handle h) {
  std::lock_guard lock(mutex_);
  if (!initialised_) return Fail(kAudioErrorInit);
  Voice* v = FindVoice(h);
  if (!v) return Fail(kAudioErrorHandle);
  // Pausing a paused voice succeeds; pausing a stopped one fails.
  if (v->state == kStopped) return Fail(kAudioErrorNotPlaying);
  v->state = kPaused;
  return Succeed();
}

bool AudioMixer::ChannelStop(Handle h) {
  std::lock_guard lock(mutex_);
  if (!initialised_) return Fail(kAudioErrorInit);
  Voice* v = FindVoice(h);
  if (!v) return Fail(kAudioErrorHandle);
  StopVoice(*v);
  return Succeed();
}

int AudioMixer::ChannelIsActive(Handle h) {
  std::lock_guard lock(mutex_);
  if (!initialised_) return Fail(kAudioErrorInit), kStopped;
  Voice* v = FindVoice(h);
  if (!v) return Fail(kAudioErrorHandle), kStopped;
  Succeed();
  return v->state;
}

bool AudioMixer::ChannelSetAttributes(Handle h, Frequency frequency, Volume volume, Pan pan) {
  std::lock_guard lock(mutex_);
  if (!initialised_) return Fail(kAudioErrorInit);
  Voice* v = FindVoice(h);
  if (!v) return Fail(kAudioErrorHandle);
  // Only ChannelSlideAttributes handles fade-out-and-stop.
  if (volume.IsFadeOutAndStop()) return Fail(kAudioErrorParameter);
  // Each Set cancels any slide in progress on that attribute. Volume percent maps to 0..1 and pan
  // -100..100 maps to -1..1, so pan 50 stores 0.5.
  if (!frequency.IsUnchanged() && v->sample)
    v->frequency.Set(frequency.IsDefault() ? v->sample->pcm.rate : frequency.Value());
  if (volume.IsLevel()) {
    v->volume.Set(volume.Percent() / 100.0);
    v->stopAfterFade = false;
  }
  if (!pan.IsUnchanged()) v->pan.Set(pan.Value() / 100.0);
  return Succeed();
}

bool AudioMixer::ChannelSlideAttributes(Handle h, Frequency frequency, Volume volume, Pan pan,
                                        uint32_t timeMs) {
  std::lock_guard lock(mutex_);
  if (!initialised_) return Fail(kAudioErrorInit);
  Voice* v = FindVoice(h);
  if (!v) return Fail(kAudioErrorHandle);
  // Rounded to the nearest output frame. A time of 0 gives 0 frames, which turns every SlideTo
  // below into an immediate set.
  const int64_t frames = MsToFrames(timeMs);
  if (!frequency.IsUnchanged() && v->sample)
    v->frequency.SlideTo(frequency.IsDefault() ? v->sample->pcm.rate : frequency.Value(), frames);
  if (!pan.IsUnchanged()) v->pan.SlideTo(pan.Value() / 100.0, frames);
  if (volume.IsFadeOutAndStop()) {
    // This branch changes the state directly rather than through StopVoice, so the pan and
    // frequency slides started above are not cancelled.
    if (frames == 0 || v->state != kPlaying) {
      // Nothing audible to fade: stop at once, keeping the position.
      v->volume.Set(0.0);
      v->state = kStopped;
      v->stopAfterFade = false;
    } else {
      v->volume.SlideTo(0.0, frames);
      // MixVoice stops the voice on the frame where this volume slide reaches zero, and leaves the
      // position for a later ChannelPlay.
      v->stopAfterFade = true;
    }
  } else if (volume.IsLevel()) {
    v->volume.SlideTo(volume.Percent() / 100.0, frames);
    v->stopAfterFade = false;
  }
  return Succeed();
}

bool AudioMixer::ChannelSetFlags(Handle h, uint32_t flags) {
  std::lock_guard lock(mutex_);
  if (!initialised_) return Fail(kAudioErrorInit);
  Voice* v = FindVoice(h);
  if (!v) return Fail(kAudioErrorHandle);
  // Only the loop bit is used. A module player is told at once, while a sample voice reads loop
  // during mixing.
  v->loop = (flags & kFlagLoop) != 0;
  if (v->module) v->module->SetLoop(v->loop);
  return Succeed();
}

bool AudioMixer::ChannelGetAttributes(Handle h, ChannelAttributes& out) {
  std::lock_guard lock(mutex_);
  if (!initialised_) return Fail(kAudioErrorInit);
  Voice* v = FindVoice(h);
  if (!v) return Fail(kAudioErrorHandle);
  // Reads the current ramp values, so in the middle of a slide this reports the level reached so
  // far, not the target.
  out.frequency = static_cast<int>(std::lround(v->frequency.value));
  out.volume = static_cast<float>(v->volume.value * 100.0);
  out.pan = static_cast<float>(v->pan.value * 100.0);
  return Succeed();
}

int64_t AudioMixer::ChannelGetPositionFrames(Handle h) {
  std::lock_guard lock(mutex_);
  if (!initialised_) return Fail(kAudioErrorInit), -1;
  Voice* v = FindVoice(h);
  if (!v) return Fail(kAudioErrorHandle), -1;
  Succeed();
  // Sample positions drop the 32-bit fraction and count source frames; module positions count
  // output frames.
  return static_cast<int64_t>(v->module ? v->pos : v->pos >> 32);
}

int64_t AudioMixer::ChannelGetPositionMs(Handle h) {
  std::lock_guard lock(mutex_);
  if (!initialised_) return Fail(kAudioErrorInit), -1;
  Voice* v = FindVoice(h);
  if (!v) return Fail(kAudioErrorHandle), -1;
  Succeed();
  if (v->module) return static_cast<int64_t>(v->pos * 1000 / kOutputRate);
  // Example: a position of 22050 source frames in a 22050 Hz sample gives 1000 ms.
  return static_cast<int64_t>((v->pos >> 32) * 1000 / static_cast<uint64_t>(v->sample->pcm.rate));
}

// --- Mixing ------------------------------------------------------------------

void AudioMixer::Render(float* out, size_t frames) {
  // The buffer is cleared before locking, so a paused or uninitialised mixer still returns
  // silence.
  std::memset(out, 0, frames * 2 * sizeof(float));
  std::lock_guard lock(mutex_);
  if (!initialised_ || !running_) return;
  for (size_t done = 0; done < frames;) {
    // Blocks are at most kBlock frames because the scratch buffer each voice renders into holds
    // only one block.
    const size_t n = std::min(kBlock, frames - done);
    float* block = out + 2 * done;
    for (auto& [handle, voice] : voices_) {
      if (voice->state == kPlaying) MixVoice(*voice, block, n);
    }
    // Clamping happens after every voice of the block has been summed, so voices can cancel each
    // other before the limit applies.
    for (size_t i = 0; i < 2 * n; ++i) block[i] = std::clamp(block[i], -1.0f, 1.0f);
    done += n;
  }
  // The count is reached only past the early return, so time does not advance while paused or
  // uninitialised.
  framesMixed_.fetch_add(frames, std::memory_order_relaxed);
}

// Mixes one voice into out until the frames are filled, the voice stops, or a pass produces
// nothing. Each pass is one segment, cut short at the end of any running slide.
void AudioMixer::MixVoice(Voice& v, float* out, size_t frames) {
  float* tmp = scratch_.data();
  size_t done = 0;
  while (done < frames && v.state == kPlaying) {
    // A segment never crosses the end of a slide, so a slide ends, and a fade
    // stops its channel, on the exact frame it is due.
    size_t segment = frames - done;
    for (const Ramp* r : {&v.volume, &v.pan, &v.frequency}) {
      // Example: with 1024 frames wanted and a volume slide that has 300 frames left, the first
      // segment is 300 frames. The slide then finishes, and the rest follows in one segment.
      if (r->remaining > 0) segment = std::min(segment, static_cast<size_t>(r->remaining));
    }
    float* o = out + 2 * done;
    size_t got = 0;
    bool ended = false;
    if (v.module) {
      // The module renders interleaved stereo into scratch, and its pos counts the output frames
      // rendered.
      got = v.module->Render(tmp, segment);
      v.pos += got;
      Accumulate(v, o, tmp, 2, got, 0);
      // A short render or the player's own end flag both end the module voice.
      ended = got < segment || v.module->AtEnd();
    } else {
      // The direct path needs exactly the output rate, no rate slide and a whole-frame position,
      // because it copies frames without interpolation; anything else goes through the resampler.
      const bool direct =
          v.frequency.remaining == 0 && StepFor(v.frequency.value) == kOne && (v.pos & (kOne - 1)) == 0;
      if (direct) {
        got = MixSampleDirect(v, o, segment);
      } else {
        got = ResampleInto(v, tmp, segment);
        Accumulate(v, o, tmp, 2, got, 0);
      }
      // A looping sample never ends here, because the mix functions wrap its position.
      ended = !v.loop && (v.pos >> 32) >= v.sample->pcm.frames;
    }
    // Slides advance only after the segment is mixed, which is why Accumulate measures its ramp
    // offset from the ramp's current value.
    v.volume.Advance(static_cast<int64_t>(got));
    v.pan.Advance(static_cast<int64_t>(got));
    v.frequency.Advance(static_cast<int64_t>(got));
    done += got;

    // The fade check comes first, so a fade that completes on the frame where the data ends stops
    // the voice without rewinding it.
    if (v.stopAfterFade && v.volume.remaining == 0) {
      // Faded out: stopped, but the position stays for a later resume.
      v.state = kStopped;
      v.stopAfterFade = false;
    } else if (ended) {
      StopVoice(v);
    } else if (got == 0) {
      break;  // defensive: nothing to play, do not spin
    }
  }
}

// Fixed gains cost one multiply per side, and mono input is written to both sides.
void AudioMixer::Accumulate(const Voice& v, float* out, const float* src, int channels, size_t n,
                            size_t rampOffset) {
  const bool stereo = channels == 2;
  if (v.volume.remaining == 0 && v.pan.remaining == 0) {
    const float vol = static_cast<float>(v.volume.value);
    const float pan = static_cast<float>(v.pan.value);
    const float gl = LeftGain(vol, pan);
    const float gr = RightGain(vol, pan);
    // There is nothing to add when both gains are zero, for example a voice at volume 0.
    if (gl == 0 && gr == 0) return;
    if (stereo) {
      for (size_t i = 0; i < n; ++i) {
        out[2 * i] += src[2 * i] * gl;
        out[2 * i + 1] += src[2 * i + 1] * gr;
      }
    } else {
      for (size_t i = 0; i < n; ++i) {
        out[2 * i] += src[i] * gl;
        out[2 * i + 1] += src[i] * gr;
      }
    }
    return;
  }
  // Sliding: exact gains every few frames, linear in between. A volume slide
  // alone is linear anyway; volume and pan together (or pan crossing the
  // centre) bend by far less than a float's precision over such a stretch.
  constexpr size_t kStretch = 32;
  // Example: a 100-frame sliding segment is mixed as stretches of 32, 32, 32 and 4 frames, each
  // with gains computed exactly at its two ends.
  for (size_t start = 0; start < n; start += kStretch) {
    const size_t len = std::min(kStretch, n - start);
    const auto at = [&v](size_t frame) {
      const auto f = static_cast<int64_t>(frame);
      const float vol = static_cast<float>(v.volume.At(f));
      const float pan = static_cast<float>(v.pan.At(f));
      return std::pair{LeftGain(vol, pan), RightGain(vol, pan)};
    };
    // Frames are counted from the ramp's current value, and At returns the target for frames past
    // the end of the slide.
    const auto [l0, r0] = at(rampOffset + start);
    const auto [l1, r1] = at(rampOffset + start + len);
    const float dl = (l1 - l0) / static_cast<float>(len);
    const float dr = (r1 - r0) / static_cast<float>(len);
    float* o = out + 2 * start;
    if (stereo) {
      const float* s = src + 2 * start;
      for (size_t i = 0; i < len; ++i) {
        const auto fi = static_cast<float>(i);
        o[2 * i] += s[2 * i] * (l0 + dl * fi);
        o[2 * i + 1] += s[2 * i + 1] * (r0 + dr * fi);
      }
    } else {
      const float* s = src + start;
      for (size_t i = 0; i < len; ++i) {
        const auto fi = static_cast<float>(i);
        o[2 * i] += s[i] * (l0 + dl * fi);
        o[2 * i + 1] += s[i] * (r0 + dr * fi);
      }
    }
  }
}

// Copies contiguous runs of source frames with the voice's gains, wrapping to frame 0 when
// looping; an empty sample produces nothing. It returns fewer frames than asked only when a
// non-looping sample runs out.
size_t AudioMixer::MixSampleDirect(Voice& v, float* out, size_t frames) {
  const PcmData& pcm = v.sample->pcm;
  const uint64_t length = pcm.frames;
  uint64_t idx = v.pos >> 32;
  size_t produced = 0;
  while (produced < frames && length > 0) {
    if (idx >= length) {
      if (!v.loop) break;
      idx = 0;
    }
    const size_t n = static_cast<size_t>(std::min<uint64_t>(frames - produced, length - idx));
    // produced is passed as the ramp offset, so the gains keep sliding correctly across a loop
    // wrap within one call.
    Accumulate(v, out + 2 * produced, pcm.samples.data() + idx * pcm.channels, pcm.channels, n, produced);
    idx += n;
    produced += n;
  }
  // A looping voice that ends exactly on the last frame is stored at 0, keeping pos inside the
  // data. On this path the fraction is always zero.
  if (idx >= length && v.loop) idx = 0;
  v.pos = idx << 32;
  return produced;
}

// Fills tmp with interleaved stereo by linear interpolation between neighbouring source frames,
// copying mono to both sides. A fixed rate is read in long runs without bounds checks; a sliding
// rate goes frame by frame with the step recomputed from the ramp.
size_t AudioMixer::ResampleInto(Voice& v, float* tmp, size_t frames) {
  const PcmData& pcm = v.sample->pcm;
  const uint64_t length = pcm.frames;
  if (length == 0) return 0;
  const float* src = pcm.samples.data();
  const bool stereo = pcm.channels == 2;
  const bool sliding = v.frequency.remaining > 0;
  const uint64_t fixedStep = StepFor(v.frequency.value);
  constexpr float kFrac = 1.0f / 4294967296.0f;
  uint64_t pos = v.pos;
  size_t produced = 0;
  while (produced < frames) {
    uint64_t idx = pos >> 32;
    if (idx >= length) {
      if (!v.loop) break;
      // Removes whole multiples of the data length while keeping the fraction. With length 100 and
      // idx 205, 200 frames are subtracted and reading continues at frame 5.
      pos -= (idx / length) * length << 32;
      idx = pos >> 32;
    }
    if (!sliding && idx + 1 < length) {
      // A run that stays clear of the data's end needs no checks per frame.
      const uint64_t lastSafe = ((length - 1) << 32) - 1;  // keeps idx + 1 inside
      // Counts the output frames whose position stays at or below lastSafe. Example: with length
      // 4, pos 0 and step kOne / 2, lastSafe is 3 * kOne - 1 and the division gives 5, so 6 frames
      // are read at positions 0 through 2.5, each with k + 1 at most 3.
      uint64_t run = (lastSafe - pos) / fixedStep + 1;
      run = std::min<uint64_t>(run, frames - produced);
      float* t = tmp + 2 * produced;
      for (uint64_t i = 0; i < run; ++i) {
        const uint64_t k = pos >> 32;
        // The low 32 bits, scaled by kFrac, give the fraction in the range 0..1.
        const float frac = static_cast<float>(pos & (kOne - 1)) * kFrac;
        if (stereo) {
          t[2 * i] = src[2 * k] + (src[2 * k + 2] - src[2 * k]) * frac;
          t[2 * i + 1] = src[2 * k + 1] + (src[2 * k + 3] - src[2 * k + 1]) * frac;
        } else {
          t[2 * i] = t[2 * i + 1] = src[k] + (src[k + 1] - src[k]) * frac;
        }
        pos += fixedStep;
      }
      produced += run;
      continue;
    }
    // The last frame (its neighbour wraps or is itself), or a sliding rate.
    const uint64_t next = idx + 1 < length ? idx + 1 : (v.loop ? 0 : idx);
    const float frac = static_cast<float>(pos & (kOne - 1)) * kFrac;
    float* t = tmp + 2 * produced;
    if (stereo) {
      t[0] = src[2 * idx] + (src[2 * next] - src[2 * idx]) * frac;
      t[1] = src[2 * idx + 1] + (src[2 * next + 1] - src[2 * idx + 1]) * frac;
    } else {
      t[0] = t[1] = src[idx] + (src[next] - src[idx]) * frac;
    }
    // During a rate slide the step comes from the ramp at this output frame, so the pitch changes
    // within the segment.
    pos += sliding ? StepFor(v.frequency.At(static_cast<int64_t>(produced))) : fixedStep;
    ++produced;
  }
  // Wraps once more so that a looping voice stores a position inside the data. A non-looping voice
  // keeps its position past the end, and MixVoice reads that as the end of the data.
  if (v.loop && (pos >> 32) >= length) pos -= ((pos >> 32) / length) * length << 32;
  v.pos = pos;
  return produced;
}

}  // namespace kalio::audio
