/*
 * Tests the sound-effect synthesizer and the music score tools. A recipe becomes samples that are
 * written as a WAV and decoded back, to check length, level, panning and the fade at the end. A
 * score parses into tracks of notes and is then rendered two ways: to Ogg Vorbis, decoded again,
 * and to a module file opened by the module player. Faulty recipes and scores must throw a
 * runtime_error whose message holds the named reason; Peak and ExpectRefused are the shared
 * helpers for these checks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

#include "content/music_score.h"
#include "content/sfx_synth.h"
#include "platform/audio/audio_backend.h"
#include "platform/audio/audio_decoders.h"
#include "platform/audio/audio_synth.h"

namespace kalio::content {
namespace {

// Largest absolute sample in [from, min(to, size)); the default range covers all samples, and a
// start at or past the end gives 0.
float Peak(const std::vector<float>& samples, size_t from = 0, size_t to = SIZE_MAX) {
  float peak = 0;
  for (size_t i = from; i < std::min(to, samples.size()); ++i) peak = std::max(peak, std::abs(samples[i]));
  return peak;
}

// Fails if run returns normally; otherwise the reason must appear in the message. Exceptions other
// than runtime_error are not caught here and propagate.
void ExpectRefused(const std::function<void()>& run, const std::string& reason, const std::string& what) {
  try {
    run();
    ADD_FAILURE() << "accepted: " << what;
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << what << " -> " << e.what();
  }
}

// ---- Sound effects ----

TEST(SfxSynthTest, RecipeBecomesADecodableWavOfItsLengthAndVolume) {
  const char* recipe = R"(
duration = 0.3
volume = 0.5
channels = 2
[layer bell]
freq = 880
partials = 1:1:0.2, 2.76:0.4:0.05
pan = -1
[layer coins]
wave = noise
filter = highpass
cutoff = 5000
decay = 0.01
repeat = 3
interval = 0.07
start = 0.05
pan = 1
)";
  const SfxResult sound = SynthesizeSfx(recipe);
  const auto wav = audio::BuildWav(sound.samples, kSfxRate, sound.channels);
  audio::PcmData pcm;
  ASSERT_TRUE(audio::DecodeWav(wav.data(), wav.size(), pcm));
  EXPECT_EQ(pcm.rate, 44100);
  EXPECT_EQ(pcm.channels, 2);
  // 0.3 s at 44100 Hz is 13230 frames, each holding one sample per channel.
  EXPECT_EQ(pcm.frames, 13230u);
  // The loudest sample lands at the recipe's volume of 0.5.
  EXPECT_NEAR(Peak(pcm.samples), 0.5f, 0.01f);
  // Panned hard: the bell is only on the left; the noise bursts only on the
  // right, and only from their start.
  float left = 0, rightBefore = 0, rightAfter = 0;
  // Samples are interleaved: index 2f is left, 2f+1 right. Right samples from frames before 0.05 ×
  // 44100 = 2205, the coins' start, go to rightBefore and the rest to rightAfter.
  for (size_t f = 0; f < pcm.frames; ++f) {
    left = std::max(left, std::abs(pcm.samples[2 * f]));
    (f < 0.05 * kSfxRate ? rightBefore : rightAfter) =
        std::max(f < 0.05 * kSfxRate ? rightBefore : rightAfter, std::abs(pcm.samples[2 * f + 1]));
  }
  EXPECT_GT(left, 0.1f);
  EXPECT_LT(rightBefore, 0.01f);
  EXPECT_GT(rightAfter, 0.05f);
  // The file ends faded, without a click.
  EXPECT_LT(std::abs(pcm.samples[pcm.samples.size() - 1]), 0.01f);
}

TEST(SfxSynthTest, FaultyRecipesAreRefusedWithTheReason) {
  struct Case {
    const char* recipe;
    const char* reason;
  } cases[] = {
      {"duration = 0.2\n", "[layer]"},
      {"duration = 0\n[layer a]\n", "'duration'"},
      {"channels = 3\n[layer a]\n", "'channels'"},
      {"[layer a]\nwave = pulse\n", "unknown wave"},
      {"[layer a]\nfilter = comb\n", "unknown filter"},
      {"[layer a]\nfreq = -5\n", "above 0"},
      {"[layer a]\npartials = 1:x\n", "partials"},
      {"[layer a]\nrepeat = 1.5\n", "'repeat'"},
      {"[layer a]\ngain = loud\n", "'gain'"},
      {"seed = -1\n[layer a]\n", "'seed'"},
      {"[sparkle a]\n", "unknown section"},
  };
  for (const Case& c : cases) ExpectRefused([&] { SynthesizeSfx(c.recipe); }, c.reason, c.recipe);
}

// ---- Music ----

const char* const kTune = R"(
title = test tune
tempo = 120
steps_per_beat = 4
[track lead]
instrument = pluck
notes = C5/2 E5/2 G5/4 | r/4 C6/4
[track pad]
instrument = pad
notes = C4+E4/8 r/4 G3/4
[track bass]
instrument = bass
notes = C3/4 G2/4 C3/8
[track beat]
instrument = drums
notes = k/4 s/4 k+h/4 s/4
)";

// The lead is 2+2+4+4+4 = 16 steps, as are the other tracks. 16 steps at 4 a beat make 4 beats,
// which is 2 s at tempo 120. E5 and C6 read as 76 and 84, on the same scale that puts C4 at 60.
// The lead's last note starts after 2+2+4 steps and a 4-step rest, at step 12.
TEST(MusicScoreTest, ScoreReadsTracksNotesAndLength) {
  const Score score = ParseScore(kTune);
  ASSERT_EQ(score.tracks.size(), 4u);
  EXPECT_EQ(score.steps, 16);
  EXPECT_DOUBLE_EQ(score.Seconds(), 2.0);
  const ScoreTrack& lead = score.tracks[0];
  ASSERT_EQ(lead.notes.size(), 4u);  // the rest is not a note
  EXPECT_EQ(lead.notes[1].step, 2);
  EXPECT_EQ(lead.notes[1].pitches, std::vector<int>{76});
  EXPECT_EQ(lead.notes[3].step, 12);
  EXPECT_EQ(lead.notes[3].pitches, std::vector<int>{84});
  EXPECT_EQ(score.tracks[1].notes[0].pitches, (std::vector<int>{60, 64}));
  EXPECT_EQ(score.tracks[3].notes[2].drums, (std::vector<Drum>{Drum::Kick, Drum::Hat}));
}

TEST(MusicScoreTest, OggRenderingDecodesToTheSongsLength) {
  const Score score = ParseScore(kTune);
  const auto ogg = EncodeScoreOgg(score);
  audio::PcmData pcm;
  ASSERT_TRUE(audio::DecodeOggVorbis(ogg.data(), ogg.size(), pcm));
  EXPECT_EQ(pcm.rate, 44100);
  EXPECT_EQ(pcm.channels, 2);
  // 2 s at 44100 Hz is 88200 frames, within 64 frames.
  EXPECT_NEAR(static_cast<double>(pcm.frames), 2.0 * 44100, 64);
  EXPECT_NEAR(Peak(pcm.samples), 0.8f, 0.1f);
  // Sound in every half second: the song does not fall silent.
  for (int part = 0; part < 4; ++part)
    EXPECT_GT(Peak(pcm.samples, part * 44100, (part + 1) * 44100), 0.05f) << part;
}

TEST(MusicScoreTest, ModuleOpensInTheModulePlayerAndLastsTheSong) {
  Score score = ParseScore(kTune);
  std::vector<std::string> warnings;
  const auto mod = BuildScoreModule(score, warnings);
  // The chord and the double drum cannot be played by one channel.
  EXPECT_EQ(warnings.size(), 2u);
  auto player = audio::ModulePlayer::Load(mod.data(), mod.size());
  ASSERT_TRUE(player);
  EXPECT_NEAR(player->DurationSeconds(), 2.0, 0.02);
  // The buffer holds 3 s of stereo, more than the song, so the frame count returned shows where
  // the song ends.
  std::vector<float> pcm(size_t(3 * audio::kOutputRate) * 2);
  const size_t frames = player->Render(pcm.data(), pcm.size() / 2);
  EXPECT_NEAR(static_cast<double>(frames), 2.0 * audio::kOutputRate, audio::kOutputRate * 0.02);
  EXPECT_GT(Peak(pcm, 0, frames * 2), 0.05f);
  // Still sounding in the second second, after the first pattern rows.
  EXPECT_GT(Peak(pcm, size_t(1.0 * audio::kOutputRate) * 2, size_t(1.5 * audio::kOutputRate) * 2), 0.01f);

  // Longer than one pattern: the break lands in the second pattern.
  score.steps = 80;
  const auto longer = BuildScoreModule(score, warnings);
  player = audio::ModulePlayer::Load(longer.data(), longer.size());
  ASSERT_TRUE(player);
  EXPECT_NEAR(player->DurationSeconds(), 10.0, 0.05);
}

TEST(MusicScoreTest, FaultyScoresAreRefusedWithTheReason) {
  struct Case {
    const char* score;
    const char* reason;
  } cases[] = {
      {"tempo = 10\n[track a]\nnotes = C4\n", "'tempo'"},
      {"format = wav\n[track a]\nnotes = C4\n", "'format'"},
      {"[track a]\ninstrument = tuba\nnotes = C4\n", "unknown instrument"},
      {"[track a]\nnotes = H4\n", "bad note"},
      {"[track a]\nnotes = C#/2\n", "bad octave"},
      {"[track a]\nnotes = C4/0\n", "bad length"},
      {"[track a]\ninstrument = drums\nnotes = x\n", "drums play"},
      {"[track a]\n", "needs notes"},
      {"tempo = 100\n", "needs notes"},
  };
  // Each score fails while parsing; the cases below parse but are refused when built into a
  // module.
  for (const Case& c : cases) ExpectRefused([&] { ParseScore(c.score); }, c.reason, c.score);

  std::vector<std::string> warnings;
  const std::string five =
      "[track a]\nnotes = C4\n[track b]\nnotes = C4\n[track c]\nnotes = C4\n"
      "[track d]\nnotes = C4\n[track e]\nnotes = C4\n";
  // Five tracks exceed the module's four; C2 to C6 spans four octaves where three are allowed; 5
  // steps a beat is refused for the module.
  ExpectRefused([&] { BuildScoreModule(ParseScore(five), warnings); }, "four tracks", "five tracks");
  ExpectRefused([&] { BuildScoreModule(ParseScore("[track a]\nnotes = C2 C6\n"), warnings); },
                "three octaves", "wide range");
  ExpectRefused(
      [&] { BuildScoreModule(ParseScore("steps_per_beat = 5\n[track a]\nnotes = C4\n"), warnings); },
      "steps_per_beat", "five steps a beat");
}

}  // namespace
}  // namespace kalio::content
