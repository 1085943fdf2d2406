// How the logical game picture is laid out on the desktop: the wide-screen
// decision with its source and destination rectangles, the display pixel
// format record, and the overlay text the FPS counter uses. Pure functions,
// no engine state, so the display maths can be checked case by case.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/region.h"

namespace kalio {

// The largest screen width or height the settings accept.
inline constexpr int kMaxScreenSide = 8192;

// A display mode the desktop offers.
struct TDisplayMode {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;
};

// The narrowest and widest picture aspects the wide-screen layout stretches
// to. Both are 4/3 until the game sets its own (this game: 1.25 and 16/9)
// before the engine starts.
inline constexpr float kDefaultAspectLimit = 4.0f / 3.0f;
void SetWideScreenAspectLimits(float smallest, float largest);
float SmallestWideScreenAspect();
float LargestWideScreenAspect();

struct WideScreenInput {
  uint32_t screenWidth = 0;  // W, the logical game size
  uint32_t screenHeight = 0;
  uint32_t desktopWidth = 0;  // the primary screen; 0 when unknown
  uint32_t desktopHeight = 0;
  std::vector<TDisplayMode> modes;
  // The "WideScreenMode" setting; nothing when it is not stored.
  std::optional<std::string> wideScreenSetting;
  float smallestAspect = kDefaultAspectLimit;
  float largestAspect = kDefaultAspectLimit;
};

struct WideScreenLayout {
  bool wide = false;
  TRect sourceRect;  // (0, 0, source width, source height)
  TRect destRect;    // desktop pixels when wide, else (0, 0, W, H)
  int shiftX = 0;    // where the W x H picture sits inside the source rect
  int shiftY = 0;
  int logicalWidth = 0;  // destination size
  int logicalHeight = 0;
  float aspect = 0;
  // The desktop size the layout was computed for (the game size when the
  // desktop size was unknown).
  uint32_t desktopWidth = 0;
  uint32_t desktopHeight = 0;
  // Desktop areas outside the destination, painted black.
  std::vector<TRect> clearRects;
  // What "WideScreenMode" is rewritten to: "yes" or "no".
  std::string wideScreenSetting;
  // The trace-log lines of the decision, in order.
  std::vector<std::string> logLines;
};

// The wide-screen decision. A 4:3 game with a matching 32-bit display mode
// is shown in that mode unless the setting (or, with "system", a desktop
// aspect that differs by 0.1 or more) asks for wide screen; otherwise the
// source grows toward the desktop's aspect (within the limits) and the
// picture is stretched over a centred destination of the desktop.
WideScreenLayout ComputeWideScreen(const WideScreenInput& in);

// "left,top-right,bottom"
std::string FormatRect(const TRect& r);

// The display pixel format: per channel a mask, the index of its lowest set
// bit (255 for an empty mask) and its bit count.
struct TPixelFormatEntry {
  uint32_t mask = 0;
  uint8_t shift = 255;
  uint8_t bits = 0;
};
struct TPixelFormat {
  TPixelFormatEntry red;
  TPixelFormatEntry green;
  TPixelFormatEntry blue;
};
TPixelFormatEntry MakePixelFormatEntry(uint32_t mask);
TPixelFormat MakePixelFormat(uint32_t redMask, uint32_t greenMask, uint32_t blueMask);
// A 0x..RRGGBB colour as a display pixel value; 0 while the display is not
// ready.
uint32_t ColorToPixel(const TPixelFormat& format, bool displayReady, uint32_t rgb);

// --- Overlay text --------------------------------------------------------
// A 5 x 7 bitmap font for printable ASCII, drawn one pixel per dot into a
// 32-bit B, G, R, X buffer. Characters outside 32..126 draw as '?'; a line
// feed starts a new line, a carriage return goes back to the line start.
inline constexpr int kOverlayGlyphWidth = 5;
inline constexpr int kOverlayGlyphHeight = 7;
inline constexpr int kOverlayAdvance = 6;
inline constexpr int kOverlayLineHeight = 10;

struct PixelBuffer {
  uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int pitch = 0;  // bytes from one row to the next
};

// The dots of a glyph: bit r of column c is row r (top row = bit 0).
const uint8_t* OverlayGlyph(char c);
// Draws text with a transparent background; dots outside the buffer are
// skipped. colour is 0x..RRGGBB.
void DrawOverlayText(const PixelBuffer& buffer, int x, int y, const std::string& text, uint32_t colour);
// A one-pixel frame just inside r.
void DrawOverlayFrame(const PixelBuffer& buffer, const TRect& r, uint32_t colour);

}  // namespace kalio
