#include "engine/png_writer.h"

#include <png.h>

#include <cstdio>
#include <vector>

#include "engine/surface.h"

namespace kalio {

bool WriteSurfacePng(const ISurface& surface, const std::string& nativePath, std::string& error) {
  int w = surface.GetWidth();
  int h = surface.GetHeight();
  if (w <= 0 || h <= 0) {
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
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    error = "out of memory";
    return false;
  }
  // The row buffer lives outside the jump so that it is freed on failure.
  std::vector<png_byte> row(static_cast<size_t>(w) * 4);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    error = "cannot write " + nativePath;
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  bool hasAlpha = surface.GetHasAlpha();
  for (int y = 0; y < h; ++y) {
    const uint8_t* src = surface.GetScanLine(y);
    for (int x = 0; x < w; ++x) {
      // Surfaces hold B, G, R, A; the screen has no meaningful alpha.
      row[x * 4 + 0] = src[x * 4 + 2];
      row[x * 4 + 1] = src[x * 4 + 1];
      row[x * 4 + 2] = src[x * 4 + 0];
      row[x * 4 + 3] = hasAlpha ? src[x * 4 + 3] : 255;
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  if (std::fclose(f) != 0) {
    error = "cannot write " + nativePath;
    return false;
  }
  return true;
}

}  // namespace kalio
