// The cursor drawn by the game must not leave its picture behind: where it
// was is repainted when it moves, when its picture changes and when another
// cursor takes over (as when a screen with a cursor of its own opens).
#include <gtest/gtest.h>

#include <string>

#include "engine/surface.h"
#include "game_fixture.h"

namespace kalio {
namespace {

using testing_support::GameStand;
using testing_support::GameXml;

std::string Screen(const std::string& name, const std::string& attrs, int w, int h, const char* color) {
  return R"(<gamescreen type="GameScreen" name=")" + name + R"(" )" + attrs + R"(><window><widgets>
      <widget type="rect_widget" name="background" visible="yes" width=")" +
         std::to_string(w) + R"(" height=")" + std::to_string(h) + R"(" color=")" + color +
         R"("/></widgets></window></gamescreen>)";
}

// A single-picture cursor (no pressed state, no effects) and a hidden one.
const std::string kCursors = R"(<cursors default_cursor_name="arrow">
    <cursor name="arrow"><widget type="rect_widget" name="picture" visible="yes" width="12" height="12"
        color="$FFFF0000"/></cursor>
    <cursor name="none"><widget type="group_widget" name="nothing" visible="no"/></cursor>
    <cursor name="glow"><widget type="group_widget" name="frame" width="12" height="12"><widgets>
      <widget type="rect_widget" name="picture" visible="yes" width="12" height="12" color="$FFFF0000"/>
      </widgets></widget></cursor>
    <cursor name="blue"><widget type="rect_widget" name="picture" visible="yes" width="12" height="12"
        color="$FF0000FF"/></cursor></cursors>)";

class CursorPaintTest : public ::testing::Test {
 protected:
  CursorPaintTest()
      : stand_(GameXml(Screen("GS_Main", "", 640, 480, "$FF00FF00") +
                           Screen("GS_Small", R"(cursor_name="none")", 40, 40, "$FF0000FF"),
                       R"(splashlogosgs="" splashgs="")", "", kCursors)) {}
  void SetUp() override {
    stand_.platform.cursor = {100, 100};
    stand_.Start();
    stand_.Frame();
    ASSERT_EQ(stand_.Top(), "GS_Main");
  }
  // The arrow is red on a green screen (blending may shift a channel by a
  // step, so the colours are told apart, not compared exactly).
  bool ArrowAt(int x, int y) {
    const uint32_t pixel = stand_.engine->ScreenSurface()->GetPixel(x, y);
    return ((pixel >> 16) & 0xFF) > 0x80 && ((pixel >> 8) & 0xFF) < 0x80;
  }
  // Blue where the arrow is red (and the screen green).
  bool BlueAt(int x, int y) {
    const uint32_t pixel = stand_.engine->ScreenSurface()->GetPixel(x, y);
    return (pixel & 0xFF) > 0x80 && ((pixel >> 16) & 0xFF) < 0x80 && ((pixel >> 8) & 0xFF) < 0x80;
  }
  void MoveTo(int x, int y) {
    stand_.platform.cursor = {x, y};
    stand_.Frame();
  }

  GameStand stand_;
};

TEST_F(CursorPaintTest, TheOldPlaceIsRepaintedWhenTheCursorMovesOrIsReplaced) {
  ASSERT_TRUE(ArrowAt(105, 105));
  ASSERT_FALSE(ArrowAt(600, 400));
  MoveTo(300, 200);
  EXPECT_FALSE(ArrowAt(105, 105));
  EXPECT_TRUE(ArrowAt(305, 205));
  MoveTo(303, 203);  // overlapping its old place
  EXPECT_FALSE(ArrowAt(301, 201));
  EXPECT_TRUE(ArrowAt(313, 213));

  // A screen with no visible cursor opens elsewhere: the arrow goes away
  // without the pointer moving.
  ASSERT_TRUE(stand_.Game()->ShowScreen("GS_Small", nullptr));
  stand_.Frame();
  EXPECT_FALSE(ArrowAt(305, 205));
  // It closes: the arrow is back at the pointer, and nowhere else once the
  // pointer moves on.
  ASSERT_TRUE(stand_.Game()->HideScreen(stand_.Screen("GS_Small"), nullptr));
  stand_.Frame();
  EXPECT_TRUE(ArrowAt(305, 205));
  MoveTo(500, 50);
  EXPECT_FALSE(ArrowAt(305, 205));
  EXPECT_TRUE(ArrowAt(505, 55));
}

TEST_F(CursorPaintTest, ACursorWhosePictureChangesInPlaceIsRepainted) {
  // How the picture changes while the pointer stands still: an animation
  // step of the cursor itself, of a part of it, or another cursor of the
  // same size taking over.
  struct Case {
    const char* cursor;
    const char* changing;  // the widget given a new colour; none: switch to "blue"
  } cases[] = {{"arrow", nullptr}, {"glow", "picture"}, {"arrow", "picture"}};
  TCursorCollection* cursors = stand_.Game()->GetCursors();
  for (int i = 0; i < 3; ++i) {
    const Case& c = cases[i];
    ASSERT_TRUE(cursors->SetCurrent(c.cursor));
    MoveTo(200 + 30 * i, 300);
    const int x = 205 + 30 * i;
    ASSERT_TRUE(ArrowAt(x, 305)) << c.cursor;
    stand_.Frame();
    if (c.changing) {
      Ref<IWidget> w = cursors->GetCurrent()->GetWidget();
      Ref<IWidget> part = KeysEqual(w->GetName(), c.changing) ? w : w->FindWidget(c.changing);
      ASSERT_TRUE(part) << c.cursor;
      part->SetPropertyValue("color", Value(static_cast<int64_t>(0xFF0000FFu)));
    } else {
      ASSERT_TRUE(cursors->SetCurrent("blue"));
    }
    stand_.Frame();
    EXPECT_TRUE(BlueAt(x, 305)) << c.cursor << " " << (c.changing ? c.changing : "switch");
  }
}

}  // namespace
}  // namespace kalio
