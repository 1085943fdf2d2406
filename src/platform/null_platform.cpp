#include "platform/null_platform.h"

#include <cstring>

namespace kalio::platform {

bool NullPresenter::Present(const uint8_t* pixels, int width, int height, int stride) {
  if (pixels == nullptr || width <= 0 || height <= 0 || stride < width * 4) return false;
  size_t row = static_cast<size_t>(width) * 4;
  frame_.resize(row * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    std::memcpy(frame_.data() + row * static_cast<size_t>(y),
                pixels + static_cast<size_t>(stride) * static_cast<size_t>(y), row);
  }
  width_ = width;
  height_ = height;
  ++frameCount_;
  return true;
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
  destroying_ = false;
}

void NullPlatform::ShowWindowed(int width, int height) {
  if (!hasWindow_) return;
  clientWidth_ = width;
  clientHeight_ = height;
  visible_ = true;
  minimized_ = false;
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
