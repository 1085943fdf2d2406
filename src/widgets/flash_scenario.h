// The flash scenario ("flash_scenario"): one step of an animation chain
// written in the definition files. It finds a target widget by path, moves
// some of its properties from their current values to given ones over a
// duration (or waits for a sound, a click or the properties to reach a
// range), and when it ends it starts its "next" steps, or shows or closes a
// screen. Invisible itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "widgets/widget_classes.h"

namespace kalio {

// One property a step moves: its spec, parsed, and what a run computed.
struct TLinkedProperty {
  std::string name;
  // The text as written, modifiers included (what "value" reads back).
  std::string written;
  // The value text after its modifiers.
  std::string spec;
  Value startvalue;
  Value delta;
  Value endvalue;
  bool isint = true;
  bool increment = false;
  bool random = false;
  bool isstring = false;
};

class TFlashScenario : public TAbstractWidget {
 public:
  enum ActionType { Linear = 0, Idle = 1, Tracking = 2 };
  static constexpr const char* kActionTypes = "/linear/idle/tracking";
  // What loading logs (after the step's path) when "properties" and
  // "value" differ in count.
  static constexpr const char* kUnequalCounts = "There is different property names and values count";
  // Widgets answer "left" and "top" (their box's corner) but do not take
  // them; a step that names them moves the anchor instead.
  static std::string TargetPropertyName(const std::string& name);

  void SetPropertyValue(const std::string& name, const Value& value) override;
  Value GetPropertyValue(const std::string& name) override;

  void SetOwner(IWidgetOwner* owner) override;
  void Detach() override;
  void Update(int dt) override;
  void Restart() override;
  void Resume() override { paused_ = false; }
  // Ends the step (starting it first when it had not started).
  void Pause() override;
  void SetPaused(bool paused) override;
  Ref<IWidget> GetChild(const std::string& key) override;
  int GetZ() const override { return z_; }
  void SetZ(int z) override { z_ = z; }
  bool IsMouseStop() const override { return mousestop_; }
  void SetMouseStop(bool mouseStop) override { mousestop_ = mouseStop; }
  Ref<IWidget> GetWidgetAt(TPoint point) override;
  bool HandleMouse(uint32_t message, TPoint point, uint64_t flags) override;

  // The animated widget: the one set as "widget", else the one the paths
  // lead to now (looked up whenever needed, so that a step never keeps a
  // widget alive, its own group least of all).
  Ref<IWidget> Target();
  // The widget in which the "previos" and "next" names are looked up.
  Ref<IWidget> OwnerWidget();

  bool Started() const { return started_; }
  int ActionTypeNow() const { return runaction_; }
  int EffectiveDuration() const { return effectiveduration_; }
  bool HasDuration() const { return hasduration_; }
  bool WaitMouseUp() const { return waitmouseup_; }
  int Duration() const { return duration_; }
  int RandomRange() const { return rndrange_; }
  const std::vector<TLinkedProperty>& LinkedProperties() const { return linkedproperties_; }

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;

  // The widget's path for the log lines.
  std::string LogPath();
  void LogLoadError(const std::string& what);
  // Reads a duration text into the duration fields; false when it cannot
  // be converted.
  bool ParseDuration(const std::string& text);
  void SetNamesAndValues(const std::vector<std::string>& names, const std::vector<std::string>& values);
  std::string JoinedNames() const;
  std::string JoinedValues() const;
  static TLinkedProperty ParseLinkedProperty(const std::string& name, const std::string& written);

  void Start();
  // Start values, deltas and end values of every property for this run;
  // false on a conversion error.
  bool PrepareProperties(IWidget* target);
  void ApplyLinear(IWidget* target);
  bool TrackingReached(IWidget* target);
  void End();
  // Runs a ";"-separated list: stop mode pauses and hides the widgets it
  // names, start mode restarts (or unpauses) and shows them; sound and
  // music entries are performed either way.
  void RunList(const std::string& list, bool stop);
  void RunEntry(const std::string& entry, bool stop);
  // "closegamescreen[:params]" or "showgamescreen:name[:params]"; false for
  // any other text.
  bool RunScreenAction(const std::string& text);
  void PlayScreenMusic(const std::string& name, bool play);

  std::string widgets_owner_;
  bool needresolve_ = true;
  std::string linked_owner_;
  std::string linked_widget_name_;
  // Set by the property "widget"; it cancels the lookup by path.
  Ref<IWidget> explicitTarget_;
  int actiontype_ = Linear;
  // The action of this run: idle when the values do not convert or there
  // is no target.
  int runaction_ = Linear;
  // "properties" and "value" as written, kept while their counts differ
  // (the step is idle then).
  std::string propertiesText_;
  std::string valueText_;
  bool countsDiffer_ = false;
  std::vector<TLinkedProperty> linkedproperties_;
  bool show_on_start_ = false;
  bool hide_on_end_ = false;
  bool dead_on_end_ = false;
  bool linked_dead_on_end_ = false;
  bool play_next_ = true;
  bool stop_previos_ = false;
  bool reset_by_pause_ = false;
  std::string durationText_;
  int effectiveduration_ = -1;
  int duration_ = -1;
  int rndrange_ = 0;
  bool mousestop_ = false;
  bool clicked_ = false;
  bool started_ = false;
  bool hasduration_ = false;
  bool waitmouseup_ = false;
  bool soundmode_ = false;
  // Sound mode for this run: the sound plays and the step waits for it.
  bool soundwaiting_ = false;
  uint32_t soundhandle_ = 0;
  std::string soundname_;
  int soundafter_ = 0;
  int soundfallback_ = -1;
  int z_ = 0;
  std::string previos_;
  std::string next_;
  // Set while the step ends: a list that leads back here does not end it
  // twice.
  bool ending_ = false;
};

}  // namespace kalio
