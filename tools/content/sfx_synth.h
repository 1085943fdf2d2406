// Sound effects synthesised from a text recipe: layers of tones (partials,
// frequency sweeps, FM), noise and filters with their envelopes, repeated if
// asked, mixed and normalised to the recipe's volume.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kalio::content {

inline constexpr int kSfxRate = 44100;

struct SfxResult {
  int channels = 1;
  std::vector<int16_t> samples;  // interleaved, kSfxRate
};

// Throws std::runtime_error with the reason on a faulty recipe.
SfxResult SynthesizeSfx(const std::string& recipeText);

}  // namespace kalio::content
