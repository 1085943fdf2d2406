/*
 * Implements the splash screens. The start-up splash waits for a second Show carrying
 * "LoadComplete", then waits for its button or closes, and on its one qualifying Hide asks the
 * owner for the main screen. The self-refresh screens keep their definition text and rebuild their
 * window from it in Show, before the base Show runs. The loading screens built on them call
 * PrepareItems on their first Update, then ProcessItem once per Update while the animation
 * advances by a computed step, and end in Finish.
 */
#include "shell/game_screen_splash.h"

#include <algorithm>

#include "engine/resource_interfaces.h"
#include "framework/class_registry.h"
#include "framework/keyed_collection.h"
#include "framework/storage_values.h"
#include "shell/game_cursors.h"

namespace kalio {

namespace {

// Splits on ';' and drops empty pieces: "a;;b" gives "a" and "b", while "" or ";" give nothing.
// The bound start <= size lets the piece after the last ';' be taken once pos reaches text.size().
std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t pos = text.find(';', start);
    if (pos == std::string::npos) pos = text.size();
    if (pos > start) out.push_back(text.substr(start, pos - start));
    start = pos + 1;
  }
  return out;
}

bool Contains(const std::vector<std::string>& list, const std::string& name) {
  return std::any_of(list.begin(), list.end(), [&](const std::string& s) { return KeysEqual(s, name); });
}

}  // namespace

// TGameScreenSplash

void TGameScreenSplash::DoLoad(IHierStorage* node) {
  TGameScreen::DoLoad(node);
  // An empty name, the default, means the splash has no wait widget.
  waitButtonName_ = ReadString(node, "wait_button_name", "");
}

void TGameScreenSplash::DoSave(IHierStorage* node) {
  TGameScreen::DoSave(node);
  WriteString(node, "wait_button_name", waitButtonName_, true);
}

Ref<IWidget> TGameScreenSplash::WaitWidget() {
  // An empty path would name the window itself.
  return waitButtonName_.empty() ? nullptr : FindWidget(waitButtonName_);
}

void TGameScreenSplash::Show(const IParamCollection* params) {
  TGameScreen::Show(params);
  // Only a show carrying "LoadComplete" moves the splash on; the first show, without it, just
  // displays the screen.
  if (!params || !params->Has("LoadComplete")) return;
  loadComplete_ = true;
  // With a wait widget the splash stays up until that button's click in OnEvent; without one it
  // closes at once.
  if (WaitWidget())
    OnLoadComplete();
  else
    CloseSelf(nullptr);
}

void TGameScreenSplash::Hide() {
  TGameScreen::Hide();
  // OnClosed runs at most once, and only for a hide after loading completed, so a hide before then
  // does not open the main screen.
  if (!loadComplete_ || closed_) return;
  closed_ = true;
  OnClosed();
}

void TGameScreenSplash::OnClosed() {
  if (owner_) owner_->ShowMainScreen();
}

void TGameScreenSplash::OnEvent(IWidget* sender, int code, const IParamCollection* params) {
  TGameScreen::OnEvent(sender, code, params);
  if (code == kEventButtonClick && sender && !waitButtonName_.empty() &&
      KeysEqual(sender->GetName(), waitButtonName_))
    CloseSelf(nullptr);
}

// TGameScreenSplashLogos

void TGameScreenSplashLogos::OnEvent(IWidget* sender, int code, const IParamCollection* params) {
  TGameScreen::OnEvent(sender, code, params);
  if (code == kEventSequenceEnd) CloseSelf(nullptr);
}

// TGameScreenSplashProgress

void TGameScreenSplashProgress::DoLoad(IHierStorage* node) {
  TGameScreenSplash::DoLoad(node);
  totalUpdates_ = ReadFloat(node, "total_updates", 200);
  // The second key, when present, overrides the first; DoSave writes back only "total_updates".
  totalUpdates_ = ReadFloat(node, "TotalUpdates", totalUpdates_);
}

void TGameScreenSplashProgress::DoSave(IHierStorage* node) {
  TGameScreenSplash::DoSave(node);
  WriteFloat(node, "total_updates", totalUpdates_, true);
}

void TGameScreenSplashProgress::Update(int dt) {
  TGameScreenSplash::Update(dt);
  if (loadComplete_) return;
  Ref<IWidget> loading = FindWidget("image_loading");
  if (!loading || !loading->IsVisible()) return;
  if (Ref<IWidget> progress = loading->FindWidget("progress"))
    progress->SetPropertyValue("position", Value(totalUpdates_ > 0 ? (updates_ + 1) / totalUpdates_ : 1.0));
  ++updates_;
  loading->Update(1);
}

void TGameScreenSplashProgress::OnLoadComplete() {
  if (Ref<IWidget> wait = WaitWidget()) {
    wait->Show(true);
    wait->Resume();
  }
  if (Ref<IWidget> loading = FindWidget("image_loading")) loading->Show(false);
  if (Ref<IWidget> loaded = FindWidget("image_loaded")) {
    loaded->Show(true);
    loaded->Resume();
  }
  if (owner_)
    if (TCursorCollection* cursors = owner_->GetCursors()) cursors->SetCurrent(cursors->GetDefaultName());
}

void TGameScreenSplashProgress::OnClosed() {
  // The main screen is asked for first, then the splash's two resource groups are unloaded.
  TGameScreenSplash::OnClosed();
  if (IEngine* engine = GetEngine()) {
    engine->UnloadResources("splash");
    engine->UnloadResources("splash2");
  }
}

// TGameScreenSplashSelfRefresh

void TGameScreenSplashSelfRefresh::DoLoad(IHierStorage* node) {
  definition_ = node->GetXml();
  refreshOnFirstShow_ = ReadBool(node, "refresh_on_first_show", false);
  // With refresh_on_first_show the window is not loaded here; the first Show loads it through
  // Rebuild from the kept definition_.
  if (refreshOnFirstShow_)
    TPropertyObject::DoLoad(node);
  else
    TGameScreen::DoLoad(node);
}

void TGameScreenSplashSelfRefresh::DoSave(IHierStorage* node) {
  TGameScreen::DoSave(node);
  WriteBool(node, "refresh_on_first_show", refreshOnFirstShow_, true);
}

void TGameScreenSplashSelfRefresh::Rebuild() {
  // The old tree goes away whole; capture and focus go with it.
  if (window_) window_->Detach();
  capture_.reset();
  focus_.reset();
  // A fresh window replaces the old one, and the music and window-node references are reset before
  // the definition is loaded into it.
  window_ = CreateWithParams<TAppearanceEffectWidget>();
  window_->SetName("window");
  musics_.reset();
  windownode_.reset();
  if (Ref<IHierStorage> node = CreateStorageFromUTF8(definition_)) TGameScreen::DoLoad(node.get());
  if (owner_) window_->SetOwner(this);
}

void TGameScreenSplashSelfRefresh::Show(const IParamCollection* params) {
  // The first show rebuilds only with refresh_on_first_show; every later show always rebuilds.
  const bool rebuild = refreshOnFirstShow_ || shownBefore_;
  shownBefore_ = true;
  if (rebuild) {
    Rebuild();
    LoadWindow();
    OnRebuilt(params);
  }
  TGameScreen::Show(params);
}

void TGameScreenSplashSelfRefreshFactory::OnRebuilt(const IParamCollection* params) {
  if (!window_) return;
  if (Ref<IWidget> content = window_->CreateFromFactory(kContentTemplate, params))
    window_->AddWidget(content);
}

// TGameScreenSplashLoad

void TGameScreenSplashLoad::DoLoad(IHierStorage* node) {
  TGameScreenSplashSelfRefresh::DoLoad(node);
  totalUpdates_ = ReadInt(node, "total_updates", 200);
  totalUpdates_ = ReadInt(node, "TotalUpdates", totalUpdates_);
  closeAfterLoad_ = ReadBool(node, "close_after_load", false);
}

void TGameScreenSplashLoad::DoSave(IHierStorage* node) {
  TGameScreenSplashSelfRefresh::DoSave(node);
  WriteInt(node, "total_updates", totalUpdates_, true);
  if (closeAfterLoad_) WriteBool(node, "close_after_load", true, true);
}

void TGameScreenSplashLoad::Show(const IParamCollection* params) {
  TGameScreenSplashSelfRefresh::Show(params);
  // The load state is reset after the base Show, so each show prepares and loads its items again
  // from the first Update.
  index_ = 0;
  count_ = 0;
  started_ = false;
  finished_ = false;
  waiting_ = false;
  progress_ = FindWidget("progress");
  imageLoaded_ = FindWidget("image_loaded");
}

void TGameScreenSplashLoad::Update(int dt) {
  if (finished_ || showpending_) {
    // The show effect runs on real time, and the whole load is to take
    // that much longer.
    if (!finished_) totalUpdates_ += dt;
    TGameScreenSplashSelfRefresh::Update(dt);
    return;
  }
  // On the first regular Update the items are prepared and step_ is set to total_updates / count,
  // rounded half to even: 200 over 3 items gives 67.
  if (!started_) {
    started_ = true;
    count_ = PrepareItems();
    step_ = count_ > 0 ? RoundHalfEven(static_cast<double>(totalUpdates_) / count_) : 0;
  }
  if (index_ >= count_) {
    Finish();
    TGameScreenSplashSelfRefresh::Update(dt);
    return;
  }
  ProcessItem(index_);
  ++index_;
  // The last item takes what is left, so the animation ends with the load.
  const int step = index_ == count_ ? totalUpdates_ - step_ * (count_ - 1) : step_;
  TGameScreenSplashSelfRefresh::Update(std::max(step, 0));
  if (index_ >= count_) Finish();
}

void TGameScreenSplashLoad::Finish() {
  // Only the first call acts. With close_after_load the screen closes; otherwise the progress
  // widget hides, image_loaded shows from its start and the screen waits for a click on it.
  if (finished_) return;
  finished_ = true;
  if (closeAfterLoad_) {
    CloseSelf(nullptr);
    return;
  }
  if (progress_) progress_->Show(false);
  if (imageLoaded_) {
    imageLoaded_->Show(true);
    imageLoaded_->Restart();
  }
  waiting_ = true;
}

bool TGameScreenSplashLoad::HandleMouse(uint32_t message, TPoint point, uint64_t flags) {
  // The click closes the screen only while waiting, for a left-button press that lands on
  // image_loaded once sinceshown_ has reached kInputGateMs; other mouse input goes to the base
  // screen.
  if (waiting_ && imageLoaded_ && message == kMsgLButtonDown && sinceshown_ >= kInputGateMs &&
      imageLoaded_->HitTest(imageLoaded_->ScreenToParent(point), false)) {
    waiting_ = false;
    CloseSelf(nullptr);
    return true;
  }
  return TGameScreenSplashSelfRefresh::HandleMouse(message, point, flags);
}

// TGameScreenSplashResourceLoad

int TGameScreenSplashResourceLoad::PrepareItems() {
  // Names in both lists are neither unloaded nor loaded. Names only in unload_list are unloaded
  // here, all at once; names only in load_list become the items, loaded one per frame. Without
  // show parameters both lists are empty.
  load_.clear();
  std::vector<std::string> load = SplitList(showparams_ ? showparams_->Get("load_list").AsString() : "");
  std::vector<std::string> unload = SplitList(showparams_ ? showparams_->Get("unload_list").AsString() : "");
  IEngine* engine = GetEngine();
  Ref<IResourceCollection> resources = engine ? engine->GetResources() : nullptr;
  for (const std::string& name : unload)
    if (!Contains(load, name) && resources)
      if (Ref<IResource> r = resources->Get(Value(name))) r->Unload();
  // What is in both lists stays loaded.
  for (const std::string& name : load)
    if (!Contains(unload, name)) load_.push_back(name);
  return static_cast<int>(load_.size());
}

void TGameScreenSplashResourceLoad::ProcessItem(int index) {
  IEngine* engine = GetEngine();
  Ref<IResourceCollection> resources = engine ? engine->GetResources() : nullptr;
  if (!resources || index < 0 || index >= static_cast<int>(load_.size())) return;
  if (Ref<IResource> r = resources->Get(Value(load_[static_cast<size_t>(index)]))) r->Load();
}

// TGameScreenSplashResourceDefsLoad

int TGameScreenSplashResourceDefsLoad::PrepareItems() {
  items_.clear();
  defs_ = showparams_ ? showparams_->Get("resource_defs").AsObjectOf<IHierStorage>() : nullptr;
  if (!defs_) return 0;
  const int count = defs_->GetChildCount("content");
  for (int i = 0; i < count; ++i)
    if (Ref<IHierStorage> child = defs_->GetChild("content", i)) items_.push_back(child);
  return static_cast<int>(items_.size());
}

void TGameScreenSplashResourceDefsLoad::ProcessItem(int index) {
  IEngine* engine = GetEngine();
  if (!engine || index < 0 || index >= static_cast<int>(items_.size())) return;
  // Each item is copied under a fresh "resources" root, so the engine gets one definition per
  // frame, passed with the show parameter "group".
  Ref<IHierStorageRoot> one = CreateRootStorage("resources");
  one->Root()->AppendCopy(items_[static_cast<size_t>(index)].get());
  engine->LoadResourceDefs(one->Root().get(), showparams_ ? showparams_->Get("group").AsString() : "", false);
}

}  // namespace kalio
