/*
 * Persists sound and music definitions as named keys of hierarchical storage, keeps them in
 * name-keyed collections, and plays a sound definition through a short-lived sound object. TSound
 * and TMusic read and write their fields through DoLoad/DoSave and expose the same keys through
 * Get/SetPropertyValue. A TSoundObject needs SetOwner before Start. Start copies the definition's
 * settings, takes a channel from the owner's audio backend and arms a start delay. Update then
 * moves the object through waiting, playing and cycle-waiting states. TSoundObjectCollection
 * updates every object that reports updating, removes finished ones, and applies pause, resume,
 * stop and volume to groups by screen name.
 */
#include "engine/sounds.h"

#include "engine/resource_interfaces.h"
#include "framework/storage_values.h"
#include "platform/os.h"
#include "platform/trace_log.h"

namespace kalio {

using audio::Frequency;
using audio::Pan;
using audio::Volume;

// ---------------------------------------------------------------------------
// TSound

void TSound::Create() {
  TPropertyObject::Create();
  storageTag_ = "sound";
}

void TSound::DoLoad(IHierStorage* node) {
  TPropertyObject::DoLoad(node);
  resourceName_ = ReadString(node, "resourcename", "");
  // Missing keys take defaults; volume -1 and pan -101 are the same values DoSave leaves out.
  volume_ = ReadInt(node, "volume", -1);
  pan_ = ReadInt(node, "pan", -101);
  muteMusic_ = ReadBool(node, "mutemusic", false);
  loop_ = ReadBool(node, "loop", false);
  // The single key sets both ends of each range first, and the _min/_max keys read next override
  // one end each. For example, startdelaytime=200 with startdelaytime_max=500 gives 200…500, while
  // startdelaytime alone gives a fixed 200.
  startMin_ = startMax_ = ReadInt(node, "startdelaytime", 0);
  cycleMin_ = cycleMax_ = ReadInt(node, "cycledelaytime", 0);
  startMin_ = ReadInt(node, "startdelaytime_min", startMin_);
  startMax_ = ReadInt(node, "startdelaytime_max", startMax_);
  cycleMin_ = ReadInt(node, "cycledelaytime_min", cycleMin_);
  cycleMax_ = ReadInt(node, "cycledelaytime_max", cycleMax_);
  playFading_ = ReadInt(node, "playfadingtime", 0);
  stopFading_ = ReadInt(node, "stopfadingtime", 0);
  // With no stoppable_by_group key, looping sounds are stoppable by group and one-shot sounds are
  // not.
  stoppableByGroup_ = ReadBool(node, "stoppable_by_group", loop_);
}

namespace {

// A delay pair in its shortest spelling; nothing when its maximum is 0.
void WriteDelay(IHierStorage* node, const std::string& name, int minMs, int maxMs) {
  if (maxMs == 0) return;
  // The single key matches what DoLoad reads into both ends. So 200/200 writes startdelaytime=200,
  // 200/500 writes the _min and _max keys, and both reload to the same pair.
  if (minMs == maxMs) {
    WriteInt(node, name, minMs, true);
  } else {
    WriteInt(node, name + "_min", minMs, true);
    WriteInt(node, name + "_max", maxMs, true);
  }
}

}  // namespace

void TSound::DoSave(IHierStorage* node) {
  TPropertyObject::DoSave(node);
  WriteString(node, "resourcename", resourceName_, true);
  // Values equal to the DoLoad defaults are not written, which keeps the node minimal.
  if (volume_ != -1) WriteInt(node, "volume", volume_, true);
  if (pan_ != -101) WriteInt(node, "pan", pan_, true);
  if (muteMusic_) WriteBool(node, "mutemusic", true, true);
  if (loop_) WriteBool(node, "loop", true, true);
  if (playFading_ != 0) WriteInt(node, "playfadingtime", playFading_, true);
  if (stopFading_ != 0) WriteInt(node, "stopfadingtime", stopFading_, true);
  // Delays only matter to a sound that plays more than once.
  if (loop_) {
    WriteDelay(node, "startdelaytime", startMin_, startMax_);
    WriteDelay(node, "cycledelaytime", cycleMin_, cycleMax_);
  }
}

void TSound::SetPropertyValue(const std::string& name, const Value& value) {
  // Conversion failures from Value are caught below and logged under the class name; the field
  // being set keeps its old value because the throw comes before the assignment.
  try {
    if (name == "resourcename") {
      resourceName_ = value.ToString();
    } else if (name == "volume") {
      volume_ = value.ToInt();
    } else if (name == "pan") {
      pan_ = value.ToInt();
    } else if (name == "mutemusic") {
      muteMusic_ = value.ToBool();
    } else if (name == "loop") {
      loop_ = value.ToBool();
    } else if (name == "startdelaytime") {
      // Sets both ends, as DoLoad does for the plain key; a later _min or _max call changes one
      // end only.
      startMin_ = startMax_ = value.ToInt();
    } else if (name == "startdelaytime_min") {
      startMin_ = value.ToInt();
    } else if (name == "startdelaytime_max") {
      startMax_ = value.ToInt();
    } else if (name == "cycledelaytime") {
      cycleMin_ = cycleMax_ = value.ToInt();
    } else if (name == "cycledelaytime_min") {
      cycleMin_ = value.ToInt();
    } else if (name == "cycledelaytime_max") {
      cycleMax_ = value.ToInt();
    } else if (name == "playfadingtime") {
      playFading_ = value.ToInt();
    } else if (name == "stopfadingtime") {
      stopFading_ = value.ToInt();
    } else {
      // Unknown names go to the base class, and its exceptions are caught and logged here too.
      TPropertyObject::SetPropertyValue(name, value);
    }
  } catch (const std::exception& e) {
    LogSetPropertyError("TSound", name, e.what());
  }
}

Value TSound::GetPropertyValue(const std::string& name) {
  if (name == "resourcename") return Value(resourceName_);
  if (name == "volume") return Value(volume_);
  if (name == "pan") return Value(pan_);
  if (name == "mutemusic") return Value(muteMusic_);
  if (name == "loop") return Value(loop_);
  // The plain delay names report only the minimum, so after setting startdelaytime_max alone the
  // plain name does not show the whole range.
  if (name == "startdelaytime" || name == "startdelaytime_min") return Value(startMin_);
  if (name == "startdelaytime_max") return Value(startMax_);
  if (name == "cycledelaytime" || name == "cycledelaytime_min") return Value(cycleMin_);
  if (name == "cycledelaytime_max") return Value(cycleMax_);
  if (name == "playfadingtime") return Value(playFading_);
  if (name == "stopfadingtime") return Value(stopFading_);
  return TPropertyObject::GetPropertyValue(name);
}

// ---------------------------------------------------------------------------
// TMusic

void TMusic::Create() {
  TPropertyObject::Create();
  storageTag_ = "music";
}

void TMusic::DoLoad(IHierStorage* node) {
  TPropertyObject::DoLoad(node);
  resourceName_ = ReadString(node, "resourcename", "");
}

void TMusic::DoSave(IHierStorage* node) {
  TPropertyObject::DoSave(node);
  WriteString(node, "resourcename", resourceName_, true);
}

void TMusic::SetPropertyValue(const std::string& name, const Value& value) {
  try {
    if (name == "resourcename")
      resourceName_ = value.ToString();
    else
      TPropertyObject::SetPropertyValue(name, value);
  } catch (const std::exception& e) {
    LogSetPropertyError("TMusic", name, e.what());
  }
}

Value TMusic::GetPropertyValue(const std::string& name) {
  if (name == "resourcename") return Value(resourceName_);
  return TPropertyObject::GetPropertyValue(name);
}

// ---------------------------------------------------------------------------
// Collections

void TSoundCollection::Create() {
  TStaticCreationPersistItemCollection::Create();
  storageTag_ = "sounds";
  itemTag_ = "sound";
  SetItemClass<TSound>();
}

Ref<ISound> TSoundCollection::GetSound(const Value& key) const {
  Ref<TAbstractObject> item = GetItem(key);
  // dynamic_cast yields null for an item that is not an ISound, so a missing key and a foreign
  // item look the same to the caller.
  return Ref<ISound>(dynamic_cast<ISound*>(item.get()));
}

bool TSoundCollection::AddSound(const Ref<ISound>& sound) {
  // A null sound returns false without touching the items; otherwise the item is stored under
  // sound->GetName().
  return sound && items_.Add(sound->GetName(), Ref<TAbstractObject>(sound.get()));
}

void TMusicCollection::Create() {
  TStaticCreationPersistItemCollection::Create();
  storageTag_ = "musics";
  itemTag_ = "music";
  SetItemClass<TMusic>();
}

Ref<IMusic> TMusicCollection::GetMusic(const Value& key) const {
  Ref<TAbstractObject> item = GetItem(key);
  return Ref<IMusic>(dynamic_cast<IMusic*>(item.get()));
}

bool TMusicCollection::AddMusic(const Ref<IMusic>& music) {
  return music && items_.Add(music->GetName(), Ref<TAbstractObject>(music.get()));
}

// ---------------------------------------------------------------------------
// TSoundObject

int TSoundObject::DrawDelay(int minMs, int maxMs) {
  // The difference is taken in 64 bits so maxMs - minMs cannot overflow int. For example, min 100
  // and max 300 return 100 plus RandomInt(200), while min 300 and max 100 return 300.
  const int64_t range = static_cast<int64_t>(maxMs) - minMs;
  if (range <= 0) return minMs;
  // The range is clamped to INT32_MAX before narrowing it to the int that RandomInt takes.
  return minMs + os::RandomInt(static_cast<int>(std::min<int64_t>(range, INT32_MAX)));
}

audio::Handle TSoundObject::Start(ISound* sound) {
  // Each failure returns 0, the handle meaning no channel; the play settings below are copied only
  // once a channel exists.
  if (!owner_ || !sound) return 0;
  resourceName_ = sound->GetResourceName();
  Ref<IResourceCollection> resources = owner_->GetResources();
  if (!resources) return 0;
  Ref<ISoundResource> resource = Supports<ISoundResource>(resources->Get(Value(resourceName_)));
  if (!resource) return 0;
  // Select runs before the availability check, so the resource is selected even when the output is
  // off and 0 is returned.
  resource->Select();
  if (!owner_->IsAvailable() || !Audio()) return 0;
  const audio::Handle sample = resource->GetSample();
  if (sample == 0) return 0;
  // The channel comes from the resource's sample. If channel_ stays 0, later SetVolume, Pause and
  // Resume calls mark the object finished.
  channel_ = Audio()->SampleGetChannel(sample, false);
  if (channel_ == 0) return 0;

  // The definition's settings are copied, so later edits to the ISound do not change a sound
  // already started.
  elapsed_ = 0;
  state_ = kWaitingStart;
  muteMusic_ = sound->GetMuteMusic();
  startMin_ = sound->GetStartDelayMin();
  startMax_ = sound->GetStartDelayMax();
  loop_ = sound->GetLoop();
  cycleMin_ = sound->GetCycleDelayMin();
  cycleMax_ = sound->GetCycleDelayMax();
  playFading_ = sound->GetPlayFading();
  stopFading_ = sound->GetStopFading();
  stoppableByGroup_ = sound->GetStoppableByGroup();
  pan_ = sound->GetPan();
  // Start clears the screen name, so SetScreenName must come after Start for StopByScreen,
  // PauseByScreen and ResumeByScreen to find the object.
  screenName_.clear();

  // The start delay is drawn once per Start, while cycle delays are drawn anew before each repeat
  // in Update.
  startDelay_ = DrawDelay(startMin_, startMax_);

  libraryLoop_ = false;
  // One-shot sounds, and loops whose cycle maximum is above 0, are driven by Update. A loop whose
  // cycle maximum is 0 or below is looped by the library instead.
  if (!loop_ || cycleMax_ > 0) {
    updating_ = true;
  } else {
    // Gapless repeats come from the library; the object is only advanced
    // until its start delay has run out and the first playback began.
    Audio()->ChannelSetFlags(channel_, audio::kFlagLoop);
    libraryLoop_ = true;
    updating_ = true;
  }

  const int master = resource->GetMasterVolume();
  // A definition volume of 1 or more scales the resource master volume as a percentage, e.g. 80
  // with master 50 gives 40. The -1 default, or any value below 1, uses the master volume as it
  // is.
  volume_ = sound->GetVolume() >= 1 ? sound->GetVolume() * master / 100 : master;
  // Applies the owner's global sound volume on top, so the channel has its level before the start
  // delay runs out.
  SetVolume(owner_->GetSoundVolume());
  return channel_;
}

void TSoundObject::SetVolume(int soundVolume) {
  // A channel of 0 means Start failed or Stop ran; the object is then marked finished so the
  // collection drops it.
  if (channel_ == 0) {
    SetFinished(true);
    return;
  }
  // The channel level is the global volume times the object volume as a percentage, e.g. global 80
  // and object 40 give 32; the pan is applied again on every call.
  if (audio::IAudioBackend* a = Audio())
    a->ChannelSetAttributes(channel_, Frequency::Unchanged(), Volume::Level(soundVolume * volume_ / 100),
                            Pan::FromSetting(pan_));
}

void TSoundObject::SetFinished(bool finished) {
  finished_ = finished;
  if (finished) updating_ = true;
}

void TSoundObject::Update(int deltaMs) {
  // elapsed_ counts from the last state change, and each transition below resets it to 0.
  elapsed_ += deltaMs;
  audio::IAudioBackend* a = Audio();
  switch (state_) {
    case kPlaying:
      // A missing backend counts as the channel having stopped, so the object moves on instead of
      // waiting.
      if (!a || a->ChannelIsActive(channel_) != audio::kPlaying) {
        if (loop_) {
          state_ = kWaitingCycle;
          // A new cycle delay is drawn for each repeat, so a range such as 1000…3000 can give a
          // different gap every time.
          nextCycleDelay_ = DrawDelay(cycleMin_, cycleMax_);
          elapsed_ = 0;
        } else {
          SetFinished(true);
        }
      }
      break;
    case kWaitingStart:
      // Playback starts on the first Update whose summed time reaches the delay, so a delay of 0
      // starts on the first Update after Start.
      if (elapsed_ >= startDelay_) StartPlaySound();
      break;
    case kWaitingCycle:
      if (elapsed_ >= nextCycleDelay_) StartPlaySound();
      break;
    case kHalted:
      break;
  }
}

// Serves both the first playback and every cycle repeat; each call plays the channel with restart
// true.
void TSoundObject::StartPlaySound() {
  audio::IAudioBackend* a = Audio();
  if (channel_ == 0 || !a) {
    SetFinished(true);
    return;
  }
  if (playFading_ != 0) {
    // A play fading of -1 picks kDefaultPlayFadingMs (350 ms). Any other nonzero value is used as
    // milliseconds, with negative values clamped to 0 below.
    const int fading = playFading_ == -1 ? kDefaultPlayFadingMs : playFading_;
    // The channel is first silenced and then slid to the target level. A failure of either call is
    // only logged, and playback still starts.
    if (!a->ChannelSetAttributes(channel_, Frequency::Unchanged(), Volume::Level(0), Pan::Unchanged()))
      WriteLog("TSoundObject.StartPlaySound: (" + resourceName_ +
                   ") BASS_ChannelSetAttributes BassError = " + std::to_string(a->ErrorGetCode()),
               LogLevel::Notification);
    // The target uses the owner's current sound volume, not the value passed to the last
    // SetVolume.
    const int target = owner_->GetSoundVolume() * volume_ / 100;
    if (!a->ChannelSlideAttributes(channel_, Frequency::Unchanged(), Volume::Level(target), Pan::Unchanged(),
                                   static_cast<uint32_t>(std::max(fading, 0))))
      WriteLog("TSoundObject.StartPlaySound: (" + resourceName_ +
                   ") BASS_ChannelSlideAttributes BassError = " + std::to_string(a->ErrorGetCode()),
               LogLevel::Notification);
  }
  a->ChannelPlay(channel_, true);
  state_ = kPlaying;
  // A library-looped object stops being updated once it plays, so the collection skips it until
  // Resume or SetFinished sets updating again.
  if (libraryLoop_) updating_ = false;
  // Music muting is requested on every playback start, including each cycle repeat.
  if (muteMusic_) owner_->MuteMusicFor(channel_);
  elapsed_ = 0;
}

void TSoundObject::Pause() {
  if (channel_ == 0) {
    SetFinished(true);
    return;
  }
  if (audio::IAudioBackend* a = Audio()) a->ChannelPause(channel_);
  state_ = kHalted;
  // Halted objects are not updated, so delays and ends of playback are not tracked until Resume.
  updating_ = false;
}

void TSoundObject::Resume(bool restart) {
  if (channel_ == 0) {
    SetFinished(true);
    return;
  }
  if (audio::IAudioBackend* a = Audio()) a->ChannelPlay(channel_, restart);
  // Resume goes straight to kPlaying even for an object paused during a start or cycle delay. The
  // next Update then leaves it playing or, if the channel is not playing, treats its playback as
  // ended.
  state_ = kPlaying;
  updating_ = true;
}

void TSoundObject::Stop() {
  // The backend stop is skipped while the owner is missing or unavailable; the object is still
  // reset and marked finished below.
  if (owner_ && owner_->IsAvailable() && channel_ != 0 && Audio()) Audio()->SampleStop(channel_);
  state_ = kHalted;
  // Clearing the channel makes later SetVolume, Pause and Resume calls mark the object finished
  // instead of touching a channel.
  channel_ = 0;
  resourceName_.clear();
  SetFinished(true);
}

// ---------------------------------------------------------------------------
// TSoundObjectCollection

void TSoundObjectCollection::Clear() {
  // Owners are released first, so objects still referenced elsewhere after the clear see no owner
  // and get a null backend from Audio().
  for (const auto& e : items_.Entries())
    if (auto* object = dynamic_cast<ISoundObject*>(e.item.get())) object->ReleaseOwner();
  TCollection::Clear();
}

Ref<ISoundObject> TSoundObjectCollection::Get(int index) const {
  const Ref<TAbstractObject>* item = items_.At(index);
  // Null for an index where items_.At returns null, or for an item that is not an ISoundObject.
  return item ? Ref<ISoundObject>(dynamic_cast<ISoundObject*>(item->get())) : nullptr;
}

void TSoundObjectCollection::Add(const Ref<ISoundObject>& object) {
  // Null objects are ignored; others are appended through AddGenerated, which keeps the order of
  // play.
  if (object) items_.AddGenerated(Ref<TAbstractObject>(object.get()));
}

void TSoundObjectCollection::Remove(int index) {
  // The owner is released before deletion, so a copy of the object kept elsewhere gets a null
  // backend from Audio().
  if (Ref<ISoundObject> object = Get(index)) object->ReleaseOwner();
  items_.DeleteAt(index);
}

void TSoundObjectCollection::Update(int deltaMs) {
  // An empty libraryLoaded_ function counts as loaded. A function returning false skips the whole
  // pass, so delays do not advance while the output is off.
  if (libraryLoaded_ && !libraryLoaded_()) return;
  // Walking backwards lets Remove(i) drop the current object without shifting the indices still to
  // visit.
  for (int i = Count() - 1; i >= 0; --i) {
    if (i >= Count()) continue;  // an update removed objects behind us
    Ref<ISoundObject> object = Get(i);
    if (!object || !object->IsUpdating()) continue;
    object->Update(deltaMs);
    // Objects marked finished outside Update are removed when a pass reaches them, since
    // SetFinished(true) also makes them updating.
    if (object->IsFinished()) Remove(i);
  }
}

void TSoundObjectCollection::StopByScreen(const std::string& name) {
  for (int i = Count() - 1; i >= 0; --i) {
    Ref<ISoundObject> object = Get(i);
    // Only objects stoppable by group take part. An empty name matches objects whose screen name
    // was not set after Start.
    if (!object || !object->IsStoppableByGroup() || object->GetScreenName() != name) continue;
    object->Stop();
    // Removed here directly, so the object is gone even if no Update pass follows.
    Remove(i);
  }
}

void TSoundObjectCollection::PauseByScreen(const std::string& name) {
  for (int i = Count() - 1; i >= 0; --i) {
    Ref<ISoundObject> object = Get(i);
    // Paused objects stay in the collection, and ResumeByScreen with the same name plays them
    // again.
    if (object && object->IsStoppableByGroup() && object->GetScreenName() == name) object->Pause();
  }
}

void TSoundObjectCollection::ResumeByScreen(const std::string& name) {
  for (int i = Count() - 1; i >= 0; --i) {
    Ref<ISoundObject> object = Get(i);
    // Passes restart false to ChannelPlay, unlike the restart true used at each playback start.
    if (object && object->IsStoppableByGroup() && object->GetScreenName() == name) object->Resume(false);
  }
}

void TSoundObjectCollection::SetVolume(int soundVolume) {
  // Every object gets the new level, paused and waiting ones included.
  for (int i = Count() - 1; i >= 0; --i)
    if (Ref<ISoundObject> object = Get(i)) object->SetVolume(soundVolume);
}

}  // namespace kalio
