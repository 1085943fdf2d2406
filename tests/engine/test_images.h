// PNG and JPEG files made at test time with the libraries themselves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/image_decoders.h"

namespace kalio::testing {

struct PngLayout {
  int width = 1;
  int height = 1;
  int colorType = 6;  // PNG_COLOR_TYPE_RGBA
  int bitDepth = 8;
  // Samples as libpng expects the rows (packed, big-endian for 16 bits).
  std::vector<uint8_t> rows;
  // Palette entries (r, g, b) for colour type 3.
  std::vector<uint8_t> palette;
  // tRNS: one alpha per palette entry, or a single grey/RGB value.
  std::vector<uint8_t> paletteAlpha;
  bool transparentValue = false;
  uint16_t trnsGrey = 0;
};

std::string EncodePng(const PngLayout& layout);
// An 8-bit RGBA image: pixel (x, y) = colour(x, y) as 0xAARRGGBB.
std::string EncodeRgbaPng(int width, int height, uint32_t (*colour)(int x, int y));
// An 8-bit greyscale image with every pixel grey(x, y).
std::string EncodeGreyPng(int width, int height, uint8_t (*grey)(int x, int y));

// components 1 (grey) or 3 (RGB); samples packed per row.
std::string EncodeJpeg(int width, int height, int components, const std::vector<uint8_t>& samples,
                       bool progressive = false, int quality = 100);
// A flat-colour RGB JPEG.
std::string EncodeFlatJpeg(int width, int height, uint8_t r, uint8_t g, uint8_t b, bool progressive = false);

// Writes bytes to a native path, creating folders.
void WriteFileBytes(const std::string& nativePath, const std::string& bytes);

// The file at a native path decoded as PNG or as JPEG by the engine's
// decoders; false (with the reason in error) when it cannot be read or
// decoded.
bool DecodePngFile(const std::string& nativePath, DecodedImage& image, std::string& error);
bool DecodeJpegFile(const std::string& nativePath, DecodedImage& image, std::string& error);

}  // namespace kalio::testing
