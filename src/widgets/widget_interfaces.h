// The widget and its owner chain as every other part of the program sees
// them: IWidget (one node of a screen's tree) and IWidgetOwner (what a widget
// asks for the engine, the screen, templates, sounds and dirty areas: its
// group, a decorator, the game screen or the game).
#pragma once

#include <cstdint>
#include <string>

#include "engine/engine_interfaces.h"
#include "engine/region.h"
#include "engine/sounds.h"
#include "framework/params.h"
#include "framework/persist_object.h"

namespace kalio {

class ISurface;
class IWidget;
class TWidgetCollection;

class IWidgetOwner : public virtual INamedObject {
 public:
  // Null when the owner chain does not reach an engine (a detached tree, a
  // test owner).
  virtual IEngine* GetEngine() = 0;
  // The game screen the tree hangs from; nothing above or outside a screen.
  virtual Ref<TAbstractObject> GetGameScreen() = 0;
  // Receiver of control events (the screen's, normally).
  virtual Ref<TAbstractObject> GetWindow() = 0;
  // A screen point in the coordinates of this owner's children.
  virtual TPoint ScreenToLocal(TPoint point) = 0;
  virtual TPoint GetCursorPos() = 0;
  virtual void SetCursorPos(TPoint point) = 0;
  // The template of that name from the nearest owner that has one; the
  // created widget is not added anywhere.
  virtual Ref<IWidget> CreateFromFactory(const std::string& templateName, const IParamCollection* params) = 0;
  // Resolves a widget path (see IWidget::FindWidget); owners at the top of
  // a tree answer "window:" paths.
  virtual Ref<IWidget> FindWidget(const std::string& path) = 0;
  // The sound of that name, looked up here and then up the chain.
  virtual Ref<ISound> GetSound(const std::string& name) = 0;
  // "window:/a/b" style path of this owner ("" when it has none).
  virtual std::string GetPath() = 0;
  // A screen rectangle to repaint; passed up to the engine.
  virtual void AddDirtyRect(const TRect& rect) = 0;
  // widget (with everything below it) has just left the tree below this
  // owner; passed up so that the screen can drop a mouse capture or the
  // keyboard focus that lies in it, and a control its focused child.
  virtual void OnWidgetRemoved(IWidget*) {}
};

class IWidget : public virtual IPropertyObject {
 public:
  virtual void SetOwner(IWidgetOwner* owner) = 0;
  virtual void Detach() = 0;
  virtual void Invalidate() = 0;
  virtual IWidgetOwner* GetOwner() const = 0;
  virtual bool IsDead() const = 0;
  virtual void SetDead(bool dead) = 0;
  virtual bool IsPaused() const = 0;
  virtual void SetPaused(bool paused) = 0;
  virtual bool IsUpdated() const = 0;
  virtual void SetUpdated(bool updated) = 0;
  // dt scaled by "time_rate" (truncated), then Update.
  virtual void UpdateScaled(int dt) = 0;
  virtual void Update(int dt) = 0;
  virtual void Restart() = 0;
  virtual void Resume() = 0;
  virtual void Pause() = 0;
  // A group's children; null for other widgets.
  virtual TWidgetCollection* GetChildren() = 0;
  // A direct child by name (a decorator: its decorated widget).
  virtual Ref<IWidget> GetChild(const std::string& key) = 0;
  // Paths: steps split at "/"; "." is the widget, ".." its owner, "window:"
  // the screen's window, any other step a child by name. "" is the widget.
  virtual Ref<IWidget> FindWidget(const std::string& path) = 0;
  virtual bool IsVisible() const = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual int GetZ() const = 0;
  virtual void SetZ(int z) = 0;
  virtual double GetAnchorLeft() const = 0;
  virtual void SetAnchorLeft(double value) = 0;
  virtual double GetAnchorTop() const = 0;
  virtual void SetAnchorTop(double value) = 0;
  // A screen point in the coordinates of this widget's parent.
  virtual TPoint ScreenToParent(TPoint point) = 0;
  TPoint ScreenToParentPoint(int x, int y) { return ScreenToParent(TPoint{x, y}); }
  virtual double GetTop() = 0;
  virtual double GetLeft() = 0;
  virtual int GetWidth() = 0;
  virtual int GetHeight() = 0;
  // The bounding box in parent coordinates.
  virtual TRect GetRect() = 0;
  virtual int GetTransparentLevel() const = 0;
  virtual void SetTransparentLevel(int level) = 0;
  // (x, y) is where the widget's anchor lands on the surface.
  virtual void Draw(ISurface* surface, int x, int y) = 0;
  // The widget drawn alone on a transparent surface of its size; nothing
  // for widgets without a picture.
  virtual Ref<ISurface> CreateImage() = 0;
  virtual bool IsEnabled() const = 0;
  virtual void SetEnabled(bool enabled) = 0;
  virtual bool IsTabStop() const = 0;
  virtual void SetTabStop(bool tabStop) = 0;
  virtual bool IsMouseStop() const = 0;
  virtual void SetMouseStop(bool mouseStop) = 0;
  // point in parent coordinates.
  virtual Ref<IWidget> GetWidgetAt(TPoint point) = 0;
  virtual bool HitTest(TPoint point, bool ignoreVisibility) = 0;
  virtual void OnCaptureLost() = 0;
  virtual void OnFocusLost() = 0;
  virtual void OnFocus() = 0;
  virtual bool HandleMouse(uint32_t message, TPoint point, uint64_t flags) = 0;
  virtual bool HandleKey(uint32_t message, uint64_t key, int64_t flags) = 0;
  // Plays the sound through the engine; with override, volume and pan are
  // the given ones for this play only. The channel, 0 when nothing plays.
  virtual uint32_t PlaySound(const std::string& name, bool override, int volume, int pan) = 0;
  virtual void StopSound(const std::string& name) = 0;
  // The widget's own sounds (null when it has none).
  virtual ISoundCollection* GetSounds() = 0;
  virtual Ref<ISound> GetSound(const std::string& name) = 0;
  virtual void Notify(int code, TAbstractObject* object) = 0;
  // Reports the areas to repaint this frame to the owner chain.
  virtual void AddDirtyRects(bool forceOld, bool forceNew) = 0;
  virtual bool WasVisible() const = 0;
  virtual bool IsChanged() const = 0;
  virtual void SetChanged(bool changed) = 0;
  virtual bool IsDirty() const = 0;
  // SetVisible(flag) and SetPaused(!flag).
  virtual void Show(bool flag) = 0;
  virtual void SetExtraParam(const std::string& name, const Value& value) = 0;
};

}  // namespace kalio
