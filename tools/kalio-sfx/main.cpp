// kalio-sfx: synthesises a sound effect from its ".sfx" recipe into a
// 16-bit 44100 Hz WAV file.
#include <cstdio>
#include <string>

#include "content/recipe_file.h"
#include "content/sfx_synth.h"
#include "platform/audio/audio_synth.h"

int main(int argc, char** argv) {
  // Exactly two arguments are required, otherwise the usage text is printed with exit code 2.
  if (argc != 3) {
    std::fputs("usage: kalio-sfx RECIPE.sfx OUT.wav\n", stderr);
    return 2;
  }
  std::string text;
  if (!kalio::content::ReadFileBytes(argv[1], text)) {
    std::fprintf(stderr, "kalio-sfx: can not read %s\n", argv[1]);
    return 1;
  }
  try {
    const kalio::content::SfxResult sound = kalio::content::SynthesizeSfx(text);
    // The WAV takes its channel count from the synthesis result and its rate from kSfxRate.
    const auto wav = kalio::audio::BuildWav(sound.samples, kalio::content::kSfxRate, sound.channels);
    if (!kalio::content::WriteFileBytes(argv[2], wav.data(), wav.size())) {
      std::fprintf(stderr, "kalio-sfx: can not write %s\n", argv[2]);
      return 1;
    }
  } catch (const std::exception& e) {
    // Recipe errors thrown during synthesis are reported with the recipe's name and exit code 1.
    std::fprintf(stderr, "kalio-sfx: %s: %s\n", argv[1], e.what());
    return 1;
  }
  return 0;
}
