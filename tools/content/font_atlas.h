// Bitmap fonts for the text widgets, rendered from an outline font: one
// atlas of glyphs (white unless coloured) whose alpha is the coverage, every
// cell the full line height with the baseline at the same row, and the font
// resource's table of where each character sits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kalio::content {

struct FontRecipe {
  std::string file;  // the outline font (TrueType/OpenType)
  int size = 16;     // pixel size of the em
  // The glyphs' own colour (white lets a widget tint them).
  uint32_t colour = 0xFFFFFFFFu;
  // Outline around every glyph, baked into the picture (0 = none).
  int outline = 0;
  uint32_t outlineColour = 0xFF000000u;
  // Drop shadow of glyph and outline, offset and blurred (0, 0 = none).
  int shadowX = 0;
  int shadowY = 0;
  int shadowBlur = 0;
  uint32_t shadowColour = 0x80000000u;
  // Extra spacing after every character.
  int tracking = 0;
  // Pixels between the ink of neighbouring digits, the same for every pair
  // (a face's own digit spacing may leave a wide gap after a "4" or a "1",
  // so that "44" reads as two numbers); -1 keeps the face's advances.
  int digitSpacing = -1;
  // Characters beyond Latin-1 to include when the font has them.
  std::u32string extra = U"\u2018\u2019\u201C\u201D\u2013\u2014\u2026\u20AC\u2022";
  int atlasWidth = 512;
};

// Reads a ".font" file's text; relative font paths are taken from baseFolder.
// Throws std::runtime_error on a malformed file.
FontRecipe ParseFontRecipe(const std::string& text, const std::string& baseFolder);

struct GlyphCell {
  uint32_t code = 0;
  int left = 0, top = 0, width = 0, height = 0;
  int wleft = 0, wright = 0;
};

struct FontAtlas {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // straight (not premultiplied) R, G, B, A
  int lineHeight = 0;         // every cell's height
  int baseline = 0;           // row of the baseline inside a cell
  std::vector<GlyphCell> cells;
};

// False with a reason when the font cannot be opened or rendered.
bool RenderFontAtlas(const FontRecipe& recipe, FontAtlas& atlas, std::string& error);

// One "resource" element of type "FontResource" for the atlas.
std::string FontResourceXml(const std::string& name, const std::string& dataPath, const FontAtlas& atlas);
// A whole resource definition file around the given "resource" elements.
std::string ResourceDefinitionXml(const std::vector<std::string>& resources);

}  // namespace kalio::content
