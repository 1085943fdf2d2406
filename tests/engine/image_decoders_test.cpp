/*
 * Tests DecodePng and DecodeJpeg on images built in memory by the test_images helpers. Every PNG
 * colour type must come out as 8-bit RGBA with the right hasAlpha and grey flags, and
 * three-component JPEGs as RGB, progressive or not. Damaged, grey-only or oversized input must
 * fail with an error message and leave no pixels. Some oversized input is made by rewriting a
 * valid header to claim a huge size.
 */
#include "engine/image_decoders.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include "engine/test_images.h"

namespace kalio {
namespace {

using testing::EncodeFlatJpeg;
using testing::EncodeJpeg;
using testing::EncodePng;
using testing::PngLayout;

// One PNG case: a label for the trace, the layout to encode, the RGBA bytes expected back, and the
// two flags the decoder must report.
struct PngCase {
  const char* what;
  PngLayout layout;
  std::vector<uint8_t> rgba;  // expected decoded samples
  bool hasAlpha;
  bool grey;
};

PngLayout Layout(int w, int h, int type, int depth, std::vector<uint8_t> rows) {
  PngLayout s;
  s.width = w;
  s.height = h;
  s.colorType = type;
  s.bitDepth = depth;
  s.rows = std::move(rows);
  return s;
}

// Every output pixel is RGBA, 8 bits per sample. A 16-bit sample keeps its high byte, so 0xABCD
// becomes 0xAB, and the 4-bit pair in 0xA3 scales to 0xAA and 0x33. tRNS entries do not reach the
// output, so those cases come out opaque. grey is set only for grey images without alpha.
TEST(PngDecoderTest, EveryColourTypeBecomesEightBitRgba) {
  PngLayout palette = Layout(2, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1});
  palette.palette = {10, 20, 30, 40, 50, 60};
  palette.paletteAlpha = {255, 0};  // entry 1 "transparent"
  PngLayout greyKey = Layout(2, 1, PNG_COLOR_TYPE_GRAY, 8, {7, 9});
  greyKey.transparentValue = true;
  greyKey.trnsGrey = 7;
  std::vector<PngCase> cases = {
      {"rgba",
       Layout(2, 1, PNG_COLOR_TYPE_RGBA, 8, {10, 20, 30, 40, 50, 60, 70, 255}),
       {10, 20, 30, 40, 50, 60, 70, 255},
       true,
       false},
      {"rgb 16-bit keeps the high byte",
       Layout(1, 1, PNG_COLOR_TYPE_RGB, 16, {0xAB, 0xCD, 0x12, 0x34, 0xFF, 0x00}),
       {0xAB, 0x12, 0xFF, 255},
       false,
       false},
      {"palette with tRNS is opaque", palette, {10, 20, 30, 255, 40, 50, 60, 255}, false, false},
      {"grey 4-bit expands",
       Layout(2, 1, PNG_COLOR_TYPE_GRAY, 4, {0xA3}),
       {0xAA, 0xAA, 0xAA, 255, 0x33, 0x33, 0x33, 255},
       false,
       true},
      {"grey with a transparent value is opaque", greyKey, {7, 7, 7, 255, 9, 9, 9, 255}, false, true},
      {"grey + alpha",
       Layout(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {100, 50}),
       {100, 100, 100, 50},
       true,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DecodedImage image;
    std::string error;
    ASSERT_TRUE(DecodePng(EncodePng(c.layout), image, error)) << error;
    EXPECT_EQ(image.width, c.layout.width);
    EXPECT_EQ(image.height, c.layout.height);
    EXPECT_EQ(image.channels, 4);
    EXPECT_EQ(image.pixels, c.rgba);
    EXPECT_EQ(image.hasAlpha, c.hasAlpha);
    EXPECT_EQ(image.grey, c.grey);
  }
}

// Writes v as four big-endian bytes at at; the string must already reach at+4.
void PutBigEndian32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + size_t(i)] = static_cast<char>(v >> (24 - 8 * i));
}

// A valid PNG whose header is rewritten to claim width x height.
std::string PngClaiming(uint32_t width, uint32_t height) {
  // Width and height start at byte 16, after the 8-byte signature and the IHDR length and type.
  // The CRC covers the type and the 13 data bytes, 17 bytes from offset 12, and is stored at
  // 12+4+13 = 29, so the chunk still checks out.
  std::string png = EncodePng(Layout(1, 1, PNG_COLOR_TYPE_GRAY, 8, {0}));
  // signature (8), IHDR length (4), "IHDR" (4), width, height ...
  PutBigEndian32(png, 16, width);
  PutBigEndian32(png, 20, height);
  const uint32_t crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17));
  PutBigEndian32(png, 29, crc);
  return png;
}

// A valid JPEG whose frame header is rewritten to claim width x height.
std::string JpegClaiming(uint16_t width, uint16_t height) {
  // The start-of-frame marker FF C0 is found, and the height and width after it are replaced as
  // big-endian 16-bit values.
  std::string jpeg = EncodeFlatJpeg(8, 8, 1, 2, 3);
  size_t sof = jpeg.find("\xFF\xC0");
  EXPECT_NE(sof, std::string::npos);
  // marker (2), length (2), precision (1), height (2), width (2)
  jpeg[sof + 5] = static_cast<char>(height >> 8);
  jpeg[sof + 6] = static_cast<char>(height);
  jpeg[sof + 7] = static_cast<char>(width >> 8);
  jpeg[sof + 8] = static_cast<char>(width);
  return jpeg;
}

// 9000 by 9000 is 81,000,000 pixels, and the decoders must refuse it from the header alone. The 2
// by 1 PNG carries only one pixel's data, so it fails with a different error; that shows the
// rewritten CRC is accepted. The 8 by 8 JPEG claims its true size and decodes.
TEST(ImageDecoderTest, HeadersClaimingHugeImagesAreRefusedBeforeDecoding) {
  // Square images within the side limit but above the pixel budget; both
  // files are only a few hundred bytes long.
  DecodedImage image;
  std::string error;
  EXPECT_FALSE(DecodePng(PngClaiming(9000, 9000), image, error));
  EXPECT_EQ(error, "image size out of range");
  EXPECT_TRUE(image.pixels.empty());
  error.clear();
  EXPECT_FALSE(DecodeJpeg(JpegClaiming(9000, 9000), image, error));
  EXPECT_EQ(error, "image size out of range");
  EXPECT_TRUE(image.pixels.empty());
  // The rewriting itself keeps the files readable.
  EXPECT_FALSE(DecodePng(PngClaiming(2, 1), image, error));
  EXPECT_NE(error, "image size out of range");
  EXPECT_TRUE(DecodeJpeg(JpegClaiming(8, 8), image, error)) << error;
}

TEST(PngDecoderTest, DamagedOrOversizedFilesFailWithAMessage) {
  const std::string good =
      testing::EncodeRgbaPng(16, 16, [](int x, int y) { return uint32_t(x * 977 + y * 131); });
  // One pixel wider than MaxDecodedSide, with a single row of zero samples of that width.
  PngLayout wide = Layout(MaxDecodedSide() + 1, 1, PNG_COLOR_TYPE_GRAY, 8, {});
  wide.rows.assign(static_cast<size_t>(MaxDecodedSide()) + 1, 0);
  const std::vector<std::pair<const char*, std::string>> inputs = {
      {"empty", ""},
      {"not a png", "GIF89a and then some"},
      {"truncated", good.substr(0, good.size() / 2)},
      {"wider than a surface", EncodePng(wide)},
  };
  for (const auto& [what, bytes] : inputs) {
    SCOPED_TRACE(what);
    DecodedImage image;
    std::string error;
    EXPECT_FALSE(DecodePng(bytes, image, error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(image.pixels.empty());
  }
}

TEST(JpegDecoderTest, ThreeComponentFilesDecodeToRgb) {
  // JPEG is lossy, so each sample of the flat 200,100,50 image is allowed to be off by up to 3;
  // the progressive flag must report the encoding used.
  for (bool progressive : {false, true}) {
    SCOPED_TRACE(progressive);
    DecodedImage image;
    std::string error;
    ASSERT_TRUE(DecodeJpeg(EncodeFlatJpeg(9, 5, 200, 100, 50, progressive), image, error)) << error;
    EXPECT_EQ(image.width, 9);
    EXPECT_EQ(image.height, 5);
    EXPECT_EQ(image.channels, 3);
    EXPECT_EQ(image.progressive, progressive);
    ASSERT_EQ(image.pixels.size(), 9u * 5u * 3u);
    for (size_t i = 0; i < image.pixels.size(); i += 3) {
      EXPECT_NEAR(image.pixels[i], 200, 3);
      EXPECT_NEAR(image.pixels[i + 1], 100, 3);
      EXPECT_NEAR(image.pixels[i + 2], 50, 3);
    }
  }
}

TEST(JpegDecoderTest, GreyGarbageAndEmptyDataAreRefused) {
  DecodedImage image;
  std::string error;
  // A one-component JPEG is refused after its header is read: components reports 1 and the error
  // mentions components.
  EXPECT_FALSE(DecodeJpeg(EncodeJpeg(4, 4, 1, std::vector<uint8_t>(16, 128)), image, error));
  EXPECT_EQ(image.components, 1);
  EXPECT_NE(error.find("components"), std::string::npos) << error;
  // Empty data, and data that has only a JPEG start marker followed by text, must both fail with a
  // message and no pixels.
  for (const std::string& bytes : {std::string(), std::string("\xFF\xD8 not really a jpeg at all")}) {
    error.clear();
    EXPECT_FALSE(DecodeJpeg(bytes, image, error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(image.pixels.empty());
  }
}

}  // namespace
}  // namespace kalio
