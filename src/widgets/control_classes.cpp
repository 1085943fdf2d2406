/*
 * Registers each control class under the type name a definition uses for it, together with the
 * options some of them need.
 */
#include "widgets/control_classes.h"

#include "framework/class_registry.h"
#include "widgets/button_control.h"
#include "widgets/check_box_control.h"
#include "widgets/control_text_vizualization.h"
#include "widgets/edit_control.h"
#include "widgets/label_control.h"
#include "widgets/list_box_control.h"
#include "widgets/num_label_control.h"
#include "widgets/progress_bar_control.h"
#include "widgets/radio_group_control.h"
#include "widgets/sequence_control.h"
#include "widgets/track_bar_control.h"

namespace kalio {

void RegisterControlClasses() {
  RegisterObjectClass<TControlWidget>("Control");
  RegisterObjectClass<TButtonControl>("ButtonControl");
  RegisterObjectClass<TLabelControl>("LabelControl");
  // NumLabelControl and ProgressBarControl are the only two registered as display-only.
  RegisterObjectClass<TNumLabelControl>("NumLabelControl", {.displayOnly = true});
  RegisterObjectClass<TCheckBoxControl>("CheckBoxControl");
  RegisterObjectClass<TEditControl>("EditControl");
  RegisterObjectClass<TListBoxControl>("ListBoxControl");
  RegisterObjectClass<TTrackBarControl>("TrackBarControl");
  RegisterObjectClass<TProgressBarControl>("ProgressBarControl", {.displayOnly = true});
  RegisterObjectClass<TRadioGroupControl>("RadioGroupControl");
  RegisterObjectClass<TSequenceControl>("SequenceControl");
  // Registered with the two template names that InitVisualization builds its letters and wrappers
  // from.
  RegisterObjectClass<TControlTextVizualization>(
      "control_text_vizualization", {.templates = {TControlTextVizualization::kLetterTemplate,
                                                   TControlTextVizualization::kWrapperTemplate}});
}

}  // namespace kalio
