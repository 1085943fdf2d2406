// The board's base: starting, building and clearing a level, and the salon
// with its resource groups.
#include <optional>
#include <sstream>
#include <vector>

#include "game/board/game_board_base.h"
#include "game/defs/level_play.h"
#include "shell/game.h"

namespace kalio {

namespace {

// Splits on ';' and drops empty pieces, so "a;;b;" gives {"a", "b"} and "" gives an empty list.
std::vector<std::string> SplitList(const std::string& list) {
  std::vector<std::string> items;
  std::istringstream in(list);
  for (std::string item; std::getline(in, item, ';');)
    if (!item.empty()) items.push_back(item);
  return items;
}

// Returns def when there is no object, as for a salon without a previous one.
std::string ParamText(const IParamsPropertyObject* object, const std::string& name, const std::string& def) {
  return object ? object->GetParams()->GetParamValue(name, Value(def)).AsString(def) : def;
}

}  // namespace

void TGameBoardControlBase::StartLevel(int level, bool replay, bool) {
  // The main screen may have published the definitions after this board
  // was attached.
  ReadGlobals(true);
  // The start stops only when both the salon and the level definitions are missing; with either
  // one present, the load is still attempted.
  if (!salonDefs_ && !levels_) return;
  IGameScreenOwner* game = Game();
  TUserProfileCollection* profiles = game ? game->GetUserProfiles() : nullptr;
  profile_ = profiles ? profiles->GetCurrent() : nullptr;
  SetLevelNumber(level, true);
  replay_ = replay;
  // The board is cleared before the new level is loaded, so widgets, clients and stations from the
  // previous day never mix with the new salon.
  ClearBoard();
  ClearCounters();
  // A level that cannot be played (no file, no salon, a broken path graph)
  // leaves the board without level and salon; the reason is logged.
  std::optional<TLevelPlayData> play = LoadLevelForPlay(levels_.get(), salonDefs_.get(), level);
  SetLevelDef(play ? play->level : nullptr);
  // The salon is dropped first so that a level that fails to load leaves the board with none.
  SetSalon(nullptr);
  if (play) SetSalon(play->salon);
  // On a replay, or without a level, no new items are granted; purchases stored in the profile
  // still load.
  LoadBoughtItems(replay || !levelDef_ ? nullptr : levelDef_->GetNewItems());
  const int seconds =
      levelDef_ ? static_cast<int>(levelDef_->GetParams()->GetParamValue("time", Value(0)).AsInt(0)) : 0;
  // The level's "time" is in seconds: 120 becomes 120000 ms, and a missing value gives 0.
  SetTimeLeft(seconds * 1000);
  SetMoney(0, false);
  SetHearts(0, false);
  // Scenery is built last, from the salon set just above.
  BuildSalon();
}

void TGameBoardControlBase::EndLevel() { ClearBoard(); }

// Resources are swapped only when the salon's name differs from the one the game last recorded.
// Consecutive levels in the same salon therefore reload nothing. A null salon leaves the recorded
// name untouched.
void TGameBoardControlBase::SetSalon(const Ref<ISalonDef>& salon) {
  salon_ = salon;
  IGameScreenOwner* game = Game();
  if (!salon || !game) return;
  const std::string current = game->GetParam(kSalonNameParam).AsString();
  if (salon->GetName() == current) return;
  SwapSalonResources(current, salon.get());
  game->SetParam(kSalonNameParam, Value(salon->GetName()));
}

// The two resource lists are compared as raw text, so identical lists do nothing. Otherwise every
// group of the old list is unloaded and every group of the new list loaded, which means a group
// named in both is unloaded and then loaded again.
void TGameBoardControlBase::SwapSalonResources(const std::string& oldSalon, const ISalonDef* salon) {
  Ref<ISalonDef> old = salonDefs_ && !oldSalon.empty() ? salonDefs_->Get(Value(oldSalon)) : nullptr;
  const std::string oldList = ParamText(old.get(), "resources", "");
  const std::string newList = ParamText(salon, "resources", "");
  if (oldList == newList) return;
  auto* game = dynamic_cast<TGame*>(Game());
  IEngine* engine = game ? game->GetEngine() : nullptr;
  if (!engine || !game->GetResourceFiles()) return;
  // The resource groups are the game's resource files; other names are
  // skipped.
  auto file = [game](const std::string& group) -> Ref<TResourceFile> {
    for (const Ref<TResourceFile>& f : game->GetResourceFiles()->Files())
      if (KeysEqual(f->GetName(), group)) return f;
    return nullptr;
  };
  for (const std::string& group : SplitList(oldList))
    if (file(group)) engine->UnloadResources(group);
  for (const std::string& group : SplitList(newList))
    if (Ref<TResourceFile> f = file(group)) engine->LoadResources(f->GetFileName(), group, false);
}

// Each template that is a widget factory adds one scenery widget; other items in the collection
// are skipped.
void TGameBoardControlBase::BuildSalon() {
  TWidgetFactoryCollection* templates = salon_ ? salon_->GetTemplates() : nullptr;
  if (!templates) return;
  for (int i = 0; i < templates->Count(); ++i) {
    Ref<IWidgetFactory> factory(dynamic_cast<IWidgetFactory*>(templates->GetItem(Value(i)).get()));
    if (Ref<IWidget> scenery = factory ? factory->CreateWidget(nullptr) : nullptr) AddWidget(scenery);
  }
}

// Empties clients, stations and widgets, and drops the bought list, which the next LoadBoughtItems
// recreates. Widgets are first marked dead and then removed in one pass. The scenario group's
// effects are cleared the same way.
void TGameBoardControlBase::ClearBoard() {
  if (trinkets_) trinkets_->ClearTrinkets();
  clients_->Clear();
  stations_->Clear();
  boughtItems_.reset();
  std::vector<Ref<IWidget>> children = widgets_->Snapshot();
  for (auto it = children.rbegin(); it != children.rend(); ++it) (*it)->SetDead(true);
  widgets_->RemoveDead();
  effects_.clear();
  if (IWidget* group = ScenarioGroup()) {
    for (const Ref<IWidget>& effect : group->GetChildren()->Snapshot()) effect->SetDead(true);
    group->GetChildren()->RemoveDead();
  }
}

}  // namespace kalio
