// The operating-system layer under the engine: one window with a message
// queue, a millisecond clock, the mouse cursor and the place the finished
// picture goes. Two implementations: SDL2 (a real window) and null (headless,
// with a fake clock). Nothing outside src/platform includes SDL.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/messages.h"

namespace kalio::platform {

struct Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point&) const = default;
};

struct DisplayMode {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;  // 32 for 4-byte pixels
};

// How the window shows the desktop.
enum class WindowMode {
  Hidden,
  Windowed,          // a framed window with a client area of the given size
  FullScreen,        // exclusive, the display switched to the game's size
  DesktopFullScreen  // borderless over the desktop, the desktop mode kept
};

struct PresentRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
};

// Where frames go in the window. Client units are those of the engine's
// coordinates: the client area (windowed, exclusive full screen) or the
// desktop (desktop full screen); on a high-density display they are fewer
// than the output's real pixels.
struct PresentLayout {
  int clientWidth = 0;
  int clientHeight = 0;
  PresentRect dest;  // where the frame is stretched to, in client units
};

// The state of the presenter's rendering device, asked once per frame.
enum class DeviceState {
  Ready,
  SurfacesLost,  // textures lost their content: restore them and go on
  DeviceLost,    // the rendering device itself was reset: build it anew
};

// Receives finished frames. Three ways to use it: Present shows one frame
// at once; PresentChanged shows a frame of which only some rectangles
// changed, copying only those; or LockBackBuffer / (draw) / Flip, which lets
// the engine draw its overlay on the presented copy before it is shown. The
// null platform's presenter keeps the frames in memory.
class IPresenter {
 public:
  virtual ~IPresenter() = default;
  // pixels: B, G, R, A bytes, top-down, stride in bytes.
  virtual bool Present(const uint8_t* pixels, int width, int height, int stride) = 0;
  // A frame of which only `changed` (frame pixels, in any order) differs
  // from the frame given last. Only those rectangles are copied and shown;
  // with none nothing is shown, the picture on the screen being still right.
  // A presenter whose picture is not the last frame (nothing shown yet,
  // another size, a rebuilt device, the overlay drawn over it, a window
  // shown again) takes the whole frame. False when the frame could not be
  // shown; the next one is then shown whole.
  virtual bool PresentChanged(const uint8_t* pixels, int width, int height, int stride,
                              const std::vector<PresentRect>& changed) {
    return changed.empty() || Present(pixels, width, height, stride);
  }

  // Where later frames are shown. Until a layout is set a frame is fitted
  // into the window with its aspect kept.
  virtual void SetLayout(const PresentLayout& /*layout*/) {}
  // Software rendering instead of the accelerated renderer.
  virtual void SetSoftwareRendering(bool /*software*/) {}
  // The back buffer for a frame of width x height: B, G, R, X bytes, pitch
  // bytes apart. It stays locked until Flip. Null when impossible (and the
  // caller falls back to Present).
  virtual uint8_t* LockBackBuffer(int /*width*/, int /*height*/, int& pitch) {
    pitch = 0;
    return nullptr;
  }
  // Shows the back buffer (unlocking it first).
  virtual bool Flip() { return true; }
  virtual DeviceState TestDevice() { return DeviceState::Ready; }
  // Rebuilds what a lost device took (textures); true when usable again.
  virtual bool Restore() { return true; }
  // Drops the renderer and its textures; they are made again on demand.
  virtual void ReleaseDevice() {}
  // The text of the last failure, for log lines.
  virtual std::string LastError() const { return {}; }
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
  // The picture the desktop shows for the window (title bar, task switcher):
  // width x height pixels of R, G, B, A bytes, rows top-down. Platforms
  // without a desktop ignore it.
  virtual void SetWindowIcon(const uint8_t* /*rgba*/, int /*width*/, int /*height*/) {}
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
  // The display modes of the window's display (or the primary one).
  virtual std::vector<DisplayMode> GetDisplayModes() { return {}; }
  // Exclusive full screen with the display switched to width x height;
  // false (nothing changed) when that mode cannot be set.
  virtual bool ShowFullScreen(int /*width*/, int /*height*/, int /*bitsPerPixel*/) { return false; }
  // Borderless full screen over the desktop in its current mode.
  virtual bool ShowDesktopFullScreen() { return false; }
  // The text of the last failed window-mode change, for log lines.
  virtual std::string LastDisplayError() const { return {}; }

  // --- Clipboard ------------------------------------------------------------
  // The clipboard's text as UTF-8; "" when it holds none.
  virtual std::string GetClipboardText() { return {}; }
};

// Who the program is to the desktop, so that it shows the window with the
// program's launcher and icon: SDL's application name (what the sound server
// and the session show), the X11 window class (the .desktop file's
// StartupWMClass) and the Wayland application id (the .desktop file's name).
// Empty fields leave SDL's own choice; SDL_VIDEO_X11_WMCLASS and
// SDL_VIDEO_WAYLAND_WMCLASS set by the user win.
struct SdlIdentity {
  std::string appName;
  std::string windowClass;
  std::string appId;
};

// The SDL platform with its video started, or nothing when there is no
// display to show a window on (a log line says why): SDL's video does not
// start, or it fell back to a driver that shows nothing (see
// IsDisplayDriver).
std::unique_ptr<IPlatform> CreateSdlPlatform(const SdlIdentity& identity = {});
// Whether SDL's chosen video driver shows windows to someone. Without a
// display SDL falls back to "offscreen" or "dummy", which draw nowhere:
// those count only when `requested` (SDL_VIDEODRIVER, one name or a
// comma-separated list) names them. Names are compared ignoring case.
bool IsDisplayDriver(const std::string& chosen, const std::string& requested);
std::unique_ptr<IPlatform> CreateNullPlatform();

}  // namespace kalio::platform
