// "KalioGameScreenOptions": the options screen with the game's volume bars
// ("bar_soundvolume", "bar_musicvolume": a "label" and a "progressbar"
// each) and step buttons that move a volume by "frequency" (default 10)
// within 0..100.
#pragma once

#include <string>

#include "shell/game_screen_options.h"

namespace kalio {

class TKalioGameScreenOptions : public TGameScreenOptions {
 public:
  // A volume the game does not have (or that is not a number) counts as
  // this.
  static constexpr int kDefaultVolume = 50;

  void Create() override;
  void SetPropertyValue(const std::string& name, const Value& value) override;
  Value GetPropertyValue(const std::string& name) override;
  void OnShow(const IParamCollection* params) override;
  void OnEvent(IWidget* sender, int code, const IParamCollection* params) override;

  void Step(const std::string& name, int delta);
  void RefreshBars();
  int Frequency() const { return frequency_; }

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;
  // The game's volume of that name, kDefaultVolume when missing.
  bool Volume(const std::string& name, int& volume);

  int frequency_ = 10;
};

}  // namespace kalio
