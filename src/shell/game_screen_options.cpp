#include "shell/game_screen_options.h"

#include <optional>

#include "shell/user_profile.h"

namespace kalio {

namespace {

constexpr uint64_t kEscapeKey = 27;

const char* YesNo(bool value) { return value ? "yes" : "no"; }

}  // namespace

Value TGameScreenOptions::GameParam(const std::string& name) {
  return owner_ ? owner_->GetParam(name) : Value::Null();
}

void TGameScreenOptions::SetUserParam(const std::string& name, const Value& value) {
  if (owner_) owner_->SetUserParam(name, value);
}

void TGameScreenOptions::OnShow(const IParamCollection* params) {
  TGameScreen::OnShow(params);
  // A missing widget or parameter changes nothing; a value that does not
  // convert unchecks, enables, or moves to 0.
  auto check = [this](const char* widget, const char* param, const char* availability) {
    Ref<IWidget> box = FindWidget(widget);
    if (!box) return;
    if (Value v = GameParam(param); !v.IsUnassigned())
      box->SetPropertyValue("CheckBoxState", Value(v.TryString().value_or("") == "yes"));
    if (!availability) return;
    if (Value v = GameParam(availability); !v.IsUnassigned()) {
      const std::optional<std::string> text = v.TryString();
      box->SetEnabled(!text || *text != "no");
    }
  };
  check("checkbox_screenmode", "FullScreenMode", "IsAvailableWindowedMode");
  check("checkbox_widescreenmode", "WideScreenMode", "IsAvailableWideScreenMode");
  check("checkbox_showhints", "ShowHints", nullptr);
  for (auto [widget, param] :
       {std::pair{"trackbar_soundvolume", "SoundVolume"}, {"trackbar_musicvolume", "MusicVolume"}}) {
    Ref<IWidget> bar = FindWidget(widget);
    // A volume that is no whole number leaves the bar where it is.
    const std::optional<int32_t> volume = WholeNumber(GameParam(param));
    if (bar && volume) bar->SetPropertyValue("position", Value(*volume));
  }
}

void TGameScreenOptions::OnEvent(IWidget* sender, int code, const IParamCollection* params) {
  TGameScreen::OnEvent(sender, code, params);
  if (!sender) return;
  const std::string name = sender->GetName();
  if (code == kEventButtonClick) {
    if (name == "button_close") return CloseSelf(nullptr);
    if (name == "button_highscores" && owner_) owner_->ShowScreen(kHighScoresScreen, nullptr);
    return;
  }
  if (code == kEventCheckBoxToggled) {
    const bool checked = sender->GetPropertyValue("CheckBoxState").AsBool(false);
    if (name == "checkbox_screenmode") return SetUserParam("FullScreenMode", Value(YesNo(checked)));
    if (name == "checkbox_widescreenmode") return SetUserParam("WideScreenMode", Value(YesNo(checked)));
    if (name == "checkbox_showhints") {
      SetUserParam("ShowHints", Value(YesNo(checked)));
      // The profile remembers it, and is saved at once: the main screen
      // takes the option from the profile on the next start, so a crash
      // before the next save would undo the change.
      TUserProfileCollection* profiles = owner_ ? owner_->GetUserProfiles() : nullptr;
      if (Ref<IUserProfile> current = profiles ? profiles->GetCurrent() : nullptr) {
        current->GetParams()->SetParam("ShowHints", Value(YesNo(checked)));
        if (IEngine* engine = owner_->GetEngine()) profiles->SaveUserProfiles(engine);
      }
    }
    return;
  }
  if (code == kEventTrackBarMoved) {
    const std::string position = std::to_string(sender->GetPropertyValue("position").AsInt(0));
    if (name == "trackbar_soundvolume") {
      SetUserParam("SoundVolume", Value(position));
      // The player hears the new volume.
      sender->PlaySound("sound_checksoundvolume", false, 0, 0);
    } else if (name == "trackbar_musicvolume") {
      SetUserParam("MusicVolume", Value(position));
    }
  }
}

bool TGameScreenOptions::HandleKey(uint32_t message, uint64_t key, int64_t flags) {
  if (message != kMsgKeyDown || key != kEscapeKey) return TGameScreen::HandleKey(message, key, flags);
  Ref<IWidget> focused = focus_;
  if (focused && focused->HandleKey(message, key, flags)) return true;
  CloseSelf(nullptr);
  return true;
}

}  // namespace kalio
