// Text layout over a font whose glyphs are 8 x 12 with 1 pixel before and
// after (an advance of 10): where lines break, what is hidden, alignment,
// the log lines, drawing and persistence.
#include <gtest/gtest.h>

#include <map>

#include "framework/multi_languages.h"
#include "widgets/resource_fixture.h"

namespace kalio {
namespace {

using testing_support::GlyphColor;
using testing_support::LogCapture;
using testing_support::MakeFont;
using testing_support::TResourceScene;

const std::u16string kChars = u"abcdefgh \u3042\u3044\u3046\u3048\u304A\u30FB\u3001\u3002\uFF01\uFF1A\uFF1F";

class TextWidgetTest : public ::testing::Test {
 protected:
  void SetUp() override { scene.AddResource("font", Ref<IResource>(MakeFont("font", kChars).get())); }

  Ref<TTextWidget> Text(const std::string& text, int width, int height, const std::string& extra = "") {
    return scene.Add<TTextWidget>(
        R"(<widget type="text_widget" name="t" visible="yes" resourcename="font" width=")" +
        std::to_string(width) + R"(" height=")" + std::to_string(height) + R"(" text=")" + text + "\" " +
        extra + "/>");
  }

  // The placed characters line by line (by their top), as UTF-8.
  static std::vector<std::string> Lines(TTextWidget* w) {
    std::map<int, std::u16string> byTop;
    for (const TSymbolInfo& s : w->Symbols())
      if (s.present) byTop[s.rect.top] += static_cast<char16_t>(s.code);
    std::vector<std::string> out;
    for (auto& [top, line] : byTop) out.push_back(Utf16ToUtf8(line));
    return out;
  }
  static std::vector<int> Lefts(TTextWidget* w) {
    std::vector<int> out;
    for (const TSymbolInfo& s : w->Symbols())
      if (s.present) out.push_back(s.rect.left);
    return out;
  }

  TResourceScene scene;
};

TEST_F(TextWidgetTest, SingleLineAlignment) {
  struct Case {
    const char* extra;
    std::vector<int> lefts;
    int top;
  } cases[] = {
      {"", {1, 11, 21}, 0},
      {R"(textalign="center")", {36, 46, 56}, 0},
      {R"(textalign="right")", {71, 81, 91}, 0},
      {R"(textvertalign="middle")", {1, 11, 21}, 9},
      {R"(textvertalign="bottom")", {1, 11, 21}, 18},
      // Fixed cells of 16: each glyph centred in its cell.
      {R"(usefixedwidth="yes" fixedwidth="16")", {4, 20, 36}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    Ref<TTextWidget> w = Text("abc", 100, 30, c.extra);
    EXPECT_EQ(Lefts(w.get()), c.lefts);
    EXPECT_EQ(w->Symbols()[0].rect.top, c.top);
    w->Detach();
  }
}

TEST_F(TextWidgetTest, SingleLineOverflowHidesTheRestAndLogsOnce) {
  LogCapture log;
  Ref<TTextWidget> w = Text("abcdef", 35, 20);
  EXPECT_EQ(Lines(w.get()), std::vector<std::string>{"abc"});
  EXPECT_EQ(log.messages,
            std::vector<std::string>{"TTextWidget.UpdateSingleLine - Name = window:/t: Text is out of "
                                     "bounds. Count = 3. Origin=abcdef. Text = abcdef"});
  EXPECT_EQ(w->TextRect(), (TRect{1, 0, 29, 12}));
}

TEST_F(TextWidgetTest, MultiLineBreaking) {
  struct Case {
    std::string text;
    int width;
    int height;
    std::vector<std::string> lines;
  } cases[] = {
      // One word wide: the space is dropped at the end of the first line.
      {"aaa bbb", 30, 100, {"aaa", "bbb"}},
      // The word that overflows moves down whole.
      {"aaa bbb", 50, 100, {"aaa", "bbb"}},
      {"aa bb cc", 60, 100, {"aa bb", "cc"}},
      // The break at the overflow takes the breaks after it along.
      {"aaa  bb", 30, 100, {"aaa ", "bb"}},
      {"ab&#10;cd", 100, 100, {"ab", "cd"}},
      // A comma-like break stays at the end of its line.
      {"\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\xE3\x80\x81\xE3\x81\x88\xE3\x81\x8A",
       40,
       100,
       {"\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\xE3\x80\x81", "\xE3\x81\x88\xE3\x81\x8A"}},
      // Lines below the box are hidden.
      {"aa bb cc dd", 20, 12, {"aa", "bb"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Ref<TTextWidget> w = Text(c.text, c.width, c.height, R"(multiline="yes")");
    EXPECT_EQ(Lines(w.get()), c.lines);
    w->Detach();
  }
}

TEST_F(TextWidgetTest, EveryBreakCharacterBreaksAndOnlySpacesVanish) {
  const char16_t breaks[] = {0x0020, 0x30FB, 0x3001, 0x3002, 0xFF01, 0xFF1A, 0xFF1F};
  for (char16_t b : breaks) {
    SCOPED_TRACE(int(b));
    const std::string mark = Utf16ToUtf8(std::u16string(1, b));
    Ref<TTextWidget> w = Text("ab" + mark + "cd", 30, 100, R"(multiline="yes")");
    const bool dropped = b == 0x0020 || b == 0x30FB;
    EXPECT_EQ(Lines(w.get()), (std::vector<std::string>{dropped ? "ab" : "ab" + mark, "cd"}));
    w->Detach();
  }
}

TEST_F(TextWidgetTest, MultiLineLogs) {
  {
    LogCapture log;
    Ref<TTextWidget> w = Text("abcdef", 35, 100, R"(multiline="yes")");
    EXPECT_EQ(Lines(w.get()), (std::vector<std::string>{"abc", "def"}));
    EXPECT_EQ(log.messages,
              std::vector<std::string>{"TTextWidget.UpdateMultiLine - Name = window:/t: Text is breaked "
                                       "in the middle of word. LineFirstPos = 1. LineEndPos = 4. "
                                       "Origin = abcdef. Text = abcdef"});
    w->Detach();
  }
  LogCapture log;
  Ref<TTextWidget> w = Text("aa bb cc dd", 20, 12, R"(multiline="yes")");
  EXPECT_EQ(log.messages,
            std::vector<std::string>{"TTextWidget.UpdateMultiLine - Name = window:/t: Text is out of "
                                     "bounds. Count = 5. Origin = aa bb cc dd. Text = aa bb cc dd"});
}

TEST_F(TextWidgetTest, MultiLineAlignment) {
  Ref<TTextWidget> w = Text("aa bbb", 30, 50, R"(multiline="yes" textalign="center" textvertalign="middle")");
  // Two lines 12 apart, shifted by (50 - 12 - 12) / 2 = 13; "aa" is 20 wide.
  ASSERT_EQ(Lines(w.get()), (std::vector<std::string>{"aa", "bbb"}));
  EXPECT_EQ(Lefts(w.get()), (std::vector<int>{6, 16, 1, 11, 21}));
  EXPECT_EQ(w->Symbols()[0].rect.top, 13);
  EXPECT_EQ(w->Symbols()[3].rect.top, 25);
}

TEST_F(TextWidgetTest, MissingGlyphLogsButLineBreaksDoNot) {
  Ref<TTextWidget> w = Text("", 100, 40, R"(multiline="yes")");
  LogCapture log;
  const std::string text = "a\xC3\xA9z\nb";
  w->SetPropertyValue("text", Value(text));
  EXPECT_EQ(Lines(w.get()), (std::vector<std::string>{"a", "b"}));
  // The trace log keeps one event to a line: the line feed is escaped.
  const std::string logged = "a\xC3\xA9z\\nb";
  EXPECT_EQ(log.messages, (std::vector<std::string>{"TTextWidget.UpdateSymbolsInfo - Name = window:/t: "
                                                    "Symbol code 233 not exists in font font. Origin = " +
                                                        logged + ". Text = " + logged,
                                                    "TTextWidget.UpdateSymbolsInfo - Name = window:/t: "
                                                    "Symbol code 122 not exists in font font. Origin = " +
                                                        logged + ". Text = " + logged}));
}

TEST_F(TextWidgetTest, WidthZeroShowsNothing) {
  for (const char* extra : {"", R"(multiline="yes")"}) {
    Ref<TTextWidget> w = Text("abc def", 0, 40, extra);
    EXPECT_TRUE(Lines(w.get()).empty()) << extra;
    EXPECT_TRUE(w->TextRect().IsEmpty());
    w->Detach();
  }
}

TEST_F(TextWidgetTest, DrawsGlyphsAndCoversOverhang) {
  Ref<TTextWidget> w = Text("ba", 40, 8, R"(anchor_left="5" anchor_top="20" textvertalign="bottom")");
  // The 12 high line hangs 4 pixels above the 8 high box.
  EXPECT_EQ(w->GetRect(), (TRect{5, 16, 45, 28}));
  Ref<TSurface> screen = MakeRef<TSurface>();
  screen->SetSize(60, 40);
  w->Draw(screen.get(), 5, 20);
  EXPECT_EQ(screen->GetPixel(6, 16), GlyphColor(1));   // "b"
  EXPECT_EQ(screen->GetPixel(16, 27), GlyphColor(0));  // "a"
  EXPECT_EQ(screen->GetPixel(14, 20), 0u);             // the spacing between them
  // A new text is laid out and drawn again.
  w->SetPropertyValue("text", Value("a"));
  screen->Clear();
  w->Draw(screen.get(), 5, 20);
  EXPECT_EQ(screen->GetPixel(6, 16), GlyphColor(0));
  EXPECT_EQ(screen->GetPixel(16, 16), 0u);
  // Filled with a colour through the glyphs.
  w->SetPropertyValue("drawmode", Value(1));
  w->SetPropertyValue("fillcolor", Value("$FFFF0000"));
  screen->Clear();
  w->Draw(screen.get(), 5, 20);
  EXPECT_EQ(screen->GetPixel(6, 16), 0xFFFF0000u);
  EXPECT_EQ(screen->GetPixel(16, 16), 0u);
}

TEST_F(TextWidgetTest, OverlappingGlyphCellsKeepTheLetterTheyReachInto) {
  // Cells 8 wide with a faint rim of 2 columns on each side around 4
  // columns of ink, stepped 4 apart (as a font with a baked outline or
  // shadow is): every rim lies over the neighbour's ink.
  constexpr uint32_t kRim = 0x10203040u;  // alpha 16
  Ref<testing_support::TTestFont> font = MakeFont("rimmed", u"ab", 8, 12, -2, -2);
  for (int glyph = 0; glyph < 2; ++glyph)
    for (int y = 0; y < 12; ++y)
      for (int x : {0, 1, 6, 7}) font->surface->SetPixel(glyph * 8 + x, y, kRim);
  scene.AddResource("rimmed", Ref<IResource>(font.get()));
  for (const std::string text : {"ab", "ba", "aaa"}) {
    Ref<TTextWidget> w = scene.Add<TTextWidget>(
        R"(<widget type="text_widget" name="t" visible="yes" resourcename="rimmed" width="40" height="12" text=")" +
        text + R"("/>)");
    const std::vector<int> lefts{-2, 2, 6};
    ASSERT_EQ(Lefts(w.get()), std::vector<int>(lefts.begin(), lefts.begin() + long(text.size()))) << text;
    Ref<TSurface> screen = MakeRef<TSurface>();
    screen->SetSize(40, 12);
    screen->SetHasAlpha(true);
    w->Draw(screen.get(), 0, 0);
    // Each letter's ink is whole: columns 0..3 for the first, 4..7 for the
    // second (and 8..11 for a third), however the next cell's rim lies over
    // it.
    for (size_t i = 0; i < text.size(); ++i) {
      const uint32_t ink = GlyphColor(text[i] - 'a');
      for (int x = 4 * int(i); x < 4 * int(i) + 4; ++x) {
        const uint32_t pixel = screen->GetPixel(x, 5);
        EXPECT_EQ(pixel >> 24, 0xFFu) << text << " column " << x;
        for (int shift : {0, 8, 16})
          EXPECT_NEAR(int((pixel >> shift) & 0xFF), int((ink >> shift) & 0xFF), 8) << text << " column " << x;
      }
    }
    w->Detach();
  }
}

TEST_F(TextWidgetTest, FontArrivingLaterIsPickedUp) {
  Ref<TTextWidget> w = scene.Add<TTextWidget>(
      R"(<widget type="text_widget" name="t" visible="yes" resourcename="late" width="100" height="20" text="ab"/>)");
  EXPECT_TRUE(w->Symbols().empty());
  scene.AddResource("late", Ref<IResource>(MakeFont("late", kChars).get()));
  scene.owner->Frame(10);
  EXPECT_EQ(Lines(w.get()), std::vector<std::string>{"ab"});
}

TEST_F(TextWidgetTest, MeasuringAndSymbolRects) {
  Ref<TTextWidget> w = Text("abc", 100, 20, R"(anchor_left="3.5" anchor_top="2")");
  EXPECT_EQ(w->GetTextWidth(u"ab\u00e9"), 20);
  EXPECT_EQ(w->GetTextHeight(u"ab"), 12);
  TRect r;
  ASSERT_TRUE(w->GetSymbolRect(2, r));
  // round(3.5) = 4; the glyph at 11..19 with its spacing.
  EXPECT_EQ(r, (TRect{14, 2, 24, 14}));
  EXPECT_FALSE(w->GetSymbolRect(4, r));
  EXPECT_FALSE(w->GetSymbolRect(0, r));
}

TEST_F(TextWidgetTest, TextIsExpandedThroughTheLanguageTable) {
  CreateMultiLanguages();
  SetLanguageMacro("caption", "bad");
  Ref<TTextWidget> w = Text("%caption%", 100, 20);
  EXPECT_EQ(w->GetPropertyValue("text").ToString(), "bad");
  EXPECT_EQ(Lines(w.get()), std::vector<std::string>{"bad"});
  w->SetPropertyValue("text", Value("a%caption%"));
  EXPECT_EQ(w->GetPropertyValue("text").ToString(), "abad");
  EXPECT_EQ(w->GetPropertyValue("text_original").ToString(), "a%caption%");
  DestroyMultiLanguages();
  EXPECT_NE(testing_support::SaveWidgetXml(w.get()).find("text=\"a%caption%\""), std::string::npos);
}

TEST_F(TextWidgetTest, TextPropertiesAndRoundTrip) {
  Ref<TTextWidget> w =
      Text("%caption%", 100, 20,
           R"(multiline="yes" textalign="right" textvertalign="bottom" textlineheight="14" )"
           R"(usefixedwidth="yes" fixedwidth="12" drawmode="fillcolor" fillcolor="$FF112233")");
  EXPECT_EQ(w->GetPropertyValue("text_original").ToString(), "%caption%");
  const std::string saved = testing_support::SaveWidgetXml(w.get());
  Ref<IWidget> again = testing_support::LoadWidget(saved);
  ASSERT_TRUE(again);
  EXPECT_EQ(testing_support::SaveWidgetXml(again.get()), saved);
  for (const char* attr :
       {"text=\"%caption%\"", "textlineheight=\"14\"", "fixedwidth=\"12\"", "textalign=\"right\"",
        "textvertalign=\"bottom\"", "multiline=\"yes\"", "fillcolor=\"$FF112233\""})
    EXPECT_NE(saved.find(attr), std::string::npos) << attr << " in " << saved;
  // A fixed width of 0 cannot be used.
  Ref<TTextWidget> plain = Text("a", 10, 10, R"(usefixedwidth="yes")");
  EXPECT_FALSE(plain->GetPropertyValue("usefixedwidth").ToBool());
}

}  // namespace
}  // namespace kalio
