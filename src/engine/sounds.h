// Sound and music definitions as game data names them, their collections,
// and the short-lived sound object that plays one sound definition: it waits
// for its start delay, plays, waits for a cycle delay and plays again.
#pragma once

#include <cstdint>
#include <string>

#include "framework/persist_object.h"
#include "platform/audio/audio_backend.h"

namespace kalio {

class IResourceCollection;

// Fading times of -1 mean these defaults.
inline constexpr int kDefaultPlayFadingMs = 350;
inline constexpr int kDefaultStopFadingMs = 350;

// A sound definition's settings; delays and fading times are in milliseconds, as TSoundObject uses
// them.
class ISound : public virtual IPropertyObject {
 public:
  virtual std::string GetResourceName() const = 0;
  virtual void SetResourceName(const std::string& name) = 0;
  // Below 1 means the resource's master volume at play time; otherwise the value is a percentage
  // of it.
  virtual int GetVolume() const = 0;
  virtual void SetVolume(int volume) = 0;
  virtual int GetPan() const = 0;
  virtual void SetPan(int pan) = 0;
  virtual bool GetMuteMusic() const = 0;
  virtual void SetMuteMusic(bool mute) = 0;
  virtual bool GetLoop() const = 0;
  virtual void SetLoop(bool loop) = 0;
  // Each delay pair is drawn from with TSoundObject::DrawDelay, so a maximum at or below the
  // minimum gives the minimum.
  virtual int GetStartDelayMin() const = 0;
  virtual void SetStartDelayMin(int ms) = 0;
  virtual int GetStartDelayMax() const = 0;
  virtual void SetStartDelayMax(int ms) = 0;
  virtual int GetCycleDelayMin() const = 0;
  virtual void SetCycleDelayMin(int ms) = 0;
  virtual int GetCycleDelayMax() const = 0;
  virtual void SetCycleDelayMax(int ms) = 0;
  // Whether StopByScreen, PauseByScreen and ResumeByScreen reach sound objects started from this
  // sound.
  virtual bool GetStoppableByGroup() const = 0;
  virtual void SetStoppableByGroup(bool stoppable) = 0;
  // 0 plays at full level at once; -1 means kDefaultPlayFadingMs.
  virtual int GetPlayFading() const = 0;
  virtual void SetPlayFading(int ms) = 0;
  virtual int GetStopFading() const = 0;
  virtual void SetStopFading(int ms) = 0;
};

// Type name "Sound", element "sound".
class TSound : public TPropertyObject, public virtual ISound {
 public:
  void Create() override;

  std::string GetResourceName() const override { return resourceName_; }
  void SetResourceName(const std::string& name) override { resourceName_ = name; }
  int GetVolume() const override { return volume_; }
  void SetVolume(int volume) override { volume_ = volume; }
  int GetPan() const override { return pan_; }
  void SetPan(int pan) override { pan_ = pan; }
  bool GetMuteMusic() const override { return muteMusic_; }
  void SetMuteMusic(bool mute) override { muteMusic_ = mute; }
  bool GetLoop() const override { return loop_; }
  void SetLoop(bool loop) override { loop_ = loop; }
  int GetStartDelayMin() const override { return startMin_; }
  void SetStartDelayMin(int ms) override { startMin_ = ms; }
  int GetStartDelayMax() const override { return startMax_; }
  void SetStartDelayMax(int ms) override { startMax_ = ms; }
  int GetCycleDelayMin() const override { return cycleMin_; }
  void SetCycleDelayMin(int ms) override { cycleMin_ = ms; }
  int GetCycleDelayMax() const override { return cycleMax_; }
  void SetCycleDelayMax(int ms) override { cycleMax_ = ms; }
  bool GetStoppableByGroup() const override { return stoppableByGroup_; }
  void SetStoppableByGroup(bool stoppable) override { stoppableByGroup_ = stoppable; }
  int GetPlayFading() const override { return playFading_; }
  void SetPlayFading(int ms) override { playFading_ = ms; }
  int GetStopFading() const override { return stopFading_; }
  void SetStopFading(int ms) override { stopFading_ = ms; }

  void SetPropertyValue(const std::string& name, const Value& value) override;
  Value GetPropertyValue(const std::string& name) override;

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;

 private:
  std::string resourceName_;
  // -1 here and -101 for pan are the load defaults that DoSave leaves out.
  int volume_ = -1;
  int pan_ = -101;
  bool muteMusic_ = false;
  bool loop_ = false;
  int startMin_ = 0;
  int startMax_ = 0;
  int cycleMin_ = 0;
  int cycleMax_ = 0;
  int playFading_ = 0;
  int stopFading_ = 0;
  // Loaded as the loop value when its key is absent.
  bool stoppableByGroup_ = false;
};

class IMusic : public virtual IPropertyObject {
 public:
  virtual std::string GetResourceName() const = 0;
  virtual void SetResourceName(const std::string& name) = 0;
};

// Type name "Music", element "music".
class TMusic : public TPropertyObject, public virtual IMusic {
 public:
  void Create() override;
  std::string GetResourceName() const override { return resourceName_; }
  void SetResourceName(const std::string& name) override { resourceName_ = name; }
  void SetPropertyValue(const std::string& name, const Value& value) override;
  Value GetPropertyValue(const std::string& name) override;

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;

 private:
  std::string resourceName_;
};

class ISoundCollection : public virtual ICollection {
 public:
  // By index or name; nothing when absent.
  virtual Ref<ISound> GetSound(const Value& key) const = 0;
  // Under its own name; false when the name is taken.
  virtual bool AddSound(const Ref<ISound>& sound) = 0;
};

// Element "sounds", items "sound".
class TSoundCollection : public TStaticCreationPersistItemCollection, public virtual ISoundCollection {
 public:
  void Create() override;
  Ref<ISound> GetSound(const Value& key) const override;
  bool AddSound(const Ref<ISound>& sound) override;

 protected:
  // Items created by loading are added through AddItemByName.
  void AddItem(const Ref<TAbstractObject>& item) override { AddItemByName(item); }
};

class IMusicCollection : public virtual ICollection {
 public:
  // Like GetSound and AddSound, GetMusic gives null for an absent key or a non-IMusic item, and
  // AddMusic gives false for a null music.
  virtual Ref<IMusic> GetMusic(const Value& key) const = 0;
  virtual bool AddMusic(const Ref<IMusic>& music) = 0;
};

// Element "musics", items "music".
class TMusicCollection : public TStaticCreationPersistItemCollection, public virtual IMusicCollection {
 public:
  void Create() override;
  Ref<IMusic> GetMusic(const Value& key) const override;
  bool AddMusic(const Ref<IMusic>& music) override;

 protected:
  void AddItem(const Ref<TAbstractObject>& item) override { AddItemByName(item); }
};

// What a sound object needs of the sound manager.
class ISoundObjectOwner {
 public:
  // Checked by Start before taking a channel and by Stop before stopping it.
  virtual bool IsAvailable() = 0;
  virtual int GetMusicVolume() = 0;
  // A percentage applied on top of each object's own volume by SetVolume and by the play fade.
  virtual int GetSoundVolume() = 0;
  virtual Ref<IResourceCollection> GetResources() = 0;
  // Called at every playback start, cycle repeats included, of a sound whose definition mutes
  // music.
  virtual void MuteMusicFor(audio::Handle channel) = 0;
  // The audio output the manager started; null while unavailable.
  virtual audio::IAudioBackend* GetAudio() = 0;

 protected:
  // Protected and non-virtual, so nothing can delete an owner through this interface; sound
  // objects hold only a raw pointer to it.
  ~ISoundObjectOwner() = default;
};

class ISoundObject : public virtual TAbstractObject {
 public:
  // kWaitingStart and kWaitingCycle move to kPlaying once their delay passes. kPlaying moves to
  // kWaitingCycle for loops, or ends in finished otherwise, when the channel stops. Pause and Stop
  // give kHalted, and Resume gives kPlaying.
  enum State : uint8_t { kWaitingStart = 0, kPlaying = 1, kWaitingCycle = 2, kHalted = 3 };

  // The pointer is not owned. Start with no owner returns 0.
  virtual void SetOwner(ISoundObjectOwner* owner) = 0;
  virtual void ReleaseOwner() = 0;
  virtual void Update(int deltaMs) = 0;
  // False for paused objects and for library-looped ones after their first playback; the
  // collection skips such objects.
  virtual bool IsUpdating() const = 0;
  // Returns the channel handle, or 0 when the sound could not be started.
  virtual audio::Handle Start(ISound* sound) = 0;
  virtual void Stop() = 0;
  virtual bool IsFinished() const = 0;
  // true also sets updating, so the collection removes the object.
  virtual void SetFinished(bool finished) = 0;
  virtual std::string GetResourceName() const = 0;
  virtual audio::Handle GetChannel() const = 0;
  // Cleared by Start.
  virtual std::string GetScreenName() const = 0;
  virtual void SetScreenName(const std::string& name) = 0;
  virtual bool IsStoppableByGroup() const = 0;
  virtual void SetVolume(int soundVolume) = 0;
  virtual void Pause() = 0;
  virtual void Resume(bool restart) = 0;
  // Diagnostics for tests.
  virtual State GetState() const = 0;
  virtual int GetObjectVolume() const = 0;
};

// Copies a definition's settings at Start and keeps its own timers, so its playback does not
// depend on the definition afterwards.
class TSoundObject : public virtual TAbstractObject, public ISoundObject {
 public:
  void SetOwner(ISoundObjectOwner* owner) override { owner_ = owner; }
  void ReleaseOwner() override { owner_ = nullptr; }
  void Update(int deltaMs) override;
  bool IsUpdating() const override { return updating_; }
  audio::Handle Start(ISound* sound) override;
  void Stop() override;
  bool IsFinished() const override { return finished_; }
  void SetFinished(bool finished) override;
  std::string GetResourceName() const override { return resourceName_; }
  audio::Handle GetChannel() const override { return channel_; }
  std::string GetScreenName() const override { return screenName_; }
  void SetScreenName(const std::string& name) override { screenName_ = name; }
  bool IsStoppableByGroup() const override { return stoppableByGroup_; }
  void SetVolume(int soundVolume) override;
  void Pause() override;
  void Resume(bool restart) override;
  State GetState() const override { return state_; }
  int GetObjectVolume() const override { return volume_; }

  // min + a whole number in [0, max - min); a maximum at or below the
  // minimum adds nothing (a faulty definition must not draw from a negative
  // range).
  static int DrawDelay(int minMs, int maxMs);

 private:
  void StartPlaySound();
  audio::IAudioBackend* Audio() const { return owner_ ? owner_->GetAudio() : nullptr; }

  ISoundObjectOwner* owner_ = nullptr;
  // 0 means no channel: before Start, after a failed Start and after Stop.
  audio::Handle channel_ = 0;
  std::string resourceName_;
  State state_ = kWaitingStart;
  // Milliseconds since the last state change, summed from Update's deltaMs.
  int elapsed_ = 0;
  bool finished_ = false;
  bool loop_ = false;
  bool muteMusic_ = false;
  // Drawn once per Start from startMin_…startMax_.
  int startDelay_ = 0;
  int startMin_ = 0;
  int startMax_ = 0;
  // Drawn again from cycleMin_…cycleMax_ each time playback of a loop ends.
  int nextCycleDelay_ = 0;
  int cycleMin_ = 0;
  int cycleMax_ = 0;
  int playFading_ = 0;
  int stopFading_ = 0;
  std::string screenName_;
  bool stoppableByGroup_ = false;
  bool updating_ = false;
  // A library-looped object is advanced only until its first playback.
  bool libraryLoop_ = false;
  // The definition volume already scaled by the master volume; SetVolume scales it again by the
  // global volume.
  int volume_ = 0;
  // Passed to Pan::FromSetting on every SetVolume.
  int pan_ = -101;
};

// The live sound objects, in the order they were played.
class ISoundObjectCollection : public virtual TAbstractObject {
 public:
  virtual int Count() const = 0;
  virtual void Clear() = 0;
  virtual Ref<ISoundObject> Get(int index) const = 0;
  virtual void Add(const Ref<ISoundObject>& object) = 0;
  virtual void Update(int deltaMs) = 0;
  virtual void StopByScreen(const std::string& name) = 0;
  virtual void PauseByScreen(const std::string& name) = 0;
  virtual void ResumeByScreen(const std::string& name) = 0;
  virtual void SetVolume(int soundVolume) = 0;
};

class TSoundObjectCollection : public TCollection, public virtual ISoundObjectCollection {
 public:
  // libraryLoaded: the collection does nothing while the audio output is off.
  explicit TSoundObjectCollection(std::function<bool()> libraryLoaded)
      : libraryLoaded_(std::move(libraryLoaded)) {}
  int Count() const override { return TCollection::Count(); }
  void Clear() override;
  Ref<ISoundObject> Get(int index) const override;
  void Add(const Ref<ISoundObject>& object) override;
  void Update(int deltaMs) override;
  void StopByScreen(const std::string& name) override;
  void PauseByScreen(const std::string& name) override;
  void ResumeByScreen(const std::string& name) override;
  void SetVolume(int soundVolume) override;

 private:
  // Releases the object's owner before deleting it from items_.
  void Remove(int index);
  std::function<bool()> libraryLoaded_;
};

}  // namespace kalio
