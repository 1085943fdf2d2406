/*
 * Writes JPEG files with libjpeg at quality 100. WriteSurfaceJpeg copies a surface's B, G, R, A
 * rows into a packed R, G, B buffer and passes it to WriteRgbJpeg. WriteRgbJpeg opens the file,
 * compresses the rows one at a time and catches libjpeg errors through setjmp and longjmp. Whether
 * it succeeds or fails, it frees the compressor and closes the file, and it deletes the file when
 * any step failed.
 */
#include "engine/jpeg_writer.h"

#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>

#include "engine/surface.h"

namespace kalio {

namespace {

// libjpeg reports errors by calling error_exit, which must not return; it
// jumps back to the encoder call instead of ending the process.
struct JpegError {
  // mgr must stay the first member, because error_exit casts the jpeg_error_mgr pointer that
  // libjpeg passes back into a JpegError pointer to reach jump.
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

}  // namespace

bool WriteRgbJpeg(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  jpeg_compress_struct info{};
  JpegError err{};
  info.err = jpeg_std_error(&err.mgr);
  // A lambda that captures nothing converts to the plain function pointer libjpeg stores, so the
  // error handler has no context of its own and must find the jump buffer through cinfo->err.
  err.mgr.error_exit = [](j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
  };
  // The variable is volatile so its value can be read reliably after a longjmp returns control to
  // this function.
  volatile bool ok = false;
  // setjmp returns 0 on the first pass; a libjpeg error makes it return 1, which skips the rest of
  // the block and leaves ok false.
  if (setjmp(err.jump) == 0) {
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    // TRUE keeps the quantisation tables within baseline limits.
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
      // Each row starts at scanline * width * 3 bytes, so at width 640 row 2 starts at byte 3840.
      // The const_cast is needed only because JSAMPROW is a non-const pointer type.
      JSAMPROW row = const_cast<JSAMPROW>(rgb.data() + size_t(info.next_scanline) * size_t(width) * 3);
      jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    ok = true;
  }
  // This runs on both the normal path and the error path, so libjpeg's memory is freed either way.
  jpeg_destroy_compress(&info);
  // A failed fclose, for example a flush that fails, also counts as a failed write.
  ok = std::fclose(file) == 0 && ok;
  // Deletes the partial file so that no truncated JPEG is left on disk.
  if (!ok) std::remove(path.c_str());
  return ok;
}

bool WriteSurfaceJpeg(const ISurface& surface, const std::string& nativePath) {
  const int w = surface.GetWidth();
  const int h = surface.GetHeight();
  // Rejects an empty surface before any buffer is allocated.
  if (w <= 0 || h <= 0) return false;
  std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
  for (int y = 0; y < h; ++y) {
    const uint8_t* src = surface.GetScanLine(y);
    uint8_t* dst = rgb.data() + size_t(y) * size_t(w) * 3;
    for (int x = 0; x < w; ++x) {
      // The surface holds B, G, R, A.
      dst[x * 3 + 0] = src[x * 4 + 2];
      dst[x * 3 + 1] = src[x * 4 + 1];
      dst[x * 3 + 2] = src[x * 4 + 0];
    }
  }
  return WriteRgbJpeg(nativePath, w, h, rgb);
}

}  // namespace kalio
