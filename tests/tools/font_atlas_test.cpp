#include "content/font_atlas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>

#include "content/recipe_file.h"

namespace kalio::content {
namespace {

const char* const kBodyFace = "/usr/share/fonts/truetype/quicksand/Quicksand-Medium.ttf";

FontAtlas Render(const std::string& fontText) {
  FontAtlas atlas;
  std::string error;
  EXPECT_TRUE(RenderFontAtlas(ParseFontRecipe(fontText, ""), atlas, error)) << error;
  return atlas;
}

const GlyphCell* Cell(const FontAtlas& atlas, uint32_t code) {
  auto it = std::find_if(atlas.cells.begin(), atlas.cells.end(),
                         [&](const GlyphCell& c) { return c.code == code; });
  return it == atlas.cells.end() ? nullptr : &*it;
}

const uint8_t* Pixel(const FontAtlas& atlas, int x, int y) {
  return atlas.rgba.data() + (size_t(y) * atlas.width + x) * 4;
}

// Rows of ink inside a cell (alpha above half).
std::pair<int, int> InkRows(const FontAtlas& atlas, const GlyphCell& c) {
  int first = -1, last = -1;
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x)
      if (Pixel(atlas, c.left + x, c.top + y)[3] > 128) {
        if (first < 0) first = y;
        last = y;
      }
  return {first, last};
}

TEST(FontAtlasTest, PlainFontHasWhiteGlyphsInFullHeightCellsOnOneBaseline) {
  const FontAtlas atlas = Render(std::string("file = ") + kBodyFace + "\nsize = 20\n");
  ASSERT_GT(atlas.cells.size(), 190u);  // printable ASCII and Latin-1
  for (uint32_t code : {32u, 65u, 233u, 255u, 0x2019u, 0x2026u, 0x20ACu})
    EXPECT_NE(Cell(atlas, code), nullptr) << code;
  EXPECT_EQ(Cell(atlas, 127), nullptr);  // control codes stay out

  // Every cell is a full line high, and the cells of a row share their top,
  // so that glyphs drawn at one y stand on one baseline.
  for (const GlyphCell& c : atlas.cells) {
    EXPECT_EQ(c.height, atlas.lineHeight);
    EXPECT_LE(c.left + c.width, atlas.width);
    EXPECT_LE(c.top + c.height, atlas.height);
    EXPECT_EQ((c.top - 1) % (atlas.lineHeight + 1), 0) << "cell of " << c.code << " off the row grid";
  }
  // The baseline really is common: "x", "n" and "H" end their ink on the
  // same row, "p" goes below it, and "É" reaches above "E".
  const int xBottom = InkRows(atlas, *Cell(atlas, 'x')).second;
  EXPECT_EQ(InkRows(atlas, *Cell(atlas, 'n')).second, xBottom);
  EXPECT_EQ(InkRows(atlas, *Cell(atlas, 'H')).second, xBottom);
  EXPECT_NEAR(xBottom, atlas.baseline - 1, 1);
  EXPECT_GT(InkRows(atlas, *Cell(atlas, 'p')).second, xBottom);
  EXPECT_LT(InkRows(atlas, *Cell(atlas, 0xC9 /* É */)).first, InkRows(atlas, *Cell(atlas, 'E')).first);

  // Without effects the colour is white wherever there is coverage; the
  // space is an empty cell as wide as its advance.
  const GlyphCell& e = *Cell(atlas, 233);
  int covered = 0;
  for (int y = 0; y < e.height; ++y)
    for (int x = 0; x < e.width; ++x) {
      const uint8_t* p = Pixel(atlas, e.left + x, e.top + y);
      if (p[3] == 0) continue;
      ++covered;
      EXPECT_EQ(p[0], 255);
      EXPECT_EQ(p[1], 255);
      EXPECT_EQ(p[2], 255);
    }
  EXPECT_GT(covered, 20);
  const GlyphCell& space = *Cell(atlas, 32);
  EXPECT_GT(space.width + space.wleft + space.wright, 2);
  for (int y = 0; y < space.height; ++y)
    for (int x = 0; x < space.width; ++x) EXPECT_EQ(Pixel(atlas, space.left + x, space.top + y)[3], 0);
}

TEST(FontAtlasTest, OutlineAndShadowWidenTheCellButKeepTheAdvance) {
  const std::string face = std::string("file = ") + kBodyFace + "\nsize = 24\n";
  const FontAtlas plain = Render(face);
  const FontAtlas fancy =
      Render(face + "outline = 2\noutline_color = $FF102030\nshadow = 3, 2\nshadow_color = $FF000000\n");
  const GlyphCell& a = *Cell(plain, 'o');
  const GlyphCell& b = *Cell(fancy, 'o');
  EXPECT_EQ(b.width, a.width + 2 * 2 + 3);
  EXPECT_EQ(fancy.lineHeight, plain.lineHeight + 2 * 2 + 2);
  // The pen moves by the same advance, so text keeps its spacing.
  EXPECT_EQ(a.wleft + a.width + a.wright, b.wleft + b.width + b.wright);
  EXPECT_EQ(b.wleft, -2);
  // The outline colour and the shadow appear around the white glyph.
  bool outline = false, white = false, shadow = false;
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x) {
      const uint8_t* p = Pixel(fancy, b.left + x, b.top + y);
      if (p[3] == 255 && p[0] == 0x10 && p[1] == 0x20 && p[2] == 0x30) outline = true;
      if (p[3] == 255 && p[0] == 255 && p[1] == 255 && p[2] == 255) white = true;
      if (p[3] == 255 && p[0] == 0 && p[1] == 0 && p[2] == 0) shadow = true;
    }
  EXPECT_TRUE(outline);
  EXPECT_TRUE(white);
  EXPECT_TRUE(shadow);
}

// Columns of a cell that hold any ink: first and one past the last.
std::pair<int, int> InkColumns(const FontAtlas& atlas, const GlyphCell& c) {
  int first = c.width, end = 0;
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x)
      if (Pixel(atlas, c.left + x, c.top + y)[3] > 0) {
        first = std::min(first, x);
        end = std::max(end, x + 1);
      }
  return {first, end};
}

TEST(FontAtlasTest, DigitsStandEvenlyApartWhileLettersKeepTheFacesAdvances) {
  const std::string face = std::string("file = ") + kBodyFace + "\nsize = 22\n";
  const FontAtlas own = Render(face);
  const FontAtlas even = Render(face + "digit_spacing = 2\n");
  auto advance = [](const GlyphCell& c) { return c.wleft + c.width + c.wright; };
  // From the pen to the ink, and from the end of the ink to the next pen.
  auto before = [](const FontAtlas& a, const GlyphCell& c) { return c.wleft + InkColumns(a, c).first; };
  auto after = [&](const FontAtlas& a, const GlyphCell& c) {
    return advance(c) - (c.wleft + InkColumns(a, c).second);
  };
  // The face's own digits leave uneven gaps (a "4" stands wide, a "1"
  // narrow), which is why the spacing exists.
  std::set<int> ownGaps;
  for (char a = '0'; a <= '9'; ++a)
    for (char b = '0'; b <= '9'; ++b) ownGaps.insert(after(own, *Cell(own, a)) + before(own, *Cell(own, b)));
  EXPECT_GT(ownGaps.size(), 1u);
  // Evened: the ink of any digit and the next one are 2 pixels apart, and a
  // digit's picture is the face's.
  for (char d = '0'; d <= '9'; ++d) {
    const GlyphCell& c = *Cell(even, d);
    EXPECT_EQ(before(even, c), 1) << d;
    EXPECT_EQ(after(even, c), 1) << d;
    EXPECT_EQ(InkColumns(even, c).second - InkColumns(even, c).first,
              InkColumns(own, *Cell(own, d)).second - InkColumns(own, *Cell(own, d)).first)
        << d;
  }
  // Letters, the space and punctuation keep the face's advances.
  for (char ch : std::string("boutique Day ,.!"))
    EXPECT_EQ(advance(*Cell(even, ch)), advance(*Cell(own, ch))) << ch;
}

TEST(FontAtlasTest, FaultyDescriptionsAreRefusedWithTheReason) {
  struct Case {
    const char* text;
    const char* reason;
  } cases[] = {
      {"size = 20\n", "'file'"},
      {"file = a.ttf\nsize = 2\n", "'size'"},
      {"file = a.ttf\nsize = 12.5\n", "'size'"},
      {"file = a.ttf\noutline_color = red\n", "'outline_color'"},
      {"file = a.ttf\nshadow = 2\n", "'shadow'"},
      {"file = a.ttf\n[section]\n", "sections"},
      {"file = a.ttf\njust words\n", "line 2"},
  };
  for (const Case& c : cases) {
    try {
      ParseFontRecipe(c.text, "");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
  }
  FontAtlas atlas;
  std::string error;
  FontRecipe missing;
  missing.file = "/nonexistent/face.ttf";
  EXPECT_FALSE(RenderFontAtlas(missing, atlas, error));
  EXPECT_NE(error.find("/nonexistent/face.ttf"), std::string::npos);
}

TEST(FontAtlasTest, RelativeFacePathsAreTakenFromTheDescriptionsFolder) {
  EXPECT_EQ(ParseFontRecipe("file = faces/a.ttf", "/src/fonts").file, "/src/fonts/faces/a.ttf");
  EXPECT_EQ(ParseFontRecipe("file = /abs/a.ttf  # comment", "/src/fonts").file, "/abs/a.ttf");
  EXPECT_EQ(ParseFontRecipe("file = a.ttf\nextra = \xE2\x80\x99\xC5\x93", "").extra, U"\u2019\u0153");
}

}  // namespace
}  // namespace kalio::content
