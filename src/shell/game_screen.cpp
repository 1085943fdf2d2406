/*
 * TGameScreen keeps its window's storage node from DoLoad and builds the window from it lazily in
 * LoadWindow, which Show, GetChildren, Invalidate and FindWidget all call first. Show and Hide
 * bracket a showing: Show resets capture and focus, focuses the first tab stop, swaps in the
 * screen's cursor and keeps a copy of the parameters, and CheckShown, polled from Update, runs
 * OnShown once the window's "applyingeffect" property is false. Mouse input goes to the captured
 * widget or to the mouse-stop widget under the point, keys to the focused widget. TGSCollection
 * holds the screens by name.
 */
#include "shell/game_screen.h"

#include <exception>

#include "framework/storage_values.h"
#include "platform/trace_log.h"
#include "shell/game_cursors.h"

namespace kalio {

namespace {

constexpr uint64_t kTabKey = 9;

// Whether widget is w or lies below it.
bool IsInside(IWidget* w, IWidget* widget) {
  // Climbs the owner chain and stops at the first owner that is not a widget, such as the screen
  // itself, so a widget in another tree gives false.
  while (w) {
    if (w == widget) return true;
    w = dynamic_cast<IWidget*>(w->GetOwner());
  }
  return false;
}

}  // namespace

void TGameScreen::Create() {
  TPropertyObject::Create();
  SetStorageTag("gamescreen");
  // The window exists from Create on, empty; its contents arrive only when LoadWindow consumes the
  // stored node.
  window_ = CreateWithParams<TAppearanceEffectWidget>();
  window_->SetName("window");
}

TGameScreen::~TGameScreen() {
  // The window may outlive the screen through other references; it must not
  // call back into a screen that is gone.
  if (window_ && window_->GetOwner() == static_cast<IWidgetOwner*>(this)) window_->DropOwner();
}

void TGameScreen::DoLoad(IHierStorage* node) {
  TPropertyObject::DoLoad(node);
  cursorName_ = ReadString(node, "cursor_name", "");
  dimColour_ = static_cast<uint32_t>(ReadInt(node, "dim_color", 0));
  // Only the first "window" child is kept; unless it asks to be loaded with the screen, loading
  // waits for the first LoadWindow.
  if (node->GetChildCount("window") > 0) {
    windownode_ = node->GetChild("window", 0);
    if (windownode_ && ReadBool(windownode_.get(), "FlagLoadWidgetsWithGameScreen", false)) LoadWindow();
  }
}

void TGameScreen::DoSave(IHierStorage* node) {
  TPropertyObject::DoSave(node);
  // Not "when it differs from the node": a fresh node reads back any value
  // as itself, so that would never write it.
  if (!cursorName_.empty()) WriteString(node, "cursor_name", cursorName_, true);
  if (dimColour_ != 0) WriteHex(node, "dim_color", static_cast<int>(dimColour_), true);
  // A window never loaded is written back as the untouched node, so a screen that was never shown
  // saves exactly what it read; a loaded one is saved from the live window.
  if (windownode_) {
    node->AppendCopy(windownode_.get());
  } else if (window_) {
    Ref<IHierStorage> child = node->AddChild("window");
    SaveObject(window_.get(), child.get());
    WriteInt(child.get(), "left", windowleft_, true);
    WriteInt(child.get(), "top", windowtop_, true);
    if (musics_ && musics_->Count() > 0) SaveObjectChild(musics_.get(), child.get(), "musics");
  }
}

void TGameScreen::LoadWindow() {
  if (!windownode_) return;
  // Moving the node out empties windownode_, so each loaded node is read once and later calls
  // return at the first line.
  Ref<IHierStorage> node = std::move(windownode_);
  try {
    // "left" falls back to "anchor_left", then 0: a node with only anchor_left = 40 gives 40. On a
    // failed read the values set before the failure stay.
    windowleft_ = ReadInt(node.get(), "left", ReadInt(node.get(), "anchor_left", 0));
    windowtop_ = ReadInt(node.get(), "top", ReadInt(node.get(), "anchor_top", 0));
  } catch (const std::exception& e) {
    WriteLog("GamesScreen.LoadWindowStorage.Load: name=[" + GetName() + "] Err = " + e.what());
  }
  LoadObject(window_.get(), node.get());
  window_->SetAnchorLeft(windowleft_);
  window_->SetAnchorTop(windowtop_);
  window_->SetMouseStop(true);
  musics_ = CreateWithParams<TMusicCollection>();
  LoadObjectChild(musics_.get(), node.get(), "musics", 0);
  // The window gets the screen as owner only while the screen itself has one, the same rule
  // SetOwner applies.
  if (owner_) window_->SetOwner(this);
}

void TGameScreen::SetOwner(IGameScreenOwner* owner) {
  owner_ = owner;
  // Attached to the game, the window calls back into this screen; detached, it has no owner to
  // call.
  if (window_) window_->SetOwner(owner ? static_cast<IWidgetOwner*>(this) : nullptr);
}

void TGameScreen::ReleaseWidgets() {
  capture_.reset();
  focus_.reset();
  if (window_) window_->Detach();
  owner_ = nullptr;
}

void TGameScreen::PlayShowEffects() {
  if (!window_) return;
  window_->PlaySound("sound_show_window", false, 0, 0);
  if (musics_)
    if (Ref<IMusic> music = musics_->GetMusic(Value("music_background")))
      if (IEngine* engine = GetEngine()) engine->PlayMusic(music.get());
}

void TGameScreen::PlayHideEffects() {
  if (!window_) return;
  window_->PlaySound("sound_hide_window", false, 0, 0);
  if (musics_)
    if (Ref<IMusic> music = musics_->GetMusic(Value("music_background")))
      if (IEngine* engine = GetEngine()) engine->StopMusic(music.get());
}

void TGameScreen::OnShow(const IParamCollection*) {}

// Zeroing sinceshown_ reopens the input gate that HandleMouse checks against kInputGateMs.
void TGameScreen::OnShown(const IParamCollection*) { sinceshown_ = 0; }

void TGameScreen::Show(const IParamCollection* params) {
  // Loading comes first so that OnShow, the tab-stop search and the cursor swap find the widgets.
  LoadWindow();
  showpending_ = true;
  OnShow(params);
  active_ = true;
  PlayShowEffects();
  capture_.reset();
  focus_.reset();
  Invalidate();
  int first = NextTabStop(-1);
  if (first >= 0) SetFocus(window_->GetChildren()->WidgetAt(first));
  if (owner_)
    if (TCursorCollection* cursors = owner_->GetCursors(); cursors && cursors->Count() > 0) {
      Ref<ICursor> current = cursors->GetCurrent();
      // The name that was current is kept for Hide to restore; an empty cursorName_ means the
      // collection's default.
      savedcursor_ = current ? current->GetName() : "";
      cursorSaved_ = true;
      cursors->SetCurrent(cursorName_.empty() ? cursors->GetDefaultName() : cursorName_);
    }
  window_->SetVisible(true);
  // The parameters are copied because OnShown may run on a later Update, after the caller's
  // collection is gone.
  showparams_ = params ? CloneParams(params) : nullptr;
  // With no show effect running, OnShown runs here at once; otherwise Update retries each tick.
  CheckShown();
}

void TGameScreen::Hide() {
  showparams_.reset();
  PlayHideEffects();
  // A control still held down (the screen closed by a key or by the game
  // meanwhile) is let go: kept pressed, it would act on the next mouse-up or
  // follow the bare mouse when the screen comes back.
  if (Ref<IWidget> old = std::move(capture_)) old->OnCaptureLost();
  if (Ref<IWidget> old = std::move(focus_)) old->OnFocusLost();
  if (window_) window_->SetVisible(false);
  // The cursor is put back only when Show replaced it, and the flag is cleared so a second Hide
  // does nothing.
  if (cursorSaved_ && owner_) {
    cursorSaved_ = false;
    if (TCursorCollection* cursors = owner_->GetCursors()) cursors->SetCurrent(savedcursor_);
  }
}

void TGameScreen::CheckShown() {
  if (!showpending_) return;
  bool applying = false;
  try {
    applying = window_ && window_->GetPropertyValue("applyingeffect").AsBool(false);
  } catch (const std::exception&) {
    // A property read that throws counts as no effect running, so OnShown is not held back for
    // ever.
    applying = false;
  }
  if (applying) return;
  // Cleared before the hook, so OnShown runs once per Show.
  showpending_ = false;
  // The hook may close the screen and drop the parameters.
  Ref<IParamCollection> params = showparams_;
  OnShown(params.get());
}

void TGameScreen::Update(int dt) {
  // The time counts even while inactive; only an active screen advances its window.
  sinceshown_ += dt;
  if (active_ && window_) window_->UpdateScaled(dt);
  CheckShown();
}

void TGameScreen::AddDirtyRects() {
  // wasactive_ adds one more pass on the tick after the screen stops being active, so its last
  // change is redrawn.
  if ((active_ || wasactive_) && window_) window_->AddDirtyRects(false, false);
  wasactive_ = active_;
}

void TGameScreen::Draw(ISurface* surface, int x, int y) {
  if (!window_ || !window_->IsVisible()) return;
  // The anchors are rounded half to even: 2.5 draws at 2, 3.5 at 4.
  window_->Draw(surface, x + RoundHalfEven(window_->GetAnchorLeft()),
                y + RoundHalfEven(window_->GetAnchorTop()));
}

TRect TGameScreen::GetRect() { return window_ ? window_->GetRect() : TRect{}; }

int TGameScreen::NextTabStop(int index) {
  TWidgetCollection* children = GetChildren();
  if (!children) return -1;
  const int count = children->WidgetCount();
  auto stop = [&](int i) {
    IWidget* w = children->WidgetAt(i);
    return w && w->IsVisible() && w->IsTabStop();
  };
  // Example with 5 children and index 3: 4 is tried, then 0 to 3, so the current widget comes last
  // and is returned only when it is the sole stop.
  for (int i = index + 1; i < count; ++i)
    if (stop(i)) return i;
  for (int i = 0; i <= index && i < count; ++i)
    if (stop(i)) return i;
  return -1;
}

bool TGameScreen::HandleMouse(uint32_t message, TPoint point, uint64_t flags) {
  // During the gate the click is reported as handled, so it goes nowhere else.
  if (sinceshown_ < kInputGateMs) return true;
  // A captured widget gets every mouse message wherever the point is; without one, a widget that
  // is not a mouse stop is passed over and false is returned.
  Ref<IWidget> target = capture_;
  if (!target) {
    target = GetWidgetAt(point);
    if (target && !target->IsMouseStop()) target.reset();
  }
  return target ? target->HandleMouse(message, point, flags) : false;
}

bool TGameScreen::HandleKey(uint32_t message, uint64_t key, int64_t flags) {
  TWidgetCollection* children = GetChildren();
  // Focus is set lazily on the first key; with no tab stop the key is left unhandled.
  if (!focus_) {
    int first = NextTabStop(-1);
    if (first < 0) return false;
    SetFocus(children->WidgetAt(first));
  }
  Ref<IWidget> focused = focus_;
  if (!focused) return false;
  // Tab moves focus on its key-up, and only when the focused widget did not take it; a focused
  // widget below the direct children leaves index -1, so the search starts from the first.
  if (!focused->HandleKey(message, key, flags) && message == kMsgKeyUp && key == kTabKey) {
    int index = -1;
    for (int i = 0; children && i < children->WidgetCount(); ++i)
      if (children->WidgetAt(i) == focused.get()) index = i;
    int next = NextTabStop(index);
    if (next >= 0) SetFocus(children->WidgetAt(next));
  }
  // The result says whether a widget holds focus, not whether this key was used.
  return focus_ != nullptr;
}

// A screen closing over this one reopens the input gate.
void TGameScreen::OnChildClosed(const std::string&, const IParamCollection*) { sinceshown_ = 0; }

void TGameScreen::OnEvent(IWidget*, int, const IParamCollection*) {}

Ref<TAbstractObject> TGameScreen::GetScreenOwner() {
  return owner_ ? Ref<TAbstractObject>(static_cast<TAbstractObject*>(owner_)) : nullptr;
}

void TGameScreen::CloseSelf(const IParamCollection* result) {
  if (owner_) owner_->HideScreen(this, result);
}

void TGameScreen::DropWindow() {
  if (!window_) return;
  capture_.reset();
  focus_.reset();
  if (window_->GetOwner() == static_cast<IWidgetOwner*>(this)) window_->DropOwner();
  window_.reset();
}

void TGameScreen::SetCapture(IWidget* widget) {
  // Taking the old widget out first means its OnCaptureLost already sees the new capture;
  // re-capturing the same widget sends nothing.
  Ref<IWidget> old = std::move(capture_);
  capture_ = Ref<IWidget>(widget);
  if (old && old.get() != widget) old->OnCaptureLost();
}

void TGameScreen::ReleaseCapture() {
  if (Ref<IWidget> old = std::move(capture_)) old->OnCaptureLost();
}

void TGameScreen::SetFocus(IWidget* widget) {
  if (focus_.get() == widget) return;
  Ref<IWidget> old = std::move(focus_);
  focus_ = Ref<IWidget>(widget);
  // The old widget loses focus before the new one gains it.
  if (old) old->OnFocusLost();
  if (focus_) focus_->OnFocus();
}

void TGameScreen::ReleaseFocus() {
  if (Ref<IWidget> old = std::move(focus_)) old->OnFocusLost();
}

TWidgetCollection* TGameScreen::GetChildren() {
  LoadWindow();
  return window_ ? window_->GetChildren() : nullptr;
}

void TGameScreen::Invalidate() {
  LoadWindow();
  if (window_) window_->Invalidate();
}

Ref<IWidget> TGameScreen::GetWidgetAt(TPoint point) {
  return window_ ? window_->GetWidgetAt(point) : nullptr;
}

uint32_t TGameScreen::PlaySoundByName(const std::string& name) {
  return window_ ? window_->PlaySound(name, false, 0, 0) : 0;
}

void TGameScreen::PlayMusicByName(const std::string& name) {
  if (!musics_) return;
  if (Ref<IMusic> music = musics_->GetMusic(Value(name)))
    if (IEngine* engine = GetEngine()) engine->PlayMusic(music.get());
}

IEngine* TGameScreen::GetEngine() { return owner_ ? owner_->GetEngine() : nullptr; }

Ref<TAbstractObject> TGameScreen::GetGameScreen() {
  return Ref<TAbstractObject>(static_cast<TAbstractObject*>(this));
}

Ref<TAbstractObject> TGameScreen::GetWindow() {
  return Ref<TAbstractObject>(static_cast<TAbstractObject*>(this));
}

TPoint TGameScreen::GetCursorPos() { return owner_ ? owner_->GetCursorPos() : TPoint{}; }

void TGameScreen::SetCursorPos(TPoint point) {
  if (owner_) owner_->SetCursorPos(point);
}

Ref<IWidget> TGameScreen::FindWidget(const std::string& path) {
  LoadWindow();
  if (!window_) return nullptr;
  // Seven characters drop "window:" and one slash more: "window:/panel/ok" becomes "panel/ok", and
  // "window:" alone becomes "".
  if (path.rfind("window:", 0) == 0) {
    std::string rest = path.substr(7);
    if (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
    return window_->FindWidget(rest);
  }
  return window_->FindWidget(path);
}

Ref<ISound> TGameScreen::GetSound(const std::string& name) {
  return owner_ ? owner_->GetSound(name) : nullptr;
}

void TGameScreen::AddDirtyRect(const TRect& rect) {
  if (IEngine* engine = GetEngine()) engine->Invalidate(rect);
}

void TGameScreen::OnWidgetRemoved(IWidget* widget) {
  // A widget leaving the tree takes the capture or the focus with it: the
  // screen must neither keep it alive nor send it input any more.
  if (capture_ && IsInside(capture_.get(), widget)) capture_.reset();
  if (focus_ && IsInside(focus_.get(), widget)) focus_.reset();
}

void TGSCollection::Create() {
  TTypedCreationPersistItemCollection::Create();
  SetStorageTag("gamescreens");
  itemTag_ = "gamescreen";
}

Ref<IGameScreenSlave> TGSCollection::Get(const Value& key) const {
  Ref<TAbstractObject> item = GetItem(key);
  // Null when the key is unknown or the item is not a screen.
  return Ref<IGameScreenSlave>(dynamic_cast<IGameScreenSlave*>(item.get()));
}

// A null screen is refused; otherwise the result is whatever the name-keyed add returns.
bool TGSCollection::Add(const Ref<IGameScreenSlave>& screen) {
  return screen &&
         items_.Add(screen->GetName(), Ref<TAbstractObject>(static_cast<TAbstractObject*>(screen.get())));
}

}  // namespace kalio
