/*
 * Builds PNG and JPEG files in memory with libpng and libjpeg, so that decoder tests get real
 * input, and reads files back through the engine's DecodePng and DecodeJpeg. EncodePng writes a
 * PngLayout of raw rows plus optional palette and transparency chunks. EncodeRgbaPng and
 * EncodeGreyPng fill such a layout from a per-pixel callback. EncodeJpeg compresses packed grey or
 * RGB samples into a buffer that libjpeg allocates, and EncodeFlatJpeg feeds it one repeated
 * colour. WriteFileBytes and the two Decode*File helpers move bytes to and from native paths.
 */
#include "engine/test_images.h"

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

namespace kalio::testing {

namespace {

// libpng write callback: each chunk of encoded bytes is appended to the std::string given as the
// io pointer in png_set_write_fn.
void PngAppend(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), length);
}
// There is nothing to flush for an in-memory string, but png_set_write_fn is given a flush
// function.
void PngFlush(png_structp) {}

}  // namespace

std::string EncodePng(const PngLayout& layout) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by a longjmp back to this point; the structs are freed and the failure
  // reaches the test as an exception.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("test PNG encoding failed");
  }
  // Set before png_write_info, so that every byte goes to out.
  png_set_write_fn(png, &out, PngAppend, PngFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(layout.width), static_cast<png_uint_32>(layout.height),
               layout.bitDepth, layout.colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette;
  // Palette bytes are taken three at a time, and a trailing one or two bytes that do not make a
  // whole (r, g, b) entry are dropped; an empty palette writes no PLTE chunk.
  for (size_t i = 0; i + 2 < layout.palette.size(); i += 3)
    palette.push_back(png_color{layout.palette[i], layout.palette[i + 1], layout.palette[i + 2]});
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  // One alpha per palette entry, written as a tRNS chunk.
  if (!layout.paletteAlpha.empty())
    png_set_tRNS(png, info, layout.paletteAlpha.data(), static_cast<int>(layout.paletteAlpha.size()),
                 nullptr);
  png_color_16 value{};
  value.gray = layout.trnsGrey;
  // Single-value transparency: only the grey field of the zero-initialised value is set.
  if (layout.transparentValue) png_set_tRNS(png, info, nullptr, 0, &value);
  png_write_info(png, info);
  // The stride comes from the total byte count divided by height, e.g. 24 bytes for a 3 x 2 RGBA
  // image give 12 per row, so rows must hold height rows of equal length.
  const size_t stride = layout.rows.size() / static_cast<size_t>(layout.height);
  for (int y = 0; y < layout.height; ++y)
    png_write_row(png, const_cast<png_bytep>(layout.rows.data() + stride * static_cast<size_t>(y)));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::string EncodeRgbaPng(int width, int height, uint32_t (*colour)(int x, int y)) {
  PngLayout layout;
  layout.width = width;
  layout.height = height;
  layout.colorType = PNG_COLOR_TYPE_RGBA;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint32_t c = colour(x, y);
      // Unpacks 0xAARRGGBB into the R, G, B, A byte order of an RGBA row; e.g. 0x80FF0000 becomes
      // FF 00 00 80.
      layout.rows.insert(layout.rows.end(), {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                                             static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 24)});
    }
  return EncodePng(layout);
}

std::string EncodeGreyPng(int width, int height, uint8_t (*grey)(int x, int y)) {
  PngLayout layout;
  layout.width = width;
  layout.height = height;
  layout.colorType = PNG_COLOR_TYPE_GRAY;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) layout.rows.push_back(grey(x, y));
  return EncodePng(layout);
}

std::string EncodeJpeg(int width, int height, int components, const std::vector<uint8_t>& samples,
                       bool progressive, int quality) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  // jpeg_mem_dest allocates the buffer and grows it; size holds the final length once compression
  // finishes.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = components;
  // Any count other than 1 is declared RGB, so components must be 1 or 3.
  cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  // Defaults depend on in_color_space, so that is set first; quality and progression then override
  // the defaults.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  if (progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  // Samples are packed with no row padding: width * components bytes per scanline.
  const size_t stride = static_cast<size_t>(width) * static_cast<size_t>(components);
  while (cinfo.next_scanline < cinfo.image_height) {
    // next_scanline advances with each written row and selects the next row's start in samples.
    JSAMPROW row = const_cast<JSAMPROW>(samples.data() + stride * cinfo.next_scanline);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  std::string out(reinterpret_cast<const char*>(buffer), size);
  // The bytes are copied into out before the buffer, which jpeg_mem_dest allocated with malloc, is
  // released with free.
  jpeg_destroy_compress(&cinfo);
  free(buffer);
  return out;
}

std::string EncodeFlatJpeg(int width, int height, uint8_t r, uint8_t g, uint8_t b, bool progressive) {
  std::vector<uint8_t> samples;
  // width * height pixels, each of the three bytes r, g, b.
  for (int i = 0; i < width * height; ++i) samples.insert(samples.end(), {r, g, b});
  return EncodeJpeg(width, height, 3, samples, progressive);
}

void WriteFileBytes(const std::string& nativePath, const std::string& bytes) {
  // Missing parent folders are created, and the file is written in binary so that newline
  // translation leaves the bytes alone.
  std::filesystem::create_directories(std::filesystem::path(nativePath).parent_path());
  std::ofstream(nativePath, std::ios::binary) << bytes;
}

namespace {

// Reads the whole file as raw bytes; the only failure reported is a file that cannot be opened.
bool ReadFileBytes(const std::string& nativePath, std::string& bytes, std::string& error) {
  std::ifstream in(nativePath, std::ios::binary);
  if (!in) {
    error = "cannot open " + nativePath;
    return false;
  }
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

}  // namespace

bool DecodePngFile(const std::string& nativePath, DecodedImage& image, std::string& error) {
  std::string bytes;
  // When reading fails, decoding is skipped and error keeps the open failure.
  return ReadFileBytes(nativePath, bytes, error) && DecodePng(bytes, image, error);
}

bool DecodeJpegFile(const std::string& nativePath, DecodedImage& image, std::string& error) {
  std::string bytes;
  return ReadFileBytes(nativePath, bytes, error) && DecodeJpeg(bytes, image, error);
}

}  // namespace kalio::testing
