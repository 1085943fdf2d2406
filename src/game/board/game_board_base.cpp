// The board's base: creation, attaching to the screen and the game,
// loading and saving, counters, the information panel's numbers, the pool
// and the effects.
#include "game/board/game_board_base.h"

#include <algorithm>
#include <vector>

#include "framework/storage_values.h"

namespace kalio {

// Runs the base creation first, then gives the board fresh, empty collections for its stations,
// animation pools and clients.
void TGameBoardControlBase::Create() {
  TControlWidget::Create();
  stations_ = NewStationCollection();
  pools_ = NewAnimationPoolCollection();
  clients_ = NewClientCollection();
}

// Takes the scene off the trinket manager before the board goes away. The manager exists only if
// SetOwner has made one.
TGameBoardControlBase::~TGameBoardControlBase() {
  if (trinkets_) trinkets_->SetScene(nullptr);
}

// Follows owner, then window, then the window as event handler, then its screen owner. A missing
// link or a wrong type at any step gives null.
IGameScreenOwner* TGameBoardControlBase::Game() const {
  if (!owner_) return nullptr;
  Ref<TAbstractObject> window = owner_->GetWindow();
  auto* handler = dynamic_cast<IEventHandler*>(window.get());
  Ref<TAbstractObject> game = handler ? handler->GetScreenOwner() : nullptr;
  return dynamic_cast<IGameScreenOwner*>(game.get());
}

bool TGameBoardControlBase::DebugShortcutsEnabled() const {
  IGameScreenOwner* game = Game();
  // The setting defaults to "no" and reads as false when it cannot be read as a bool, so the
  // shortcuts stay off without a game or without the setting.
  return game && game->GetParamDef(kDebugShortcutsSetting, Value("no")).AsBool(false);
}

namespace {

// A missing or wrong-typed value leaves the field empty.
template <class I>
void ReadGlobal(IGameScreenOwner* game, const char* name, bool onlyMissing, Ref<I>& field) {
  // With onlyMissing, a field that is already set is kept. Otherwise the field is always
  // overwritten, and becomes null when there is no game.
  if (onlyMissing && field) return;
  field = game ? game->GetParam(name).template AsObjectOf<I>() : nullptr;
}

}  // namespace

void TGameBoardControlBase::ReadGlobals(bool onlyMissing) {
  IGameScreenOwner* game = Game();
  ReadGlobal(game, kClientTypesParam, onlyMissing, clientTypes_);
  ReadGlobal(game, kStationTypesParam, onlyMissing, stationTypes_);
  ReadGlobal(game, kSalonsDefParam, onlyMissing, salonDefs_);
  ReadGlobal(game, kLevelDefRefsParam, onlyMissing, levels_);
  ReadGlobal(game, kServicesParam, onlyMissing, services_);
}

void TGameBoardControlBase::SetOwner(IWidgetOwner* owner) {
  TControlWidget::SetOwner(owner);
  // A null owner skips the reads, so the definitions keep whatever they held before.
  if (!owner) return;
  ReadGlobals(false);
  IGameScreenOwner* game = Game();
  cursors_ = game ? game->GetCursors() : nullptr;
  // The trinket manager is made once and kept when the board changes owner. If the created object
  // is not an ITrinketManager, the field stays empty and the next SetOwner tries again.
  if (!trinkets_)
    trinkets_ =
        Ref<ITrinketManager>(dynamic_cast<ITrinketManager*>(CreateObjectFromString(kTrinketManager).get()));
}

// Drops the cursor set and the information panel before the base detach, so that neither is used
// off the screen.
void TGameBoardControlBase::Detach() {
  cursors_ = nullptr;
  infoControl_.reset();
  TControlWidget::Detach();
}

void TGameBoardControlBase::DoLoad(IHierStorage* node) {
  TControlWidget::DoLoad(node);
  // A fresh collection replaces the current pools before loading, so pools from before the load
  // are not mixed with the saved ones.
  pools_ = NewAnimationPoolCollection();
  LoadObjectChild(pools_.get(), node, "animation_pools", 0);
}

void TGameBoardControlBase::DoSave(IHierStorage* node) {
  TControlWidget::DoSave(node);
  auto* pools = dynamic_cast<ICollection*>(pools_.get());
  // An empty pool collection writes no "animation_pools" child.
  if (pools && pools->Count() > 0) SaveObjectChild(pools_.get(), node, "animation_pools");
}

// Counters and the panel's numbers

int TGameBoardControlBase::GetCounter(int index) const {
  // An index outside 0..kCounterCount-1 reads as 0, and SetCounter ignores it.
  return index >= 0 && index < kCounterCount ? counters_[static_cast<size_t>(index)] : 0;
}

void TGameBoardControlBase::SetCounter(int index, int value) {
  if (index >= 0 && index < kCounterCount) counters_[static_cast<size_t>(index)] = value;
}

void TGameBoardControlBase::SetLevelDef(const Ref<IKalioLevelDef>& level) {
  levelDef_ = level;
  if (infoControl_) infoControl_->SetLevelDef(level);
}

void TGameBoardControlBase::SetLevelNumber(int level, bool notify) {
  level_ = level;
  // The panel shows the level's display name from the level references, and only when the caller
  // asks for it.
  if (notify && infoControl_ && levels_)
    infoControl_->SetPropertyValue("level", Value(levels_->GetDisplayName(level)));
}

void TGameBoardControlBase::SetTimeLeft(int ms) {
  timeLeft_ = ms;
  // Whole seconds, truncated and clamped at zero: 2999 ms shows 2, and -1500 ms gives -1, which
  // shows 0.
  if (infoControl_) infoControl_->SetPropertyValue("time", Value(std::max(0, ms / 1000)));
}

void TGameBoardControlBase::SetMoney(int value, bool animate) {
  money_ = value;
  if (infoControl_) infoControl_->ShowMoney(value, animate);
}

void TGameBoardControlBase::SetHearts(int value, bool animate) {
  hearts_ = value;
  if (infoControl_) infoControl_->ShowHearts(value, animate);
}

// The pool

Ref<IWidget> TGameBoardControlBase::TakeFromPool(const std::string& key) { return pools_->TakeFromPool(key); }

void TGameBoardControlBase::ReturnToPool(const Ref<IWidget>& widget, const std::string& key) {
  pools_->ReturnToPool(widget, key);
}

// Effects

IWidget* TGameBoardControlBase::ScenarioGroup() const {
  if (!owner_) return nullptr;
  Ref<IWidget> group = owner_->FindWidget(std::string("window:/") + kScenarioGroup);
  // The group counts only if it has a children list, since effects are added to that list.
  return group && group->GetChildren() ? group.get() : nullptr;
}

Ref<IWidget> TGameBoardControlBase::ShowEffect(const std::string& templateName,
                                               const IParamCollection* params, bool tracked) {
  IWidget* group = ScenarioGroup();
  auto* groupOwner = dynamic_cast<IWidgetOwner*>(group);
  if (!groupOwner) return nullptr;
  Ref<IWidget> effect = groupOwner->CreateFromFactory(templateName, params);
  // Refused when the group cannot make the template, or when a child of the effect's name is
  // already in the group.
  if (!effect || group->GetChild(effect->GetName())) return nullptr;
  group->GetChildren()->AddWidget(effect);
  effect->SetPropertyValue(kBoardProperty, Value(Ref<IGameBoardControl>(this)));
  // A name stays listed once: an effect of that name that left the group
  // unseen is still waiting for its end to be noticed.
  const std::string entry = effect->GetName() + ";";
  if (tracked && (";" + effects_).find(";" + entry) == std::string::npos) effects_ += entry;
  return effect;
}

void TGameBoardControlBase::EffectFinished(const std::string& name) {
  // Whole entries only: finishing "coin" leaves "bigcoin" listed.
  const std::string listed = ";" + effects_;
  // listed carries one extra leading ";", so the match position in listed is where the name starts
  // in effects_. For example, with "a;coin;" the search finds ";coin;" at 2, and erasing 5
  // characters at 2 of effects_ leaves "a;".
  const size_t at = listed.find(";" + name + ";");
  if (at != std::string::npos) effects_.erase(at, name.size() + 1);
}

void TGameBoardControlBase::CheckEffects() {
  if (effects_.empty()) return;
  IWidget* group = ScenarioGroup();
  std::vector<std::string> names;
  // The names are collected before any check, because EffectFinished edits effects_ while the
  // checks run.
  for (size_t start = 0, end; (end = effects_.find(';', start)) != std::string::npos; start = end + 1)
    names.push_back(effects_.substr(start, end - start));
  for (const std::string& name : names) {
    Ref<IWidget> effect = group ? group->GetChild(name) : nullptr;
    // Without the scenario group, every tracked effect counts as finished.
    if (!effect || effect->IsDead()) EffectFinished(name);
  }
}

void TGameBoardControlBase::Update(int dt) {
  TControlWidget::Update(dt);
  // Effects are checked after the children have had their frame, so an effect that died this frame
  // is noticed in the same frame.
  CheckEffects();
}

}  // namespace kalio
