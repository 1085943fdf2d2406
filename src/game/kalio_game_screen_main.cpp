#include "game/kalio_game_screen_main.h"

#include "framework/multi_languages.h"
#include "shell/user_profile.h"

namespace kalio {

void TKalioGameScreenMain::Show(const IParamCollection* params) {
  // The check comes after the base has finished showing: a dialog opened
  // from inside it would be shown before this screen took its cursor and
  // focus, and would lose them to it.
  TGameScreen::Show(params);
  CheckProfile();
}

void TKalioGameScreenMain::OnChildClosed(const std::string& name, const IParamCollection* params) {
  TGameScreen::OnChildClosed(name, params);
  if (!owner_) return;
  TUserProfileCollection* profiles = owner_->GetUserProfiles();
  if (name == kNewUserScreen && params && profiles) {
    const std::string userName = params->GetParamValue("user_name", Value("")).AsString();
    if (!userName.empty()) {
      profiles->GetOrCreate(userName);
      profiles->SetCurrent(userName);
      profiles->SaveUserProfiles(GetEngine());
    }
  }
  if (!CheckProfile()) return;
  if (name == kMapScreen)
    owner_->ShowScreen(kHighScoresScreen, ParamsFromString("\\ShowNewRecord=yes").get());
}

bool TKalioGameScreenMain::CheckProfile() {
  if (!owner_) return false;
  TUserProfileCollection* profiles = owner_->GetUserProfiles();
  Ref<IUserProfile> current = profiles ? profiles->GetCurrent() : nullptr;
  if (!current) {
    owner_->ShowScreen(kNewUserScreen, ParamsFromString("\\Necessary=yes").get());
    return false;
  }
  SetLanguageMacro("username", current->GetName());
  if (Ref<IWidget> welcome = FindWidget("welcome_message"))
    welcome->SetPropertyValue("text_utf8", Value("%welcome%"));
  owner_->SetUserParam("ShowHints", current->GetParams()->GetParamValue("ShowHints", Value("yes")));
  return true;
}

}  // namespace kalio
