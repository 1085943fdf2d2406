// The headless platform: no window system, a fake clock that only moves when
// someone sleeps or advances it, and a presenter that keeps the last frame in
// memory. Headless runs are therefore deterministic and as fast as the CPU.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace kalio::platform {

class NullPresenter : public IPresenter {
 public:
  bool Present(const uint8_t* pixels, int width, int height, int stride) override;

  // The last frame, B, G, R, A bytes, top-down, stride width * 4.
  const std::vector<uint8_t>& LastFrame() const { return frame_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  int FrameCount() const { return frameCount_; }

 private:
  std::vector<uint8_t> frame_;
  int width_ = 0;
  int height_ = 0;
  int frameCount_ = 0;
};

class NullPlatform : public IPlatform {
 public:
  // The clock starts at an arbitrary fixed value so that nothing relies on it
  // starting at zero.
  static constexpr uint32_t kStartTick = 100000;
  // How far WaitMessage moves the clock when nothing is waiting: the engine
  // waits only while inactive, and time must go on for scripted input.
  static constexpr uint32_t kWaitStepMs = 10;

  NullPlatform() = default;

  bool IsHeadless() const override { return true; }

  bool CreateWindow(const std::string& className, WindowProc proc) override;
  void DestroyWindow() override;
  bool HasWindow() const override { return hasWindow_; }
  uint64_t WindowHandle() const override { return hasWindow_ ? 1 : 0; }
  void SetWindowTitle(const std::string& utf8) override { title_ = utf8; }
  void ShowWindowed(int width, int height) override;
  void Minimize() override { minimized_ = true; }

  bool PeekMessage(Message& out) override;
  void WaitMessage() override;
  void PostMessage(uint32_t message, uint64_t wParam, int64_t lParam) override;
  int64_t DefWindowProc(Message& message) override;

  uint32_t TickCount() override { return now_; }
  void Sleep(uint32_t ms) override { now_ += ms; }

  void ShowSystemCursor(bool visible) override { cursorVisible_ = visible; }
  Point GetCursorPos() override { return cursor_; }
  void SetCursorPos(Point p) override { cursor_ = p; }

  void GetDesktopSize(int& width, int& height) override;
  IPresenter* Presenter() override { return &presenter_; }

  // --- For tests and headless runs ------------------------------------------
  void Advance(uint32_t ms) { now_ += ms; }
  void SetTickCount(uint32_t now) { now_ = now; }
  void SetDesktopSize(int width, int height);
  NullPresenter& GetNullPresenter() { return presenter_; }
  size_t PendingMessages() const { return queue_.size(); }
  bool IsMinimized() const { return minimized_; }
  bool IsVisible() const { return visible_; }
  bool IsCursorVisible() const { return cursorVisible_; }
  int ClientWidth() const { return clientWidth_; }
  int ClientHeight() const { return clientHeight_; }
  const std::string& Title() const { return title_; }
  const std::string& ClassName() const { return className_; }

 private:
  WindowProc proc_;
  std::deque<Message> queue_;
  NullPresenter presenter_;
  std::string className_;
  std::string title_;
  uint32_t now_ = kStartTick;
  Point cursor_;
  int desktopWidth_ = 1920;
  int desktopHeight_ = 1080;
  int clientWidth_ = 0;
  int clientHeight_ = 0;
  bool hasWindow_ = false;
  bool destroying_ = false;
  bool visible_ = false;
  bool minimized_ = false;
  bool cursorVisible_ = true;
};

}  // namespace kalio::platform
