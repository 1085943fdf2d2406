// The engine's display steps. The picture is presented windowed at the
// logical size through the platform's presenter; the full-screen and
// wide-screen paths plug in here.
#include "engine/engine.h"
#include "engine/surface.h"
#include "platform/trace_log.h"

namespace kalio {

bool TEngine::InitDirectX() {
  int w = 0, h = 0;
  platform_->GetDesktopSize(w, h);
  desktopWidth_ = static_cast<uint32_t>(std::max(w, 0));
  desktopHeight_ = static_cast<uint32_t>(std::max(h, 0));
  if (!platform_->Presenter()) {
    WriteLog("TEngine.InitDirectX: no presenter");
    return false;
  }
  return true;
}

bool TEngine::InitScreen() {
  int w = static_cast<int>(screenWidth_);
  int h = static_cast<int>(screenHeight_);
  SetDisplayGeometry(TRect{0, 0, w, h}, TRect{0, 0, w, h}, 0, 0, false);
  platform_->ShowWindowed(w, h);
  displayReady_ = true;
  if (screen_->GetWidth() != w || screen_->GetHeight() != h) screen_->SetSize(w, h);
  Invalidate(TRect{-shiftX_, -shiftY_, sourceRect_.right, sourceRect_.bottom});
  reinitNeeded_ = false;
  return true;
}

bool TEngine::CheckSurfaces() {
  if (reinitNeeded_ && !InitScreen()) return false;
  return displayReady_;
}

void TEngine::PresentScreenSurface() {
  platform::IPresenter* presenter = platform_->Presenter();
  if (!presenter || screen_->GetWidth() <= 0 || screen_->GetHeight() <= 0) return;
  presenter->Present(reinterpret_cast<const uint8_t*>(screen_->GetScanLine(0)), screen_->GetWidth(),
                     screen_->GetHeight(), screen_->GetWidth() * 4);
}

void TEngine::FlipSurface() {}

void TEngine::DoneDirectX() { displayReady_ = false; }

}  // namespace kalio
