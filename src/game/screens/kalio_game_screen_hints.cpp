/*
 * Shows the board's hints on top of a level screen. OnEvent forwards the board's hint request to
 * ShowHint. ShowHint applies its checks in order: the owner's "ShowHints" setting, the hint's
 * definition in the owner's hint collection, the definition's level range, the per-player shown
 * list, and the definition's picture state. If all pass, it places and shows the hints widget,
 * tells the board through the same parameter collection, and pauses the board. The close button
 * calls CloseHint, which hides the widget and resumes the board.
 */
#include "game/screens/kalio_game_screen_hints.h"

#include <limits>

#include "shell/user_profile.h"

namespace kalio {

Ref<IGameBoardControl> TKalioGameScreenHints::HintBoard() {
  Ref<IWidget> board = FindWidget(kBoardPath);
  return Ref<IGameBoardControl>(dynamic_cast<IGameBoardControl*>(board.get()));
}

bool TKalioGameScreenHints::ShowHint(IParamCollection* params) {
  if (!owner_ || !params) return false;
  // A missing "ShowHints" setting counts as hints off.
  const Value wanted = owner_->GetParam("ShowHints");
  if (wanted.IsUnassigned() || !wanted.AsBool(false)) return false;
  const std::string name = params->GetParamValue("hint", Value("")).AsString();
  auto* hints = dynamic_cast<TPersistCollection*>(owner_->GetParam(kHintsParam).AsObject().get());
  Ref<IParamsPropertyObject> hint =
      hints ? Supports<IParamsPropertyObject>(hints->GetItem(Value(name))) : nullptr;
  if (!hint) return false;
  Ref<IParamCollection> def = hint->GetParams();
  Ref<IGameBoardControl> board = HintBoard();
  // The level range is only checked when a board control is found. Without one, the hint is shown
  // on any level.
  if (board) {
    const int level = board->GetLevel();
    if (def->GetParamValue("level_min", Value(1)).AsInt(1) > level ||
        def->GetParamValue("level_max", Value(kDefaultLevelMax)).AsInt(kDefaultLevelMax) < level)
      return false;
  }
  // For a hint shown only once, the profile's "showing_hints" list is searched for the name
  // followed by "/". With a list of "tip1/tip3/", hint "tip3" is skipped, while hint "tip2" is
  // shown and the list becomes "tip1/tip3/tip2/", saved at once.
  if (def->GetParamValue("show_always", Value("yes")).AsString() == "no") {
    TUserProfileCollection* profiles = owner_->GetUserProfiles();
    Ref<IUserProfile> profile = profiles ? profiles->GetCurrent() : nullptr;
    if (profile) {
      IParamCollection* p = profile->GetParams();
      const std::string shown = p->GetParamValue("showing_hints", Value("")).AsString();
      if (shown.find(name + "/") != std::string::npos) return false;
      p->SetParam("showing_hints", Value(shown + name + "/"));
      profiles->SaveUserProfiles(GetEngine());
    }
  }
  // The definition's "state" picks the picture and must lie in 0 to states_count−1. A missing
  // state is -1 and is rejected, while a missing count allows any non-negative state.
  const int64_t state = def->GetParamValue("state", Value(-1)).AsInt(-1);
  const int64_t count =
      def->GetParamValue("states_count", Value(std::numeric_limits<int32_t>::max())).AsInt(0);
  if (state < 0 || state >= count) return false;
  if (Ref<IWidget> widget = FindWidget(kHintsWidget)) {
    // The widget is moved to the position the board sent, defaulting to 0,0.
    widget->SetAnchorLeft(static_cast<double>(params->GetParamValue("hint_left", Value(0)).AsInt(0)));
    widget->SetAnchorTop(static_cast<double>(params->GetParamValue("hint_top", Value(0)).AsInt(0)));
    widget->SetPropertyValue("state", Value(state));
    widget->SetVisible(true);
  }
  // Written back into the board's own collection, so the board can see that the hint was shown.
  params->SetParam("show_hint", Value(true));
  if (board) board->Pause();
  return true;
}

void TKalioGameScreenHints::CloseHint() {
  if (Ref<IWidget> widget = FindWidget(kHintsWidget)) {
    widget->SetVisible(false);
    widget->SetPropertyValue("state", Value(-1));
  }
  if (Ref<IGameBoardControl> board = HintBoard()) board->Resume();
}

void TKalioGameScreenHints::OnEvent(IWidget* sender, int code, const IParamCollection* params) {
  TGameScreen::OnEvent(sender, code, params);
  if (code == ILevelBoard::kEventHint) {
    // The board reads the answer from the collection it sent.
    ShowHint(const_cast<IParamCollection*>(params));
  } else if (code == 1 && sender && sender->GetName() == kCloseButton) {
    CloseHint();
  }
}

}  // namespace kalio
