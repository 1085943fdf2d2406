/*
 * Writes 8-bit, non-interlaced RGBA PNG files with libpng. WriteSurfacePng reorders a surface's B,
 * G, R, A rows into R, G, B, A and sets alpha to 255 when the surface has no alpha. WriteRgbaPng
 * checks the buffer size, opens the file and writes the header, the rows and the end. When libpng
 * raises an error, setjmp brings control back to one branch that frees the structures, closes the
 * file and fills in the error text.
 */
#include "engine/png_writer.h"

#include <png.h>

#include <cstdio>

#include "engine/surface.h"

namespace kalio {

bool WriteRgbaPng(const std::string& nativePath, int width, int height, const std::vector<uint8_t>& rgba,
                  std::string& error) {
  // The buffer must hold exactly width * height * 4 bytes: a 2 by 3 picture needs 24. A size
  // mismatch is also reported as "empty picture".
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) {
    error = "empty picture";
    return false;
  }
  std::FILE* f = std::fopen(nativePath.c_str(), "wb");
  if (!f) {
    error = "cannot create " + nativePath;
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // This branch handles two cases: a structure that could not be created, and any later libpng
  // error, which jumps back here with setjmp returning non-zero.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    error = "cannot write " + nativePath;
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Each row is width * 4 bytes long and starts at y * width * 4.
  for (int y = 0; y < height; ++y) png_write_row(png, rgba.data() + static_cast<size_t>(y) * width * 4);
  // No end-of-file info structure is passed, so only the closing part of the file is written.
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Closing flushes buffered data, and a failure there means the file is incomplete.
  if (std::fclose(f) != 0) {
    error = "cannot write " + nativePath;
    return false;
  }
  return true;
}

bool WriteSurfacePng(const ISurface& surface, const std::string& nativePath, std::string& error) {
  const int w = surface.GetWidth();
  const int h = surface.GetHeight();
  if (w <= 0 || h <= 0) {
    error = "empty picture";
    return false;
  }
  // Read once, so every pixel in the loop uses the same alpha rule.
  const bool hasAlpha = surface.GetHasAlpha();
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    const uint8_t* src = surface.GetScanLine(y);
    uint8_t* dst = rgba.data() + static_cast<size_t>(y) * w * 4;
    for (int x = 0; x < w; ++x) {
      // Surfaces hold B, G, R, A; the screen has no meaningful alpha.
      dst[x * 4 + 0] = src[x * 4 + 2];
      dst[x * 4 + 1] = src[x * 4 + 1];
      dst[x * 4 + 2] = src[x * 4 + 0];
      // On a surface without alpha, every written pixel is fully opaque.
      dst[x * 4 + 3] = hasAlpha ? src[x * 4 + 3] : 255;
    }
  }
  return WriteRgbaPng(nativePath, w, h, rgba, error);
}

}  // namespace kalio
