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
#include "widgets/text_widget.h"
#include "widgets/widget_classes.h"

namespace kalio::bench {

class TMemoryImage : public virtual TAbstractObject, public virtual IFontResource {
 public:
  std::string GetName() const override { return name; }
  void SetName(const std::string& n) override { name = n; }
  std::string GetFile() override { return ""; }
  bool IsUnloaded() override { return false; }
  std::string GetGroup() override { return ""; }
  void SetGroup(const std::string&) override {}
  void Load() override {}
  void Unload() override {}
  void SetOwner(IResourceOwner*) override {}
  void ReleaseResource() override {}
  int GetWidth() override { return surface ? surface->GetWidth() : 0; }
  int GetHeight() override { return surface ? surface->GetHeight() : 0; }
  Ref<ISurface> GetSurface() override { return surface ? Ref<ISurface>(surface.get()) : nullptr; }
  int GetLineHeight() override { return lineHeight; }
  bool GetSymbol(const std::string& text, TFontSymbol& symbol) override {
    uint32_t code = 0;
    if (!FirstCharacterCode(text, code)) return false;
    auto it = glyphs.find(code);
    if (it == glyphs.end()) return false;
    symbol = it->second;
    return true;
  }

  std::string name;
  Ref<TSurface> surface;
  std::map<uint32_t, TFontSymbol> glyphs;
  int lineHeight = 0;
};

class TBenchEngine : public virtual TAbstractObject, public IEngine {
 public:
  Ref<IResource> GetResource(const std::string& name) override {
    auto it = resources.find(name);
    return it == resources.end() ? nullptr : it->second;
  }
  std::map<std::string, Ref<IResource>> resources;

  uint32_t PlaySound(ISound*) override { return 0; }
  void StopSound(ISound*) override {}
  std::string GetApplicationPath() override { return ""; }
  std::string GetPreferencesPath() override { return ""; }
  void SavePreferencesFile(const std::string&, const std::string&) override {}
  void SaveApplicationFile(const std::string&, const std::string&) override {}
  void SetParam(const std::string&, const Value&) override {}
  Value GetParam(const std::string&) override { return Value::Null(); }
  bool ApplyParams() override { return true; }
  std::string LoadCryptFile(const std::string&, const std::string&) override { return ""; }
  void LoadResourceDefs(IHierStorage*, const std::string&, bool) override {}
  void LoadResources(const std::string&, const std::string&, bool) override {}
  void UnloadResources(const std::string&) override {}
  void RemoveResources(const std::string&) override {}
  void RemoveResource(const std::string&) override {}
  Ref<IResourceCollection> GetResources() override { return nullptr; }
  TPoint GetCursorPos() override { return {}; }
  void SetCursorPos(TPoint) override {}
  void HideSystemCursor() override {}
  void ShowSystemCursor() override {}
  uint32_t PlayMusic(IMusic*) override { return 0; }
  void StopMusic(IMusic*) override {}
  void PauseCurrentMusic(int) override {}
  void UnPauseCurrentMusic(int) override {}
  void SetScreenSoundsPaused(const std::string&, bool) override {}
  void StopAllSounds() override {}
  void StopScreenSounds(const std::string&) override {}
  bool IsSoundPlaying(uint32_t) override { return false; }
  void ChangeMusicVolume(const Value&) override {}
  bool IsSoundEnabled() override { return false; }
  void SetSoundEnabled(bool) override {}
  void Close() override {}
  bool OpenFile(const std::string&) override { return false; }
  bool OpenURL(const std::string&) override { return false; }
  Ref<ISurface> CreateSurface() override { return Ref<ISurface>(MakeRef<TSurface>().get()); }
  Ref<IGame> GetGame() override { return nullptr; }
  void Invalidate(const TRect&) override {}
  void ClearInvalid() override {}
  uint64_t GetWindowHandle() override { return 0; }
  void SetMessageHook(MessageHook) override {}
  void ClearMessageHook() override {}
  void UpdateGame(uint32_t) override {}
};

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
