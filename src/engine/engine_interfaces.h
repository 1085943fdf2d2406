// The engine as the game sees it (IEngine), as resources see it
// (IResourceOwner), as the start-up code drives it (IEngineControl), and the
// game as the engine drives it (IGame).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/region.h"
#include "framework/abstract_object.h"
#include "framework/value.h"
#include "platform/messages.h"
#include "platform/platform.h"

namespace kalio {

class ISurface;
class IEngine;
class IResource;
class IResourceCollection;
class ISound;
class IMusic;

using TPoint = platform::Point;
class IHierStorage;

// The display's pixel format record (engine/display_layout.h).
struct TPixelFormat;

class IGame : public virtual TAbstractObject {
 public:
  virtual void Init(IEngine* engine) = 0;
  virtual void Done() = 0;
  virtual void Update(uint32_t deltaMs) = 0;
  virtual void Paint(ISurface* surface, int shiftX, int shiftY) = 0;
  virtual bool MouseEvent(uint32_t message, TPoint point, uint64_t flags) = 0;
  virtual bool KeyEvent(uint32_t message, uint64_t wParam, int64_t lParam) = 0;
  virtual void FocusChanged(bool focused) = 0;
  virtual bool CloseQuery() = 0;
  virtual void SetUserParam(const std::string& name, const Value& value) = 0;
  virtual void PostUpdate() = 0;
  virtual std::string GetTopScreenName() = 0;
};

// Receives every message the engine passes on to default processing; may set
// the message's result.
using MessageHook = std::function<void(platform::Message&)>;

class IEngine : public virtual TAbstractObject {
 public:
  // Folders, native form with a trailing separator.
  virtual std::string GetApplicationPath() = 0;
  virtual std::string GetPreferencesPath() = 0;
  virtual void SavePreferencesFile(const std::string& text, const std::string& fileName) = 0;
  virtual void SaveApplicationFile(const std::string& text, const std::string& fileName) = 0;
  virtual void SetParam(const std::string& name, const Value& value) = 0;
  virtual Value GetParam(const std::string& name) = 0;
  virtual bool ApplyParams() = 0;
  virtual std::string LoadCryptFile(const std::string& path, const std::string& key) = 0;
  // Resource definitions: "content" children of node, tagged with group.
  // pumpFrames runs one frame between definitions so a loading screen moves.
  virtual void LoadResourceDefs(IHierStorage* node, const std::string& group, bool pumpFrames) = 0;
  virtual void LoadResources(const std::string& fileName, const std::string& group, bool pumpFrames) = 0;
  virtual void UnloadResources(const std::string& group) = 0;
  virtual void RemoveResources(const std::string& group) = 0;
  virtual Ref<IResource> GetResource(const std::string& name) = 0;
  virtual void RemoveResource(const std::string& name) = 0;
  virtual Ref<IResourceCollection> GetResources() = 0;
  virtual TPoint GetCursorPos() = 0;
  virtual void SetCursorPos(TPoint point) = 0;
  virtual void HideSystemCursor() = 0;
  virtual void ShowSystemCursor() = 0;
  // Sound and music, forwarded to the sound manager. Channels are audio
  // handles; 0 when nothing plays.
  virtual uint32_t PlayMusic(IMusic* music) = 0;
  virtual void StopMusic(IMusic* music) = 0;
  virtual void PauseCurrentMusic(int fadeMs) = 0;
  virtual void UnPauseCurrentMusic(int fadeMs) = 0;
  virtual uint32_t PlaySound(ISound* sound) = 0;
  virtual void StopSound(ISound* sound) = 0;
  virtual void SetScreenSoundsPaused(const std::string& screenName, bool paused) = 0;
  virtual void StopAllSounds() = 0;
  virtual void StopScreenSounds(const std::string& screenName) = 0;
  virtual bool IsSoundPlaying(uint32_t channel) = 0;
  virtual void ChangeMusicVolume(const Value& value) = 0;
  virtual bool IsSoundEnabled() = 0;
  virtual void SetSoundEnabled(bool enabled) = 0;
  virtual void Close() = 0;
  virtual bool OpenFile(const std::string& fileName) = 0;
  virtual bool OpenURL(const std::string& address) = 0;
  virtual Ref<ISurface> CreateSurface() = 0;
  virtual Ref<IGame> GetGame() = 0;
  virtual void Invalidate(const TRect& rect) = 0;
  virtual void ClearInvalid() = 0;
  virtual uint64_t GetWindowHandle() = 0;
  virtual void SetMessageHook(MessageHook hook) = 0;
  virtual void ClearMessageHook() = 0;
  virtual void UpdateGame(uint32_t deltaMs) = 0;
  // The system clipboard's text (UTF-8) for pasting; "" when it holds none.
  virtual std::string GetClipboardText() { return {}; }
};

class IResourceOwner : public virtual TAbstractObject {
 public:
  // Raw bytes of a data path through the resource reader; false when absent.
  virtual bool GetResourceStream(const std::string& path, std::string& bytes) = 0;
  // The display's pixel format; false (record untouched) before the display
  // is ready.
  virtual bool GetPixelFormat(TPixelFormat& format) = 0;
  // colour as 0x..RRGGBB in the display's pixel layout; 0 before the display
  // is ready.
  virtual uint32_t ColorToPixel(uint32_t colour) = 0;
  // Audio data, loaded from a data path. Every call answers 0 (and frees
  // nothing) when the engine has no audio.
  virtual uint32_t GetMusic(const std::string& path) = 0;
  virtual void FreeMusic(uint32_t handle) = 0;
  virtual uint32_t GetSound(const std::string& path, int maxPlaybacks, bool loop) = 0;
  // The whole file as a looping one-playback sample (out) and its channel.
  virtual uint32_t GetSoundChannel(const std::string& path, uint32_t& sample) = 0;
  virtual void FreeSound(uint32_t handle) = 0;
  virtual Ref<IResource> GetResource(const std::string& name) = 0;
};

class IEngineControl : public virtual TAbstractObject {
 public:
  virtual bool Init(const std::string& gameFileName) = 0;
  virtual void Run() = 0;
  virtual void Done() = 0;
};

}  // namespace kalio
