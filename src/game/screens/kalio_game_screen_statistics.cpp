/*
 * Shows a finished day's results in two state-scenario widgets built from templates, which run
 * independently once started. OnShow adds the results sequence to the window and starts it by
 * notifying it with code 1 and the shown parameters. On a bonus level it also adds the efficiency
 * sequence the same way. Both sequences hand a "name=ms" schedule to a tracked reveal widget so
 * their widgets appear one by one. Hide empties the podium stations and the "Clients" group and
 * drops the results widget.
 */
#include "game/screens/kalio_game_screen_statistics.h"

#include <algorithm>
#include <cmath>

#include "framework/multi_languages.h"
#include "widgets/widget_collection.h"

namespace kalio {

namespace {

std::string Money(int64_t n) { return FormatThousands(n, ThousandsSeparator()); }

int IntParam(const IParamCollection* params, const std::string& name, int def) {
  return params ? static_cast<int>(params->GetParamValue(name, Value(def)).AsInt(def)) : def;
}

// Empty pieces are dropped, so "a//b/" gives {"a", "b"} and an empty text gives no parts.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t from = 0;
  while (from < text.size()) {
    const size_t at = text.find(separator, from);
    const std::string part = text.substr(from, at == std::string::npos ? std::string::npos : at - from);
    if (!part.empty()) parts.push_back(part);
    if (at == std::string::npos) break;
    from = at + 1;
  }
  return parts;
}

}  // namespace

// ---- the screen ------------------------------------------------------------------------

void TKalioGameScreenStatistics::FindStations() {
  // Looks up "station_stat0" to "station_stat5" and skips any that is missing or not an IStation,
  // so stations_ can hold fewer than kPodiums. Each found station gets the podium type, which is
  // null when the owner or the type collection is missing.
  stations_.clear();
  Ref<IStationTypeCollection> types =
      owner_ ? owner_->GetParam(kStationTypesParam).AsObjectOf<IStationTypeCollection>() : nullptr;
  Ref<IParamsPropertyObject> type = types ? types->GetStationType(Value(kPodiumType)) : nullptr;
  for (int n = 0; n < kPodiums; ++n) {
    Ref<IWidget> widget = FindWidget("station_stat" + std::to_string(n));
    auto* station = dynamic_cast<IStation*>(widget.get());
    if (!station) continue;
    station->SetStationType(type);
    stations_.push_back(Ref<IStation>(station));
  }
}

Ref<IWidget> TKalioGameScreenStatistics::CreateFromTemplate(const std::string& name) {
  auto* window = dynamic_cast<IWidgetOwner*>(Window());
  return window ? window->CreateFromFactory(name, nullptr) : nullptr;
}

void TKalioGameScreenStatistics::OnShow(const IParamCollection* params) {
  TGameScreen::OnShow(params);
  FindStations();
  TWidgetCollection* children = Window() ? Window()->GetChildren() : nullptr;
  // Without window children, or when the template yields nothing, the screen closes at once with
  // the parameters it was shown with.
  results_ = children ? CreateFromTemplate(kResultsTemplate) : nullptr;
  if (!results_) {
    CloseSelf(params);
    return;
  }
  children->AddWidget(results_);
  // Code 1 is the notification the sequence's Notify answers by calling Start with these results.
  results_->Notify(1, const_cast<IParamCollection*>(params));
  if (params && params->GetParamValue("is_bonus_level", Value(false)).AsBool(false))
    if (Ref<IWidget> efficiency = CreateFromTemplate(kEfficiencyTemplate)) {
      // A widget of the same name already in the window is marked dead and removed first, so only
      // one efficiency sequence runs.
      if (Ref<IWidget> old = children->Find(efficiency->GetName())) {
        old->SetDead(true);
        children->RemoveWidget(old.get());
      }
      children->AddWidget(efficiency);
      efficiency->Notify(1, const_cast<IParamCollection*>(params));
    }
}

void TKalioGameScreenStatistics::Hide() {
  // Clients leave their stations before the "Clients" group is emptied, and that group is emptied
  // from Snapshot() rather than from the live collection it removes from.
  for (const Ref<IStation>& station : stations_) station->RemoveAllClients();
  if (Ref<IWidget> group = FindWidget("Clients"))
    if (TWidgetCollection* clients = group->GetChildren())
      for (const Ref<IWidget>& client : clients->Snapshot()) clients->RemoveWidget(client.get());
  if (results_ && Window() && Window()->GetChildren()) Window()->GetChildren()->RemoveWidget(results_.get());
  results_.reset();
  TGameScreen::Hide();
}

void TKalioGameScreenStatistics::OnEvent(IWidget* sender, int code, const IParamCollection* params) {
  TGameScreen::OnEvent(sender, code, params);
  // Only code 1 from a known sender closes the screen, and any widget can be that sender.
  if (code != 1 || !sender) return;
  Ref<TParamCollection> result = NewParamCollection();
  result->SetParam("widgetname", Value(sender->GetName()));
  CloseSelf(result.get());
}

// ---- the results sequence --------------------------------------------------------------

void TKalioStateScenarioStatistics::Create() {
  TStateScenario::Create();
  // The states run in the order enter, client, expert, exit. Enter waits until no tracked widget
  // is left. Client reveals clients until the last index has been shown. Expert waits out the time
  // AwardMedal sets. Exit waits again for the tracked widgets and then ends with the empty next
  // name.
  AddState(
      "enter", "client", nullptr, nullptr, [this] { return AllTrackedGone(); },
      [this] {
        byHearts_.fill(0);
        for (int n = 0; n < static_cast<int>(byHearts_.size()); ++n)
          SetText("window:/skill_clients" + std::to_string(n), "text", "0");
      });
  AddState(
      "client", "expert", [this](int dt) { RevealClients(dt); }, nullptr,
      [this] { return !clients_ || lastShown_ >= clients_->Count() - 1; },
      [this] {
        lastShown_ = -1;
        // The delay is clamped to at least 1 ms, because RevealClients divides by it.
        delay_ = std::max(1, static_cast<int>(GetPropertyValueDef("delay", Value(0)).AsInt(0)));
        accumulated_ = 0;
      });
  AddState(
      "expert", "exit", nullptr, nullptr, [this] { return WaitElapsed(); }, [this] { AwardMedal(); });
  AddState(
      "exit", "", nullptr, nullptr, [this] { return AllTrackedGone(); }, [this] { clients_.reset(); });
}

void TKalioStateScenarioStatistics::SetText(const std::string& path, const std::string& property,
                                            const std::string& text) {
  if (Ref<IWidget> widget = FindWidget(path)) widget->SetPropertyValue(property, Value(text));
}

void TKalioStateScenarioStatistics::Notify(int code, TAbstractObject* object) {
  TStateScenario::Notify(code, object);
  if (code == 1) Start(dynamic_cast<IParamCollection*>(object));
}

// earned_ is money plus tips. It is compared with goal_ and expert_ both here, to choose buttons
// and the label state, and in AwardMedal.
void TKalioStateScenarioStatistics::Start(const IParamCollection* r) {
  const int m = IntParam(r, "level_money", 0);
  const int t = IntParam(r, "level_tips", 0);
  earned_ = m + t;
  goal_ = IntParam(r, "goal_money", 0);
  expert_ = IntParam(r, "expert_money", 0);
  bonus_ = r && r->GetParamValue("is_bonus_level", Value(false)).AsBool(false);
  clients_ = r ? r->GetParamValue("clients", Value()).AsObjectOf<IClientCollection>() : nullptr;
  const int d = static_cast<int>(GetPropertyValueDef("delay", Value(kDefaultDelay)).AsInt(kDefaultDelay));
  // The sums appear one after another.
  std::string schedule;
  int k = 0;
  auto appear = [&](const std::string& path, const std::string& text, bool scheduled) {
    Ref<IWidget> widget = FindWidget(path);
    if (!widget) return;
    widget->SetPropertyValue("text_utf8", Value(text));
    // Only found, scheduled widgets take a slot, so the k-th one appears at k*d ms. With d = 500
    // that puts level_money at 500, tips at 1000, the total at 1500 and, off a bonus level, the
    // two combos at 2000 and 2500.
    if (scheduled) schedule += "\\" + path + "=" + std::to_string(++k * d);
  };
  appear("window:/level_money", Money(m), true);
  appear("window:/level_tips", Money(t), true);
  appear("window:/level_total_money", Money(m + t), true);
  appear("window:/combo_woman", Money(IntParam(r, "combo_woman", 0)), !bonus_);
  appear("window:/combo_man", Money(IntParam(r, "combo_man", 0)), !bonus_);
  if (Ref<IWidget> combos = FindWidget("window:/combos")) combos->SetVisible(!bonus_);
  if (Ref<IWidget> minigames = FindWidget("window:/minigames")) minigames->SetVisible(bonus_);
  Ref<TParamCollection> params = NewParamCollection();
  params->SetParam("name", Value(GetName()));
  params->SetParam("extraparams", Value(schedule));
  CreateTrackedWidget(this, kRevealTemplate, true, params.get());
  served_ = lost_ = notServed_ = skillPoints_ = 0;
  ShowCounts();
  // The map button shows only when the goal was missed, and restart shows only when the expert
  // money was missed.
  if (Ref<IWidget> w = FindWidget("window:/button_map")) w->SetVisible(goal_ > earned_);
  if (Ref<IWidget> w = FindWidget("window:/button_restart")) w->SetVisible(expert_ > earned_);
  if (Ref<IWidget> w = FindWidget("window:/label"))
    w->SetPropertyValue("state", Value(goal_ > earned_ ? 1 : 0));
  for (const char* medal : {"window:/stat_medal_expert", "window:/stat_medal"})
    if (Ref<IWidget> w = FindWidget(medal)) w->SetVisible(false);
}

void TKalioStateScenarioStatistics::ShowCounts() {
  SetText("window:/client_served", "text_utf8", std::to_string(served_));
  SetText("window:/client_lost", "text_utf8", std::to_string(lost_));
  SetText("window:/client_no_served", "text_utf8", std::to_string(notServed_));
  SetText("window:/skill_points", "text_utf8", std::to_string(skillPoints_));
}

// accumulated_ / delay_ is the index of the last client due. With delay_ 500 and 1200 ms
// accumulated, clients 0 to 2 are due. A long frame catches up several clients at once, and the
// index never passes the last client.
void TKalioStateScenarioStatistics::RevealClients(int dt) {
  if (!clients_ || clients_->Count() == 0) return;
  accumulated_ += dt;
  int k = accumulated_ / delay_;
  if (k <= lastShown_) return;
  k = std::min(k, clients_->Count() - 1);
  for (int i = lastShown_ + 1; i <= k; ++i)
    if (Ref<IClient> client = clients_->GetClient(i)) ShowClient(client.get());
  lastShown_ = k;
}

// A client in state 2 is seated on the podium of its hearts, clamped to 0..5. It is added to
// "Clients" only if no child of that name is there yet, and its hearts add to the skill points.
// State 3, or any client that is not in state 2 on a bonus level, counts as not served. Everything
// else counts as lost.
void TKalioStateScenarioStatistics::ShowClient(IClient* client) {
  const int state = client->GetState();
  if (state == 2) {
    const int hearts = std::clamp(client->GetHearts(), 0, static_cast<int>(byHearts_.size()) - 1);
    if (Ref<IWidget> group = FindWidget("window:/Clients"))
      if (TWidgetCollection* children = group->GetChildren())
        if (!children->Find(client->GetName())) children->AddWidget(Ref<IWidget>(client));
    client->ClearIndicators();
    Ref<IWidget> seat = FindWidget("window:/station_stat" + std::to_string(hearts));
    if (auto* station = dynamic_cast<IStation*>(seat.get())) station->AddClient(Ref<IClient>(client), false);
    served_ += 1;
    byHearts_[hearts] += 1;
    SetText("window:/skill_clients" + std::to_string(hearts), "text", std::to_string(byHearts_[hearts]));
    skillPoints_ += hearts;
  } else if (state == 3 || bonus_) {
    notServed_ += 1;
  } else {
    lost_ += 1;
  }
  PlaySound("sound_stat_client", false, 0, 0);
  ShowCounts();
}

void TKalioStateScenarioStatistics::AwardMedal() {
  // Below the goal no medal shows and no wait is set. Below the expert money the plain medal
  // shows. From the expert money on, the expert medal shows, with its sound and a tracked effect.
  if (goal_ > earned_) return;
  Ref<IWidget> medal;
  if (expert_ > earned_) {
    medal = FindWidget("window:/stat_medal");
    PlaySound("sound_stat_medal", false, 0, 0);
  } else {
    medal = FindWidget("window:/stat_medal_expert");
    PlaySound("sound_stat_expert", false, 0, 0);
    CreateTrackedWidget(this, kExpertEffect, true, nullptr);
  }
  // With the medal widget missing, the wait is not set either.
  if (!medal) return;
  medal->SetVisible(true);
  SetWait(static_cast<int>(
      GetPropertyValueDef("appearing_medal_time", Value(kDefaultMedalTime)).AsInt(kDefaultMedalTime)));
}

// ---- the efficiency sequence -----------------------------------------------------------

int TKalioStateScenarioStatisticsEfficiency::Efficiency(int good, int normal, int bad) {
  // The result stays within 0..100. For example, good 6, normal 2, bad 2 gives (4 x 50 / 10) + 50
  // = 70. Good 1, bad 2 gives round(-16.67) + 50 = 33.
  const int all = good + normal + bad;
  if (all == 0) return 50;
  return static_cast<int>(std::nearbyint(static_cast<double>(good - bad) * 50.0 / all)) + 50;
}

int TKalioStateScenarioStatisticsEfficiency::Peak(int efficiency) {
  // Below 91 the peak lies halfway to 100 in integers, so 70 gives 85 and 50 gives 75. From 91 on
  // it lies 6 below, so 95 gives 89.
  return efficiency < 91 ? efficiency + (100 - efficiency) / 2 : efficiency - 6;
}

int TKalioStateScenarioStatisticsEfficiency::ShownAt(int t, int total, int efficiency, int peak) {
  // For the first two thirds the value rises linearly from 0 to the peak, and for the last third
  // it moves from the peak to the efficiency. With total 2000, E 70 and P 85: t = 1000 shows 63, t
  // = 1500 shows 85 + (500 x -15 / 2000) = 82 after truncation, and t = 2000 shows 70.
  if (3 * t < 2 * total) return peak * 3 * t / (2 * total);
  return (3 * t - 2 * total) * (efficiency - peak) / total + peak;
}

void TKalioStateScenarioStatisticsEfficiency::Create() {
  TStateScenario::Create();
  AddState(
      "enter", "client", nullptr, nullptr, [this] { return AllTrackedGone(); }, [this] { ShowValue(0); });
  AddState(
      "client", "expert",
      [this](int) { ShowValue(ShownAt(std::min(TimeInState(), time_), time_, efficiency_, peak_)); }, nullptr,
      [this] { return TimeInState() >= time_; }, [this] { ShowValue(0); });
}

void TKalioStateScenarioStatisticsEfficiency::Notify(int code, TAbstractObject* object) {
  TStateScenario::Notify(code, object);
  auto* r = dynamic_cast<IParamCollection*>(object);
  if (code != 1 || !r) return;
  // "mg_types" is a "/"-separated list of types. The counts are read as "mg_<type>_2" (good), "_1"
  // (normal) and "_0" (bad), and are 0 when "mg_results" is absent.
  Ref<IParamCollection> results = r->GetParamValue("mg_results", Value()).AsObjectOf<IParamCollection>();
  const std::vector<std::string> types = Split(r->GetParamValue("mg_types", Value("")).AsString(), '/');
  const int n = static_cast<int>(types.size());
  time_ = std::max(1, static_cast<int>(GetPropertyValueDef("time", Value(kDefaultTime)).AsInt(kDefaultTime)));
  const int cols = static_cast<int>(GetPropertyValueDef("cols", Value(1)).AsInt(1));
  auto count = [&](const std::string& name) {
    return results ? static_cast<int>(results->GetParamValue(name, Value(0)).AsInt(0)) : 0;
  };
  std::string schedule;
  int good = 0, normal = 0, bad = 0;
  // Only types that have a column index below "cols" and an existing column widget add to the
  // sums. Columns beyond the listed types are hidden.
  for (int i = 0; i < cols; ++i) {
    Ref<IWidget> column = FindWidget("window:/minigames/stat_column" + std::to_string(i));
    if (!column) continue;
    if (i >= n) {
      column->SetVisible(false);
      continue;
    }
    const std::string& y = types[i];
    column->SetPropertyValue("state", Value(-1));
    column->SetPropertyValue("state", GetPropertyValueDef(y, Value(-1)));
    const std::string path = "window:/minigames/stat_column" + std::to_string(i) + "/";
    const struct {
      const char* child;
      int at;
      int value;
    } parts[] = {{"good", time_ * i / (3 * n), count("mg_" + y + "_2")},
                 {"normal", time_ * (n + i) / (3 * n), count("mg_" + y + "_1")},
                 {"bad", time_ * (2 * n + i) / (3 * n), count("mg_" + y + "_0")}};
    for (const auto& part : parts)
      if (Ref<IWidget> child = column->GetChild(part.child)) {
        // Each child is hidden with its final number already set, and the reveal schedule makes it
        // visible later.
        child->SetVisible(false);
        child->SetPropertyValue("text_utf8", Value(std::to_string(part.value)));
        schedule += "\\" + path + part.child + "=" + std::to_string(part.at);
      }
    good += parts[0].value;
    normal += parts[1].value;
    bad += parts[2].value;
    column->SetVisible(true);
  }
  Ref<TParamCollection> params = NewParamCollection();
  params->SetParam("name", Value(GetName()));
  params->SetParam("extraparams", Value(schedule));
  CreateTrackedWidget(this, TKalioStateScenarioStatistics::kRevealTemplate, true, params.get());
  efficiency_ = Efficiency(good, normal, bad);
  peak_ = Peak(efficiency_);
}

void TKalioStateScenarioStatisticsEfficiency::ShowValue(int value) {
  // The value is clamped to 0..100. When "Eff" already holds it, nothing is set, so the macro and
  // text change only when the shown number changes.
  value = std::min(100, std::max(0, value));
  Ref<IWidget> widget = FindWidget("window:/efficiency");
  if (!widget || widget->GetPropertyValueDef("Eff", Value(-1)).AsInt(-1) == value) return;
  widget->SetPropertyValue("Eff", Value(value));
  SetLanguageMacro("pattern_efficiency", std::to_string(value) + "%");
  widget->SetPropertyValue("text", Value(std::string("%efficiency%")));
}

}  // namespace kalio
