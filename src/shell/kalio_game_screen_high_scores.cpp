/*
 * Binds the "main" table to the screen's grid. When shown with "ShowNewRecord" = "yes", it submits
 * the current profile's result, then either opens the new-record screen or closes itself with
 * "new_record=no". When the clear query is answered "button_yes", it replaces every record with
 * the shipped table and saves.
 */
#include "shell/kalio_game_screen_high_scores.h"

#include <algorithm>

#include "shell/high_scores.h"
#include "shell/user_profile.h"

namespace kalio {

void TKalioGameScreenHighScores::ShowTable() {
  Ref<IWidget> grid = FindWidget("high_scores_grid");
  THighScores* scores = owner_ ? owner_->GetHighScores() : nullptr;
  if (!grid) return;
  TRecordTable* table = scores ? scores->FindTable("main") : nullptr;
  // No table gives Null, which clears the grid's table.
  grid->SetPropertyValue("recordtable", table ? Value(Ref<TRecordTable>(table)) : Value::Null());
  // The grid is invalidated so it redraws with the new binding.
  grid->Invalidate();
}

void TKalioGameScreenHighScores::Show(const IParamCollection* params) {
  // Hiding at once below may drop the last other reference to the screen.
  Ref<TAbstractObject> self(this);
  TGameScreen::Show(params);
  ShowTable();
  // Without params, or with anything other than "yes", the screen only shows the table.
  if (!params || params->GetParamValue("ShowNewRecord", Value("no")).AsString() != "yes") return;
  if (SubmitNewRecord()) {
    // Shown again so the grid picks up the new or moved row and its highlight.
    ShowTable();
    if (owner_) owner_->ShowScreen(kNewRecordScreen, nullptr);
  } else {
    CloseSelf(ParamsFromString("\\new_record=no").get());
  }
}

bool TKalioGameScreenHighScores::SubmitNewRecord() {
  if (!owner_) return false;
  THighScores* scores = owner_->GetHighScores();
  TUserProfileCollection* profiles = owner_->GetUserProfiles();
  Ref<IUserProfile> profile = profiles ? profiles->GetCurrent() : nullptr;
  if (!scores || !profile) return false;
  Ref<ILevelDisplayNames> levels = owner_->GetParam("LevelDefRefs").AsObjectOf<ILevelDisplayNames>();
  if (!levels) return false;
  IParamCollection* own = profile->GetParams();
  const int level = static_cast<int>(
      std::min<int64_t>(kLastLevel, own->GetParamValue("level", Value(kLastLevel)).AsInt(kLastLevel)));
  std::string levelName;
  // The returned flag is ignored; levelName keeps whatever the call leaves in it.
  levels->GetLevelDisplayName(level, levelName);
  Ref<TParamCollection> values = NewParamCollection();
  values->SetParam("Player", Value(profile->GetName()));
  // Earnings pass as stored; SubmitRecord parses them, so a value that is not a number counts as 0
  // and is refused.
  values->SetParam("Score", own->GetParamValue("earnings", Value(0)));
  values->SetParam("Level", Value(levelName));
  // "no" makes SubmitRecord treat the entry as the player's own and update it in place.
  values->SetParam("Const", Value("no"));
  const bool result = scores->SubmitRecord(values.get(), "main");
  // Saved whether or not the submission changed anything.
  scores->SaveHighScores(GetEngine());
  return result;
}

void TKalioGameScreenHighScores::OnChildClosed(const std::string& name, const IParamCollection* params) {
  TGameScreen::OnChildClosed(name, params);
  // Reacts only to the clear query closing through "button_yes".
  if (name != kClearQueryScreen || !params || params->Get("Button").AsString() != "button_yes") return;
  THighScores* scores = owner_ ? owner_->GetHighScores() : nullptr;
  if (!scores) return;
  // Cleared first because table loading appends; true forces the shipped file.
  scores->ClearTables();
  scores->LoadHighScores(GetEngine(), true);
  scores->SaveHighScores(GetEngine());
  ShowTable();
}

}  // namespace kalio
