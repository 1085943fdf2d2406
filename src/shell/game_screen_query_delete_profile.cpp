/*
 * Clears the profile label after the dialog's own show, then fills it with "user_name" if given,
 * so no earlier name stays.
 */
#include "shell/game_screen_query_delete_profile.h"

namespace kalio {

void TGameScreenQueryDeleteProfile::OnShow(const IParamCollection* params) {
  TGameScreenQueryDialog::OnShow(params);
  Ref<IWidget> label = FindWidget("label_user_profile_name");
  if (!label) return;
  label->SetPropertyValue("text", Value(""));
  if (params && params->Has("user_name")) label->SetPropertyValue("text_utf8", params->Get("user_name"));
}

}  // namespace kalio
