/*
 * An options screen that steps the "SoundVolume" and "MusicVolume" game parameters by frequency_
 * when their buttons are clicked, clamped to 0..100. After each step it shows both values on the
 * bars' "label" and "progressbar" children. frequency_ defaults to 10, is a property and is stored
 * with the screen.
 */
#include "shell/kalio_game_screen_options.h"

#include <strings.h>

#include <algorithm>

#include "framework/storage_values.h"

namespace kalio {

void TKalioGameScreenOptions::Create() {
  TGameScreenOptions::Create();
  // Set after the base Create so the base cannot overwrite it.
  frequency_ = 10;
}

void TKalioGameScreenOptions::SetPropertyValue(const std::string& name, const Value& value) {
  try {
    if (name == "frequency") return void(frequency_ = value.ToInt());
  } catch (const std::exception& e) {
    LogSetPropertyError("TKalioGameScreenOptions", name, e.what());
    return;
  }
  TGameScreenOptions::SetPropertyValue(name, value);
}

Value TKalioGameScreenOptions::GetPropertyValue(const std::string& name) {
  if (name == "frequency") return Value(frequency_);
  return TGameScreenOptions::GetPropertyValue(name);
}

void TKalioGameScreenOptions::DoLoad(IHierStorage* node) {
  TGameScreenOptions::DoLoad(node);
  frequency_ = ReadInt(node, "frequency", 10);
}

void TKalioGameScreenOptions::DoSave(IHierStorage* node) {
  TGameScreenOptions::DoSave(node);
  WriteInt(node, "frequency", frequency_, true);
}

bool TKalioGameScreenOptions::Volume(const std::string& name, int& volume) {
  // A missing or unreadable parameter gives kDefaultVolume and false.
  const std::optional<int32_t> value = WholeNumber(GameParam(name));
  volume = value.value_or(kDefaultVolume);
  return value.has_value();
}

void TKalioGameScreenOptions::OnShow(const IParamCollection* params) {
  TGameScreenOptions::OnShow(params);
  RefreshBars();
}

void TKalioGameScreenOptions::RefreshBars() {
  for (auto [widget, param] :
       {std::pair{"bar_soundvolume", "SoundVolume"}, {"bar_musicvolume", "MusicVolume"}}) {
    Ref<IWidget> bar = FindWidget(widget);
    if (!bar) continue;
    int volume = 0;
    // The flag is ignored here; an unreadable value shows as kDefaultVolume.
    Volume(param, volume);
    if (Ref<IWidget> label = bar->GetChild("label"))
      label->SetPropertyValue("text", Value(std::to_string(volume)));
    if (Ref<IWidget> progress = bar->GetChild("progressbar"))
      progress->SetPropertyValue("position", Value(volume / 100.0));
  }
}

void TKalioGameScreenOptions::Step(const std::string& name, int delta) {
  int volume = 0;
  // Only a readable volume is stepped, in 64 bits before clamping: 95 + 10 gives 100, 5 - 10 gives
  // 0. An unreadable one is written back as kDefaultVolume unchanged.
  if (Volume(name, volume)) volume = static_cast<int>(std::clamp<int64_t>(int64_t{volume} + delta, 0, 100));
  // Stored as text in the user parameters.
  SetUserParam(name, Value(std::to_string(volume)));
  // Case-insensitive match; only the sound volume plays the check sound on its bar.
  if (strcasecmp(name.c_str(), "SoundVolume") == 0)
    if (Ref<IWidget> bar = FindWidget("bar_soundvolume"))
      bar->PlaySound("sound_checksoundvolume", false, 0, 0);
  RefreshBars();
}

void TKalioGameScreenOptions::OnEvent(IWidget* sender, int code, const IParamCollection* params) {
  // Other events and other buttons go to the base screen.
  if (sender && code == kEventButtonClick) {
    const std::string name = sender->GetName();
    if (name == "button_volumesound_down") return Step("SoundVolume", -frequency_);
    if (name == "button_volumesound_up") return Step("SoundVolume", frequency_);
    if (name == "button_volumemusic_down") return Step("MusicVolume", -frequency_);
    if (name == "button_volumemusic_up") return Step("MusicVolume", frequency_);
  }
  TGameScreenOptions::OnEvent(sender, code, params);
}

}  // namespace kalio
