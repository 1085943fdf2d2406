// The SDL platform against SDL's dummy video driver: no display needed.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl_presenter.h"

namespace kalio::platform {
namespace {

TEST(SdlPresenter, LetterboxKeepsTheAspectCentred) {
  struct Case {
    int fw, fh, ow, oh;
    PresentRect want;
  } cases[] = {
      {640, 480, 640, 480, {0, 0, 640, 480}},    {640, 480, 1920, 1080, {240, 0, 1440, 1080}},
      {800, 600, 800, 1000, {0, 200, 800, 600}}, {640, 480, 1281, 960, {0, 0, 1280, 960}},
      {640, 480, 0, 480, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    PresentRect r = LetterboxRect(c.fw, c.fh, c.ow, c.oh);
    EXPECT_EQ(r.x, c.want.x) << c.ow << "x" << c.oh;
    EXPECT_EQ(r.y, c.want.y) << c.ow << "x" << c.oh;
    EXPECT_EQ(r.w, c.want.w) << c.ow << "x" << c.oh;
    EXPECT_EQ(r.h, c.want.h) << c.ow << "x" << c.oh;
  }
}

TEST(SdlPlatform, DriversThatShowNothingCountOnlyWhenAskedFor) {
  struct Case {
    const char* chosen;
    const char* requested;
    bool display;
  } cases[] = {
      {"x11", "", true},
      {"wayland", "", true},
      {"KMSDRM", "", true},
      {"x11", "dummy", true},
      // SDL's fallbacks without a display.
      {"offscreen", "", false},
      {"dummy", "", false},
      {"dummy", "x11", false},
      {"dummy", "dummyish", false},
      // Asked for by the user (tests, screenshots).
      {"dummy", "dummy", true},
      {"offscreen", "OFFSCREEN", true},
      {"dummy", "x11,dummy", true},
      {"offscreen", "wayland,offscreen,x11", true},
      {"", "", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsDisplayDriver(c.chosen, c.requested), c.display) << c.chosen << " / " << c.requested;
}

TEST(SdlPlatform, WindowLifecycleOnTheDummyDriver) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  auto platform = CreateSdlPlatform();
  ASSERT_NE(platform, nullptr);
  EXPECT_FALSE(platform->IsHeadless());
  // The desktop is known before there is a window.
  int dw = 0;
  int dh = 0;
  platform->GetDesktopSize(dw, dh);
  EXPECT_GT(dw, 0);
  EXPECT_GT(dh, 0);

  std::vector<uint32_t> seen;
  IPlatform* p = platform.get();
  ASSERT_TRUE(p->CreateWindow("MarrowlakeEngineWindow", [&](Message& m) -> int64_t {
    seen.push_back(m.message);
    if (m.message == WM_DESTROY) p->PostMessage(WM_QUIT, 0, 0);
    return 0;
  }));
  EXPECT_TRUE(p->HasWindow());
  EXPECT_NE(p->WindowHandle(), 0u);
  p->SetWindowTitle("Corvalindor");
  p->ShowWindowed(64, 48);

  std::vector<uint8_t> frame(64 * 48 * 4, 0x80);
  EXPECT_TRUE(p->Presenter()->Present(frame.data(), 64, 48, 64 * 4));

  uint32_t t0 = p->TickCount();
  p->Sleep(2);
  EXPECT_GE(p->TickCount() - t0, 2u);

  // Posted messages come back in order, before anything SDL has queued.
  p->PostMessage(WM_KEYDOWN, 'A', 1);
  p->PostMessage(WM_CHAR, 'a', 1);
  Message m;
  ASSERT_TRUE(p->PeekMessage(m));
  EXPECT_EQ(m.message, WM_KEYDOWN);
  ASSERT_TRUE(p->PeekMessage(m));
  EXPECT_EQ(m.message, WM_CHAR);

  Message close{WM_CLOSE, 0, 0, 0};
  p->DefWindowProc(close);
  EXPECT_FALSE(p->HasWindow());
  EXPECT_EQ(seen, std::vector<uint32_t>{WM_DESTROY});
  bool quit = false;
  while (p->PeekMessage(m)) quit = quit || m.message == WM_QUIT;
  EXPECT_TRUE(quit);
  // Without a window the presenter shows nothing, and says so.
  EXPECT_FALSE(p->Presenter()->Present(frame.data(), 64, 48, 64 * 4));
}

// SDL's events reach the engine through the translator, after what the
// engine posted itself, with mouse positions in client units.
TEST(SdlPlatform, DrainsSdlEventsThroughTheTranslator) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  auto platform = CreateSdlPlatform();
  ASSERT_TRUE(platform->CreateWindow("W", [](Message&) -> int64_t { return 0; }));
  platform->ShowWindowed(64, 48);
  // A 32 x 24 frame stretched over the 64 x 48 client area: the mouse still
  // reports client pixels (the engine maps them to the game).
  std::vector<uint8_t> frame(32 * 24 * 4, 0);
  ASSERT_TRUE(platform->Presenter()->Present(frame.data(), 32, 24, 32 * 4));
  Message m;
  while (platform->PeekMessage(m)) {
  }

  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_RETURN;
  key.key.keysym.scancode = SDL_SCANCODE_RETURN;
  ASSERT_EQ(SDL_PushEvent(&key), 1);
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = 20;
  motion.motion.y = 10;
  ASSERT_EQ(SDL_PushEvent(&motion), 1);
  platform->PostMessage(WM_SETFOCUS, 0, 0);

  std::vector<Message> got;
  while (platform->PeekMessage(m)) got.push_back(m);
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].message, WM_SETFOCUS);
  EXPECT_EQ(got[1].message, WM_KEYDOWN);
  EXPECT_EQ(got[1].wParam, VK_RETURN);
  EXPECT_EQ(got[2].message, WM_CHAR);
  EXPECT_EQ(got[2].wParam, 13u);
  EXPECT_EQ(got[3].message, WM_MOUSEMOVE);
  EXPECT_EQ(got[3].lParam, MakeMouseLParam(20, 10));
  platform->DestroyWindow();
}

}  // namespace
}  // namespace kalio::platform
