// PNG and JPEG decoding into plain 8-bit pixel rows, for the image resources.
// Both decoders refuse images larger than a surface may be before allocating
// anything, and report failures as a message instead of unwinding.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kalio {

struct DecodedImage {
  int width = 0;
  int height = 0;
  // 4 (R, G, B, A) for PNG, 3 (R, G, B) for JPEG; rows packed top-down.
  int channels = 0;
  std::vector<uint8_t> pixels;
  // PNG: the colour type carries an alpha channel. Single-colour
  // transparency (a tRNS chunk) does not count: such images decode opaque.
  bool hasAlpha = false;
  // PNG: the colour type is plain greyscale (no palette, no colour, no alpha).
  bool grey = false;
  // JPEG: progressive encoding.
  bool progressive = false;
  // JPEG: the number of colour components of the file.
  int components = 0;
};

// Any PNG: 16-bit samples become 8-bit, palette and grey expand to RGB, and
// the alpha channel is 255 unless the colour type has one.
bool DecodePng(const std::string& bytes, DecodedImage& out, std::string& error);
// Baseline or progressive JPEG with 3 components, as RGB. Other component
// counts are refused (error names the count).
bool DecodeJpeg(const std::string& bytes, DecodedImage& out, std::string& error);

// Largest side either decoder accepts (the surface limit).
int MaxDecodedSide();
// Largest number of pixels either decoder accepts: a header is checked
// against it before any pixel memory is taken, so a small file cannot claim
// gigabytes.
inline constexpr int64_t kMaxDecodedPixels = int64_t{1} << 26;

}  // namespace kalio
