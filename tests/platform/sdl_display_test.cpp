// The SDL presenter and the window modes against SDL's dummy video driver.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/platform.h"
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
