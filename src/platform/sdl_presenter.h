// Shows finished frames in the SDL window: one streaming texture of the frame
// size in XRGB8888 (the surface's own byte order, so frames are copied, never
// converted), stretched with linear filtering into the layout's destination
// rectangle, black around it, then presented. The texture keeps the last
// frame: a frame of which only some rectangles changed uploads only those,
// and a frame in which nothing changed is not presented at all, unless the
// window needs its picture again (shown, exposed, resized, restored).
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/platform.h"

namespace kalio::platform {

// The largest rectangle of the frame's aspect, centred in the output.
PresentRect LetterboxRect(int frameWidth, int frameHeight, int outputWidth, int outputHeight);

// A rectangle in client units scaled to output pixels (client and output
// sizes differ on high-density displays).
PresentRect ScaleRect(const PresentRect& r, int clientWidth, int clientHeight, int outputWidth,
                      int outputHeight);

class SdlPresenter : public IPresenter {
 public:
  SdlPresenter() = default;
  ~SdlPresenter() override;
  SdlPresenter(const SdlPresenter&) = delete;
  SdlPresenter& operator=(const SdlPresenter&) = delete;

  bool Present(const uint8_t* pixels, int width, int height, int stride) override;
  bool PresentChanged(const uint8_t* pixels, int width, int height, int stride,
                      const std::vector<PresentRect>& changed) override;
  void SetLayout(const PresentLayout& layout) override;
  void SetSoftwareRendering(bool software) override;
  uint8_t* LockBackBuffer(int width, int height, int& pitch) override;
  bool Flip() override;
  DeviceState TestDevice() override;
  bool Restore() override;
  void ReleaseDevice() override;
  std::string LastError() const override { return lastError_; }

  // The one mapping from window coordinates (as mouse events and the mouse
  // state report them) to client units, and back. Without a layout the
  // client is the frame fitted into the window.
  Point WindowToClient(int x, int y) const;
  Point ClientToWindow(int x, int y) const;

  // Binds the presenter to a window (nullptr: none). The renderer and
  // texture of the previous window are dropped first, so call this with
  // nullptr before the window is destroyed.
  void Attach(SDL_Window* window);
  // Makes the renderer now (it is otherwise made on the first frame).
  bool Prepare() { return EnsureRenderer(); }
  // SDL's render reset events, seen by the platform's event drain.
  void NoteRenderEvent(uint32_t type);
  // SDL's window events (SDL_WINDOWEVENT_...), seen by the event drain: a
  // window shown, exposed, resized or restored needs the whole picture again.
  void NoteWindowEvent(uint8_t event);
  // True while the next frame goes whole (the texture does not hold the
  // last frame as given, or the window needs its picture again).
  bool NeedsWholeFrame() const { return stale_; }

  bool HasLayout() const { return hasLayout_; }
  bool IsSoftware() const { return software_; }

 private:
  bool EnsureRenderer();
  bool EnsureTexture(int width, int height);
  void Unlock();
  bool RenderFrame();
  // Client area and destination in client units for the current frame.
  void CurrentLayout(int& clientW, int& clientH, PresentRect& dest) const;
  bool Fail(const std::string& what);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int textureWidth_ = 0;
  int textureHeight_ = 0;
  bool locked_ = false;
  bool software_ = false;
  bool hasLayout_ = false;
  PresentLayout layout_;
  bool stale_ = true;
  bool surfacesLost_ = false;
  bool deviceLost_ = false;
  bool rendererFailureLogged_ = false;
  std::string lastError_;
};

}  // namespace kalio::platform
