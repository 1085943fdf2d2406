// The level board: the hints. Each play hint may be shown once a level (its
// flag is set at the start when the hint's definition allows it for this
// level and player); the screen decides at last and tells the board
// whether it showed the hint.
#include "game/board/game_board_game.h"
#include "game/board/level_scoring.h"

namespace kalio {

namespace {

// A hint definition by name from the game's hint collection: a collection
// of named parameter objects.
Ref<IParamsPropertyObject> FindHint(const Value& hints, const std::string& name) {
  auto* collection = dynamic_cast<TPersistCollection*>(hints.AsObject().get());
  return collection ? Supports<IParamsPropertyObject>(collection->GetItem(Value(name))) : nullptr;
}

}  // namespace

void TGameBoardControlGame::InitHints() {
  deselectCount_ = cashRefusals_ = badMiniGameStreak_ = 0;
  for (int hint = 0; hint < kHintCount; ++hint) {
    const bool normalOnly = hint == kHintTrinkets || hint == kHintCandy;
    hintFlags_[hint] = (!normalOnly || !bonusLevel_) && CanShowHint(HintName(hint));
  }
}

bool TGameBoardControlGame::CanShowHint(const std::string& name) {
  IGameScreenOwner* game = Game();
  Ref<IUserProfile> profile = GetProfile();
  Ref<IParamsPropertyObject> hint = game && profile ? FindHint(game->GetParam(kHintsParam), name) : nullptr;
  if (!hint) return false;
  Ref<IParamCollection> params = hint->GetParams();
  if (params->GetParamValue("level_min", Value(1)).AsInt(1) > GetLevel() ||
      params->GetParamValue("level_max", Value(72)).AsInt(72) < GetLevel())
    return false;
  if (params->GetParamValue("show_always", Value("yes")).AsString() != "no") return true;
  return ProfileParam("showing_hints", "").find(name + "/") == std::string::npos;
}

bool TGameBoardControlGame::ShowHint(const std::string& name, IClient* client) {
  if (interactionMode_ != kModeNormal) return false;
  Ref<TParamCollection> params = NewParamCollection();
  params->SetParam("hint", Value(name));
  if (client) {
    THintBox box;
    box.boardWidth = GetWidth();
    box.boardHeight = GetHeight();
    box.hintWidth = static_cast<int>(GetPropertyValueDef("HintMessageWidth", Value(290)).AsInt(290));
    box.hintHeight = static_cast<int>(GetPropertyValueDef("HintMessageHeight", Value(140)).AsInt(140));
    const TPoint at{RoundHalfEven(client->GetAnchorLeft()), RoundHalfEven(client->GetAnchorTop())};
    const THintPlacement placed = PlaceHint(at, client->GetHeight(), box);
    params->SetParam("hint_top", Value(placed.top));
    params->SetParam("hint_left", Value(placed.left));
  }
  SendBoardEvent(kEventHint, params.get());
  return params->GetParamValue("show_hint", Value(false)).AsBool(false);
}

bool TGameBoardControlGame::ShowHintOnce(int hint, IClient* client) {
  if (!GetHintFlag(hint) || !ShowHint(HintName(hint), client)) return false;
  hintFlags_[hint] = false;
  return true;
}

}  // namespace kalio
