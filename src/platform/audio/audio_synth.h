// Sound files built in memory from scratch: a WAV writer, an OGG Vorbis
// encoder and a minimal ProTracker module. Tests and the mixer benchmark make
// their data with these instead of shipping binary files.
#pragma once

#include <cstdint>
#include <vector>

namespace kalio::audio {

// A RIFF WAVE file of PCM frames (interleaved). bits 16 writes the values as
// they are; bits 8 writes unsigned bytes from the values' high bytes.
std::vector<uint8_t> BuildWav(const std::vector<int16_t>& samples, int rate, int channels, int bits = 16);

// An OGG Vorbis file of the interleaved samples (-1..1) at VBR quality
// -0.1..1; empty when the encoder refuses.
std::vector<uint8_t> EncodeOggVorbis(const std::vector<float>& samples, int rate, int channels,
                                     float quality = 0.4f);

// A 4-channel ProTracker module: one looped square-wave sample, one pattern
// that strikes a note on row 0, sets the speed (ticks per row, 20 ms each at
// the default tempo) and breaks after `rows` rows. It lasts rows * speed * 20
// ms; the song is one pattern long.
std::vector<uint8_t> BuildProTrackerModule(int rows = 16, int speed = 3);

}  // namespace kalio::audio
