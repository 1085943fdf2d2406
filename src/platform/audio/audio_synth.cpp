/*
 * Builds sound files in memory as byte vectors: a RIFF WAVE file from 16-bit values, an OGG Vorbis
 * stream encoded through libvorbis and libogg, and a one-pattern ProTracker module with one
 * square-wave sample. The helpers that take a pointer by reference advance it past what they
 * wrote, and BuildWav relies on this to lay out its header fields in order.
 */
#include "platform/audio/audio_synth.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstring>

namespace kalio::audio {

namespace {

void PutLittleEndian(uint8_t*& at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) *at++ = static_cast<uint8_t>(v >> (8 * i));
}

void PutTag(uint8_t*& at, const char* tag) {
  std::memcpy(at, tag, 4);
  at += 4;
}

// ProTracker header fields are big-endian 16-bit values; unlike the other helpers, this one leaves
// the pointer where it is.
void PutBigEndian16(uint8_t* at, uint32_t v) {
  at[0] = static_cast<uint8_t>(v >> 8);
  at[1] = static_cast<uint8_t>(v);
}

}  // namespace

// The 44 bytes are the RIFF, fmt and data chunk headers, and the RIFF size is 36 plus the data
// bytes. Example: 1000 mono 16-bit values at 22050 Hz give 2000 data bytes, a byte rate of 44100
// and a block align of 2.
std::vector<uint8_t> BuildWav(const std::vector<int16_t>& samples, int rate, int channels, int bits) {
  const uint32_t bytesPerSample = bits == 8 ? 1 : 2;
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size()) * bytesPerSample;
  std::vector<uint8_t> out(44 + static_cast<size_t>(dataBytes));
  uint8_t* at = out.data();
  PutTag(at, "RIFF");
  PutLittleEndian(at, 36 + dataBytes, 4);
  PutTag(at, "WAVE");
  PutTag(at, "fmt ");
  PutLittleEndian(at, 16, 4);
  PutLittleEndian(at, 1, 2);  // PCM
  PutLittleEndian(at, static_cast<uint32_t>(channels), 2);
  PutLittleEndian(at, static_cast<uint32_t>(rate), 4);
  PutLittleEndian(at, static_cast<uint32_t>(rate * channels) * bytesPerSample, 4);
  PutLittleEndian(at, static_cast<uint32_t>(channels) * bytesPerSample, 2);
  PutLittleEndian(at, bytesPerSample * 8, 2);
  PutTag(at, "data");
  PutLittleEndian(at, dataBytes, 4);
  for (int16_t s : samples) {
    // 8-bit WAV data is unsigned, so the high byte is flipped by 0x80: -32768 becomes 0, 0 becomes
    // 128 and 32767 becomes 255.
    if (bits == 8)
      *at++ = static_cast<uint8_t>((static_cast<uint16_t>(s) >> 8) ^ 0x80);
    else
      PutLittleEndian(at, static_cast<uint16_t>(s), 2);
  }
  return out;
}

std::vector<uint8_t> EncodeOggVorbis(const std::vector<float>& samples, int rate, int channels,
                                     float quality) {
  std::vector<uint8_t> out;
  vorbis_info vi;
  vorbis_info_init(&vi);
  // If the encoder setup fails, the function returns an empty vector after releasing the info.
  if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0) {
    vorbis_info_clear(&vi);
    return out;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block vb;
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  // A fixed serial number for the single logical stream.
  ogg_stream_init(&os, 0x4b616c69);

  ogg_page page;
  auto writePage = [&out, &page] {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
  };
  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  // The three header packets are flushed onto pages of their own, so the audio packets start on a
  // fresh page.
  ogg_stream_packetin(&os, &codebooks);
  while (ogg_stream_flush(&os, &page) != 0) writePage();

  const size_t frames = samples.size() / static_cast<size_t>(channels);
  // Takes every finished block through analysis and bitrate management, and writes out each
  // complete page.
  auto drain = [&] {
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet) == 1) {
        ogg_stream_packetin(&os, &packet);
        while (ogg_stream_pageout(&os, &page) != 0) writePage();
      }
    }
  };
  constexpr size_t kChunk = 4096;
  for (size_t done = 0; done < frames;) {
    const size_t n = std::min(kChunk, frames - done);
    // libvorbis takes one buffer per channel, so the interleaved input is split here, at most 4096
    // frames per call.
    float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
    for (size_t i = 0; i < n; ++i)
      for (int c = 0; c < channels; ++c) buffer[c][i] = samples[(done + i) * channels + c];
    vorbis_analysis_wrote(&vd, static_cast<int>(n));
    drain();
    done += n;
  }
  // Writing zero frames marks the end of the stream so the last packets come out, and the final
  // flush writes the last partial page.
  vorbis_analysis_wrote(&vd, 0);
  drain();
  while (ogg_stream_flush(&os, &page) != 0) writePage();

  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

std::vector<uint8_t> BuildProTrackerModule(int rows, int speed) {
  // Rows are bounded by the 64-row pattern, and speed is kept to 1..31 so that effect F sets ticks
  // per row.
  rows = std::clamp(rows, 1, 64);
  speed = std::clamp(speed, 1, 31);
  // Layout: a 1084-byte header (title, 31 sample headers of 30 bytes from offset 20, song length
  // at 950, order table, format tag at 1080), then one pattern of 64 rows by 4 channels by 4
  // bytes, then the sample data.
  constexpr size_t kHeader = 1084;
  constexpr size_t kPattern = 64 * 4 * 4;
  constexpr size_t kSampleBytes = 64;
  std::vector<uint8_t> mod(kHeader + kPattern + kSampleBytes, 0);
  std::memcpy(mod.data(), "tiny test tune", 14);

  // Sample 1: 64 bytes of square wave, looped whole, full volume.
  uint8_t* sample = mod.data() + 20;
  std::memcpy(sample, "square", 6);
  // Header lengths count 16-bit words, so 64 bytes are stored as 32.
  PutBigEndian16(sample + 22, kSampleBytes / 2);                                  // length in words
  sample[24] = 0;                                                                 // finetune
  sample[25] = 64;                                                                // volume
  PutBigEndian16(sample + 26, 0);                                                 // loop start
  PutBigEndian16(sample + 28, kSampleBytes / 2);                                  // loop length
  // Each of the other 30 sample headers gets a loop length of 1 word, the value for a sample
  // without a loop.
  for (int i = 1; i < 31; ++i) PutBigEndian16(mod.data() + 20 + 30 * i + 28, 1);  // empty, no loop

  mod[950] = 1;    // song length: one order
  mod[951] = 127;  // restart byte, as trackers write it
  // Order table (952..1079) stays all pattern 0.
  std::memcpy(mod.data() + 1080, "M.K.", 4);

  auto cell = [&](int row, int channel) { return mod.data() + kHeader + (row * 4 + channel) * 4; };
  constexpr int kPeriodC = 428;
  // A cell splits the sample number across two bytes: its high nibble goes above the 12-bit period
  // in byte 0, and its low nibble goes above the effect number in byte 2.
  uint8_t* note = cell(0, 0);
  note[0] = static_cast<uint8_t>((1 & 0xF0) | (kPeriodC >> 8));
  note[1] = static_cast<uint8_t>(kPeriodC & 0xFF);
  note[2] = static_cast<uint8_t>((1 & 0x0F) << 4 | 0x0F);  // sample 1, effect F: speed
  note[3] = static_cast<uint8_t>(speed);
  // At 64 rows the pattern ends on its own, so no break is written.
  if (rows < 64) {
    uint8_t* brk = cell(rows - 1, 1);
    brk[2] = 0x0D;  // pattern break: the song ends after this row
    brk[3] = 0;
  }
  // The first half is 0x60 and the second half 0xA0, which as signed 8-bit samples are +96 and
  // then -96: one cycle of the square wave.
  for (size_t i = 0; i < kSampleBytes; ++i)
    mod[kHeader + kPattern + i] = static_cast<uint8_t>(i < kSampleBytes / 2 ? 0x60 : 0xA0);
  return mod;
}

}  // namespace kalio::audio
