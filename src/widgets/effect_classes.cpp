/*
 * Binds each type name that definition files use to its effect, scenario or state-machine class,
 * so that a definition naming, for instance, "move_scenario" gets a TMoveScenario.
 */
#include "widgets/effect_classes.h"

#include "framework/class_registry.h"
#include "widgets/appearance_effects.h"
#include "widgets/scenarios.h"
#include "widgets/state_machine_widget.h"
#include "widgets/state_scenario.h"
#include "widgets/transition_effects.h"

namespace kalio {

// Each call pairs one class with one name. The "scenario" entry is the only one that passes
// options: a template list holding TTestScenario::kButterflyTemplate.
void RegisterEffectAndScenarioClasses() {
  RegisterObjectClass<TFunctionAppearanceEffect>("func_appearance_effect");
  RegisterObjectClass<TAppearanceEffectCollection>("appearance_effects");
  RegisterObjectClass<TAppearanceEffectWidget>("appearance_effect_widget");
  RegisterObjectClass<TSequienceTransitionEffectWidget>("sequience_transition_effect");
  // A test aid: registered so that a definition can name it, used by no
  // screen of the game.
  RegisterObjectClass<TTestScenario>("scenario", {.templates = {TTestScenario::kButterflyTemplate}});
  RegisterObjectClass<TTransparentScenario>("transparent_scenario");
  RegisterObjectClass<TMoveScenario>("move_scenario");
  RegisterObjectClass<TStateScenario>("state_scenario");
  RegisterObjectClass<TStateScenarioMakeVisibleWidgets>("scenario_make_visible_widgets");
  RegisterObjectClass<TStateMachineWidget>("statemachine_widget");
  RegisterObjectClass<TStatesWdiget>("states_widget");
}

}  // namespace kalio
