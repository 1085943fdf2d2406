#include "platform/sdl_presenter.h"

#include <algorithm>
#include <cstring>

#include "platform/present_rects.h"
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

PresentRect ScaleRect(const PresentRect& r, int clientWidth, int clientHeight, int outputWidth,
                      int outputHeight) {
  if (clientWidth <= 0 || clientHeight <= 0) return r;
  // Both edges are scaled, so neighbouring rectangles stay edge to edge.
  auto sx = [&](int v) { return static_cast<int>(int64_t{v} * outputWidth / clientWidth); };
  auto sy = [&](int v) { return static_cast<int>(int64_t{v} * outputHeight / clientHeight); };
  PresentRect out;
  out.x = sx(r.x);
  out.y = sy(r.y);
  out.w = sx(r.x + r.w) - out.x;
  out.h = sy(r.y + r.h) - out.y;
  return out;
}

SdlPresenter::~SdlPresenter() { ReleaseDevice(); }

void SdlPresenter::Attach(SDL_Window* window) {
  ReleaseDevice();
  window_ = window;
  hasLayout_ = false;
  layout_ = PresentLayout{};
}

void SdlPresenter::ReleaseDevice() {
  Unlock();
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  texture_ = nullptr;
  renderer_ = nullptr;
  textureWidth_ = textureHeight_ = 0;
  surfacesLost_ = false;
  deviceLost_ = false;
  stale_ = true;
}

bool SdlPresenter::Fail(const std::string& what) {
  lastError_ = what + ": " + SDL_GetError();
  return false;
}

void SdlPresenter::SetSoftwareRendering(bool software) {
  if (software == software_) return;
  software_ = software;
  // The renderer is chosen when it is made.
  ReleaseDevice();
}

void SdlPresenter::SetLayout(const PresentLayout& layout) {
  layout_ = layout;
  hasLayout_ = layout.clientWidth > 0 && layout.clientHeight > 0;
  // The picture goes somewhere else now.
  stale_ = true;
}

void SdlPresenter::NoteRenderEvent(uint32_t type) {
  if (renderer_ == nullptr) return;
  if (type == SDL_RENDER_TARGETS_RESET) surfacesLost_ = true;
  if (type == SDL_RENDER_DEVICE_RESET) deviceLost_ = true;
}

void SdlPresenter::NoteWindowEvent(uint8_t event) {
  switch (event) {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
      stale_ = true;
      break;
    default:
      break;
  }
}

DeviceState SdlPresenter::TestDevice() {
  if (deviceLost_) return DeviceState::DeviceLost;
  if (surfacesLost_) return DeviceState::SurfacesLost;
  return DeviceState::Ready;
}

bool SdlPresenter::Restore() {
  // Restoring means making the texture again; the next frame makes it and
  // fills it whole.
  Unlock();
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
  textureWidth_ = textureHeight_ = 0;
  surfacesLost_ = false;
  return EnsureRenderer();
}

bool SdlPresenter::EnsureRenderer() {
  if (renderer_ != nullptr) return true;
  if (window_ == nullptr) {
    lastError_ = "no window";
    return false;
  }
  renderer_ = SDL_CreateRenderer(window_, -1, software_ ? SDL_RENDERER_SOFTWARE : 0);
  if (renderer_ == nullptr) {
    Fail("SDL_CreateRenderer");
    if (!rendererFailureLogged_) WriteLog("SdlPresenter: " + lastError_);
    rendererFailureLogged_ = true;
    return false;
  }
  return true;
}

bool SdlPresenter::EnsureTexture(int width, int height) {
  if (texture_ != nullptr && textureWidth_ == width && textureHeight_ == height) return true;
  Unlock();
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  // XRGB8888 is stored little-endian as B, G, R, X: the surface layout.
  texture_ =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
  if (texture_ == nullptr) {
    textureWidth_ = textureHeight_ = 0;
    Fail("SDL_CreateTexture");
    WriteLog("SdlPresenter: " + lastError_);
    return false;
  }
  textureWidth_ = width;
  textureHeight_ = height;
  // A new texture holds nothing yet.
  stale_ = true;
  return true;
}

uint8_t* SdlPresenter::LockBackBuffer(int width, int height, int& pitch) {
  pitch = 0;
  if (width <= 0 || height <= 0 || !EnsureRenderer() || !EnsureTexture(width, height)) return nullptr;
  Unlock();
  void* pixels = nullptr;
  if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) {
    Fail("SDL_LockTexture");
    pitch = 0;
    return nullptr;
  }
  locked_ = true;
  // What is drawn over the copy (the overlay) is no part of the frame.
  stale_ = true;
  return static_cast<uint8_t*>(pixels);
}

void SdlPresenter::Unlock() {
  if (locked_ && texture_ != nullptr) SDL_UnlockTexture(texture_);
  locked_ = false;
}

bool SdlPresenter::Present(const uint8_t* pixels, int width, int height, int stride) {
  if (pixels == nullptr || width <= 0 || height <= 0 || stride < width * 4) return false;
  int pitch = 0;
  uint8_t* dst = LockBackBuffer(width, height, pitch);
  if (dst == nullptr) return false;
  const size_t row = static_cast<size_t>(width) * 4;
  for (int y = 0; y < height; ++y)
    std::memcpy(dst + static_cast<size_t>(y) * static_cast<size_t>(pitch),
                pixels + static_cast<size_t>(y) * static_cast<size_t>(stride), row);
  if (!Flip()) return false;
  // Nothing was drawn over this one: the texture holds the frame as given.
  stale_ = false;
  return true;
}

bool SdlPresenter::PresentChanged(const uint8_t* pixels, int width, int height, int stride,
                                  const std::vector<PresentRect>& changed) {
  if (pixels == nullptr || width <= 0 || height <= 0 || stride < width * 4) return false;
  if (!EnsureRenderer() || !EnsureTexture(width, height)) {
    stale_ = true;
    return false;
  }
  Unlock();
  const std::vector<PresentRect> rects = RectsToUpload(width, height, changed, stale_);
  if (rects.empty()) return true;
  // Until the picture is up, a failure leaves the next frame to go whole.
  stale_ = true;
  for (const PresentRect& r : rects) {
    const SDL_Rect area{r.x, r.y, r.w, r.h};
    const uint8_t* first =
        pixels + static_cast<size_t>(r.y) * static_cast<size_t>(stride) + static_cast<size_t>(r.x) * 4;
    if (SDL_UpdateTexture(texture_, &area, first, stride) != 0) return Fail("SDL_UpdateTexture");
  }
  // The back buffer's content is undefined after a present, so the whole
  // texture is drawn, though only the changed parts were uploaded.
  if (!RenderFrame()) return false;
  stale_ = false;
  return true;
}

void SdlPresenter::CurrentLayout(int& clientW, int& clientH, PresentRect& dest) const {
  if (hasLayout_) {
    clientW = layout_.clientWidth;
    clientH = layout_.clientHeight;
    dest = layout_.dest;
    return;
  }
  // No layout yet: the frame fitted into the window.
  clientW = clientH = 0;
  if (window_ != nullptr) SDL_GetWindowSize(window_, &clientW, &clientH);
  dest = LetterboxRect(textureWidth_, textureHeight_, clientW, clientH);
}

bool SdlPresenter::Flip() {
  if (renderer_ == nullptr || texture_ == nullptr) {
    lastError_ = "nothing to show";
    return false;
  }
  Unlock();
  return RenderFrame();
}

bool SdlPresenter::RenderFrame() {
  int outW = 0;
  int outH = 0;
  if (SDL_GetRendererOutputSize(renderer_, &outW, &outH) != 0) return Fail("SDL_GetRendererOutputSize");
  int clientW = 0;
  int clientH = 0;
  PresentRect dest;
  CurrentLayout(clientW, clientH, dest);
  // Real output pixels: on a high-density display the client units are
  // scaled up, so the picture stays sharp where the hardware allows.
  PresentRect out = ScaleRect(dest, clientW, clientH, outW, outH);
  bool stretched = out.w != textureWidth_ || out.h != textureHeight_;
  SDL_SetTextureScaleMode(texture_, stretched ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  // The back buffer's content is undefined after a present: clear it all,
  // which paints the bars around the destination black.
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  if (SDL_RenderClear(renderer_) != 0) return Fail("SDL_RenderClear");
  SDL_Rect rect{out.x, out.y, out.w, out.h};
  if (SDL_RenderCopy(renderer_, texture_, nullptr, &rect) != 0) return Fail("SDL_RenderCopy");
  SDL_RenderPresent(renderer_);
  return true;
}

Point SdlPresenter::WindowToClient(int x, int y) const {
  int winW = 0;
  int winH = 0;
  if (window_ != nullptr) SDL_GetWindowSize(window_, &winW, &winH);
  if (winW <= 0 || winH <= 0) return {x, y};
  if (hasLayout_) {
    // Division truncating toward zero, as the desktop maps coordinates.
    return {static_cast<int>(int64_t{x} * layout_.clientWidth / winW),
            static_cast<int>(int64_t{y} * layout_.clientHeight / winH)};
  }
  PresentRect dest = LetterboxRect(textureWidth_, textureHeight_, winW, winH);
  if (dest.w <= 0 || dest.h <= 0) return {x, y};
  // Points on the bars land outside 0..size-1, as beside a client area.
  return {static_cast<int>(int64_t{x - dest.x} * textureWidth_ / dest.w),
          static_cast<int>(int64_t{y - dest.y} * textureHeight_ / dest.h)};
}

Point SdlPresenter::ClientToWindow(int x, int y) const {
  int winW = 0;
  int winH = 0;
  if (window_ != nullptr) SDL_GetWindowSize(window_, &winW, &winH);
  if (winW <= 0 || winH <= 0) return {x, y};
  if (hasLayout_) {
    if (layout_.clientWidth <= 0 || layout_.clientHeight <= 0) return {x, y};
    return {static_cast<int>(int64_t{x} * winW / layout_.clientWidth),
            static_cast<int>(int64_t{y} * winH / layout_.clientHeight)};
  }
  PresentRect dest = LetterboxRect(textureWidth_, textureHeight_, winW, winH);
  if (textureWidth_ <= 0 || textureHeight_ <= 0) return {x, y};
  return {dest.x + static_cast<int>(int64_t{x} * dest.w / textureWidth_),
          dest.y + static_cast<int>(int64_t{y} * dest.h / textureHeight_)};
}

}  // namespace kalio::platform
