// The real platform: one SDL window, SDL's event queue drained through the
// translator into the engine's own message queue, SDL's clock, and the
// presenter with the three ways of showing the window (framed, exclusive
// full screen in the game's mode, borderless over the desktop).
#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl_event_translator.h"
#include "platform/sdl_presenter.h"
#include "platform/trace_log.h"

namespace kalio::platform {
namespace {

std::string LowerAscii(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// What SDL reads when its video starts: the application name as a hint, the
// window class and the Wayland id from the environment.
void ApplyIdentity(const SdlIdentity& identity) {
  if (!identity.appName.empty()) SDL_SetHint(SDL_HINT_APP_NAME, identity.appName.c_str());
  if (!identity.windowClass.empty()) setenv("SDL_VIDEO_X11_WMCLASS", identity.windowClass.c_str(), 0);
  if (!identity.appId.empty()) setenv("SDL_VIDEO_WAYLAND_WMCLASS", identity.appId.c_str(), 0);
}

class SdlPlatform : public IPlatform {
 public:
  explicit SdlPlatform(const SdlIdentity& identity) {
    ApplyIdentity(identity);
    // Timer and events work before (and without) a window.
    baseReady_ = SDL_InitSubSystem(SDL_INIT_TIMER | SDL_INIT_EVENTS) == 0;
    if (!baseReady_) WriteLog(std::string("SdlPlatform: SDL_InitSubSystem failed: ") + SDL_GetError());
  }

  ~SdlPlatform() override {
    if (window_ != nullptr) DestroyWindowQuietly();
    if (videoReady_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (baseReady_) SDL_QuitSubSystem(SDL_INIT_TIMER | SDL_INIT_EVENTS);
  }

  bool IsHeadless() const override { return false; }

  // Starts the video and refuses a driver that would show the game to no
  // one.
  bool StartDisplay() {
    if (!EnsureVideo()) return false;
    const char* chosen = SDL_GetCurrentVideoDriver();
    const char* requested = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    std::string driver = chosen != nullptr ? chosen : "";
    if (IsDisplayDriver(driver, requested != nullptr ? requested : "")) return true;
    WriteLog("SdlPlatform: no display: SDL chose the video driver \"" + driver + "\"");
    return false;
  }

  bool CreateWindow(const std::string& className, WindowProc proc) override {
    if (window_ != nullptr) return false;
    // A held button must not grab the pointer: the window never captured
    // the mouse; controls keep their own capture inside the engine.
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    // The window's close event already gives WM_CLOSE; SDL would otherwise
    // add SDL_QUIT for the last window and the engine would see two.
    // SDL_QUIT still comes for signals.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (!EnsureVideo()) return false;
    // High-density displays render in real pixels; the presenter scales
    // client units to them.
    window_ = SDL_CreateWindow(className.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1, 1,
                               SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_ == nullptr) {
      WriteLog(std::string("SdlPlatform.CreateWindow: SDL_CreateWindow failed: ") + SDL_GetError());
      return false;
    }
    proc_ = std::move(proc);
    positioned_ = false;
    presenter_->Attach(window_);
    // The renderer is made now, while the window is hidden: an accelerated
    // renderer may have to rebuild the window, which would lose its place.
    presenter_->Prepare();
    translator_ = SdlEventTranslator();
    translator_.SetCoordinateMapper([this](int x, int y) { return presenter_->WindowToClient(x, y); });
    SDL_StartTextInput();
    return true;
  }

  void DestroyWindow() override {
    if (window_ == nullptr || destroying_) return;
    // WM_DESTROY while the window still exists; the procedure runs from a
    // local copy so that destroying again from inside it does nothing.
    destroying_ = true;
    WindowProc proc = std::move(proc_);
    proc_ = nullptr;
    Message destroy;
    destroy.message = WM_DESTROY;
    if (proc) destroy.result = proc(destroy);
    DestroyWindowQuietly();
    destroying_ = false;
  }

  bool HasWindow() const override { return window_ != nullptr; }

  uint64_t WindowHandle() const override { return window_ != nullptr ? SDL_GetWindowID(window_) : 0; }

  void SetWindowTitle(const std::string& utf8) override {
    if (window_ != nullptr) SDL_SetWindowTitle(window_, utf8.c_str());
  }

  void SetWindowIcon(const uint8_t* rgba, int width, int height) override {
    if (window_ == nullptr || rgba == nullptr || width <= 0 || height <= 0) return;
    // SDL copies the pixels; the surface only borrows them for the call.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba), width, height, 32,
                                                           width * 4, SDL_PIXELFORMAT_RGBA32);
    if (icon == nullptr) {
      WriteLog(std::string("SdlPlatform.SetWindowIcon: ") + SDL_GetError());
      return;
    }
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
  }

  void ShowWindowed(int width, int height) override {
    if (window_ == nullptr || width <= 0 || height <= 0) return;
    if (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) SDL_SetWindowFullscreen(window_, 0);
    SDL_SetWindowSize(window_, width, height);
    presenter_->SetLayout(PresentLayout{width, height, PresentRect{0, 0, width, height}});
    SDL_ShowWindow(window_);
    if (!positioned_) {
      // Centred in the work area the first time only (frame included, never
      // above or left of it). Placed once shown: until then the frame size
      // is unknown.
      SDL_Rect work{};
      if (SDL_GetDisplayUsableBounds(DisplayIndex(), &work) == 0) {
        int top = 0;
        int left = 0;
        int bottom = 0;
        int right = 0;
        SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right);
        windowedPos_.x = work.x + std::max(0, (work.w - (width + left + right)) / 2) + left;
        windowedPos_.y = work.y + std::max(0, (work.h - (height + top + bottom)) / 2) + top;
      } else {
        windowedPos_ = {SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED};
      }
      positioned_ = true;
    }
    // Later switches come back to where the window was when it left.
    SDL_SetWindowPosition(window_, windowedPos_.x, windowedPos_.y);
    SDL_RaiseWindow(window_);
  }

  bool ShowFullScreen(int width, int height, int bitsPerPixel) override {
    if (window_ == nullptr || width <= 0 || height <= 0) return DisplayFailure("no window");
    int display = DisplayIndex();
    SDL_DisplayMode want{};
    want.w = width;
    want.h = height;
    SDL_DisplayMode got{};
    if (SDL_GetClosestDisplayMode(display, &want, &got) == nullptr || got.w != width || got.h != height)
      return DisplayFailure("no display mode " + std::to_string(width) + "x" + std::to_string(height));
    // Prefer a mode of the asked depth among those of the size.
    for (int i = 0, n = SDL_GetNumDisplayModes(display); i < n; ++i) {
      SDL_DisplayMode m{};
      if (SDL_GetDisplayMode(display, i, &m) == 0 && m.w == width && m.h == height &&
          ModeBits(m.format) == bitsPerPixel) {
        got = m;
        break;
      }
    }
    LeaveWindowed();
    if (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) SDL_SetWindowFullscreen(window_, 0);
    if (SDL_SetWindowDisplayMode(window_, &got) != 0) return DisplayFailure(SDL_GetError());
    CoverDisplay(width, height);
    if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) != 0) return DisplayFailure(SDL_GetError());
    presenter_->SetLayout(PresentLayout{width, height, PresentRect{0, 0, width, height}});
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
    return true;
  }

  bool ShowDesktopFullScreen() override {
    if (window_ == nullptr) return DisplayFailure("no window");
    LeaveWindowed();
    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(DisplayIndex(), &desktop) == 0) CoverDisplay(desktop.w, desktop.h);
    if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
      return DisplayFailure(SDL_GetError());
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
    return true;
  }

  std::vector<DisplayMode> GetDisplayModes() override {
    std::vector<DisplayMode> modes;
    if (!EnsureVideo()) return modes;
    int display = DisplayIndex();
    for (int i = 0, n = SDL_GetNumDisplayModes(display); i < n; ++i) {
      SDL_DisplayMode m{};
      if (SDL_GetDisplayMode(display, i, &m) == 0) modes.push_back(DisplayMode{m.w, m.h, ModeBits(m.format)});
    }
    return modes;
  }

  std::string LastDisplayError() const override { return displayError_; }

  void Minimize() override {
    if (window_ != nullptr) SDL_MinimizeWindow(window_);
  }

  bool PeekMessage(Message& out) override {
    if (queue_.empty()) Drain();
    if (queue_.empty()) return false;
    out = queue_.front();
    queue_.pop_front();
    return true;
  }

  void WaitMessage() override {
    if (!queue_.empty()) return;
    SDL_WaitEvent(nullptr);
  }

  void PostMessage(uint32_t message, uint64_t wParam, int64_t lParam) override {
    // Only the main thread posts, so no WaitMessage can be blocked now.
    Message m;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    queue_.push_back(m);
  }

  int64_t DefWindowProc(Message& message) override {
    switch (message.message) {
      case WM_CLOSE:
        DestroyWindow();
        break;
      case WM_SYSCOMMAND:
        if (window_ == nullptr) break;
        if ((message.wParam & 0xFFF0) == SC_MINIMIZE) {
          if (!(SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED)) SDL_MinimizeWindow(window_);
        } else if ((message.wParam & 0xFFF0) == SC_RESTORE) {
          if (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(window_);
        }
        break;
      default:
        break;
    }
    message.result = 0;
    return 0;
  }

  uint32_t TickCount() override { return SDL_GetTicks(); }
  void Sleep(uint32_t ms) override { SDL_Delay(ms); }

  void ShowSystemCursor(bool visible) override { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

  Point GetCursorPos() override {
    if (window_ == nullptr) return {};
    int x = 0;
    int y = 0;
    if (SDL_GetMouseFocus() == window_) {
      SDL_GetMouseState(&x, &y);
    } else {
      // Outside the window only the global position is known (not at all
      // on some compositors, where this stays approximate).
      int wx = 0;
      int wy = 0;
      SDL_GetGlobalMouseState(&x, &y);
      SDL_GetWindowPosition(window_, &wx, &wy);
      x -= wx;
      y -= wy;
    }
    return presenter_->WindowToClient(x, y);
  }

  void SetCursorPos(Point p) override {
    if (window_ == nullptr) return;
    Point w = presenter_->ClientToWindow(p.x, p.y);
    SDL_WarpMouseInWindow(window_, w.x, w.y);
  }

  void GetDesktopSize(int& width, int& height) override {
    width = 0;
    height = 0;
    if (!EnsureVideo()) return;
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(DisplayIndex(), &mode) == 0) {
      width = mode.w;
      height = mode.h;
    }
  }

  IPresenter* Presenter() override { return presenter_.get(); }

  std::string GetClipboardText() override {
    if (!videoReady_ || !SDL_HasClipboardText()) return {};
    char* text = SDL_GetClipboardText();
    if (text == nullptr) return {};
    std::string out(text);
    SDL_free(text);
    return out;
  }

 private:
  bool EnsureVideo() {
    if (videoReady_) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      WriteLog(std::string("SdlPlatform: SDL_InitSubSystem(video) failed: ") + SDL_GetError());
      return false;
    }
    videoReady_ = true;
    return true;
  }

  int DisplayIndex() const {
    int display = window_ != nullptr ? SDL_GetWindowDisplayIndex(window_) : 0;
    return display < 0 ? 0 : display;
  }

  // Four-byte pixels count as 32 bits, as the desktop reports them (SDL
  // calls XRGB8888 a 24-bit format).
  static int ModeBits(uint32_t format) {
    return SDL_BYTESPERPIXEL(format) == 4 ? 32 : static_cast<int>(SDL_BITSPERPIXEL(format));
  }

  // Remembers where a shown window stood, for the way back.
  void LeaveWindowed() {
    uint32_t flags = SDL_GetWindowFlags(window_);
    if ((flags & SDL_WINDOW_SHOWN) && !(flags & SDL_WINDOW_FULLSCREEN_DESKTOP) && positioned_)
      SDL_GetWindowPosition(window_, &windowedPos_.x, &windowedPos_.y);
  }

  // The window over the whole display before the full-screen request, as
  // the desktop would do: without a window manager the request alone
  // changes nothing.
  void CoverDisplay(int width, int height) {
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(DisplayIndex(), &bounds) != 0) bounds = SDL_Rect{0, 0, width, height};
    SDL_SetWindowPosition(window_, bounds.x, bounds.y);
    SDL_SetWindowSize(window_, width, height);
  }

  bool DisplayFailure(const std::string& text) {
    displayError_ = text;
    return false;
  }

  void Drain() {
    SDL_Event event;
    std::vector<Message> translated;
    while (SDL_PollEvent(&event) != 0) {
      if (event.type == SDL_RENDER_TARGETS_RESET || event.type == SDL_RENDER_DEVICE_RESET) {
        presenter_->NoteRenderEvent(event.type);
        continue;
      }
      if (event.type == SDL_WINDOWEVENT) presenter_->NoteWindowEvent(event.window.event);
      translated.clear();
      translator_.Translate(event, translated);
      queue_.insert(queue_.end(), translated.begin(), translated.end());
    }
    translated.clear();
    translator_.Flush(translated);
    queue_.insert(queue_.end(), translated.begin(), translated.end());
  }

  void DestroyWindowQuietly() {
    // The presenter object stays so that pointers handed out earlier do not
    // dangle; without a window it presents nothing.
    presenter_->Attach(nullptr);
    SDL_StopTextInput();
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    proc_ = nullptr;
  }

  SDL_Window* window_ = nullptr;
  WindowProc proc_;
  std::unique_ptr<SdlPresenter> presenter_ = std::make_unique<SdlPresenter>();
  SdlEventTranslator translator_;
  std::deque<Message> queue_;
  bool baseReady_ = false;
  bool videoReady_ = false;
  bool positioned_ = false;
  bool destroying_ = false;
  std::string displayError_;
  Point windowedPos_;
};

}  // namespace

std::unique_ptr<IPlatform> CreateSdlPlatform(const SdlIdentity& identity) {
  auto platform = std::make_unique<SdlPlatform>(identity);
  if (!platform->StartDisplay()) return nullptr;
  return platform;
}

bool IsDisplayDriver(const std::string& chosen, const std::string& requested) {
  const std::string driver = LowerAscii(chosen);
  if (driver.empty()) return false;
  if (driver != "offscreen" && driver != "dummy") return true;
  const std::string list = LowerAscii(requested);
  size_t start = 0;
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    if (list.compare(start, comma - start, driver) == 0) return true;
    start = comma + 1;
  }
  return false;
}

}  // namespace kalio::platform
