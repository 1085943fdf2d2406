// A small stand-in for the game screen: it owns a window group, runs frames
// (update, dead removal, dirty pass), collects the dirty rectangles and can
// paint them, so widget trees are tested without a screen or an engine.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/surface.h"
#include "widgets/widget_classes.h"

namespace kalio::testing_support {

class TTestOwner : public virtual TAbstractObject, public virtual IWidgetOwner {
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
  // the tree clipped to them.
  void PaintDirty(ISurface* screen) {
    screen->ClearInvalid();
    for (const TRect& r : dirty) screen->AddInvalidRect(r);
    // The region fuses overlapping rectangles, so it may cover more than
    // the rectangles themselves: the background goes under all of it.
    for (const TRect& r : screen->GetInvalidRegion()) FillBackground(screen, r);
    if (!dirty.empty() && window->IsVisible())
      window->Draw(screen, RoundHalfEven(window->GetAnchorLeft()), RoundHalfEven(window->GetAnchorTop()));
    screen->ClearInvalid();
    dirty.clear();
  }
  void PaintAll(ISurface* screen) {
    screen->ClearInvalid();
    FillBackground(screen, TRect{0, 0, screen->GetWidth(), screen->GetHeight()});
    if (window->IsVisible())
      window->Draw(screen, RoundHalfEven(window->GetAnchorLeft()), RoundHalfEven(window->GetAnchorTop()));
  }
  static void FillBackground(ISurface* screen, const TRect& r) {
    const TRect c = Intersect(r, TRect{0, 0, screen->GetWidth(), screen->GetHeight()});
    for (int y = c.top; y < c.bottom; ++y)
      for (int x = c.left; x < c.right; ++x)
        *reinterpret_cast<uint32_t*>(screen->GetPixelPtr(x, y)) = kBackground;
  }
  static constexpr uint32_t kBackground = 0xFF203040;

  Ref<TVisualGroupWidget> window;
  IEngine* engine = nullptr;
  std::vector<TRect> dirty;
  std::vector<std::string> removed;
  TPoint cursor{};
  int factoryQueries = 0;
};

// A widget created and loaded from one XML element.
inline Ref<IWidget> LoadWidget(const std::string& xml) {
  Ref<IHierStorage> node = CreateStorageFromUTF8(xml);
  if (!node) return nullptr;
  Ref<TAbstractObject> object = CreateObjectFromNode(node.get());
  return Ref<IWidget>(dynamic_cast<IWidget*>(object.get()));
}

template <class T>
Ref<T> LoadAs(const std::string& xml) {
  Ref<IWidget> w = LoadWidget(xml);
  return Ref<T>(dynamic_cast<T*>(w.get()));
}

// The widget saved into a fresh "widget" element, as XML text.
inline std::string SaveWidgetXml(IWidget* widget) {
  Ref<IHierStorageRoot> root = CreateRootStorage("widget");
  auto* persist = dynamic_cast<IStoragePersist*>(widget);
  if (!root || !persist) return "";
  persist->Save(root->Root().get());
  return root->Root()->GetXml();
}

inline bool Covers(const std::vector<TRect>& rects, const TRect& area) {
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) {
      bool in = false;
      for (const TRect& r : rects) in = in || (r.left <= x && x < r.right && r.top <= y && y < r.bottom);
      if (!in) return false;
    }
  return true;
}

}  // namespace kalio::testing_support
