/*
 * Decodes PNG and JPEG bytes held in memory into a DecodedImage: on success a PNG is 8-bit RGBA
 * and a JPEG 8-bit RGB. Both libraries report fatal errors through callbacks that longjmp back to
 * a setjmp in the Decode...Into helpers, which then free the library state and leave a message.
 * DecodePng and DecodeJpeg reset the output and run the helper; on failure they copy the message
 * into error and clear the partial image. Sizes are checked against kMaxSurfaceSide and
 * kMaxDecodedPixels before any pixel buffer is allocated.
 */
#include "engine/image_decoders.h"

#include <png.h>
#include <setjmp.h>

#include <cstdio>
#include <cstring>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "engine/surface.h"

namespace kalio {

int MaxDecodedSide() { return kMaxSurfaceSide; }

namespace {

// ---------------------------------------------------------------------------
// PNG

struct PngContext {
  // The read cursor over the caller's bytes for PngRead, plus the jump target and the message the
  // error callback fills.
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t pos = 0;
  jmp_buf jump;
  char message[256] = {};
};

// Copies libpng's message, or a fallback, into the context and jumps back to the setjmp in
// DecodePngInto. It must not return.
void PngError(png_structp png, png_const_charp message) {
  auto* ctx = static_cast<PngContext*>(png_get_error_ptr(png));
  std::snprintf(ctx->message, sizeof ctx->message, "%s", message ? message : "PNG error");
  longjmp(ctx->jump, 1);
}

// Warnings are dropped, so libpng prints nothing.
void PngWarning(png_structp, png_const_charp) {}

void PngRead(png_structp png, png_bytep out, png_size_t length) {
  auto* ctx = static_cast<PngContext*>(png_get_io_ptr(png));
  // Written as size - pos because pos stays at or below size, so the subtraction cannot wrap. A
  // short file raises a libpng error instead of reading past the buffer.
  if (length > ctx->size - ctx->pos) png_error(png, "unexpected end of data");
  std::memcpy(out, ctx->data + ctx->pos, length);
  ctx->pos += length;
}

// Everything between setjmp and the end lives in C structures or in memory
// that outlives this frame, so a longjmp out of libpng skips no destructor.
// Rows are written into out->pixels, sized only after the header passed the
// size checks.
bool DecodePngInto(PngContext* ctx, DecodedImage* out) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, ctx, PngError, PngWarning);
  if (!png) {
    std::snprintf(ctx->message, sizeof ctx->message, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    std::snprintf(ctx->message, sizeof ctx->message, "out of memory");
    return false;
  }
  // volatile keeps the value set after setjmp valid when longjmp lands there.
  png_bytep* volatile rows = nullptr;
  if (setjmp(ctx->jump)) {
    png_free(png, rows);
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, ctx, PngRead);
  // libpng rejects headers beyond the side limit during png_read_info. The check below repeats it
  // and adds the pixel-count limit.
  png_set_user_limits(png, static_cast<png_uint_32>(kMaxSurfaceSide),
                      static_cast<png_uint_32>(kMaxSurfaceSide));
  png_read_info(png, info);

  png_uint_32 width = 0, height = 0;
  int bitDepth = 0, colorType = 0;
  png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
  // The product is taken in 64 bits, so two large sides cannot wrap around before the comparison.
  if (width == 0 || height == 0 || width > static_cast<png_uint_32>(kMaxSurfaceSide) ||
      height > static_cast<png_uint_32>(kMaxSurfaceSide) || int64_t{width} * height > kMaxDecodedPixels)
    png_error(png, "image size out of range");

  // Both flags are recorded from the source colour type before the transforms change it. grey is
  // set for plain grey only, not grey with alpha.
  out->hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0;
  out->grey = colorType == PNG_COLOR_TYPE_GRAY;
  // A tRNS chunk gives no alpha: single-colour transparency is drawn opaque.
  if (bitDepth == 16) png_set_strip_16(png);
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  if (!(colorType & PNG_COLOR_MASK_ALPHA)) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  // Lets png_read_image fill complete rows of an interlaced image by running all its passes.
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // Guards the row-pointer stride used below: each row must be exactly width * 4 bytes.
  if (png_get_rowbytes(png, info) != size_t(width) * 4) png_error(png, "unexpected row layout");

  out->width = static_cast<int>(width);
  out->height = static_cast<int>(height);
  out->channels = 4;
  bool allocated = true;
  try {
    // A throw from resize is caught inside this frame and turned into a libpng error, so no C++
    // exception unwinds through the setjmp region.
    out->pixels.resize(size_t(width) * height * 4);
  } catch (...) {
    allocated = false;
  }
  if (!allocated) png_error(png, "out of memory");
  // The row-pointer array comes from png_malloc, so the error path can free it with png_free.
  rows = static_cast<png_bytep*>(png_malloc(png, sizeof(png_bytep) * height));
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = out->pixels.data() + size_t(y) * width * 4;
  png_read_image(png, rows);
  png_read_end(png, nullptr);
  // Expanding a palette also turns its tRNS entries into alpha; without an
  // alpha channel in the colour type the image is opaque all the same.
  if (!out->hasAlpha)
    for (size_t i = 3; i < out->pixels.size(); i += 4) out->pixels[i] = 0xFF;
  png_free(png, rows);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// ---------------------------------------------------------------------------
// JPEG

struct JpegError {
  // base must come first, because JpegErrorExit casts libjpeg's jpeg_error_mgr pointer back to the
  // whole struct.
  jpeg_error_mgr base;
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX] = {};
};

// Formats libjpeg's message into the buffer and jumps back to DecodeJpegInto. It must not return.
void JpegErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegError*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  longjmp(err->jump, 1);
}

// Suppresses libjpeg's warning and trace output.
void JpegOutputMessage(j_common_ptr) {}

// As DecodePngInto: no C++ object with a destructor is created after setjmp.
bool DecodeJpegInto(const std::string* bytes, DecodedImage* out, char* message, size_t messageSize) {
  jpeg_decompress_struct cinfo;
  JpegError err;
  cinfo.err = jpeg_std_error(&err.base);
  err.base.error_exit = JpegErrorExit;
  err.base.output_message = JpegOutputMessage;
  if (setjmp(err.jump)) {
    std::snprintf(message, messageSize, "%s", err.message);
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes->data()),
               static_cast<unsigned long>(bytes->size()));
  jpeg_read_header(&cinfo, TRUE);
  // These are set before the checks so that DecodeJpeg can report them even when decoding fails.
  out->progressive = cinfo.progressive_mode != 0;
  out->components = cinfo.num_components;
  if (cinfo.image_width == 0 || cinfo.image_height == 0 ||
      cinfo.image_width > static_cast<JDIMENSION>(kMaxSurfaceSide) ||
      cinfo.image_height > static_cast<JDIMENSION>(kMaxSurfaceSide) ||
      int64_t{cinfo.image_width} * cinfo.image_height > kMaxDecodedPixels) {
    std::snprintf(message, messageSize, "image size out of range");
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  // Only three-component files are accepted. Grey (1) and four-component files are refused here.
  if (cinfo.num_components != 3) {
    std::snprintf(message, messageSize, "unsupported number of components: %d", cinfo.num_components);
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  // Asks libjpeg for RGB output. The component count is checked again after start, when the output
  // format is settled.
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  if (cinfo.output_components != 3) {
    std::snprintf(message, messageSize, "unexpected output components");
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  const size_t stride = size_t(cinfo.output_width) * 3;
  out->width = static_cast<int>(cinfo.output_width);
  out->height = static_cast<int>(cinfo.output_height);
  out->channels = 3;
  bool allocated = true;
  try {
    out->pixels.resize(stride * cinfo.output_height);
  } catch (...) {
    allocated = false;
  }
  if (!allocated) {
    std::snprintf(message, messageSize, "out of memory");
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  // Reads one scanline per call straight into the pixel buffer at that row's offset;
  // output_scanline advances with each read.
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = out->pixels.data() + stride * cinfo.output_scanline;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

}  // namespace

bool DecodePng(const std::string& bytes, DecodedImage& out, std::string& error) {
  out = DecodedImage{};
  PngContext ctx;
  ctx.data = reinterpret_cast<const uint8_t*>(bytes.data());
  ctx.size = bytes.size();
  // The 8-byte signature is checked before any libpng state is created; shorter input is not a
  // PNG.
  if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0) {
    error = "not a PNG file";
    return false;
  }
  if (!DecodePngInto(&ctx, &out)) {
    error = ctx.message;
    // The partial image is cleared, so a failure leaves only the message.
    out = DecodedImage{};
    return false;
  }
  return true;
}

bool DecodeJpeg(const std::string& bytes, DecodedImage& out, std::string& error) {
  out = DecodedImage{};
  char message[JMSG_LENGTH_MAX] = {};
  if (bytes.empty()) {
    error = "empty JPEG data";
    return false;
  }
  if (!DecodeJpegInto(&bytes, &out, message, sizeof message)) {
    error = message;
    // progressive and components survive the reset, so the caller can see why a JPEG was refused,
    // e.g. 4 components.
    bool progressive = out.progressive;
    int components = out.components;
    out = DecodedImage{};
    out.progressive = progressive;
    out.components = components;
    return false;
  }
  return true;
}

}  // namespace kalio
