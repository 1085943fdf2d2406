// The mixer itself, pulled frame by frame without a device: what reaches the
// output (gains, pan, slides to the exact frame), rates, decoding.
#include "platform/audio/audio_mixer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

#include "platform/audio/audio_test_data.h"

namespace kalio::audio {
namespace {

// One output frame. Render writes interleaved left/right floats, so &out[i].l of a vector<Frame>
// serves as the output buffer.
struct Frame {
  float l, r;
};

class AudioMixerTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(mixer.Init()); }

  // Loads one playback and returns its channel, not the sample. On failure the error code is
  // printed.
  Handle Load(const std::vector<uint8_t>& data, uint32_t flags = 0) {
    const Handle s = mixer.SampleLoad(data.data(), data.size(), 1, flags);
    EXPECT_NE(s, 0u) << mixer.ErrorGetCode();
    return mixer.SampleGetChannel(s, false);
  }
  // chunk 0 means a single Render call. Otherwise the last piece is shorter: 1000 frames in chunks
  // of 7 make 142 calls of 7 and one of 6.
  std::vector<Frame> Render(size_t frames, size_t chunk = 0) {
    std::vector<Frame> out(frames);
    if (chunk == 0) chunk = frames;
    for (size_t done = 0; done < frames; done += chunk)
      mixer.Render(&out[done].l, std::min(chunk, frames - done));
    return out;
  }

  AudioMixer mixer;
};

TEST_F(AudioMixerTest, VolumeAndPanReachTheOutput) {
  struct Case {
    int volume, pan;
    float left, right;
  };
  // A constant 0.5 shows the gain on each side.
  for (Case c : {Case{100, 0, 0.5f, 0.5f}, Case{50, 0, 0.25f, 0.25f}, Case{100, -100, 0.5f, 0},
                 Case{100, 50, 0.25f, 0.5f}, Case{80, 100, 0, 0.4f}, Case{0, 0, 0, 0}}) {
    // A fresh sample for each case. The stop at the end frees its one slot before the next case.
    const Handle ch = Load(testdata::DcWav(100));
    mixer.ChannelSetAttributes(ch, Frequency::Unchanged(), Volume::Level(c.volume), Pan::Level(c.pan));
    mixer.ChannelPlay(ch, true);
    const auto out = Render(64);
    EXPECT_FLOAT_EQ(out[63].l, c.left) << c.volume << "/" << c.pan;
    EXPECT_FLOAT_EQ(out[63].r, c.right) << c.volume << "/" << c.pan;
    mixer.ChannelStop(ch);
  }
}

TEST_F(AudioMixerTest, StereoSourcesKeepTheirSides) {
  // Interleaved pairs: the left is 16384/32768 = 0.5 and the right is -8192/32768 = -0.25.
  const std::vector<int16_t> lr{16384, -8192, 16384, -8192, 16384, -8192, 16384, -8192};
  const Handle ch = Load(BuildWav(lr, 44100, 2));
  mixer.ChannelSetAttributes(ch, Frequency::Unchanged(), Volume::Level(100), Pan::Level(-50));
  mixer.ChannelPlay(ch, true);
  const auto out = Render(4);
  EXPECT_FLOAT_EQ(out[0].l, 0.5f);
  // Pan -50 halves the right side only, to -0.125. The two sides are not mixed into each other.
  EXPECT_FLOAT_EQ(out[0].r, -0.125f);
}

TEST_F(AudioMixerTest, SlidesAreExactToTheFrame) {
  const Handle ch = Load(testdata::DcWav(1000));
  mixer.ChannelSetAttributes(ch, Frequency::Unchanged(), Volume::Level(0), Pan::Unchanged());
  mixer.ChannelSlideAttributes(ch, Frequency::Unchanged(), Volume::Level(100), Pan::Unchanged(), 10);
  mixer.ChannelPlay(ch, true);
  const int64_t slide = AudioMixer::MsToFrames(10);
  // 10 ms at the output rate is 441 frames.
  ASSERT_EQ(slide, 441);
  // Odd chunks: the ramp must not care where the blocks fall.
  auto out = Render(1000, 7);
  // During the slide, frame i is 0.5 * i / 441, starting from 0 at frame 0. After it, the level
  // stays at 0.5.
  for (int64_t i = 0; i < 1000; ++i) ASSERT_NEAR(out[i].l, i < slide ? 0.5 * i / slide : 0.5, 1e-6) << i;

  mixer.ChannelSlideAttributes(ch, Frequency::Unchanged(), Volume::FadeOutAndStop(), Pan::Unchanged(), 10);
  out = Render(static_cast<size_t>(slide) - 1);
  // The fade starts at full level and falls by 0.5/441 per frame, so frame 439 of it is 0.5 * 2 /
  // 441.
  EXPECT_NEAR(out.back().l, 0.5 * 2 / slide, 1e-6);
  EXPECT_EQ(mixer.ChannelIsActive(ch), kPlaying);
  out = Render(1);  // the last frame of the fade
  EXPECT_NEAR(out[0].l, 0.5 / slide, 1e-6);
  // The 441st frame, at 0.5/441, is the last. Only then does the channel stop.
  EXPECT_EQ(mixer.ChannelIsActive(ch), kStopped);
  // Positions count source frames: 1000 before the fade plus 441 during it.
  EXPECT_EQ(mixer.ChannelGetPositionFrames(ch), 1000 + slide);
  for (const Frame& f : Render(100)) ASSERT_EQ(f.l, 0);
  // 350 * 44.1 = 15435 frames.
  EXPECT_EQ(AudioMixer::MsToFrames(350), 15435);
}

TEST_F(AudioMixerTest, BlockSizesDoNotChangeTheMix) {
  // Two mixers, one scene: loops, slides, a resampled sample, a module; one
  // pulled in a single call, the other in uneven pieces.
  AudioMixer other;
  ASSERT_TRUE(other.Init());
  const auto tone = testdata::SineWav(70, 44100, 2, 300);
  const auto slow = testdata::SineWav(90, 22050, 1, 200);
  const auto mod = testdata::Module();
  for (AudioMixer* m : {&mixer, &other}) {
    // A looping 70 ms tone at the output rate.
    const Handle a = m->SampleGetChannel(m->SampleLoad(tone.data(), tone.size(), 1, kFlagLoop), false);
    // 22050 Hz data, which the mixer has to resample.
    const Handle b = m->SampleGetChannel(m->SampleLoad(slow.data(), slow.size(), 1, 0), false);
    const Handle c = m->MusicLoad(mod.data(), mod.size(), kFlagLoop);
    // Frequency, fade-out and pan all slide together.
    m->ChannelSlideAttributes(a, Frequency::Hz(50000), Volume::FadeOutAndStop(), Pan::Level(60), 150);
    m->ChannelSetAttributes(c, Frequency::Unchanged(), Volume::Level(10), Pan::Unchanged());
    m->ChannelSlideAttributes(c, Frequency::Unchanged(), Volume::Level(90), Pan::Level(-100), 80);
    for (Handle h : {a, b, c}) m->ChannelPlay(h, true);
  }
  std::vector<Frame> whole(15000);
  mixer.Render(&whole[0].l, whole.size());
  std::vector<Frame> pieces(whole.size());
  // A fixed seed keeps the uneven piece sizes the same on every run.
  std::mt19937 rng(7);
  for (size_t done = 0; done < pieces.size();) {
    const size_t n =
        std::min<size_t>(std::uniform_int_distribution<size_t>(1, 3000)(rng), pieces.size() - done);
    other.Render(&pieces[done].l, n);
    done += n;
  }
  for (size_t i = 0; i < whole.size(); ++i) {
    // The tolerance allows only float rounding differences between the two ways of pulling.
    ASSERT_NEAR(whole[i].l, pieces[i].l, 1e-5) << i;
    ASSERT_NEAR(whole[i].r, pieces[i].r, 1e-5) << i;
  }
}

TEST_F(AudioMixerTest, OwnRateAndFrequencyAttributeSetThePace) {
  // Data at 22050 Hz lasts its own length at the 44100 Hz output.
  const Handle slow = Load(testdata::SineWav(200, 22050));
  mixer.ChannelPlay(slow, true);
  // 4410 output frames are 100 ms. The 22050 Hz data advances 100 ms of its own time.
  Render(4410);
  EXPECT_EQ(mixer.ChannelGetPositionMs(slow), 100);
  Render(4410);
  // After 200 ms, the 200 ms sample has ended.
  EXPECT_EQ(mixer.ChannelIsActive(slow), kStopped);

  const Handle fast = Load(testdata::SineWav(1000));
  mixer.ChannelSetAttributes(fast, Frequency::Hz(88200), Volume::Unchanged(), Pan::Unchanged());
  mixer.ChannelPlay(fast, true);
  Render(4410);
  // 88200 Hz plays the 44100 Hz data at double speed: 100 ms of output is 200 ms of data.
  EXPECT_EQ(mixer.ChannelGetPositionMs(fast), 200);
  // Back to the data's rate, then a slide that averages 1.5x.
  mixer.ChannelSetAttributes(fast, Frequency::Default(), Volume::Unchanged(), Pan::Unchanged());
  mixer.ChannelSlideAttributes(fast, Frequency::Hz(88200), Volume::Unchanged(), Pan::Unchanged(), 400);
  // 400 ms of output at an average of 1.5x moves 600 ms through the data, so 200 + 600 = 800.
  Render(17640);
  EXPECT_NEAR(static_cast<double>(mixer.ChannelGetPositionMs(fast)), 800, 1);
  ChannelAttributes attr;
  mixer.ChannelGetAttributes(fast, attr);
  // The frequency stays at the slide's target once it ends.
  EXPECT_EQ(attr.frequency, 88200);
}

TEST_F(AudioMixerTest, ModuleIsAudibleAndFollowsItsAttributes) {
  const auto mod = testdata::Module();
  const Handle m = mixer.MusicLoad(mod.data(), mod.size(), 0);
  ASSERT_NE(m, 0u);
  mixer.ChannelSetAttributes(m, Frequency::Unchanged(), Volume::Unchanged(), Pan::Level(-100));
  mixer.ChannelPlay(m, true);
  float peakLeft = 0, peakRight = 0;
  for (const Frame& f : Render(4410)) {
    peakLeft = std::max(peakLeft, std::abs(f.l));
    peakRight = std::max(peakRight, std::abs(f.r));
  }
  EXPECT_GT(peakLeft, 0.05f);
  // Full left pan gives exactly zero on the right, not just a quiet signal.
  EXPECT_EQ(peakRight, 0);
  // Everything after the song's end is silence.
  Render(AudioMixer::MsToFrames(testdata::kModuleMs) - 4410);
  EXPECT_EQ(mixer.ChannelIsActive(m), kStopped);
  for (const Frame& f : Render(1000)) ASSERT_EQ(f.l, 0);
}

TEST(AudioDecoders, WavDepthsAndChannels) {
  PcmData pcm;
  // 8-bit data is one byte per sample after the 44-byte header, so three samples take 44 + 3
  // bytes.
  ASSERT_TRUE(DecodeWav(BuildWav({16384, -16384, 0}, 11025, 1, 8).data(), 44 + 3, pcm));
  EXPECT_EQ(pcm.rate, 11025);
  EXPECT_EQ(pcm.channels, 1);
  ASSERT_EQ(pcm.frames, 3u);
  EXPECT_FLOAT_EQ(pcm.samples[0], 0.5f);
  EXPECT_FLOAT_EQ(pcm.samples[1], -0.5f);

  // Four 16-bit values make two interleaved stereo frames.
  const auto stereo = BuildWav({8192, -32768, 16384, 32767}, 48000, 2);
  ASSERT_TRUE(DecodeWav(stereo.data(), stereo.size(), pcm));
  EXPECT_EQ(pcm.channels, 2);
  ASSERT_EQ(pcm.frames, 2u);
  EXPECT_FLOAT_EQ(pcm.samples[0], 0.25f);
  // -32768 decodes to exactly -1.0.
  EXPECT_FLOAT_EQ(pcm.samples[1], -1.0f);
  EXPECT_FLOAT_EQ(pcm.samples[2], 0.5f);
}

TEST(AudioDecoders, OggVorbisDecodesTheTone) {
  const auto ogg = testdata::SineOgg(500, 44100, 1, 440);
  ASSERT_FALSE(ogg.empty());
  EXPECT_EQ(SniffAudioFormat(ogg.data(), ogg.size()), AudioFormat::OggVorbis);
  PcmData pcm;
  ASSERT_TRUE(DecodeOggVorbis(ogg.data(), ogg.size(), pcm));
  EXPECT_EQ(pcm.rate, 44100);
  EXPECT_EQ(pcm.channels, 1);
  // 500 ms at 44100 Hz is 22050 frames.
  EXPECT_EQ(pcm.frames, 22050u);
  int crossings = 0;
  double energy = 0;
  for (size_t i = 1; i < pcm.frames; ++i) {
    crossings += (pcm.samples[i - 1] < 0) != (pcm.samples[i] < 0);
    energy += pcm.samples[i] * pcm.samples[i];
  }
  EXPECT_NEAR(crossings, 440, 6);  // two per period, 220 periods
  // The RMS of a sine with amplitude 0.5 is 0.5/sqrt(2), about 0.354.
  EXPECT_NEAR(std::sqrt(energy / pcm.frames), 0.5 / std::sqrt(2.0), 0.02);

  const auto stereo = testdata::SineOgg(100, 32000, 2, 440);
  ASSERT_TRUE(DecodeOggVorbis(stereo.data(), stereo.size(), pcm));
  EXPECT_EQ(pcm.channels, 2);
  EXPECT_EQ(pcm.rate, 32000);
}

TEST(AudioDecoders, FormatIsSniffedAndBrokenDataRefused) {
  const auto wav = testdata::SineWav(50);
  const auto ogg = testdata::SineOgg(50);
  const auto mod = testdata::Module();
  EXPECT_EQ(SniffAudioFormat(wav.data(), wav.size()), AudioFormat::Wav);
  EXPECT_EQ(SniffAudioFormat(mod.data(), mod.size()), AudioFormat::Module);
  // The RIFF tag alone is not enough to call the data WAV.
  EXPECT_EQ(SniffAudioFormat("RIFF", 4), AudioFormat::Unknown);

  AudioMixer mixer;
  ASSERT_TRUE(mixer.Init());
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
  };
  const std::vector<Case> refusedAsSample{
      {"WAV header only", {wav.begin(), wav.begin() + 20}},
      {"OGG cut short", {ogg.begin(), ogg.begin() + 60}},
      {"module", mod},
  };
  for (const Case& c : refusedAsSample) {
    // Truncated WAV and OGG data, and module data, are all refused by SampleLoad.
    EXPECT_EQ(mixer.SampleLoad(c.data.data(), c.data.size(), 1, 0), 0u) << c.what;
    EXPECT_EQ(mixer.ErrorGetCode(), kAudioErrorFormat) << c.what;
  }
  for (const auto* data : {&wav, &ogg}) {
    // MusicLoad takes only modules, so WAV and OGG fail with a format error.
    EXPECT_EQ(mixer.MusicLoad(data->data(), data->size(), 0), 0u);
    EXPECT_EQ(mixer.ErrorGetCode(), kAudioErrorFormat);
  }
  // The OGG that plays as a sample: the music path of the game.
  const Handle sample = mixer.SampleLoad(ogg.data(), ogg.size(), 1, kFlagLoop);
  ASSERT_NE(sample, 0u);
  SampleInfo info;
  ASSERT_TRUE(mixer.SampleGetInfo(sample, info));
  // The 50 ms length comes from the decoded OGG, and the loop flag is kept.
  EXPECT_EQ(info.lengthMs, 50u);
  EXPECT_EQ(info.flags, kFlagLoop);
}

TEST(AudioMixerThreads, GameThreadCallsWhileTheMixerRenders) {
  AudioMixer mixer;
  ASSERT_TRUE(mixer.Init());
  std::atomic<bool> stop{false};
  std::thread audio([&] {
    // 256 stereo frames per Render call.
    std::vector<float> out(2 * 256);
    while (!stop.load()) mixer.Render(out.data(), 256);
  });
  const auto wav = testdata::SineWav(20);
  const auto mod = testdata::Module();
  // Go on until the two threads have surely overlapped for a while.
  for (int i = 0; i < 200 || (mixer.FramesMixed() < 256 * 50 && i < 1000000); ++i) {
    // Alternates looping and non-looping samples with four playbacks each.
    const Handle s = mixer.SampleLoad(wav.data(), wav.size(), 4, i % 2 ? kFlagLoop : 0);
    const Handle ch = mixer.SampleGetChannel(s, false);
    mixer.ChannelPlay(ch, true);
    // Pan runs from -100 upward past 100 as i grows.
    mixer.ChannelSlideAttributes(ch, Frequency::Hz(30000), Volume::FadeOutAndStop(), Pan::Level(i - 100), 5);
    if (i % 10 == 0) {
      const Handle m = mixer.MusicLoad(mod.data(), mod.size(), kFlagLoop);
      mixer.ChannelPlay(m, true);
      // Each module is freed right after it starts playing.
      mixer.MusicFree(m);
    }
    // The sample is freed while its channel may still be in the mix.
    mixer.SampleFree(s);
  }
  stop = true;
  audio.join();
  // The only result checked is that the audio thread mixed frames while the calls ran.
  EXPECT_GT(mixer.FramesMixed(), 0u);
}

}  // namespace
}  // namespace kalio::audio
