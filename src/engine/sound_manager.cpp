/*
 * Drives the audio library through a backend for music and sound effects. Music is a stack of
 * channels: only the top piece is heard, covered pieces are faded out but kept, and StopMusic pops
 * the top and fades the one beneath back in. Each sound plays as a sound object that this manager
 * owns; the collection updates these objects every frame and can stop, pause or resume them by
 * screen. Channels handed to MuteMusicFor hold the music down until all of them have stopped.
 * Library calls are guarded by available_, which only InitBassLibrary sets, and resources come
 * from the engine in Init or from SetResources.
 */
#include "engine/sound_manager.h"

#include <algorithm>
#include <optional>

#include "engine/engine_interfaces.h"
#include "engine/resource_interfaces.h"
#include "platform/trace_log.h"

namespace kalio {

using audio::Frequency;
using audio::Pan;
using audio::Volume;

TSoundManager::TSoundManager(audio::IAudioBackend* backend) : backend_(backend) {
  // The lambda reads available_ on each call, so the collection sees later InitBassLibrary and
  // ReleaseLibrary changes.
  soundObjects_ = MakeRef<TSoundObjectCollection>([this] { return available_; });
}

TSoundManager::~TSoundManager() {
  // The sound objects are cleared while the manager, which they name as their owner, still exists.
  if (soundObjects_) soundObjects_->Clear();
}

void TSoundManager::Init(IEngine* engine) {
  engine_ = engine;
  resources_ = engine ? engine->GetResources() : nullptr;
}

void TSoundManager::SetResources(const Ref<IResourceCollection>& resources) { resources_ = resources; }

Ref<IResourceCollection> TSoundManager::GetResources() { return resources_; }

// Done leaves the library open; ReleaseLibrary closes it separately.
void TSoundManager::Done() {
  engine_ = nullptr;
  resources_.reset();
  musicStack_.clear();
  mutingChannels_.clear();
  soundObjects_->Clear();
}

void TSoundManager::Update(uint32_t deltaMs) {
  // The clamp keeps the cast from going negative: for example, 3000000000 ms is passed on as
  // 2147483647.
  soundObjects_->Update(static_cast<int>(std::min<uint32_t>(deltaMs, INT32_MAX)));
  CheckMutingChannels();
}

// A failed library call: its text and the library's error code.
void TSoundManager::LogBass(const std::string& text) {
  // Without a backend, the kAudioErrorNoDevice code is logged in place of a library code.
  WriteLog(text + std::to_string(backend_ ? backend_->ErrorGetCode() : audio::kAudioErrorNoDevice),
           LogLevel::Notification);
}

bool TSoundManager::InitBassLibrary() {
  WriteLog("TEngine.InitBassLibrary");
  // A second call is a no-op while the device is open.
  if (available_) return true;
  // Without a backend (a headless run) there is no device to open.
  if (!backend_ || !backend_->Init()) {
    LogBass("TEngine.InitBassLibrary: Bass_Init fail. Error code = ");
    available_ = false;
    return false;
  }
  available_ = true;
  return true;
}

void TSoundManager::ReleaseLibrary() {
  if (!available_) return;
  // backend_ is non-null here, because available_ only becomes true after backend_->Init()
  // succeeded.
  backend_->Free();
  available_ = false;
}

void TSoundManager::SetEnabled(bool enabled) {
  // The flag is stored even without audio, but the device is only started or paused while it is
  // available.
  enabled_ = enabled;
  if (!available_) return;
  if (enabled)
    backend_->Start();
  else
    backend_->Pause();
}

void TSoundManager::ChangeMusicVolume(const Value& value) {
  if (!available_) return;
  // A value that does not convert leaves the volume unchanged.
  std::optional<int> volume = WholeNumber(value);
  if (!volume) {
    WriteLog("TSoundManager.ChangeMusicVolume: Error convert value");
    return;
  }
  // Kept as given; the channel gets it clamped, so a stored -1 or -2 can
  // never reach the library as "unchanged" or "fade out and stop".
  musicVolume_ = *volume;
  if (musicStack_.empty()) return;
  // Only the top piece gets the new level now; covered pieces pick up musicVolume_ when StopMusic
  // brings them back.
  if (!backend_->ChannelSetAttributes(StackChannel(musicStack_.back()), Frequency::Unchanged(),
                                      Volume::Level(musicVolume_), Pan::Unchanged()))
    LogBass("TSoundManager.ChangeMusicVolume: BASS_ChannelSetAttribute BassError = ");
}

void TSoundManager::ChangeSoundVolume(const Value& value) {
  if (!available_) return;
  std::optional<int> volume = WholeNumber(value);
  if (!volume) {
    WriteLog("TSoundManager.ChangeSoundVolume: Error convert value");
    return;
  }
  // For example, 150 becomes 100 and -5 becomes 0; every sound object gets the clamped value.
  soundVolume_ = std::clamp(*volume, 0, 100);
  soundObjects_->SetVolume(soundVolume_);
}

audio::Handle TSoundManager::StackChannel(audio::Handle entry) {
  // A module's handle is its own channel; the library gives no sample
  // channel for it.
  audio::Handle channel = backend_->SampleGetChannel(entry, false);
  // For the sample handle of the "ogg" form, this returns a channel of that sample; for a module
  // the library gives 0, so the handle itself is the channel.
  return channel != 0 ? channel : entry;
}

audio::Handle TSoundManager::PlayMusic(IMusic* music) {
  if (!available_ || !music || !resources_) return 0;
  Ref<IMusicResource> resource = Supports<IMusicResource>(resources_->Get(Value(music->GetResourceName())));
  if (!resource) return 0;
  // Select comes before GetHandle so a music group can choose its member first.
  resource->Select();
  const audio::Handle handle = resource->GetHandle();
  if (handle == 0) return 0;

  if (!musicStack_.empty()) {
    // The covered piece fades out but keeps its place for StopMusic.
    if (!backend_->ChannelSlideAttributes(StackChannel(musicStack_.back()), Frequency::Unchanged(),
                                          Volume::FadeOutAndStop(), Pan::Unchanged(), kMusicCrossFadeMs))
      LogBass("TEngine.PlayMusic: BASS_ChannelSlideAttributes BassError = ");
  }
  // A piece that is still sounding is stopped before it is played afresh.
  if (backend_->ChannelIsActive(handle) != audio::kStopped) {
    WriteLog("TEngine.PlayMusic: BASS_ChannelIsActive.");
    backend_->ChannelStop(handle);
  }
  audio::Handle channel = handle;
  // The "ogg" form's handle is a sample, so it is played on a channel taken from it; other formats
  // play on the handle itself.
  if (resource->GetFormat() == kMusicFormatOgg) {
    channel = backend_->SampleGetChannel(handle, false);
    if (channel == 0) LogBass("TEngine.PlayMusic: BASS_SampleGetChannel BassError = ");
  }
  // The entry is pushed even when no channel was obtained; the call then returns 0.
  musicStack_.push_back(channel);
  if (channel != 0) {
    // The new piece starts silent and slides up to musicVolume_ over the same kMusicCrossFadeMs as
    // the old piece's fade-out, which gives the cross-fade.
    if (!backend_->ChannelSetAttributes(channel, Frequency::Unchanged(), Volume::Level(0), Pan::Unchanged()))
      LogBass("TEngine.PlayMusic: BASS_ChannelSetAttribute BassError = ");
    if (!backend_->ChannelSlideAttributes(channel, Frequency::Unchanged(), Volume::Level(musicVolume_),
                                          Pan::Unchanged(), kMusicCrossFadeMs))
      LogBass("TEngine.PlayMusic: BASS_ChannelSlideAttributes BassError = ");
    if (!backend_->ChannelPlay(channel, true)) LogBass("TEngine.PlayMusic: BASS_MusicPlayEx BassError = ");
  }
  return channel;
}

void TSoundManager::StopMusic(IMusic* music) {
  if (!available_ || !music || musicStack_.empty() || !resources_) return;
  Ref<IMusicResource> resource = Supports<IMusicResource>(resources_->Get(Value(music->GetResourceName())));
  if (!resource) return;
  const audio::Handle handle = resource->GetHandle();
  if (handle == 0) return;
  // Only the top of the stack can be stopped; any other piece is logged and left in place.
  if (handle != musicStack_.back()) {
    WriteLog("TEngine.StopMusic: Stopped not playing music.");
    return;
  }
  if (!backend_->ChannelSlideAttributes(StackChannel(musicStack_.back()), Frequency::Unchanged(),
                                        Volume::FadeOutAndStop(), Pan::Unchanged(), kMusicCrossFadeMs))
    LogBass("TEngine.StopMusic: BASS_ChannelSlideAttributes BassError = ");
  // The entry is popped at once while the library carries on the fade-out.
  musicStack_.pop_back();
  if (musicStack_.empty()) return;

  // The piece underneath continues where it was faded out.
  const audio::Handle channel = StackChannel(musicStack_.back());
  if (!backend_->ChannelSetAttributes(channel, Frequency::Unchanged(), Volume::Level(0), Pan::Unchanged()))
    LogBass("TEngine.StopMusic: BASS_ChannelSetAttributes BassError = ");
  // At music volume 0 the uncovered piece stays silent and no slide is started.
  if (musicVolume_ > 0 &&
      !backend_->ChannelSlideAttributes(channel, Frequency::Unchanged(), Volume::Level(musicVolume_),
                                        Pan::Unchanged(), kMusicCrossFadeMs))
    LogBass("TEngine.StopMusic: BASS_ChannelSlideAttributes BassError = ");
  // false resumes the piece where it was instead of starting it over.
  if (!backend_->ChannelPlay(channel, false)) LogBass("TEngine.PlayMusic: BASS_ChannelResume BassError = ");
}

void TSoundManager::PauseCurrentMusic(int fadeMs) {
  if (!available_ || musicStack_.empty()) return;
  const audio::Handle channel = StackChannel(musicStack_.back());
  // fadeMs 0 pauses the channel outright; -1 slides down over kMusicFadeDownMs (350 ms); any other
  // value is a slide time, and negatives other than -1 count as 0.
  if (fadeMs == 0) {
    backend_->ChannelPause(channel);
    return;
  }
  // The sliding forms keep the piece running at volume 0.
  const uint32_t time = fadeMs == -1 ? kMusicFadeDownMs : static_cast<uint32_t>(std::max(fadeMs, 0));
  backend_->ChannelSlideAttributes(channel, Frequency::Unchanged(), Volume::Level(0), Pan::Unchanged(), time);
}

void TSoundManager::UnPauseCurrentMusic(int fadeMs) {
  if (!available_ || musicStack_.empty()) return;
  const audio::Handle channel = StackChannel(musicStack_.back());
  // -1 slides up over kMusicFadeUpMs (500 ms) and positive values over that many ms; 0 and other
  // negatives resume the channel with ChannelPlay, matching the outright pause.
  if (fadeMs == -1 || fadeMs > 0) {
    const uint32_t time = fadeMs == -1 ? kMusicFadeUpMs : static_cast<uint32_t>(fadeMs);
    backend_->ChannelSlideAttributes(channel, Frequency::Unchanged(), Volume::Level(musicVolume_),
                                     Pan::Unchanged(), time);
    return;
  }
  if (!backend_->ChannelPlay(channel, false))
    LogBass("TSoundManager.UnPauseCurrentMusic: BASS_ChannelPlay BassError = ");
}

audio::Handle TSoundManager::PlaySound(ISound* sound) {
  if (!available_) return 0;
  if (!sound) {
    WriteLog("TEngine.PlaySound: Error sound not assigned");
    return 0;
  }
  // Each play gets its own sound object, owned by this manager.
  Ref<TSoundObject> object = MakeRef<TSoundObject>();
  object->SetOwner(this);
  const audio::Handle channel = object->Start(sound);
  if (channel == 0) {
    // A sound that failed to start is detached from the manager before the object is dropped.
    object->ReleaseOwner();
    return 0;
  }
  if (engine_) {
    // The object is tagged with the top screen's name so the screen calls can find it later.
    if (Ref<IGame> game = engine_->GetGame()) object->SetScreenName(game->GetTopScreenName());
  }
  // A sound without start delay begins now, not a frame later.
  object->Update(0);
  // Only sounds still running after the first update are kept; a finished one is released at once,
  // but its channel is still returned.
  if (!object->IsFinished())
    soundObjects_->Add(Ref<ISoundObject>(object.get()));
  else
    object->ReleaseOwner();
  return channel;
}

void TSoundManager::StopSound(ISound* sound) {
  if (!sound || !resources_) return;
  Ref<ISoundResource> resource = Supports<ISoundResource>(resources_->Get(Value(sound->GetResourceName())));
  // An unloaded sound plays nowhere: loading it just to stop it would only
  // cost time and memory.
  if (resource && available_ && !resource->IsUnloaded()) {
    const audio::Handle sample = resource->GetSample();
    if (sample != 0) {
      // A stop fading of 0 stops every playback at once through SampleStop; -1 means
      // kDefaultStopFadingMs, and other values are the fade time, with negatives treated as 0.
      if (sound->GetStopFading() != 0) {
        const int fading = sound->GetStopFading() == -1 ? kDefaultStopFadingMs : sound->GetStopFading();
        audio::SampleInfo info;
        backend_->SampleGetInfo(sample, info);
        // The count comes from the library: never trust it to size memory.
        const int capacity = std::clamp(info.maxPlaybacks, 0, audio::kMaxPlaybacks);
        // For example, maxPlaybacks 5 gives five slots, and the count the library reports is cut
        // to 5, so the loop never reads past the buffer.
        std::vector<audio::Handle> channels(static_cast<size_t>(capacity));
        const int count =
            capacity == 0
                ? 0
                : std::min(backend_->SampleGetChannels(sample, channels.data(), capacity), capacity);
        for (int i = 0; i < count; ++i) {
          if (!backend_->ChannelSlideAttributes(channels[static_cast<size_t>(i)], Frequency::Unchanged(),
                                                Volume::FadeOutAndStop(), Pan::Unchanged(),
                                                static_cast<uint32_t>(std::max(fading, 0))))
            LogBass("TSoundManager.StopSound: BASS_ChannelSlideAttributes BassError = ");
        }
      } else {
        backend_->SampleStop(sample);
      }
    }
  }
  // Stopping may end a muting channel, so the music can come back here.
  CheckMutingChannels();
}

void TSoundManager::StopAllSounds() {
  if (!available_) return;
  if (resources_) {
    // Every resource is visited by index; those that are not sounds yield nothing from Supports
    // and are skipped.
    for (int i = 0; i < resources_->Count(); ++i) {
      Ref<ISoundResource> resource = Supports<ISoundResource>(resources_->Get(Value(i)));
      // Unloaded sounds have nothing playing; loading them here would read
      // every on-demand sound file of the game.
      if (!resource || resource->IsUnloaded()) continue;
      if (const audio::Handle sample = resource->GetSample()) backend_->SampleStop(sample);
    }
  }
  // The sound objects are dropped after their samples have been stopped.
  soundObjects_->Clear();
  CheckMutingChannels();
}

void TSoundManager::StopScreenSounds(const std::string& screenName) {
  // An empty screen name stops nothing.
  if (!screenName.empty()) soundObjects_->StopByScreen(screenName);
}

void TSoundManager::PauseScreenSounds(const std::string& screenName) {
  if (screenName.empty()) return;
  soundObjects_->PauseByScreen(screenName);
  CheckMutingChannels();
}

void TSoundManager::ResumeScreenSounds(const std::string& screenName) {
  if (screenName.empty()) return;
  soundObjects_->ResumeByScreen(screenName);
  CheckMutingChannels();
}

bool TSoundManager::IsSoundPlaying(audio::Handle channel) {
  if (!available_) return false;
  // A channel counts as playing only while its sound object is still in the collection.
  for (int i = 0; i < soundObjects_->Count(); ++i) {
    Ref<ISoundObject> object = soundObjects_->Get(i);
    if (object && object->GetChannel() == channel) return true;
  }
  return false;
}

void TSoundManager::MuteMusicFor(audio::Handle channel) {
  // Each added channel pauses the music with the default fade; a channel that is already listed is
  // added again and stays until all its copies are removed.
  mutingChannels_.push_back(channel);
  PauseCurrentMusic(-1);
}

void TSoundManager::CheckMutingChannels() {
  if (!available_ || mutingChannels_.empty()) return;
  // Every muting channel that the library reports stopped is dropped. Music resumes only when none
  // remain: with two muting channels, the music stays down until both have stopped.
  std::erase_if(mutingChannels_,
                [this](audio::Handle ch) { return backend_->ChannelIsActive(ch) == audio::kStopped; });
  if (mutingChannels_.empty()) UnPauseCurrentMusic(-1);
}

Ref<ISoundManager> CreateSoundManager(audio::IAudioBackend* backend) {
  return MakeRef<TSoundManager>(backend);
}

}  // namespace kalio
