// Playing sound definitions: volumes, fading, start and cycle delays, loops,
// pausing and resuming by screen.
#include <gtest/gtest.h>

#include "engine/sound/sound_fixture.h"
#include "platform/os.h"

namespace kalio {
namespace {

using testing::SoundTest;

// Only gives the object tests a suite name of their own.
class SoundObjectTest : public SoundTest {};

TEST_F(SoundObjectTest, ObjectVolumeScalesTheDefinitionByTheMasterAndTheChannelBySoundVolume) {
  struct Case {
    const char* volume;
    int master;
    int objectVolume;
    int channelVolume;  // sound volume 70
  };
  // Object volume is the definition's volume as a share of the master: 50 of 80 gives 40, while 0
  // and -1 leave the master as it is, 80 and 60. The channel gets that times sound volume 70: 40
  // gives 28, 80 gives 56, 60 gives 42 and 100 gives 70.
  const Case cases[] = {{"50", 80, 40, 28}, {"0", 80, 80, 56}, {"-1", 60, 60, 42}, {"100", 100, 100, 70}};
  int n = 0;
  for (const auto& c : cases) {
    const std::string name = "s" + std::to_string(n++);
    // Loading before ClearCalls keeps SampleLoad out of the list, so calls[1] is the first
    // attribute set after SampleGetChannel.
    AddSound(name, 1000, 1, static_cast<uint8_t>(c.master))->GetSample();
    Ref<TSound> sound = MakeSound({{"resourcename", name}, {"volume", c.volume}, {"pan", "25"}});
    fake.ClearCalls();
    const audio::Handle ch = manager->PlaySound(sound.get());
    ASSERT_NE(ch, 0u);
    const auto calls = TakeCalls();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[1], "ChannelSetAttributes(" + std::to_string(ch) +
                            ", freq=unchanged, vol=" + std::to_string(c.channelVolume) + ", pan=25)")
        << c.volume;
    // Each case leaves a live object behind, so the count equals the number of cases run so far.
    ASSERT_EQ(manager->SoundObjects().Count(), n);
    EXPECT_EQ(manager->SoundObjects().Get(n - 1)->GetObjectVolume(), c.objectVolume);
  }
  // A new sound volume reaches every live object.
  manager->ChangeSoundVolume(Value("50"));
  // The first object's volume 40 times the new sound volume 50 gives 20.
  EXPECT_FLOAT_EQ(VolumeOf(manager->SoundObjects().Get(0)->GetChannel()), 20.0f);
}

// 28 is 50 of master 80, which is 40, times sound volume 70. The channel is set to 28, then to 0,
// then slides back up to 28 over 350 ms before the restarting play, so 175 ms in it reads 14.
TEST_F(SoundObjectTest, PlayFadingStartsSilentAndSlidesUpBeforeARestartedPlay) {
  AddSound("fx", 1000, 1, 80)->GetSample();
  Ref<TSound> sound = MakeSound({{"resourcename", "fx"}, {"volume", "50"}, {"playfadingtime", "-1"}});
  fake.ClearCalls();
  const audio::Handle ch = manager->PlaySound(sound.get());
  const std::string c = std::to_string(ch);
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{
                             "SampleGetChannel(1) = " + c,
                             "ChannelSetAttributes(" + c + ", freq=unchanged, vol=28, pan=unchanged)",
                             "ChannelSetAttributes(" + c + ", freq=unchanged, vol=0, pan=unchanged)",
                             "ChannelSlideAttributes(" + c + ", freq=unchanged, vol=28, pan=unchanged, 350)",
                             "ChannelPlay(" + c + ", restart)",
                         }));
  Frame(175);
  EXPECT_NEAR(VolumeOf(ch), 14.0f, 0.01);
}

TEST_F(SoundObjectTest, MissingOrWrongResourcesPlayNothing) {
  AddMusic("tune");
  testing_support::LogCapture log;
  // A missing resource and a resource that is music rather than sound both give 0 with no log
  // line; only the null definition logs.
  EXPECT_EQ(manager->PlaySound(MakeSound({{"resourcename", "nothing"}}).get()), 0u);
  EXPECT_EQ(manager->PlaySound(MakeSound({{"resourcename", "tune"}}).get()), 0u);
  EXPECT_EQ(manager->PlaySound(nullptr), 0u);
  EXPECT_EQ(log.messages, std::vector<std::string>{"TEngine.PlaySound: Error sound not assigned"});
  EXPECT_EQ(manager->SoundObjects().Count(), 0);
}

TEST_F(SoundObjectTest, StartDelayRunsOutInTheFrameThatCompletesIt) {
  AddSound("fx", 1000);
  Ref<TSound> sound = MakeSound({{"resourcename", "fx"}, {"startdelaytime", "500"}});
  const audio::Handle ch = manager->PlaySound(sound.get());
  ASSERT_NE(ch, 0u);
  // Delay 500: four frames of 120 leave 20 ms to go, and the object counts as playing although its
  // channel is stopped.
  for (int i = 0; i < 4; ++i) Frame(120);  // 480 ms
  EXPECT_EQ(Active(ch), audio::kStopped);
  EXPECT_TRUE(manager->IsSoundPlaying(ch));
  Frame(20);
  EXPECT_EQ(Active(ch), audio::kPlaying);
  // Not looping: the object leaves once its playback has ended.
  Frame(1000);
  Frame(0);
  EXPECT_FALSE(manager->IsSoundPlaying(ch));
  EXPECT_EQ(manager->SoundObjects().Count(), 0);
}

TEST_F(SoundObjectTest, DelayRangesDrawWithinMinimumAndMaximum) {
  // A fixed seed makes the 2000 draws the same on every run.
  os::SeedRandom(7);
  int low = 1 << 30, high = -1;
  for (int i = 0; i < 2000; ++i) {
    const int d = TSoundObject::DrawDelay(200, 800);
    low = std::min(low, d);
    high = std::max(high, d);
  }
  // The draws fall in [200, 800), the maximum excluded, and come within 20 ms of both ends.
  EXPECT_GE(low, 200);
  EXPECT_LT(high, 800);
  EXPECT_LT(low, 220);
  EXPECT_GT(high, 780);
  EXPECT_EQ(TSoundObject::DrawDelay(300, 300), 300);
  // A maximum below the minimum is a faulty definition: the minimum alone.
  for (int i = 0; i < 50; ++i) EXPECT_EQ(TSoundObject::DrawDelay(500, 100), 500);
}

TEST_F(SoundObjectTest, LoopWithCycleDelayReplaysThatLongAfterEachPlaybackEnds) {
  AddSound("fx", 300);
  Ref<TSound> sound = MakeSound({{"resourcename", "fx"}, {"loop", "yes"}, {"cycledelaytime", "1000"}});
  const audio::Handle ch = manager->PlaySound(sound.get());
  ASSERT_EQ(Active(ch), audio::kPlaying);
  Frame(300);  // playback over: the cycle wait begins now
  EXPECT_EQ(Active(ch), audio::kStopped);
  EXPECT_EQ(manager->SoundObjects().Get(0)->GetState(), ISoundObject::kWaitingCycle);
  // 990 ms into the 1000 ms cycle delay the channel is still stopped; the next 10 ms complete the
  // delay.
  Frame(990);
  EXPECT_EQ(Active(ch), audio::kStopped);
  Frame(10);
  EXPECT_EQ(Active(ch), audio::kPlaying);
  EXPECT_EQ(fake.ChannelGetPositionMs(ch), 0);  // from the beginning
}

TEST_F(SoundObjectTest, LoopWithoutCycleDelayIsRepeatedByTheLibraryAndStaysUntilStopped) {
  AddSound("fx", 300)->GetSample();
  Ref<TSound> sound = MakeSound({{"resourcename", "fx"}, {"loop", "yes"}, {"startdelaytime", "100"}});
  fake.ClearCalls();
  const audio::Handle ch = manager->PlaySound(sound.get());
  // calls[0] is SampleGetChannel; calls[1] is the flag the manager sets when a loop has no cycle
  // delay, leaving the repeating to the library.
  EXPECT_EQ(TakeCalls()[1], "ChannelSetFlags(" + std::to_string(ch) + ", 4)");
  Ref<ISoundObject> object = manager->SoundObjects().Get(0);
  EXPECT_TRUE(object->IsUpdating());  // its start delay still has to run
  Frame(100);
  EXPECT_EQ(Active(ch), audio::kPlaying);
  EXPECT_FALSE(object->IsUpdating());
  // Once started, the object needs no more updates; ten 250 ms frames run far past the 300 ms
  // sound and it still plays.
  for (int i = 0; i < 10; ++i) Frame(250);
  EXPECT_EQ(Active(ch), audio::kPlaying);
  EXPECT_EQ(manager->SoundObjects().Count(), 1);
  manager->StopAllSounds();
  EXPECT_EQ(Active(ch), audio::kStopped);
  EXPECT_EQ(manager->SoundObjects().Count(), 0);
}

TEST_F(SoundObjectTest, CoveringAScreenPausesItsGroupStoppableSoundsAndUncoveringResumesThem) {
  AddSound("loop", 400);
  AddSound("once", 400, 2);
  Ref<TSound> looping = MakeSound({{"resourcename", "loop"}, {"loop", "yes"}});
  Ref<TSound> once = MakeSound({{"resourcename", "once"}});
  const audio::Handle a = manager->PlaySound(looping.get());
  const audio::Handle b = manager->PlaySound(once.get());
  const audio::Handle other = manager->PlaySound(once.get());
  ASSERT_EQ(manager->SoundObjects().Count(), 3);
  // a, from the looping definition, and b go on GS_Game, other on GS_Other.
  manager->SoundObjects().Get(0)->SetScreenName("GS_Game");
  manager->SoundObjects().Get(1)->SetScreenName("GS_Game");
  manager->SoundObjects().Get(2)->SetScreenName("GS_Other");
  Frame(150);

  manager->PauseScreenSounds("gs_game");  // names compare exactly
  EXPECT_EQ(Active(a), audio::kPlaying);
  manager->PauseScreenSounds("GS_Game");
  // Only a pauses: "loop" made its definition stoppable by group, while b comes from a non-looping
  // one and keeps playing.
  EXPECT_EQ(Active(a), audio::kPaused);
  EXPECT_EQ(Active(b), audio::kPlaying);  // not stoppable by group
  EXPECT_EQ(Active(other), audio::kPlaying);
  for (int i = 0; i < 5; ++i) Frame(100);
  EXPECT_EQ(Active(a), audio::kPaused);
  // After 500 more ms both 400 ms one-shots have ended and left, while the paused loop stays.
  EXPECT_EQ(manager->SoundObjects().Count(), 1);  // the two one-shots ended

  manager->ResumeScreenSounds("GS_Game");
  EXPECT_EQ(Active(a), audio::kPlaying);
  EXPECT_EQ(fake.ChannelGetPositionMs(a), 150);  // where it was paused

  // Stopping the screen also stops the paused loop and removes its object.
  manager->StopScreenSounds("GS_Game");
  EXPECT_EQ(Active(a), audio::kStopped);
  EXPECT_EQ(manager->SoundObjects().Count(), 0);
}

}  // namespace
}  // namespace kalio
