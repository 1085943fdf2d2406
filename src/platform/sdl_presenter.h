// Shows finished frames in the SDL window: one streaming texture of the frame
// size, stretched with its aspect kept into the window (black bars), then
// presented. Full-screen and wide-screen presentation build on this.
#pragma once

#include <SDL.h>

#include "platform/platform.h"

namespace kalio::platform {

struct PresentRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
};

// The largest rectangle of the frame's aspect, centred in the output.
PresentRect LetterboxRect(int frameWidth, int frameHeight, int outputWidth, int outputHeight);

class SdlPresenter : public IPresenter {
 public:
  SdlPresenter() = default;
  ~SdlPresenter() override;
  SdlPresenter(const SdlPresenter&) = delete;
  SdlPresenter& operator=(const SdlPresenter&) = delete;

  bool Present(const uint8_t* pixels, int width, int height, int stride) override;

  // Window coordinates (as mouse events report them) to frame coordinates;
  // the identity until the first frame.
  Point WindowToFrame(int x, int y) const;
  Point FrameToWindow(int x, int y) const;

  // Binds the presenter to a window (nullptr: none). The renderer and
  // texture of the previous window are dropped first, so call this with
  // nullptr before the window is destroyed.
  void Attach(SDL_Window* window);

 private:
  void Release();
  bool EnsureRenderer();
  void UpdateMapping();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int textureWidth_ = 0;
  int textureHeight_ = 0;
  bool failureLogged_ = false;
  // The destination in window coordinates (not output pixels, which differ
  // on high-density displays).
  PresentRect windowDest_;
};

}  // namespace kalio::platform
