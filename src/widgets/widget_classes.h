// The widget base classes and the plain structural widgets: the abstract
// widget (clock, owner, property indirections), visual widgets (position,
// depth, transparency, dirty rectangles), sized widgets, rectangles,
// surfaces, linked surfaces, decorators (behaviour, replicator) and groups.
#pragma once

#include <cmath>
#include <string>

#include "engine/surface.h"
#include "framework/function_interfaces.h"
#include "widgets/widget_collection.h"
#include "widgets/widget_factories.h"
#include "widgets/widget_interfaces.h"

namespace kalio {

inline int RoundHalfEven(double v) { return static_cast<int>(std::nearbyint(v)); }

// While one lives, AddDirtyRects leaves the "updated" flags alone. Adding
// and detaching report areas in the middle of an update pass; a widget
// (or group) moved to another owner must not lose its mark and be updated
// twice in one frame.
class TKeepUpdatedFlags {
 public:
  TKeepUpdatedFlags() { ++depth_; }
  ~TKeepUpdatedFlags() { --depth_; }
  TKeepUpdatedFlags(const TKeepUpdatedFlags&) = delete;
  TKeepUpdatedFlags& operator=(const TKeepUpdatedFlags&) = delete;
  static bool Active() { return depth_ > 0; }

 private:
  static inline int depth_ = 0;
};

class TAbstractWidget : public TPropertyObject, public virtual IWidget {
 public:
  void Create() override;

  void SetPropertyValue(const std::string& name, const Value& value) override;
  Value GetPropertyValue(const std::string& name) override;
  void ClearContent() override;

  void SetOwner(IWidgetOwner* owner) override;
  void Detach() override;
  void Invalidate() override {}
  IWidgetOwner* GetOwner() const override { return owner_; }
  bool IsDead() const override { return dead_; }
  void SetDead(bool dead) override { dead_ = dead; }
  bool IsPaused() const override { return paused_; }
  void SetPaused(bool paused) override { paused_ = paused; }
  bool IsUpdated() const override { return updated_; }
  void SetUpdated(bool updated) override { updated_ = updated; }
  void UpdateScaled(int dt) override;
  void Update(int dt) override;
  void Restart() override;
  void Resume() override { paused_ = false; }
  void Pause() override { paused_ = true; }
  TWidgetCollection* GetChildren() override { return nullptr; }
  Ref<IWidget> GetChild(const std::string&) override { return nullptr; }
  Ref<IWidget> FindWidget(const std::string& path) override;
  bool IsVisible() const override { return false; }
  void SetVisible(bool) override {}
  int GetZ() const override { return -1; }
  void SetZ(int) override {}
  double GetAnchorLeft() const override { return 0; }
  void SetAnchorLeft(double) override {}
  double GetAnchorTop() const override { return 0; }
  void SetAnchorTop(double) override {}
  TPoint ScreenToParent(TPoint point) override;
  double GetTop() override { return 0; }
  double GetLeft() override { return 0; }
  int GetWidth() override { return 0; }
  int GetHeight() override { return 0; }
  TRect GetRect() override { return {}; }
  int GetTransparentLevel() const override { return 255; }
  void SetTransparentLevel(int) override {}
  void Draw(ISurface*, int, int) override {}
  Ref<ISurface> CreateImage() override { return nullptr; }
  bool IsEnabled() const override { return false; }
  void SetEnabled(bool) override {}
  bool IsTabStop() const override { return false; }
  void SetTabStop(bool) override {}
  bool IsMouseStop() const override { return false; }
  void SetMouseStop(bool) override {}
  Ref<IWidget> GetWidgetAt(TPoint) override { return nullptr; }
  bool HitTest(TPoint, bool) override { return false; }
  void OnCaptureLost() override {}
  void OnFocusLost() override {}
  void OnFocus() override {}
  bool HandleMouse(uint32_t, TPoint, uint64_t) override { return false; }
  bool HandleKey(uint32_t, uint64_t, int64_t) override { return false; }
  uint32_t PlaySound(const std::string& name, bool override, int volume, int pan) override;
  void StopSound(const std::string& name) override;
  ISoundCollection* GetSounds() override { return sounds_.get(); }
  Ref<ISound> GetSound(const std::string& name) override;
  void Notify(int, TAbstractObject*) override {}
  void AddDirtyRects(bool, bool) override {
    if (!TKeepUpdatedFlags::Active()) updated_ = false;
  }
  bool WasVisible() const override { return false; }
  bool IsChanged() const override { return changed_; }
  void SetChanged(bool changed) override { changed_ = changed; }
  bool IsDirty() const override { return dirty_; }
  void Show(bool flag) override;
  void SetExtraParam(const std::string& name, const Value& value) override;

  int CurrentTime() const { return currenttime_; }
  int TimeToLive() const { return timetolive_; }
  double TimeRate() const { return timeRate_; }
  const std::string& Aliases() const { return aliases_; }
  IParamCollection* ExtraParams() const { return extraparams_.get(); }
  // The "function_widget": drives the widget's properties from time. It is
  // bound (with no owner) while the widget has an owner.
  IFunction* Function() const { return function_.get(); }
  // Forgets the owner without telling it (the owner is going away).
  void DropOwner() { owner_ = nullptr; }
  // Runs the "redefinedparams" lists of this widget and of every widget
  // below it, each widget before its children.
  virtual void ApplyRedefinedParamsInTree() { ApplyRedefinedParams(); }

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;
  // Runs this widget's own "redefinedparams" list.
  void ApplyRedefinedParams();
  // Sends a screen rectangle up the owner chain.
  void ReportDirtyRect(const TRect& rect);
  // Binds the function when it is not bound yet and prepares it, with the
  // property exchange around the preparation; nothing without an owner.
  void ResetFunction();
  // One function step: the property exchange around Compute.
  void RunFunctionStep();

  IWidgetOwner* owner_ = nullptr;
  bool changed_ = false;
  bool dead_ = false;
  bool paused_ = false;
  bool updated_ = false;
  int starttime_ = 0;
  int currenttime_ = 0;
  int timetolive_ = 0;
  double timeRate_ = 1.0;
  Ref<TSoundCollection> sounds_;
  Ref<IFunction> function_;
  // A "function_widget" whose type is not a function, kept to be saved back.
  Ref<IHierStorage> functionNode_;
  std::string aliases_;
  std::string redefinedparams_;
  Ref<IParamCollection> extraparams_;
  bool firstframe_ = true;
  bool dirty_ = false;
};

class TVisualWidget : public TAbstractWidget {
 public:
  void SetPropertyValue(const std::string& name, const Value& value) override;
  Value GetPropertyValue(const std::string& name) override;

  void Detach() override;
  void Invalidate() override { SetChanged(true); }
  bool IsVisible() const override { return visible_; }
  void SetVisible(bool visible) override { visible_ = visible; }
  int GetZ() const override { return z_; }
  void SetZ(int z) override;
  double GetAnchorLeft() const override { return anchorLeft_; }
  void SetAnchorLeft(double value) override;
  double GetAnchorTop() const override { return anchorTop_; }
  void SetAnchorTop(double value) override;
  double GetLeft() override { return anchorLeft_; }
  double GetTop() override { return anchorTop_; }
  // The box with its corner rounded once and the integer size added, so
  // that it covers exactly the pixels Draw touches.
  TRect GetRect() override;
  int GetTransparentLevel() const override { return transparentLevel_; }
  void SetTransparentLevel(int level) override;
  Ref<ISurface> CreateImage() override;
  bool IsMouseStop() const override { return mousestop_; }
  void SetMouseStop(bool mouseStop) override { mousestop_ = mouseStop; }
  Ref<IWidget> GetWidgetAt(TPoint point) override;
  bool HitTest(TPoint point, bool ignoreVisibility) override;
  void AddDirtyRects(bool forceOld, bool forceNew) override;
  bool WasVisible() const override { return wasvisible_; }

  const TRect& ScreenRect() const { return rect_; }

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;
  // GetRect moved to screen coordinates.
  TRect ComputeScreenRect();
  // The widget's own part of the dirty pass (after any children).
  void AddOwnDirtyRects(bool forceOld, bool forceNew);

  bool visible_ = false;
  int z_ = 0;
  double anchorLeft_ = 0;
  double anchorTop_ = 0;
  int transparentLevel_ = 255;
  bool mousestop_ = false;
  TRect oldrect_{};
  TRect rect_{};
  bool wasvisible_ = false;
  bool geometrychanged_ = false;
};

class TSingleWidget : public TVisualWidget {
 public:
  void SetPropertyValue(const std::string& name, const Value& value) override;
  int GetWidth() override { return width_; }
  int GetHeight() override { return height_; }
  virtual void SetWidth(int width);
  virtual void SetHeight(int height);

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;
  int width_ = 0;
  int height_ = 0;
};

// "rect_widget": its box filled with one colour.
class TRectWidget : public TSingleWidget {
 public:
  void SetPropertyValue(const std::string& name, const Value& value) override;
  Value GetPropertyValue(const std::string& name) override;
  void Draw(ISurface* surface, int x, int y) override;
  uint32_t Color() const { return color_; }

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;

 private:
  uint32_t color_ = 0;
  Ref<TSurface> mask_;
};

// "surface_widget": draws a surface of its own (copied, or as a mask for a
// fill colour).
class TSurfaceWidget : public TVisualWidget {
 public:
  enum DrawMode { CopyRect = 0, FillColor = 1 };
  void SetPropertyValue(const std::string& name, const Value& value) override;
  Value GetPropertyValue(const std::string& name) override;
  int GetWidth() override { return surface_ ? surface_->GetWidth() : 0; }
  int GetHeight() override { return surface_ ? surface_->GetHeight() : 0; }
  virtual void SetSurface(const Ref<ISurface>& surface);
  ISurface* Surface() const { return surface_.get(); }
  void Draw(ISurface* surface, int x, int y) override;
  bool HitTest(TPoint point, bool ignoreVisibility) override;

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;
  void Resize(int width, int height);

  Ref<ISurface> surface_;
  int drawmode_ = CopyRect;
  uint32_t fillcolor_ = 0;
  int shiftleft_ = 0;
  int shifttop_ = 0;
};

// "linked_surface_widget": shows the picture of another widget, taken anew
// after every update.
class TLinkedSurfaceWidget : public TSurfaceWidget {
 public:
  void SetPropertyValue(const std::string& name, const Value& value) override;
  Value GetPropertyValue(const std::string& name) override;
  void Update(int dt) override;

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;
  std::string linkedWidgetName_;
};

// Wraps one widget (its "widget"), which it owns and updates.
class TDecorateWidget : public TVisualWidget, public virtual IWidgetOwner {
 public:
  ~TDecorateWidget() override;
  void SetPropertyValue(const std::string& name, const Value& value) override;
  Value GetPropertyValue(const std::string& name) override;
  void ClearContent() override;

  IWidget* Decorated() const { return widget_.get(); }
  void SetDecorated(const Ref<IWidget>& widget);

  void SetOwner(IWidgetOwner* owner) override;
  void ApplyRedefinedParamsInTree() override;
  void Update(int dt) override;
  void Restart() override;
  Ref<IWidget> GetChild(const std::string& key) override;
  Ref<IWidget> FindWidget(const std::string& path) override { return TAbstractWidget::FindWidget(path); }
  Ref<ISound> GetSound(const std::string& name) override { return TAbstractWidget::GetSound(name); }
  double GetLeft() override;
  double GetTop() override;
  int GetWidth() override;
  int GetHeight() override;
  TRect GetRect() override;
  void Draw(ISurface* surface, int x, int y) override;
  void AddDirtyRects(bool forceOld, bool forceNew) override;
  void SetUpdated(bool updated) override;

  // IWidgetOwner towards the decorated widget.
  IEngine* GetEngine() override { return owner_ ? owner_->GetEngine() : nullptr; }
  Ref<TAbstractObject> GetGameScreen() override { return owner_ ? owner_->GetGameScreen() : nullptr; }
  Ref<TAbstractObject> GetWindow() override { return owner_ ? owner_->GetWindow() : nullptr; }
  TPoint ScreenToLocal(TPoint point) override;
  TPoint GetCursorPos() override { return owner_ ? owner_->GetCursorPos() : TPoint{}; }
  void SetCursorPos(TPoint point) override {
    if (owner_) owner_->SetCursorPos(point);
  }
  Ref<IWidget> CreateFromFactory(const std::string& templateName, const IParamCollection* params) override {
    return owner_ ? owner_->CreateFromFactory(templateName, params) : nullptr;
  }
  std::string GetPath() override;
  // The decorated widget's dirty areas become a repaint of the whole
  // decorator at the next pass, since it may draw the widget elsewhere (a
  // replicator draws it many times).
  void AddDirtyRect(const TRect& rect) override;
  void OnWidgetRemoved(IWidget* widget) override {
    if (owner_) owner_->OnWidgetRemoved(widget);
  }

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;
  // Columns and rows of copies (1 x 1 but in a replicator).
  virtual int Cols() const { return 1; }
  virtual int Rows() const { return 1; }

  Ref<IWidget> widget_;
};

// Base of the appearance effects: draws its widget at its own position.
class TBehaviourWidget : public TDecorateWidget {};

// "replicator_widget": its widget drawn "cols" x "rows" times side by side.
class TReplicatorWidget : public TDecorateWidget {
 public:
  // Larger grids are clamped: a definition cannot ask for millions of draws.
  static constexpr int kMaxCopies = 256;
  void SetPropertyValue(const std::string& name, const Value& value) override;
  Value GetPropertyValue(const std::string& name) override;

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;
  int Cols() const override { return cols_; }
  int Rows() const override { return rows_; }
  static int ClampCopies(int n);

  int cols_ = 1;
  int rows_ = 1;
};

// A widget with children ("widgets") and templates ("widgetfactories").
class TGroupWidget : public TVisualWidget, public virtual IWidgetOwner {
 public:
  void Create() override;
  ~TGroupWidget() override;
  void ClearContent() override;

  TWidgetCollection* GetChildren() override { return widgets_.get(); }
  TWidgetFactoryCollection* GetFactories() const { return factories_.get(); }
  Ref<IWidget> GetChild(const std::string& key) override;
  // The child is added by depth and owned from then on.
  bool AddWidget(const Ref<IWidget>& widget);

  // Besides its own list, a group attached to a screen applies the lists
  // of all its children again: loaded apart from the screen, they could not
  // read through "window:" or above the group.
  void SetOwner(IWidgetOwner* owner) override;
  void ApplyRedefinedParamsInTree() override;
  void Update(int dt) override;
  virtual void UpdateChildren(int dt);
  void Restart() override;
  void Resume() override;
  void Pause() override;
  void SetUpdated(bool updated) override;
  Ref<IWidget> FindWidget(const std::string& path) override { return TAbstractWidget::FindWidget(path); }
  Ref<ISound> GetSound(const std::string& name) override { return TAbstractWidget::GetSound(name); }

  // IWidgetOwner towards the children.
  IEngine* GetEngine() override { return owner_ ? owner_->GetEngine() : nullptr; }
  Ref<TAbstractObject> GetGameScreen() override { return owner_ ? owner_->GetGameScreen() : nullptr; }
  Ref<TAbstractObject> GetWindow() override { return owner_ ? owner_->GetWindow() : nullptr; }
  TPoint ScreenToLocal(TPoint point) override;
  TPoint GetCursorPos() override { return owner_ ? owner_->GetCursorPos() : TPoint{}; }
  void SetCursorPos(TPoint point) override {
    if (owner_) owner_->SetCursorPos(point);
  }
  Ref<IWidget> CreateFromFactory(const std::string& templateName, const IParamCollection* params) override;
  std::string GetPath() override;
  void AddDirtyRect(const TRect& rect) override { ReportDirtyRect(rect); }
  void OnWidgetRemoved(IWidget* widget) override {
    if (owner_) owner_->OnWidgetRemoved(widget);
  }

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;

  Ref<TWidgetCollection> widgets_;
  Ref<TWidgetFactoryCollection> factories_;
};

// "group_widget": a group that draws, caches and routes the mouse.
class TVisualGroupWidget : public TGroupWidget {
 public:
  enum MouseMode {
    TopByPos = 0,
    TopOrSelfByPos = 1,
    SelfByPos = 2,
    GiveToAll = 3,
    GiveToAllByPos = 4,
    GiveUntilProcessByPos = 5,
  };
  static constexpr const char* kMouseModes =
      "/top_by_pos/top_or_self_by_pos/self_by_pos/give_to_all/give_to_all_by_pos/give_until_process_by_pos";
  // A cache never grows past this many pixels a side; children far outside
  // are left out of the cached picture rather than allocating without end.
  static constexpr int kMaxCacheSide = 4096;

  void SetPropertyValue(const std::string& name, const Value& value) override;
  Value GetPropertyValue(const std::string& name) override;

  void Invalidate() override;
  double GetLeft() override;
  double GetTop() override;
  int GetWidth() override;
  int GetHeight() override;
  TRect GetRect() override;
  void Draw(ISurface* surface, int x, int y) override;
  Ref<ISurface> CreateImage() override;
  Ref<IWidget> GetWidgetAt(TPoint point) override;
  bool HitTest(TPoint point, bool ignoreVisibility) override;
  bool HandleMouse(uint32_t message, TPoint point, uint64_t flags) override;
  void AddDirtyRects(bool forceOld, bool forceNew) override;

  bool Caching() const { return caching_; }
  void SetCaching(bool caching);
  int MouseProcessing() const { return processMouseType_; }
  ISurface* CacheSurface() const { return cache_.get(); }

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;
  // The union of the visible children's boxes, in the group's own
  // coordinates (children's anchors relative to the group's anchor).
  TRect ChildrenBox();
  void DrawChildren(ISurface* surface, int x, int y);
  void RebuildCache();

  bool caching_ = false;
  bool cacheStale_ = true;
  Ref<TSurface> cache_;
  TRect cacheBox_{};
  int processMouseType_ = TopByPos;
  TPoint mousePoint_{};
};

}  // namespace kalio
