// The named media the widgets use (images, bitmap fonts, font fallbacks,
// sounds, music and random groups of sounds or music) and the collection the
// engine keeps them in. A resource holds its definition for its whole life
// and its data (a surface, an audio handle) only between Load and Unload;
// every data accessor loads first when the data is not in memory.
#pragma once

#include <cstdint>
#include <string>

#include "engine/region.h"
#include "framework/abstract_object.h"
#include "framework/persist_object.h"
#include "framework/value.h"

namespace kalio {

class ISurface;
class IResourceOwner;

// An audio library handle (sample, channel or module); 0 means none.
using AudioHandle = uint32_t;

class IResource : public virtual INamedObject {
 public:
  // The data path of the resource's file ("" when the definition has none).
  virtual std::string GetFile() = 0;
  // True while the data is not in memory.
  virtual bool IsUnloaded() = 0;
  virtual std::string GetGroup() = 0;
  virtual void SetGroup(const std::string& group) = 0;
  // Loads the data (again) and marks the resource loaded.
  virtual void Load() = 0;
  // Drops the data, keeping the definition.
  virtual void Unload() = 0;
  // Stores the owner (a back reference, never counted) and loads the data at
  // once unless the definition asked for loading on demand.
  virtual void SetOwner(IResourceOwner* owner) = 0;
  // Unloads and drops the owner; called before the resource is removed.
  // (Named apart from TAbstractObject::Release, which is the reference count.)
  virtual void ReleaseResource() = 0;
};

class IImageResource : public virtual IResource {
 public:
  virtual int GetWidth() = 0;
  virtual int GetHeight() = 0;
  // Nothing when the image could not be decoded.
  virtual Ref<ISurface> GetSurface() = 0;
};

// One character of a bitmap font.
struct TFontSymbol {
  std::string name;      // the code as decimal text, normally
  TRect rect;            // where the character sits in the font image
  uint16_t code = 0;     // the character's 16-bit code
  int leftSpacing = 0;   // extra space before the character
  int rightSpacing = 0;  // extra space after the character
};

class IFontResource : public virtual IImageResource {
 public:
  // The height of the tallest symbol.
  virtual int GetLineHeight() = 0;
  // The symbol of the text's first character (UTF-8), found by its code as
  // decimal text; false for an empty text or a character the font lacks.
  virtual bool GetSymbol(const std::string& text, TFontSymbol& symbol) = 0;
};

class ISoundResource : public virtual IResource {
 public:
  // The audio sample (loads first when unloaded); 0 without audio.
  virtual AudioHandle GetSample() = 0;
  // A percentage, 0..100.
  virtual uint8_t GetMasterVolume() = 0;
  virtual void SetMasterVolume(uint8_t volume) = 0;
  // Groups pick a random member; a single sound does nothing.
  virtual void Select() = 0;
};

// Music formats.
inline constexpr int kMusicFormatMo3 = 0;
inline constexpr int kMusicFormatOgg = 1;

class IMusicResource : public virtual IResource {
 public:
  // The music or channel handle (loads first when unloaded); 0 without audio.
  virtual AudioHandle GetHandle() = 0;
  virtual int GetFormat() = 0;
  // Groups pick a random member; a single piece does nothing.
  virtual void Select() = 0;
};

class IResourceCollection : public virtual ICollection {
 public:
  // Releases and removes every resource of the group, from the last to the
  // first; an empty group selects every resource.
  virtual void RemoveGroup(const std::string& group) = 0;
  // Unloads every resource of the group (an empty group: all); they stay.
  virtual void UnloadGroup(const std::string& group) = 0;
  // By index or name (letter case ignored); nothing when absent.
  virtual Ref<IResource> Get(const Value& key) = 0;
  // Keyed by the resource's name; false (not added) when the name is taken.
  virtual bool Add(const Ref<IResource>& resource) = 0;
};

}  // namespace kalio
