/*
 * Drives a level's info panel: the goal and expert sums, the money counter with its row of coins,
 * the hearts and the clock. SetLevelDef has to come first, since the clock reads level_ and the
 * money thresholds use goal_ and expert_. ShowMoney compares each new value with the previous one
 * and fires the goal and expert reactions when the value crosses them upward. The clock, the
 * scenario group and the game board are siblings, reached through "../".
 */
#include "game/screens/kalio_info_control.h"

#include <algorithm>
#include <cmath>

#include "widgets/widget_collection.h"

namespace kalio {

namespace {
std::string Money(int64_t n) { return FormatThousands(n, ThousandsSeparator()); }
}  // namespace

int TKalioInfoControl::FilledCoins(int value, int expertCoins, int expert) {
  // The expert sum maps to expertCoins coins, and the divisor is at least 1. For example, 1500 of
  // an expert 2000 with 10 coins gives 7.5, which rounds to 8. The result may exceed the row,
  // which ShowMoney caps.
  return static_cast<int>(
      std::nearbyint(static_cast<double>(value) * expertCoins / static_cast<double>(std::max(1, expert))));
}

void TKalioInfoControl::SetPropertyValue(const std::string& name, const Value& value) {
  // A conversion error on "time" or "level" is logged and the value dropped. Every other name goes
  // to the base control.
  try {
    if (name == "time") {
      time_ = static_cast<int>(value.ToInt());
      ShowClock(time_);
      return;
    }
    if (name == "level") {
      levelName_ = value.AsString();
      if (Ref<IWidget> label = GetChild("level")) label->SetPropertyValue("text", Value(levelName_));
      return;
    }
  } catch (const std::exception& e) {
    LogSetPropertyError("TKalioInfoControl", name, e.what());
    return;
  }
  TControlWidget::SetPropertyValue(name, value);
}

Value TKalioInfoControl::GetPropertyValue(const std::string& name) {
  if (name == "time") return Value(time_);
  if (name == "level") return Value(levelName_);
  return TControlWidget::GetPropertyValue(name);
}

void TKalioInfoControl::Detach() {
  level_.reset();
  TControlWidget::Detach();
}

Ref<IWidget> TKalioInfoControl::Sibling(const std::string& path) { return FindWidget("../" + path); }

IWidget* TKalioInfoControl::ScenarioGroup() {
  Ref<IWidget> group = Sibling(kScenarioGroup);
  return group && group->GetChildren() ? group.get() : nullptr;
}

void TKalioInfoControl::SetLevelDef(const Ref<IKalioLevelDef>& level) {
  level_ = level;
  // A null level clears level_ but keeps the last goal and expert sums.
  if (!level) return;
  Ref<IParamCollection> p = level->GetParams();
  goal_ = static_cast<int>(p->GetParamValue("goal_money", Value(0)).AsInt(0));
  expert_ = static_cast<int>(p->GetParamValue("expert_money", Value(0)).AsInt(0));
  if (Ref<IWidget> w = GetChild("ScoreGoal")) w->SetPropertyValue("text", Value(Money(goal_)));
  if (Ref<IWidget> w = GetChild("ScoreExpert")) w->SetPropertyValue("text", Value(Money(expert_)));
  // The marks are hidden while effects are off, so they come back only through ShowMark.
  for (const char* mark : {"Goal", "Expert"})
    if (Ref<IWidget> w = GetChild(mark)) {
      w->SetPropertyValue("enable_effects", Value(false));
      w->SetVisible(false);
      w->SetPropertyValue("enable_effects", Value(true));
    }
  if (Ref<IWidget> closed = Sibling("clock/closed")) {
    closed->SetVisible(false);
    closed->Pause();
  }
}

void TKalioInfoControl::ShowMark(IWidget* mark) {
  if (!mark) return;
  // The mark is restarted and hidden without effects, then shown with effects on, so it plays even
  // if it was already visible.
  mark->Restart();
  mark->SetPropertyValue("enable_effects", Value(false));
  mark->SetVisible(false);
  mark->SetPropertyValue("enable_effects", Value(true));
  mark->SetVisible(true);
}

void TKalioInfoControl::StartEffect(const std::string& templateName) {
  IWidget* group = ScenarioGroup();
  auto* groupOwner = dynamic_cast<IWidgetOwner*>(group);
  if (!groupOwner) return;
  Ref<IWidget> effect = groupOwner->CreateFromFactory(templateName, nullptr);
  // An effect whose name is already in the group is not added a second time.
  if (!effect || group->GetChild(effect->GetName())) return;
  group->GetChildren()->AddWidget(effect);
}

void TKalioInfoControl::GoalReached() {
  PlaySound(kGoalSound, false, 0, 0);
  ShowMark(GetChild("Goal").get());
  StartEffect(kGoalEffect);
}

void TKalioInfoControl::ExpertReached() {
  ShowMark(GetChild("Expert").get());
  PlaySound(kExpertSound, false, 0, 0);
  // A running goal effect is paused and removed before the expert effect starts. Then the board
  // trims its remaining services.
  if (IWidget* group = ScenarioGroup())
    if (Ref<IWidget> running = group->GetChild(kGoalEffect)) {
      running->Pause();
      group->GetChildren()->RemoveWidget(running.get());
    }
  StartEffect(kExpertEffect);
  Ref<IWidget> board = Sibling("gameboard");
  if (auto* game = dynamic_cast<ILevelBoard*>(board.get())) game->TrimRemainingServices();
}

void TKalioInfoControl::ShowMoney(int value, bool animate) {
  // The checks use the old money_. A jump past both sums fires the goal first and then the expert.
  // Falling below a sum and rising again fires it again.
  if (money_ < goal_ && value >= goal_) GoalReached();
  if (money_ < expert_ && value >= expert_) ExpertReached();
  money_ = value;
  if (Ref<IWidget> money = GetChild("money")) {
    money->SetPropertyValue("value", Value(value));
    if (!animate) money->SetPropertyValue("animation", Value(true));
  }
  Ref<IWidget> coins = GetChild("coins");
  TWidgetCollection* row = coins ? coins->GetChildren() : nullptr;
  if (!row) return;
  const int count =
      static_cast<int>(coins->GetPropertyValueDef("coins", Value(kDefaultCoins)).AsInt(kDefaultCoins));
  const int perExpert = static_cast<int>(
      coins->GetPropertyValueDef("expert_coins", Value(kDefaultExpertCoins)).AsInt(kDefaultExpertCoins));
  const int filled = FilledCoins(value, perExpert, expert_);
  for (int i = 0; i < count && i < row->WidgetCount(); ++i) row->WidgetAt(i)->SetVisible(i < filled);
}

void TKalioInfoControl::ShowHearts(int value, bool animate) {
  hearts_ = value;
  if (Ref<IWidget> hearts = GetChild("hearts")) {
    hearts->SetPropertyValue("value", Value(value));
    if (!animate) hearts->SetPropertyValue("animation", Value(true));
  }
}

void TKalioInfoControl::ShowTimeOver() {
  if (Ref<IWidget> hand = Sibling("clock/clock_hand"))
    hand->SetPropertyValue("angle", hand->GetPropertyValueDef("endangle", Value(kDefaultEndAngle)));
  if (Ref<IWidget> closed = Sibling("clock/closed")) {
    closed->SetVisible(true);
    closed->Restart();
  }
}

void TKalioInfoControl::ShowClock(int secondsLeft) {
  Ref<IWidget> hand = Sibling("clock/clock_hand");
  if (hand) hand->Pause();
  if (!level_) return;
  const int total = static_cast<int>(level_->GetParams()->GetParamValue("time", Value(0)).AsInt(0));
  if (total <= 0) return;
  // b grows from 0 to 180 as the time passes, and secondsLeft is counted as at least 1. With total
  // 120 and 30 left, b is 135, the hand angle is -45 and the passed arc starts at 135.
  const int b = (total - std::max(1, secondsLeft)) * 180 / total;
  if (hand) hand->SetPropertyValue("angle", Value(90 - b));
  if (Ref<IWidget> passed = Sibling("clock/passed_clock")) passed->SetPropertyValue("startangle", Value(b));
}

}  // namespace kalio
