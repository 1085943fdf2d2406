// "Kalio_info_control": the panel beside the level board. It shows the
// day's money ("money"), the hearts ("hearts"), the goal and expert sums
// ("ScoreGoal", "ScoreExpert"), a row of coins ("coins") that fills
// towards the expert money, and the clock beside it ("../clock/..."). When
// the money passes the goal and then the expert money it marks each with
// its sound, its mark ("Goal", "Expert") and an effect from the screen's
// "scenario_group"; reaching the expert money also tells the board to cut
// the clients' remaining services.
#pragma once

#include <string>

#include "game/game_interfaces.h"
#include "widgets/control_widget.h"

namespace kalio {

class TKalioInfoControl : public TControlWidget, public virtual IKalioInfoControl {
 public:
  static constexpr const char* kTypeName = "Kalio_info_control";
  static constexpr const char* kGoalSound = "sound_target";
  static constexpr const char* kExpertSound = "sound_expert";
  static constexpr const char* kGoalEffect = "goal_money_reached";
  static constexpr const char* kExpertEffect = "expert_money_reached";
  static constexpr const char* kScenarioGroup = "scenario_group";
  static constexpr int kDefaultCoins = 50;
  static constexpr int kDefaultExpertCoins = 20;
  // Where the clock's hand stops when the time is over.
  static constexpr int kDefaultEndAngle = -180;

  void SetPropertyValue(const std::string& name, const Value& value) override;
  Value GetPropertyValue(const std::string& name) override;
  void Detach() override;

  void SetLevelDef(const Ref<IKalioLevelDef>& level) override;
  void ShowMoney(int value, bool animate) override;
  void ShowHearts(int value, bool animate) override;
  void ShowTimeOver() override;

  int GetGoal() const { return goal_; }
  int GetExpert() const { return expert_; }
  int GetMoneyShown() const { return money_; }
  // How many coins value fills: value x "expert_coins" / max(1, expert),
  // rounded halves to even.
  static int FilledCoins(int value, int expertCoins, int expert);

 private:
  // The panel's owner: the screen's window or a group on it.
  Ref<IWidget> Sibling(const std::string& path);
  IWidget* ScenarioGroup();
  // The mark appears anew with its effect.
  static void ShowMark(IWidget* mark);
  void StartEffect(const std::string& templateName);
  void GoalReached();
  void ExpertReached();
  void ShowClock(int secondsLeft);

  Ref<IKalioLevelDef> level_;
  int expert_ = 0;
  int goal_ = 0;
  int money_ = 0;
  int hearts_ = 0;
  int time_ = 0;
  std::string levelName_;
};

}  // namespace kalio
