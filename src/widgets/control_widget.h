// The control base: a group with a box of its own size that can be enabled,
// hold the keyboard focus, capture the mouse and report what the player did
// to its event handler as a numeric code. Also the small receiver interfaces
// a control talks to (the screen's window, its event handler and the screen
// owner) and FormatThousands, which number labels and the shop share.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "widgets/widget_classes.h"

namespace kalio {

// Event codes controls send with IEventHandler::OnEvent.
enum ControlEvent {
  kEventButtonClick = 1,
  kEventCheckBoxToggled = 2,
  kEventTrackBarMoved = 3,
  kEventEditChar = 4,
  kEventListBoxClick = 5,
  kEventListBoxDoubleClick = 6,
  kEventVisualizationFinished = 7,
  kEventVisualizationClick = 8,
  kEventRadioGroupClick = 9,
  kEventSequenceEnd = 10,
};

class TGSCollection;
class THighScores;
class TUserProfileCollection;
class TLevelRecords;
class TCursorCollection;

// The game as screens and controls see it: its parameters, the engine, the
// screen stack and the game-wide stores. The stores are shell classes,
// forward-declared here so that this interface can stay where the controls
// are; only shell code (which sees their definitions) uses those getters.
class IGameScreenOwner : public virtual IPersistParamsObject {
 public:
  // Sets a game parameter, writes a saved option to the options store and
  // pushes the value to the engine.
  virtual void SetUserParam(const std::string& name, const Value& value) = 0;
  virtual IEngine* GetEngine() = 0;
  // False (and a log line) for a screen name that does not exist.
  virtual bool ShowScreen(const std::string& name, const IParamCollection* params) = 0;
  // Only the top screen can be hidden; params reach the uncovered screen's
  // OnChildClosed.
  virtual bool HideScreen(TAbstractObject* screen, const IParamCollection* params) = 0;
  virtual void ShowMainScreen() = 0;
  virtual TGSCollection* GetScreens() = 0;
  virtual THighScores* GetHighScores() = 0;
  virtual TUserProfileCollection* GetUserProfiles() = 0;
  virtual TLevelRecords* GetLevelRecords() = 0;
  virtual TCursorCollection* GetCursors() = 0;
  // Game-level sounds (null when the game has none).
  virtual ISoundCollection* GetSounds() = 0;
  virtual Ref<ISound> GetSound(const std::string& name) = 0;
  virtual TPoint GetCursorPos() = 0;
  virtual void SetCursorPos(TPoint point) = 0;
};

// Receives the controls' event codes (normally the game screen).
class IEventHandler : public virtual TAbstractObject {
 public:
  virtual void OnEvent(IWidget* sender, int code, const IParamCollection* params) = 0;
  virtual Ref<TAbstractObject> GetScreenOwner() = 0;
};

// The screen's mouse capture and keyboard focus.
class IWindow : public virtual TAbstractObject {
 public:
  virtual void SetCapture(IWidget* widget) = 0;
  virtual void ReleaseCapture() = 0;
  virtual void SetFocus(IWidget* widget) = 0;
  virtual IWidget* GetCapture() = 0;
  virtual IWidget* GetFocus() = 0;
  virtual void ReleaseFocus() = 0;
};

// The screen's own music, as widgets reach it through their owner chain
// (IWidgetOwner::GetGameScreen): flash steps play and stop it by name.
class IScreenMusics : public virtual TAbstractObject {
 public:
  // Null when the screen has none.
  virtual IMusicCollection* GetMusics() = 0;
};

// The digits of |n| grouped by three from the right, joined by separator,
// "-" in front for a negative n. Works in 64 bits so INT_MIN has a
// magnitude.
std::string FormatThousands(int64_t n, const std::string& separator = ",");
// The language's "%thousand_separator%"; "," when it expands to nothing or
// there is no language table.
std::string ThousandsSeparator();

// Window messages the controls dispatch.
enum : uint32_t {
  kMsgKeyDown = 256,
  kMsgKeyUp = 257,
  kMsgChar = 258,
  kMsgMouseMove = 512,
  kMsgLButtonDown = 513,
  kMsgLButtonUp = 514,
  kMsgLButtonDblClk = 515,
  kMsgRButtonDown = 516,
  kMsgRButtonUp = 517,
  kMsgRButtonDblClk = 518,
  kMsgMButtonDown = 519,
  kMsgMButtonUp = 520,
  kMsgMButtonDblClk = 521,
};

class TControlWidget : public TVisualGroupWidget {
 public:
  void SetPropertyValue(const std::string& name, const Value& value) override;
  Value GetPropertyValue(const std::string& name) override;
  void Create() override;

  double GetLeft() override { return anchorLeft_; }
  double GetTop() override { return anchorTop_; }
  int GetWidth() override { return width_; }
  int GetHeight() override { return height_; }
  TRect GetRect() override;
  bool IsEnabled() const override { return enabled_; }
  void SetEnabled(bool enabled) override;
  bool IsTabStop() const override { return tabstop_; }
  void SetTabStop(bool tabStop) override { tabstop_ = tabStop; }
  bool HitTest(TPoint point, bool ignoreVisibility) override;
  Ref<IWidget> GetWidgetAt(TPoint point) override;
  bool HandleMouse(uint32_t message, TPoint point, uint64_t flags) override;
  bool HandleKey(uint32_t message, uint64_t key, int64_t flags) override;
  void OnFocus() override { focused_ = true; }
  void OnFocusLost() override;
  void OnCaptureLost() override { pressed_ = false; }
  void Detach() override;
  void OnWidgetRemoved(IWidget* widget) override;

  // point in parent coordinates; button 0 left, 1 right, 2 middle.
  virtual bool OnMouseMove(TPoint point, uint64_t keys);
  virtual bool OnMouseDown(TPoint point, uint64_t keys, int button);
  virtual bool OnMouseUp(TPoint point, uint64_t keys, int button);
  virtual bool OnDoubleClick(TPoint point, uint64_t keys, int button);

  bool IsPressed() const { return pressed_; }
  bool IsFocused() const { return focused_; }
  IWidget* FocusedChild() const { return focusedchild_.get(); }
  const std::string& SoundEffectName() const { return soundEffectName_; }

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;
  virtual const char* DefaultSoundName() const { return "sound_effect"; }

  // The screen's window (capture, focus) and the event receiver; null when
  // the tree hangs from no screen.
  IWindow* Window();
  void SendEvent(int code);
  // A left press on an enabled control: takes the mouse, remembers the
  // press and plays the press sound. False when it is no such press.
  bool BeginPress(int button);
  // The release of a press begun by BeginPress: runs onClick when released
  // over the control, then gives the mouse back. False when no press ends.
  bool EndPress(TPoint point, int button, const std::function<void()>& onClick);
  // Shows (visible and running) or hides (invisible and paused) the child
  // of that name; nothing when there is none.
  void ShowChild(const std::string& name, bool show);
  // Whether the cursor is over the control now (parent coordinates).
  bool CursorOver();

  int width_ = 0;
  int height_ = 0;
  bool enabled_ = false;
  bool tabstop_ = false;
  bool pressed_ = false;
  bool focused_ = false;
  Ref<IWidget> focusedchild_;
  std::string maskwidget_;
  std::string soundEffectName_;
};

}  // namespace kalio
