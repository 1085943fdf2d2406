// The sound manager as the engine drives it. The engine creates one at
// construction, starts it in Init, updates it every frame and tells it when
// the window gains or loses focus.
#pragma once

#include <cstdint>

#include "framework/abstract_object.h"
#include "framework/value.h"

namespace kalio {

class IEngine;

class ISoundManager : public virtual TAbstractObject {
 public:
  virtual void Init(IEngine* engine) = 0;
  virtual void Done() = 0;
  virtual void Update(uint32_t deltaMs) = 0;
  // Starts audio output; false when no audio device can be used.
  virtual bool InitBassLibrary() = 0;
  virtual void ReleaseLibrary() = 0;
  virtual bool IsAvailable() = 0;
  virtual bool IsEnabled() = 0;
  virtual void SetEnabled(bool enabled) = 0;
  virtual void ChangeMusicVolume(const Value& value) = 0;
  virtual void ChangeSoundVolume(const Value& value) = 0;
  virtual int GetMusicVolume() = 0;
  virtual int GetSoundVolume() = 0;
};

// A manager without audio output: it keeps the volumes and the enabled flag
// and plays nothing. Used where no audio device exists (headless runs).
Ref<ISoundManager> CreateSilentSoundManager();

}  // namespace kalio
