// The splash family: the start-up splash that waits for loading (and a
// button), the logo splash, the splash with a progress bar, screens that
// rebuild themselves from their definition at every show, and the loading
// screens that load resources one per frame while their animation runs.
#pragma once

#include <string>
#include <vector>

#include "shell/game_screen.h"

namespace kalio {

// "GameScreenSplash": shown again with "LoadComplete" once the game has
// loaded; then it waits for a click on "wait_button_name" (or closes at once
// without that widget) and, when it closes, asks for the main screen.
class TGameScreenSplash : public TGameScreen {
 public:
  void Show(const IParamCollection* params) override;
  void Hide() override;
  void OnEvent(IWidget* sender, int code, const IParamCollection* params) override;
  bool IsLoadComplete() const { return loadComplete_; }

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;
  virtual void OnLoadComplete() {}
  virtual void OnClosed();
  Ref<IWidget> WaitWidget();

  std::string waitButtonName_;
  bool loadComplete_ = false;
  bool closed_ = false;
};

// "GameScreenSplashLogos": any widget event 10 (an animation sequence that
// ended) closes it.
class TGameScreenSplashLogos : public TGameScreen {
 public:
  void OnEvent(IWidget* sender, int code, const IParamCollection* params) override;
};

// "GameScreenSplashProgress": moves "image_loading/progress" by one
// "total_updates"th per frame until loading is complete.
class TGameScreenSplashProgress : public TGameScreenSplash {
 public:
  void Update(int dt) override;
  double TotalUpdates() const { return totalUpdates_; }

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;
  void OnLoadComplete() override;
  void OnClosed() override;

  double totalUpdates_ = 200;
  int updates_ = 0;
};

// "GameScreenSplashSelfRefresh": keeps its definition and rebuilds its
// window from it when shown (from the second show on, or from the first with
// "refresh_on_first_show"), so its widgets start fresh every time.
class TGameScreenSplashSelfRefresh : public TGameScreen {
 public:
  void Show(const IParamCollection* params) override;

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;
  void Rebuild();
  // After the rebuild, before the screen shows.
  virtual void OnRebuilt(const IParamCollection*) {}

  std::string definition_;
  bool refreshOnFirstShow_ = false;
  bool shownBefore_ = false;
};

// "GameScreenSplashSelfRefreshFactory": also adds a widget made from the
// window's template "refresh_content" with the show parameters.
class TGameScreenSplashSelfRefreshFactory : public TGameScreenSplashSelfRefresh {
 public:
  static constexpr const char* kContentTemplate = "refresh_content";

 protected:
  void OnRebuilt(const IParamCollection* params) override;
};

// The loading screens' frame: one item per frame, the animation advanced by
// a fixed step per item so that it ends when loading ends.
class TGameScreenSplashLoad : public TGameScreenSplashSelfRefresh {
 public:
  void Show(const IParamCollection* params) override;
  void Update(int dt) override;
  bool HandleMouse(uint32_t message, TPoint point, uint64_t flags) override;
  bool IsWaiting() const { return waiting_; }

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;
  // Prepares the items from the show parameters; their number.
  virtual int PrepareItems() = 0;
  virtual void ProcessItem(int index) = 0;
  void Finish();

  int totalUpdates_ = 200;
  bool closeAfterLoad_ = false;
  int index_ = 0;
  int count_ = 0;
  int step_ = 0;
  bool started_ = false;
  bool waiting_ = false;
  bool finished_ = false;
  Ref<IWidget> progress_;
  Ref<IWidget> imageLoaded_;
};

// "GameScreenSplashResourceLoad": "load_list" / "unload_list" are
// ";"-separated resource names.
class TGameScreenSplashResourceLoad : public TGameScreenSplashLoad {
 protected:
  int PrepareItems() override;
  void ProcessItem(int index) override;

 private:
  std::vector<std::string> load_;
};

// "GameScreenSplashResourceDefsLoad": "resource_defs" holds a storage node
// whose children are resource definitions, one loaded per frame.
class TGameScreenSplashResourceDefsLoad : public TGameScreenSplashLoad {
 protected:
  int PrepareItems() override;
  void ProcessItem(int index) override;

 private:
  Ref<IHierStorage> defs_;
  std::vector<Ref<IHierStorage>> items_;
};

}  // namespace kalio
