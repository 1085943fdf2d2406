/*
 * Places a fixed-size game picture on the desktop, and draws a small text and frame overlay into
 * raw 32-bit pixel buffers. ComputeWideScreen depends only on its input. It decides between a
 * display mode of the game's own size and stretching, widens or heightens the source to the
 * desktop's aspect within the input's limits, centres the destination, and returns the strips to
 * clear and the lines to log. The pixel-format helpers turn channel masks into a shift and a bit
 * count, then pack 8-bit RGB into that format. The overlay drawers write B, G, R, A bytes through
 * a clipping PutPixel, using a built-in table of 5-column glyphs.
 */
#include "engine/display_layout.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kalio {

namespace {

// Process-wide values shared by the setter and getters below; both start at kDefaultAspectLimit.
float gSmallestAspect = kDefaultAspectLimit;
float gLargestAspect = kDefaultAspectLimit;

// Halves to even, as every rounding of the layout.
int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

void PutPixel(const PixelBuffer& b, int x, int y, uint32_t colour) {
  // Pixels outside the buffer are dropped, so callers may draw partly off screen. The low three
  // bytes of colour become B, G and R, so 0x00FF0000 writes red, and alpha is always opaque.
  if (x < 0 || y < 0 || x >= b.width || y >= b.height) return;
  uint8_t* p = b.pixels + static_cast<size_t>(y) * static_cast<size_t>(b.pitch) + static_cast<size_t>(x) * 4;
  p[0] = static_cast<uint8_t>(colour);
  p[1] = static_cast<uint8_t>(colour >> 8);
  p[2] = static_cast<uint8_t>(colour >> 16);
  p[3] = 0xFF;
}

// Columns of each glyph, left to right; bit 0 is the top row.
constexpr uint8_t kFont[95][5] = {
    {0x00, 0x00, 0x00, 0x00, 0x00},  // ' '
    {0x00, 0x00, 0x5F, 0x00, 0x00},  // '!'
    {0x00, 0x07, 0x00, 0x07, 0x00},  // '"'
    {0x14, 0x7F, 0x14, 0x7F, 0x14},  // '#'
    {0x24, 0x2A, 0x7F, 0x2A, 0x12},  // '$'
    {0x23, 0x13, 0x08, 0x64, 0x62},  // '%'
    {0x36, 0x49, 0x55, 0x22, 0x50},  // '&'
    {0x00, 0x05, 0x03, 0x00, 0x00},  // '''
    {0x00, 0x1C, 0x22, 0x41, 0x00},  // '('
    {0x00, 0x41, 0x22, 0x1C, 0x00},  // ')'
    {0x14, 0x08, 0x3E, 0x08, 0x14},  // '*'
    {0x08, 0x08, 0x3E, 0x08, 0x08},  // '+'
    {0x00, 0x50, 0x30, 0x00, 0x00},  // ','
    {0x08, 0x08, 0x08, 0x08, 0x08},  // '-'
    {0x00, 0x60, 0x60, 0x00, 0x00},  // '.'
    {0x20, 0x10, 0x08, 0x04, 0x02},  // '/'
    {0x3E, 0x51, 0x49, 0x45, 0x3E},  // '0'
    {0x00, 0x42, 0x7F, 0x40, 0x00},  // '1'
    {0x42, 0x61, 0x51, 0x49, 0x46},  // '2'
    {0x21, 0x41, 0x45, 0x4B, 0x31},  // '3'
    {0x18, 0x14, 0x12, 0x7F, 0x10},  // '4'
    {0x27, 0x45, 0x45, 0x45, 0x39},  // '5'
    {0x3C, 0x4A, 0x49, 0x49, 0x30},  // '6'
    {0x01, 0x71, 0x09, 0x05, 0x03},  // '7'
    {0x36, 0x49, 0x49, 0x49, 0x36},  // '8'
    {0x06, 0x49, 0x49, 0x29, 0x1E},  // '9'
    {0x00, 0x36, 0x36, 0x00, 0x00},  // ':'
    {0x00, 0x56, 0x36, 0x00, 0x00},  // ';'
    {0x08, 0x14, 0x22, 0x41, 0x00},  // '<'
    {0x14, 0x14, 0x14, 0x14, 0x14},  // '='
    {0x00, 0x41, 0x22, 0x14, 0x08},  // '>'
    {0x02, 0x01, 0x51, 0x09, 0x06},  // '?'
    {0x32, 0x49, 0x79, 0x41, 0x3E},  // '@'
    {0x7E, 0x11, 0x11, 0x11, 0x7E},  // 'A'
    {0x7F, 0x49, 0x49, 0x49, 0x36},  // 'B'
    {0x3E, 0x41, 0x41, 0x41, 0x22},  // 'C'
    {0x7F, 0x41, 0x41, 0x22, 0x1C},  // 'D'
    {0x7F, 0x49, 0x49, 0x49, 0x41},  // 'E'
    {0x7F, 0x09, 0x09, 0x09, 0x01},  // 'F'
    {0x3E, 0x41, 0x49, 0x49, 0x7A},  // 'G'
    {0x7F, 0x08, 0x08, 0x08, 0x7F},  // 'H'
    {0x00, 0x41, 0x7F, 0x41, 0x00},  // 'I'
    {0x20, 0x40, 0x41, 0x3F, 0x01},  // 'J'
    {0x7F, 0x08, 0x14, 0x22, 0x41},  // 'K'
    {0x7F, 0x40, 0x40, 0x40, 0x40},  // 'L'
    {0x7F, 0x02, 0x0C, 0x02, 0x7F},  // 'M'
    {0x7F, 0x04, 0x08, 0x10, 0x7F},  // 'N'
    {0x3E, 0x41, 0x41, 0x41, 0x3E},  // 'O'
    {0x7F, 0x09, 0x09, 0x09, 0x06},  // 'P'
    {0x3E, 0x41, 0x51, 0x21, 0x5E},  // 'Q'
    {0x7F, 0x09, 0x19, 0x29, 0x46},  // 'R'
    {0x46, 0x49, 0x49, 0x49, 0x31},  // 'S'
    {0x01, 0x01, 0x7F, 0x01, 0x01},  // 'T'
    {0x3F, 0x40, 0x40, 0x40, 0x3F},  // 'U'
    {0x1F, 0x20, 0x40, 0x20, 0x1F},  // 'V'
    {0x3F, 0x40, 0x38, 0x40, 0x3F},  // 'W'
    {0x63, 0x14, 0x08, 0x14, 0x63},  // 'X'
    {0x07, 0x08, 0x70, 0x08, 0x07},  // 'Y'
    {0x61, 0x51, 0x49, 0x45, 0x43},  // 'Z'
    {0x00, 0x7F, 0x41, 0x41, 0x00},  // '['
    {0x02, 0x04, 0x08, 0x10, 0x20},  // '\'
    {0x00, 0x41, 0x41, 0x7F, 0x00},  // ']'
    {0x04, 0x02, 0x01, 0x02, 0x04},  // '^'
    {0x40, 0x40, 0x40, 0x40, 0x40},  // '_'
    {0x00, 0x01, 0x02, 0x04, 0x00},  // '`'
    {0x20, 0x54, 0x54, 0x54, 0x78},  // 'a'
    {0x7F, 0x48, 0x44, 0x44, 0x38},  // 'b'
    {0x38, 0x44, 0x44, 0x44, 0x20},  // 'c'
    {0x38, 0x44, 0x44, 0x48, 0x7F},  // 'd'
    {0x38, 0x54, 0x54, 0x54, 0x18},  // 'e'
    {0x08, 0x7E, 0x09, 0x01, 0x02},  // 'f'
    {0x0C, 0x52, 0x52, 0x52, 0x3E},  // 'g'
    {0x7F, 0x08, 0x04, 0x04, 0x78},  // 'h'
    {0x00, 0x44, 0x7D, 0x40, 0x00},  // 'i'
    {0x20, 0x40, 0x44, 0x3D, 0x00},  // 'j'
    {0x7F, 0x10, 0x28, 0x44, 0x00},  // 'k'
    {0x00, 0x41, 0x7F, 0x40, 0x00},  // 'l'
    {0x7C, 0x04, 0x18, 0x04, 0x78},  // 'm'
    {0x7C, 0x08, 0x04, 0x04, 0x78},  // 'n'
    {0x38, 0x44, 0x44, 0x44, 0x38},  // 'o'
    {0x7C, 0x14, 0x14, 0x14, 0x08},  // 'p'
    {0x08, 0x14, 0x14, 0x18, 0x7C},  // 'q'
    {0x7C, 0x08, 0x04, 0x04, 0x08},  // 'r'
    {0x48, 0x54, 0x54, 0x54, 0x20},  // 's'
    {0x04, 0x3F, 0x44, 0x40, 0x20},  // 't'
    {0x3C, 0x40, 0x40, 0x20, 0x7C},  // 'u'
    {0x1C, 0x20, 0x40, 0x20, 0x1C},  // 'v'
    {0x3C, 0x40, 0x30, 0x40, 0x3C},  // 'w'
    {0x44, 0x28, 0x10, 0x28, 0x44},  // 'x'
    {0x0C, 0x50, 0x50, 0x50, 0x3C},  // 'y'
    {0x44, 0x64, 0x54, 0x4C, 0x44},  // 'z'
    {0x00, 0x08, 0x36, 0x41, 0x00},  // '{'
    {0x00, 0x00, 0x7F, 0x00, 0x00},  // '|'
    {0x00, 0x41, 0x36, 0x08, 0x00},  // '}'
    {0x08, 0x04, 0x08, 0x10, 0x08},  // '~'
};

}  // namespace

// Stored as given, with no check of order or range.
void SetWideScreenAspectLimits(float smallest, float largest) {
  gSmallestAspect = smallest;
  gLargestAspect = largest;
}
float SmallestWideScreenAspect() { return gSmallestAspect; }
float LargestWideScreenAspect() { return gLargestAspect; }

// Example output: "0,0-1920,1080".
std::string FormatRect(const TRect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

WideScreenLayout ComputeWideScreen(const WideScreenInput& in) {
  WideScreenLayout out;
  const int w = static_cast<int>(in.screenWidth);
  const int h = static_cast<int>(in.screenHeight);

  // A 4:3 game is shown in a display mode of its own size when the desktop
  // offers one in 32 bits; anything else is stretched over the desktop.
  bool wide = static_cast<double>(in.screenHeight) != static_cast<double>(in.screenWidth) * 3.0 / 4.0;
  if (!wide) {
    wide = true;
    for (const TDisplayMode& m : in.modes)
      if (m.bitsPerPixel == 32 && m.width == w && m.height == h) wide = false;
  }

  // An unknown desktop (size 0) would divide by zero: lay out for a desktop
  // of the game's own size, which asks for no stretching at all.
  uint32_t dw = in.desktopWidth;
  uint32_t dh = in.desktopHeight;
  if (dw == 0 || dh == 0) {
    dw = in.screenWidth;
    dh = in.screenHeight;
  }
  out.desktopWidth = dw;
  out.desktopHeight = dh;
  // dh can be zero here only when the game height is zero too; then both aspects are 0 and diff is
  // 0. A zero game height alone makes gameAspect equal desktopAspect, so no resizing follows
  // either.
  const float desktopAspect = dh == 0 ? 0.0f : static_cast<float>(dw) / static_cast<float>(dh);
  const float gameAspect =
      h == 0 ? desktopAspect : static_cast<float>(in.screenWidth) / static_cast<float>(h);
  const float diff = desktopAspect - gameAspect;

  if (!wide) {
    // An explicit setting other than "system" decides. Otherwise, aspects that differ by 0.1 or
    // more count as wide.
    if (in.wideScreenSetting && *in.wideScreenSetting != "system")
      wide = *in.wideScreenSetting == "yes";
    else
      wide = std::fabs(diff) >= 0.1f;
  }

  int destWidth = static_cast<int>(dw);
  int destHeight = static_cast<int>(dh);
  int sourceWidth = w;
  int sourceHeight = h;
  float aspect = desktopAspect;
  // The products are taken in double from the single-precision aspect: the
  // aspect is the stored value, the arithmetic around it is exact.
  if (diff > 0) {
    // Example: a 640 × 480 game on a 1920 × 1080 desktop, with largestAspect at least 1.7778,
    // gives destWidth = 1920 and sourceWidth = trunc(853.3) = 853.
    aspect = std::min(aspect, in.largestAspect);
    destWidth = RoundEven(static_cast<double>(aspect) * dh);
    sourceWidth = static_cast<int>(std::trunc(static_cast<double>(aspect) * h));
  } else if (diff < 0 && aspect > 0) {
    // Example: a 640 × 480 game on a 1280 × 1024 desktop (aspect 1.25), with smallestAspect at
    // most 1.25, gives destHeight = 1024 and sourceHeight = 512.
    aspect = std::max(aspect, in.smallestAspect);
    destHeight = RoundEven(static_cast<double>(dw) / static_cast<double>(aspect));
    sourceHeight = RoundEven(static_cast<double>(w) / static_cast<double>(aspect));
  }
  out.aspect = aspect;

  out.sourceRect = TRect{0, 0, sourceWidth, sourceHeight};
  // Half the added source, floored by >>: 853 gives 106 and 512 gives 16. Any shift forces wide,
  // even in the 1.25 example, where the aspects differ by less than 0.1.
  out.shiftX = (sourceWidth - w) >> 1;
  out.shiftY = (sourceHeight - h) >> 1;
  if (out.shiftX != 0 || out.shiftY != 0) wide = true;

  if (wide) {
    // Centred on the desktop; in both examples, left and top come out as 0.
    int left = (static_cast<int>(dw) - destWidth) >> 1;
    int top = (static_cast<int>(dh) - destHeight) >> 1;
    out.destRect = TRect{left, top, left + destWidth, top + destHeight};
    out.logicalWidth = destWidth;
    out.logicalHeight = destHeight;
  } else {
    // A non-wide game runs in a mode of its own size, so its destination is the game size at the
    // origin and no side bars are added.
    out.destRect = TRect{0, 0, w, h};
    out.logicalWidth = out.destRect.Width();
    out.logicalHeight = out.destRect.Height();
  }
  out.wide = wide;
  out.wideScreenSetting = wide ? "yes" : "no";

  const TRect& d = out.destRect;
  const int desktopW = static_cast<int>(dw);
  const int desktopH = static_cast<int>(dh);
  // Adds bars left and right when the picture is narrower than the desktop, otherwise above and
  // below when it is shorter; at most one pair.
  if (d.left > 0) {
    out.clearRects.push_back(TRect{0, 0, d.left, d.bottom});
    out.clearRects.push_back(TRect{d.right, 0, desktopW, d.bottom});
  } else if (d.top > 0) {
    out.clearRects.push_back(TRect{0, 0, d.right, d.top});
    out.clearRects.push_back(TRect{0, d.bottom, desktopW, desktopH});
  }
  // Where the stretched source ends when it is scaled by height alone; a
  // column short of the desktop's right edge is cleared as well.
  if (sourceHeight > 0) {
    // Example: 853 × 1080 / 480 = 1919 in integer division, one short of 1920, so column 1919 …
    // 1920 is cleared. 640 × 1024 / 512 = 1280 adds nothing. The product is taken in 64 bits.
    int64_t edge = int64_t{sourceWidth} * desktopH / sourceHeight;
    if (edge < desktopW) out.clearRects.push_back(TRect{static_cast<int>(edge), 0, desktopW, d.bottom});
  }

  out.logLines.push_back("Destination rect: " + FormatRect(out.destRect));
  out.logLines.push_back("Source rect: " + FormatRect(out.sourceRect));
  if (!out.clearRects.empty())
    out.logLines.push_back("Clear rects: " + std::to_string(out.clearRects.size()) +
                           ". Size last rect: " + FormatRect(out.clearRects.back()));
  out.logLines.push_back("Desktop resolution:" + std::to_string(dw) + "," + std::to_string(dh));
  return out;
}

TPixelFormatEntry MakePixelFormatEntry(uint32_t mask) {
  TPixelFormatEntry e;
  e.mask = mask;
  if (mask == 0) {
    // A shift of 255 with 0 bits marks an absent channel, which ColorToPixel then turns into 0.
    e.shift = 255;
    e.bits = 0;
    return e;
  }
  // The lowest and highest set bits bound the channel: 0xF800 gives shift 11 and 5 bits. Clear
  // bits between them still count toward bits.
  int low = 0;
  while (!(mask & (1u << low))) ++low;
  int high = 31;
  while (!(mask & (1u << high))) --high;
  e.shift = static_cast<uint8_t>(low);
  e.bits = static_cast<uint8_t>(high - low + 1);
  return e;
}

TPixelFormat MakePixelFormat(uint32_t redMask, uint32_t greenMask, uint32_t blueMask) {
  return TPixelFormat{MakePixelFormatEntry(redMask), MakePixelFormatEntry(greenMask),
                      MakePixelFormatEntry(blueMask)};
}

uint32_t ColorToPixel(const TPixelFormat& f, bool displayReady, uint32_t rgb) {
  // Returns 0 until the display is ready, whatever the format.
  if (!displayReady) return 0;
  auto channel = [](uint32_t value, const TPixelFormatEntry& e) -> uint32_t {
    // An empty or over-wide channel contributes nothing rather than shifting
    // by an out-of-range amount.
    if (e.bits == 0 || e.bits > 8 || e.shift > 31) return 0;
    // Keeps the top bits of the 8-bit value: red 0xFF into 5 bits at shift 11 gives (0xFF >> 3) <<
    // 11 = 0xF800.
    return (value >> (8 - e.bits)) << e.shift;
  };
  return channel((rgb >> 16) & 0xFF, f.red) | channel((rgb >> 8) & 0xFF, f.green) |
         channel(rgb & 0xFF, f.blue);
}

const uint8_t* OverlayGlyph(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  // Codes outside printable ASCII, including every byte of a multi-byte UTF-8 character, show as
  // '?'. Entry 0 of the table is the space.
  if (u < 32 || u > 126) u = '?';
  return kFont[u - 32];
}

void DrawOverlayText(const PixelBuffer& buffer, int x, int y, const std::string& text, uint32_t colour) {
  if (buffer.pixels == nullptr) return;
  int penX = x;
  int penY = y;
  for (char c : text) {
    // '\n' goes back to x and down one line; '\r' goes back to x only, so "\r\n" acts as a single
    // newline.
    if (c == '\n') {
      penX = x;
      penY += kOverlayLineHeight;
      continue;
    }
    if (c == '\r') {
      penX = x;
      continue;
    }
    const uint8_t* glyph = OverlayGlyph(c);
    for (int col = 0; col < kOverlayGlyphWidth; ++col)
      for (int row = 0; row < kOverlayGlyphHeight; ++row)
        if (glyph[col] & (1u << row)) PutPixel(buffer, penX + col, penY + row, colour);
    penX += kOverlayAdvance;
  }
}

void DrawOverlayFrame(const PixelBuffer& buffer, const TRect& r, uint32_t colour) {
  if (buffer.pixels == nullptr || r.IsEmpty()) return;
  // Draws a one-pixel outline just inside r; right and bottom are exclusive, hence the −1.
  for (int x = r.left; x < r.right; ++x) {
    PutPixel(buffer, x, r.top, colour);
    PutPixel(buffer, x, r.bottom - 1, colour);
  }
  for (int y = r.top; y < r.bottom; ++y) {
    PutPixel(buffer, r.left, y, colour);
    PutPixel(buffer, r.right - 1, y, colour);
  }
}

}  // namespace kalio
