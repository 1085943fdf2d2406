#include "game/screens/kalio_game_screen_game.h"

#include "platform/trace_log.h"
#include "shell/user_profile.h"

namespace kalio {

Ref<ILevelBoard> TKalioGameScreenGame::Board() {
  Ref<IWidget> board = FindWidget(kBoardPath);
  return Ref<ILevelBoard>(dynamic_cast<ILevelBoard*>(board.get()));
}

bool TKalioGameScreenGame::ShowChild(const std::string& name, const IParamCollection* params) {
  return owner_ && owner_->GetScreens() && owner_->GetScreens()->Get(Value(name)) &&
         owner_->ShowScreen(name, params);
}

void TKalioGameScreenGame::OnShow(const IParamCollection* params) {
  TGameScreen::OnShow(params);
  Ref<IUserProfile> profile;
  if (TUserProfileCollection* profiles = owner_ ? owner_->GetUserProfiles() : nullptr)
    profile = profiles->GetCurrent();
  level_ = profile ? static_cast<int>(profile->GetParams()->GetParamValue("level", Value(1)).AsInt(1)) : 1;
  replay_ = false;
  if (params) {
    level_ = static_cast<int>(params->GetParamValue("Level", Value(level_)).AsInt(level_));
    replay_ = params->GetParamValue("Replay", Value(false)).AsBool(false);
  }
  StartLevel(false);
}

void TKalioGameScreenGame::StartLevel(bool forced) {
  Ref<ILevelBoard> board = Board();
  if (!board) {
    WriteLog("TKalioGameScreenGame.StartLevel: no " + std::string(kBoardPath), LogLevel::Warning);
    return;
  }
  if (!forced && level_ >= 2) {
    Ref<ILevelDefRefCollection> levels =
        owner_ ? owner_->GetParam(kLevelDefRefsParam).AsObjectOf<ILevelDefRefCollection>() : nullptr;
    Ref<ILevelDefRef> ref = levels ? levels->GetRef(level_) : nullptr;
    if (ref && ref->GetLevelType() != "bonus" && ref->GetScreenName() != "GS_GameHiddenObjects") {
      Ref<TParamCollection> params = NewParamCollection();
      params->SetParam("level", Value(level_));
      if (ShowChild(kShopScreen, params.get())) return;
      WriteLog("TKalioGameScreenGame.StartLevel: " + std::string(kShopScreen) +
                   " cannot be shown; the level starts at once",
               LogLevel::Warning);
    }
  }
  bool tutorial = false;
  if (TUserProfileCollection* profiles = owner_ ? owner_->GetUserProfiles() : nullptr)
    if (Ref<IUserProfile> profile = profiles->GetCurrent())
      tutorial = level_ == 1 && !replay_ &&
                 profile->GetParams()->GetParamValue("showing_tutorial", Value("no")).AsString() == "no";
  board->StartLevel(level_, replay_, tutorial);
}

void TKalioGameScreenGame::Hide() {
  if (Ref<ILevelBoard> board = Board()) board->EndLevel();
  TGameScreen::Hide();
}

void TKalioGameScreenGame::OnEvent(IWidget* sender, int code, const IParamCollection* params) {
  TGameScreen::OnEvent(sender, code, params);
  switch (code) {
    case ILevelBoard::kEventLevelFinished:
      if (!ShowChild(kStatisticsScreen, params)) {
        WriteLog("TKalioGameScreenGame: " + std::string(kStatisticsScreen) +
                     " cannot be shown; the results go back at once",
                 LogLevel::Warning);
        LeaveLevel("");
      }
      return;
    case ILevelBoard::kEventLevelInfo:
      ShowChild(kLevelInfoScreen, params);
      return;
    case ILevelBoard::kEventDayChoice:
      ShowChild(kUserCustomsScreen, params);
      return;
    default:
      return;
  }
}

void TKalioGameScreenGame::OnChildClosed(const std::string& name, const IParamCollection* params) {
  TGameScreen::OnChildClosed(name, params);
  if (name == kShopScreen) {
    StartLevel(true);
  } else if (name == kStatisticsScreen) {
    LeaveLevel(params ? params->GetParamValue("widgetname", Value("")).AsString() : "");
  } else if (name == kUserCustomsScreen && params) {
    if (Ref<ILevelBoard> board = Board())
      board->ApplyDayCosts(params->GetParamValue("custom_choice", Value("0")).AsString());
  }
}

void TKalioGameScreenGame::LeaveLevel(const std::string& widgetName) {
  Ref<TParamCollection> result = NewParamCollection();
  result->SetParam("Level", Value(level_));
  result->SetParam("Replay", Value(replay_ ? "yes" : "no"));
  if (Ref<ILevelBoard> board = Board()) board->FillResults(result.get());
  result->SetParam("widgetname", Value(widgetName));
  CloseSelf(result.get());
}

}  // namespace kalio
