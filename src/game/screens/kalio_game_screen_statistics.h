// The statistics screen ("KalioGameScreenStatistics", "GS_Statistics"):
// shown with a finished day's results, it runs the results sequence (the
// template "stat_scenario", "KalioScenarioStatistics") and, on a bonus
// level, the mini-game efficiency ("stat_scenario_eff",
// "KalioScenarioStatisticsEfficiency"). A click on any of its widgets
// closes it with that widget's name as "widgetname".
//
// The results sequence counts the day's clients one by one (every "delay"
// ms): a paid client takes a seat on the podium station of its hearts
// ("station_stat0" to "station_stat5"), the others count as lost or not
// served; then the medal: none below the goal, "stat_medal" below the
// expert money, "stat_medal_expert" from it on.
//
// The efficiency sequence fills one column per mini-game type played and
// counts the efficiency E = 50 + round((good - bad) x 50 / all) (50 with no
// games) up to a peak P and back down to E.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "game/game_interfaces.h"
#include "shell/game_screen.h"
#include "widgets/state_scenario.h"

namespace kalio {

class TKalioGameScreenStatistics : public TGameScreen {
 public:
  static constexpr const char* kTypeName = "KalioGameScreenStatistics";
  static constexpr const char* kResultsTemplate = "stat_scenario";
  static constexpr const char* kEfficiencyTemplate = "stat_scenario_eff";
  static constexpr const char* kPodiumType = "stat";
  static constexpr int kPodiums = 6;

  void OnShow(const IParamCollection* params) override;
  void Hide() override;
  void OnEvent(IWidget* sender, int code, const IParamCollection* params) override;
  // Whether the results are still being revealed one by one.
  bool Revealing() const { return results_ && !results_->IsDead(); }

 private:
  void FindStations();
  Ref<IWidget> CreateFromTemplate(const std::string& name);

  std::vector<Ref<IStation>> stations_;
  Ref<IWidget> results_;
};

class TKalioStateScenarioStatistics : public TStateScenario {
 public:
  static constexpr const char* kTypeName = "KalioScenarioStatistics";
  static constexpr const char* kRevealTemplate = "scenario_make_visible_widgets";
  static constexpr const char* kExpertEffect = "expert";
  static constexpr int kDefaultDelay = 500;
  static constexpr int kDefaultMedalTime = 500;

  void Create() override;
  void Notify(int code, TAbstractObject* object) override;

  int Served() const { return served_; }
  int Lost() const { return lost_; }
  int NotServed() const { return notServed_; }
  int SkillPoints() const { return skillPoints_; }
  int ServedWithHearts(int hearts) const { return byHearts_.at(hearts); }

 private:
  void Start(const IParamCollection* results);
  void RevealClients(int dt);
  void ShowClient(IClient* client);
  void ShowCounts();
  void AwardMedal();
  void SetText(const std::string& path, const std::string& property, const std::string& text);

  Ref<IClientCollection> clients_;
  int lastShown_ = -1;
  int delay_ = kDefaultDelay;
  int accumulated_ = 0;
  int served_ = 0;
  int lost_ = 0;
  int notServed_ = 0;
  int skillPoints_ = 0;
  std::array<int, 6> byHearts_{};
  bool bonus_ = false;
  int goal_ = 0;
  int expert_ = 0;
  int earned_ = 0;
};

class TKalioStateScenarioStatisticsEfficiency : public TStateScenario {
 public:
  static constexpr const char* kTypeName = "KalioScenarioStatisticsEfficiency";
  static constexpr int kDefaultTime = 2000;

  void Create() override;
  void Notify(int code, TAbstractObject* object) override;

  // E from the sums of good, normal and bad results.
  static int Efficiency(int good, int normal, int bad);
  static int Peak(int efficiency);
  // The number shown t ms into the count of length total.
  static int ShownAt(int t, int total, int efficiency, int peak);
  int GetEfficiency() const { return efficiency_; }
  int GetPeak() const { return peak_; }

 private:
  void ShowValue(int value);

  int time_ = kDefaultTime;
  int efficiency_ = 50;
  int peak_ = 75;
};

}  // namespace kalio
