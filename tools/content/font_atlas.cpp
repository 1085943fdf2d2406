/*
 * Turns a font recipe into a bitmap font atlas and the resource XML that describes it.
 * ParseFontRecipe reads the head keys, checks each one against a range and throws
 * std::runtime_error on bad input; RenderFontAtlas then rasterises codes 32..126 and 160..255 plus
 * the "extra" characters with FreeType. Each glyph is packed into a cell of shared height with
 * margins for outline and shadow, and the fill, outline and shadow layers are composited into
 * straight-alpha RGBA; rendering errors come back as false with a message. FontResourceXml writes
 * each cell's position and spacing, and ResourceDefinitionXml wraps such resource blocks in one
 * document.
 */
#include "font_atlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

#include "platform/text_units.h"
#include "recipe_file.h"

namespace kalio::content {

namespace {

// The "extra" characters as code points; malformed UTF-8 (which the decoder
// turns into U+FFFD) is refused.
std::u32string DecodeExtra(const std::string& text) {
  std::u32string out;
  for (uint32_t c : platform::Utf8CodePoints(text)) {
    // A U+FFFD written out in the text is refused as well, since it cannot be told apart from a
    // decoding error.
    if (c == 0xFFFD) throw std::runtime_error("'extra' is not UTF-8 text");
    out.push_back(static_cast<char32_t>(c));
  }
  return out;
}

// Reads a number, or uses fallback when the key is absent, and requires a whole value in
// low..high; for example size 12.5 or 300 throws.
int Int(const RecipeSection& s, const char* key, int fallback, int low, int high) {
  const double v = s.Number(key, fallback);
  if (v != std::trunc(v) || v < low || v > high)
    throw std::runtime_error(std::string("'") + key + "' must be a whole number in " + std::to_string(low) +
                             ".." + std::to_string(high));
  return static_cast<int>(v);
}

// An absent key gives fallback; a key that is present but does not parse throws instead of falling
// back.
uint32_t Colour(const RecipeSection& s, const char* key, uint32_t fallback) {
  const std::string* v = s.Find(key);
  if (!v) return fallback;
  uint32_t c = 0;
  if (!ParseColour(*v, c)) throw std::runtime_error(std::string("'") + key + "' is not a colour ($AARRGGBB)");
  return c;
}

// One rasterised character in whole pixels: bitmapLeft and bitmapTop place the bitmap against the
// pen origin and baseline, and coverage holds 0..255 per pixel, row by row.
struct Glyph {
  uint32_t code = 0;
  int bitmapLeft = 0, bitmapTop = 0, width = 0, rows = 0, advance = 0;
  std::vector<uint8_t> coverage;  // width * rows
};

// Straight-alpha "over" of one colour layer onto a premultiplied pixel.
struct Premul {
  // Premultiplied colour and the alpha covered so far.
  float r = 0, g = 0, b = 0, a = 0;
  void Under(uint32_t argb, float alpha) {
    // The new layer goes below what is already there.
    const float la = alpha * static_cast<float>(argb >> 24) / 255.0f;
    // Only the part not yet covered is added: with a at 0.5, a fully opaque layer gives k 0.5 and
    // a becomes 1, after which further layers add nothing.
    const float k = la * (1 - a);
    r += static_cast<float>((argb >> 16) & 0xFF) / 255.0f * k;
    g += static_cast<float>((argb >> 8) & 0xFF) / 255.0f * k;
    b += static_cast<float>(argb & 0xFF) / 255.0f * k;
    a += k;
  }
};

// Box blur of a float plane, run twice for a softer edge.
void Blur(std::vector<float>& plane, int w, int h, int radius) {
  // Horizontal sums go into tmp, vertical sums go back into the plane; samples past the border
  // count as zero, yet the sum is still divided by the full window, which fades the edges.
  if (radius <= 0) return;
  std::vector<float> tmp(plane.size());
  for (int pass = 0; pass < 2; ++pass) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        float sum = 0;
        for (int k = -radius; k <= radius; ++k) {
          const int xx = x + k;
          if (xx >= 0 && xx < w) sum += plane[size_t(y) * w + xx];
        }
        tmp[size_t(y) * w + x] = sum / float(2 * radius + 1);
      }
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        float sum = 0;
        for (int k = -radius; k <= radius; ++k) {
          const int yy = y + k;
          if (yy >= 0 && yy < h) sum += tmp[size_t(yy) * w + x];
        }
        plane[size_t(y) * w + x] = sum / float(2 * radius + 1);
      }
  }
}

}  // namespace

FontRecipe ParseFontRecipe(const std::string& text, const std::string& baseFolder) {
  const Recipe parsed = ParseRecipe(text);
  // More than one section is refused; only the head's keys are read.
  if (parsed.sections.size() > 1) throw std::runtime_error("a font file has no sections");
  const RecipeSection& s = parsed.Head();
  FontRecipe recipe;
  recipe.file = s.Text("file");
  if (recipe.file.empty()) throw std::runtime_error("'file' (the outline font) is missing");
  // A relative path is joined to baseFolder; a path starting with '/' or an empty baseFolder
  // leaves it as written.
  if (recipe.file.front() != '/' && !baseFolder.empty()) recipe.file = baseFolder + "/" + recipe.file;
  // The FontRecipe's own initial values are the defaults, used whenever a key is absent.
  recipe.size = Int(s, "size", recipe.size, 4, 256);
  recipe.colour = Colour(s, "color", recipe.colour);
  recipe.outline = Int(s, "outline", recipe.outline, 0, 16);
  recipe.outlineColour = Colour(s, "outline_color", recipe.outlineColour);
  if (const std::string* shadow = s.Find("shadow")) {
    // Both parts must parse as whole numbers within -16..16, e.g. "2,3" gives shadowX 2 and
    // shadowY 3.
    const auto parts = SplitList(*shadow, ',');
    double x = 0, y = 0;
    if (parts.size() != 2 || !ParseNumber(parts[0], x) || !ParseNumber(parts[1], y) || std::abs(x) > 16 ||
        std::abs(y) > 16 || x != std::trunc(x) || y != std::trunc(y))
      throw std::runtime_error("'shadow' must be two whole offsets \"x, y\"");
    recipe.shadowX = static_cast<int>(x);
    recipe.shadowY = static_cast<int>(y);
  }
  recipe.shadowBlur = Int(s, "shadow_blur", recipe.shadowBlur, 0, 8);
  recipe.shadowColour = Colour(s, "shadow_color", recipe.shadowColour);
  recipe.tracking = Int(s, "tracking", recipe.tracking, -16, 64);
  // -1 turns off the fixed digit spacing applied during rendering.
  recipe.digitSpacing = Int(s, "digit_spacing", recipe.digitSpacing, -1, 64);
  if (const std::string* extra = s.Find("extra")) recipe.extra = DecodeExtra(*extra);
  recipe.atlasWidth = Int(s, "atlas_width", recipe.atlasWidth, 64, 4096);
  return recipe;
}

bool RenderFontAtlas(const FontRecipe& recipe, FontAtlas& atlas, std::string& error) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) {
    error = "FreeType does not start";
    return false;
  }
  // The guards release FreeType on every early return; faceGuard is declared later, so it is
  // destroyed first and the face goes before its library.
  std::unique_ptr<FT_LibraryRec_, void (*)(FT_Library)> libraryGuard(
      library, [](FT_Library l) { FT_Done_FreeType(l); });
  FT_Face face = nullptr;
  if (FT_New_Face(library, recipe.file.c_str(), 0, &face) != 0) {
    error = "can not open the font " + recipe.file;
    return false;
  }
  std::unique_ptr<FT_FaceRec_, void (*)(FT_Face)> faceGuard(face, [](FT_Face f) { FT_Done_Face(f); });
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(recipe.size)) != 0) {
    error = "the font has no size " + std::to_string(recipe.size);
    return false;
  }

  std::vector<char32_t> codes;
  // Printable ASCII and the upper Latin-1 range are always requested.
  for (char32_t c = 32; c < 127; ++c) codes.push_back(c);
  for (char32_t c = 160; c < 256; ++c) codes.push_back(c);
  // Characters above 0xFFFF fail the whole atlas; extras already in the list are not added twice.
  for (char32_t c : recipe.extra)
    if (c > 0xFFFF) {
      error = "characters beyond 16 bits can not be in a font table";
      return false;
    } else if (std::find(codes.begin(), codes.end(), c) == codes.end()) {
      codes.push_back(c);
    }

  std::vector<Glyph> glyphs;
  // FreeType metrics are 26.6 fixed point, and +63 >> 6 rounds up to whole pixels: an ascender of
  // 1000/64, about 15.6, becomes 16.
  int ascent = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
  int descent = static_cast<int>((-face->size->metrics.descender + 63) >> 6);
  for (char32_t code : codes) {
    const FT_UInt index = FT_Get_Char_Index(face, code);
    // Characters the font lacks stay out of the table (the text widget logs
    // them); the space is kept whatever the font says.
    if (index == 0 && code != U' ') continue;
    // A glyph that fails to load is skipped without an error.
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) continue;
    const FT_GlyphSlot slot = face->glyph;
    Glyph g;
    g.code = code;
    // +32 >> 6 rounds the 26.6 advance to the nearest pixel: 608 (9.5) becomes 10.
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    const FT_Bitmap& bm = slot->bitmap;
    g.width = static_cast<int>(bm.width);
    g.rows = static_cast<int>(bm.rows);
    g.bitmapLeft = slot->bitmap_left;
    g.bitmapTop = slot->bitmap_top;
    g.coverage.assign(size_t(g.width) * g.rows, 0);
    for (int y = 0; y < g.rows; ++y)
      for (int x = 0; x < g.width; ++x) {
        const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
        g.coverage[size_t(y) * g.width + x] =
            bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0) : row[x];
      }
    // Each digit's width becomes its ink plus the spacing: width 7 with spacing 3 gives bitmapLeft
    // 1 and advance 10, leaving 2 pixels on the right.
    if (recipe.digitSpacing >= 0 && code >= U'0' && code <= U'9' && g.width > 0) {
      // The digit's ink with half the spacing on either side.
      g.bitmapLeft = recipe.digitSpacing / 2;
      g.advance = g.width + recipe.digitSpacing;
    }
    // The cell height grows to hold every glyph's ink above and below the baseline.
    if (g.rows > 0) {
      ascent = std::max(ascent, g.bitmapTop);
      descent = std::max(descent, g.rows - g.bitmapTop);
    }
    glyphs.push_back(std::move(g));
  }
  if (glyphs.empty()) {
    error = "the font has none of the characters";
    return false;
  }

  // Room around the ink for the outline, the blur and the shadow's offset.
  const bool shadow = recipe.shadowX != 0 || recipe.shadowY != 0 || recipe.shadowBlur > 0;
  // Two box-blur passes each reach shadowBlur pixels, hence twice the blur; e.g. outline 2, blur 3
  // and shadowX 4 give spread 8, mL 8 and mR 12.
  const int spread = recipe.outline + (shadow ? 2 * recipe.shadowBlur : 0);
  const int mL = spread + (shadow ? std::max(0, -recipe.shadowX) : 0);
  const int mR = spread + (shadow ? std::max(0, recipe.shadowX) : 0);
  const int mT = spread + (shadow ? std::max(0, -recipe.shadowY) : 0);
  const int mB = spread + (shadow ? std::max(0, recipe.shadowY) : 0);
  // Every cell has the same height, so each shelf row is exactly cellHeight tall.
  const int cellHeight = mT + ascent + descent + mB;
  atlas = FontAtlas();
  atlas.lineHeight = cellHeight;
  // The baseline's distance from the top of each cell.
  atlas.baseline = mT + ascent;

  // Shelf packing: cells left to right, a new row of equal height when the
  // width runs out. One pixel between cells keeps neighbours apart.
  constexpr int kGap = 1;
  int x = kGap, y = kGap;
  struct Placed {
    const Glyph* glyph;
    int inkLeft;
    GlyphCell cell;
  };
  std::vector<Placed> placed;
  for (const Glyph& g : glyphs) {
    // The cell covers from the pen origin, or the ink's left edge if it starts further left, to
    // the advance or the ink's right edge, whichever is further.
    const int inkLeft = std::min(0, g.bitmapLeft);
    const int inkRight = std::max(g.advance, g.bitmapLeft + g.width);
    const int w = inkRight - inkLeft + mL + mR;
    // A glyph that does not fit starts a new shelf, unless the row is still empty; an over-wide
    // glyph is then refused below instead of wrapping forever.
    if (x + w + kGap > recipe.atlasWidth && x > kGap) {
      x = kGap;
      y += cellHeight + kGap;
    }
    if (w + 2 * kGap > recipe.atlasWidth) {
      error = "a glyph is wider than the atlas";
      return false;
    }
    GlyphCell cell;
    cell.code = g.code;
    cell.left = x;
    cell.top = y;
    cell.width = w;
    cell.height = cellHeight;
    // The text widget steps by wleft, draws the cell and steps by its width
    // and wright: together the font's advance plus the tracking.
    cell.wleft = inkLeft - mL;
    // Chosen so that wleft + width + wright equals advance + tracking: inkLeft -1, margins 2 and
    // advance 7 give width 12 and wleft -3, so tracking 1 gives wright -1 and a total step of 8.
    cell.wright = g.advance + recipe.tracking - cell.wleft - w;
    placed.push_back({&g, inkLeft, cell});
    x += w + kGap;
  }
  atlas.width = recipe.atlasWidth;
  // The bottom of the last shelf plus one gap row.
  atlas.height = y + cellHeight + kGap;
  // Every byte starts at zero; the loop below writes each pixel of each cell.
  atlas.rgba.assign(size_t(atlas.width) * atlas.height * 4, 0);

  for (const Placed& p : placed) {
    const GlyphCell& c = p.cell;
    const Glyph& g = *p.glyph;
    const int w = c.width, h = c.height;
    // The glyph's coverage in cell coordinates.
    std::vector<float> ink(size_t(w) * h, 0.0f);
    // The bitmap's place in the cell: shifted right by the left margin and by any ink left of the
    // origin, with its top bitmapTop above the baseline.
    const int ox = mL - p.inkLeft + g.bitmapLeft;
    const int oy = atlas.baseline - g.bitmapTop;
    for (int gy = 0; gy < g.rows; ++gy)
      for (int gx = 0; gx < g.width; ++gx)
        ink[size_t(oy + gy) * w + ox + gx] = g.coverage[size_t(gy) * g.width + gx] / 255.0f;
    // Outline: the coverage dilated by a disc with a soft rim.
    std::vector<float> body = ink;
    if (recipe.outline > 0) {
      const int r = recipe.outline;
      for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px) {
          float best = 0;
          // The window reaches one pixel past r so the soft rim can be sampled.
          for (int dy = -r - 1; dy <= r + 1; ++dy)
            for (int dx = -r - 1; dx <= r + 1; ++dx) {
              const int sx = px + dx, sy = py + dy;
              if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
              // Full weight within r - 0.5 of the pixel, falling to zero at r + 0.5; with r 2,
              // distance 2 gets 0.5 and distance 1 gets 1.
              const float weight =
                  std::clamp(float(r) + 0.5f - std::sqrt(float(dx * dx + dy * dy)), 0.0f, 1.0f);
              best = std::max(best, ink[size_t(sy) * w + sx] * weight);
            }
          body[size_t(py) * w + px] = best;
        }
    }
    std::vector<float> shade;
    if (shadow) {
      shade.assign(size_t(w) * h, 0.0f);
      for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px) {
          // The shadow is the outlined shape moved by the shadow offset; the margins were sized so
          // the move stays inside the cell.
          const int sx = px - recipe.shadowX, sy = py - recipe.shadowY;
          if (sx >= 0 && sy >= 0 && sx < w && sy < h) shade[size_t(py) * w + px] = body[size_t(sy) * w + sx];
        }
      Blur(shade, w, h, recipe.shadowBlur);
    }
    for (int py = 0; py < h; ++py)
      for (int px = 0; px < w; ++px) {
        const size_t i = size_t(py) * w + px;
        Premul p;
        // Layers are applied front to back (fill, then outline, then shadow), each only where the
        // earlier ones left coverage.
        p.Under(recipe.colour, ink[i]);
        if (recipe.outline > 0) p.Under(recipe.outlineColour, body[i]);
        if (shadow) p.Under(recipe.shadowColour, shade[i]);
        uint8_t* out = atlas.rgba.data() + (size_t(c.top + py) * atlas.width + c.left + px) * 4;
        const float a = std::clamp(p.a, 0.0f, 1.0f);
        out[3] = static_cast<uint8_t>(std::nearbyint(a * 255));
        // Fully transparent pixels stay white so that scaling or filtering
        // tools never pull dark fringes into the glyph.
        if (out[3] == 0) {
          out[0] = out[1] = out[2] = 255;
          continue;
        }
        // Dividing by alpha turns the premultiplied sums back into straight colour for the output.
        out[0] = static_cast<uint8_t>(std::nearbyint(std::clamp(p.r / a, 0.0f, 1.0f) * 255));
        out[1] = static_cast<uint8_t>(std::nearbyint(std::clamp(p.g / a, 0.0f, 1.0f) * 255));
        out[2] = static_cast<uint8_t>(std::nearbyint(std::clamp(p.b / a, 0.0f, 1.0f) * 255));
      }
    // Cells are written in the order they were placed.
    atlas.cells.push_back(c);
  }
  return true;
}

// Each cell becomes one symbol whose name and scancode are both the decimal code point, with the
// cell's box and its wleft and wright steps.
std::string FontResourceXml(const std::string& name, const std::string& dataPath, const FontAtlas& atlas) {
  std::string xml = "    <resource name=\"" + name + "\" type=\"FontResource\" file=\"" + dataPath +
                    "\" format=\"png\">\n      <symbols>\n";
  for (const GlyphCell& c : atlas.cells) {
    const std::string code = std::to_string(c.code);
    xml += "        <symbol name=\"" + code + "\" scancode=\"" + code + "\" left=\"" +
           std::to_string(c.left) + "\" top=\"" + std::to_string(c.top) + "\" width=\"" +
           std::to_string(c.width) + "\" height=\"" + std::to_string(c.height) + "\" wleft=\"" +
           std::to_string(c.wleft) + "\" wright=\"" + std::to_string(c.wright) + "\"/>\n";
  }
  xml += "      </symbols>\n    </resource>\n";
  return xml;
}

// Each resource block is appended as written inside a single content element, in the order given.
std::string ResourceDefinitionXml(const std::vector<std::string>& resources) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<resources>\n  <content>\n";
  for (const std::string& r : resources) xml += r;
  xml += "  </content>\n</resources>\n";
  return xml;
}

}  // namespace kalio::content
