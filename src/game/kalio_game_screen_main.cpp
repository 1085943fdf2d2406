#include "game/kalio_game_screen_main.h"

#include "framework/multi_languages.h"
#include "platform/messages.h"
#include "shell/user_profile.h"

namespace kalio {

namespace {
constexpr uint64_t kEscapeKey = 27;
}  // namespace

void TKalioGameScreenMain::OnShow(const IParamCollection* params) {
  TGameScreen::OnShow(params);
  // The greeting is in place before the window appears.
  CheckProfile(true);
}

void TKalioGameScreenMain::OnShown(const IParamCollection* params) {
  TGameScreen::OnShown(params);
  // The name prompt waits for the window's show effect: only the top screen
  // is updated, so an effect covered at once would stay half-done, leaving
  // the menu half-faded over the loading screen's last picture.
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

bool TKalioGameScreenMain::HandleKey(uint32_t message, uint64_t key, int64_t flags) {
  if (message != kMsgKeyDown || key != kEscapeKey) return TGameScreen::HandleKey(message, key, flags);
  Ref<IWidget> focused = focus_;
  if (focused && focused->HandleKey(message, key, flags)) return true;
  // Escape asks, as the quit button does; a key held down asks once.
  if ((flags & platform::kKeyRepeatBit) == 0 && owner_) owner_->ShowScreen(kQuitScreen, nullptr);
  return true;
}

bool TKalioGameScreenMain::CheckProfile(bool greetOnly) {
  if (!owner_) return false;
  TUserProfileCollection* profiles = owner_->GetUserProfiles();
  Ref<IUserProfile> current = profiles ? profiles->GetCurrent() : nullptr;
  if (!current) {
    if (greetOnly) return false;
    owner_->ShowScreen(kNewUserScreen, ParamsFromString("\\Necessary=yes").get());
    return false;
  }
  SetLanguageMacro("username", current->GetName());
  if (Ref<IWidget> welcome = FindWidget("welcome_message"))
    welcome->SetPropertyValue("text_utf8", Value(current->IsNewPlayer() ? kWelcomeNew : kWelcomeBack));
  owner_->SetUserParam("ShowHints", current->GetParams()->GetParamValue("ShowHints", Value("yes")));
  return true;
}

}  // namespace kalio
