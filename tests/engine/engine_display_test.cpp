// The engine's display steps driven through the headless platform: the
// three ways of showing the picture, lost devices, the overlay on the
// presented copy, and the screen-size settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/display_layout.h"
#include "engine/engine.h"
#include "engine/engine_fixture.h"
#include "engine/engine_settings.h"
#include "engine/script_player.h"
#include "engine/surface.h"
#include "engine/test_images.h"
#include "framework/params.h"
#include "platform/null_platform.h"
#include "platform/os.h"
#include "platform/trace_log.h"

namespace kalio {
namespace {

using namespace platform;
using testing::TTestGame;

using Settings = std::vector<std::pair<std::string, std::string>>;

class EngineDisplayTest : public testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // The game's own limits.
    SetWideScreenAspectLimits(1.25f, 16.0f / 9.0f);
  }
  void TearDown() override {
    if (engine) engine->Done();
    EngineFixture::TearDown();
    SetWideScreenAspectLimits(kDefaultAspectLimit, kDefaultAspectLimit);
  }

  // Init, the settings, Run's preparation and the first frame.
  void Start(const Settings& settings, EngineDeps deps = {}) {
    deps.platform = &platform;
    engine = MakeRef<TEngine>(deps);
    ASSERT_TRUE(engine->Init(kGameDefinitionFile));
    Apply(settings);
    engine->SetActive(true);
    Frame();
  }
  void Apply(const Settings& settings) {
    for (const auto& [name, value] : settings) engine->SetParam(name, Value(value));
    engine->ApplyParams();
  }
  void Frame() {
    platform.Advance(8);
    engine->Tick();
  }
  TTestGame* Game() { return dynamic_cast<TTestGame*>(engine->GetGame().get()); }
  uint32_t FramePixel(int x, int y) const {
    const NullPresenter& p = const_cast<NullPlatform&>(platform).GetNullPresenter();
    const uint8_t* px = &p.LastFrame()[(static_cast<size_t>(y) * p.Width() + x) * 4];
    return px[0] | (px[1] << 8) | (px[2] << 16);
  }

  NullPlatform platform;
  Ref<TEngine> engine;
};

TEST_F(EngineDisplayTest, WindowedShowsTheGameSizeCentredOnce) {
  Start({});
  EXPECT_TRUE(engine->IsDisplayReady());
  EXPECT_EQ(platform.GetWindowMode(), WindowMode::Windowed);
  EXPECT_EQ(platform.ClientWidth(), 640);
  EXPECT_EQ(platform.ClientHeight(), 480);
  EXPECT_EQ(engine->ScreenSurface()->GetWidth(), 640);
  EXPECT_EQ(engine->ScreenSurface()->GetHeight(), 480);
  EXPECT_EQ(engine->SourceRect(), (TRect{0, 0, 640, 480}));
  EXPECT_FALSE(engine->IsWideScreen());
  EXPECT_EQ(platform.GetNullPresenter().Width(), 640);
  EXPECT_EQ(platform.GetNullPresenter().FrameCount(), 1);
  // The decision is written back even when windowed (4:3 on a 16:9 desktop).
  EXPECT_EQ(engine->GetParam("WideScreenMode").AsString(), "yes");
  EXPECT_TRUE(Logged("Desktop resolution:1920,1080"));
  // A frame in which nothing was invalid shows nothing; the next change does.
  Frame();
  EXPECT_EQ(platform.GetNullPresenter().FrameCount(), 1);
  engine->Invalidate(TRect{0, 0, 8, 8});
  Frame();
  EXPECT_EQ(platform.GetNullPresenter().FrameCount(), 2);
  EXPECT_EQ(platform.WindowedShows(), 1);
}

TEST_F(EngineDisplayTest, A4To3DesktopWithTheModeSwitchesItAndRewritesSystemToNo) {
  platform.SetDesktopSize(1024, 768);
  Start({{"ScreenWidth", "1024"}, {"ScreenHeight", "768"}, {"FullScreenMode", "yes"}});
  EXPECT_EQ(platform.GetWindowMode(), WindowMode::FullScreen);
  EXPECT_EQ(platform.DisplayModeWidth(), 1024);
  EXPECT_EQ(platform.DisplayModeHeight(), 768);
  EXPECT_FALSE(engine->IsWideScreen());
  EXPECT_EQ(engine->GetParam("WideScreenMode").AsString(), "no");
  EXPECT_EQ(platform.GetNullPresenter().Layout().dest.w, 1024);
  EXPECT_TRUE(Logged("TEngine.InitFullScreenMode: SetDisplayMode ScreenDepth =  32"));
  EXPECT_EQ(platform.GetNullPresenter().FrameCount(), 1);
}

TEST_F(EngineDisplayTest, WideScreenYesKeepsTheDesktopModeAndStretches) {
  platform.SetDesktopSize(1024, 768);
  Start({{"ScreenWidth", "1024"},
         {"ScreenHeight", "768"},
         {"FullScreenMode", "yes"},
         {"WideScreenMode", "yes"}});
  EXPECT_EQ(platform.GetWindowMode(), WindowMode::DesktopFullScreen);
  EXPECT_EQ(platform.DisplayModeWidth(), 0);
  EXPECT_TRUE(engine->IsWideScreen());
  EXPECT_EQ(engine->ShiftX(), 0);
  EXPECT_EQ(engine->DestRect(), (TRect{0, 0, 1024, 768}));
  EXPECT_TRUE(Logged("TEngine.Init3D: Device Direct3D created. Width = 1024, Height = 768"));
}

TEST_F(EngineDisplayTest, A4To3GameOn16To9IsStretchedWithTheShiftedSource) {
  Start(
      {{"ScreenWidth", "800"}, {"ScreenHeight", "600"}, {"FullScreenMode", "yes"}, {"WideScreenMode", "no"}});
  EXPECT_EQ(platform.GetWindowMode(), WindowMode::DesktopFullScreen);
  EXPECT_TRUE(engine->IsWideScreen());
  EXPECT_EQ(engine->ShiftX(), 133);
  EXPECT_EQ(engine->GetParam("ShiftLeft").AsInt(), 133);
  EXPECT_EQ(engine->ScreenSurface()->GetWidth(), 1066);
  EXPECT_EQ(engine->ScreenSurface()->GetHeight(), 600);
  EXPECT_EQ(engine->GetParam("WideScreenMode").AsString(), "yes");
  const PresentLayout& layout = platform.GetNullPresenter().Layout();
  EXPECT_EQ(layout.clientWidth, 1920);
  EXPECT_EQ(layout.clientHeight, 1080);
  EXPECT_EQ(layout.dest.w, 1920);
  EXPECT_EQ(platform.GetNullPresenter().Width(), 1066);
  ASSERT_EQ(engine->ClearRects().size(), 1u);
  EXPECT_EQ(engine->ClearRects()[0], (TRect{1918, 0, 1920, 1080}));
  EXPECT_TRUE(Logged("Clear rects: 1. Size last rect: 1918,0-1920,1080"));

  // The middle of the desktop is the middle of the game.
  platform.PostMessage(WM_MOUSEMOVE, 0, MakeMouseLParam(960, 540));
  engine->Tick();
  ASSERT_FALSE(Game()->mouse.empty());
  EXPECT_EQ(Game()->mouse.back().point.x, 400);
  EXPECT_EQ(Game()->mouse.back().point.y, 300);

  // Back to a window: the game size again, in a window.
  Apply({{"FullScreenMode", "no"}});
  Frame();
  EXPECT_EQ(platform.GetWindowMode(), WindowMode::Windowed);
  EXPECT_EQ(platform.ClientWidth(), 800);
  EXPECT_EQ(engine->ScreenSurface()->GetWidth(), 800);
  EXPECT_EQ(engine->ShiftX(), 0);
}

TEST_F(EngineDisplayTest, SoftwareRenderingOnlyForASingleDdArgument) {
  struct Case {
    std::vector<std::string> args;
    bool software;
  } cases[] = {{{"dd"}, true}, {{"DD"}, true}, {{"d3d"}, false}, {{"dd", "x"}, false}, {{}, false}};
  for (const Case& c : cases) {
    Environment().args = c.args;
    NullPlatform p;
    EngineDeps deps;
    deps.platform = &p;
    Ref<TEngine> e = MakeRef<TEngine>(deps);
    ASSERT_TRUE(e->Init(kGameDefinitionFile));
    EXPECT_EQ(p.GetNullPresenter().IsSoftware(), c.software) << (c.args.empty() ? "" : c.args[0]);
    e->Done();
  }
}

TEST_F(EngineDisplayTest, LostSurfacesAreRestoredAndALostDeviceRebuildsTheDisplay) {
  Start({});
  NullPresenter& presenter = platform.GetNullPresenter();
  int frames = presenter.FrameCount();

  presenter.SetDeviceState(DeviceState::SurfacesLost);
  log.clear();
  Frame();
  EXPECT_EQ(presenter.Restores(), 2);  // one at start-up, one now
  EXPECT_TRUE(Logged("TEngine.RestoreAllSurface: restoring started"));
  EXPECT_EQ(presenter.FrameCount(), frames + 1);

  // A restore that fails skips the frame, and the next one tries again.
  presenter.SetDeviceState(DeviceState::SurfacesLost);
  presenter.SetRestoreResult(false);
  size_t updates = Game()->updates.size();
  Frame();
  EXPECT_EQ(presenter.FrameCount(), frames + 1);
  EXPECT_EQ(Game()->updates.size(), updates);
  presenter.SetRestoreResult(true);
  Frame();
  EXPECT_EQ(presenter.FrameCount(), frames + 2);

  // A device reset: this frame is skipped, the next builds everything anew.
  presenter.SetDeviceState(DeviceState::DeviceLost);
  int releases = presenter.Releases();
  Frame();
  EXPECT_TRUE(engine->IsReinitNeeded());
  EXPECT_EQ(presenter.FrameCount(), frames + 2);
  Frame();
  EXPECT_FALSE(engine->IsReinitNeeded());
  EXPECT_GT(presenter.Releases(), releases);
  EXPECT_EQ(presenter.FrameCount(), frames + 3);
}

TEST_F(EngineDisplayTest, AFailedFlipIsLoggedWithTheWindowHandle) {
  Start({});
  platform.GetNullPresenter().SetFlipFailure("device busy");
  engine->Invalidate(TRect{0, 0, 8, 8});
  Frame();
  EXPECT_TRUE(Logged("1TEngine.FlipSurface: Flip return device busy"));
}

// A scene of soft-edged sprites wandering over a background, painted only
// where it changed and presented only where it was invalid, now and then a
// frame in which nothing moves: after every frame the presented picture is
// the scene drawn in full, byte for byte, and a frame without changes shows
// nothing. Pixels changed outside the invalid rectangles are not copied.
TEST_F(EngineDisplayTest, PresentingOnlyTheInvalidRectanglesShowsTheFullPicture) {
  Start({});
  NullPresenter& presenter = platform.GetNullPresenter();
  ISurface* screen = engine->ScreenSurface();
  const int w = screen->GetWidth();
  const int h = screen->GetHeight();
  ASSERT_GT(w, 0);

  // The background is opaque, so it is copied: what lay under it before
  // does not show through.
  auto picture = [](int pw, int ph, bool alpha, auto colour) {
    Ref<TSurface> s = MakeRef<TSurface>();
    s->SetSize(pw, ph);
    s->SetHasAlpha(alpha);
    for (int y = 0; y < ph; ++y)
      for (int x = 0; x < pw; ++x) s->SetPixel(x, y, colour(x, y));
    return s;
  };
  Ref<TSurface> background = picture(w, h, false, [](int x, int y) {
    return 0xFF000000u | uint32_t(x * 7 % 256) << 16 | uint32_t(y * 5 % 256) << 8 | uint32_t((x ^ y) & 0xFF);
  });
  // A disc with a clear corner and a soft rim.
  Ref<TSurface> sprite = picture(37, 29, true, [](int x, int y) {
    const int d = (x - 18) * (x - 18) + (y - 14) * (y - 14);
    const uint32_t a = d > 196 ? 0 : d > 120 ? uint32_t(255 - d) : 255;
    return a << 24 | uint32_t(x * 9) << 16 | uint32_t(y * 11) << 8 | 0x40u;
  });
  struct Mover {
    int x, y, dx, dy;
  };
  std::vector<Mover> movers{{5, 7, 3, 2}, {300, 100, -4, 5}, {600, 400, -7, -3}, {100, 450, 6, -6}};
  auto box = [&](const Mover& m) {
    return TRect{m.x, m.y, m.x + sprite->GetWidth(), m.y + sprite->GetHeight()};
  };
  auto paint = [&](ISurface* s) {
    s->Draw(background.get(), TRect{0, 0, w, h}, BlendMode::Normal, 255, TRect{0, 0, w, h});
    for (const Mover& m : movers) s->Draw(sprite.get(), TRect{0, 0, 37, 29}, BlendMode::Normal, 255, box(m));
  };
  Game()->onPaint = [&](ISurface* s, int, int) { paint(s); };
  engine->Invalidate(TRect{0, 0, w, h});
  Frame();

  Ref<TSurface> full = MakeRef<TSurface>();
  full->SetSize(w, h);
  full->SetHasAlpha(screen->GetHasAlpha());
  for (int frame = 0; frame < 240; ++frame) {
    const bool moves = frame % 5 != 4;
    if (moves)
      for (Mover& m : movers) {
        engine->Invalidate(box(m));
        m.x += m.dx;
        m.y += m.dy;
        if (m.x < -20 || m.x > w - 10) m.dx = -m.dx;
        if (m.y < -20 || m.y > h - 10) m.dy = -m.dy;
        engine->Invalidate(box(m));
      }
    const int shown = presenter.FrameCount();
    Frame();
    ASSERT_EQ(presenter.FrameCount(), shown + (moves ? 1 : 0)) << "frame " << frame;
    paint(full.get());
    const std::vector<uint8_t> want(full->GetScanLine(0), full->GetScanLine(0) + size_t(w) * h * 4);
    const std::vector<uint8_t>& got = presenter.LastFrame();
    ASSERT_EQ(got.size(), want.size());
    const size_t diff = size_t(std::mismatch(got.begin(), got.end(), want.begin()).first - got.begin());
    ASSERT_EQ(diff, got.size()) << "frame " << frame << ": first difference at pixel (" << diff / 4 % w
                                << ", " << diff / 4 / w << ")";
  }

  // A pixel changed behind the engine's back stays as it was shown until
  // its area is invalidated.
  const uint32_t before = FramePixel(w - 1, h - 1);
  screen->SetPixel(w - 1, h - 1, ~before | 0xFF000000u);
  engine->Invalidate(TRect{0, 0, 4, 4});
  Frame();
  EXPECT_EQ(FramePixel(w - 1, h - 1), before);
  Game()->onPaint = nullptr;
  engine->Invalidate(TRect{w - 4, h - 4, w, h});
  Frame();
  EXPECT_EQ(FramePixel(w - 1, h - 1), ~before & 0xFFFFFFu);
}

TEST_F(EngineDisplayTest, OverlayGoesOnThePresentedCopyOnly) {
  Start({{"ShowFPS", "yes"}, {"ShowRects", "yes"}});
  for (int i = 0; i < 200 && engine->FpsText().empty(); ++i) Frame();
  ASSERT_FALSE(engine->FpsText().empty());
  // A white picture, as if the game had painted it.
  ISurface* screen = engine->ScreenSurface();
  for (int y = 0; y < screen->GetHeight(); ++y)
    std::memset(screen->GetScanLine(y), 0xFF, screen->GetStride());
  engine->Invalidate(TRect{100, 100, 150, 120});
  Frame();
  // "F" of "FPS:" has a full first column: magenta at (11, 61) over its
  // black copy one pixel up and left; around it the picture.
  EXPECT_EQ(FramePixel(11, 61), 0xFF00FFu);
  EXPECT_EQ(FramePixel(10, 60), 0x000000u);
  EXPECT_EQ(FramePixel(30, 75), 0xFFFFFFu);
  // The invalid rectangle is framed, and "Rects: 1" written below.
  EXPECT_EQ(FramePixel(100, 100), 0xFF00FFu);
  EXPECT_EQ(FramePixel(149, 119), 0xFF00FFu);
  EXPECT_EQ(FramePixel(120, 110), 0xFFFFFFu);
  EXPECT_EQ(FramePixel(11, 81), 0xFF00FFu);
  EXPECT_EQ(FramePixel(10, 80), 0x000000u);
  // The game's own surface never sees any of it.
  EXPECT_EQ(screen->GetPixel(11, 61) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(screen->GetPixel(100, 100) & 0xFFFFFF, 0xFFFFFFu);

  Apply({{"ShowFPS", "no"}});
  Frame();
  EXPECT_EQ(FramePixel(11, 61), 0xFFFFFFu);
}

// Wide full screen with bars beside the picture (a 21:9 desktop, a 4:3
// game shown 16:9): reading the pointer leaves it where it is over the
// picture and puts it back on the picture's edge over a bar; a mouse message
// at the pointer reaches the game at the point the reads give.
TEST_F(EngineDisplayTest, WideFullScreenPointerReadsKeepThePointerOnThePicture) {
  platform.SetDesktopSize(2560, 1080);
  Start({{"FullScreenMode", "yes"}});
  ASSERT_TRUE(engine->IsWideScreen());
  ASSERT_EQ(engine->DestRect(), (TRect{320, 0, 2240, 1080}));
  ASSERT_EQ(engine->SourceRect(), (TRect{0, 0, 853, 480}));
  ASSERT_EQ(engine->ShiftX(), 106);
  struct Case {
    const char* what;
    Point pointer;
    TPoint game;  // what every read gives
    Point stays;  // where the pointer is after the reads
  } cases[] = {
      {"centre", {1280, 540}, {320, 240}, {1280, 540}},
      {"top left of the picture", {320, 0}, {-106, 0}, {320, 0}},
      {"bottom right of the picture", {2239, 1079}, {746, 479}, {2239, 1079}},
      {"left bar", {100, 540}, {-106, 240}, {320, 540}},
      {"right bar", {2500, 540}, {746, 240}, {2238, 540}},
      {"above the picture", {1280, -40}, {320, 0}, {1280, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform.SetCursorPos(c.pointer);
    for (int read = 0; read < 4; ++read) {
      EXPECT_EQ(engine->GetCursorPos(), c.game) << "read " << read;
      EXPECT_EQ(platform.GetCursorPos().x, c.stays.x) << "read " << read;
      EXPECT_EQ(platform.GetCursorPos().y, c.stays.y) << "read " << read;
    }
    if (c.pointer.y < 0) continue;  // no message carries a point above the window
    Game()->mouse.clear();
    platform.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeMouseLParam(c.stays.x, c.stays.y));
    engine->Tick();
    ASSERT_EQ(Game()->mouse.size(), 1u);
    EXPECT_EQ(Game()->mouse[0].point, c.game);
  }
  // Moving the pointer to a game point and reading it back gives the point.
  for (TPoint p : {TPoint{0, 0}, TPoint{320, 240}, TPoint{639, 479}, TPoint{-106, 17}, TPoint{746, 3}}) {
    engine->SetCursorPos(TPoint{p.x + engine->ShiftX(), p.y});
    EXPECT_EQ(engine->GetCursorPos(), p);
    const Point client = platform.GetCursorPos();
    EXPECT_EQ(engine->GameToClient(p), (TPoint{client.x, client.y}));
  }
}

TEST_F(EngineDisplayTest, ScreenSidesOutsideTheRangeFallBackToTheDefaults) {
  struct Case {
    const char* width;
    const char* height;
    uint32_t wantWidth;
    uint32_t wantHeight;
  } cases[] = {{"0", "0", 640, 480},
               {"-800", "-600", 640, 480},
               {"8193", "100000", 640, 480},
               {"abc", "", 640, 480},
               {"1", "1", 1, 1},
               {"8192", "8192", 8192, 8192},
               {"1024", "768", 1024, 768},
               {"800.6", "600.4", 640, 480},
               {"1e3", "7.5e2", 640, 480},
               {"1024.0", "768.0", 640, 480},
               {"$400", "$300", 1024, 768}};
  Start({});
  for (const Case& c : cases) {
    Apply({{"ScreenWidth", c.width}, {"ScreenHeight", c.height}});
    EXPECT_EQ(engine->ScreenWidth(), c.wantWidth) << c.width;
    EXPECT_EQ(engine->ScreenHeight(), c.wantHeight) << c.height;
  }
}

TEST_F(EngineDisplayTest, AZeroDesktopHeightIsLaidOutAsTheGameSize) {
  platform.SetDesktopSize(1920, 0);
  Start({{"FullScreenMode", "yes"}});
  EXPECT_TRUE(engine->IsDisplayReady());
  EXPECT_TRUE(Logged("Desktop resolution:640,480"));
  EXPECT_EQ(platform.GetWindowMode(), WindowMode::FullScreen);
}

// The same path on SDL's dummy video driver: its desktop has no mode of the
// game's size, so full screen is the desktop with the picture stretched.
TEST_F(EngineDisplayTest, OnTheSdlDummyDriverFullScreenStretchesOverTheDesktop) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  std::unique_ptr<IPlatform> sdl = CreateSdlPlatform();
  int dw = 0;
  int dh = 0;
  sdl->GetDesktopSize(dw, dh);
  ASSERT_GT(dh, 0);
  EngineDeps deps;
  deps.platform = sdl.get();
  Ref<TEngine> e = MakeRef<TEngine>(deps);
  ASSERT_TRUE(e->Init(kGameDefinitionFile));
  e->SetParam("ScreenWidth", Value(800));
  e->SetParam("ScreenHeight", Value(600));
  e->SetParam("FullScreenMode", Value("yes"));
  e->SetParam("WideScreenMode", Value("yes"));
  e->SetActive(true);
  e->ApplyParams();
  for (int i = 0; i < 5; ++i) e->Tick();
  EXPECT_TRUE(e->IsDisplayReady());
  EXPECT_TRUE(e->IsWideScreen());
  EXPECT_TRUE(Logged("Desktop resolution:" + std::to_string(dw) + "," + std::to_string(dh)));
  EXPECT_EQ(e->ScreenSurface()->GetWidth(), e->SourceRect().Width());
  EXPECT_EQ(e->ScreenSurface()->GetHeight(), e->SourceRect().Height());
  EXPECT_TRUE(std::none_of(log.begin(), log.end(), [](const std::string& l) {
    return l.find("TEngine.FlipSurface") != std::string::npos;
  }));
  e->Done();
}

// A headless run in wide full screen: the screenshot is the whole screen
// surface, the widened source.
TEST_F(EngineDisplayTest, HeadlessScreenshotHasTheScreenSurfaceSize) {
  ScriptParseResult parsed = ParseInputScript("wait 20\nscreenshot wide.png\n", "wide.script");
  ASSERT_TRUE(parsed.ok) << parsed.error;
  TScriptPlayer player(parsed.script, &platform);
  player.SetBaseFolder(app.Path());
  player.SetQuitAtEnd(true);
  EngineDeps deps;
  deps.beforeTick = [&player](TEngine& e, uint32_t now) { player.Pump(e, now); };
  Start({{"ScreenWidth", "800"}, {"ScreenHeight", "600"}, {"FullScreenMode", "yes"}}, deps);
  for (int i = 0; i < 10000 && !engine->IsQuit(); ++i) engine->Tick();
  ASSERT_FALSE(player.Failed()) << player.Error();

  DecodedImage image;
  std::string error;
  ASSERT_TRUE(testing::DecodePngFile(app.Path() + "wide.png", image, error)) << error;
  EXPECT_EQ(image.width, 1066);
  EXPECT_EQ(image.height, 600);
}

}  // namespace
}  // namespace kalio
