// An engine that records the sound calls widgets make and the resource
// groups loaded and unloaded, and answers every other call with nothing
// (resources by name from its map).
#pragma once

#include <string>
#include <vector>

#include "engine/sounds.h"
#include "support/memory_resources.h"

namespace kalio::testing_support {

class TFakeEngine : public TNullEngine {
 public:
  struct Played {
    std::string name;
    int volume;
    int pan;
  };
  std::vector<Played> played;
  std::vector<std::string> stopped;
  // "load group file" and "unload group", in order.
  std::vector<std::string> resourceCalls;
  TPoint cursor{};

  uint32_t PlaySound(ISound* sound) override {
    played.push_back({sound->GetName(), sound->GetVolume(), sound->GetPan()});
    return static_cast<uint32_t>(played.size());
  }
  void StopSound(ISound* sound) override { stopped.push_back(sound->GetName()); }
  bool IsSoundEnabled() override { return true; }
  void LoadResources(const std::string& fileName, const std::string& group, bool) override {
    resourceCalls.push_back("load " + group + " " + fileName);
  }
  void UnloadResources(const std::string& group) override { resourceCalls.push_back("unload " + group); }
  TPoint GetCursorPos() override { return cursor; }
  void SetCursorPos(TPoint point) override { cursor = point; }
};

}  // namespace kalio::testing_support
