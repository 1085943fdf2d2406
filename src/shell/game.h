// The game object: the root of everything the engine does not own. It loads
// from the game definition, runs the start-up sequence (logo screen, splash
// screen with loading, main screen), keeps the screens and the stack of
// shown screens, the player stores, the cursors, the resource files and the
// game parameters that mirror the engine's and the player's settings, routes
// input to the top screen, paints the stack and offers the debugging hot
// keys (display toggles and screenshots).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine_interfaces.h"
#include "engine/sounds.h"
#include "framework/params.h"
#include "shell/game_cursors.h"
#include "shell/game_screen.h"
#include "shell/high_scores.h"
#include "shell/level_records.h"
#include "shell/user_profile.h"

namespace kalio {

class TCustomSettingsCollection;
class TScriptPlayer;

// Element "resourcefile": a resource definition file loaded as one group,
// either during Init ("synch") or during the first update with the loading
// screen moving ("asynch").
class TResourceFile : public TPersistObject {
 public:
  enum LoadMode { Synch = 0, Asynch = 1 };
  void Create() override;
  const std::string& GetFileName() const { return fileName_; }
  void SetFileName(const std::string& fileName) { fileName_ = fileName; }
  LoadMode GetLoadMode() const { return loadMode_; }
  void SetLoadMode(LoadMode mode) { loadMode_ = mode; }

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;

 private:
  std::string fileName_;
  LoadMode loadMode_ = Asynch;
};

// Elements "resourcefiles"/"resourcefile", in definition order.
class TResourceFileCollection : public TStaticCreationPersistItemCollection {
 public:
  void Create() override;
  std::vector<Ref<TResourceFile>> Files() const;

 protected:
  void AddItem(const Ref<TAbstractObject>& item) override { AddItemByName(item); }
};

// The game parameters mirrored into the options store.
inline constexpr const char* kSavedUserOptions = ";FullScreenMode;MusicVolume;SoundVolume;ShowHints;";
bool IsSavedUserOption(const std::string& name);
// A value read back from the options store, checked before it reaches the
// engine: volumes become whole numbers within 0..100, switches must be
// exactly "yes" or "no". False when the value is not acceptable.
bool SanitizeSavedOption(const std::string& name, std::string& value);
// Only [A-Za-z0-9_-] of a screen name go into a screenshot's file name.
std::string ScreenshotBaseName(const std::string& name);

// Type name "Game", element "game".
class TGame : public TPersistParamsObject,
              public virtual IGame,
              public virtual IGameScreenOwner,
              public virtual IWidgetOwner {
 public:
  static constexpr const char* kBorderScreenName = "GS_Border";

  TGame();
  ~TGame() override;
  void Create() override;

  // IGame
  void Init(IEngine* engine) override;
  void Done() override;
  void Update(uint32_t deltaMs) override;
  void Paint(ISurface* surface, int x, int y) override;
  bool MouseEvent(uint32_t message, TPoint point, uint64_t flags) override;
  bool KeyEvent(uint32_t message, uint64_t key, int64_t flags) override;
  void FocusChanged(bool focused) override;
  bool CloseQuery() override;
  void SetUserParam(const std::string& name, const Value& value) override;
  void PostUpdate() override;
  std::string GetTopScreenName() override;

  // IGameScreenOwner (the parameter operations come from the base).
  void SetParam(const std::string& name, const Value& value) override;
  IEngine* GetEngine() override { return engine_; }
  bool ShowScreen(const std::string& name, const IParamCollection* params) override;
  bool HideScreen(TAbstractObject* screen, const IParamCollection* params) override;
  void ShowMainScreen() override;
  TGSCollection* GetScreens() override { return screens_.get(); }
  THighScores* GetHighScores() override { return highScores_.get(); }
  TUserProfileCollection* GetUserProfiles() override { return userProfiles_.get(); }
  TLevelRecords* GetLevelRecords() override { return levelRecords_.get(); }
  TCursorCollection* GetCursors() override { return cursors_.get(); }
  ISoundCollection* GetSounds() override { return sounds_.get(); }
  Ref<ISound> GetSound(const std::string& name) override;
  TPoint GetCursorPos() override;
  void SetCursorPos(TPoint point) override;

  // IWidgetOwner: the end of every owner chain.
  Ref<TAbstractObject> GetGameScreen() override { return nullptr; }
  Ref<TAbstractObject> GetWindow() override { return nullptr; }
  TPoint ScreenToLocal(TPoint point) override { return point; }
  Ref<IWidget> CreateFromFactory(const std::string&, const IParamCollection*) override { return nullptr; }
  Ref<IWidget> FindWidget(const std::string&) override { return nullptr; }
  std::string GetPath() override { return ""; }
  void AddDirtyRect(const TRect& rect) override;

  // State the tests and the screens look at.
  bool IsLoading() const { return loading_; }
  bool InLogoPhase() const { return logoPhase_; }
  // The shown screens, bottom first.
  std::vector<Ref<IGameScreenSlave>> ShownScreens() const;
  IGameScreenSlave* TopScreen() const;
  bool IsShown(const std::string& name) const;
  TResourceFileCollection* GetResourceFiles() const { return resourceFiles_.get(); }
  TCustomSettingsCollection* GetCustomSettings() const { return customSettings_.get(); }
  IGameScreenSlave* BorderScreen() const { return border_.get(); }
  const std::string& MainScreenName() const { return mainGs_; }
  const std::string& SplashScreenName() const { return splashGs_; }

  // Saves the surface as JPEG (quality 100); plain: application folder +
  // baseName + n + ".jpg", otherwise in its "screenshots" folder (created
  // when missing). n is the first free number; -1 when nothing was written.
  // A read-only application folder sends the pictures to the preferences
  // folder.
  int SaveScreenshot(ISurface* surface, bool plain, const std::string& baseName);
  // The "%"-texts of the top screen for screenshot n, and its entry in the
  // screenshots' "header.xml".
  void SaveTextMarks(int n);
  // The folder screenshots go to (native, trailing separator).
  std::string ScreenshotFolder(bool plain);

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;

 private:
  struct ShownScreen {
    Ref<IGameScreenSlave> screen;
    // What HideScreen gave for this screen: each screen being closed keeps
    // its own, so a second close in the same frame cannot overwrite it.
    Ref<IParamCollection> closeResult;
    bool closing = false;
  };

  void OnFirstUpdate();
  void UpdateUsersParams();
  void UpdateEngineParams();
  // Pushes a value to the engine when the engine knows the setting and it
  // differs; true when pushed.
  bool PushToEngine(const std::string& name, const Value& value);
  bool ToggleSetting(const std::string& name);
  // Alt+S (plain) and Alt+D: a screenshot at the next paint.
  void RequestScreenshot(bool plain);
  // From the top down, removes the screens that are no longer visible; the
  // screen below each is resumed and told. The stack is read anew after
  // every removal because the hooks may show or hide screens.
  void CleanStack();
  int IndexOfShown(const std::string& name) const;
  // The game's screen area (the "ScreenWidth" by "ScreenHeight" the
  // screens are laid out on).
  TRect GameArea() const;
  // What to repaint when the screen comes or goes: its box, or the whole
  // game area when it dims the screens below it.
  TRect PaintArea(IGameScreenSlave* screen) const;
  // Lays the colour over everything drawn so far in the game area (clipped
  // like every drawing to the surface's invalid region).
  void Dim(ISurface* surface, int x, int y, uint32_t colour);
  int IndexOfShown(const IGameScreenSlave* screen) const;
  void UpdateCursorButtons(uint32_t message, bool handled);
  // The scripted-input commands that need the screens; an error text, empty
  // on success.
  void RegisterScriptCommands();
  std::string ScriptClickWidget(const std::string& path);
  std::string ScriptExpectScreen(const std::string& name);

  std::string splashLogosGs_ = "GS_SplashLogos";
  std::string splashGs_ = "GS_Splash";
  std::string closeQueryGs_ = "GS_Quit";
  std::string mainGs_ = "GS_Main";
  bool loading_ = true;
  Ref<THighScores> highScores_;
  std::vector<ShownScreen> shown_;
  Ref<TGSCollection> screens_;
  Ref<TResourceFileCollection> resourceFiles_;
  // The engine owns the game: a plain back reference.
  IEngine* engine_ = nullptr;
  bool firstUpdatePending_ = true;
  bool logoPhase_ = false;
  Ref<TUserProfileCollection> userProfiles_;
  Ref<TLevelRecords> levelRecords_;
  Ref<TCursorCollection> cursors_;
  Ref<TCustomSettingsCollection> customSettings_;
  Ref<TSoundCollection> sounds_;
  Ref<IGameScreenSlave> border_;
  bool screenshotRequested_ = false;
  bool plainScreenshot_ = false;
  TScriptPlayer* scriptPlayer_ = nullptr;
  // Where the cursor was last reported painted, and whether its picture
  // changed in place (a button pressed or released).
  TRect cursorArea_{};
  bool cursorDirty_ = false;
  // The widget drawn as the cursor last frame.
  Ref<IWidget> cursorWidget_;
  // An opaque mask as large as the game area for laying a screen's dim
  // colour over the screens below it.
  Ref<ISurface> dimMask_;
};

}  // namespace kalio
