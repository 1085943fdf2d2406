// TGame: the game parameters: the user options mirrored into the options
// store, checked when read back, and pushed to the engine.
#include <algorithm>
#include <charconv>
#include <exception>

#include "engine/global_options.h"
#include "shell/game.h"

namespace kalio {

bool IsSavedUserOption(const std::string& name) {
  return !name.empty() && std::string(kSavedUserOptions).find(";" + name + ";") != std::string::npos;
}

bool SanitizeSavedOption(const std::string& name, std::string& value) {
  if (name == "MusicVolume" || name == "SoundVolume") {
    if (value.empty()) return false;
    const bool negative = value[0] == '-';
    long long n = 0;
    const char* end = value.data() + value.size();
    auto [ptr, ec] = std::from_chars(value.data(), end, n);
    // Only whole numbers; one too long for any integer is still a number
    // beyond either end of the range.
    if (ptr != end) return false;
    if (ec == std::errc::result_out_of_range) n = negative ? 0 : 100;
    value = std::to_string(std::clamp<long long>(n, 0, 100));
    return true;
  }
  if (name == "FullScreenMode" || name == "ShowHints") return value == "yes" || value == "no";
  return true;
}

void TGame::UpdateUsersParams() {
  for (int i = 0; i < params_->Count(); ++i) {
    Ref<IParam> param = params_->ParamAt(i);
    if (!param || !IsSavedUserOption(param->GetName())) continue;
    std::string stored;
    if (GetOption(param->GetName(), stored) && !stored.empty()) {
      std::string value = stored;
      if (SanitizeSavedOption(param->GetName(), value)) {
        param->SetValue(Value(value));
        // A value brought into range is stored as it is used.
        if (value != stored) SetOption(param->GetName(), value);
        continue;
      }
    }
    // Absent or unusable: the definition's value is the one to keep.
    SetOption(param->GetName(), param->GetValue().AsString());
  }
}

void TGame::UpdateEngineParams() {
  for (int i = 0; i < params_->Count(); ++i)
    if (Ref<IParam> param = params_->ParamAt(i)) PushToEngine(param->GetName(), param->GetValue());
}

bool TGame::PushToEngine(const std::string& name, const Value& value) {
  if (!engine_) return false;
  try {
    Value current = engine_->GetParam(name);
    if (current.IsUnassigned() || current.AsString().empty()) return false;
    if (current.AsString() == value.AsString()) return false;
    engine_->SetParam(name, value);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void TGame::SetUserParam(const std::string& name, const Value& value) {
  if (!params_ || !engine_) return;
  params_->Set(name, value);
  if (IsSavedUserOption(name)) SetOption(name, value.AsString());
  if (PushToEngine(name, value)) engine_->ApplyParams();
}

void TGame::SetParam(const std::string& name, const Value& value) {
  TPersistParamsObject::SetParam(name, value);
  PushToEngine(name, value);
}

}  // namespace kalio
