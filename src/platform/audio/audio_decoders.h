// Turning sound file bytes into something the mixer can play: whole samples
// decoded to float PCM up front (WAV through SDL, OGG Vorbis through
// libvorbisfile), tracker modules rendered on demand through libopenmpt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct openmpt_module;

namespace kalio::audio {

enum class AudioFormat { Unknown, Wav, OggVorbis, Module };

// Decides from the leading bytes alone; nothing is decoded.
AudioFormat SniffAudioFormat(const void* data, size_t length);

// Interleaved float PCM at its own rate, one or two channels.
struct PcmData {
  int rate = 0;
  int channels = 0;
  size_t frames = 0;
  std::vector<float> samples;  // frames * channels
};

// False on data that is not of that format or does not decode.
bool DecodeWav(const void* data, size_t length, PcmData& out);
bool DecodeOggVorbis(const void* data, size_t length, PcmData& out);

// One loaded tracker module, rendering stereo float at kOutputRate.
class ModulePlayer {
 public:
  // Null when the data is not a module libopenmpt can open.
  static std::unique_ptr<ModulePlayer> Load(const void* data, size_t length);
  ~ModulePlayer();
  ModulePlayer(const ModulePlayer&) = delete;
  ModulePlayer& operator=(const ModulePlayer&) = delete;

  // Looping repeats the whole song for ever.
  void SetLoop(bool loop);
  void Rewind();
  // Fills up to frames stereo frames; fewer means the song ended.
  size_t Render(float* stereo, size_t frames);
  // The song has played its last frame (never while looping), known without
  // waiting for a short read.
  bool AtEnd() const;
  double DurationSeconds() const;

 private:
  explicit ModulePlayer(openmpt_module* module) : module_(module) {}
  openmpt_module* module_;
  bool loop_ = false;
};

}  // namespace kalio::audio
