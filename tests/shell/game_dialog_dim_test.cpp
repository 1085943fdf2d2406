// A dialog screen with a dim colour: the game lays the colour over the
// screens below it whenever it paints them, so the dim is there as soon as
// the dialog opens, stays the same however often parts of the screen are
// repainted, and goes when the dialog closes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/surface.h"
#include "game_fixture.h"

namespace kalio {
namespace {

using testing_support::GameStand;
using testing_support::GameXml;

std::string Screen(const std::string& name, const std::string& attrs, int x, int y, int w, int h,
                   const char* color) {
  return R"(<gamescreen type="GameScreen" name=")" + name + R"(" )" + attrs + R"(><window left=")" +
         std::to_string(x) + R"(" top=")" + std::to_string(y) + R"("><widgets>
      <widget type="rect_widget" name="background" visible="yes" width=")" +
         std::to_string(w) + R"(" height=")" + std::to_string(h) + R"(" color=")" + color +
         R"("/></widgets></window></gamescreen>)";
}

constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kBlue = 0xFF0000FFu;

class DialogDimTest : public ::testing::Test {
 protected:
  DialogDimTest()
      : stand_(
            GameXml(Screen("GS_Main", "", 0, 0, 640, 480, "$FF00FF00") +
                        Screen("GS_Dialog", R"(dim_color="$80000000")", 200, 150, 100, 100, "$FF0000FF") +
                        Screen("GS_Plain", "", 400, 300, 40, 40, "$FF0000FF"),
                    R"(splashlogosgs="" splashgs="")",
                    R"(<param name="ScreenWidth" value="640"/><param name="ScreenHeight" value="480"/>)")) {}
  void SetUp() override {
    stand_.Start();
    stand_.Frame();
    ASSERT_EQ(stand_.Top(), "GS_Main");
    ASSERT_TRUE(Near(Pixel(10, 10), kGreen));
  }
  uint32_t Pixel(int x, int y) { return stand_.engine->ScreenSurface()->GetPixel(x, y) | 0xFF000000u; }
  static int Green(uint32_t pixel) { return static_cast<int>((pixel >> 8) & 0xFF); }
  // The colour, give or take the step a blend may shift a channel by.
  static bool Near(uint32_t pixel, uint32_t colour) {
    for (int shift : {0, 8, 16})
      if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((colour >> shift) & 0xFF)) >
          2)
        return false;
    return true;
  }
  void Repaint(const TRect& area) {
    stand_.engine->Invalidate(area);
    stand_.Frame();
  }

  GameStand stand_;
};

TEST_F(DialogDimTest, TheScreensBelowADialogAreDimmedOnceWhateverIsRepainted) {
  ASSERT_TRUE(stand_.Game()->ShowScreen("GS_Dialog", nullptr));
  stand_.Frame();
  // Dimmed everywhere outside the dialog, corners included; the dialog
  // itself is not.
  const uint32_t dimmed = Pixel(10, 10);
  EXPECT_NEAR(Green(dimmed), 0x7F, 2);
  EXPECT_EQ(Pixel(630, 470), dimmed);
  EXPECT_TRUE(Near(Pixel(250, 200), kBlue));

  // Parts repainted again and again (a cursor passing, a widget below
  // changing): the screens below are drawn afresh under the dim each time,
  // so it never darkens further.
  for (int i = 0; i < 3; ++i) {
    Repaint(TRect{5, 5, 20, 20});
    Repaint(TRect{180, 130, 230, 180});  // across the dialog's edge
  }
  EXPECT_EQ(Pixel(10, 10), dimmed);
  EXPECT_EQ(Pixel(190, 140), dimmed);
  EXPECT_TRUE(Near(Pixel(210, 160), kBlue));

  // A screen without a dim over the dialog leaves the dim as it is.
  ASSERT_TRUE(stand_.Game()->ShowScreen("GS_Plain", nullptr));
  stand_.Frame();
  EXPECT_EQ(Pixel(10, 10), dimmed);
  EXPECT_TRUE(Near(Pixel(420, 320), kBlue));
  ASSERT_TRUE(stand_.Game()->HideScreen(stand_.Screen("GS_Plain"), nullptr));
  stand_.Frame();
  EXPECT_EQ(Pixel(420, 320), dimmed);

  // The dialog closes: the whole screen is itself again.
  ASSERT_TRUE(stand_.Game()->HideScreen(stand_.Screen("GS_Dialog"), nullptr));
  stand_.Frame();
  EXPECT_TRUE(Near(Pixel(10, 10), kGreen));
  EXPECT_TRUE(Near(Pixel(630, 470), kGreen));
  EXPECT_TRUE(Near(Pixel(250, 200), kGreen));
}

}  // namespace
}  // namespace kalio
