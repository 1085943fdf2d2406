// "GameScreenUserProfiles": the list of player profiles, where the player
// picks the current one, creates a new one (through "GS_NewUser") or deletes
// one (after "GS_QueryDeleteProfile"). Every change is saved at once.
#pragma once

#include <string>

#include "shell/game_screen.h"

namespace kalio {

class TListBoxControl;

class TGameScreenUserProfiles : public TGameScreen {
 public:
  static constexpr const char* kNewUserScreen = "GS_NewUser";
  static constexpr const char* kQueryDeleteScreen = "GS_QueryDeleteProfile";

  void Create() override;
  void OnShow(const IParamCollection* params) override;
  void Hide() override;
  void OnEvent(IWidget* sender, int code, const IParamCollection* params) override;
  void OnChildClosed(const std::string& name, const IParamCollection* params) override;

  // ok: the selected profile becomes current and the profiles are saved;
  // the screen closes either way.
  void Close(bool ok);
  const std::string& SelectedName() const { return selectedName_; }

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;
  TListBoxControl* List();
  // The number of lines before the first profile (the "create" line).
  int Offset() const { return createItem_ ? 1 : 0; }
  std::string LineText(int line);
  void SaveProfiles();

  std::string selectedName_;
  bool createItem_ = true;
};

}  // namespace kalio
