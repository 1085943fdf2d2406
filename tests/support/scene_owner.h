// A small stand-in for a game screen, shared by the widget tests and the
// benchmarks: it owns a window group, runs frames (update, dead removal,
// dirty pass), collects the dirty rectangles and paints either by them or in
// full, so widget trees run without a screen or an engine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/surface.h"
#include "widgets/widget_classes.h"

namespace kalio::testing_support {

class TSceneOwner : public virtual TAbstractObject, public virtual IWidgetOwner {
 public:
  std::string GetName() const override { return "test_screen"; }
  void SetName(const std::string&) override {}
  IEngine* GetEngine() override { return engine; }
  Ref<TAbstractObject> GetGameScreen() override { return Ref<TAbstractObject>(this); }
  Ref<TAbstractObject> GetWindow() override { return Ref<TAbstractObject>(this); }
  TPoint ScreenToLocal(TPoint point) override { return point; }
  TPoint GetCursorPos() override { return cursor; }
  void SetCursorPos(TPoint point) override { cursor = point; }
  // The screen knows no templates: the search ends here.
  Ref<IWidget> CreateFromFactory(const std::string&, const IParamCollection*) override {
    ++factoryQueries;
    return nullptr;
  }
  Ref<IWidget> FindWidget(const std::string& path) override {
    if (!window) return nullptr;
    if (path.rfind("window:", 0) == 0) {
      std::string rest = path.substr(7);
      if (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
      return window->FindWidget(rest);
    }
    return window->FindWidget(path);
  }
  Ref<ISound> GetSound(const std::string&) override { return nullptr; }
  std::string GetPath() override { return ""; }
  void AddDirtyRect(const TRect& rect) override { dirty.push_back(rect); }
  void OnWidgetRemoved(IWidget* widget) override { removed.push_back(widget->GetName()); }

  // Sets the window; it is drawn at its anchor.
  void SetWindow(const Ref<TVisualGroupWidget>& w) {
    window = w;
    window->SetOwner(this);
    window->AddDirtyRects(false, true);
  }
  void Frame(int dt) {
    window->UpdateScaled(dt);
    window->AddDirtyRects(false, false);
  }
  // Paints the rectangles collected since the last paint: background, then
  // the tree clipped to them. Returns the number of pixels the invalid
  // region covered.
  int64_t PaintDirty(ISurface* screen) {
    screen->ClearInvalid();
    for (const TRect& r : dirty) screen->AddInvalidRect(Intersect(r, Bounds(screen)));
    int64_t area = 0;
    // The region fuses overlapping rectangles, so it may cover more than
    // the rectangles themselves: the background goes under all of it. Its
    // rectangles never overlap, so their areas add up.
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
  static void FillBackground(ISurface* screen, const TRect& r) {
    const TRect c = Intersect(r, Bounds(screen));
    for (int y = c.top; y < c.bottom; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(screen->GetPixelPtr(c.left, y));
      for (int x = 0; x < c.right - c.left; ++x) row[x] = kBackground;
    }
  }
  static constexpr uint32_t kBackground = 0xFF203040;

  Ref<TVisualGroupWidget> window;
  IEngine* engine = nullptr;
  std::vector<TRect> dirty;
  std::vector<std::string> removed;
  TPoint cursor{};
  int factoryQueries = 0;

 private:
  static TRect Bounds(ISurface* screen) { return TRect{0, 0, screen->GetWidth(), screen->GetHeight()}; }
  void DrawWindow(ISurface* screen) {
    window->Draw(screen, RoundHalfEven(window->GetAnchorLeft()), RoundHalfEven(window->GetAnchorTop()));
  }
};

}  // namespace kalio::testing_support
