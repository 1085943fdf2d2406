/*
 * Decodes sound data held in memory. SniffAudioFormat tells WAV, Ogg and tracker modules apart
 * from their leading bytes, and each decoder checks it first, so data of another kind is refused
 * before any library opens it. WAV goes through SDL's loader and converter to float at the file's
 * own rate. Vorbis is read by libvorbisfile through callbacks over a memory cursor. Both fill a
 * PcmData of interleaved frames. Modules are not decoded up front: ModulePlayer keeps a libopenmpt
 * module and renders stereo float at kOutputRate when asked.
 */
#include "platform/audio/audio_decoders.h"

#include <SDL.h>
#include <libopenmpt/libopenmpt.h>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <cstring>

#include "platform/audio/audio_backend.h"

namespace kalio::audio {

// WAV needs at least 12 bytes, with "RIFF" at 0 and "WAVE" at 8. Ogg is checked only by its page
// tag, so the Vorbis decoder itself rejects other Ogg contents.
AudioFormat SniffAudioFormat(const void* data, size_t length) {
  const auto* b = static_cast<const uint8_t*>(data);
  if (!b || length == 0) return AudioFormat::Unknown;
  if (length >= 12 && std::memcmp(b, "RIFF", 4) == 0 && std::memcmp(b + 8, "WAVE", 4) == 0)
    return AudioFormat::Wav;
  if (length >= 4 && std::memcmp(b, "OggS", 4) == 0) return AudioFormat::OggVorbis;
  // The tracker formats have no common magic (a ProTracker tag sits at byte
  // 1080), so libopenmpt's header probe decides.
  int error = 0;
  const int probe = openmpt_probe_file_header(OPENMPT_PROBE_FILE_HEADER_FLAGS_DEFAULT, data, length, length,
                                              openmpt_log_func_silent, nullptr, openmpt_error_func_ignore,
                                              nullptr, &error, nullptr);
  return probe == OPENMPT_PROBE_FILE_HEADER_RESULT_SUCCESS ? AudioFormat::Module : AudioFormat::Unknown;
}

bool DecodeWav(const void* data, size_t length, PcmData& out) {
  // The size cap is needed because SDL_RWFromConstMem takes an int length.
  if (SniffAudioFormat(data, length) != AudioFormat::Wav || length > INT32_MAX) return false;
  SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(length));
  if (!rw) return false;
  SDL_AudioSpec wavFormat{};
  Uint8* buffer = nullptr;
  Uint32 bytes = 0;
  // With freesrc set to 1, SDL closes rw whether or not the load succeeds, so no separate close
  // follows.
  if (!SDL_LoadWAV_RW(rw, 1, &wavFormat, &buffer, &bytes)) return false;

  // More than two channels are folded into stereo by SDL's converter.
  const int channels = wavFormat.channels >= 2 ? 2 : 1;
  SDL_AudioCVT cvt;
  // Only the sample format and channel count change; the rate stays the file's own. A result of 0
  // means no conversion is needed and the bytes are used as they are; a negative result means SDL
  // cannot convert.
  const int built = SDL_BuildAudioCVT(&cvt, wavFormat.format, wavFormat.channels, wavFormat.freq,
                                      AUDIO_F32SYS, static_cast<Uint8>(channels), wavFormat.freq);
  bool ok = built >= 0;
  if (ok) {
    // SDL converts in place and may need len_mult times the input size, so the buffer is that
    // large plus 16 bytes of slack.
    std::vector<Uint8> work(static_cast<size_t>(bytes) * (built ? cvt.len_mult : 1) + 16);
    std::memcpy(work.data(), buffer, bytes);
    size_t outBytes = bytes;
    if (built) {
      cvt.buf = work.data();
      cvt.len = static_cast<int>(bytes);
      ok = SDL_ConvertAudio(&cvt) == 0;
      outBytes = static_cast<size_t>(cvt.len_cvt);
    }
    if (ok) {
      out.rate = wavFormat.freq;
      out.channels = channels;
      // For example, 4000 bytes of stereo float make 4000 / 8 = 500 frames.
      out.frames = outBytes / (sizeof(float) * channels);
      out.samples.resize(out.frames * channels);
      std::memcpy(out.samples.data(), work.data(), out.samples.size() * sizeof(float));
    }
  }
  SDL_FreeWAV(buffer);
  // A header rate of 0 fails the decode even when the conversion succeeded.
  return ok && out.rate > 0;
}

namespace {

// A read position over the caller's bytes. Nothing is copied, so the data must outlive ov_clear.
struct MemoryCursor {
  const uint8_t* data;
  size_t length;
  size_t pos;
};

size_t MemRead(void* ptr, size_t size, size_t count, void* source) {
  auto* m = static_cast<MemoryCursor*>(source);
  if (size == 0) return 0;
  // Only whole items are read: with 10 bytes left, size 4 and count 5, it returns 2 items and
  // moves 8 bytes.
  const size_t items = std::min(count, (m->length - m->pos) / size);
  std::memcpy(ptr, m->data + m->pos, items * size);
  m->pos += items * size;
  return items;
}

int MemSeek(void* source, ogg_int64_t offset, int whence) {
  auto* m = static_cast<MemoryCursor*>(source);
  ogg_int64_t base = 0;
  if (whence == SEEK_CUR) base = static_cast<ogg_int64_t>(m->pos);
  if (whence == SEEK_END) base = static_cast<ogg_int64_t>(m->length);
  const ogg_int64_t to = base + offset;
  // A target before the start or past the end fails and leaves the position where it was.
  if (to < 0 || to > static_cast<ogg_int64_t>(m->length)) return -1;
  m->pos = static_cast<size_t>(to);
  return 0;
}

long MemTell(void* source) { return static_cast<long>(static_cast<MemoryCursor*>(source)->pos); }

}  // namespace

bool DecodeOggVorbis(const void* data, size_t length, PcmData& out) {
  if (SniffAudioFormat(data, length) != AudioFormat::OggVorbis) return false;
  MemoryCursor cursor{static_cast<const uint8_t*>(data), length, 0};
  // There is no close callback because the cursor lives on the stack and the bytes belong to the
  // caller.
  ov_callbacks callbacks{MemRead, MemSeek, nullptr, MemTell};
  OggVorbis_File file;
  if (ov_open_callbacks(&cursor, &file, nullptr, 0, callbacks) != 0) return false;

  bool ok = false;
  const vorbis_info* info = ov_info(&file, -1);
  if (info && info->channels > 0 && info->rate > 0) {
    const int sourceChannels = info->channels;
    out.rate = static_cast<int>(info->rate);
    // Anything beyond stereo is folded to mono: the game only ships mono and
    // stereo, and a wrong guess at a surround layout would be worse.
    out.channels = sourceChannels == 2 ? 2 : 1;
    out.samples.clear();
    const ogg_int64_t total = ov_pcm_total(&file, -1);
    if (total > 0) out.samples.reserve(static_cast<size_t>(total) * out.channels);
    ok = true;
    for (;;) {
      float** pcm = nullptr;
      int section = 0;
      // The result counts frames per channel, at most 4096, and section names the link of a
      // chained stream they came from.
      const long got = ov_read_float(&file, &pcm, 4096, &section);
      if (got == 0) break;
      if (got < 0) {
        if (got == OV_HOLE) continue;  // a gap in the stream: keep what follows
        ok = false;
        break;
      }
      const vorbis_info* now = ov_info(&file, section);
      // Every link must match the first link's shape, since out holds only one rate and one
      // layout.
      if (!now || now->channels != sourceChannels || now->rate != info->rate) {
        ok = false;  // chained streams of other shapes are not supported
        break;
      }
      for (long i = 0; i < got; ++i) {
        if (sourceChannels == 2) {
          out.samples.push_back(pcm[0][i]);
          out.samples.push_back(pcm[1][i]);
        } else {
          // For example, three channels at 0.3, 0.6 and 0.0 average to 0.3.
          float sum = 0;
          for (int c = 0; c < sourceChannels; ++c) sum += pcm[c][i];
          out.samples.push_back(sum / static_cast<float>(sourceChannels));
        }
      }
    }
    // After a failure midway, out still holds the frames read so far, even though the result is
    // false.
    out.frames = out.samples.size() / out.channels;
  }
  ov_clear(&file);
  return ok;
}

std::unique_ptr<ModulePlayer> ModulePlayer::Load(const void* data, size_t length) {
  if (SniffAudioFormat(data, length) != AudioFormat::Module) return nullptr;
  int error = 0;
  openmpt_module* module =
      openmpt_module_create_from_memory2(data, length, openmpt_log_func_silent, nullptr,
                                         openmpt_error_func_ignore, nullptr, &error, nullptr, nullptr);
  if (!module) return nullptr;
  // A song ends on its last row, not after a trailing fade, so that a
  // channel's end is where the song says.
  openmpt_module_ctl_set_text(module, "play.at_end", "stop");
  return std::unique_ptr<ModulePlayer>(new ModulePlayer(module));
}

ModulePlayer::~ModulePlayer() { openmpt_module_destroy(module_); }

void ModulePlayer::SetLoop(bool loop) {
  loop_ = loop;
  // In libopenmpt a repeat count of -1 repeats for ever and 0 plays the song once.
  openmpt_module_set_repeat_count(module_, loop ? -1 : 0);
}

bool ModulePlayer::AtEnd() const {
  // The song position is exact to the frame; a jump back never reaches the
  // duration, which is the time of the song's last row as played.
  return !loop_ && openmpt_module_get_position_seconds(module_) >=
                       openmpt_module_get_duration_seconds(module_) - 0.1 / kOutputRate;
}

void ModulePlayer::Rewind() { openmpt_module_set_position_seconds(module_, 0.0); }

size_t ModulePlayer::Render(float* stereo, size_t frames) {
  size_t done = 0;
  while (done < frames) {
    // This keeps reading until the buffer is full or a read returns 0, so a total below frames
    // means the song ended.
    const size_t got =
        openmpt_module_read_interleaved_float_stereo(module_, kOutputRate, frames - done, stereo + 2 * done);
    if (got == 0) break;
    done += got;
  }
  return done;
}

double ModulePlayer::DurationSeconds() const { return openmpt_module_get_duration_seconds(module_); }

}  // namespace kalio::audio
