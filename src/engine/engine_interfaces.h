// The engine as the game sees it (IEngine), as resources see it
// (IResourceOwner), as the start-up code drives it (IEngineControl), and the
// game as the engine drives it (IGame).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "framework/abstract_object.h"
#include "framework/value.h"
#include "engine/region.h"
#include "platform/messages.h"
#include "platform/platform.h"

namespace kalio {

class ISurface;
class IEngine;


using TPoint = platform::Point;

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
  virtual TPoint GetCursorPos() = 0;
  virtual void SetCursorPos(TPoint point) = 0;
  virtual void HideSystemCursor() = 0;
  virtual void ShowSystemCursor() = 0;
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
};

class IResourceOwner : public virtual TAbstractObject {
 public:
  // Raw bytes of a data path through the resource reader; false when absent.
  virtual bool GetResourceStream(const std::string& path, std::string& bytes) = 0;
};

class IEngineControl : public virtual TAbstractObject {
 public:
  virtual bool Init(const std::string& gameFileName) = 0;
  virtual void Run() = 0;
  virtual void Done() = 0;
};

}  // namespace kalio
