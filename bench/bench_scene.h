// What the screen-frame benchmark needs to run a widget tree without a game
// screen: an image resource held in memory (also usable as a fixed-advance
// font), an engine that serves resources by name and answers everything else
// with nothing, and a screen owner that runs frames and paints either by
// dirty rectangles or in full.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/bitmap_font.h"
#include "engine/engine_interfaces.h"
#include "engine/resource_interfaces.h"
#include "engine/sounds.h"
#include "engine/surface.h"
#include "support/memory_resources.h"
#include "widgets/text_widget.h"
#include "widgets/widget_classes.h"

namespace kalio::bench {

using TMemoryImage = testing_support::TMemoryImage;
using TBenchEngine = testing_support::TNullEngine;

// Owns the window group the way a game screen does: frames update the tree
// and collect the rectangles that changed; painting fills the background and
// draws the tree over the invalid region or over the whole screen.
class TBenchScreen : public virtual TAbstractObject, public virtual IWidgetOwner {
 public:
  std::string GetName() const override { return "bench_screen"; }
  void SetName(const std::string&) override {}
  IEngine* GetEngine() override { return engine; }
  Ref<TAbstractObject> GetGameScreen() override { return Ref<TAbstractObject>(this); }
  Ref<TAbstractObject> GetWindow() override { return Ref<TAbstractObject>(this); }
  TPoint ScreenToLocal(TPoint point) override { return point; }
  TPoint GetCursorPos() override { return {}; }
  void SetCursorPos(TPoint) override {}
  Ref<IWidget> CreateFromFactory(const std::string&, const IParamCollection*) override { return nullptr; }
  Ref<IWidget> FindWidget(const std::string& path) override {
    return window ? window->FindWidget(path) : nullptr;
  }
  Ref<ISound> GetSound(const std::string&) override { return nullptr; }
  std::string GetPath() override { return ""; }
  void AddDirtyRect(const TRect& rect) override { dirty.push_back(rect); }
  void OnWidgetRemoved(IWidget*) override {}

  void SetWindow(const Ref<TVisualGroupWidget>& w) {
    window = w;
    window->SetOwner(this);
    window->AddDirtyRects(false, true);
  }
  void Frame(int dt) {
    window->UpdateScaled(dt);
    window->AddDirtyRects(false, false);
  }
  // Paints what changed since the last paint; returns the number of pixels
  // the invalid region covered.
  int64_t PaintDirty(ISurface* screen) {
    screen->ClearInvalid();
    for (const TRect& r : dirty) screen->AddInvalidRect(Intersect(r, Bounds(screen)));
    int64_t area = 0;
    // The region's rectangles never overlap, so their areas add up.
    for (const TRect& r : screen->GetInvalidRegion()) {
      FillBackground(screen, r);
      area += int64_t(r.right - r.left) * (r.bottom - r.top);
    }
    if (area > 0 && window->IsVisible()) DrawWindow(screen);
    screen->ClearInvalid();
    dirty.clear();
    return area;
  }
  void PaintAll(ISurface* screen) {
    screen->ClearInvalid();
    dirty.clear();
    FillBackground(screen, Bounds(screen));
    if (window->IsVisible()) DrawWindow(screen);
  }

  Ref<TVisualGroupWidget> window;
  IEngine* engine = nullptr;
  std::vector<TRect> dirty;

 private:
  static TRect Bounds(ISurface* screen) { return TRect{0, 0, screen->GetWidth(), screen->GetHeight()}; }
  void DrawWindow(ISurface* screen) {
    window->Draw(screen, RoundHalfEven(window->GetAnchorLeft()), RoundHalfEven(window->GetAnchorTop()));
  }
  static void FillBackground(ISurface* screen, const TRect& r) {
    const TRect c = Intersect(r, Bounds(screen));
    for (int y = c.top; y < c.bottom; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(screen->GetPixelPtr(c.left, y));
      for (int x = 0; x < c.right - c.left; ++x) row[x] = 0xFF203040u;
    }
  }
};

}  // namespace kalio::bench
