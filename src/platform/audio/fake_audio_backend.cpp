/*
 * Simulates an audio device without sound, so tests can drive playback in virtual time and assert
 * on a log of calls. A sample owns a fixed set of slot channels created when it loads. A module is
 * a single channel whose sample field is 0. All channels live in one map, keyed by handles drawn
 * from one counter. Every public call first checks that the device is initialised and records its
 * result in error_ through Fail or Succeed; calls that change state also append a line through Log
 * or LogHandle. Advance calls Play on each playing channel, which moves the position and the
 * volume, pan and frequency ramps forward together.
 */
#include "platform/audio/fake_audio_backend.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kalio::audio {

namespace {

// Tags at the start of generated data: LengthOf reads a length after kSoundTag and refuses data
// that starts with kBadTag.
constexpr char kSoundTag[8] = {'F', 'A', 'K', 'E', 'S', 'N', 'D', '1'};
constexpr char kBadTag[8] = {'F', 'A', 'K', 'E', 'B', 'A', 'D', '1'};

// Handles are logged in decimal, so the log line for handle 7 ends in "7".
std::string H(Handle h) { return std::to_string(h); }

// Produces the frequency part of a log line; "unchanged" is checked before "default".
std::string Describe(Frequency f) {
  if (f.IsUnchanged()) return "freq=unchanged";
  if (f.IsDefault()) return "freq=default";
  return "freq=" + std::to_string(f.Value());
}

// A fade-out is logged as "fadeout" and not as a percent, because it carries no level of its own.
std::string Describe(Volume v) {
  if (v.IsUnchanged()) return "vol=unchanged";
  if (v.IsFadeOutAndStop()) return "vol=fadeout";
  return "vol=" + std::to_string(v.Percent());
}

std::string Describe(Pan p) { return p.IsUnchanged() ? "pan=unchanged" : "pan=" + std::to_string(p.Value()); }

}  // namespace

// Writes the length little-endian after the tag, lowest byte first: 1500 ms (0x5DC) becomes bytes
// 0xDC, 0x05, 0, 0, and LengthOf reads them back in that order.
std::vector<uint8_t> FakeAudioBackend::MakeSound(uint32_t lengthMs) {
  std::vector<uint8_t> data(kSoundTag, kSoundTag + 8);
  for (int i = 0; i < 4; ++i) data.push_back(static_cast<uint8_t>(lengthMs >> (8 * i)));
  return data;
}

std::vector<uint8_t> FakeAudioBackend::MakeBadData() { return std::vector<uint8_t>(kBadTag, kBadTag + 8); }

// A zero duration jumps to the target at once, so Advance never divides by a zero remaining.
void FakeAudioBackend::Ramp::SlideTo(double to, uint32_t ms) {
  target = to;
  remaining = ms;
  if (ms == 0) value = to;
}

// Linear interpolation over the time left: value 100, target 0, remaining 2000 and ms 500 give 75
// with 1500 left; the next 500 give 50. A step that reaches or passes the end lands exactly on the
// target.
void FakeAudioBackend::Ramp::Advance(uint32_t ms) {
  if (remaining == 0) return;
  if (ms >= remaining) {
    value = target;
    remaining = 0;
    return;
  }
  value += (target - value) * ms / remaining;
  remaining -= ms;
}

// Both Fail and Succeed return their bool, so a call can set error_ and pass its result to Log in
// one expression.
bool FakeAudioBackend::Fail(int code) {
  error_ = code;
  return false;
}

bool FakeAudioBackend::Succeed() {
  error_ = kAudioOk;
  return true;
}

// Returns ok unchanged, which lets callers write return Log(call, Fail(code)).
bool FakeAudioBackend::Log(std::string call, bool ok) {
  if (!ok) call += " = false";
  calls_.push_back(std::move(call));
  return ok;
}

Handle FakeAudioBackend::LogHandle(std::string call, Handle h) {
  calls_.push_back(call + " = " + H(h));
  return h;
}

// The bad tag is checked first. Data with the sound tag but fewer than 12 bytes, and any other
// non-empty data, gets defaultLengthMs_. The floor of 1 keeps lengthMs nonzero, which Play's
// modulo and end checks need.
bool FakeAudioBackend::LengthOf(const void* data, size_t length, uint32_t& ms) {
  if (!data || length == 0) return false;
  if (length >= 8 && std::memcmp(data, kBadTag, 8) == 0) return false;
  if (length >= 12 && std::memcmp(data, kSoundTag, 8) == 0) {
    const auto* b = static_cast<const uint8_t*>(data) + 8;
    ms = b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
  } else {
    ms = defaultLengthMs_;
  }
  ms = std::max<uint32_t>(ms, 1);
  return true;
}

// The pointer stays valid until that map entry is erased, because std::map does not move its
// nodes.
FakeAudioBackend::Channel* FakeAudioBackend::FindChannel(Handle h) {
  auto it = channels_.find(h);
  return it == channels_.end() ? nullptr : &it->second;
}

// Cancels every ramp in place, leaving each value where it is, and drops a pending fade-stop; the
// position returns to 0.
void FakeAudioBackend::StopChannel(Channel& c) {
  c.state = kStopped;
  c.posMs = 0;
  c.volume.remaining = c.pan.remaining = c.frequency.remaining = 0;
  c.stopAfterFade = false;
}

// Gives a slot the sample's loop flag and the default level 100, pan 0 and kOutputRate. handedOut
// is set here; SampleLoad clears it again for fresh slots.
void FakeAudioBackend::ResetSlot(Channel& c, const Sample& s) {
  StopChannel(c);
  c.handedOut = true;
  c.loop = (s.flags & kFlagLoop) != 0;
  c.volume.Set(100);
  c.pan.Set(0);
  c.frequency.Set(kOutputRate);
}

// --- Device --------------------------------------------------------------------

bool FakeAudioBackend::Init() {
  // initFailure_ is never cleared here, so every Init fails with it until FailInitWith(0).
  if (initialised_) return Log("Init()", Fail(kAudioErrorAlready));
  if (initFailure_ != 0) return Log("Init()", Fail(initFailure_));
  initialised_ = running_ = true;
  return Log("Init()", Succeed());
}

// Samples and channels are cleared even when the device was not initialised. nextHandle_ is not
// reset, so handles are not reused after Free.
void FakeAudioBackend::Free() {
  samples_.clear();
  channels_.clear();
  Log("Free()", initialised_ ? Succeed() : Fail(kAudioErrorInit));
  initialised_ = running_ = false;
}

bool FakeAudioBackend::Start() {
  if (!initialised_) return Log("Start()", Fail(kAudioErrorInit));
  running_ = true;
  return Log("Start()", Succeed());
}

// Pauses only the device flag; channel states are untouched, and Advance does nothing until Start.
bool FakeAudioBackend::Pause() {
  if (!initialised_) return Log("Pause()", Fail(kAudioErrorInit));
  running_ = false;
  return Log("Pause()", Succeed());
}

void FakeAudioBackend::Advance(uint32_t ms) {
  if (!IsRunning()) return;
  for (auto& [h, c] : channels_) {
    if (c.state == kPlaying) Play(c, ms);
  }
}

// Each step is cut to the shortest running ramp and, when not looping, to the time left in the
// sound. A fade therefore ends exactly on a step boundary. With ms 500 and a fade with 200 ms
// left, the first step is 200: volume reaches 0 and the channel stops at position +200.
void FakeAudioBackend::Play(Channel& c, uint32_t ms) {
  while (ms > 0 && c.state == kPlaying) {
    uint32_t step = ms;
    for (const Ramp* r : {&c.volume, &c.pan, &c.frequency}) {
      if (r->remaining > 0) step = std::min(step, r->remaining);
    }
    // Looped channels skip this cap, so a looped module's posMs can run past lengthMs.
    if (!c.loop) step = static_cast<uint32_t>(std::min<uint64_t>(step, c.lengthMs - c.posMs));
    c.posMs += step;
    c.volume.Advance(step);
    c.pan.Advance(step);
    c.frequency.Advance(step);
    ms -= step;
    // The fade-stop is checked before the end of the sound, so a fade that ends together with the
    // sound keeps its position.
    if (c.stopAfterFade && c.volume.remaining == 0) {
      c.state = kStopped;  // faded out; the position stays
      c.stopAfterFade = false;
    } else if (c.posMs >= c.lengthMs) {
      if (!c.loop)
        StopChannel(c);
      else if (c.sample)
        c.posMs %= c.lengthMs;  // a module's position counts on through its repeats
    }
  }
}

// --- Samples -------------------------------------------------------------------

Handle FakeAudioBackend::SampleLoad(const void* data, size_t length, int maxPlaybacks, uint32_t flags) {
  // The log line is built before any check, so failures are logged with the same arguments.
  const std::string call = "SampleLoad(len=" + std::to_string(length) +
                           ", max=" + std::to_string(maxPlaybacks) + ", flags=" + std::to_string(flags) + ")";
  if (!initialised_) return Fail(kAudioErrorInit), LogHandle(call, 0);
  // A null pointer is a parameter error. Zero length with real data falls through to LengthOf and
  // becomes a format error.
  if (!data || maxPlaybacks < 1) return Fail(kAudioErrorParameter), LogHandle(call, 0);
  uint32_t ms = 0;
  if (!LengthOf(data, length, ms)) return Fail(kAudioErrorFormat), LogHandle(call, 0);
  // The sample takes one handle and each slot takes the next ones: on a fresh fake, a load with
  // max 3 yields sample 1 and channels 2, 3 and 4.
  const Handle h = nextHandle_++;
  Sample& s = samples_[h];
  s.lengthMs = ms;
  s.maxPlaybacks = std::min(maxPlaybacks, kMaxPlaybacks);
  // Only the loop bit is kept from the flags.
  s.flags = flags & kFlagLoop;
  for (int i = 0; i < s.maxPlaybacks; ++i) {
    const Handle ch = nextHandle_++;
    Channel& c = channels_[ch];
    c.sample = h;
    c.lengthMs = ms;
    ResetSlot(c, s);
    c.handedOut = false;
    s.slots.push_back(ch);
  }
  Succeed();
  return LogHandle(call, h);
}

// Given a sample, the first stopped slot in load order is reset and returned; playing and paused
// slots are skipped. Given a sample's channel, the same handle comes back without a reset. A
// module handle fails.
Handle FakeAudioBackend::SampleGetChannel(Handle h, bool /*onlyNew*/) {
  const std::string call = "SampleGetChannel(" + H(h) + ")";
  if (!initialised_) return Fail(kAudioErrorInit), LogHandle(call, 0);
  if (auto it = samples_.find(h); it != samples_.end()) {
    for (Handle ch : it->second.slots) {
      Channel& c = channels_[ch];
      if (c.state == kStopped) {
        ResetSlot(c, it->second);
        Succeed();
        return LogHandle(call, ch);
      }
    }
    return Fail(kAudioErrorNoFreeChannel), LogHandle(call, 0);
  }
  if (Channel* c = FindChannel(h); c && c->sample) return Succeed(), LogHandle(call, h);
  return Fail(kAudioErrorHandle), LogHandle(call, 0);
}

bool FakeAudioBackend::SampleFree(Handle h) {
  const std::string call = "SampleFree(" + H(h) + ")";
  if (!initialised_) return Log(call, Fail(kAudioErrorInit));
  auto it = samples_.find(h);
  if (it == samples_.end()) return Log(call, Fail(kAudioErrorHandle));
  // Erasing the slots invalidates every channel handle that was handed out for this sample.
  for (Handle ch : it->second.slots) channels_.erase(ch);
  samples_.erase(it);
  return Log(call, Succeed());
}

bool FakeAudioBackend::SampleStop(Handle h) {
  const std::string call = "SampleStop(" + H(h) + ")";
  if (!initialised_) return Log(call, Fail(kAudioErrorInit));
  if (auto it = samples_.find(h); it != samples_.end()) {
    for (Handle ch : it->second.slots) StopChannel(channels_[ch]);
    return Log(call, Succeed());
  }
  // A module handle fails here, because c->sample is 0.
  if (Channel* c = FindChannel(h); c && c->sample) {
    StopChannel(*c);
    return Log(call, Succeed());
  }
  return Log(call, Fail(kAudioErrorHandle));
}

bool FakeAudioBackend::SampleGetInfo(Handle h, SampleInfo& info) {
  if (!initialised_) return Fail(kAudioErrorInit);
  auto it = samples_.find(h);
  if (it == samples_.end()) return Fail(kAudioErrorHandle);
  info.maxPlaybacks = it->second.maxPlaybacks;
  info.flags = it->second.flags;
  // Frequency and channel count are fixed values, not read from the data.
  info.frequency = kOutputRate;
  info.channels = 1;
  info.lengthMs = it->second.lengthMs;
  return Succeed();
}

// Returns how many handles were written, not how many exist: with two slots handed out and
// capacity 1, only the first is written and 1 is returned. Capacity 0 with a null array is allowed
// and returns 0.
int FakeAudioBackend::SampleGetChannels(Handle h, Handle* channels, int capacity) {
  if (!initialised_) return Fail(kAudioErrorInit), -1;
  auto it = samples_.find(h);
  if (it == samples_.end()) return Fail(kAudioErrorHandle), -1;
  if (capacity < 0 || (capacity > 0 && !channels)) return Fail(kAudioErrorParameter), -1;
  int n = 0;
  for (Handle ch : it->second.slots) {
    if (channels_[ch].handedOut && n < capacity) channels[n++] = ch;
  }
  Succeed();
  return n;
}

// --- Modules -------------------------------------------------------------------

Handle FakeAudioBackend::MusicLoad(const void* data, size_t length, uint32_t flags) {
  const std::string call =
      "MusicLoad(len=" + std::to_string(length) + ", flags=" + std::to_string(flags) + ")";
  if (!initialised_) return Fail(kAudioErrorInit), LogHandle(call, 0);
  uint32_t ms = 0;
  // LengthOf also rejects a null pointer, so a null module is reported as a format error rather
  // than a parameter error.
  if (!LengthOf(data, length, ms)) return Fail(kAudioErrorFormat), LogHandle(call, 0);
  const Handle h = nextHandle_++;
  // The module is its own channel; sample stays 0, which SampleStop, MusicFree and the frequency
  // setters test for.
  Channel& c = channels_[h];
  c.lengthMs = ms;
  c.loop = (flags & kFlagLoop) != 0;
  c.volume.Set(100);
  c.pan.Set(0);
  c.frequency.Set(kOutputRate);
  Succeed();
  return LogHandle(call, h);
}

bool FakeAudioBackend::MusicFree(Handle h) {
  const std::string call = "MusicFree(" + H(h) + ")";
  if (!initialised_) return Log(call, Fail(kAudioErrorInit));
  Channel* c = FindChannel(h);
  // A sample's channel is refused, so slots can only be freed through SampleFree.
  if (!c || c->sample) return Log(call, Fail(kAudioErrorHandle));
  channels_.erase(h);
  return Log(call, Succeed());
}

// --- Channels ------------------------------------------------------------------

bool FakeAudioBackend::ChannelPlay(Handle h, bool restart) {
  const std::string call = "ChannelPlay(" + H(h) + (restart ? ", restart)" : ", continue)");
  if (!initialised_) return Log(call, Fail(kAudioErrorInit));
  Channel* c = FindChannel(h);
  if (!c) return Log(call, Fail(kAudioErrorHandle));
  // Without restart, play resumes at posMs. That is 0 after a stop, but a faded-out channel keeps
  // its position.
  if (restart) c->posMs = 0;
  c->state = kPlaying;
  return Log(call, Succeed());
}

bool FakeAudioBackend::ChannelPause(Handle h) {
  const std::string call = "ChannelPause(" + H(h) + ")";
  if (!initialised_) return Log(call, Fail(kAudioErrorInit));
  Channel* c = FindChannel(h);
  if (!c) return Log(call, Fail(kAudioErrorHandle));
  // Only a stopped channel is refused; pausing a paused channel succeeds.
  if (c->state == kStopped) return Log(call, Fail(kAudioErrorNotPlaying));
  c->state = kPaused;
  return Log(call, Succeed());
}

bool FakeAudioBackend::ChannelStop(Handle h) {
  const std::string call = "ChannelStop(" + H(h) + ")";
  if (!initialised_) return Log(call, Fail(kAudioErrorInit));
  Channel* c = FindChannel(h);
  if (!c) return Log(call, Fail(kAudioErrorHandle));
  StopChannel(*c);
  return Log(call, Succeed());
}

int FakeAudioBackend::ChannelIsActive(Handle h) {
  if (!initialised_) return Fail(kAudioErrorInit), kStopped;
  Channel* c = FindChannel(h);
  if (!c) return Fail(kAudioErrorHandle), kStopped;
  Succeed();
  return c->state;
}

bool FakeAudioBackend::ChannelSetAttributes(Handle h, Frequency frequency, Volume volume, Pan pan) {
  const std::string call = "ChannelSetAttributes(" + H(h) + ", " + Describe(frequency) + ", " +
                           Describe(volume) + ", " + Describe(pan) + ")";
  if (!initialised_) return Log(call, Fail(kAudioErrorInit));
  Channel* c = FindChannel(h);
  if (!c) return Log(call, Fail(kAudioErrorHandle));
  // The fade-out is refused before anything changes, so no attribute of this call is applied.
  if (volume.IsFadeOutAndStop()) return Log(call, Fail(kAudioErrorParameter));
  // Modules ignore frequency and the call still succeeds.
  if (!frequency.IsUnchanged() && c->sample)
    c->frequency.Set(frequency.IsDefault() ? kOutputRate : frequency.Value());
  // Setting a level cancels a running volume slide and any pending fade-stop.
  if (volume.IsLevel()) {
    c->volume.Set(volume.Percent());
    c->stopAfterFade = false;
  }
  if (!pan.IsUnchanged()) c->pan.Set(pan.Value());
  return Log(call, Succeed());
}

bool FakeAudioBackend::ChannelSlideAttributes(Handle h, Frequency frequency, Volume volume, Pan pan,
                                              uint32_t timeMs) {
  const std::string call = "ChannelSlideAttributes(" + H(h) + ", " + Describe(frequency) + ", " +
                           Describe(volume) + ", " + Describe(pan) + ", " + std::to_string(timeMs) + ")";
  if (!initialised_) return Log(call, Fail(kAudioErrorInit));
  Channel* c = FindChannel(h);
  if (!c) return Log(call, Fail(kAudioErrorHandle));
  // Pan and frequency start sliding even when the volume part makes the channel stop.
  if (!frequency.IsUnchanged() && c->sample)
    c->frequency.SlideTo(frequency.IsDefault() ? kOutputRate : frequency.Value(), timeMs);
  if (!pan.IsUnchanged()) c->pan.SlideTo(pan.Value(), timeMs);
  if (volume.IsFadeOutAndStop()) {
    // An immediate fade-out silences and stops the channel but keeps posMs, unlike ChannelStop.
    if (timeMs == 0 || c->state != kPlaying) {
      c->volume.Set(0);
      c->state = kStopped;
      c->stopAfterFade = false;
    } else {
      c->volume.SlideTo(0, timeMs);
      c->stopAfterFade = true;
    }
  } else if (volume.IsLevel()) {
    c->volume.SlideTo(volume.Percent(), timeMs);
    c->stopAfterFade = false;
  }
  return Log(call, Succeed());
}

bool FakeAudioBackend::ChannelSetFlags(Handle h, uint32_t flags) {
  const std::string call = "ChannelSetFlags(" + H(h) + ", " + std::to_string(flags) + ")";
  if (!initialised_) return Log(call, Fail(kAudioErrorInit));
  Channel* c = FindChannel(h);
  if (!c) return Log(call, Fail(kAudioErrorHandle));
  // Only the loop bit is taken from the flags.
  c->loop = (flags & kFlagLoop) != 0;
  return Log(call, Succeed());
}

bool FakeAudioBackend::ChannelGetAttributes(Handle h, ChannelAttributes& out) {
  if (!initialised_) return Fail(kAudioErrorInit);
  Channel* c = FindChannel(h);
  if (!c) return Fail(kAudioErrorHandle);
  // Mid-slide values are rounded: halfway from 22050 to 44100 reports 33075.
  out.frequency = static_cast<int>(std::lround(c->frequency.value));
  out.volume = static_cast<float>(c->volume.value);
  out.pan = static_cast<float>(c->pan.value);
  return Succeed();
}

int64_t FakeAudioBackend::ChannelGetPositionMs(Handle h) {
  if (!initialised_) return Fail(kAudioErrorInit), -1;
  Channel* c = FindChannel(h);
  if (!c) return Fail(kAudioErrorHandle), -1;
  Succeed();
  // For a looped module the position keeps counting past lengthMs.
  return static_cast<int64_t>(c->posMs);
}

}  // namespace kalio::audio
