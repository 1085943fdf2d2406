// What the fake adds to the contract: its call log, a device that can be
// missing, and lengths for data it cannot read.
#include "platform/audio/fake_audio_backend.h"

#include <gtest/gtest.h>

namespace kalio::audio {
namespace {

// The first load gets handle 1, and the logged len shows that MakeSound(2500) gives 12 bytes. Each
// call that changes state is logged with its arguments. The flags appear as one number, and
// ChannelPlay's bool appears as restart or continue.
TEST(AudioFakeBackend, LogsEveryChangeWithItsArguments) {
  FakeAudioBackend fake;
  ASSERT_TRUE(fake.Init());
  const auto data = FakeAudioBackend::MakeSound(2500);
  const Handle module = fake.MusicLoad(data.data(), data.size(), kFlagLoop | kFlagMusicRamp);
  fake.ChannelSetAttributes(module, Frequency::Unchanged(), Volume::Level(0), Pan::Unchanged());
  fake.ChannelSlideAttributes(module, Frequency::Unchanged(), Volume::Level(80), Pan::Unchanged(), 2000);
  fake.ChannelPlay(module, true);
  fake.ChannelIsActive(module);  // queries are not logged
  fake.ChannelSlideAttributes(module, Frequency::Unchanged(), Volume::FadeOutAndStop(), Pan::Level(-20), 350);
  // Handle 101 was never loaded, so the call fails and its log entry ends in = false.
  fake.ChannelPlay(module + 100, false);
  fake.Pause();
  EXPECT_EQ(fake.Calls(), (std::vector<std::string>{
                              "Init()",
                              "MusicLoad(len=12, flags=516) = 1",
                              "ChannelSetAttributes(1, freq=unchanged, vol=0, pan=unchanged)",
                              "ChannelSlideAttributes(1, freq=unchanged, vol=80, pan=unchanged, 2000)",
                              "ChannelPlay(1, restart)",
                              "ChannelSlideAttributes(1, freq=unchanged, vol=fadeout, pan=-20, 350)",
                              "ChannelPlay(101, continue) = false",
                              "Pause()",
                          }));
  fake.ClearCalls();
  EXPECT_TRUE(fake.Calls().empty());
}

TEST(AudioFakeBackend, MissingDeviceAndForeignData) {
  FakeAudioBackend fake;
  // FailInitWith makes Init fail with that code, which ErrorGetCode then reports. Passing 0 lets
  // Init succeed again.
  fake.FailInitWith(kAudioErrorNoDevice);
  EXPECT_FALSE(fake.Init());
  EXPECT_EQ(fake.ErrorGetCode(), kAudioErrorNoDevice);
  EXPECT_FALSE(fake.IsInitialised());
  fake.FailInitWith(0);
  ASSERT_TRUE(fake.Init());

  // Real files from a test's data play for the default length.
  fake.SetDefaultLengthMs(400);
  // The fake cannot read this header, so the sound plays for exactly the default length: still
  // playing at 399 ms and stopped at 400.
  const std::vector<uint8_t> wav{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
  const Handle ch = fake.SampleGetChannel(fake.SampleLoad(wav.data(), wav.size(), 1, 0), false);
  fake.ChannelPlay(ch, true);
  fake.Advance(399);
  EXPECT_EQ(fake.ChannelIsActive(ch), kPlaying);
  fake.Advance(1);
  EXPECT_EQ(fake.ChannelIsActive(ch), kStopped);
  // A null buffer loads nothing and returns handle 0, but the call is still logged.
  EXPECT_EQ(fake.SampleLoad(nullptr, 0, 1, 0), 0u);
  EXPECT_EQ(fake.Calls().back(), "SampleLoad(len=0, max=1, flags=0) = 0");
}

}  // namespace
}  // namespace kalio::audio
