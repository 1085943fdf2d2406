#include "platform/sdl_presenter.h"

#include <algorithm>

#include "platform/trace_log.h"

namespace kalio::platform {

PresentRect LetterboxRect(int frameWidth, int frameHeight, int outputWidth, int outputHeight) {
  PresentRect r;
  if (frameWidth <= 0 || frameHeight <= 0 || outputWidth <= 0 || outputHeight <= 0) return r;
  // Compare the aspects in 64-bit integers: output wider than the frame gives
  // bars left and right, else top and bottom.
  int64_t lhs = int64_t{outputWidth} * frameHeight;
  int64_t rhs = int64_t{outputHeight} * frameWidth;
  if (lhs > rhs) {
    r.h = outputHeight;
    r.w = static_cast<int>(rhs / frameHeight);
  } else {
    r.w = outputWidth;
    r.h = static_cast<int>(lhs / frameWidth);
  }
  r.x = (outputWidth - r.w) / 2;
  r.y = (outputHeight - r.h) / 2;
  return r;
}

SdlPresenter::~SdlPresenter() { Release(); }

void SdlPresenter::Attach(SDL_Window* window) {
  Release();
  window_ = window;
  windowDest_ = PresentRect{};
}

void SdlPresenter::Release() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  texture_ = nullptr;
  renderer_ = nullptr;
  textureWidth_ = textureHeight_ = 0;
}

bool SdlPresenter::EnsureRenderer() {
  if (renderer_ != nullptr) return true;
  if (window_ == nullptr) return false;
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ == nullptr) {
    if (!failureLogged_) WriteLog(std::string("SdlPresenter: SDL_CreateRenderer failed: ") + SDL_GetError());
    failureLogged_ = true;
    return false;
  }
  return true;
}

bool SdlPresenter::Present(const uint8_t* pixels, int width, int height, int stride) {
  if (pixels == nullptr || width <= 0 || height <= 0 || stride < width * 4) return false;
  if (!EnsureRenderer()) return false;
  if (texture_ == nullptr || textureWidth_ != width || textureHeight_ != height) {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    // Stretched pictures are filtered linearly (the scale hint is read when
    // the texture is made). XRGB8888 is stored little-endian as B, G, R, X:
    // the surface layout.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    texture_ =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (texture_ == nullptr) {
      WriteLog(std::string("SdlPresenter: SDL_CreateTexture failed: ") + SDL_GetError());
      textureWidth_ = textureHeight_ = 0;
      return false;
    }
    textureWidth_ = width;
    textureHeight_ = height;
  }
  if (SDL_UpdateTexture(texture_, nullptr, pixels, stride) != 0) return false;

  int outW = 0;
  int outH = 0;
  if (SDL_GetRendererOutputSize(renderer_, &outW, &outH) != 0) return false;
  PresentRect dest = LetterboxRect(width, height, outW, outH);
  SDL_Rect rect{dest.x, dest.y, dest.w, dest.h};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &rect);
  SDL_RenderPresent(renderer_);
  UpdateMapping();
  return true;
}

void SdlPresenter::UpdateMapping() {
  int winW = 0;
  int winH = 0;
  SDL_GetWindowSize(window_, &winW, &winH);
  windowDest_ = LetterboxRect(textureWidth_, textureHeight_, winW, winH);
}

Point SdlPresenter::WindowToFrame(int x, int y) const {
  if (windowDest_.w <= 0 || windowDest_.h <= 0) return {x, y};
  // Division truncating toward zero, as the desktop maps coordinates; points
  // on the bars land outside 0..size-1 as they would beside a client area.
  return {static_cast<int>(int64_t{x - windowDest_.x} * textureWidth_ / windowDest_.w),
          static_cast<int>(int64_t{y - windowDest_.y} * textureHeight_ / windowDest_.h)};
}

Point SdlPresenter::FrameToWindow(int x, int y) const {
  if (textureWidth_ <= 0 || textureHeight_ <= 0) return {x, y};
  return {windowDest_.x + static_cast<int>(int64_t{x} * windowDest_.w / textureWidth_),
          windowDest_.y + static_cast<int>(int64_t{y} * windowDest_.h / textureHeight_)};
}

}  // namespace kalio::platform
