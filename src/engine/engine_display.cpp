// The engine's display steps: the wide-screen decision, the three ways of
// showing the picture (framed window; exclusive full screen in the game's
// own display mode; borderless over the desktop with the picture stretched
// into a centred rectangle and black bars), lost-device recovery, presenting
// what changed of the screen surface (all of it into the presenter's back
// buffer while the FPS overlay is on), the overlay and the flip.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "engine/engine.h"
#include "engine/engine_settings.h"
#include "engine/surface.h"
#include "framework/params.h"
#include "platform/trace_log.h"

namespace kalio {

namespace {

constexpr uint32_t kOverlayBlack = 0x000000;
constexpr uint32_t kOverlayMagenta = 0xFF00FF;

// A single argument "dd" (any case) turns the accelerated renderer off.
bool SoftwareRenderingAsked() {
  const std::vector<std::string>& args = Environment().args;
  if (args.size() != 1 || args[0].size() != 2) return false;
  return std::tolower(static_cast<unsigned char>(args[0][0])) == 'd' &&
         std::tolower(static_cast<unsigned char>(args[0][1])) == 'd';
}

platform::PresentRect ToPresentRect(const TRect& r) {
  return platform::PresentRect{r.left, r.top, r.Width(), r.Height()};
}

}  // namespace

bool TEngine::InitDirectX() {
  platform::IPresenter* presenter = platform_->Presenter();
  if (!presenter) {
    WriteLog("TEngine.InitDirectX: Create DirectDraw1 returnno presenter");
    return false;
  }
  int w = 0;
  int h = 0;
  platform_->GetDesktopSize(w, h);
  if (w > 0 && h > 0) {
    desktopWidth_ = static_cast<uint32_t>(w);
    desktopHeight_ = static_cast<uint32_t>(h);
  }
  accelerated_ = !SoftwareRenderingAsked();
  presenter->SetSoftwareRendering(!accelerated_);
  return StorePixelFormatData();
}

bool TEngine::StorePixelFormatData() {
  // Frames are always shown through a 4-byte X, R, G, B texture, whatever
  // the desktop's own depth: that is the format resources convert to.
  if (!fullScreen_) {
    desktopDepth_ = 32;
    WriteLog(" TEngine.StorePixelFormatData:  Window screen depth = " + std::to_string(desktopDepth_));
  }
  pixelFormat_ = MakePixelFormat(0x00FF0000u, 0x0000FF00u, 0x000000FFu);
  return true;
}

bool TEngine::ComputeWideScreen() {
  WideScreenInput in;
  in.screenWidth = screenWidth_;
  in.screenHeight = screenHeight_;
  int dw = 0;
  int dh = 0;
  platform_->GetDesktopSize(dw, dh);
  in.desktopWidth = static_cast<uint32_t>(std::max(dw, 0));
  in.desktopHeight = static_cast<uint32_t>(std::max(dh, 0));
  for (const platform::DisplayMode& m : platform_->GetDisplayModes())
    in.modes.push_back(TDisplayMode{m.width, m.height, m.bitsPerPixel});
  if (params_->Has("WideScreenMode")) in.wideScreenSetting = params_->Get("WideScreenMode").AsString();
  in.smallestAspect = SmallestWideScreenAspect();
  in.largestAspect = LargestWideScreenAspect();

  WideScreenLayout out = kalio::ComputeWideScreen(in);
  desktopWidth_ = out.desktopWidth;
  desktopHeight_ = out.desktopHeight;
  aspect_ = out.aspect;
  sourceRect_ = out.sourceRect;
  shiftX_ = out.shiftX;
  shiftY_ = out.shiftY;
  destRect_ = out.destRect;
  if (out.wide) {
    logicalWidth_ = out.logicalWidth;
    logicalHeight_ = out.logicalHeight;
  }
  clearRects_ = out.clearRects;
  params_->Set("WideScreenMode", Value(out.wideScreenSetting));
  for (const std::string& line : out.logLines) WriteLog(line);
  return out.wide;
}

bool TEngine::InitScreen() {
  const int w = static_cast<int>(screenWidth_);
  const int h = static_cast<int>(screenHeight_);
  sourceRect_ = TRect{0, 0, w, h};
  destRect_ = TRect{0, 0, w, h};
  wideScreen_ = false;
  shiftX_ = shiftY_ = 0;
  logicalWidth_ = w;
  logicalHeight_ = h;
  clearRects_.clear();

  wideScreen_ = ComputeWideScreen();
  bool ok = fullScreen_ ? InitFullScreenMode() : InitWindowedScreenMode();
  RestoreAllSurfaces(true);

  if (screen_->GetWidth() != sourceRect_.Width() || screen_->GetHeight() != sourceRect_.Height()) {
    if (wideScreen_)
      screen_->SetSize(sourceRect_.Width(), sourceRect_.Height());
    else
      screen_->SetSize(w, h);
  }
  Invalidate(TRect{-shiftX_, -shiftY_, sourceRect_.right, sourceRect_.bottom});
  reinitNeeded_ = !ok;
  return ok;
}

bool TEngine::InitFullScreenMode() {
  DoneDirectX();
  bool ok = InitDirectX();
  platform::IPresenter* presenter = platform_->Presenter();
  displayReady_ = false;
  const int w = static_cast<int>(screenWidth_);
  const int h = static_cast<int>(screenHeight_);
  if (!ok) return false;

  if (wideScreen_) {
    // The desktop mode stays; the picture is stretched over the centred
    // destination with black bars around it. The accelerated renderer plays
    // the stretching device when the desktop holds the whole game.
    bool accelerated = accelerated_ && desktopWidth_ >= screenWidth_ && desktopHeight_ >= screenHeight_;
    if (!accelerated) {
      uint32_t depth = screenDepth_ != 0 ? screenDepth_ : desktopDepth_;
      WriteLog("TEngine.InitFullScreenMode: SetDisplayMode ScreenDepth =  " + std::to_string(depth));
    }
    ok = platform_->ShowDesktopFullScreen();
    if (!ok) {
      WriteLog("TEngine.InitFullScreenMode: SetCooperativeLevel return " + platform_->LastDisplayError());
    } else {
      presenter->SetLayout(platform::PresentLayout{
          static_cast<int>(desktopWidth_), static_cast<int>(desktopHeight_), ToPresentRect(destRect_)});
      if (accelerated)
        WriteLog("TEngine.Init3D: Device Direct3D created. Width = " + std::to_string(desktopWidth_) +
                 ", Height = " + std::to_string(desktopHeight_));
    }
  } else {
    uint32_t depth = screenDepth_ != 0 ? screenDepth_ : desktopDepth_;
    WriteLog("TEngine.InitFullScreenMode: SetDisplayMode ScreenDepth =  " + std::to_string(depth));
    if (depth < 15) depth = 16;
    ok = platform_->ShowFullScreen(w, h, static_cast<int>(depth));
    if (!ok) {
      WriteLog("TEngine.InitFullScreenMode: SetDisplayMode return " + platform_->LastDisplayError());
    } else {
      sourceRect_ = TRect{0, 0, w, h};
      destRect_ = TRect{0, 0, w, h};
      logicalWidth_ = w;
      logicalHeight_ = h;
      shiftX_ = shiftY_ = 0;
      presenter->SetLayout(platform::PresentLayout{w, h, ToPresentRect(destRect_)});
    }
  }
  displayReady_ = ok;
  return ok;
}

bool TEngine::InitWindowedScreenMode() {
  DoneDirectX();
  bool ok = InitDirectX();
  const int w = static_cast<int>(screenWidth_);
  const int h = static_cast<int>(screenHeight_);
  if (ok) {
    // The platform centres the window the first time and keeps the place
    // the player gave it on later switches.
    platform_->ShowWindowed(w, h);
    ok = platform_->HasWindow();
    if (!ok) WriteLog("TEngine.InitWindowedScreenMode: SetCooperativeLevel return no window");
  }
  displayReady_ = ok;
  if (ok) {
    sourceRect_ = TRect{0, 0, w, h};
    wideScreen_ = false;
    shiftX_ = shiftY_ = 0;
    platform_->Presenter()->SetLayout(platform::PresentLayout{w, h, platform::PresentRect{0, 0, w, h}});
  }
  return ok;
}

bool TEngine::RestoreAllSurfaces(bool /*recreate*/) {
  if (!displayReady_) return false;
  WriteLog("TEngine.RestoreAllSurface: restoring started");
  // Recreating and restoring are the same here: the texture is made anew
  // and filled completely by the next frame.
  platform::IPresenter* presenter = platform_->Presenter();
  bool ok = presenter->Restore();
  if (!ok)
    WriteLog(std::to_string(GetWindowHandle()) +
             "TEngine.RestoreAllSurfaces: PrimarySurface._Restore return " + presenter->LastError());
  lastTick_ = Now();
  WriteLog("TEngine.RestoreAllSurface: restoring ended");
  return ok;
}

bool TEngine::CheckSurfaces() {
  if (reinitNeeded_ && !InitScreen()) return false;
  platform::IPresenter* presenter = platform_->Presenter();
  if (!displayReady_ || !presenter) return false;
  switch (presenter->TestDevice()) {
    case platform::DeviceState::Ready:
      return true;
    case platform::DeviceState::SurfacesLost:
      RestoreAllSurfaces(true);
      return presenter->TestDevice() == platform::DeviceState::Ready;
    case platform::DeviceState::DeviceLost:
      // The renderer's device was reset under us: everything it held is
      // gone, so the next frame builds the display from scratch.
      WriteLog(std::to_string(GetWindowHandle()) +
               "TEngine.CheckSurfaces: TestCooperativeLevel return render device reset");
      reinitNeeded_ = true;
      return false;
  }
  return false;
}

void TEngine::PresentScreenSurface() {
  backBuffer_ = PixelBuffer{};
  platform::IPresenter* presenter = platform_->Presenter();
  const int w = screen_->GetWidth();
  const int h = screen_->GetHeight();
  if (!presenter || w <= 0 || h <= 0) return;
  if (!showFps_) {
    // Only what was invalid changed since the last frame: the presenter
    // copies those rectangles, and shows nothing when there are none.
    presentRects_.clear();
    for (const TRect& r : screen_->GetInvalidRegion()) presentRects_.push_back(ToPresentRect(r));
    if (displayReady_ &&
        !presenter->PresentChanged(screen_->GetScanLine(0), w, h, screen_->GetStride(), presentRects_))
      WriteLog(std::to_string(GetWindowHandle()) + "TEngine.FlipSurface: Flip return " +
               presenter->LastError());
    return;
  }
  // The overlay is drawn on the presented copy, so it takes the whole frame.
  int pitch = 0;
  uint8_t* dst = presenter->LockBackBuffer(w, h, pitch);
  if (dst == nullptr) {
    // A presenter without a back buffer shows the frame at once (and the
    // overlay is left out).
    if (!presenter->Present(screen_->GetScanLine(0), w, h, screen_->GetStride()))
      WriteLog("FD3Surface.LockRect error.");
    return;
  }
  // Same byte order on both sides: whole rows are copied.
  const size_t row = static_cast<size_t>(w) * 4;
  for (int y = 0; y < h; ++y)
    std::memcpy(dst + static_cast<size_t>(y) * static_cast<size_t>(pitch), screen_->GetScanLine(y), row);
  backBuffer_ = PixelBuffer{dst, w, h, pitch};
}

void TEngine::DrawOverlay() {
  if (!showFps_ || backBuffer_.pixels == nullptr) return;
  DrawOverlayText(backBuffer_, 10, 60, fpsText_, kOverlayBlack);
  DrawOverlayText(backBuffer_, 11, 61, fpsText_, kOverlayMagenta);
  if (!showRects_) return;
  TRegion& region = screen_->GetInvalidRegion();
  for (const TRect& r : region) DrawOverlayFrame(backBuffer_, r, kOverlayMagenta);
  std::string text = "Rects: " + std::to_string(region.Count());
  DrawOverlayText(backBuffer_, 10, 80, text, kOverlayBlack);
  DrawOverlayText(backBuffer_, 11, 81, text, kOverlayMagenta);
}

void TEngine::FlipSurface() {
  bool locked = backBuffer_.pixels != nullptr;
  backBuffer_ = PixelBuffer{};
  platform::IPresenter* presenter = platform_->Presenter();
  if (!displayReady_ || !locked || !presenter) return;
  if (!presenter->Flip())
    WriteLog(std::to_string(GetWindowHandle()) + "TEngine.FlipSurface: Flip return " +
             presenter->LastError());
}

void TEngine::DoneDirectX() {
  backBuffer_ = PixelBuffer{};
  if (platform::IPresenter* presenter = platform_->Presenter()) presenter->ReleaseDevice();
  displayReady_ = false;
}

}  // namespace kalio
