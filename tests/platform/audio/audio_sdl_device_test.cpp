// The SDL backend on a real (dummy) output device: SDL's audio thread pulls
// the mix in real time, so the tests wait on the mixer's frame counter
// rather than on the clock.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/audio/audio_test_data.h"
#include "platform/audio/sdl_audio_backend.h"

namespace kalio::audio {
namespace {

using namespace std::chrono_literals;

// Restores an environment variable when the test ends.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (had_)
      setenv(name_, old_.c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

// True once the device has mixed ms more milliseconds of output.
bool WaitMixed(const SdlAudioBackend& backend, uint32_t ms) {
  const uint64_t target = backend.FramesMixed() + static_cast<uint64_t>(AudioMixer::MsToFrames(ms));
  const auto deadline = std::chrono::steady_clock::now() + 3s;
  while (backend.FramesMixed() < target) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

TEST(AudioSdlDevice, PlaysWavOggAndModuleWithSlidesAndPauses) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  SdlAudioBackend b;
  ASSERT_TRUE(b.Init()) << b.ErrorGetCode();
  EXPECT_FALSE(b.Init());
  EXPECT_EQ(b.ErrorGetCode(), kAudioErrorAlready);

  const auto wavData = testdata::SineWav(3000, 22050, 2);
  const auto oggData = testdata::SineOgg(3000);
  const auto modData = testdata::Module();
  const Handle wav = b.SampleGetChannel(b.SampleLoad(wavData.data(), wavData.size(), 1, 0), false);
  const Handle ogg = b.SampleGetChannel(b.SampleLoad(oggData.data(), oggData.size(), 1, kFlagLoop), false);
  const Handle mod = b.MusicLoad(modData.data(), modData.size(), kFlagLoop | kFlagMusicRamp);
  ASSERT_NE(wav, 0u);
  ASSERT_NE(ogg, 0u);
  ASSERT_NE(mod, 0u);
  for (Handle ch : {wav, ogg, mod}) ASSERT_TRUE(b.ChannelPlay(ch, true));

  ASSERT_TRUE(WaitMixed(b, 100));
  for (Handle ch : {wav, ogg, mod}) {
    EXPECT_EQ(b.ChannelIsActive(ch), kPlaying);
    EXPECT_GT(b.ChannelGetPositionMs(ch), 0);
  }

  ASSERT_TRUE(b.ChannelPause(wav));
  const int64_t wavPaused = b.ChannelGetPositionMs(wav);
  ASSERT_TRUE(
      b.ChannelSlideAttributes(ogg, Frequency::Unchanged(), Volume::FadeOutAndStop(), Pan::Unchanged(), 50));
  const int64_t modBefore = b.ChannelGetPositionMs(mod);
  ASSERT_TRUE(WaitMixed(b, 150));
  EXPECT_EQ(b.ChannelIsActive(wav), kPaused);
  EXPECT_EQ(b.ChannelGetPositionMs(wav), wavPaused);
  EXPECT_EQ(b.ChannelIsActive(ogg), kStopped);
  const int64_t oggStopped = b.ChannelGetPositionMs(ogg);
  EXPECT_GT(oggStopped, 100);  // kept where the fade ended, not rewound
  EXPECT_GT(b.ChannelGetPositionMs(mod), modBefore + 100);

  // Both continue where they were.
  ASSERT_TRUE(b.ChannelPlay(wav, false));
  ASSERT_TRUE(b.ChannelSetAttributes(ogg, Frequency::Unchanged(), Volume::Level(100), Pan::Unchanged()));
  ASSERT_TRUE(b.ChannelPlay(ogg, false));
  ASSERT_TRUE(WaitMixed(b, 100));
  EXPECT_EQ(b.ChannelIsActive(wav), kPlaying);
  EXPECT_EQ(b.ChannelIsActive(ogg), kPlaying);
  EXPECT_GT(b.ChannelGetPositionMs(wav), wavPaused + 50);
  EXPECT_GT(b.ChannelGetPositionMs(ogg), oggStopped + 50);

  // The unfocused window: the device stops pulling, the channels stay as
  // they were.
  ASSERT_TRUE(b.Pause());
  const uint64_t frames = b.FramesMixed();
  const int64_t modPaused = b.ChannelGetPositionMs(mod);
  std::this_thread::sleep_for(60ms);
  EXPECT_EQ(b.FramesMixed(), frames);
  EXPECT_EQ(b.ChannelGetPositionMs(mod), modPaused);
  for (Handle ch : {wav, ogg, mod}) EXPECT_EQ(b.ChannelIsActive(ch), kPlaying);
  ASSERT_TRUE(b.Start());
  EXPECT_TRUE(WaitMixed(b, 50));
  EXPECT_GT(b.ChannelGetPositionMs(mod), modPaused);
  b.Free();
  EXPECT_EQ(b.ChannelIsActive(mod), kStopped);
  EXPECT_EQ(b.ErrorGetCode(), kAudioErrorInit);
}

TEST(AudioSdlDevice, WithoutADeviceInitFailsAndNothingPlays) {
  ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
  int notices = 0;
  auto b = CreateSdlAudioBackend([&notices] { ++notices; });
  EXPECT_FALSE(b->Init());
  EXPECT_EQ(b->ErrorGetCode(), kAudioErrorNoDevice);
  // The player is told once, however often the device is tried.
  EXPECT_FALSE(b->Init());
  EXPECT_EQ(notices, 1);
  const auto wav = testdata::SineWav(50);
  EXPECT_EQ(b->SampleLoad(wav.data(), wav.size(), 1, 0), 0u);
  EXPECT_EQ(b->ErrorGetCode(), kAudioErrorInit);
  b->Free();
}

}  // namespace
}  // namespace kalio::audio
