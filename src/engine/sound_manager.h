// The sound manager as the engine drives it. The engine creates one at
// construction, starts it in Init, updates it every frame and tells it when
// the window gains or loses focus. All sound effects and music go through it:
// music on a stack of cross-faded pieces, sounds as short-lived sound objects.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/sounds.h"
#include "framework/abstract_object.h"
#include "framework/value.h"
#include "platform/audio/audio_backend.h"

namespace kalio {

class IEngine;
class IResourceCollection;

// Music cross-fade: the old piece out, the new one in, the uncovered one back.
inline constexpr uint32_t kMusicCrossFadeMs = 2000;
// PauseCurrentMusic(-1) and UnPauseCurrentMusic(-1).
inline constexpr uint32_t kMusicFadeDownMs = 350;
inline constexpr uint32_t kMusicFadeUpMs = 500;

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
  virtual audio::Handle PlayMusic(IMusic* music) = 0;
  virtual void StopMusic(IMusic* music) = 0;
  virtual void PauseCurrentMusic(int fadeMs) = 0;
  virtual void UnPauseCurrentMusic(int fadeMs) = 0;
  virtual audio::Handle PlaySound(ISound* sound) = 0;
  virtual void StopSound(ISound* sound) = 0;
  virtual void StopAllSounds() = 0;
  virtual void StopScreenSounds(const std::string& screenName) = 0;
  virtual void PauseScreenSounds(const std::string& screenName) = 0;
  virtual void ResumeScreenSounds(const std::string& screenName) = 0;
  virtual bool IsSoundPlaying(audio::Handle channel) = 0;
  virtual int GetMusicVolume() = 0;
  virtual int GetSoundVolume() = 0;
  // The audio output while available (resources load their data through
  // it); null otherwise.
  virtual audio::IAudioBackend* GetAudio() = 0;
};

class TSoundManager : public virtual TAbstractObject, public ISoundManager, public ISoundObjectOwner {
 public:
  // backend: not owned, outlives the manager; null on a machine without
  // sound (the manager then stays unavailable).
  explicit TSoundManager(audio::IAudioBackend* backend);
  ~TSoundManager() override;

  void Init(IEngine* engine) override;
  void Done() override;
  void Update(uint32_t deltaMs) override;
  bool InitBassLibrary() override;
  void ReleaseLibrary() override;
  bool IsAvailable() override { return available_; }
  bool IsEnabled() override { return enabled_; }
  void SetEnabled(bool enabled) override;
  void ChangeMusicVolume(const Value& value) override;
  void ChangeSoundVolume(const Value& value) override;
  audio::Handle PlayMusic(IMusic* music) override;
  void StopMusic(IMusic* music) override;
  void PauseCurrentMusic(int fadeMs) override;
  void UnPauseCurrentMusic(int fadeMs) override;
  audio::Handle PlaySound(ISound* sound) override;
  void StopSound(ISound* sound) override;
  void StopAllSounds() override;
  void StopScreenSounds(const std::string& screenName) override;
  void PauseScreenSounds(const std::string& screenName) override;
  void ResumeScreenSounds(const std::string& screenName) override;
  bool IsSoundPlaying(audio::Handle channel) override;
  int GetMusicVolume() override { return musicVolume_; }
  int GetSoundVolume() override { return soundVolume_; }
  Ref<IResourceCollection> GetResources() override;
  void MuteMusicFor(audio::Handle channel) override;
  audio::IAudioBackend* GetAudio() override { return available_ ? backend_ : nullptr; }

  // Tests and diagnostics.
  const std::vector<audio::Handle>& MusicStack() const { return musicStack_; }
  const std::vector<audio::Handle>& MutingChannels() const { return mutingChannels_; }
  ISoundObjectCollection& SoundObjects() { return *soundObjects_; }
  // Resources other than the engine's (tests without an engine).
  void SetResources(const Ref<IResourceCollection>& resources);

 private:
  void CheckMutingChannels();
  audio::Handle StackChannel(audio::Handle entry);
  void LogBass(const std::string& text);

  audio::IAudioBackend* backend_;
  IEngine* engine_ = nullptr;
  Ref<IResourceCollection> resources_;
  std::vector<audio::Handle> musicStack_;
  std::vector<audio::Handle> mutingChannels_;
  bool available_ = false;
  bool enabled_ = true;
  Ref<TSoundObjectCollection> soundObjects_;
  int musicVolume_ = 0;
  int soundVolume_ = 0;
};

Ref<ISoundManager> CreateSoundManager(audio::IAudioBackend* backend);

}  // namespace kalio
