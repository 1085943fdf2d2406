// A game screen: one layer of the user interface (a menu, a level, a dialog,
// a loading screen) that owns a window widget with its tree, its music and
// its cursor. The game keeps the shown screens in a stack; only the top one
// is updated and receives input, the ones below stay drawn and frozen.
// Specialised screens add behaviour through the hooks OnShow, OnShown,
// OnEvent, OnChildClosed and HandleKey.
#pragma once

#include <cstdint>
#include <string>

#include "engine/sounds.h"
#include "framework/params.h"
#include "widgets/appearance_effects.h"
#include "widgets/control_widget.h"

namespace kalio {

// What the game object calls on a screen.
class IGameScreenSlave : public virtual INamedObject {
 public:
  virtual void SetOwner(IGameScreenOwner* owner) = 0;
  virtual void ReleaseWidgets() = 0;
  virtual void Show(const IParamCollection* params) = 0;
  virtual void Hide() = 0;
  virtual void Activate() = 0;
  virtual void Deactivate() = 0;
  virtual void Update(int dt) = 0;
  virtual void Draw(ISurface* surface, int x, int y) = 0;
  // The window's box in screen coordinates.
  virtual TRect GetRect() = 0;
  virtual void OnFocusChanged(bool focused) = 0;
  virtual bool HandleMouse(uint32_t message, TPoint point, uint64_t flags) = 0;
  virtual bool HandleKey(uint32_t message, uint64_t key, int64_t flags) = 0;
  virtual void OnChildClosed(const std::string& name, const IParamCollection* params) = 0;
  virtual IWidgetOwner* GetWindowOwner() = 0;
  // The window widget (IWidgetOwner::GetWindow answers the event handler,
  // hence the other name).
  virtual IWidget* GetWindowWidget() = 0;
  virtual void AddDirtyRects() = 0;
  virtual bool IsVisible() = 0;
  virtual void LoadWindow() = 0;
  virtual IMusicCollection* GetMusics() = 0;
  // The colour ($AARRGGBB) the game lays over the screens below this one
  // while it is shown, so that a dialog stands out from what it interrupts;
  // 0 (transparent) for none.
  virtual uint32_t GetDimColour() = 0;
};

// Type name "GameScreen", storage tag "gamescreen".
class TGameScreen : public TPropertyObject,
                    public virtual IWidgetOwner,
                    public virtual IWindow,
                    public virtual IEventHandler,
                    public virtual IScreenMusics,
                    public virtual IGameScreenSlave {
 public:
  // Mouse input is ignored for this long after the screen came on top or a
  // screen over it closed, so that a click meant for the screen that just
  // went away does not land here.
  static constexpr int kInputGateMs = 200;

  void Create() override;
  ~TGameScreen() override;

  // Screen hooks.
  virtual void PlayShowEffects();
  virtual void PlayHideEffects();
  // Subclasses read their show parameters here (before the window shows).
  virtual void OnShow(const IParamCollection* params);
  // After the window's show effect has ended; the base restarts the input
  // gate.
  virtual void OnShown(const IParamCollection* params);

  // IGameScreenSlave
  void SetOwner(IGameScreenOwner* owner) override;
  void ReleaseWidgets() override;
  void Show(const IParamCollection* params) override;
  void Hide() override;
  void Activate() override { active_ = true; }
  void Deactivate() override { active_ = false; }
  void Update(int dt) override;
  void Draw(ISurface* surface, int x, int y) override;
  TRect GetRect() override;
  void OnFocusChanged(bool) override {}
  bool HandleMouse(uint32_t message, TPoint point, uint64_t flags) override;
  bool HandleKey(uint32_t message, uint64_t key, int64_t flags) override;
  void OnChildClosed(const std::string& name, const IParamCollection* params) override;
  IWidgetOwner* GetWindowOwner() override { return this; }
  IWidget* GetWindowWidget() override { return window_.get(); }
  void AddDirtyRects() override;
  bool IsVisible() override { return window_ && window_->IsVisible(); }
  void LoadWindow() override;
  IMusicCollection* GetMusics() override { return musics_.get(); }
  uint32_t GetDimColour() override { return dimColour_; }

  // IEventHandler
  void OnEvent(IWidget* sender, int code, const IParamCollection* params) override;
  Ref<TAbstractObject> GetScreenOwner() override;

  // IWindow
  void SetCapture(IWidget* widget) override;
  void ReleaseCapture() override;
  IWidget* GetCapture() override { return capture_.get(); }
  void SetFocus(IWidget* widget) override;
  void ReleaseFocus() override;
  IWidget* GetFocus() override { return focus_.get(); }
  TWidgetCollection* GetChildren();
  void Invalidate();
  Ref<IWidget> GetWidgetAt(TPoint point);
  uint32_t PlaySoundByName(const std::string& name);
  void PlayMusicByName(const std::string& name);

  // IWidgetOwner towards the window.
  IEngine* GetEngine() override;
  Ref<TAbstractObject> GetGameScreen() override;
  Ref<TAbstractObject> GetWindow() override;
  TPoint ScreenToLocal(TPoint point) override { return point; }
  TPoint GetCursorPos() override;
  void SetCursorPos(TPoint point) override;
  Ref<IWidget> CreateFromFactory(const std::string&, const IParamCollection*) override { return nullptr; }
  // "window:/a/b", "window:" or a path relative to the window.
  Ref<IWidget> FindWidget(const std::string& path) override;
  Ref<ISound> GetSound(const std::string& name) override;
  std::string GetPath() override { return ""; }
  void AddDirtyRect(const TRect& rect) override;
  void OnWidgetRemoved(IWidget* widget) override;

  IGameScreenOwner* Owner() const { return owner_; }
  bool IsActive() const { return active_; }
  bool IsShowPending() const { return showpending_; }
  int SinceShown() const { return sinceshown_; }
  const std::string& CursorName() const { return cursorName_; }
  TAppearanceEffectWidget* Window() const { return window_.get(); }
  const IParamCollection* ShowParams() const { return showparams_.get(); }
  // The first visible tab stop among the window's children after index
  // (wrapping); -1 for none. index -1 starts from the first.
  int NextTabStop(int index);

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;
  // Runs OnShown once the window's show effect is over.
  void CheckShown();
  // Closes this screen through the game (HideScreen) with the result.
  void CloseSelf(const IParamCollection* result);
  // Forgets the window without telling it (used by screens that rebuild).
  void DropWindow();
  // The window node as loaded (null once the window is loaded).
  IHierStorage* WindowNode() const { return windownode_.get(); }

  Ref<IWidget> capture_;
  Ref<IWidget> focus_;
  bool showpending_ = false;
  IGameScreenOwner* owner_ = nullptr;
  bool active_ = false;
  bool wasactive_ = false;
  std::string savedcursor_;
  bool cursorSaved_ = false;
  std::string cursorName_;
  // "dim_color": what the game lays over the screens below (0: nothing).
  uint32_t dimColour_ = 0;
  Ref<TMusicCollection> musics_;
  Ref<TAppearanceEffectWidget> window_;
  int windowleft_ = 0;
  int windowtop_ = 0;
  Ref<IParamCollection> showparams_;
  Ref<IHierStorage> windownode_;
  int sinceshown_ = 0;
};

// All screens of the game by name ("gamescreens"/"gamescreen"), each created
// by its "type".
class TGSCollection : public TTypedCreationPersistItemCollection {
 public:
  void Create() override;
  Ref<IGameScreenSlave> Get(const Value& key) const;
  bool Add(const Ref<IGameScreenSlave>& screen);

 protected:
  void AddItem(const Ref<TAbstractObject>& item) override { AddItemByName(item); }
};

}  // namespace kalio
