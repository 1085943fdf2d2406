// TEngine: the window and its messages, the main loop with its pacing, the
// screen surface, the settings and the game object. One per process.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/display_layout.h"
#include "engine/engine_interfaces.h"
#include "engine/resource_interfaces.h"
#include "engine/sound_manager.h"
#include "platform/platform.h"

namespace kalio {

namespace audio {
class IAudioBackend;
}

class TParamCollection;
class TScriptPlayer;

// What the engine needs from its surroundings; tests give their own.
class TEngine;

struct EngineDeps {
  platform::IPlatform* platform = nullptr;  // not owned; outlives the engine
  Ref<ISoundManager> soundManager;          // one on `audio` when absent
  // The audio output (not owned; outlives the engine). Null on a machine
  // without sound: the game then runs silent.
  audio::IAudioBackend* audio = nullptr;
  // Called once per Tick before the message queue is looked at (scripted
  // input posts its messages here).
  std::function<void(TEngine& engine, uint32_t now)> beforeTick;
  // The scripted input being played, if any (not owned; outlives the
  // engine): the game registers the commands that need its screens.
  TScriptPlayer* scriptPlayer = nullptr;
};

class TEngine : public virtual TAbstractObject, public IEngine, public IResourceOwner, public IEngineControl {
 public:
  explicit TEngine(EngineDeps deps);
  ~TEngine() override;

  // IEngineControl
  bool Init(const std::string& gameFileName) override;
  void Run() override;
  void Done() override;

  // IEngine
  std::string GetApplicationPath() override;
  std::string GetPreferencesPath() override;
  void SavePreferencesFile(const std::string& text, const std::string& fileName) override;
  void SaveApplicationFile(const std::string& text, const std::string& fileName) override;
  void SetParam(const std::string& name, const Value& value) override;
  Value GetParam(const std::string& name) override;
  bool ApplyParams() override;
  std::string LoadCryptFile(const std::string& path, const std::string& key) override;
  void LoadResourceDefs(IHierStorage* node, const std::string& group, bool pumpFrames) override;
  void LoadResources(const std::string& fileName, const std::string& group, bool pumpFrames) override;
  void UnloadResources(const std::string& group) override;
  void RemoveResources(const std::string& group) override;
  Ref<IResource> GetResource(const std::string& name) override;
  void RemoveResource(const std::string& name) override;
  Ref<IResourceCollection> GetResources() override;
  TPoint GetCursorPos() override;
  std::string GetClipboardText() override { return platform_->GetClipboardText(); }
  void SetCursorPos(TPoint point) override;
  void HideSystemCursor() override;
  void ShowSystemCursor() override;
  // Sound forwarding (engine_sound.cpp).
  uint32_t PlayMusic(IMusic* music) override;
  void StopMusic(IMusic* music) override;
  void PauseCurrentMusic(int fadeMs) override;
  void UnPauseCurrentMusic(int fadeMs) override;
  uint32_t PlaySound(ISound* sound) override;
  void StopSound(ISound* sound) override;
  void SetScreenSoundsPaused(const std::string& screenName, bool paused) override;
  void StopAllSounds() override;
  void StopScreenSounds(const std::string& screenName) override;
  bool IsSoundPlaying(uint32_t channel) override;
  void ChangeMusicVolume(const Value& value) override;
  bool IsSoundEnabled() override;
  void SetSoundEnabled(bool enabled) override;
  void Close() override;
  bool OpenFile(const std::string& fileName) override;
  bool OpenURL(const std::string& address) override;
  Ref<ISurface> CreateSurface() override;
  Ref<IGame> GetGame() override;
  void Invalidate(const TRect& rect) override;
  void ClearInvalid() override;
  uint64_t GetWindowHandle() override;
  void SetMessageHook(MessageHook hook) override;
  void ClearMessageHook() override;
  void UpdateGame(uint32_t deltaMs) override;

  // IResourceOwner
  bool GetResourceStream(const std::string& path, std::string& bytes) override;
  bool GetPixelFormat(TPixelFormat& format) override;
  uint32_t ColorToPixel(uint32_t colour) override;
  uint32_t GetMusic(const std::string& path) override;
  void FreeMusic(uint32_t handle) override;
  uint32_t GetSound(const std::string& path, int maxPlaybacks, bool loop) override;
  uint32_t GetSoundChannel(const std::string& path, uint32_t& sample) override;
  void FreeSound(uint32_t handle) override;

  // The audio library resources load their data through; not owned (the
  // sound manager owns it). Null: no audio, every handle 0.
  void SetAudioBackend(audio::IAudioBackend* backend) { audio_ = backend; }
  audio::IAudioBackend* AudioBackend() const { return audio_; }
  // One frame (sound update, game update, paint, present) without looking at
  // the message queue, for loading code that keeps a loading screen moving.
  // A frame already being pumped makes nested calls do nothing.
  void PumpFrame();
  // When on (this game's choice), loading pumps frames only for definitions
  // that load their data at once.
  void SetPumpOnlyImmediateResources(bool on) { pumpOnlyImmediate_ = on; }
  // The scripted input of this run; null without one.
  TScriptPlayer* ScriptPlayer() const { return scriptPlayer_; }

  // What Run does before its loop: the engine made active and the settings
  // applied. A caller that runs the loop pass by pass starts with it.
  void BeginRun();
  // One pass of the main loop.
  void Tick();
  // The window procedure.
  int64_t WindowProc(platform::Message& message);
  void SetActive(bool value);
  void SetFocused(bool value);
  void SetCursorOutside(bool outside);
  TPoint MapToSource(TPoint point, int dx, int dy) const;
  // The first client pixel that MapToSource(_, 0, 0) takes to the source
  // point: its exact inverse while the picture is enlarged.
  TPoint MapFromSource(TPoint point) const;
  // The client point at which a mouse message reaches the game at the game
  // point (the inverse of the mapping the window procedure applies).
  TPoint GameToClient(TPoint point) const;
  void SetDefaultParams();
  bool LoadGame(const std::string& gameFileName);

  // State the tests and the display look at.
  bool IsActive() const { return active_; }
  bool IsFocused() const { return focused_; }
  bool IsQuit() const { return quit_; }
  bool IsUpdateEnabled() const { return updateEnabled_; }
  bool IsReinitNeeded() const { return reinitNeeded_; }
  bool IsInvalid() const { return invalid_; }
  bool IsFullScreen() const { return fullScreen_; }
  bool IsWideScreen() const { return wideScreen_; }
  int CursorShowCount() const { return cursorShowCount_; }
  bool SystemCursorVisible() const { return systemCursorVisible_; }
  const std::string& FpsText() const { return fpsText_; }
  ISurface* ScreenSurface() const { return screen_.get(); }
  TParamCollection& Params() { return *params_; }
  ISoundManager* SoundManager() const { return sound_.get(); }
  uint32_t ScreenWidth() const { return screenWidth_; }
  uint32_t ScreenHeight() const { return screenHeight_; }
  const TRect& SourceRect() const { return sourceRect_; }
  // The "session" statistics line handed to the recorder at Done.
  std::string SessionStatisticsLine() const;
  void SetDesktopSize(uint32_t width, uint32_t height) {
    desktopWidth_ = width;
    desktopHeight_ = height;
  }

  // Display geometry; the display code sets these when it initialises.
  void SetDisplayGeometry(const TRect& source, const TRect& dest, int shiftX, int shiftY, bool wide);
  // The display as initialised (engine_display.cpp).
  bool IsDisplayReady() const { return displayReady_; }
  const TRect& DestRect() const { return destRect_; }
  int ShiftX() const { return shiftX_; }
  int ShiftY() const { return shiftY_; }
  int LogicalWidth() const { return logicalWidth_; }
  int LogicalHeight() const { return logicalHeight_; }
  float Aspect() const { return aspect_; }
  uint32_t DesktopWidth() const { return desktopWidth_; }
  uint32_t DesktopHeight() const { return desktopHeight_; }
  const std::vector<TRect>& ClearRects() const { return clearRects_; }
  const TPixelFormat& DisplayPixelFormat() const { return pixelFormat_; }
  // A 0x..RRGGBB colour in the display's pixel format; 0 while the display
  // is not ready.
  uint32_t DisplayColorToPixel(uint32_t rgb) const {
    return kalio::ColorToPixel(pixelFormat_, displayReady_, rgb);
  }

  // Helpers with no engine state, exposed for tests.
  static std::string FormatFpsText(int frames, int fpsTime, int idleTime);
  static std::string FormatStatisticsLine(uint32_t durationMs, int32_t totalFrameTimeMs, int32_t frames,
                                          uint32_t desktopWidth, uint32_t desktopHeight);

 private:
  bool CreateWnd();
  void DestroyWnd();
  bool ApplyCaption();
  // Gives the window the program's icon (kWindowIconFile), when the data has
  // one.
  void ApplyWindowIcon();
  void InitSound();
  void ApplyDisplayParams();
  int64_t DefaultProcessing(platform::Message& message);
  void SetSystemCursorVisible(bool visible);

  // Display (engine_display.cpp).
  bool InitDirectX();
  bool InitScreen();
  bool CheckSurfaces();
  void PresentScreenSurface();
  void FlipSurface();
  // Paint what was invalidated, present, count the frame, overlay, flip.
  void FinishFrame(uint32_t delta);
  void DoneDirectX();
  bool ComputeWideScreen();
  bool InitFullScreenMode();
  bool InitWindowedScreenMode();
  bool RestoreAllSurfaces(bool recreate);
  bool StorePixelFormatData();
  // The FPS and rectangle overlay, drawn on the presented copy before the
  // flip.
  void DrawOverlay();

  uint32_t Now();
  // Reads the definitions; exceptions reach the caller, which logs them.
  void LoadResourceDefsOrThrow(IHierStorage* node, const std::string& group, bool pumpFrames);

  platform::IPlatform* platform_;
  std::function<void(TEngine&, uint32_t)> beforeTick_;
  TScriptPlayer* scriptPlayer_ = nullptr;

  uint32_t screenWidth_ = 640;
  uint32_t screenHeight_ = 480;
  uint32_t screenDepth_ = 0;
  uint32_t desktopDepth_ = 32;
  bool fullScreen_ = false;
  bool reinitNeeded_ = true;
  Ref<IGame> game_;
  Ref<ISurface> screen_;
  bool windowCreated_ = false;
  MessageHook messageHook_;
  bool wideScreen_ = false;
  TRect sourceRect_;
  TRect destRect_;
  int shiftX_ = 0;
  int shiftY_ = 0;
  uint32_t desktopWidth_ = 0;
  uint32_t desktopHeight_ = 0;
  int32_t logicalWidth_ = 640;
  int32_t logicalHeight_ = 480;
  Ref<TParamCollection> params_;
  bool active_ = false;
  bool displayReady_ = false;
  bool updateEnabled_ = false;
  uint32_t startTick_ = 0;
  int32_t totalFrameTime_ = 0;
  int32_t frameCount_ = 0;
  int32_t fpsFrames_ = 0;
  int32_t fpsTime_ = 0;
  int32_t idleTime_ = 0;
  std::string fpsText_;
  // The invalid rectangles handed to the presenter (kept for its capacity).
  std::vector<platform::PresentRect> presentRects_;
  bool showFps_ = false;
  bool showRects_ = false;
  bool invalid_ = false;
  Ref<ISoundManager> sound_;
  bool quit_ = false;
  uint32_t lastTick_ = 0;
  bool focused_ = false;
  bool cursorOutside_ = false;
  bool systemCursorVisible_ = true;
  int32_t cursorShowCount_ = 1;
  bool initStarted_ = false;
  bool doneComplete_ = false;
  Ref<IResourceCollection> resources_;
  audio::IAudioBackend* audio_ = nullptr;
  bool pumping_ = false;
  bool pumpOnlyImmediate_ = true;
  // Display state (engine_display.cpp).
  float aspect_ = 0;
  std::vector<TRect> clearRects_;
  TPixelFormat pixelFormat_;
  // The software renderer stands in for the stretch without the
  // accelerated device ("dd" on the command line).
  bool accelerated_ = true;
  // The back buffer, locked from presenting the screen surface to the flip.
  PixelBuffer backBuffer_;
};

}  // namespace kalio
