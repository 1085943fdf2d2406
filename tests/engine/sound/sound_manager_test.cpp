// The sound manager: the music stack, muting, volumes, stopping sounds, and
// a machine without sound.
#include "engine/sound_manager.h"

#include <gtest/gtest.h>

#include "engine/sound/sound_fixture.h"

namespace kalio {
namespace {

using testing::FakeSoundResource;
using testing::SoundTest;
using testing_support::LogCapture;

// Loads two mo3 pieces before each test, so a and b are their handles, and clears the calls that
// loading made.
class MusicTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    a = AddMusic("a")->GetHandle();
    b = AddMusic("b")->GetHandle();
    fake.ClearCalls();
  }
  // These build the strings the fake records for each call, so expected call lists can be written
  // by handle and volume.
  static std::string Set(audio::Handle ch, const std::string& vol) {
    return "ChannelSetAttributes(" + std::to_string(ch) + ", freq=unchanged, vol=" + vol + ", pan=unchanged)";
  }
  static std::string Slide(audio::Handle ch, const std::string& vol, int ms) {
    return "ChannelSlideAttributes(" + std::to_string(ch) + ", freq=unchanged, vol=" + vol +
           ", pan=unchanged, " + std::to_string(ms) + ")";
  }
  static std::string Play(audio::Handle ch, bool restart) {
    return "ChannelPlay(" + std::to_string(ch) + (restart ? ", restart)" : ", continue)");
  }
  // The manager first asks for a sample channel of a music handle; for a module the fake answers 0
  // and records this line.
  static std::string NoSampleChannel(audio::Handle h) {
    return "SampleGetChannel(" + std::to_string(h) + ") = 0";
  }

  Ref<TMusic> musicA = MakeMusic("a");
  Ref<TMusic> musicB = MakeMusic("b");
  audio::Handle a = 0, b = 0;
};

// Trace: a fades in from 0 to the music volume 30 over 2000 ms. Then b fades in while a fades out,
// so after 1000 ms both read 15. A stops when its fadeout ends yet stays under b on the stack.
TEST_F(MusicTest, ANewPieceCrossFadesAndStoppingItBringsTheOldOneBackWhereItWas) {
  EXPECT_EQ(manager->PlayMusic(musicA.get()), a);
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{Set(a, "0"), Slide(a, "30", 2000), Play(a, true)}));
  Frame(3000);
  EXPECT_FLOAT_EQ(VolumeOf(a), 30.0f);

  EXPECT_EQ(manager->PlayMusic(musicB.get()), b);
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{NoSampleChannel(a), Slide(a, "fadeout", 2000), Set(b, "0"),
                                                   Slide(b, "30", 2000), Play(b, true)}));
  Frame(1000);
  EXPECT_NEAR(VolumeOf(a), 15.0f, 0.01);
  EXPECT_NEAR(VolumeOf(b), 15.0f, 0.01);
  Frame(1500);
  EXPECT_EQ(Active(a), audio::kStopped);
  const int64_t stoppedAt = fake.ChannelGetPositionMs(a);
  // 3000 ms played before b started plus the 2000 ms fadeout; the last 500 ms of the frame did not
  // move the stopped channel.
  EXPECT_EQ(stoppedAt, 5000);
  EXPECT_EQ(manager->MusicStack(), (std::vector<audio::Handle>{a, b}));

  // Stopping the top piece fades it out and brings a back with continue rather than restart,
  // sliding up from 0 over 2000 ms.
  manager->StopMusic(musicB.get());
  EXPECT_EQ(TakeCalls(),
            (std::vector<std::string>{NoSampleChannel(b), Slide(b, "fadeout", 2000), NoSampleChannel(a),
                                      Set(a, "0"), Slide(a, "30", 2000), Play(a, false)}));
  EXPECT_EQ(manager->MusicStack(), (std::vector<audio::Handle>{a}));
  Frame(2000);
  // Advancing from 5000 rather than from 0 shows that a resumed where it had stopped.
  EXPECT_EQ(fake.ChannelGetPositionMs(a), stoppedAt + 2000);
  EXPECT_FLOAT_EQ(VolumeOf(a), 30.0f);
  EXPECT_EQ(Active(b), audio::kStopped);
}

// Only the piece on top can be stopped; for any other the manager logs, makes no backend call and
// leaves the stack as it was.
TEST_F(MusicTest, StoppingAPieceThatIsNotOnTopChangesNothing) {
  manager->PlayMusic(musicA.get());
  manager->PlayMusic(musicB.get());
  fake.ClearCalls();
  LogCapture log;
  manager->StopMusic(musicA.get());
  EXPECT_EQ(log.messages, std::vector<std::string>{"TEngine.StopMusic: Stopped not playing music."});
  EXPECT_TRUE(fake.Calls().empty());
  EXPECT_EQ(manager->MusicStack(), (std::vector<audio::Handle>{a, b}));
}

// The second PlayMusic finds a playing, logs that, restarts it from 0 after 700 ms of play and
// pushes the same handle a second time.
TEST_F(MusicTest, ReplayingThePlayingPieceRestartsItAndStacksItTwice) {
  manager->PlayMusic(musicA.get());
  Frame(700);
  LogCapture log;
  manager->PlayMusic(musicA.get());
  EXPECT_EQ(log.messages, std::vector<std::string>{"TEngine.PlayMusic: BASS_ChannelIsActive."});
  EXPECT_EQ(manager->MusicStack(), (std::vector<audio::Handle>{a, a}));
  EXPECT_EQ(fake.ChannelGetPositionMs(a), 0);
  EXPECT_EQ(Active(a), audio::kPlaying);
}

// For ogg the handle is the channel itself; stopping it empties the stack, and once its 2000 ms
// fadeout is over the channel is stopped.
TEST_F(MusicTest, OggMusicPlaysOnItsOwnChannelAndStopsByIt) {
  const audio::Handle ogg = AddMusic("o", kMusicFormatOgg)->GetHandle();
  Ref<TMusic> musicO = MakeMusic("o");
  EXPECT_EQ(manager->PlayMusic(musicO.get()), ogg);
  manager->StopMusic(musicO.get());
  EXPECT_TRUE(manager->MusicStack().empty());
  Frame(2000);
  EXPECT_EQ(Active(ogg), audio::kStopped);
}

// Time 0 pauses and continues at once; -1 slides to 0 in 350 ms and back to the music volume 30 in
// 500 ms; a positive time is the slide length itself, 120 down and 80 up.
TEST_F(MusicTest, PauseAndUnpauseByTimeForm) {
  manager->PlayMusic(musicA.get());
  Frame(2000);
  fake.ClearCalls();
  manager->PauseCurrentMusic(0);
  EXPECT_EQ(Active(a), audio::kPaused);
  manager->UnPauseCurrentMusic(0);
  EXPECT_EQ(Active(a), audio::kPlaying);
  manager->PauseCurrentMusic(-1);
  manager->UnPauseCurrentMusic(-1);
  manager->PauseCurrentMusic(120);
  manager->UnPauseCurrentMusic(80);
  std::vector<std::string> calls = TakeCalls();
  std::erase(calls, NoSampleChannel(a));  // finding the module's channel
  EXPECT_EQ(calls, (std::vector<std::string>{"ChannelPause(" + std::to_string(a) + ")", Play(a, false),
                                             Slide(a, "0", 350), Slide(a, "30", 500), Slide(a, "0", 120),
                                             Slide(a, "30", 80)}));
}

TEST_F(MusicTest, StoredVolumesOutsideTheRangeReachTheChannelClamped) {
  manager->PlayMusic(musicA.get());
  fake.ClearCalls();
  // -2 and -1 are the library's "fade out and stop" and "unchanged" values:
  // a stored setting must never turn into one of them.
  struct Case {
    Value value;
    int stored;
    const char* sent;
  };
  const Case cases[] = {
      {Value(-2), -2, "0"}, {Value("-1"), -1, "0"}, {Value(250), 250, "100"}, {Value("$10"), 16, "16"}};
  // The stored volume keeps the given number, "$10" being read as 16; only the value sent to the
  // channel is held to 0..100, so 250 goes out as 100 and both negatives as 0.
  for (const auto& c : cases) {
    manager->ChangeMusicVolume(c.value);
    EXPECT_EQ(manager->GetMusicVolume(), c.stored);
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{NoSampleChannel(a), Set(a, c.sent)}));
  }
}

// Once a is freed under the manager the channel call fails, yet the new volume is still stored and
// the failure is only logged as a notification carrying the backend's code.
TEST_F(MusicTest, AFailedLibraryCallIsLoggedWithItsErrorCodeAndTheOperationGoesOn) {
  manager->PlayMusic(musicA.get());
  fake.MusicFree(a);  // the piece's data went away under the stack
  LogCapture log;
  manager->ChangeMusicVolume(Value(40));
  EXPECT_EQ(manager->GetMusicVolume(), 40);
  EXPECT_EQ(log.messages, std::vector<std::string>{"[NOTIFICATION] TSoundManager.ChangeMusicVolume: "
                                                   "BASS_ChannelSetAttribute BassError = 5"});
}

// With music volume 0 the uncovered piece continues with no fade to 0 and still reads 0 a frame
// later.
TEST_F(MusicTest, UncoveredPieceWithMusicVolumeZeroStaysSilent) {
  manager->ChangeMusicVolume(Value(0));
  manager->PlayMusic(musicA.get());
  manager->PlayMusic(musicB.get());
  fake.ClearCalls();
  manager->StopMusic(musicB.get());
  const auto calls = TakeCalls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), Slide(a, "0", 2000)), 0);
  EXPECT_EQ(calls.back(), Play(a, false));
  Frame(500);
  EXPECT_FLOAT_EQ(VolumeOf(a), 0.0f);
}

// Timeline: voice lasts 600 ms and may play twice at once. The first starts at 0 and fades the
// music to 0 by 350, the second starts at 350, the first ends at 600 and the second at 950. Only
// when no muting channel is left does the music slide back to 30 over 500 ms.
TEST_F(MusicTest, MutingSoundsFadeTheMusicDownAndItReturnsOnlyAfterTheLastEnds) {
  manager->PlayMusic(musicA.get());
  Frame(2000);
  AddSound("voice", 600, 2);
  Ref<TSound> voice = MakeSound({{"resourcename", "voice"}, {"mutemusic", "yes"}});
  const audio::Handle first = manager->PlaySound(voice.get());
  EXPECT_EQ(manager->MutingChannels(), std::vector<audio::Handle>{first});
  Frame(350);
  EXPECT_FLOAT_EQ(VolumeOf(a), 0.0f);
  EXPECT_EQ(Active(a), audio::kPlaying);  // silent, but running
  const audio::Handle second = manager->PlaySound(voice.get());
  Frame(300);  // the first has ended
  EXPECT_EQ(manager->MutingChannels(), std::vector<audio::Handle>{second});
  EXPECT_FLOAT_EQ(VolumeOf(a), 0.0f);
  fake.ClearCalls();
  Frame(300);  // so has the second
  EXPECT_TRUE(manager->MutingChannels().empty());
  EXPECT_EQ(TakeCalls().back(), Slide(a, "30", 500));
  Frame(500);
  EXPECT_FLOAT_EQ(VolumeOf(a), 30.0f);
}

// Numbers outside 0..100 are clamped on the way in; an unconvertible value is logged and the old
// volume kept, 45 for sounds and SetUp's 30 for music.
TEST_F(SoundTest, SoundVolumeIsClampedAndABadValueKeepsThePreviousOne) {
  manager->ChangeSoundVolume(Value("150"));
  EXPECT_EQ(manager->GetSoundVolume(), 100);
  manager->ChangeSoundVolume(Value(-20));
  EXPECT_EQ(manager->GetSoundVolume(), 0);
  manager->ChangeSoundVolume(Value(45));
  LogCapture log;
  manager->ChangeSoundVolume(Value("abc"));
  manager->ChangeMusicVolume(Value("abc"));
  EXPECT_EQ(manager->GetSoundVolume(), 45);
  EXPECT_EQ(manager->GetMusicVolume(), 30);
  EXPECT_EQ(log.messages, (std::vector<std::string>{"TSoundManager.ChangeSoundVolume: Error convert value",
                                                    "TSoundManager.ChangeMusicVolume: Error convert value"}));
}

// With stopfadingtime -1 each channel of the sample gets its own 350 ms fadeout, hence two calls
// for two channels; with no stopfadingtime the channel stops at once.
TEST_F(SoundTest, StopSoundFadesEveryChannelOfTheSampleOrStopsItAtOnce) {
  AddSound("fx", 5000, 3);
  Ref<TSound> fading = MakeSound({{"resourcename", "fx"}, {"stopfadingtime", "-1"}});
  const audio::Handle one = manager->PlaySound(fading.get());
  const audio::Handle two = manager->PlaySound(fading.get());
  fake.ClearCalls();
  manager->StopSound(fading.get());
  const auto calls = TakeCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], "ChannelSlideAttributes(" + std::to_string(one) +
                          ", freq=unchanged, vol=fadeout, pan=unchanged, 350)");
  EXPECT_EQ(calls[1], "ChannelSlideAttributes(" + std::to_string(two) +
                          ", freq=unchanged, vol=fadeout, pan=unchanged, 350)");
  Frame(350);
  EXPECT_EQ(Active(one), audio::kStopped);

  Ref<TSound> abrupt = MakeSound({{"resourcename", "fx"}});
  const audio::Handle three = manager->PlaySound(abrupt.get());
  manager->StopSound(abrupt.get());
  EXPECT_EQ(Active(three), audio::kStopped);
}

// Stopping a sound whose sample was never loaded does not load it, so no SampleLoad appears, while
// StopAllSounds still stops the busy channel.
TEST_F(SoundTest, StoppingLeavesUnloadedSoundsUnloaded) {
  FakeSoundResource* idle = AddSound("idle", 1000);
  AddSound("busy", 1000);
  Ref<TSound> busy = MakeSound({{"resourcename", "busy"}});
  const audio::Handle ch = manager->PlaySound(busy.get());
  fake.ClearCalls();
  manager->StopSound(MakeSound({{"resourcename", "idle"}, {"stopfadingtime", "200"}}).get());
  manager->StopAllSounds();
  EXPECT_TRUE(idle->IsUnloaded());
  EXPECT_EQ(Active(ch), audio::kStopped);
  for (const auto& call : fake.Calls()) EXPECT_EQ(call.rfind("SampleLoad", 0), std::string::npos) << call;
}

// A backend that fails to start with no device and no backend at all both log code "2". After that
// the manager plays nothing, keeps sound volume 0 despite the change to 50, and goes through
// Update, ReleaseLibrary and Done.
TEST(SoundManagerWithoutDevice, RunsSilentAndLogsTheFailure) {
  audio::FakeAudioBackend fake;
  fake.FailInitWith(audio::kAudioErrorNoDevice);
  struct Case {
    audio::IAudioBackend* backend;
    const char* code;
  };
  for (const Case& c : {Case{&fake, "2"}, Case{nullptr, "2"}}) {
    Ref<TSoundManager> manager = MakeRef<TSoundManager>(c.backend);
    LogCapture log;
    EXPECT_FALSE(manager->InitBassLibrary());
    EXPECT_EQ(log.messages,
              (std::vector<std::string>{"TEngine.InitBassLibrary",
                                        std::string("[NOTIFICATION] TEngine.InitBassLibrary: Bass_Init fail. "
                                                    "Error code = ") +
                                            c.code}));
    EXPECT_FALSE(manager->IsAvailable());
    EXPECT_EQ(manager->GetAudio(), nullptr);
    Ref<TSound> sound = SoundTest::MakeSound({{"resourcename", "x"}});
    EXPECT_EQ(manager->PlaySound(sound.get()), 0u);
    manager->ChangeSoundVolume(Value(50));
    EXPECT_EQ(manager->GetSoundVolume(), 0);
    manager->SetEnabled(false);
    EXPECT_FALSE(manager->IsEnabled());
    manager->Update(16);
    manager->ReleaseLibrary();
    manager->Done();
  }
}

// SetEnabled switches the fake's running state; ReleaseLibrary shuts it down and makes the manager
// unavailable, and TearDown releases once more afterwards.
TEST_F(SoundTest, EnablingFollowsTheWindowFocus) {
  manager->SetEnabled(false);
  EXPECT_FALSE(fake.IsRunning());
  manager->SetEnabled(true);
  EXPECT_TRUE(fake.IsRunning());
  manager->ReleaseLibrary();
  EXPECT_FALSE(fake.IsInitialised());
  EXPECT_FALSE(manager->IsAvailable());
}

}  // namespace
}  // namespace kalio
