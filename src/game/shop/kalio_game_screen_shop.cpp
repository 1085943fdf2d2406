/*
 * Runs the shop screen between levels. OnShow picks the level (the profile's "Level", else 1,
 * replaced by the opening parameter "Level" when given) and asks the board to open on it. When
 * there is no board or OpenShop returns false, closePending_ makes Update close the screen at its
 * first tick, and OnShown skips the first-visit screen. The done button logs the visit and closes
 * the screen.
 */
#include "game/shop/kalio_game_screen_shop.h"

#include "platform/trace_log.h"
#include "shell/game.h"
#include "shell/user_profile.h"

namespace kalio {

// Null when nothing is at kBoardPath or the widget there is not a shop board.
Ref<IGameBoardControlShop> TKalioGameScreenShop::Board() {
  Ref<IWidget> board = FindWidget(kBoardPath);
  return Ref<IGameBoardControlShop>(dynamic_cast<IGameBoardControlShop*>(board.get()));
}

void TKalioGameScreenShop::OnShow(const IParamCollection* params) {
  TGameScreen::OnShow(params);
  Ref<IUserProfile> profile;
  if (TUserProfileCollection* profiles = owner_ ? owner_->GetUserProfiles() : nullptr)
    profile = profiles->GetCurrent();
  // Example: a profile "Level" of 3 with an opening "Level" of 5 opens the shop on 5; without
  // params it stays 3.
  level_ = profile ? static_cast<int>(profile->GetParams()->GetParamValue("Level", Value(1)).AsInt(1)) : 1;
  if (params) level_ = static_cast<int>(params->GetParamValue("Level", Value(level_)).AsInt(level_));
  Ref<IGameBoardControlShop> board = Board();
  if (!board) WriteLog("TKalioGameScreenShop.OnShow: no " + std::string(kBoardPath), LogLevel::Warning);
  closePending_ = !board || !board->OpenShop(level_);
}

void TKalioGameScreenShop::OnShown(const IParamCollection* params) {
  TGameScreen::OnShown(params);
  if (closePending_ || !owner_) return;
  TUserProfileCollection* profiles = owner_->GetUserProfiles();
  Ref<IUserProfile> profile = profiles ? profiles->GetCurrent() : nullptr;
  // A missing flag reads as "no", so only a profile's first visit gets past here.
  if (!profile || profile->GetParams()->GetParamValue(kShownFlag, Value("no")).AsString() == "yes") return;
  profile->GetParams()->SetParam(kShownFlag, Value("yes"));
  // The flag is already stored as "yes", so the screen is shown at most once per profile, and not
  // at all when it is not registered.
  if (owner_->GetScreens() && owner_->GetScreens()->Get(Value(kShoppingTimeScreen)))
    owner_->ShowScreen(kShoppingTimeScreen, nullptr);
}

void TKalioGameScreenShop::Update(int dt) {
  if (closePending_) {
    // Cleared before closing, so later updates do not close the screen again.
    closePending_ = false;
    CloseSelf(nullptr);
    return;
  }
  TGameScreen::Update(dt);
}

void TKalioGameScreenShop::OnEvent(IWidget* sender, int code, const IParamCollection* params) {
  TGameScreen::OnEvent(sender, code, params);
  // The base handler sees every event first; only a click from "button_done" ends the visit.
  if (code != kEventButtonClick || !sender || sender->GetName() != "button_done") return;
  if (Ref<IGameBoardControlShop> board = Board()) board->LogShopVisit();
  CloseSelf(nullptr);
}

}  // namespace kalio
