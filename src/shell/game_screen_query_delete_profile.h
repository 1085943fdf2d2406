// "GameScreenQueryDeleteProfile": the query before a profile is deleted; it
// names the profile ("user_name") in its label "label_user_profile_name".
#pragma once

#include "shell/game_screen_dialogs.h"

namespace kalio {

class TGameScreenQueryDeleteProfile : public TGameScreenQueryDialog {
 public:
  void OnShow(const IParamCollection* params) override;
};

}  // namespace kalio
