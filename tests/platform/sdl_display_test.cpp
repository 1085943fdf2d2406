// The SDL presenter and the window modes against SDL's dummy video driver.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/platform.h"
#include "platform/present_rects.h"
#include "platform/sdl_presenter.h"

namespace kalio::platform {
namespace {

TEST(SdlPresenter, ClientRectsScaleToRealOutputPixels) {
  struct Case {
    PresentRect in;
    int cw, ch, ow, oh;
    PresentRect want;
  } cases[] = {
      {{0, 0, 1920, 1080}, 1920, 1080, 1920, 1080, {0, 0, 1920, 1080}},
      // A high-density desktop: twice the pixels of the client units.
      {{320, 0, 1920, 1080}, 2560, 1080, 5120, 2160, {640, 0, 3840, 2160}},
      // Odd factors keep neighbouring edges together: 1.5 times.
      {{1, 1, 3, 3}, 4, 4, 6, 6, {1, 1, 5, 5}},
      {{0, 0, 10, 10}, 0, 0, 20, 20, {0, 0, 10, 10}},
  };
  for (const Case& c : cases) {
    PresentRect r = ScaleRect(c.in, c.cw, c.ch, c.ow, c.oh);
    EXPECT_EQ(r.x, c.want.x);
    EXPECT_EQ(r.y, c.want.y);
    EXPECT_EQ(r.w, c.want.w);
    EXPECT_EQ(r.h, c.want.h);
  }
}

// What a frame sends to the screen: the changed rectangles clipped to the
// frame, nothing when nothing changed, everything when the shown picture is
// not the last frame, and past the limit one box around them all.
TEST(SdlPresenter, UploadRectsAreTheChangedPartsOfTheFrame) {
  using Rects = std::vector<PresentRect>;
  std::vector<PresentRect> many;
  for (int i = 0; i <= static_cast<int>(kMaxUploadRects); ++i) many.push_back({i, 2 * i, 1, 1});
  struct Case {
    const char* what;
    int w, h;
    Rects changed;
    bool whole;
    Rects want;
  } cases[] = {
      {"nothing changed", 64, 48, {}, false, {}},
      {"nothing changed, picture lost", 64, 48, {}, true, {{0, 0, 64, 48}}},
      {"some changed, picture lost", 64, 48, {{1, 2, 3, 4}}, true, {{0, 0, 64, 48}}},
      {"two rectangles", 64, 48, {{1, 2, 3, 4}, {10, 20, 5, 6}}, false, {{1, 2, 3, 4}, {10, 20, 5, 6}}},
      {"clipped at the edges",
       64,
       48,
       {{-5, -6, 10, 10}, {60, 40, 10, 10}},
       false,
       {{0, 0, 5, 4}, {60, 40, 4, 8}}},
      {"empty and outside dropped",
       64,
       48,
       {{3, 3, 0, 5}, {64, 0, 4, 4}, {0, -9, 4, 9}, {2147483000, 0, 2000, 1}},
       false,
       {}},
      {"past the limit: the bounding box",
       200,
       200,
       many,
       false,
       {{0, 0, static_cast<int>(kMaxUploadRects) + 1, 2 * static_cast<int>(kMaxUploadRects) + 1}}},
      {"no frame", 0, 48, {{1, 2, 3, 4}}, true, {}},
  };
  for (const Case& c : cases) {
    Rects got = RectsToUpload(c.w, c.h, c.changed, c.whole);
    ASSERT_EQ(got.size(), c.want.size()) << c.what;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].x, c.want[i].x) << c.what << " " << i;
      EXPECT_EQ(got[i].y, c.want[i].y) << c.what << " " << i;
      EXPECT_EQ(got[i].w, c.want[i].w) << c.what << " " << i;
      EXPECT_EQ(got[i].h, c.want[i].h) << c.what << " " << i;
    }
  }
}

class SdlDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    platform = CreateSdlPlatform();
    ASSERT_TRUE(platform->CreateWindow("W", [](Message&) -> int64_t { return 0; }));
    presenter = dynamic_cast<SdlPresenter*>(platform->Presenter());
    ASSERT_NE(presenter, nullptr);
  }
  void TearDown() override { platform->DestroyWindow(); }

  void Drain() {
    Message m;
    while (platform->PeekMessage(m)) drained.push_back(m);
  }

  std::unique_ptr<IPlatform> platform;
  SdlPresenter* presenter = nullptr;
  std::vector<Message> drained;
};

TEST_F(SdlDisplayTest, ModesFullScreenAndDesktopFullScreen) {
  std::vector<DisplayMode> modes = platform->GetDisplayModes();
  ASSERT_FALSE(modes.empty());
  int dw = 0;
  int dh = 0;
  platform->GetDesktopSize(dw, dh);
  bool desktopMode = false;
  for (const DisplayMode& m : modes) desktopMode = desktopMode || (m.width == dw && m.height == dh);
  EXPECT_TRUE(desktopMode);
  EXPECT_EQ(modes[0].bitsPerPixel, 32);  // four-byte pixels count as 32 bits

  EXPECT_FALSE(platform->ShowFullScreen(123, 45, 32));
  EXPECT_EQ(platform->LastDisplayError(), "no display mode 123x45");
  ASSERT_TRUE(platform->ShowFullScreen(modes[0].width, modes[0].height, 32));
  EXPECT_EQ(platform->LastDisplayError(), "no display mode 123x45");  // unchanged by success

  // Frames through the back buffer: locked rows at the texture's pitch.
  int pitch = 0;
  uint8_t* back = presenter->LockBackBuffer(64, 48, pitch);
  ASSERT_NE(back, nullptr);
  EXPECT_GE(pitch, 64 * 4);
  for (int y = 0; y < 48; ++y) std::fill(back + y * pitch, back + y * pitch + 64 * 4, uint8_t{0x80});
  EXPECT_TRUE(presenter->Flip());

  ASSERT_TRUE(platform->ShowDesktopFullScreen());
  presenter->SetLayout(PresentLayout{dw, dh, PresentRect{dw / 8, 0, dw * 3 / 4, dh}});
  back = presenter->LockBackBuffer(64, 48, pitch);
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(presenter->Flip());

  platform->ShowWindowed(64, 48);
  std::vector<uint8_t> frame(64 * 48 * 4, 0x40);
  EXPECT_TRUE(presenter->Present(frame.data(), 64, 48, 64 * 4));
}

TEST_F(SdlDisplayTest, RenderResetEventsMarkTheDeviceAndAreNotMessages) {
  platform->ShowWindowed(32, 24);
  std::vector<uint8_t> frame(32 * 24 * 4, 0);
  ASSERT_TRUE(presenter->Present(frame.data(), 32, 24, 32 * 4));
  Drain();
  drained.clear();
  EXPECT_EQ(presenter->TestDevice(), DeviceState::Ready);

  SDL_Event e{};
  e.type = SDL_RENDER_TARGETS_RESET;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  Drain();
  EXPECT_TRUE(drained.empty());
  EXPECT_EQ(presenter->TestDevice(), DeviceState::SurfacesLost);
  EXPECT_TRUE(presenter->Restore());
  EXPECT_EQ(presenter->TestDevice(), DeviceState::Ready);
  EXPECT_TRUE(presenter->Present(frame.data(), 32, 24, 32 * 4));

  e.type = SDL_RENDER_DEVICE_RESET;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  Drain();
  EXPECT_EQ(presenter->TestDevice(), DeviceState::DeviceLost);
  presenter->ReleaseDevice();
  EXPECT_EQ(presenter->TestDevice(), DeviceState::Ready);
  EXPECT_TRUE(presenter->Present(frame.data(), 32, 24, 32 * 4));
}

// Frames of a moving box handed over with only their changed rectangles:
// the window shows every frame whole, byte for byte, as read back from the
// renderer's output. A frame without changes shows nothing new, and a window
// exposed again takes the whole frame.
TEST_F(SdlDisplayTest, PresentingTheChangedRectanglesShowsTheWholeFrame) {
  constexpr int kW = 64;
  constexpr int kH = 48;
  platform->ShowWindowed(kW, kH);
  presenter->SetLayout(PresentLayout{kW, kH, PresentRect{0, 0, kW, kH}});
  std::vector<uint8_t> frame(kW * kH * 4);
  auto paint = [&](int bx, int by, int seed) {
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        uint8_t* p = &frame[(y * kW + x) * 4];
        const bool inBox = x >= bx && x < bx + 9 && y >= by && y < by + 7;
        p[0] = uint8_t(inBox ? 200 + seed : x * 4);
        p[1] = uint8_t(inBox ? 30 : y * 5);
        p[2] = uint8_t(inBox ? seed * 3 : (x + y) * 2);
        p[3] = 255;
      }
  };
  SDL_Renderer* renderer =
      SDL_GetRenderer(SDL_GetWindowFromID(static_cast<uint32_t>(platform->WindowHandle())));
  auto shown = [&] {
    std::vector<uint8_t> out(kW * kH * 4);
    if (renderer == nullptr ||
        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_XRGB8888, out.data(), kW * 4) != 0)
      out.clear();
    for (size_t i = 3; i < out.size(); i += 4) out[i] = 255;
    return out;
  };

  int bx = 2;
  int by = 3;
  paint(bx, by, 0);
  ASSERT_TRUE(presenter->PresentChanged(frame.data(), kW, kH, kW * 4, {}));  // the first goes whole
  renderer = SDL_GetRenderer(SDL_GetWindowFromID(static_cast<uint32_t>(platform->WindowHandle())));
  ASSERT_NE(renderer, nullptr);
  ASSERT_EQ(shown(), frame);
  for (int i = 1; i < 40; ++i) {
    const PresentRect before{bx, by, 9, 7};
    bx = (bx + 5) % (kW - 4) - 2;
    by = (by + 3) % (kH - 3) - 1;
    paint(bx, by, i);
    ASSERT_TRUE(presenter->PresentChanged(frame.data(), kW, kH, kW * 4, {before, {bx, by, 9, 7}}));
    ASSERT_EQ(shown(), frame) << "frame " << i;
  }
  EXPECT_FALSE(presenter->NeedsWholeFrame());

  // Painted but not said to have changed: not shown.
  const std::vector<uint8_t> last = shown();
  paint(40, 30, 7);
  ASSERT_TRUE(presenter->PresentChanged(frame.data(), kW, kH, kW * 4, {}));
  EXPECT_EQ(shown(), last);
  // Exposed again: the whole frame.
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_EXPOSED;
  e.window.windowID = static_cast<uint32_t>(platform->WindowHandle());
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  Drain();
  EXPECT_TRUE(presenter->NeedsWholeFrame());
  ASSERT_TRUE(presenter->PresentChanged(frame.data(), kW, kH, kW * 4, {}));
  EXPECT_EQ(shown(), frame);
  EXPECT_FALSE(presenter->NeedsWholeFrame());
}

// Mouse events and the cursor go through one mapping from window
// coordinates to client units: here a client twice the window's size.
TEST_F(SdlDisplayTest, OneMappingFromWindowToClientUnits) {
  platform->ShowWindowed(64, 48);
  presenter->SetLayout(PresentLayout{128, 96, PresentRect{0, 0, 128, 96}});
  Point p = presenter->WindowToClient(20, 10);
  EXPECT_EQ(p.x, 40);
  EXPECT_EQ(p.y, 20);
  Point back = presenter->ClientToWindow(p.x, p.y);
  EXPECT_EQ(back.x, 20);
  EXPECT_EQ(back.y, 10);

  Drain();
  drained.clear();
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = 20;
  motion.motion.y = 10;
  ASSERT_EQ(SDL_PushEvent(&motion), 1);
  Drain();
  ASSERT_EQ(drained.size(), 1u);
  EXPECT_EQ(drained[0].message, WM_MOUSEMOVE);
  EXPECT_EQ(drained[0].lParam, MakeMouseLParam(40, 20));
}

}  // namespace
}  // namespace kalio::platform
