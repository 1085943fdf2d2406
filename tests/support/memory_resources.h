// Stand-ins for the engine's resources and for the engine itself, shared by
// the tests and the benchmarks: an image resource held in memory (also a
// fixed-advance font) and an engine that serves resources by name and answers
// everything else with nothing. Subclasses override what they observe.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "engine/bitmap_font.h"
#include "engine/engine_interfaces.h"
#include "engine/resource_interfaces.h"
#include "engine/sounds.h"
#include "engine/surface.h"

namespace kalio::testing_support {

// An image and font resource held in memory: tests set the public fields directly, and the
// lifetime calls (load, unload, owner, group, release) do nothing, so it never reports itself
// unloaded and names no file.
class TMemoryImage : public virtual TAbstractObject, public virtual IFontResource {
 public:
  std::string GetName() const override { return name; }
  void SetName(const std::string& n) override { name = n; }
  std::string GetFile() override { return ""; }
  bool IsUnloaded() override { return false; }
  std::string GetGroup() override { return ""; }
  void SetGroup(const std::string&) override {}
  void Load() override {}
  void Unload() override {}
  void SetOwner(IResourceOwner*) override {}
  void ReleaseResource() override {}
  // Width and height read 0 while no surface is set.
  int GetWidth() override { return surface ? surface->GetWidth() : 0; }
  int GetHeight() override { return surface ? surface->GetHeight() : 0; }
  // Null while no surface is set; otherwise the same surface seen through ISurface.
  Ref<ISurface> GetSurface() override { return surface ? Ref<ISurface>(surface.get()) : nullptr; }
  int GetLineHeight() override { return lineHeight; }
  // Only the first character of text is looked up, by its code; false when text yields no code or
  // the map has no entry, and symbol is then left untouched.
  bool GetSymbol(const std::string& text, TFontSymbol& symbol) override {
    uint32_t code = 0;
    if (!FirstCharacterCode(text, code)) return false;
    auto it = glyphs.find(code);
    if (it == glyphs.end()) return false;
    symbol = it->second;
    return true;
  }

  std::string name;
  Ref<TSurface> surface;
  // Glyphs keyed by character code; a code absent here makes GetSymbol report no symbol.
  std::map<uint32_t, TFontSymbol> glyphs;
  // Zero until a test sets it.
  int lineHeight = 0;
};

// An engine that does nothing: each call returns zero, false, empty or null, except GetResource,
// which reads the resources map, ApplyParams, which reports true, and CreateSurface.
class TNullEngine : public virtual TAbstractObject, public IEngine {
 public:
  // Resources are served by name from this map.
  Ref<IResource> GetResource(const std::string& name) override {
    auto it = resources.find(name);
    // Unknown names give null, and the lookup adds no entry, as operator[] would.
    return it == resources.end() ? nullptr : it->second;
  }
  std::map<std::string, Ref<IResource>> resources;

  uint32_t PlaySound(ISound*) override { return 0; }
  void StopSound(ISound*) override {}
  std::string GetApplicationPath() override { return ""; }
  std::string GetPreferencesPath() override { return ""; }
  void SavePreferencesFile(const std::string&, const std::string&) override {}
  void SaveApplicationFile(const std::string&, const std::string&) override {}
  void SetParam(const std::string&, const Value&) override {}
  // Every parameter reads as a null value, so SetParam has no visible effect.
  Value GetParam(const std::string&) override { return Value::Null(); }
  bool ApplyParams() override { return true; }
  std::string LoadCryptFile(const std::string&, const std::string&) override { return ""; }
  void LoadResourceDefs(IHierStorage*, const std::string&, bool) override {}
  void LoadResources(const std::string&, const std::string&, bool) override {}
  void UnloadResources(const std::string&) override {}
  void RemoveResources(const std::string&) override {}
  void RemoveResource(const std::string&) override {}
  Ref<IResourceCollection> GetResources() override { return nullptr; }
  TPoint GetCursorPos() override { return {}; }
  void SetCursorPos(TPoint) override {}
  void HideSystemCursor() override {}
  void ShowSystemCursor() override {}
  uint32_t PlayMusic(IMusic*) override { return 0; }
  void StopMusic(IMusic*) override {}
  void PauseCurrentMusic(int) override {}
  void UnPauseCurrentMusic(int) override {}
  void SetScreenSoundsPaused(const std::string&, bool) override {}
  void StopAllSounds() override {}
  void StopScreenSounds(const std::string&) override {}
  bool IsSoundPlaying(uint32_t) override { return false; }
  void ChangeMusicVolume(const Value&) override {}
  bool IsSoundEnabled() override { return false; }
  void SetSoundEnabled(bool) override {}
  void Close() override {}
  bool OpenFile(const std::string&) override { return false; }
  bool OpenURL(const std::string&) override { return false; }
  // Each call gives a new surface.
  Ref<ISurface> CreateSurface() override { return Ref<ISurface>(MakeRef<TSurface>().get()); }
  Ref<IGame> GetGame() override { return nullptr; }
  void Invalidate(const TRect&) override {}
  void ClearInvalid() override {}
  uint64_t GetWindowHandle() override { return 0; }
  void SetMessageHook(MessageHook) override {}
  void ClearMessageHook() override {}
  void UpdateGame(uint32_t) override {}
};

}  // namespace kalio::testing_support
