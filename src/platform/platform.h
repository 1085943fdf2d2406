// The operating-system layer under the engine: one window with a message
// queue, a millisecond clock, the mouse cursor and the place the finished
// picture goes. Two implementations: SDL2 (a real window) and null (headless,
// with a fake clock). Nothing outside src/platform includes SDL.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/messages.h"

namespace kalio::platform {

struct Point {
  int x = 0;
  int y = 0;
};

// Receives finished frames. The display layer extends this; the null
// platform's presenter keeps the last frame in memory.
class IPresenter {
 public:
  virtual ~IPresenter() = default;
  // pixels: B, G, R, A bytes, top-down, stride in bytes.
  virtual bool Present(const uint8_t* pixels, int width, int height, int stride) = 0;
};

// The engine's window procedure: the platform calls it synchronously for
// messages it sends itself (WM_DESTROY from DestroyWindow, ...).
using WindowProc = std::function<int64_t(Message&)>;

class IPlatform {
 public:
  virtual ~IPlatform() = default;

  virtual bool IsHeadless() const = 0;

  // --- Window ---------------------------------------------------------------
  // Creates the (hidden, zero-sized) engine window; false when impossible.
  virtual bool CreateWindow(const std::string& className, WindowProc proc) = 0;
  // Destroys the window; sends WM_DESTROY to the window procedure first.
  virtual void DestroyWindow() = 0;
  virtual bool HasWindow() const = 0;
  // A number that identifies the window in log lines.
  virtual uint64_t WindowHandle() const = 0;
  virtual void SetWindowTitle(const std::string& utf8) = 0;
  // Windowed mode with a client area of w x h (centred the first time).
  virtual void ShowWindowed(int width, int height) = 0;
  virtual void Minimize() = 0;

  // --- Messages -------------------------------------------------------------
  // Removes the next message, draining OS events through the translator when
  // the engine's own queue is empty. False when nothing is waiting.
  virtual bool PeekMessage(Message& out) = 0;
  // Blocks until a message is waiting. The null platform never blocks: with
  // nothing queued it moves its fake clock on by a few milliseconds instead.
  virtual void WaitMessage() = 0;
  virtual void PostMessage(uint32_t message, uint64_t wParam, int64_t lParam) = 0;
  // Default handling: WM_CLOSE destroys the window (which leads to WM_QUIT
  // through the window procedure's WM_DESTROY); SC_MINIMIZE minimises.
  virtual int64_t DefWindowProc(Message& message) = 0;

  // --- Time -----------------------------------------------------------------
  virtual uint32_t TickCount() = 0;
  virtual void Sleep(uint32_t ms) = 0;

  // --- Cursor ---------------------------------------------------------------
  virtual void ShowSystemCursor(bool visible) = 0;
  // Position in window client coordinates (the SDL platform maps through the
  // presenter's letterbox, so these are frame pixels once a frame is shown).
  virtual Point GetCursorPos() = 0;
  virtual void SetCursorPos(Point p) = 0;

  // --- Screen ---------------------------------------------------------------
  virtual void GetDesktopSize(int& width, int& height) = 0;
  virtual IPresenter* Presenter() = 0;
};

std::unique_ptr<IPlatform> CreateSdlPlatform();
std::unique_ptr<IPlatform> CreateNullPlatform();

}  // namespace kalio::platform
