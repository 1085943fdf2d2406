// The IAudioBackend contract, run against the real mixer (pulled in exact
// time, no device) and against the fake, so that tests written on the fake
// hold for the game.
#include <gtest/gtest.h>

#include <memory>

#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_test_data.h"
#include "platform/audio/fake_audio_backend.h"

namespace kalio::audio {
namespace {

// Drives the real AudioMixer with no device. Advance renders exactly the number of output frames
// that the elapsed time calls for, so channel positions move as they would on a device. It offers
// the same Backend/Sound/Module/Advance calls as FakeHarness, so AudioContract<H> can run every
// test against both.
class MixerHarness {
 public:
  IAudioBackend& Backend() { return mixer_; }
  std::vector<uint8_t> Sound(uint32_t ms) { return testdata::SineWav(ms); }
  // Sets lengthMs to testdata::kModuleMs so tests can time the end of the song. It returns the
  // test module's bytes.
  std::vector<uint8_t> Module(uint32_t& lengthMs) {
    lengthMs = testdata::kModuleMs;
    return testdata::Module();
  }
  // The frame target comes from the total elapsed time, not from each call's ms. At a 44100 Hz
  // output, ten calls of 1 ms each reach due = 441 frames, where rounding each call down on its
  // own would give 440.
  void Advance(uint32_t ms) {
    // Whole frames, with no drift over many calls.
    elapsedMs_ += ms;
    const uint64_t due = elapsedMs_ * kOutputRate / 1000;
    // Two floats per frame, for interleaved left and right. A call that adds no whole frame
    // renders zero frames.
    std::vector<float> out(2 * (due - rendered_));
    mixer_.Render(out.data(), due - rendered_);
    rendered_ = due;
  }

 private:
  AudioMixer mixer_;
  // Total milliseconds passed to Advance since construction.
  uint64_t elapsedMs_ = 0;
  // Total frames already pulled from the mixer. Only the difference between due and this value is
  // rendered on each call.
  uint64_t rendered_ = 0;
};

// The same interface backed by FakeAudioBackend, which keeps its own clock in Advance. Module
// bytes come from MakeSound with the module's length, so the fake gets data of the same duration
// as the real module.
class FakeHarness {
 public:
  IAudioBackend& Backend() { return fake_; }
  std::vector<uint8_t> Sound(uint32_t ms) { return FakeAudioBackend::MakeSound(ms); }
  std::vector<uint8_t> Module(uint32_t& lengthMs) {
    lengthMs = testdata::kModuleMs;
    return FakeAudioBackend::MakeSound(lengthMs);
  }
  void Advance(uint32_t ms) { fake_.Advance(ms); }

 private:
  FakeAudioBackend fake_;
};

// Typed fixture: each TYPED_TEST runs once per harness. SetUp asserts Init, so every test starts
// on an initialised backend.
template <class H>
class AudioContract : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(b().Init()); }
  IAudioBackend& b() { return h_.Backend(); }
  // Returns the sample handle, or 0 if the backend refuses the data. playbacks is the number of
  // channels the sample may hand out.
  Handle LoadSample(uint32_t ms, int playbacks = 1, uint32_t flags = 0) {
    const auto data = h_.Sound(ms);
    return b().SampleLoad(data.data(), data.size(), playbacks, flags);
  }
  // A playing channel of a fresh sample.
  Handle Playing(uint32_t ms, uint32_t flags = 0) {
    // The sample handle is not kept. Tests reach it only through this channel.
    const Handle ch = b().SampleGetChannel(LoadSample(ms, 1, flags), false);
    // A failed play is recorded, but the channel is still returned so the test goes on.
    EXPECT_TRUE(b().ChannelPlay(ch, true));
    return ch;
  }
  // If the read fails, a failure is recorded and the default volume of a fresh ChannelAttributes
  // is returned.
  float VolumeOf(Handle ch) {
    ChannelAttributes a;
    EXPECT_TRUE(b().ChannelGetAttributes(ch, a));
    return a.volume;
  }
  H h_;
};

using Harnesses = testing::Types<MixerHarness, FakeHarness>;
// Names the typed instances "Mixer" and "Fake" in the test output instead of index numbers.
class HarnessNames {
 public:
  template <class T>
  static std::string GetName(int) {
    return std::is_same_v<T, MixerHarness> ? "Mixer" : "Fake";
  }
};
TYPED_TEST_SUITE(AudioContract, Harnesses, HarnessNames);

TYPED_TEST(AudioContract, HandlesShareOneNamespaceAndZeroMeansFailure) {
  auto& b = this->b();
  // Two playbacks, so that a second channel can be handed out while the first plays.
  const Handle sample = this->LoadSample(500, 2);
  uint32_t moduleMs = 0;
  const auto mod = this->h_.Module(moduleMs);
  const Handle module = b.MusicLoad(mod.data(), mod.size(), 0);
  const Handle ch1 = b.SampleGetChannel(sample, false);
  // ch1 must be playing, or the next SampleGetChannel would hand out the same free slot again.
  b.ChannelPlay(ch1, true);
  const Handle ch2 = b.SampleGetChannel(sample, false);
  for (Handle h : {sample, module, ch1, ch2}) EXPECT_NE(h, 0u);
  // A set of four distinct handles proves that no sample, module or channel shares a value.
  EXPECT_EQ((std::set<Handle>{sample, module, ch1, ch2}.size()), 4u);

  // Each handle answers only for its own kind.
  EXPECT_FALSE(b.ChannelPlay(sample, true));
  // A handle of the wrong kind fails with kAudioErrorHandle rather than acting on something else.
  EXPECT_EQ(b.ErrorGetCode(), kAudioErrorHandle);
  EXPECT_FALSE(b.SampleFree(module));
  EXPECT_EQ(b.ErrorGetCode(), kAudioErrorHandle);
  EXPECT_FALSE(b.MusicFree(ch1));
  EXPECT_EQ(b.SampleGetChannel(module, false), 0u);
  EXPECT_EQ(b.ErrorGetCode(), kAudioErrorHandle);
  // An unknown handle reads as stopped (with a handle error), and its position reads as -1.
  EXPECT_EQ(b.ChannelIsActive(999999), kStopped);
  EXPECT_EQ(b.ErrorGetCode(), kAudioErrorHandle);
  EXPECT_EQ(b.ChannelGetPositionMs(999999), -1);

  // A module is its own channel.
  EXPECT_TRUE(b.ChannelPlay(module, true));
  // A successful call resets the error code to kAudioOk.
  EXPECT_EQ(b.ErrorGetCode(), kAudioOk);
  EXPECT_EQ(b.ChannelIsActive(module), kPlaying);

  // Freeing a sample takes its channels along.
  EXPECT_TRUE(b.SampleFree(sample));
  // Freeing the sample also makes its channel handles invalid.
  EXPECT_FALSE(b.ChannelPlay(ch1, true));
  EXPECT_EQ(b.ErrorGetCode(), kAudioErrorHandle);
}

TYPED_TEST(AudioContract, NothingWorksBeforeInitOrAfterFree) {
  auto& b = this->b();
  // A second Init fails without disturbing the first one.
  EXPECT_FALSE(b.Init());
  EXPECT_EQ(b.ErrorGetCode(), kAudioErrorAlready);
  const Handle ch = this->Playing(500);
  b.Free();
  // After Free, loading fails with kAudioErrorInit rather than a handle or format error.
  EXPECT_EQ(this->LoadSample(100), 0u);
  EXPECT_EQ(b.ErrorGetCode(), kAudioErrorInit);
  EXPECT_FALSE(b.ChannelPlay(ch, true));
  EXPECT_EQ(b.ErrorGetCode(), kAudioErrorInit);
  // Start needs an initialised backend too.
  EXPECT_FALSE(b.Start());
  // A new Init starts from nothing.
  ASSERT_TRUE(b.Init());
  // Handles from before Free stay invalid after a new Init. The error is now kAudioErrorHandle,
  // because the backend is initialised again.
  EXPECT_FALSE(b.ChannelPlay(ch, true));
  EXPECT_EQ(b.ErrorGetCode(), kAudioErrorHandle);
}

TYPED_TEST(AudioContract, SampleHandsOutFreeSlotsOfItsPlaybacks) {
  auto& b = this->b();
  const Handle sample = this->LoadSample(1000, 2);
  // Asking for a channel does not take the slot. Only playing it does.
  const Handle a = b.SampleGetChannel(sample, false);
  // Not yet playing: the same slot is still the free one.
  EXPECT_EQ(b.SampleGetChannel(sample, false), a);
  b.ChannelPlay(a, true);
  const Handle c = b.SampleGetChannel(sample, false);
  EXPECT_NE(c, a);
  b.ChannelPlay(c, true);
  // Both playback slots are playing, so no channel is left.
  EXPECT_EQ(b.SampleGetChannel(sample, false), 0u);
  EXPECT_EQ(b.ErrorGetCode(), kAudioErrorNoFreeChannel);
  // A paused slot is still taken; a stopped one is reused, reset.
  b.ChannelPause(a);
  EXPECT_EQ(b.SampleGetChannel(sample, false), 0u);
  // Changes the volume and pan before stopping, so the reuse below can show that they are reset to
  // 100 and 0.
  b.ChannelSetAttributes(c, Frequency::Unchanged(), Volume::Level(30), Pan::Level(-40));
  b.ChannelStop(c);
  EXPECT_EQ(b.SampleGetChannel(sample, false), c);
  ChannelAttributes attr;
  ASSERT_TRUE(b.ChannelGetAttributes(c, attr));
  EXPECT_FLOAT_EQ(attr.volume, 100);
  EXPECT_FLOAT_EQ(attr.pan, 0);

  // Room for four, but only the two slots the sample owns are listed.
  Handle listed[4] = {};
  EXPECT_EQ(b.SampleGetChannels(sample, listed, 4), 2);
  EXPECT_EQ((std::set<Handle>{listed[0], listed[1]}), (std::set<Handle>{a, c}));
  SampleInfo info;
  ASSERT_TRUE(b.SampleGetInfo(sample, info));
  // maxPlaybacks reports the value given at load.
  EXPECT_EQ(info.maxPlaybacks, 2);
}

TYPED_TEST(AudioContract, ChannelAskedForAChannelIsTheSameChannelUntouched) {
  auto& b = this->b();
  // The one-playback looping sample that streams music: its channel stands
  // for the sample everywhere.
  const Handle ch = this->Playing(1000, kFlagLoop);
  this->h_.Advance(250);
  // Fades out over 100 ms, starting 250 ms in.
  b.ChannelSlideAttributes(ch, Frequency::Unchanged(), Volume::FadeOutAndStop(), Pan::Unchanged(), 100);
  this->h_.Advance(100);
  // 250 ms of playing plus the 100 ms fade: the channel has just stopped.
  ASSERT_EQ(b.ChannelIsActive(ch), kStopped);
  // Passing a channel where a sample is expected returns that channel. It does not reset it: its
  // position (350) and volume (0) survive.
  EXPECT_EQ(b.SampleGetChannel(ch, false), ch);
  EXPECT_EQ(b.ChannelGetPositionMs(ch), 350);
  EXPECT_FLOAT_EQ(this->VolumeOf(ch), 0);
}

TYPED_TEST(AudioContract, PlaybacksAreCappedAndMustBePositive) {
  auto& b = this->b();
  // Asks for far more playbacks than the backend allows.
  const Handle sample = this->LoadSample(100, 100000);
  ASSERT_NE(sample, 0u);
  SampleInfo info;
  ASSERT_TRUE(b.SampleGetInfo(sample, info));
  // The count is clamped to kMaxPlaybacks rather than refused.
  EXPECT_EQ(info.maxPlaybacks, kMaxPlaybacks);
  for (int i = 0; i < kMaxPlaybacks; ++i) {
    const Handle ch = b.SampleGetChannel(sample, false);
    ASSERT_NE(ch, 0u) << i;
    b.ChannelPlay(ch, true);
  }
  EXPECT_EQ(b.SampleGetChannel(sample, false), 0u);
  // Eight spare entries show that the count returned is the number of channels, not the buffer
  // size.
  std::vector<Handle> all(kMaxPlaybacks + 8);
  EXPECT_EQ(b.SampleGetChannels(sample, all.data(), static_cast<int>(all.size())), kMaxPlaybacks);

  // Zero playbacks is refused as a parameter error.
  EXPECT_EQ(this->LoadSample(100, 0), 0u);
  EXPECT_EQ(b.ErrorGetCode(), kAudioErrorParameter);
}

TYPED_TEST(AudioContract, StoredVolumesAreClampedNeverSentinels) {
  auto& b = this->b();
  const Handle ch = this->Playing(1000, kFlagLoop);
  struct Case {
    int stored;
    float expected;
  };
  // Negative values clamp to 0 and values over 100 clamp to 100. The last case leaves the volume
  // at 55 for the pan checks below.
  for (Case c : {Case{-2, 0}, Case{-1, 0}, Case{150, 100}, Case{55, 55}}) {
    ASSERT_TRUE(
        b.ChannelSetAttributes(ch, Frequency::Unchanged(), Volume::Level(c.stored), Pan::Unchanged()));
    EXPECT_FLOAT_EQ(this->VolumeOf(ch), c.expected) << c.stored;
    // A stored -2 slid to must not fade out and stop.
    ASSERT_TRUE(
        b.ChannelSlideAttributes(ch, Frequency::Unchanged(), Volume::Level(c.stored), Pan::Unchanged(), 50));
    // 60 ms covers the whole 50 ms slide.
    this->h_.Advance(60);
    EXPECT_EQ(b.ChannelIsActive(ch), kPlaying) << c.stored;
    EXPECT_FLOAT_EQ(this->VolumeOf(ch), c.expected) << c.stored;
  }
  ChannelAttributes attr;
  // -300 is clamped to -100.
  b.ChannelSetAttributes(ch, Frequency::Unchanged(), Volume::Unchanged(), Pan::Level(-300));
  b.ChannelGetAttributes(ch, attr);
  EXPECT_FLOAT_EQ(attr.pan, -100);
  // FromSetting(-101) also ends at -100.
  b.ChannelSetAttributes(ch, Frequency::Unchanged(), Volume::Unchanged(), Pan::FromSetting(-101));
  b.ChannelGetAttributes(ch, attr);
  EXPECT_FLOAT_EQ(attr.pan, -100);
  // The pan-only calls left the 55 from the last loop case untouched.
  EXPECT_FLOAT_EQ(attr.volume, 55);
  // The fade-out target belongs to slides only.
  EXPECT_FALSE(
      b.ChannelSetAttributes(ch, Frequency::Unchanged(), Volume::FadeOutAndStop(), Pan::Unchanged()));
  // Set refuses FadeOutAndStop with kAudioErrorParameter and changes nothing.
  EXPECT_EQ(b.ErrorGetCode(), kAudioErrorParameter);
}

TYPED_TEST(AudioContract, SlideIsLinearAndEndsOnTime) {
  auto& b = this->b();
  // A 5000 ms sample, so the end of the data is never reached during the slide.
  const Handle ch = this->Playing(5000);
  b.ChannelSetAttributes(ch, Frequency::Unchanged(), Volume::Level(0), Pan::Level(-100));
  b.ChannelSlideAttributes(ch, Frequency::Unchanged(), Volume::Level(80), Pan::Level(100), 2000);
  this->h_.Advance(500);
  // A linear ramp from 0 to 80 over 2000 ms: 80 * 500 / 2000 = 20.
  EXPECT_NEAR(this->VolumeOf(ch), 20, 0.01);
  this->h_.Advance(1490);
  // At 1990 ms: 80 * 1990 / 2000 = 79.6.
  EXPECT_NEAR(this->VolumeOf(ch), 79.6, 0.01);
  this->h_.Advance(10);
  // Exactly at 2000 ms, the target is reached with no overshoot. The pan slide from -100 to 100
  // finishes at the same moment.
  EXPECT_FLOAT_EQ(this->VolumeOf(ch), 80);
  ChannelAttributes attr;
  b.ChannelGetAttributes(ch, attr);
  EXPECT_FLOAT_EQ(attr.pan, 100);
  // A slide with the volume unchanged leaves the volume alone.
  b.ChannelSlideAttributes(ch, Frequency::Unchanged(), Volume::Unchanged(), Pan::Level(0), 100);
  this->h_.Advance(100);
  EXPECT_FLOAT_EQ(this->VolumeOf(ch), 80);
}

TYPED_TEST(AudioContract, FadeOutStopsKeepingThePositionAndPlayContinues) {
  auto& b = this->b();
  const Handle ch = this->Playing(5000);
  this->h_.Advance(300);
  // A fade of 200 ms starting at 300 ms ends at 500 ms.
  b.ChannelSlideAttributes(ch, Frequency::Unchanged(), Volume::FadeOutAndStop(), Pan::Unchanged(), 200);
  this->h_.Advance(190);
  EXPECT_EQ(b.ChannelIsActive(ch), kPlaying);
  this->h_.Advance(10);
  EXPECT_EQ(b.ChannelIsActive(ch), kStopped);
  // A fade-out keeps the position where it ended, unlike running off the end of the data.
  EXPECT_EQ(b.ChannelGetPositionMs(ch), 500);
  this->h_.Advance(1000);
  // A stopped channel does not advance.
  EXPECT_EQ(b.ChannelGetPositionMs(ch), 500);

  // The uncovered piece of music: volume set, slid up, continued.
  b.ChannelSetAttributes(ch, Frequency::Unchanged(), Volume::Level(0), Pan::Unchanged());
  b.ChannelSlideAttributes(ch, Frequency::Unchanged(), Volume::Level(70), Pan::Unchanged(), 2000);
  // false continues from 500 instead of rewinding.
  ASSERT_TRUE(b.ChannelPlay(ch, false));
  this->h_.Advance(1000);
  EXPECT_EQ(b.ChannelGetPositionMs(ch), 1500);
  // The slide was set before play but only runs while playing: 70 * 1000 / 2000 = 35.
  EXPECT_NEAR(this->VolumeOf(ch), 35, 0.01);

  ASSERT_TRUE(b.ChannelPlay(ch, true));
  // true rewinds to the start.
  EXPECT_EQ(b.ChannelGetPositionMs(ch), 0);
}

TYPED_TEST(AudioContract, SettingTheVolumeCancelsAPendingFadeOut) {
  auto& b = this->b();
  // Music A fading out under B when B is stopped again before A is gone.
  const Handle ch = this->Playing(10000);
  b.ChannelSlideAttributes(ch, Frequency::Unchanged(), Volume::FadeOutAndStop(), Pan::Unchanged(), 2000);
  this->h_.Advance(1000);
  // Setting a volume halfway through the fade drops the pending stop. Otherwise the channel would
  // stop 1000 ms later.
  b.ChannelSetAttributes(ch, Frequency::Unchanged(), Volume::Level(0), Pan::Unchanged());
  b.ChannelSlideAttributes(ch, Frequency::Unchanged(), Volume::Level(100), Pan::Unchanged(), 2000);
  b.ChannelPlay(ch, false);
  this->h_.Advance(3000);
  EXPECT_EQ(b.ChannelIsActive(ch), kPlaying);
  // 3000 ms covers the whole 2000 ms slide up, and the 10000 ms sample is still running.
  EXPECT_FLOAT_EQ(this->VolumeOf(ch), 100);
}

TYPED_TEST(AudioContract, FadeOutOfAChannelNotPlayingStopsAtOnce) {
  auto& b = this->b();
  const Handle ch = this->Playing(5000);
  this->h_.Advance(100);
  b.ChannelPause(ch);
  b.ChannelSlideAttributes(ch, Frequency::Unchanged(), Volume::FadeOutAndStop(), Pan::Unchanged(), 350);
  // A paused channel has no frames to fade over, so it stops at once.
  EXPECT_EQ(b.ChannelIsActive(ch), kStopped);
  b.ChannelPlay(ch, false);
  // Play without rewind resumes at the 100 ms where it was paused.
  EXPECT_EQ(b.ChannelGetPositionMs(ch), 100);
}

TYPED_TEST(AudioContract, PauseKeepsPositionAndFreezesSlides) {
  auto& b = this->b();
  const Handle ch = this->Playing(5000);
  b.ChannelSetAttributes(ch, Frequency::Unchanged(), Volume::Level(0), Pan::Unchanged());
  b.ChannelSlideAttributes(ch, Frequency::Unchanged(), Volume::Level(100), Pan::Unchanged(), 1000);
  this->h_.Advance(150);
  ASSERT_TRUE(b.ChannelPause(ch));
  EXPECT_EQ(b.ChannelIsActive(ch), kPaused);
  this->h_.Advance(500);
  EXPECT_EQ(b.ChannelGetPositionMs(ch), 150);
  // The slide froze at 150 of 1000 ms: 100 * 150 / 1000 = 15.
  EXPECT_NEAR(this->VolumeOf(ch), 15, 0.01);
  ASSERT_TRUE(b.ChannelPlay(ch, false));
  this->h_.Advance(100);
  EXPECT_EQ(b.ChannelGetPositionMs(ch), 250);
  // 100 ms more of playing: position 250, volume 25.
  EXPECT_NEAR(this->VolumeOf(ch), 25, 0.01);

  b.ChannelStop(ch);
  // Only a playing channel can be paused.
  EXPECT_FALSE(b.ChannelPause(ch));
  EXPECT_EQ(b.ErrorGetCode(), kAudioErrorNotPlaying);
  EXPECT_EQ(b.ChannelIsActive(ch), kStopped);
}

TYPED_TEST(AudioContract, DevicePauseFreezesEverythingWithoutChangingStates) {
  auto& b = this->b();
  const Handle playing = this->Playing(5000);
  // A second sample, so the two channels are independent.
  const Handle paused = this->Playing(5000);
  this->h_.Advance(100);
  b.ChannelPause(paused);
  // Device pause leaves every channel's own state as it was.
  ASSERT_TRUE(b.Pause());
  this->h_.Advance(1000);
  EXPECT_EQ(b.ChannelIsActive(playing), kPlaying);
  EXPECT_EQ(b.ChannelIsActive(paused), kPaused);
  // No time passes for the channels while the device is paused.
  EXPECT_EQ(b.ChannelGetPositionMs(playing), 100);
  ASSERT_TRUE(b.Start());
  this->h_.Advance(100);
  EXPECT_EQ(b.ChannelGetPositionMs(playing), 200);
  // After Start, only the playing channel moves on. The channel paused on its own stays at 100.
  EXPECT_EQ(b.ChannelGetPositionMs(paused), 100);
}

TYPED_TEST(AudioContract, EndOfDataStopsOrLoops) {
  auto& b = this->b();
  const Handle once = this->Playing(300);
  const Handle looped = this->Playing(300, kFlagLoop);
  const Handle flagged = this->Playing(300);
  // Setting kFlagLoop after play takes effect just like loading with it.
  ASSERT_TRUE(b.ChannelSetFlags(flagged, kFlagLoop));
  this->h_.Advance(290);
  EXPECT_EQ(b.ChannelIsActive(once), kPlaying);
  this->h_.Advance(10);
  // At exactly 300 ms, the end of the 300 ms data, the channel stops.
  EXPECT_EQ(b.ChannelIsActive(once), kStopped);
  // A channel that ran out starts again from the beginning.
  EXPECT_EQ(b.ChannelGetPositionMs(once), 0);
  this->h_.Advance(400);
  EXPECT_EQ(b.ChannelIsActive(looped), kPlaying);
  // 300 + 400 = 700 ms of looping over 300 ms of data wraps to 100.
  EXPECT_EQ(b.ChannelGetPositionMs(looped), 100);
  EXPECT_EQ(b.ChannelIsActive(flagged), kPlaying);
}

TYPED_TEST(AudioContract, SampleStopTakesTheSampleOrOneChannel) {
  auto& b = this->b();
  const Handle sample = this->LoadSample(1000, 3);
  Handle ch[3];
  for (Handle& c : ch) {
    c = b.SampleGetChannel(sample, false);
    b.ChannelPlay(c, true);
  }
  // Given a channel handle, SampleStop stops only that channel.
  ASSERT_TRUE(b.SampleStop(ch[1]));
  EXPECT_EQ(b.ChannelIsActive(ch[0]), kPlaying);
  EXPECT_EQ(b.ChannelIsActive(ch[1]), kStopped);
  // Given the sample handle, it stops every channel of the sample.
  ASSERT_TRUE(b.SampleStop(sample));
  EXPECT_EQ(b.ChannelIsActive(ch[0]), kStopped);
  EXPECT_EQ(b.ChannelIsActive(ch[2]), kStopped);
}

TYPED_TEST(AudioContract, ModuleLoopsForEverOrEnds) {
  auto& b = this->b();
  uint32_t lengthMs = 0;
  const auto data = this->h_.Module(lengthMs);
  const Handle once = b.MusicLoad(data.data(), data.size(), 0);
  // kFlagMusicRamp is given only to the looping module.
  const Handle looped = b.MusicLoad(data.data(), data.size(), kFlagLoop | kFlagMusicRamp);
  ASSERT_NE(once, 0u);
  ASSERT_NE(looped, 0u);
  b.ChannelPlay(once, true);
  b.ChannelPlay(looped, true);
  this->h_.Advance(lengthMs / 2);
  b.ChannelPause(once);
  this->h_.Advance(lengthMs);
  EXPECT_EQ(b.ChannelIsActive(once), kPaused);
  // While paused for lengthMs, the position stays at the half.
  EXPECT_EQ(b.ChannelGetPositionMs(once), lengthMs / 2);
  b.ChannelPlay(once, false);
  this->h_.Advance(lengthMs / 2 - 10);
  EXPECT_EQ(b.ChannelIsActive(once), kPlaying);
  this->h_.Advance(10);
  // Played time reaches lengthMs, so the module ends and its position returns to 0.
  EXPECT_EQ(b.ChannelIsActive(once), kStopped);
  EXPECT_EQ(b.ChannelGetPositionMs(once), 0);
  this->h_.Advance(3 * lengthMs);
  EXPECT_EQ(b.ChannelIsActive(looped), kPlaying);
  // The looped module has had about 5 * lengthMs of time. Its position keeps counting past the
  // length rather than wrapping like a looped sample.
  EXPECT_GE(b.ChannelGetPositionMs(looped), 4 * lengthMs);
  EXPECT_TRUE(b.MusicFree(looped));
  EXPECT_EQ(b.ChannelIsActive(looped), kStopped);
  // A freed module reads as stopped, with a handle error.
  EXPECT_EQ(b.ErrorGetCode(), kAudioErrorHandle);
}

TYPED_TEST(AudioContract, UndecodableDataIsRefused) {
  auto& b = this->b();
  // Each backend gets bytes that it cannot decode: the fake's own bad data, or bytes that match no
  // known header for the mixer.
  const std::vector<uint8_t> junk =
      std::is_same_v<TypeParam, FakeHarness>
          ? FakeAudioBackend::MakeBadData()
          : std::vector<uint8_t>{'n', 'o', 't', ' ', 's', 'o', 'u', 'n', 'd', 0, 1, 2};
  EXPECT_EQ(b.SampleLoad(junk.data(), junk.size(), 1, 0), 0u);
  EXPECT_EQ(b.ErrorGetCode(), kAudioErrorFormat);
  EXPECT_EQ(b.MusicLoad(junk.data(), junk.size(), 0), 0u);
  EXPECT_EQ(b.ErrorGetCode(), kAudioErrorFormat);
}

}  // namespace
}  // namespace kalio::audio
