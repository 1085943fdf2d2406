/*
 * Checks the pure display helpers without a platform. ComputeWideScreen turns game size, desktop
 * size, available modes, a wide-screen setting and aspect limits into a layout: source and
 * destination rectangles, shifts, clear rects, log lines and the decided setting. The pixel-format
 * helpers turn channel masks into shift and bit counts and pack colours. The overlay tests check
 * the built-in glyph table and draw text and frames into a padded CPU buffer.
 */
#include "engine/display_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

namespace kalio {
namespace {

// The game's own aspect limits; several expected layouts depend on them, while kDefaultAspectLimit
// narrows both ends to one value.
constexpr float kGameSmallest = 1.25f;
constexpr float kGameLargest = 16.0f / 9.0f;

// The common 32-bit modes of a desktop, the game's own size among them.
std::vector<TDisplayMode> CommonModes() {
  return {{640, 480, 32}, {800, 600, 32}, {1024, 768, 32}, {1280, 1024, 32}, {1920, 1080, 32}};
}

// A null setting leaves wideScreenSetting at its default, which the nullptr cases at the end of
// the mode test rely on.
WideScreenInput GameInput(uint32_t w, uint32_t h, uint32_t dw, uint32_t dh, const char* setting) {
  WideScreenInput in;
  in.screenWidth = w;
  in.screenHeight = h;
  in.desktopWidth = dw;
  in.desktopHeight = dh;
  in.modes = CommonModes();
  if (setting) in.wideScreenSetting = setting;
  in.smallestAspect = kGameSmallest;
  in.largestAspect = kGameLargest;
  return in;
}

// The expected numbers follow from rounding down. In the 16:9 case 768 × 16/9 = 1365.3 gives a
// 1365 source, shiftX is (1365 − 1024)/2 = 170, and 1365 × 1080/768 = 1919.5 puts the clear column
// at 1919. In the 5:4 case 1024/1.25 = 819.2 gives 819 rows and shiftY (819 − 768)/2 = 25.
TEST(ComputeWideScreen, GameDesktopsWithTheirLogLines) {
  struct Case {
    uint32_t w, h, dw, dh;
    const char* setting;
    bool wide;
    TRect dest;
    int shiftX, shiftY;
    std::vector<std::string> log;
  } cases[] = {
      // 16:9: the source widens to 16:9, a column short of the right edge.
      {1024,
       768,
       1920,
       1080,
       "system",
       true,
       {0, 0, 1920, 1080},
       170,
       0,
       {"Destination rect: 0,0-1920,1080", "Source rect: 0,0-1365,768",
        "Clear rects: 1. Size last rect: 1919,0-1920,1080", "Desktop resolution:1920,1080"}},
      // 5:4: the source grows downward to 1.25.
      {1024,
       768,
       1280,
       1024,
       "system",
       true,
       {0, 0, 1280, 1024},
       0,
       25,
       {"Destination rect: 0,0-1280,1024", "Source rect: 0,0-1024,819", "Desktop resolution:1280,1024"}},
      // 4:3 with the game's own 32-bit mode: the mode is switched, no stretch.
      {1024,
       768,
       1024,
       768,
       "system",
       false,
       {0, 0, 1024, 768},
       0,
       0,
       {"Destination rect: 0,0-1024,768", "Source rect: 0,0-1024,768", "Desktop resolution:1024,768"}},
      // The same forced to wide screen: stretched over the unchanged desktop.
      {1024,
       768,
       1024,
       768,
       "yes",
       true,
       {0, 0, 1024, 768},
       0,
       0,
       {"Destination rect: 0,0-1024,768", "Source rect: 0,0-1024,768", "Desktop resolution:1024,768"}},
      // 21:9 is held at 16:9 and centred; the last clear rect starts where a
      // height-only stretch of the source would end.
      {1024,
       768,
       2560,
       1080,
       "system",
       true,
       {320, 0, 2240, 1080},
       170,
       0,
       {"Destination rect: 320,0-2240,1080", "Source rect: 0,0-1365,768",
        "Clear rects: 3. Size last rect: 1919,0-2560,1080", "Desktop resolution:2560,1080"}},
      // 16:10.
      {1024,
       768,
       1920,
       1200,
       "system",
       true,
       {0, 0, 1920, 1200},
       102,
       0,
       {"Destination rect: 0,0-1920,1200", "Source rect: 0,0-1228,768",
        "Clear rects: 1. Size last rect: 1918,0-1920,1200", "Desktop resolution:1920,1200"}},
      // A 4:3 game on 16:9 is wide whatever the setting says.
      {800,
       600,
       1920,
       1080,
       "no",
       true,
       {0, 0, 1920, 1080},
       133,
       0,
       {"Destination rect: 0,0-1920,1080", "Source rect: 0,0-1066,600",
        "Clear rects: 1. Size last rect: 1918,0-1920,1080", "Desktop resolution:1920,1080"}},
      {800,
       600,
       1280,
       1024,
       "system",
       true,
       {0, 0, 1280, 1024},
       0,
       20,
       {"Destination rect: 0,0-1280,1024", "Source rect: 0,0-800,640", "Desktop resolution:1280,1024"}},
  };
  for (const Case& c : cases) {
    // The trace names the desktop and setting, so a failing row can be told apart from the others.
    SCOPED_TRACE(std::to_string(c.dw) + "x" + std::to_string(c.dh) + " " + c.setting);
    WideScreenLayout out = ComputeWideScreen(GameInput(c.w, c.h, c.dw, c.dh, c.setting));
    EXPECT_EQ(out.wide, c.wide);
    EXPECT_EQ(out.destRect, c.dest);
    EXPECT_EQ(out.shiftX, c.shiftX);
    EXPECT_EQ(out.shiftY, c.shiftY);
    EXPECT_EQ(out.sourceRect.left, 0);
    EXPECT_EQ(out.sourceRect.top, 0);
    EXPECT_EQ(out.logLines, c.log);
    // Only "yes" or "no" comes back, never "system", so the decided value can be stored in place
    // of the input.
    EXPECT_EQ(out.wideScreenSetting, c.wide ? "yes" : "no");
    // The logical size is checked only in the wide cases, where it equals the destination size.
    if (c.wide) {
      EXPECT_EQ(out.logicalWidth, c.dest.Width());
      EXPECT_EQ(out.logicalHeight, c.dest.Height());
    }
  }
}

// On 2560×1080 the bars are 0–320 and 2240–2560 beside the centred picture, and a third rect
// repeats the tail from 1919. A list compared as a whole also fixes their order.
TEST(ComputeWideScreen, BarsBesideANarrowDestinationAreCleared) {
  WideScreenLayout out = ComputeWideScreen(GameInput(1024, 768, 2560, 1080, "system"));
  std::vector<TRect> want = {{0, 0, 320, 1080}, {2240, 0, 2560, 1080}, {1919, 0, 2560, 1080}};
  EXPECT_EQ(out.clearRects, want);
  // Bars above and below on a desktop narrower than the smallest aspect.
  WideScreenInput in = GameInput(1024, 768, 1280, 1024, "yes");
  // Both limits are narrowed to one aspect, so the picture cannot widen to fill 1280×1024. It
  // keeps 1280 × 3/4 = 960 rows, leaving (1024 − 960)/2 = 32 rows of bar above and below.
  in.smallestAspect = in.largestAspect = kDefaultAspectLimit;
  out = ComputeWideScreen(in);
  EXPECT_EQ(out.destRect, (TRect{0, 32, 1280, 992}));
  want = {{0, 0, 1280, 32}, {0, 992, 1280, 1024}};
  EXPECT_EQ(out.clearRects, want);
}

TEST(ComputeWideScreen, BuiltInLimitsKeepThePictureAt4To3) {
  WideScreenInput in = GameInput(1024, 768, 1920, 1080, "system");
  in.smallestAspect = in.largestAspect = kDefaultAspectLimit;
  WideScreenLayout out = ComputeWideScreen(in);
  EXPECT_TRUE(out.wide);
  EXPECT_EQ(out.sourceRect, (TRect{0, 0, 1024, 768}));
  // 1080 × 4/3 = 1440 columns, centred as (1920 − 1440)/2 = 240. The source is not widened, so
  // there is no shift.
  EXPECT_EQ(out.destRect, (TRect{240, 0, 1680, 1080}));
  EXPECT_EQ(out.shiftX, 0);
}

TEST(ComputeWideScreen, WithoutA32BitModeOfItsSizeA4To3GameStretches) {
  WideScreenInput in = GameInput(1024, 768, 1024, 768, "no");
  // The game's size exists only at 16 bits, so there is no mode to switch to. The result is wide
  // even under "no", and the setting is rewritten to "yes".
  in.modes = {{1024, 768, 16}, {800, 600, 32}};
  WideScreenLayout out = ComputeWideScreen(in);
  EXPECT_TRUE(out.wide);
  EXPECT_EQ(out.wideScreenSetting, "yes");
  // No stored setting decides from the aspect ("system").
  EXPECT_TRUE(ComputeWideScreen(GameInput(1024, 768, 1920, 1080, nullptr)).wide);
  // 1152×864 is 4:3 like the game, so "system" keeps it narrow.
  EXPECT_FALSE(ComputeWideScreen(GameInput(1024, 768, 1152, 864, nullptr)).wide);
}

TEST(ComputeWideScreen, AnUnknownDesktopSizeDoesNotDivideByZero) {
  // Any zero desktop side falls back to the game size as the desktop, as the last log line shows.
  for (auto [dw, dh] : {std::pair<uint32_t, uint32_t>{1920, 0}, {0, 1080}, {0, 0}}) {
    WideScreenLayout out = ComputeWideScreen(GameInput(1024, 768, dw, dh, "system"));
    EXPECT_FALSE(out.wide);
    EXPECT_EQ(out.destRect, (TRect{0, 0, 1024, 768}));
    EXPECT_EQ(out.logLines.back(), "Desktop resolution:1024,768");
  }
  // A zero game height (never accepted by the settings) stays finite too.
  WideScreenLayout out = ComputeWideScreen(GameInput(1024, 0, 1920, 1080, "system"));
  EXPECT_TRUE(std::isfinite(out.aspect));
  EXPECT_TRUE(out.clearRects.empty());
}

TEST(PixelFormat, MasksGiveShiftsAndBitCounts) {
  // The shift is the lowest set bit and the bit count is the width of the mask. A zero mask gives
  // shift 255 and 0 bits.
  TPixelFormatEntry e = MakePixelFormatEntry(0xF800);
  EXPECT_EQ(e.shift, 11);
  EXPECT_EQ(e.bits, 5);
  e = MakePixelFormatEntry(0x07E0);
  EXPECT_EQ(e.shift, 5);
  EXPECT_EQ(e.bits, 6);
  e = MakePixelFormatEntry(0);
  EXPECT_EQ(e.shift, 255);
  EXPECT_EQ(e.bits, 0);

  TPixelFormat rgb565 = MakePixelFormat(0xF800, 0x07E0, 0x001F);
  // 0xFF8040 packs as red 0xFF>>3 = 31 at bit 11 (0xF800), green 0x80>>2 = 32 at bit 5 (0x400) and
  // blue 0x40>>3 = 8, giving 0xFC08. With the flag false the result is 0.
  EXPECT_EQ(ColorToPixel(rgb565, true, 0xFF8040), 0xFC08u);
  EXPECT_EQ(ColorToPixel(rgb565, false, 0xFF8040), 0u);
  TPixelFormat xrgb = MakePixelFormat(0xFF0000, 0xFF00, 0xFF);
  EXPECT_EQ(ColorToPixel(xrgb, true, 0x123456), 0x123456u);
  // An empty channel contributes nothing.
  EXPECT_EQ(ColorToPixel(MakePixelFormat(0xFF0000, 0, 0xFF), true, 0x123456), 0x120056u);
}

// Each glyph is kOverlayGlyphWidth column bytes with bit n as row n. Bit 7 must be clear, every
// printable character from 33 to 126 needs at least one dot, and no two may share a pattern.
TEST(OverlayFont, EveryGlyphIsItsOwnAndFitsSevenRows) {
  std::set<std::vector<uint8_t>> seen;
  for (char c = 33; c < 127; ++c) {
    const uint8_t* g = OverlayGlyph(c);
    std::vector<uint8_t> cols(g, g + kOverlayGlyphWidth);
    bool any = false;
    for (uint8_t col : cols) {
      EXPECT_EQ(col & 0x80, 0) << c;
      any = any || col != 0;
    }
    EXPECT_TRUE(any) << c;
    EXPECT_TRUE(seen.insert(cols).second) << "glyph of '" << c << "' repeats another";
  }
  // A character outside the table gets the very glyph pointer of '?'.
  EXPECT_EQ(OverlayGlyph('\x01'), OverlayGlyph('?'));
}

struct Canvas {
  // Every byte starts at 0x11, so untouched pixels read 0x111111. The 8 bytes past the last row
  // let a write beyond the buffer show up in the final byte.
  Canvas(int w, int h) : pixels(static_cast<size_t>(w) * h * 4 + 8, 0x11), w(w), h(h) {}
  PixelBuffer Buffer() { return PixelBuffer{pixels.data(), w, h, w * 4}; }
  uint32_t At(int x, int y) const {
    const uint8_t* p = &pixels[(static_cast<size_t>(y) * w + x) * 4];
    // Only the first three bytes are read, so the fourth byte never affects a comparison.
    return p[0] | (p[1] << 8) | (p[2] << 16);
  }
  std::vector<uint8_t> pixels;
  int w, h;
};

TEST(OverlayFont, TextIsDrawnDotByDotWithLinesAndClipping) {
  Canvas c(40, 24);
  // The T is expected at the starting column one line height lower. The newline and carriage
  // return together start a new line without shifting it sideways.
  DrawOverlayText(c.Buffer(), 2, 1, "1\n\rT", 0xFF00FF);
  const uint8_t* one = OverlayGlyph('1');
  const uint8_t* tee = OverlayGlyph('T');
  for (int col = 0; col < kOverlayGlyphWidth; ++col)
    for (int row = 0; row < kOverlayGlyphHeight; ++row) {
      // A dot is bit row of the column byte: set means the text colour, clear means the untouched
      // background.
      EXPECT_EQ(c.At(2 + col, 1 + row), (one[col] >> row) & 1 ? 0xFF00FFu : 0x111111u) << col << "," << row;
      EXPECT_EQ(c.At(2 + col, 1 + kOverlayLineHeight + row), (tee[col] >> row) & 1 ? 0xFF00FFu : 0x111111u);
    }
  // Off the edges nothing is written outside the buffer.
  DrawOverlayText(c.Buffer(), -3, 20, "WW", 0);
  DrawOverlayText(c.Buffer(), 38, -4, "W", 0);
  EXPECT_EQ(c.pixels[c.pixels.size() - 1], 0x11);
  EXPECT_EQ(c.At(1, 20), 0u);  // the first W's last column
  EXPECT_EQ(c.At(0, 20), 0x111111u);

  Canvas f(10, 10);
  // Right and bottom are exclusive: the outline covers x 2–5 and y 3–7. The inside (3,5) and the
  // points just outside, (6,5) and (3,8), keep the background.
  DrawOverlayFrame(f.Buffer(), TRect{2, 3, 6, 8}, 0xFF00FF);
  EXPECT_EQ(f.At(2, 3), 0xFF00FFu);
  EXPECT_EQ(f.At(5, 7), 0xFF00FFu);
  EXPECT_EQ(f.At(5, 5), 0xFF00FFu);
  EXPECT_EQ(f.At(3, 5), 0x111111u);
  EXPECT_EQ(f.At(6, 5), 0x111111u);
  EXPECT_EQ(f.At(3, 8), 0x111111u);
}

}  // namespace
}  // namespace kalio
