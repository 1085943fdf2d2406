#include "platform/null_platform.h"

#include <cstring>

#include "platform/present_rects.h"

namespace kalio::platform {

bool NullPresenter::Present(const uint8_t* pixels, int width, int height, int stride) {
  if (pixels == nullptr || width <= 0 || height <= 0 || stride < width * 4) return false;
  int pitch = 0;
  uint8_t* dst = LockBackBuffer(width, height, pitch);
  if (dst == nullptr) return false;
  size_t row = static_cast<size_t>(width) * 4;
  for (int y = 0; y < height; ++y) {
    std::memcpy(dst + static_cast<size_t>(pitch) * static_cast<size_t>(y),
                pixels + static_cast<size_t>(stride) * static_cast<size_t>(y), row);
  }
  if (!Flip()) return false;
  // Nothing was drawn over this one: it is the frame as given.
  stale_ = false;
  return true;
}

bool NullPresenter::PresentChanged(const uint8_t* pixels, int width, int height, int stride,
                                   const std::vector<PresentRect>& changed) {
  if (pixels == nullptr || width <= 0 || height <= 0 || stride < width * 4) return false;
  if (state_ != DeviceState::Ready) {
    lastError_ = "device not ready";
    stale_ = true;
    return false;
  }
  const bool whole = stale_ || width != width_ || height != height_;
  const std::vector<PresentRect> rects = RectsToUpload(width, height, changed, whole);
  if (rects.empty()) return true;
  if (!flipFailure_.empty()) {
    lastError_ = flipFailure_;
    stale_ = true;
    return false;
  }
  const size_t row = static_cast<size_t>(width) * 4;
  frame_.resize(row * static_cast<size_t>(height));
  for (const PresentRect& r : rects)
    for (int y = r.y; y < r.y + r.h; ++y)
      std::memcpy(
          frame_.data() + row * static_cast<size_t>(y) + static_cast<size_t>(r.x) * 4,
          pixels + static_cast<size_t>(stride) * static_cast<size_t>(y) + static_cast<size_t>(r.x) * 4,
          static_cast<size_t>(r.w) * 4);
  width_ = width;
  height_ = height;
  stale_ = false;
  ++frameCount_;
  return true;
}

uint8_t* NullPresenter::LockBackBuffer(int width, int height, int& pitch) {
  pitch = 0;
  if (width <= 0 || height <= 0 || state_ != DeviceState::Ready) return nullptr;
  // Padding at the end of each row, as a device's pitch would have: nothing
  // may assume pitch = width * 4. The buffer is kept from frame to frame and
  // not cleared: whoever locks it writes every row.
  pitch = width * 4 + 16;
  back_.resize(static_cast<size_t>(pitch) * static_cast<size_t>(height));
  backWidth_ = width;
  backHeight_ = height;
  // What is drawn over the copy (the overlay) is no part of the frame.
  stale_ = true;
  return back_.data();
}

bool NullPresenter::Flip() {
  if (!flipFailure_.empty()) {
    lastError_ = flipFailure_;
    stale_ = true;
    return false;
  }
  if (back_.empty()) {
    lastError_ = "nothing to show";
    return false;
  }
  size_t row = static_cast<size_t>(backWidth_) * 4;
  size_t pitch = row + 16;
  frame_.resize(row * static_cast<size_t>(backHeight_));
  for (int y = 0; y < backHeight_; ++y)
    std::memcpy(frame_.data() + row * static_cast<size_t>(y), back_.data() + pitch * static_cast<size_t>(y),
                row);
  width_ = backWidth_;
  height_ = backHeight_;
  ++frameCount_;
  return true;
}

bool NullPresenter::Restore() {
  ++restores_;
  stale_ = true;
  if (restoreResult_) state_ = DeviceState::Ready;
  return restoreResult_;
}

bool NullPlatform::CreateWindow(const std::string& className, WindowProc proc) {
  if (hasWindow_) return false;
  className_ = className;
  title_ = className;
  proc_ = std::move(proc);
  hasWindow_ = true;
  visible_ = false;
  minimized_ = false;
  clientWidth_ = clientHeight_ = 0;
  return true;
}

void NullPlatform::DestroyWindow() {
  if (!hasWindow_ || destroying_) return;
  // The window procedure sees WM_DESTROY while the window still exists, as
  // on the desktop; it normally answers by posting WM_QUIT. It runs from a
  // local copy so that a procedure which destroys again (or replaces the
  // window) neither recurses nor loses the function it is running in.
  destroying_ = true;
  WindowProc proc = std::move(proc_);
  proc_ = nullptr;
  Message destroy;
  destroy.message = WM_DESTROY;
  if (proc) destroy.result = proc(destroy);
  hasWindow_ = false;
  visible_ = false;
  windowMode_ = WindowMode::Hidden;
  destroying_ = false;
}

void NullPlatform::ShowWindowed(int width, int height) {
  if (!hasWindow_) return;
  clientWidth_ = width;
  clientHeight_ = height;
  visible_ = true;
  minimized_ = false;
  windowMode_ = WindowMode::Windowed;
  modeWidth_ = modeHeight_ = 0;
  ++windowedShows_;
  presenter_.SetLayout(PresentLayout{width, height, PresentRect{0, 0, width, height}});
}

// Any depth will do: frames are 32-bit whatever the mode's depth.
bool NullPlatform::ShowFullScreen(int width, int height, int /*bitsPerPixel*/) {
  if (!hasWindow_) {
    displayError_ = "no window";
    return false;
  }
  bool found = false;
  for (const DisplayMode& m : modes_) found = found || (m.width == width && m.height == height);
  if (!found) {
    displayError_ = "no display mode " + std::to_string(width) + "x" + std::to_string(height);
    return false;
  }
  clientWidth_ = width;
  clientHeight_ = height;
  modeWidth_ = width;
  modeHeight_ = height;
  visible_ = true;
  minimized_ = false;
  windowMode_ = WindowMode::FullScreen;
  presenter_.SetLayout(PresentLayout{width, height, PresentRect{0, 0, width, height}});
  return true;
}

bool NullPlatform::ShowDesktopFullScreen() {
  if (!hasWindow_) {
    displayError_ = "no window";
    return false;
  }
  clientWidth_ = desktopWidth_;
  clientHeight_ = desktopHeight_;
  modeWidth_ = modeHeight_ = 0;
  visible_ = true;
  minimized_ = false;
  windowMode_ = WindowMode::DesktopFullScreen;
  return true;
}

bool NullPlatform::PeekMessage(Message& out) {
  if (queue_.empty()) return false;
  out = queue_.front();
  queue_.pop_front();
  // The pointer is where the last mouse message said it was, so that
  // GetCursorPos agrees with scripted mouse input.
  if (IsMouseMessage(out.message)) cursor_ = {MouseX(out.lParam), MouseY(out.lParam)};
  return true;
}

void NullPlatform::WaitMessage() {
  if (queue_.empty()) now_ += kWaitStepMs;
}

void NullPlatform::PostMessage(uint32_t message, uint64_t wParam, int64_t lParam) {
  Message m;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  queue_.push_back(m);
}

int64_t NullPlatform::DefWindowProc(Message& message) {
  switch (message.message) {
    case WM_CLOSE:
      DestroyWindow();
      break;
    case WM_SYSCOMMAND:
      switch (message.wParam & 0xFFF0) {
        case SC_MINIMIZE:
          minimized_ = true;
          break;
        case SC_RESTORE:
          minimized_ = false;
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
  message.result = 0;
  return 0;
}

void NullPlatform::GetDesktopSize(int& width, int& height) {
  width = desktopWidth_;
  height = desktopHeight_;
}

void NullPlatform::SetDesktopSize(int width, int height) {
  desktopWidth_ = width;
  desktopHeight_ = height;
}

std::unique_ptr<IPlatform> CreateNullPlatform() { return std::make_unique<NullPlatform>(); }

}  // namespace kalio::platform
