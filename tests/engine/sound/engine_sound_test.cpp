// The engine's sound wiring: the audio output started at Init, resources
// loading through it, the IEngine sound operations, a machine without sound.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/engine.h"
#include "engine/engine_fixture.h"
#include "engine/engine_settings.h"
#include "engine/resource_interfaces.h"
#include "engine/sounds.h"
#include "framework/log_capture.h"
#include "framework/resource_reader.h"
#include "platform/audio/fake_audio_backend.h"
#include "platform/os.h"

namespace kalio {
namespace {

using testing::RecordingPlatform;
using testing::TempAppFolder;
using testing::TTestGame;
using testing_support::LogCapture;

class EngineSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::RegisterTestGame();
    Environment().gameDataKey.clear();
    os::SetApplicationFolder(app.Path());
    ResetResourceReader();
    std::filesystem::create_directories(app.Path() + "data/snd");
    auto bytes = audio::FakeAudioBackend::MakeSound(800);
    std::ofstream(app.Path() + "data/snd/click.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::ofstream(app.Path() + "data/snd/theme.xm", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  void TearDown() override {
    // Done runs before the engine is dropped, and the environment is reset, so no setting leaks
    // into the next test.
    if (engine) engine->Done();
    engine.reset();
    ResetResourceReader();
    Environment() = EngineEnvironment();
  }
  // Builds the engine with the given backend, which may be null, and defines click with master
  // volume 80 and two playbacks, plus theme.
  void Start(audio::IAudioBackend* backend) {
    EngineDeps deps;
    deps.platform = &platform;
    deps.audio = backend;
    engine = MakeRef<TEngine>(deps);
    ASSERT_TRUE(engine->Init(kGameDefinitionFile));
    Ref<IHierStorage> defs = CreateStorageFromUTF8(
        R"(<resources><content>)"
        R"(<resource name="click" type="SoundResource" file="data\snd\click.wav" master_volume="80" maxplaybacks="2"/>)"
        R"(<resource name="theme" type="MusicResource" file="data\snd\theme.xm"/>)"
        R"(</content></resources>)");
    engine->LoadResourceDefs(defs.get(), "test", false);
  }
  TTestGame* Game() { return dynamic_cast<TTestGame*>(engine->GetGame().get()); }

  TempAppFolder app;
  RecordingPlatform platform;
  audio::FakeAudioBackend fake;
  Ref<TEngine> engine;
};

TEST_F(EngineSoundTest, WithoutADeviceTheGameRunsSilent) {
  LogCapture log;
  Start(nullptr);
  // Without a backend, Init logs a notification with the error code the test expects, and starting
  // the game goes on.
  EXPECT_NE(std::find(log.messages.begin(), log.messages.end(),
                      "[NOTIFICATION] TEngine.InitBassLibrary: Bass_Init fail. Error code = 2"),
            log.messages.end());
  EXPECT_FALSE(engine->SoundManager()->IsAvailable());
  Ref<ISoundResource> click = Supports<ISoundResource>(engine->GetResource("click"));
  ASSERT_TRUE(click);
  // Every sound path then yields 0: the resource's sample and both play calls. A tick still runs.
  EXPECT_EQ(click->GetSample(), 0u);
  Ref<TSound> sound = CreateWithParams<TSound>();
  sound->SetResourceName("click");
  EXPECT_EQ(engine->PlaySound(sound.get()), 0u);
  Ref<TMusic> music = CreateWithParams<TMusic>();
  music->SetResourceName("theme");
  EXPECT_EQ(engine->PlayMusic(music.get()), 0u);
  engine->SetActive(true);
  platform.now += 16;
  engine->Tick();
}

TEST_F(EngineSoundTest, SoundsPlayThroughTheEngineAndBelongToTheTopScreen) {
  Start(&fake);
  ASSERT_TRUE(engine->SoundManager()->IsAvailable());
  Game()->topScreen = "GS_Main";
  Ref<TSound> sound = CreateWithParams<TSound>();
  sound->SetResourceName("click");
  sound->SetVolume(50);
  sound->SetLoop(true);
  sound->SetStoppableByGroup(true);
  // The sound is played while GS_Main is the top screen, which ties its channel to that screen for
  // the pause and stop calls below.
  const uint32_t ch = engine->PlaySound(sound.get());
  ASSERT_NE(ch, 0u);
  audio::ChannelAttributes attributes;
  fake.ChannelGetAttributes(ch, attributes);
  // The channel volume is the product of three percentages: 0.5 × 80 × 0.7 = 28.
  EXPECT_FLOAT_EQ(attributes.volume, 28.0f);  // 50% of master 80, at sound volume 70
  EXPECT_TRUE(engine->IsSoundPlaying(ch));

  // Pausing and resuming by screen act on the channel, and stopping it makes IsSoundPlaying report
  // false.
  engine->SetScreenSoundsPaused("GS_Main", true);
  EXPECT_EQ(fake.ChannelIsActive(ch), audio::kPaused);
  engine->SetScreenSoundsPaused("GS_Main", false);
  EXPECT_EQ(fake.ChannelIsActive(ch), audio::kPlaying);
  engine->StopScreenSounds("GS_Main");
  EXPECT_EQ(fake.ChannelIsActive(ch), audio::kStopped);
  EXPECT_FALSE(engine->IsSoundPlaying(ch));
}

TEST_F(EngineSoundTest, MusicVolumeSettingReachesThePlayingPieceClamped) {
  Start(&fake);
  Ref<TMusic> music = CreateWithParams<TMusic>();
  music->SetResourceName("theme");
  const uint32_t ch = engine->PlayMusic(music.get());
  ASSERT_NE(ch, 0u);
  // -2 is clamped to 0. Advancing 100 shows the silent channel is not treated as faded out and
  // stopped.
  engine->SetParam("MusicVolume", Value(-2));
  audio::ChannelAttributes attributes;
  fake.ChannelGetAttributes(ch, attributes);
  EXPECT_FLOAT_EQ(attributes.volume, 0.0f);
  fake.Advance(100);
  EXPECT_EQ(fake.ChannelIsActive(ch), audio::kPlaying);  // not faded out and stopped
  // The setting also accepts text: "60" gives a volume of 60.
  engine->SetParam("MusicVolume", Value("60"));
  fake.ChannelGetAttributes(ch, attributes);
  EXPECT_FLOAT_EQ(attributes.volume, 60.0f);

  // Disabling sound stops the backend from running. After re-enabling, Done leaves the backend no
  // longer initialised.
  engine->SetSoundEnabled(false);
  EXPECT_FALSE(fake.IsRunning());
  engine->SetSoundEnabled(true);
  engine->Done();
  EXPECT_FALSE(fake.IsInitialised());
}

}  // namespace
}  // namespace kalio
