// TGame: construction and loading, the start-up sequence, shutdown, frames
// and the owner services. The screen stack, input, user options and
// screenshots are in game_stack.cpp, game_input.cpp, game_params.cpp and
// game_screenshots.cpp.
#include "shell/game.h"

#include <algorithm>

#include "engine/display_layout.h"
#include "engine/engine.h"
#include "engine/script_player.h"
#include "framework/global_overlays.h"
#include "framework/storage_values.h"
#include "platform/trace_log.h"
#include "shell/custom_settings.h"

namespace kalio {

// TResourceFile

void TResourceFile::Create() {
  TPersistObject::Create();
  SetStorageTag("resourcefile");
}

void TResourceFile::DoLoad(IHierStorage* node) {
  TPersistObject::DoLoad(node);
  fileName_ = ReadString(node, "filename", "");
  loadMode_ = static_cast<LoadMode>(ReadEnum(node, "loadmode", "/synch/asynch", Asynch));
}

void TResourceFile::DoSave(IHierStorage* node) {
  TPersistObject::DoSave(node);
  WriteString(node, "filename", fileName_, true);
  WriteEnum(node, "loadmode", "/synch/asynch", loadMode_);
}

void TResourceFileCollection::Create() {
  TStaticCreationPersistItemCollection::Create();
  SetStorageTag("resourcefiles");
  itemTag_ = "resourcefile";
  SetItemClass<TResourceFile>();
}

std::vector<Ref<TResourceFile>> TResourceFileCollection::Files() const {
  std::vector<Ref<TResourceFile>> files;
  for (int i = 0; i < Count(); ++i)
    if (auto* f = dynamic_cast<TResourceFile*>(GetItem(Value(i)).get())) files.emplace_back(f);
  return files;
}

// TGame: construction and loading

TGame::TGame() {
  // Must be known before the engine builds its display on the first frame.
  SetWideScreenAspectLimits(1.25f, 16.0f / 9.0f);
}

TGame::~TGame() {
  // A game that never ran Done must not leave its commands behind.
  if (scriptPlayer_) {
    scriptPlayer_->RemoveHandler("clickwidget");
    scriptPlayer_->RemoveHandler("expect-screen");
  }
}

void TGame::Create() {
  TPersistParamsObject::Create();
  SetStorageTag("game");
  highScores_ = MakeRef<THighScores>(kGameHighScoresDefinition);
  levelRecords_ = MakeRef<TLevelRecords>("");
  screens_ = CreateWithParams<TGSCollection>();
  resourceFiles_ = CreateWithParams<TResourceFileCollection>();
  userProfiles_ = MakeRef<TUserProfileCollection>();
  cursors_ = CreateWithParams<TCursorCollection>();
}

void TGame::DoLoad(IHierStorage* node) {
  TPersistParamsObject::DoLoad(node);
  splashLogosGs_ = ReadString(node, "splashlogosgs", "GS_SplashLogos");
  splashGs_ = ReadString(node, "splashgs", "GS_Splash");
  closeQueryGs_ = ReadString(node, "closequerygs", "GS_Quit");
  mainGs_ = ReadString(node, "maings", "GS_Main");
  if (node->GetChildCount("global_replaceable_object_params") > 0)
    LoadObjectChild(&GlobalOverlays(), node, "global_replaceable_object_params", 0);
  if (node->GetChildCount("custom_settings") > 0) {
    customSettings_ = CreateWithParams<TCustomSettingsCollection>();
    LoadObjectChild(customSettings_.get(), node, "custom_settings", 0);
  }
  if (node->GetChildCount("cursors") > 0) LoadObjectChild(cursors_.get(), node, "cursors", 0);
  if (node->GetChildCount("resourcefiles") > 0)
    LoadObjectChild(resourceFiles_.get(), node, "resourcefiles", 0);
  if (node->GetChildCount("sounds") > 0) {
    sounds_ = CreateWithParams<TSoundCollection>();
    LoadObjectChild(sounds_.get(), node, "sounds", 0);
  }
  if (node->GetChildCount("gamescreens") > 0) LoadObjectChild(screens_.get(), node, "gamescreens", 0);
}

void TGame::DoSave(IHierStorage* node) {
  TPersistParamsObject::DoSave(node);
  // An empty name is left out. (Writing "only when it differs" would test a
  // fresh node, where every name reads back as itself, and write nothing.)
  auto writeName = [node](const char* name, const std::string& value) {
    if (!value.empty()) WriteString(node, name, value, true);
  };
  writeName("splashlogosgs", splashLogosGs_);
  writeName("splashgs", splashGs_);
  writeName("closequerygs", closeQueryGs_);
  writeName("maings", mainGs_);
  SaveObjectChild(&GlobalOverlays(), node, "global_replaceable_object_params");
  if (customSettings_) SaveObjectChild(customSettings_.get(), node, "custom_settings");
  SaveObjectChild(cursors_.get(), node, "cursors");
  SaveObjectChild(resourceFiles_.get(), node, "resourcefiles");
  if (sounds_) SaveObjectChild(sounds_.get(), node, "sounds");
  SaveObjectChild(screens_.get(), node, "gamescreens");
}

// Start-up

void TGame::Init(IEngine* engine) {
  engine_ = engine;
  WriteLog("TGame.Init: LoadHighScores");
  highScores_->LoadHighScores(engine_, false);
  WriteLog("TGame.Init: LoadLevelRecords");
  levelRecords_->LoadLevelRecords(engine_);
  WriteLog("TGame.Init: LoadUserProfiles");
  userProfiles_->LoadUserProfiles(engine_);
  WriteLog("TGame.Init: LoadCursors");
  for (int i = 0; i < cursors_->Count(); ++i)
    if (Ref<ICursor> cursor = cursors_->Get(Value(i)))
      if (Ref<IWidget> w = cursor->GetWidget()) w->SetOwner(this);
  cursors_->SetCurrent(cursors_->GetDefaultName());
  if (engine_) engine_->HideSystemCursor();
  WriteLog("TGame.Init: UpdateUsersParams and UpdateEngineParams");
  UpdateUsersParams();
  UpdateEngineParams();
  WriteLog("TGame.Init: Load Splash Resources");
  for (const Ref<TResourceFile>& file : resourceFiles_->Files())
    if (file->GetLoadMode() == TResourceFile::Synch && engine_)
      engine_->LoadResources(file->GetFileName(), file->GetName(), false);
  WriteLog("TGame.Init: Init GameScreens");
  for (int i = 0; i < screens_->Count(); ++i)
    if (Ref<IGameScreenSlave> screen = screens_->Get(Value(i))) screen->SetOwner(this);
  logoPhase_ = ShowScreen(splashLogosGs_, nullptr);
  if (Ref<IGameScreenSlave> border = screens_->Get(Value(kBorderScreenName))) {
    border_ = border;
    border_->Show(nullptr);
  }
  if (customSettings_) {
    WriteLog("TGame.Init: LoadAndApplyCustomSettings");
    customSettings_->LoadAndApply(engine_, this);
  }
  RegisterScriptCommands();
}

void TGame::OnFirstUpdate() {
  WriteLog("TGame.OnFirstUpdate: Start");
  if (!engine_) return;
  if (!splashGs_.empty()) ShowScreen(splashGs_, nullptr);
  for (const Ref<TResourceFile>& file : resourceFiles_->Files())
    if (file->GetLoadMode() == TResourceFile::Asynch)
      engine_->LoadResources(file->GetFileName(), file->GetName(), true);
  WriteLog("TGame.Init: GameScreens: LoadWindowStorage: Start");
  for (int i = 0; i < screens_->Count(); ++i)
    if (Ref<IGameScreenSlave> screen = screens_->Get(Value(i))) screen->LoadWindow();
  WriteLog("TGame.Init: GameScreens: LoadWindowStorage: End");
  int splash = splashGs_.empty() ? -1 : IndexOfShown(splashGs_);
  if (splash >= 0) {
    Ref<IGameScreenSlave> screen = shown_[static_cast<size_t>(splash)].screen;
    HideScreen(dynamic_cast<TAbstractObject*>(screen.get()), nullptr);
    Ref<TParamCollection> params = NewParamCollection();
    params->Set("LoadComplete", Value(true));
    ShowScreen(splashGs_, params.get());
  } else {
    ShowMainScreen();
  }
  loading_ = false;
  WriteLog("TGame.OnFirstUpdate: End");
}

void TGame::ShowMainScreen() {
  if (!splashGs_.empty()) {
    int splash = IndexOfShown(splashGs_);
    if (splash >= 0) {
      Ref<IGameScreenSlave> screen = shown_[static_cast<size_t>(splash)].screen;
      HideScreen(dynamic_cast<TAbstractObject*>(screen.get()), nullptr);
    }
  }
  if (!mainGs_.empty()) ShowScreen(mainGs_, nullptr);
}

// Shutdown

void TGame::Done() {
  if (scriptPlayer_) {
    scriptPlayer_->RemoveHandler("clickwidget");
    scriptPlayer_->RemoveHandler("expect-screen");
    scriptPlayer_ = nullptr;
  }
  for (ShownScreen& s : shown_) s.closeResult.reset();
  customSettings_.reset();
  for (int i = 0; i < cursors_->Count(); ++i)
    if (Ref<ICursor> cursor = cursors_->Get(Value(i)))
      if (Ref<IWidget> w = cursor->GetWidget()) w->Detach();
  shown_.clear();
  for (int i = 0; i < screens_->Count(); ++i)
    if (Ref<IGameScreenSlave> screen = screens_->Get(Value(i))) screen->ReleaseWidgets();
  // Without Init nothing was loaded and there is no engine to save through.
  if (userProfiles_ && engine_) userProfiles_->SaveUserProfiles(engine_);
  userProfiles_ = MakeRef<TUserProfileCollection>();
  levelRecords_.reset();
  highScores_.reset();
  if (engine_)
    for (const Ref<TResourceFile>& file : resourceFiles_->Files()) engine_->RemoveResources(file->GetName());
  border_.reset();
  cursorWidget_.reset();
  engine_ = nullptr;
}

// Frames

void TGame::Update(uint32_t deltaMs) {
  const int dt = static_cast<int>(std::min<uint32_t>(deltaMs, 1u << 30));
  if (!shown_.empty()) {
    Ref<IGameScreenSlave> top = shown_.back().screen;
    top->Update(dt);
  }
  CleanStack();
  if (logoPhase_) {
    logoPhase_ = IsShown(splashLogosGs_);
    if (logoPhase_) return;
  }
  if (firstUpdatePending_) {
    firstUpdatePending_ = false;
    OnFirstUpdate();
  }
  if (Ref<ICursor> cursor = cursors_->GetCurrent())
    if (Ref<IWidget> w = cursor->GetWidget()) {
      TPoint p = GetCursorPos();
      w->SetAnchorLeft(p.x - cursor->GetHotspot().x);
      w->SetAnchorTop(p.y - cursor->GetHotspot().y);
      w->UpdateScaled(dt);
    }
  if (border_) border_->Update(dt);
}

void TGame::PostUpdate() {
  for (const Ref<IGameScreenSlave>& screen : ShownScreens()) screen->AddDirtyRects();
  if (border_) border_->AddDirtyRects();
  TRect area{};
  Ref<IWidget> shown;
  bool changed = false;
  if (Ref<ICursor> cursor = cursors_->GetCurrent())
    if (Ref<IWidget> w = cursor->GetWidget()) {
      // Read before AddDirtyRects clears it: an invisible widget reports
      // nothing for its own change, a group only marks itself dirty.
      changed = w->IsChanged();
      w->AddDirtyRects(false, false);
      changed = changed || w->IsDirty();
      area = w->GetRect();
      shown = w;
    }
  // A cursor's widget is kept invisible (the game draws it, no tree does),
  // so it reports no areas of its own: the game repaints where the cursor
  // was and where it is whenever it moves, changes its picture (a button,
  // an animation step) or another cursor takes over. Otherwise its last
  // picture stays on the screen.
  if (cursorDirty_ || changed || shown != cursorWidget_ || !(area == cursorArea_)) {
    AddDirtyRect(cursorArea_);
    AddDirtyRect(area);
  }
  cursorArea_ = area;
  cursorWidget_ = shown;
  cursorDirty_ = false;
}

TRect TGame::GameArea() const {
  if (!engine_) return TRect{};
  return TRect{0, 0, static_cast<int>(engine_->GetParam("ScreenWidth").AsInt(0)),
               static_cast<int>(engine_->GetParam("ScreenHeight").AsInt(0))};
}

TRect TGame::PaintArea(IGameScreenSlave* screen) const {
  const TRect box = screen->GetRect();
  return (screen->GetDimColour() >> 24) != 0 ? BoundingBox(box, GameArea()) : box;
}

void TGame::Dim(ISurface* surface, int x, int y, uint32_t colour) {
  const TRect area = GameArea();
  if (area.IsEmpty() || (colour >> 24) == 0) return;
  if (!dimMask_ || dimMask_->GetWidth() != area.Width() || dimMask_->GetHeight() != area.Height()) {
    // Without alpha the mask is opaque everywhere; its pixels are not read.
    dimMask_ = Ref<ISurface>(MakeRef<TSurface>().get());
    if (!dimMask_->SetSize(area.Width(), area.Height())) {
      dimMask_.reset();
      return;
    }
  }
  surface->FillColor(colour, dimMask_.get(), BlendMode::Normal, 255,
                     TRect{x, y, x + area.Width(), y + area.Height()},
                     TRect{0, 0, area.Width(), area.Height()});
}

void TGame::Paint(ISurface* surface, int x, int y) {
  std::vector<Ref<IGameScreenSlave>> screens = ShownScreens();
  std::vector<TRect> rects;
  for (const Ref<IGameScreenSlave>& s : screens) rects.push_back(s->GetRect());
  for (size_t i = 0; i < screens.size(); ++i) {
    // A dialog's dim is laid over the screens below it as they are painted
    // now, in every area being repainted, so it never builds up over an old
    // picture and the screens below stay what they are. A screen whose box
    // hides one below is opaque there, dim or not.
    if (i > 0) Dim(surface, x, y, screens[i]->GetDimColour());
    bool covered = false;
    for (size_t j = i + 1; j < screens.size() && !covered; ++j)
      covered = rects[j].left <= rects[i].left && rects[j].top <= rects[i].top &&
                rects[j].right >= rects[i].right && rects[j].bottom >= rects[i].bottom;
    if (!covered) screens[i]->Draw(surface, x, y);
  }
  if (border_) border_->Draw(surface, x, y);
  if (Ref<ICursor> cursor = cursors_->GetCurrent())
    if (Ref<IWidget> w = cursor->GetWidget())
      w->Draw(surface, RoundHalfEven(w->GetAnchorLeft()) + x, RoundHalfEven(w->GetAnchorTop()) + y);
  if (screenshotRequested_) {
    screenshotRequested_ = false;
    if (plainScreenshot_) {
      SaveScreenshot(surface, true, "screenshot");
    } else if (!shown_.empty()) {
      int n = SaveScreenshot(surface, false, GetTopScreenName());
      if (n >= 0) SaveTextMarks(n);
    }
  }
}

// Owner services

Ref<ISound> TGame::GetSound(const std::string& name) {
  return sounds_ ? sounds_->GetSound(Value(name)) : nullptr;
}

TPoint TGame::GetCursorPos() { return engine_ ? engine_->GetCursorPos() : TPoint{}; }

void TGame::SetCursorPos(TPoint point) {
  if (engine_) engine_->SetCursorPos(point);
}

void TGame::AddDirtyRect(const TRect& rect) {
  if (engine_) engine_->Invalidate(rect);
}

}  // namespace kalio
