// The PNG and JPEG writers read back through the engine's own decoders: the
// surface's B, G, R, A come out as R, G, B in order, and a file that cannot
// be written is reported, leaving nothing behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/jpeg_writer.h"
#include "engine/png_writer.h"
#include "engine/surface.h"
#include "engine/test_images.h"

namespace kalio {
namespace {

namespace fs = std::filesystem;

class ImageWritersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kalio-writers-XXXXXX";
    dir_ = std::string(mkdtemp(pattern)) + "/";
    // Four opaque quadrants of 8 x 8 pixels: JPEG keeps flat areas close.
    ASSERT_TRUE(surface_->SetSize(16, 16));
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) surface_->SetPixel(x, y, Colour(x / 8, y / 8));
  }
  void TearDown() override { fs::remove_all(dir_); }

  // 0xAARRGGBB of the quadrant.
  static uint32_t Colour(int qx, int qy) {
    static const uint32_t colours[2][2] = {{0xFFFF0000, 0xFF00FF00}, {0xFF0000FF, 0xFFFFFF80}};
    return colours[qy][qx];
  }
  // The decoded pixel at (x, y) within tolerance of the surface's colour.
  static void ExpectPixel(const DecodedImage& image, int x, int y, int tolerance) {
    const uint32_t c = Colour(x / 8, y / 8);
    const uint8_t* p = image.pixels.data() + (size_t(y) * image.width + x) * image.channels;
    EXPECT_NEAR(p[0], (c >> 16) & 0xFF, tolerance) << x << "," << y;
    EXPECT_NEAR(p[1], (c >> 8) & 0xFF, tolerance) << x << "," << y;
    EXPECT_NEAR(p[2], c & 0xFF, tolerance) << x << "," << y;
  }

  std::string dir_;
  Ref<TSurface> surface_ = MakeRef<TSurface>();
};

TEST_F(ImageWritersTest, SurfacesComeBackInTheirColours) {
  std::string error;
  ASSERT_TRUE(WriteSurfacePng(*surface_, dir_ + "a.png", error)) << error;
  ASSERT_TRUE(WriteSurfaceJpeg(*surface_, dir_ + "a.jpg"));
  struct Case {
    const char* file;
    bool (*decode)(const std::string&, DecodedImage&, std::string&);
    int tolerance;
  };
  for (const Case& c :
       {Case{"a.png", &testing::DecodePngFile, 0}, Case{"a.jpg", &testing::DecodeJpegFile, 8}}) {
    SCOPED_TRACE(c.file);
    DecodedImage image;
    ASSERT_TRUE(c.decode(dir_ + c.file, image, error)) << error;
    ASSERT_EQ(image.width, 16);
    ASSERT_EQ(image.height, 16);
    // The middle of each quadrant, away from the colour edges JPEG blurs.
    for (int y : {3, 12})
      for (int x : {3, 12}) ExpectPixel(image, x, y, c.tolerance);
  }
}

TEST_F(ImageWritersTest, AFileThatCannotBeWrittenIsReportedAndLeavesNothing) {
  const std::string png = dir_ + "missing/a.png";
  const std::string jpeg = dir_ + "missing/a.jpg";
  std::string error;
  EXPECT_FALSE(WriteSurfacePng(*surface_, png, error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(WriteSurfaceJpeg(*surface_, jpeg));
  EXPECT_FALSE(fs::exists(png));
  EXPECT_FALSE(fs::exists(jpeg));
  // An empty surface writes nothing either.
  Ref<TSurface> empty = MakeRef<TSurface>();
  EXPECT_FALSE(WriteSurfaceJpeg(*empty, dir_ + "empty.jpg"));
  EXPECT_FALSE(fs::exists(dir_ + "empty.jpg"));
}

}  // namespace
}  // namespace kalio
