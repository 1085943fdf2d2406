// The resource classes behind the resource interfaces and the engine's
// resource collection. Definitions are read through the persist protocol;
// data comes through the owner (the engine), which also owns the audio.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine_interfaces.h"
#include "engine/resource_interfaces.h"
#include "engine/surface.h"
#include "framework/persist_object.h"

namespace kalio {

class TResource : public TPersistObject, public virtual IResource {
 public:
  void Create() override;

  std::string GetFile() override { return file_; }
  bool IsUnloaded() override { return unloaded_; }
  std::string GetGroup() override { return group_; }
  void SetGroup(const std::string& group) override { group_ = group; }
  void Load() override;
  void Unload() override;
  void SetOwner(IResourceOwner* owner) override;
  void ReleaseResource() override;

  IResourceOwner* Owner() const { return owner_; }
  bool LoadByDemand() const { return loadByDemand_; }

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;
  // The type's own loading and release of its data.
  virtual void LoadData() {}
  virtual void UnloadData() {}
  void EnsureLoaded() {
    if (unloaded_) Load();
  }

  std::string group_;
  std::string file_;
  IResourceOwner* owner_ = nullptr;
  bool unloaded_ = false;
  bool loadByDemand_ = false;
};

// Image formats, in the order of the "format" attribute's list.
enum class ImageFormat : int { Png = 0, Jpeg = 1, Jpng = 2, Unknown = 3 };

class TImageResource : public TResource, public virtual IImageResource {
 public:
  int GetWidth() override;
  int GetHeight() override;
  Ref<ISurface> GetSurface() override;
  ImageFormat Format() const { return format_; }

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;
  void LoadData() override;
  void UnloadData() override;

 private:
  bool ReadFile(const std::string& path, std::string& bytes);
  Ref<ISurface> CreateSurfaceFromPng();
  Ref<ISurface> CreateSurfaceFromJpeg();
  Ref<ISurface> CreateSurfaceFromJpng();

  Ref<ISurface> surface_;
  ImageFormat format_ = ImageFormat::Unknown;
  int width_ = 0;
  int height_ = 0;
  bool loaded_ = false;
};

// A font made of other fonts: each character comes from the first listed
// font that has it.
class TFontSubstituteResource : public TResource, public virtual IFontResource {
 public:
  void SetOwner(IResourceOwner* owner) override;
  void ReleaseResource() override;
  int GetWidth() override;
  int GetHeight() override;
  Ref<ISurface> GetSurface() override;
  int GetLineHeight() override;
  bool GetSymbol(const std::string& text, TFontSymbol& symbol) override;

  const std::string& FontNames() const { return fontNames_; }
  int FontCount() const { return static_cast<int>(fonts_.size()); }

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;

 private:
  std::string fontNames_;
  std::vector<Ref<IFontResource>> fonts_;
  Ref<IFontResource> current_;
};

class TSoundResource : public TResource, public virtual ISoundResource {
 public:
  void SetOwner(IResourceOwner* owner) override;
  AudioHandle GetSample() override;
  uint8_t GetMasterVolume() override { return masterVolume_; }
  void SetMasterVolume(uint8_t volume) override { masterVolume_ = volume; }
  void Select() override {}
  int MaxPlaybacks() const { return maxPlaybacks_; }

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;
  void LoadData() override;
  void UnloadData() override;

 private:
  AudioHandle sample_ = 0;
  uint8_t masterVolume_ = 100;
  uint16_t maxPlaybacks_ = 0;
  bool loaded_ = false;
};

class TMusicResource : public TResource, public virtual IMusicResource {
 public:
  AudioHandle GetHandle() override;
  int GetFormat() override { return format_; }
  void Select() override {}

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;
  void LoadData() override;
  void UnloadData() override;

 private:
  AudioHandle handle_ = 0;
  AudioHandle sample_ = 0;  // the "ogg" form's looping sample
  int format_ = kMusicFormatMo3;
  bool loaded_ = false;
};

// Resources keyed by name (letter case ignored), created by their "type"
// from "resource" children.
class TResourceCollection : public TTypedCreationPersistItemCollection, public virtual IResourceCollection {
 public:
  void Create() override;

  void RemoveGroup(const std::string& group) override;
  void UnloadGroup(const std::string& group) override;
  Ref<IResource> Get(const Value& key) override;
  bool Add(const Ref<IResource>& resource) override;

 protected:
  void AddItem(const Ref<TAbstractObject>& item) override;
};

// Resources made of member resources; everything but the data accessors is
// passed on to every member.
class TGroupResource : public TResource {
 public:
  void Create() override;
  void Load() override;
  void Unload() override;
  void SetOwner(IResourceOwner* owner) override;
  void ReleaseResource() override;
  TResourceCollection& Members() { return *members_; }

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;
  // Every member, in order.
  std::vector<Ref<IResource>> MemberList();
  // A member chosen uniformly at random, or nothing when there are none.
  Ref<IResource> RandomMember();

  Ref<TResourceCollection> members_;
};

class TSoundGroupResource : public TGroupResource, public virtual ISoundResource {
 public:
  AudioHandle GetSample() override { return selected_ ? selected_->GetSample() : 0; }
  uint8_t GetMasterVolume() override { return selected_ ? selected_->GetMasterVolume() : 100; }
  void SetMasterVolume(uint8_t volume) override {
    if (selected_) selected_->SetMasterVolume(volume);
  }
  void Select() override;
  void ReleaseResource() override;

 private:
  Ref<ISoundResource> selected_;
};

class TMusicGroupResource : public TGroupResource, public virtual IMusicResource {
 public:
  AudioHandle GetHandle() override { return selected_ ? selected_->GetHandle() : 0; }
  int GetFormat() override { return selected_ ? selected_->GetFormat() : kMusicFormatOgg; }
  void Select() override;
  void ReleaseResource() override;

 private:
  Ref<IMusicResource> selected_;
};

// The collection the engine creates at construction.
Ref<IResourceCollection> CreateResourceCollection();

}  // namespace kalio
