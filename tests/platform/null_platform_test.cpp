#include "platform/null_platform.h"

#include <gtest/gtest.h>

#include <vector>

namespace kalio::platform {
namespace {

// A window procedure in the engine's manner: WM_DESTROY posts WM_QUIT.
struct ProcRecorder {
  explicit ProcRecorder(IPlatform* p) : platform(p) {}
  IPlatform* platform;
  std::vector<uint32_t> seen;
  WindowProc Proc() {
    return [this](Message& m) -> int64_t {
      seen.push_back(m.message);
      if (m.message == WM_DESTROY) {
        platform->PostMessage(WM_QUIT, 0, 0);
        return 0;
      }
      return platform->DefWindowProc(m);
    };
  }
};

TEST(NullPlatform, ClockStartsFixedAndMovesOnlyWhenAsked) {
  NullPlatform p;
  EXPECT_TRUE(p.IsHeadless());
  EXPECT_EQ(p.TickCount(), NullPlatform::kStartTick);
  p.Sleep(8);
  EXPECT_EQ(p.TickCount(), NullPlatform::kStartTick + 8);
  p.Advance(492);
  EXPECT_EQ(p.TickCount(), NullPlatform::kStartTick + 500);
  // The millisecond clock wraps like the desktop's.
  p.SetTickCount(0xFFFFFFF0u);
  p.Sleep(0x20);
  EXPECT_EQ(p.TickCount(), 0x10u);

  // Waiting with nothing queued lets time pass; with a message it returns at once.
  uint32_t t = p.TickCount();
  p.WaitMessage();
  EXPECT_EQ(p.TickCount(), t + NullPlatform::kWaitStepMs);
  p.PostMessage(WM_SETFOCUS, 0, 0);
  p.WaitMessage();
  EXPECT_EQ(p.TickCount(), t + NullPlatform::kWaitStepMs);
}

TEST(NullPlatform, QueueIsFifoAndMouseMessagesMoveTheCursor) {
  NullPlatform p;
  Message m;
  EXPECT_FALSE(p.PeekMessage(m));
  p.PostMessage(WM_KEYDOWN, 'A', 1);
  p.PostMessage(WM_MOUSEMOVE, 0, MakeMouseLParam(30, 40));
  p.PostMessage(WM_CHAR, 'a', 1);
  EXPECT_EQ(p.PendingMessages(), 3u);

  ASSERT_TRUE(p.PeekMessage(m));
  EXPECT_EQ(m.message, WM_KEYDOWN);
  EXPECT_EQ(m.wParam, 'A');
  EXPECT_EQ(p.GetCursorPos().x, 0);
  ASSERT_TRUE(p.PeekMessage(m));
  EXPECT_EQ(m.message, WM_MOUSEMOVE);
  EXPECT_EQ(p.GetCursorPos().x, 30);
  EXPECT_EQ(p.GetCursorPos().y, 40);
  ASSERT_TRUE(p.PeekMessage(m));
  EXPECT_EQ(m.message, WM_CHAR);
  EXPECT_FALSE(p.PeekMessage(m));

  p.SetCursorPos({5, 6});
  EXPECT_EQ(p.GetCursorPos().y, 6);
  p.ShowSystemCursor(false);
  EXPECT_FALSE(p.IsCursorVisible());
}

TEST(NullPlatform, CloseDestroysTheWindowWhichLeadsToQuit) {
  NullPlatform p;
  ProcRecorder rec{&p};
  ASSERT_TRUE(p.CreateWindow("MarrowlakeEngineWindow", rec.Proc()));
  EXPECT_TRUE(p.HasWindow());
  EXPECT_NE(p.WindowHandle(), 0u);
  EXPECT_FALSE(p.CreateWindow("Second", rec.Proc()));

  p.PostMessage(WM_CLOSE, 0, 0);
  Message m;
  ASSERT_TRUE(p.PeekMessage(m));
  EXPECT_EQ(m.message, WM_CLOSE);
  rec.Proc()(m);  // the engine's default processing of WM_CLOSE
  // WM_DESTROY reached the procedure synchronously, inside DefWindowProc.
  EXPECT_EQ(rec.seen, (std::vector<uint32_t>{WM_CLOSE, WM_DESTROY}));
  EXPECT_FALSE(p.HasWindow());
  ASSERT_TRUE(p.PeekMessage(m));
  EXPECT_EQ(m.message, WM_QUIT);

  // A second close finds no window: nothing more happens.
  Message close{WM_CLOSE, 0, 0, 0};
  p.DefWindowProc(close);
  EXPECT_EQ(rec.seen.size(), 2u);
  EXPECT_FALSE(p.PeekMessage(m));
}

TEST(NullPlatform, DestroyingFromInsideWmDestroyDoesNotRecurse) {
  NullPlatform p;
  int destroys = 0;
  ASSERT_TRUE(p.CreateWindow("W", [&](Message& m) -> int64_t {
    if (m.message == WM_DESTROY) {
      ++destroys;
      EXPECT_TRUE(p.HasWindow());  // still there while WM_DESTROY runs
      p.DestroyWindow();
    }
    return 0;
  }));
  p.DestroyWindow();
  EXPECT_EQ(destroys, 1);
  EXPECT_FALSE(p.HasWindow());
  // A new window works after the old one is gone.
  EXPECT_TRUE(p.CreateWindow("W", [](Message&) -> int64_t { return 0; }));
}

TEST(NullPlatform, SystemCommandsMinimiseAndRestore) {
  NullPlatform p;
  ProcRecorder rec{&p};
  ASSERT_TRUE(p.CreateWindow("W", rec.Proc()));
  p.ShowWindowed(640, 480);
  EXPECT_TRUE(p.IsVisible());
  EXPECT_EQ(p.ClientWidth(), 640);
  EXPECT_EQ(p.ClientHeight(), 480);

  // The low four bits of the command are the system's own and ignored.
  Message minimise{WM_SYSCOMMAND, SC_MINIMIZE | 2, 0, 0};
  EXPECT_EQ(p.DefWindowProc(minimise), 0);
  EXPECT_TRUE(p.IsMinimized());
  Message restore{WM_SYSCOMMAND, SC_RESTORE, 0, 0};
  p.DefWindowProc(restore);
  EXPECT_FALSE(p.IsMinimized());
  Message keymenu{WM_SYSCOMMAND, SC_KEYMENU, 'f', 0};
  EXPECT_EQ(p.DefWindowProc(keymenu), 0);
  EXPECT_FALSE(p.IsMinimized());
  EXPECT_TRUE(p.HasWindow());
}

TEST(NullPlatform, PresenterKeepsTheLastFrameTightlyPacked) {
  NullPlatform p;
  p.SetDesktopSize(1280, 720);
  int w = 0;
  int h = 0;
  p.GetDesktopSize(w, h);
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 720);

  // A 2 x 2 frame with 4 bytes of padding per row.
  const uint8_t pixels[] = {1, 2,  3,  4,  5,  6,  7,  8,  0xEE, 0xEE, 0xEE, 0xEE,
                            9, 10, 11, 12, 13, 14, 15, 16, 0xEE, 0xEE, 0xEE, 0xEE};
  ASSERT_TRUE(p.Presenter()->Present(pixels, 2, 2, 12));
  const NullPresenter& np = p.GetNullPresenter();
  EXPECT_EQ(np.Width(), 2);
  EXPECT_EQ(np.Height(), 2);
  EXPECT_EQ(np.FrameCount(), 1);
  EXPECT_EQ(np.LastFrame(), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
  EXPECT_FALSE(p.Presenter()->Present(pixels, 4, 2, 12));  // stride too small
  EXPECT_EQ(np.FrameCount(), 1);
}

}  // namespace
}  // namespace kalio::platform
