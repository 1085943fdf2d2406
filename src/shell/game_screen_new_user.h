// "GameScreenNewUser": the dialog in which the player types a new profile
// name. It closes with "user_name" only for a name that is not empty, not
// taken and safe to keep: names are shown through the language table and
// stored in the player files, so characters that start a language key, a
// parameter string or markup are refused, as are control characters.
#pragma once

#include <string>

#include "shell/game_screen.h"

namespace kalio {

class TGameScreenNewUser : public TGameScreen {
 public:
  // Longest name in characters.
  static constexpr int kMaxNameLength = 24;
  // Characters a name never holds (besides control characters).
  static constexpr const char* kRefusedNameChars = "%\\{}<&\"'";
  // The query shown when the name is taken.
  static constexpr const char* kNotUniqueNameScreen = "GS_QueryNotUniqueName";

  // Whether name (UTF-8) may become a profile name: not empty, at most
  // kMaxNameLength characters, no refused or control characters.
  static bool IsAcceptableName(const std::string& name);

  void OnShow(const IParamCollection* params) override;
  void OnEvent(IWidget* sender, int code, const IParamCollection* params) override;
  bool HandleKey(uint32_t message, uint64_t key, int64_t flags) override;

  // ok: the typed name is checked and the dialog closes with it, or the
  // "GS_QueryNotUniqueName" query opens; not ok: the dialog closes with no
  // result.
  void Accept(bool ok);
  bool IsCancelAllowed() const { return cancelAllowed_; }

 private:
  std::string typedName_;
  bool cancelAllowed_ = true;
};

}  // namespace kalio
