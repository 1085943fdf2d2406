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

// Frames go to an in-memory back buffer; Flip makes it the shown frame.
// PresentChanged copies only the changed rectangles into the shown frame.
class NullPresenter : public IPresenter {
 public:
  bool Present(const uint8_t* pixels, int width, int height, int stride) override;
  bool PresentChanged(const uint8_t* pixels, int width, int height, int stride,
                      const std::vector<PresentRect>& changed) override;
  void SetLayout(const PresentLayout& layout) override { layout_ = layout; }
  void SetSoftwareRendering(bool software) override { software_ = software; }
  uint8_t* LockBackBuffer(int width, int height, int& pitch) override;
  bool Flip() override;
  DeviceState TestDevice() override { return state_; }
  bool Restore() override;
  // A device built anew is ready (and shows nothing of the old frame).
  void ReleaseDevice() override {
    ++releases_;
    state_ = DeviceState::Ready;
    stale_ = true;
  }
  std::string LastError() const override { return lastError_; }

  // The last frame shown, B, G, R, A bytes, top-down, stride width * 4.
  // Frames are counted when shown: a frame in which nothing changed is not.
  const std::vector<uint8_t>& LastFrame() const { return frame_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  int FrameCount() const { return frameCount_; }
  const PresentLayout& Layout() const { return layout_; }
  bool IsSoftware() const { return software_; }
  int Releases() const { return releases_; }
  int Restores() const { return restores_; }
  // Tests lose the device (or its surfaces) on purpose; Restore answers
  // restoreResult and, when true, makes the device ready again.
  void SetDeviceState(DeviceState state) { state_ = state; }
  void SetRestoreResult(bool ok) { restoreResult_ = ok; }
  void SetFlipFailure(const std::string& error) { flipFailure_ = error; }

 private:
  std::vector<uint8_t> back_;
  int backWidth_ = 0;
  int backHeight_ = 0;
  std::vector<uint8_t> frame_;
  int width_ = 0;
  int height_ = 0;
  int frameCount_ = 0;
  // The shown frame is not the last one given (nothing shown yet, the
  // overlay drawn over it, a device rebuilt): the next frame goes whole.
  bool stale_ = true;
  PresentLayout layout_;
  bool software_ = false;
  DeviceState state_ = DeviceState::Ready;
  bool restoreResult_ = true;
  int releases_ = 0;
  int restores_ = 0;
  std::string flipFailure_;
  std::string lastError_;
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
  bool ShowFullScreen(int width, int height, int bitsPerPixel) override;
  bool ShowDesktopFullScreen() override;
  std::vector<DisplayMode> GetDisplayModes() override { return modes_; }
  std::string LastDisplayError() const override { return displayError_; }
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
  // An in-memory clipboard that tests fill.
  std::string GetClipboardText() override { return clipboard_; }

  // --- For tests and headless runs ------------------------------------------
  void Advance(uint32_t ms) { now_ += ms; }
  void SetClipboardText(const std::string& utf8) { clipboard_ = utf8; }
  void SetTickCount(uint32_t now) { now_ = now; }
  void SetDesktopSize(int width, int height);
  void SetDisplayModes(std::vector<DisplayMode> modes) { modes_ = std::move(modes); }
  WindowMode GetWindowMode() const { return windowMode_; }
  int DisplayModeWidth() const { return modeWidth_; }
  int DisplayModeHeight() const { return modeHeight_; }
  int WindowedShows() const { return windowedShows_; }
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
  std::string clipboard_;
  uint32_t now_ = kStartTick;
  Point cursor_;
  int desktopWidth_ = 1920;
  int desktopHeight_ = 1080;
  int clientWidth_ = 0;
  int clientHeight_ = 0;
  // The desktop offers the common 32-bit modes up to its own size.
  std::vector<DisplayMode> modes_{{640, 480, 32},  {800, 600, 32},   {1024, 768, 32},
                                  {1280, 720, 32}, {1280, 1024, 32}, {1920, 1080, 32}};
  WindowMode windowMode_ = WindowMode::Hidden;
  int modeWidth_ = 0;  // the display mode while in exclusive full screen
  int modeHeight_ = 0;
  int windowedShows_ = 0;
  std::string displayError_;
  bool hasWindow_ = false;
  bool destroying_ = false;
  bool visible_ = false;
  bool minimized_ = false;
  bool cursorVisible_ = true;
};

}  // namespace kalio::platform
