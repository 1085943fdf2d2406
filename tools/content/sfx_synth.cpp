/*
 * Renders a sound effect from a recipe. The head gives the duration, volume, channel count and
 * noise seed, and each [layer] section becomes a Layer that ReadLayer checks. RenderStrike strikes
 * each layer one or more times into its own mono buffer, which is then panned into left and right
 * sums. One Noise generator is drawn from by all layers and strikes in order, so the seed and the
 * order of the layers fix every noise sample. The mix is scaled so its peak equals the volume,
 * faded at the end and written as interleaved 16-bit samples.
 */
#include "sfx_synth.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "recipe_file.h"
#include "synth_dsp.h"

namespace kalio::content {

namespace {

enum class Wave { Sine, Triangle, Square, Saw, Noise };

// ratio multiplies the layer's frequency, amp scales this partial, and a decay above 0 fades it by
// exp(-t/decay).
struct Partial {
  double ratio = 1, amp = 1, decay = 0;  // decay: time constant in seconds, 0 = none
};

// Times are in seconds; a length of -1 is replaced by ReadLayer with the time left after start.
// There are repeat strikes, interval seconds apart, and each one multiplies the previous pitch and
// gain by repeatPitch and repeatGain.
struct Layer {
  Wave wave = Wave::Sine;
  double freq = 440, freqEnd = 440;
  std::vector<Partial> partials{Partial{}};
  double fmRatio = 0, fmIndex = 0, fmDecay = 0;
  double start = 0, length = -1;
  double attack = 0.002, decay = 0, release = 0.01;
  double gain = 1, pan = 0;
  bool filtered = false;
  SvFilter::Mode filter = SvFilter::LowPass;
  double cutoff = 1000, cutoffEnd = 1000, q = 0.7;
  int repeat = 1;
  double interval = 0.1, repeatGain = 1, repeatPitch = 1;
};

// Phase is in cycles, not radians, and only its fractional part counts, so 1.25 gives the same
// value as 0.25; Noise falls into the sine case, but RenderStrike never calls Shape for it.
double Shape(Wave wave, double phase) {
  const double p = phase - std::floor(phase);  // in cycles
  switch (wave) {
    case Wave::Triangle:
      // Rises from -1 at p=0 to +1 at p=0.5 and falls back; p=0.25 gives 0.
      return p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
    case Wave::Square:
      return p < 0.5 ? 1 : -1;
    case Wave::Saw:
      return 2 * p - 1;
    default:
      return std::sin(kTwoPi * p);
  }
}

Layer ReadLayer(const RecipeSection& s, double duration) {
  Layer l;
  const std::string wave = s.Text("wave", "sine");
  if (wave == "sine")
    l.wave = Wave::Sine;
  else if (wave == "triangle")
    l.wave = Wave::Triangle;
  else if (wave == "square")
    l.wave = Wave::Square;
  else if (wave == "saw")
    l.wave = Wave::Saw;
  else if (wave == "noise")
    l.wave = Wave::Noise;
  else
    throw std::runtime_error("unknown wave '" + wave + "'");
  l.freq = s.Number("freq", l.freq);
  // freq_end defaults to the parsed freq, so a layer without it holds one pitch.
  l.freqEnd = s.Number("freq_end", l.freq);
  if (l.freq <= 0 || l.freqEnd <= 0) throw std::runtime_error("frequencies must be above 0");
  // A "partials" line replaces the default single partial (ratio 1, amp 1) entirely.
  if (const std::string* partials = s.Find("partials")) {
    l.partials.clear();
    for (const std::string& item : SplitList(*partials, ',')) {
      const auto fields = SplitList(item, ':');
      Partial p;
      // Each comma item is "ratio[:amp[:decay]]": "2:0.5" gives ratio 2, amp 0.5 and no decay.
      if (fields.empty() || fields.size() > 3 || !ParseNumber(fields[0], p.ratio) ||
          (fields.size() > 1 && !ParseNumber(fields[1], p.amp)) ||
          (fields.size() > 2 && !ParseNumber(fields[2], p.decay)) || p.ratio <= 0 || p.decay < 0)
        throw std::runtime_error("partials are \"ratio:amplitude:decay\" items: " + item);
      l.partials.push_back(p);
    }
    if (l.partials.empty()) throw std::runtime_error("'partials' is empty");
  }
  l.fmRatio = s.Number("fm_ratio", l.fmRatio);
  l.fmIndex = s.Number("fm_index", l.fmIndex);
  l.fmDecay = s.Number("fm_decay", l.fmDecay);
  l.start = s.Number("start", l.start);
  // Defaults to the time left, e.g. duration 0.5 and start 0.1 give 0.4; a start at or past the
  // duration makes it non-positive and fails the check below.
  l.length = s.Number("length", duration - l.start);
  l.attack = s.Number("attack", l.attack);
  l.decay = s.Number("decay", l.decay);
  l.release = s.Number("release", l.release);
  l.gain = s.Number("gain", l.gain);
  l.pan = std::clamp(s.Number("pan", l.pan), -1.0, 1.0);
  if (l.start < 0 || l.length <= 0 || l.attack < 0 || l.decay < 0 || l.release < 0)
    throw std::runtime_error("times must not be negative (and the layer must last)");
  const std::string filter = s.Text("filter", "none");
  // Any value but "none" turns filtering on, so an unknown filter name throws below.
  l.filtered = filter != "none";
  if (filter == "lowpass")
    l.filter = SvFilter::LowPass;
  else if (filter == "highpass")
    l.filter = SvFilter::HighPass;
  else if (filter == "bandpass")
    l.filter = SvFilter::BandPass;
  else if (l.filtered)
    throw std::runtime_error("unknown filter '" + filter + "'");
  l.cutoff = s.Number("cutoff", l.cutoff);
  // cutoff_end defaults to cutoff, which keeps the filter fixed unless a sweep is asked for.
  l.cutoffEnd = s.Number("cutoff_end", l.cutoff);
  l.q = s.Number("resonance", l.q);
  if (l.cutoff <= 0 || l.cutoffEnd <= 0 || l.q <= 0)
    throw std::runtime_error("cutoff and resonance must be above 0");
  const double repeat = s.Number("repeat", 1);
  // The trunc comparison rejects fractions such as 2.5.
  if (repeat < 1 || repeat > 64 || repeat != std::trunc(repeat))
    throw std::runtime_error("'repeat' must be a whole number in 1..64");
  l.repeat = static_cast<int>(repeat);
  l.interval = s.Number("interval", l.interval);
  l.repeatGain = s.Number("repeat_gain", l.repeatGain);
  l.repeatPitch = s.Number("repeat_pitch", l.repeatPitch);
  if (l.repeatPitch <= 0) throw std::runtime_error("'repeat_pitch' must be above 0");
  return l;
}

// One strike of a layer into the mono buffer, from sample `at`.
void RenderStrike(const Layer& l, double pitch, double gain, size_t at, std::vector<double>& out,
                  Noise& noise) {
  // A strike lasts length seconds but stops where the buffer ends, so one starting near the end is
  // cut short.
  const size_t n = static_cast<size_t>(l.length * kSfxRate);
  std::vector<double> phases(l.partials.size(), 0.0);
  double fmPhase = 0;
  SvFilter filter;
  for (size_t i = 0; i < n && at + i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kSfxRate;
    const double progress = t / l.length;
    // Exponential sweep, with equal pitch ratios per unit of time: 440 to 110 Hz over 0.4 s gives
    // 220 Hz at 0.2 s; pitch scales the whole sweep for repeats.
    const double freq = pitch * l.freq * std::pow(l.freqEnd / l.freq, progress);
    double v = 0;
    if (l.wave == Wave::Noise) {
      v = noise.Next();
    } else {
      // The modulator shifts each partial's phase by fm radians (fm/2π cycles), and its index
      // fades by exp(-t/fm_decay) when fm_decay is above 0.
      const double fm = l.fmIndex > 0 ? l.fmIndex * (l.fmDecay > 0 ? std::exp(-t / l.fmDecay) : 1.0) *
                                            std::sin(kTwoPi * fmPhase)
                                      : 0.0;
      // The modulator runs at freq times fmRatio, so it follows the sweep.
      fmPhase += freq * l.fmRatio / kSfxRate;
      for (size_t k = 0; k < l.partials.size(); ++k) {
        const Partial& p = l.partials[k];
        const double env = p.decay > 0 ? std::exp(-t / p.decay) : 1.0;
        v += p.amp * env * Shape(l.wave, phases[k] + fm / kTwoPi);
        phases[k] += freq * p.ratio / kSfxRate;
      }
    }
    if (l.filtered) {
      const double cutoff = l.cutoff * std::pow(l.cutoffEnd / l.cutoff, progress);
      // A new filter is made for each strike, so filter state does not carry over between repeats.
      v = filter.Process(v, cutoff, l.q, kSfxRate, l.filter);
    }
    // Linear attack from 0 to 1, then an exponential decay from the end of the attack, then a
    // linear ramp down over the last release seconds; the first sample gets 0 when attack is above
    // 0.
    double env = l.attack > 0 ? std::min(1.0, t / l.attack) : 1.0;
    if (l.decay > 0 && t > l.attack) env *= std::exp(-(t - l.attack) / l.decay);
    const double left = l.length - t;
    // left falls to 0 at t=length, so the ramp ends at silence.
    if (l.release > 0 && left < l.release) env *= left / l.release;
    out[at + i] += v * env * gain;
  }
}

}  // namespace

SfxResult SynthesizeSfx(const std::string& recipeText) {
  const Recipe recipe = ParseRecipe(recipeText);
  const RecipeSection& head = recipe.Head();
  const double duration = head.Number("duration", 0.5);
  if (duration <= 0 || duration > 30) throw std::runtime_error("'duration' must be in (0, 30] seconds");
  const double volume = std::clamp(head.Number("volume", 0.8), 0.0, 1.0);
  const double channels = head.Number("channels", 1);
  if (channels != 1 && channels != 2) throw std::runtime_error("'channels' is 1 or 2");
  const double seed = head.Number("seed", 1);
  // The seed must fit a uint32_t; Noise turns a seed of 0 into 1.
  if (seed < 0 || seed > 4294967295.0 || seed != std::trunc(seed))
    throw std::runtime_error("'seed' must be a whole number in 0..4294967295");
  Noise noise(static_cast<uint32_t>(seed));

  // 0.5 s gives 22050 frames.
  const size_t frames = static_cast<size_t>(std::llround(duration * kSfxRate));
  std::vector<double> left(frames, 0.0), right(frames, 0.0);
  int layers = 0;
  // sections[0] is the head, so every later section must be a layer.
  for (size_t i = 1; i < recipe.sections.size(); ++i) {
    const RecipeSection& s = recipe.sections[i];
    if (s.kind != "layer")
      throw std::runtime_error("line " + std::to_string(s.line) + ": unknown section [" + s.kind + "]");
    Layer l;
    try {
      l = ReadLayer(s, duration);
    } catch (const std::exception& e) {
      // Prefixes the layer's header line to whatever ReadLayer threw.
      throw std::runtime_error("layer at line " + std::to_string(s.line) + ": " + e.what());
    }
    std::vector<double> mono(frames, 0.0);
    double pitch = 1, gain = l.gain;
    for (int r = 0; r < l.repeat; ++r) {
      const double start = l.start + r * l.interval;
      // Strikes that start at or after the duration are skipped, but pitch and gain still advance
      // for the next one.
      if (start < duration) RenderStrike(l, pitch, gain, static_cast<size_t>(start * kSfxRate), mono, noise);
      pitch *= l.repeatPitch;
      gain *= l.repeatGain;
    }
    // Equal-power pan; a mono file takes the sum as it is.
    const double angle = (l.pan + 1) * std::numbers::pi / 4;
    // pan -1 gives angle 0, which is left only; pan 0 gives π/4, and cos·√2 = sin·√2 = 1, so a
    // centred layer keeps its full level in both channels.
    const double gl = channels == 2 ? std::cos(angle) * std::sqrt(2.0) : 1.0;
    const double gr = channels == 2 ? std::sin(angle) * std::sqrt(2.0) : 1.0;
    for (size_t f = 0; f < frames; ++f) {
      left[f] += mono[f] * gl;
      right[f] += mono[f] * gr;
    }
    ++layers;
  }
  if (layers == 0) throw std::runtime_error("a recipe needs at least one [layer]");

  // Normalised to the volume as peak; the last 3 ms fade so no click ends it.
  double peak = 0;
  for (size_t f = 0; f < frames; ++f) peak = std::max({peak, std::abs(left[f]), std::abs(right[f])});
  // A silent mix with peak 0 gets scale 0 instead of a division by zero.
  const double scale = peak > 0 ? volume / peak : 0.0;
  // 44100·3/1000 is 132 in integer arithmetic; a sound shorter than that fades over its whole
  // length.
  const size_t fade = std::min<size_t>(frames, kSfxRate * 3 / 1000);
  SfxResult result;
  result.channels = static_cast<int>(channels);
  result.samples.reserve(frames * result.channels);
  for (size_t f = 0; f < frames; ++f) {
    const double tail =
        f + fade >= frames ? static_cast<double>(frames - f) / static_cast<double>(fade + 1) : 1.0;
    for (int c = 0; c < result.channels; ++c) {
      const double v = (c == 0 ? left[f] : right[f]) * scale * tail;
      // Clamping keeps rounding overshoot in range, and the scale by 32767 maps +1 and -1
      // symmetrically.
      result.samples.push_back(static_cast<int16_t>(std::lrint(std::clamp(v, -1.0, 1.0) * 32767)));
    }
  }
  return result;
}

}  // namespace kalio::content
