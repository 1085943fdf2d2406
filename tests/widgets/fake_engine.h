// An engine that records the sound calls widgets make and answers every
// other call with nothing.
#pragma once

#include <string>
#include <vector>

#include "engine/engine_interfaces.h"
#include "engine/resource_interfaces.h"
#include "engine/sounds.h"
#include "engine/surface.h"

namespace kalio::testing_support {

class TFakeEngine : public virtual TAbstractObject, public IEngine {
 public:
  struct Played {
    std::string name;
    int volume;
    int pan;
  };
  std::vector<Played> played;
  std::vector<std::string> stopped;

  uint32_t PlaySound(ISound* sound) override {
    played.push_back({sound->GetName(), sound->GetVolume(), sound->GetPan()});
    return static_cast<uint32_t>(played.size());
  }
  void StopSound(ISound* sound) override { stopped.push_back(sound->GetName()); }

  std::string GetApplicationPath() override { return ""; }
  std::string GetPreferencesPath() override { return ""; }
  void SavePreferencesFile(const std::string&, const std::string&) override {}
  void SaveApplicationFile(const std::string&, const std::string&) override {}
  void SetParam(const std::string&, const Value&) override {}
  Value GetParam(const std::string&) override { return Value::Null(); }
  bool ApplyParams() override { return true; }
  std::string LoadCryptFile(const std::string&, const std::string&) override { return ""; }
  void LoadResourceDefs(IHierStorage*, const std::string&, bool) override {}
  void LoadResources(const std::string&, const std::string&, bool) override {}
  void UnloadResources(const std::string&) override {}
  void RemoveResources(const std::string&) override {}
  Ref<IResource> GetResource(const std::string&) override { return nullptr; }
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
  bool IsSoundEnabled() override { return true; }
  void SetSoundEnabled(bool) override {}
  void Close() override {}
  bool OpenFile(const std::string&) override { return false; }
  bool OpenURL(const std::string&) override { return false; }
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
