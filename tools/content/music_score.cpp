/*
 * Turns a text score into music, either as rendered stereo audio for Ogg Vorbis or as a
 * four-channel tracker module. ParseScore reads the recipe's head and its [track] sections into
 * notes placed on a grid of steps. RenderScore synthesises each note with RenderVoice, then pans
 * and mixes the voices into a looping stereo buffer scaled to the score's volume. BuildScoreModule
 * instead renders one 8-bit sample per pitched track or per drum, sets the notes as pattern cells
 * with periods from the 36-entry table, and writes the header, patterns and sample data. The
 * module writer depends on the limits ParseScore enforces on tempo, steps and steps per beat.
 */
#include "music_score.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "platform/audio/audio_synth.h"
#include "recipe_file.h"
#include "synth_dsp.h"

namespace kalio::content {

namespace {

// ---- Parsing ----

int ParsePitch(const std::string& token) {
  // Semitone offsets from C for the letters A to G, indexed by the letter minus 'A'.
  static const int kSemitones[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (token.size() < 2 || token[0] < 'A' || token[0] > 'G')
    throw std::runtime_error("bad note '" + token + "'");
  int semitone = kSemitones[token[0] - 'A'];
  size_t i = 1;
  // An optional sharp or flat shifts the pitch by one semitone; "Cb4" gives -1 here, which the
  // octave term below absorbs.
  if (token[i] == '#') {
    ++semitone;
    ++i;
  } else if (token[i] == 'b') {
    --semitone;
    ++i;
  }
  double octave = 0;
  if (i >= token.size() || !ParseNumber(token.substr(i), octave) || octave != std::trunc(octave) ||
      octave < 0 || octave > 8)
    throw std::runtime_error("bad octave in note '" + token + "'");
  // C4 is 12*(4+1)+0 = 60 and A4 is 12*5+9 = 69; octaves 0..8 with accidentals keep results
  // between 11 and 120.
  return 12 * (static_cast<int>(octave) + 1) + semitone;
}

// Rejects unknown names and lists the accepted ones in the error.
Instrument ParseInstrument(const std::string& name) {
  if (name == "epiano") return Instrument::EPiano;
  if (name == "piano") return Instrument::Piano;
  if (name == "pad") return Instrument::Pad;
  if (name == "pluck") return Instrument::Pluck;
  if (name == "bass") return Instrument::Bass;
  if (name == "drums") return Instrument::Drums;
  throw std::runtime_error("unknown instrument '" + name + "' (epiano, piano, pad, pluck, bass, drums)");
}

// "C4/2", "C4+E4+G4/8", "r/4", drums "k+h/2"; the length defaults to one step.
int ParseNoteToken(const std::string& token, Instrument instrument, int step, ScoreNote& note) {
  const size_t slash = token.find('/');
  int length = 1;
  if (slash != std::string::npos) {
    double l = 0;
    // Lengths are whole steps from 1 to 4096, so "C4/2.5" and "C4/0" throw.
    if (!ParseNumber(token.substr(slash + 1), l) || l < 1 || l != std::trunc(l) || l > 4096)
      throw std::runtime_error("bad length in '" + token + "'");
    length = static_cast<int>(l);
  }
  const std::string head = token.substr(0, slash);
  note = ScoreNote();
  note.step = step;
  note.length = length;
  // A rest returns its length with no pitch or drum, so the caller advances the step but stores
  // nothing.
  if (head == "r") return length;
  // Each '+' part becomes one pitch, so "C4+E4+G4/8" yields 60, 64 and 67 lasting 8 steps; on a
  // drum track the parts name drums instead.
  for (const std::string& part : SplitList(head, '+')) {
    if (instrument == Instrument::Drums) {
      if (part == "k")
        note.drums.push_back(Drum::Kick);
      else if (part == "s")
        note.drums.push_back(Drum::Snare);
      else if (part == "h")
        note.drums.push_back(Drum::Hat);
      else
        throw std::runtime_error("drums play k, s and h, not '" + part + "'");
    } else {
      note.pitches.push_back(ParsePitch(part));
    }
  }
  if (note.pitches.empty() && note.drums.empty()) throw std::runtime_error("empty note '" + token + "'");
  return length;
}

// ---- Voices ----

double Level(Instrument instrument, Drum drum) {
  // Mixing gain per voice. Drums fall to the default case, where kick, snare and hat differ;
  // pitched instruments ignore the drum argument.
  switch (instrument) {
    case Instrument::EPiano:
    case Instrument::Piano:
      return 0.7;
    case Instrument::Pad:
      return 0.35;
    case Instrument::Pluck:
      return 0.6;
    case Instrument::Bass:
      return 0.8;
    default:
      return drum == Drum::Kick ? 0.9 : drum == Drum::Snare ? 0.6 : 0.3;
  }
}

// Seconds of linear fade after the hold. Drums get none because RenderVoice gives them fixed
// lengths.
double ReleaseSeconds(Instrument instrument) {
  switch (instrument) {
    case Instrument::EPiano:
      return 0.25;
    case Instrument::Piano:
      return 0.2;
    case Instrument::Pad:
      return 0.8;
    case Instrument::Pluck:
      return 0.05;
    case Instrument::Bass:
      return 0.08;
    default:
      return 0;
  }
}

// One cycle of the sustained voices' steady tone (phase in cycles), limited
// to harmonics below the Nyquist frequency.
double SteadyTone(Instrument instrument, double phase, double freq, double rate) {
  double v = 0;
  if (instrument == Instrument::Pad) {
    // The pad sums up to six harmonics at 1/n amplitude and stops before any harmonic reaches 45%
    // of the rate.
    for (int n = 1; n <= 6 && n * freq < rate * 0.45; ++n) v += std::sin(kTwoPi * n * phase) / n;
    return v * 0.6;
  }
  // Other voices use the fundamental plus weaker 2nd and 3rd harmonics, each dropped when it would
  // pass 45% of the rate.
  v = std::sin(kTwoPi * phase) + (2 * freq < rate * 0.45 ? 0.4 * std::sin(kTwoPi * 2 * phase) : 0) +
      (3 * freq < rate * 0.45 ? 0.15 * std::sin(kTwoPi * 3 * phase) : 0);
  // tanh soft-clips the sum, and dividing by tanh(1.4) maps an input of 1 back to 1.
  return std::tanh(1.4 * v) / std::tanh(1.4);
}

// A note held for `hold` seconds and its release; drums ignore the hold.
std::vector<double> RenderVoice(Instrument instrument, Drum drum, double freq, double hold, double rate,
                                uint32_t seed) {
  // A pitched note lasts its hold plus its release, so a 0.5 s e-piano note renders 0.75 s. Drums
  // last a fixed 0.45, 0.3 or 0.1 s whatever the hold.
  double seconds = hold + ReleaseSeconds(instrument);
  if (instrument == Instrument::Drums) seconds = drum == Drum::Kick ? 0.45 : drum == Drum::Snare ? 0.3 : 0.1;
  // The count truncates, so a duration shorter than one frame gives an empty voice.
  const size_t n = static_cast<size_t>(seconds * rate);
  std::vector<double> out(n, 0.0);
  // Only the snare and hat draw noise, so the seed affects drums alone.
  Noise noise(seed);
  SvFilter filter, filter2;
  double phase = 0, phase2 = 0, phase3 = 0;
  const double release = ReleaseSeconds(instrument);
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / rate;
    double v = 0;
    switch (instrument) {
      case Instrument::EPiano: {
        // The FM index starts at 1.22 and decays toward 0.12, giving a bright attack that mellows.
        const double index = 1.1 * std::exp(-t / 0.5) + 0.12;
        v = std::sin(kTwoPi * phase + index * std::sin(kTwoPi * phase)) * std::exp(-t / 1.4);
        // A short 4th-harmonic click that fades within about 0.08 s.
        if (4 * freq < rate * 0.45) v += 0.2 * std::sin(kTwoPi * 4 * phase) * std::exp(-t / 0.08);
        // A 4 ms linear ramp keeps the onset from clicking.
        v *= std::min(1.0, t / 0.004);
        break;
      }
      case Instrument::Piano:
      case Instrument::Pluck: {
        const bool piano = instrument == Instrument::Piano;
        for (int k = 1; k <= (piano ? 8 : 10); ++k) {
          // Piano partials are stretched sharp with the square of their number; k=8 gives
          // sqrt(1.0192), about 1% sharp.
          const double stretch = piano ? std::sqrt(1 + 0.0003 * k * k) : 1.0;
          // Breaking here is enough because each later partial is higher still.
          if (k * freq * stretch >= rate * 0.45) break;
          // Higher partials die faster: for the piano, k=1 has tau 2 s and k=4 has about 0.66 s.
          const double tau = piano ? 2.0 / std::pow(k, 0.8) : 0.6 / std::pow(k, 0.9);
          v += std::sin(kTwoPi * k * stretch * phase) * std::exp(-t / tau) / std::pow(k, piano ? 1.4 : 1.0);
        }
        v *= std::min(1.0, t / 0.002);
        break;
      }
      case Instrument::Pad: {
        // Three slightly detuned voices breathe against each other.
        v = (SteadyTone(instrument, phase, freq, rate) + SteadyTone(instrument, phase2, freq, rate) +
             SteadyTone(instrument, phase3, freq, rate)) /
            3;
        // The pad fades in over 0.4 s.
        v *= std::min(1.0, t / 0.4);
        break;
      }
      case Instrument::Bass:
        // The bass decays with a 2 s time constant after a 5 ms attack.
        v = SteadyTone(instrument, phase, freq, rate) * std::exp(-t / 2.0) * std::min(1.0, t / 0.005);
        break;
      case Instrument::Drums:
        if (drum == Drum::Kick) {
          // The kick's pitch falls from 155 Hz toward 45 Hz with a 40 ms time constant. The kick
          // advances its own phase at this sweeping frequency, which is why the shared phase
          // update below skips drums.
          const double f = 45 + 110 * std::exp(-t / 0.04);
          v = std::sin(kTwoPi * phase) * std::exp(-t / 0.25);
          phase += f / rate;
        } else if (drum == Drum::Snare) {
          // The snare mixes noise high-passed at 1800 Hz with a 190 Hz tone that dies faster.
          v = filter.Process(noise.Next(), 1800, 0.7, rate, SvFilter::HighPass) * std::exp(-t / 0.09) * 0.8 +
              std::sin(kTwoPi * 190 * t) * std::exp(-t / 0.06) * 0.5;
        } else {
          // The hat runs noise through two 7000 Hz high-pass stages in series (filter, then
          // filter2) for a steeper cut.
          v = filter2.Process(filter.Process(noise.Next(), 7000, 0.7, rate, SvFilter::HighPass), 7000, 0.7,
                              rate, SvFilter::HighPass) *
              std::exp(-t / 0.03);
        }
        break;
    }
    if (instrument != Instrument::Drums) {
      phase += freq / rate;
      // The second and third phases, used only by the pad, run 0.3% sharp and 0.3% flat.
      phase2 += freq * 1.003 / rate;
      phase3 += freq * 0.997 / rate;
      // After the hold the level falls linearly over the release: with a 0.5 s hold and a 0.25 s
      // release it is half at 0.625 s and silent at 0.75 s.
      if (t > hold && release > 0) v *= std::max(0.0, 1 - (t - hold) / release);
    }
    out[i] = v;
  }
  return out;
}

// ---- Module ----

constexpr double kPalClock = 7093789.2;
// Module note periods, falling as pitch rises, with 36 entries forming three octaves of twelve.
// Index 24 is the drums' C-3, and index 12 is the reference the pitched samples are tuned to.
constexpr int kPeriods[36] = {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
                              428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
                              214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};

// One module sample. Its loop is kept in bytes, and the header stores it halved as words.
struct ModSample {
  std::string name;
  std::vector<int8_t> data;
  int volume = 64;
  size_t loopStart = 0, loopLength = 0;  // bytes; length 0 = no loop
};

// Scales to the peak so the loudest point becomes ±127; all-zero input stays zero. The length is
// padded to even because module sample lengths count 16-bit words.
std::vector<int8_t> ToEightBit(const std::vector<double>& v) {
  double peak = 0;
  for (double x : v) peak = std::max(peak, std::abs(x));
  std::vector<int8_t> out(v.size() + (v.size() & 1), 0);
  for (size_t i = 0; i < v.size(); ++i)
    out[i] = static_cast<int8_t>(std::lrint(peak > 0 ? v[i] / peak * 127 : 0));
  return out;
}

// Writes the low 16 bits high byte first, as the module header stores them.
void PutBigEndian16(uint8_t* at, size_t v) {
  at[0] = static_cast<uint8_t>(v >> 8);
  at[1] = static_cast<uint8_t>(v);
}

}  // namespace

Score ParseScore(const std::string& text) {
  const Recipe recipe = ParseRecipe(text);
  // The first section is the head, and its fields fall back to the Score defaults when absent.
  const RecipeSection& head = recipe.Head();
  Score score;
  score.title = head.Text("title");
  score.format = head.Text("format", score.format);
  if (score.format != "ogg" && score.format != "mod") throw std::runtime_error("'format' is ogg or mod");
  score.tempo = head.Number("tempo", score.tempo);
  // Tempo is limited to 32..255 because the module's speed effect reads 32 and above as a tempo
  // and its parameter is one byte.
  if (score.tempo < 32 || score.tempo > 255) throw std::runtime_error("'tempo' must be in 32..255");
  const double spb = head.Number("steps_per_beat", score.stepsPerBeat);
  if (spb < 1 || spb > 24 || spb != std::trunc(spb))
    throw std::runtime_error("'steps_per_beat' must be in 1..24");
  score.stepsPerBeat = static_cast<int>(spb);
  // The mix is scaled to this peak, so out-of-range values are clamped rather than rejected; the
  // 0.05 floor keeps it audible.
  score.volume = std::clamp(head.Number("volume", score.volume), 0.05, 1.0);
  int longest = 0;
  // Every section after the head must be a [track], taken in file order, which is also its module
  // channel.
  for (size_t i = 1; i < recipe.sections.size(); ++i) {
    const RecipeSection& s = recipe.sections[i];
    const std::string where = "line " + std::to_string(s.line) + ": ";
    if (s.kind != "track") throw std::runtime_error(where + "unknown section [" + s.kind + "]");
    ScoreTrack track;
    try {
      track.name = s.name;
      track.instrument = ParseInstrument(s.Text("instrument", "epiano"));
      track.volume = std::clamp(s.Number("volume", track.volume), 0.0, 1.0);
      track.pan = std::clamp(s.Number("pan", track.pan), -1.0, 1.0);
      int step = 0;
      // All "notes" lines of a track read as one stream, so steps continue from line to line.
      for (const std::string& line : s.All("notes"))
        for (const std::string& token : SplitList(line, ' ')) {
          // Bar lines "|" only aid reading and take no time.
          if (token == "|") continue;
          ScoreNote note;
          // Rests advance the step too, so "C4/2 r/2 E4" puts E4 at step 4.
          step += ParseNoteToken(token, track.instrument, step, note);
          if (!note.pitches.empty() || !note.drums.empty()) track.notes.push_back(std::move(note));
        }
      longest = std::max(longest, step);
    } catch (const std::exception& e) {
      throw std::runtime_error(where + "track '" + s.name + "': " + e.what());
    }
    score.tracks.push_back(std::move(track));
  }
  // With no notes and no 'length', steps is 0 and this throws before the empty-track check.
  const double steps = head.Number("length", longest);
  // 4096 steps is 64 patterns of 64 rows, the most the module writer can hold.
  if (steps < 1 || steps != std::trunc(steps) || steps > 64 * 64)
    throw std::runtime_error("the song needs notes (or 'length' in steps, at most 4096)");
  score.steps = static_cast<int>(steps);
  if (score.tracks.empty()) throw std::runtime_error("a score needs at least one [track]");
  return score;
}

std::vector<float> RenderScore(const Score& score, int rate) {
  // The buffer is exactly the song's length so it can loop; tails never extend past it.
  const size_t frames = static_cast<size_t>(std::llround(score.Seconds() * rate));
  std::vector<double> left(frames, 0.0), right(frames, 0.0);
  uint32_t seed = 1;
  for (const ScoreTrack& track : score.tracks) {
    // Constant-power pan: pans -1, 0 and 1 give angles 0, π/4 and π/2. The √2 makes the centre
    // gain 1 per side and a hard-left pan √2 left and 0 right.
    const double angle = (track.pan + 1) * std::numbers::pi / 4;
    const double gl = std::cos(angle) * std::sqrt(2.0), gr = std::sin(angle) * std::sqrt(2.0);
    for (const ScoreNote& note : track.notes) {
      // Notes at or past the song's end are dropped here, as in the module writer.
      if (note.step >= score.steps) continue;
      const size_t at = static_cast<size_t>(std::llround(note.step * score.StepSeconds() * rate));
      const double hold = note.length * score.StepSeconds();
      auto add = [&](const std::vector<double>& voice, double gain) {
        for (size_t i = 0; i < voice.size(); ++i) {
          const size_t f = (at + i) % frames;  // the loop brings the tail round
          left[f] += voice[i] * gain * gl;
          right[f] += voice[i] * gain * gr;
        }
      };
      // Each voice gets its own seed, so repeated drum hits differ.
      for (int pitch : note.pitches)
        add(RenderVoice(track.instrument, Drum::Kick, MidiFrequency(pitch), hold, rate, seed++),
            track.volume * Level(track.instrument, Drum::Kick));
      // A drum note can strike several drums at once, and each is mixed as its own voice.
      for (Drum drum : note.drums)
        add(RenderVoice(Instrument::Drums, drum, 0, hold, rate, seed++),
            track.volume * Level(Instrument::Drums, drum));
    }
  }
  // The loudest sample of either channel becomes score.volume; a silent mix stays silent instead
  // of dividing by zero.
  double peak = 0;
  for (size_t f = 0; f < frames; ++f) peak = std::max({peak, std::abs(left[f]), std::abs(right[f])});
  const double scale = peak > 0 ? score.volume / peak : 0.0;
  // Frames are interleaved left then right.
  std::vector<float> out(frames * 2);
  for (size_t f = 0; f < frames; ++f) {
    out[2 * f] = static_cast<float>(left[f] * scale);
    out[2 * f + 1] = static_cast<float>(right[f] * scale);
  }
  return out;
}

std::vector<uint8_t> EncodeScoreOgg(const Score& score) {
  // Renders at 44100 Hz and passes the interleaved two-channel samples to the Ogg Vorbis encoder.
  return audio::EncodeOggVorbis(RenderScore(score, 44100), 44100, 2, 0.4f);
}

std::vector<uint8_t> BuildScoreModule(const Score& score, std::vector<std::string>& warnings) {
  // One track for each of the module's four channels.
  if (score.tracks.size() > 4) throw std::runtime_error("a module has four tracks at most");
  // Rows last whole ticks only when steps_per_beat divides 24; 4 steps per beat gives a speed of
  // 6.
  if (24 % score.stepsPerBeat != 0)
    throw std::runtime_error("a module needs steps_per_beat dividing 24 (1, 2, 3, 4, 6, 8, 12 or 24)");
  const int speed = 24 / score.stepsPerBeat;  // ticks per row; a beat is 24 ticks
  // Rounds up, so 100 steps need 2 patterns.
  const int patterns = (score.steps + 63) / 64;
  if (patterns > 64) throw std::runtime_error("a module song is 64 patterns long at most");

  std::vector<ModSample> samples;
  struct Cell {
    int sample = 0, period = 0, effect = 0, param = 0;
  };
  // Cells go by absolute row (pattern*64 + row), then by channel, the order the file stores
  // patterns in, so the vector is written out directly.
  std::vector<Cell> cells(size_t(patterns) * 64 * 4);
  auto cell = [&](int row, int channel) -> Cell& { return cells[(size_t(row) * 4) + channel]; };

  for (size_t ch = 0; ch < score.tracks.size(); ++ch) {
    const ScoreTrack& track = score.tracks[ch];
    if (track.instrument == Instrument::Drums) {
      // One sample per drum the track plays, struck at C-3 (period 214).
      int drumSample[3] = {0, 0, 0};
      for (const ScoreNote& note : track.notes) {
        if (note.step >= score.steps) continue;
        if (note.drums.size() > 1)
          warnings.push_back("track '" + track.name + "': a module channel plays one drum at a time");
        const Drum drum = note.drums.front();
        int& index = drumSample[static_cast<int>(drum)];
        if (index == 0) {
          // The rate a sample plays at under period kPeriods[24], so the drum sounds at its
          // rendered speed. Seed 7 gives the same noise on every build.
          const double rate = kPalClock / (2.0 * kPeriods[24]);
          ModSample s;
          s.name = track.name + (drum == Drum::Kick ? " kick" : drum == Drum::Snare ? " snare" : " hat");
          s.data = ToEightBit(RenderVoice(Instrument::Drums, drum, 0, 0, rate, 7));
          // Module volume 0..64 from the track volume times the drum level, capped at full.
          s.volume =
              static_cast<int>(std::lrint(64 * std::min(1.0, track.volume * Level(Instrument::Drums, drum))));
          samples.push_back(std::move(s));
          index = static_cast<int>(samples.size());
        }
        cell(note.step, int(ch)) = Cell{index, kPeriods[24], 0, 0};
      }
      continue;
    }
    // The track's notes must fit the three octaves of the period table; they
    // sit as high in it as they can, which gives the sample the most
    // points per cycle.
    int low = 999, high = -1;
    // Only each note's first pitch counts, because that is the only one the channel plays.
    for (const ScoreNote& note : track.notes) {
      if (note.step >= score.steps) continue;
      low = std::min(low, note.pitches.front());
      high = std::max(high, note.pitches.front());
    }
    // A track with no notes inside the song gets no sample, and its channel stays empty.
    if (high < 0) continue;
    if (high - low > 35) throw std::runtime_error("track '" + track.name + "' spans more than three octaves");
    // The highest note lands on index 35, the top of the table: notes 48..72 give base 37, so note
    // 60 uses kPeriods[23].
    const int base = high - 35;
    // The sample holds base+12 at the rate that period kPeriods[12] plays, so kPeriods[p - base]
    // sounds pitch p.
    const double rate = kPalClock / (2.0 * kPeriods[12]);
    const double freq = MidiFrequency(base + 12);
    ModSample s;
    s.name = track.name;
    s.volume =
        static_cast<int>(std::lrint(64 * std::min(1.0, track.volume * Level(track.instrument, Drum::Kick))));
    const bool sustained = track.instrument == Instrument::Pad || track.instrument == Instrument::Bass;
    if (sustained) {
      // A short fade-in, then a loop of whole cycles: k cycles in as near a
      // whole number of points as k up to 32 allows.
      const double cycle = rate / freq;
      int bestK = 1;
      double bestError = 1;
      for (int k = 1; k <= 32 && k * cycle < 8000; ++k) {
        // Relative error of rounding k cycles to whole points. A 100.3-point cycle gives 0.003 at
        // k=1 and 0 at k=10 (1003 points), so the loop holds 10 cycles; strict < keeps the
        // smallest k among ties.
        const double error = std::abs(k * cycle - std::round(k * cycle)) / (k * cycle);
        if (error < bestError) bestError = error, bestK = k;
      }
      // Rounded to whole points, then to an even count, since the header stores loops in words.
      const size_t loop = static_cast<size_t>(std::lround(bestK * cycle)) & ~size_t(1);
      // The pad fades in over 0.3 s and the bass over 0.01 s; the count is even so the loop starts
      // on a word boundary.
      const size_t attack =
          static_cast<size_t>(rate * (track.instrument == Instrument::Pad ? 0.3 : 0.01)) & ~size_t(1);
      std::vector<double> v(attack + loop);
      for (size_t i = 0; i < v.size(); ++i) {
        // Phase is 0 where the loop starts and bestK where it ends, so the loop joins seamlessly;
        // the attack uses negative phase of the same periodic wave.
        const double phase =
            bestK * (static_cast<double>(i) - static_cast<double>(attack)) / static_cast<double>(loop);
        // Linear fade-in over the attack; the max avoids dividing by zero when attack is 0.
        v[i] = SteadyTone(track.instrument, phase, freq, rate) *
               std::min(1.0, static_cast<double>(i) / std::max<size_t>(attack, 1));
      }
      s.data = ToEightBit(v);
      s.loopStart = attack;
      s.loopLength = loop;
    } else {
      // One-shots render a note held 1.2 s plus its release; pitched voices draw no noise, so the
      // seed does not matter.
      s.data = ToEightBit(RenderVoice(track.instrument, Drum::Kick, freq, 1.2, rate, 3));
    }
    samples.push_back(std::move(s));
    // Sample numbers are 1-based, matching the header's slot order.
    const int index = static_cast<int>(samples.size());
    for (size_t n = 0; n < track.notes.size(); ++n) {
      const ScoreNote& note = track.notes[n];
      if (note.step >= score.steps) continue;
      if (note.pitches.size() > 1)
        warnings.push_back("track '" + track.name + "': a module channel plays one note at a time");
      // Only the first pitch plays, with its period taken relative to base.
      cell(note.step, int(ch)) = Cell{index, kPeriods[note.pitches.front() - base], 0, 0};
      // A looped sample sounds until told to stop: volume 0 where the note
      // ends, unless the next note starts there.
      const int end = note.step + note.length;
      const bool next = n + 1 < track.notes.size() && track.notes[n + 1].step == end;
      // Effect 0xC with parameter 0 sets the volume to 0. Only the very next note is checked, and
      // a note ending at or past the song's end gets no stop.
      if (sustained && end < score.steps && !next) cell(end, int(ch)) = Cell{0, 0, 0xC, 0};
    }
    // Checked after each track; the header has 31 sample slots.
    if (samples.size() > 31) throw std::runtime_error("a module holds 31 samples at most");
  }

  // Speed and tempo on the first row, and a break after the last row so the
  // song is exactly as long as the score.
  auto putEffect = [&](int row, int effect, int param) {
    // Places the effect on the first channel of the row that has none, and returns false when all
    // four are taken.
    for (int ch = 0; ch < 4; ++ch) {
      Cell& c = cell(row, ch);
      if (c.effect == 0) {
        c.effect = effect;
        c.param = param;
        return true;
      }
    }
    return false;
  };
  // Effect F below 32 sets ticks per row, and 32 or more sets the tempo; speed is at most 24 and
  // tempo at least 32, so both use the same command.
  putEffect(0, 0xF, speed);
  putEffect(0, 0xF, static_cast<int>(std::lrint(score.tempo)));
  // Pattern break D00 on the last used row ends the pattern there, so the unused rows do not play.
  // A song of 100 steps puts it on row 35 of pattern 1.
  if (score.steps % 64 != 0 && !putEffect(score.steps - 1, 0xD, 0))
    warnings.push_back(
        "no free channel for the pattern break on the last row: the song plays to its pattern's end");

  size_t sampleBytes = 0;
  for (const ModSample& s : samples) {
    // 131070 bytes is 65535 words, the most a 16-bit word count holds.
    if (s.data.size() > 131070) throw std::runtime_error("sample '" + s.name + "' is too long for a module");
    sampleBytes += s.data.size();
  }
  // A 1084-byte header; each pattern is 64 rows × 4 channels × 4 bytes = 1024.
  constexpr size_t kHeader = 1084, kPattern = 1024;
  std::vector<uint8_t> mod(kHeader + kPattern * patterns + sampleBytes, 0);
  // The title is cut to 20 bytes and zero-padded by the vector's zeros.
  std::memcpy(mod.data(), score.title.data(), std::min<size_t>(score.title.size(), 20));
  for (int i = 0; i < 31; ++i) {
    // Each 30-byte sample header follows the 20-byte title.
    uint8_t* h = mod.data() + 20 + 30 * i;
    if (i >= static_cast<int>(samples.size())) {
      // Empty slots still get a loop length of one word, meaning no loop.
      PutBigEndian16(h + 28, 1);
      continue;
    }
    const ModSample& s = samples[i];
    std::memcpy(h, s.name.data(), std::min<size_t>(s.name.size(), 22));
    // Lengths are stored in words. The finetune byte at offset 24 stays 0.
    PutBigEndian16(h + 22, s.data.size() / 2);
    h[25] = static_cast<uint8_t>(std::clamp(s.volume, 0, 64));
    PutBigEndian16(h + 26, s.loopLength ? s.loopStart / 2 : 0);
    PutBigEndian16(h + 28, s.loopLength ? s.loopLength / 2 : 1);
  }
  // Song length in patterns, then the restart byte, then an order list that plays the patterns in
  // sequence.
  mod[950] = static_cast<uint8_t>(patterns);
  mod[951] = 127;
  for (int p = 0; p < patterns; ++p) mod[952 + p] = static_cast<uint8_t>(p);
  // "M.K." marks a 31-sample, four-channel module.
  std::memcpy(mod.data() + 1080, "M.K.", 4);
  for (size_t i = 0; i < cells.size(); ++i) {
    const Cell& c = cells[i];
    uint8_t* at = mod.data() + kHeader + i * 4;
    // Each cell packs the sample number split into high and low nibbles, a 12-bit period, a 4-bit
    // effect and an 8-bit parameter.
    at[0] = static_cast<uint8_t>((c.sample & 0xF0) | ((c.period >> 8) & 0x0F));
    at[1] = static_cast<uint8_t>(c.period & 0xFF);
    at[2] = static_cast<uint8_t>(((c.sample & 0x0F) << 4) | (c.effect & 0x0F));
    at[3] = static_cast<uint8_t>(c.param);
  }
  // Sample data follow the patterns in header order.
  uint8_t* data = mod.data() + kHeader + kPattern * patterns;
  for (const ModSample& s : samples) {
    std::memcpy(data, s.data.data(), s.data.size());
    // A one-shot sample's first word is silence: the player repeats it.
    if (!s.loopLength && s.data.size() >= 2) data[0] = data[1] = 0;
    data += s.data.size();
  }
  return mod;
}

}  // namespace kalio::content
