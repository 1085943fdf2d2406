#include "engine/sound_manager.h"

#include <algorithm>

namespace kalio {
namespace {

class TSilentSoundManager : public virtual TAbstractObject, public ISoundManager {
 public:
  void Init(IEngine* engine) override { engine_ = engine; }
  void Done() override { engine_ = nullptr; }
  void Update(uint32_t) override {}
  bool InitBassLibrary() override { return false; }
  void ReleaseLibrary() override {}
  bool IsAvailable() override { return false; }
  bool IsEnabled() override { return enabled_; }
  void SetEnabled(bool enabled) override { enabled_ = enabled; }
  void ChangeMusicVolume(const Value& value) override {
    if (auto v = value.TryInt()) musicVolume_ = static_cast<int>(std::clamp<int64_t>(*v, 0, 100));
  }
  void ChangeSoundVolume(const Value& value) override {
    if (auto v = value.TryInt()) soundVolume_ = static_cast<int>(std::clamp<int64_t>(*v, 0, 100));
  }
  int GetMusicVolume() override { return musicVolume_; }
  int GetSoundVolume() override { return soundVolume_; }

 private:
  IEngine* engine_ = nullptr;
  bool enabled_ = true;
  int musicVolume_ = 30;
  int soundVolume_ = 70;
};

}  // namespace

Ref<ISoundManager> CreateSilentSoundManager() { return MakeRef<TSilentSoundManager>(); }

}  // namespace kalio
