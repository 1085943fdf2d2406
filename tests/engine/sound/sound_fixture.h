// A sound manager on the fake audio backend, with sound and music resources
// that load fake data of a chosen length.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/resource_interfaces.h"
#include "engine/sound_manager.h"
#include "engine/sounds.h"
#include "framework/keyed_collection.h"
#include "framework/log_capture.h"
#include "framework/memory_storage.h"
#include "platform/audio/fake_audio_backend.h"

namespace kalio::testing {

using testing_support::LogCapture;
using testing_support::MemoryNode;

// Sound resource whose sample is made on the fake backend only when first needed, from generated
// data lengthMs long; a nonzero sample handle is what counts as loaded.
class FakeSoundResource : public virtual TAbstractObject, public virtual ISoundResource {
 public:
  FakeSoundResource(audio::FakeAudioBackend* fake, std::string name, uint32_t lengthMs, int maxPlaybacks,
                    uint8_t masterVolume)
      : fake_(fake),
        name_(std::move(name)),
        lengthMs_(lengthMs),
        maxPlaybacks_(maxPlaybacks),
        master_(masterVolume) {}
  std::string GetName() const override { return name_; }
  void SetName(const std::string& name) override { name_ = name; }
  std::string GetFile() override { return {}; }
  bool IsUnloaded() override { return sample_ == 0; }
  std::string GetGroup() override { return {}; }
  void SetGroup(const std::string&) override {}
  // Returns at once while a sample is held, so GetSample can call it on every use without loading
  // a second sample on the fake.
  void Load() override {
    if (sample_) return;
    auto data = audio::FakeAudioBackend::MakeSound(lengthMs_);
    sample_ = fake_->SampleLoad(data.data(), data.size(), maxPlaybacks_, 0);
  }
  // Frees the sample and zeroes the handle, so IsUnloaded turns true and the next GetSample loads
  // afresh; on an unloaded resource it only writes zero again.
  void Unload() override {
    if (sample_) fake_->SampleFree(sample_);
    sample_ = 0;
  }
  void SetOwner(IResourceOwner*) override {}
  void ReleaseResource() override { Unload(); }
  // Loads on demand. Tests call it right after AddSound and before ClearCalls, which keeps the
  // SampleLoad call out of the calls they check.
  AudioHandle GetSample() override {
    Load();
    return sample_;
  }
  // The manager scales a definition's volume by this: master 80 with volume 50 gives an object
  // volume of 40 in the object tests.
  uint8_t GetMasterVolume() override { return master_; }
  void SetMasterVolume(uint8_t volume) override { master_ = volume; }
  void Select() override {}

 private:
  audio::FakeAudioBackend* fake_;
  std::string name_;
  uint32_t lengthMs_;
  int maxPlaybacks_;
  uint8_t master_;
  AudioHandle sample_ = 0;
};

// A module (mo3) or a one-playback looping sample and its channel (ogg).
class FakeMusicResource : public virtual TAbstractObject, public virtual IMusicResource {
 public:
  FakeMusicResource(audio::FakeAudioBackend* fake, std::string name, int format)
      : fake_(fake), name_(std::move(name)), format_(format) {}
  std::string GetName() const override { return name_; }
  void SetName(const std::string& name) override { name_ = name; }
  std::string GetFile() override { return {}; }
  bool IsUnloaded() override { return handle_ == 0; }
  std::string GetGroup() override { return {}; }
  void SetGroup(const std::string&) override {}
  // Every piece is 60000 ms of generated data, longer than any test runs; nothing happens while a
  // handle is held.
  void Load() override {
    if (handle_) return;
    auto data = audio::FakeAudioBackend::MakeSound(60000);
    if (format_ == kMusicFormatMo3) {
      handle_ = fake_->MusicLoad(data.data(), data.size(), audio::kFlagLoop | audio::kFlagMusicRamp);
    } else {
      // The sample allows one playback and loops; only the channel taken from it is kept, so for
      // this format the piece's handle is a channel.
      audio::Handle sample = fake_->SampleLoad(data.data(), data.size(), 1, audio::kFlagLoop);
      handle_ = fake_->SampleGetChannel(sample, false);
    }
  }
  // Only forgets the handle; nothing on the fake is freed, and the next GetHandle loads a new
  // piece.
  void Unload() override { handle_ = 0; }
  void SetOwner(IResourceOwner*) override {}
  void ReleaseResource() override { Unload(); }
  AudioHandle GetHandle() override {
    Load();
    return handle_;
  }
  int GetFormat() override { return format_; }
  void Select() override {}

 private:
  audio::FakeAudioBackend* fake_;
  std::string name_;
  int format_;
  AudioHandle handle_ = 0;
};

// Resource collection keyed by each resource's name when it is added; the manager looks resources
// up here, and the group arguments are ignored.
class FakeResources : public virtual TAbstractObject, public virtual IResourceCollection {
 public:
  int Count() const override { return items_.Count(); }
  bool Delete(const Value& key) override { return items_.DeleteByKey(key); }
  int IndexOf(const std::string& name) const override { return items_.IndexOf(name); }
  bool Exists(const std::string& name) const override { return items_.Exists(name); }
  void Clear() override { items_.Clear(); }
  void RemoveGroup(const std::string&) override { items_.Clear(); }
  void UnloadGroup(const std::string&) override {
    for (auto& e : items_.Entries()) e.item->Unload();
  }
  // Returns null when no entry has the key, which is how a sound naming an absent resource reaches
  // the manager.
  Ref<IResource> Get(const Value& key) override {
    const Ref<IResource>* r = items_.FindByKey(key);
    return r ? *r : nullptr;
  }
  bool Add(const Ref<IResource>& resource) override { return items_.Add(resource->GetName(), resource); }

 private:
  TKeyedCollection<Ref<IResource>> items_;
};

// A manager started on the fake with music volume 30 and sound volume 70.
class SoundTest : public ::testing::Test {
 protected:
  // Volumes are set after the library starts, and the calls they cause are cleared last, so every
  // test's recorded calls begin empty.
  void SetUp() override {
    resources = MakeRef<FakeResources>();
    manager = MakeRef<TSoundManager>(&fake);
    manager->SetResources(Ref<IResourceCollection>(resources.get()));
    ASSERT_TRUE(manager->InitBassLibrary());
    manager->ChangeMusicVolume(Value(30));
    manager->ChangeSoundVolume(Value(70));
    fake.ClearCalls();
  }
  void TearDown() override {
    manager->ReleaseLibrary();
    manager->Done();
  }

  FakeSoundResource* AddSound(const std::string& name, uint32_t lengthMs, int maxPlaybacks = 1,
                              uint8_t master = 100) {
    Ref<FakeSoundResource> r = MakeRef<FakeSoundResource>(&fake, name, lengthMs, maxPlaybacks, master);
    resources->Add(Ref<IResource>(r.get()));
    return r.get();
  }
  FakeMusicResource* AddMusic(const std::string& name, int format = kMusicFormatMo3) {
    Ref<FakeMusicResource> r = MakeRef<FakeMusicResource>(&fake, name, format);
    resources->Add(Ref<IResource>(r.get()));
    return r.get();
  }

 public:
  // A definition from attribute pairs, loaded as a file would load it.
  static Ref<TSound> MakeSound(std::vector<std::pair<std::string, std::string>> attrs) {
    // Goes through LoadObject on an in-memory node named "sound", so attributes are read as a file
    // load reads them, in the given order.
    Ref<TSound> s = CreateWithParams<TSound>();
    Ref<MemoryNode> node = MemoryNode::Make("sound", std::move(attrs));
    LoadObject(s.get(), node.get());
    return s;
  }
  static Ref<TMusic> MakeMusic(const std::string& resourceName) {
    Ref<TMusic> m = CreateWithParams<TMusic>();
    m->SetResourceName(resourceName);
    return m;
  }

 protected:
  // One frame: the library plays ms, then the manager catches up.
  void Frame(uint32_t ms) {
    // Because the fake advances first, Update already sees what ended or came due in this frame,
    // which the delay tests count on to the millisecond.
    fake.Advance(ms);
    manager->Update(ms);
  }
  int Active(audio::Handle ch) { return fake.ChannelIsActive(ch); }
  // Reads the volume as it is now, so slides show midway: halfway through a 2000 ms slide from 30
  // to 0 it reads 15.
  float VolumeOf(audio::Handle ch) {
    audio::ChannelAttributes a;
    fake.ChannelGetAttributes(ch, a);
    return a.volume;
  }
  // The calls since the last ClearCalls, which it then clears.
  std::vector<std::string> TakeCalls() {
    std::vector<std::string> c = fake.Calls();
    fake.ClearCalls();
    return c;
  }

  // Declared before manager, so it is destroyed after the manager that holds its address; each
  // test gets a fresh backend.
  audio::FakeAudioBackend fake;
  Ref<FakeResources> resources;
  Ref<TSoundManager> manager;
};

}  // namespace kalio::testing
