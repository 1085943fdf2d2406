/*
 * A new profile name is gathered and judged. OnShow sets up the edit box and whether cancelling is
 * allowed; OnEvent follows the text as it is typed and sends the buttons to Accept; HandleKey
 * sends Enter and Escape there too. Accept trims the name, checks it with IsAcceptableName and a
 * case-blind duplicate search over the profiles, then closes with "user_name" or opens the
 * not-unique query over the dialog.
 */
#include "shell/game_screen_new_user.h"

#include <algorithm>
#include <cstring>

#include "framework/multi_languages.h"
#include "shell/user_profile.h"
#include "widgets/text_widget.h"

namespace kalio {

namespace {

constexpr uint64_t kEnterKey = 13;
constexpr uint64_t kEscapeKey = 27;

// Only spaces and tabs count as blanks: "  Ann\t" gives "Ann", all blanks give "".
std::string TrimBlanks(const std::string& s) {
  const size_t first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  const size_t last = s.find_last_not_of(" \t");
  return s.substr(first, last - first + 1);
}

// Only ASCII letters are lowered; other bytes stay, so non-ASCII names compare exactly.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

bool NameTaken(TUserProfileCollection* profiles, const std::string& name) {
  if (!profiles) return false;
  // "Ann" and "ann" side by side in a list would only confuse the player.
  const std::string key = Lower(name);
  for (int i = 0; i < profiles->Count(); ++i)
    if (Lower(profiles->Get(i)->GetName()) == key) return true;
  return false;
}

}  // namespace

bool TGameScreenNewUser::IsAcceptableName(const std::string& name) {
  const std::u16string chars = Utf8ToUtf16(name);
  // The length is in UTF-16 units, so a character outside the basic plane counts twice; 25 units
  // are refused.
  if (chars.empty() || chars.size() > static_cast<size_t>(kMaxNameLength)) return false;
  return std::none_of(chars.begin(), chars.end(), [](char16_t c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xFFFD ||
           (c < 0x80 && std::strchr(kRefusedNameChars, static_cast<char>(c)) != nullptr);
  });
}

void TGameScreenNewUser::OnShow(const IParamCollection* params) {
  TGameScreen::OnShow(params);
  typedName_.clear();
  // "Necessary" = true disables cancel, and with it Escape in HandleKey.
  cancelAllowed_ = !(params && params->GetParamValue("Necessary", Value(false)).AsBool(false));
  if (Ref<IWidget> cancel = FindWidget("button_cancel")) cancel->SetEnabled(cancelAllowed_);
  Ref<IWidget> edit = FindWidget("edit_name");
  if (!edit) return;
  // The box itself keeps out what a name may not hold, typed or pasted.
  edit->SetPropertyValue("refused_chars", Value(kRefusedNameChars));
  const int max = static_cast<int>(edit->GetPropertyValue("max").AsInt(kMaxNameLength));
  // A box limit below kMaxNameLength stays; a larger one is cut: 40 becomes 24.
  edit->SetPropertyValue("max", Value(std::clamp(max, 0, kMaxNameLength)));
  edit->SetPropertyValue("text_utf8", Value(Translate("%label_player%")));
  edit->SetPropertyValue("default_value", Value(true));
  // A given name prefills the box and counts as typed, so Accept can take it unchanged.
  if (params && params->Has("user_name")) {
    typedName_ = params->Get("user_name").AsString();
    edit->SetPropertyValue("value", Value(typedName_));
  }
}

void TGameScreenNewUser::OnEvent(IWidget* sender, int code, const IParamCollection* params) {
  TGameScreen::OnEvent(sender, code, params);
  if (!sender) return;
  const std::string name = sender->GetName();
  if (name == "button_ok" && code == kEventButtonClick) return Accept(true);
  if (name == "button_cancel" && code == kEventButtonClick) return Accept(false);
  if (name == "edit_name" && code == kEventEditChar)
    typedName_ = sender->GetPropertyValue("text_utf8").AsString();
}

bool TGameScreenNewUser::HandleKey(uint32_t message, uint64_t key, int64_t flags) {
  // Enter and Escape belong to the dialog unless the focused control takes
  // their key-down (the edit box does not).
  const bool dialogKey = key == kEnterKey || (key == kEscapeKey && cancelAllowed_);
  if (message != kMsgKeyDown || !dialogKey) return TGameScreen::HandleKey(message, key, flags);
  Ref<IWidget> focused = focus_;
  if (focused && focused->HandleKey(message, key, flags)) return true;
  // Escape only reaches this line while cancelling is allowed.
  Accept(key == kEnterKey);
  return true;
}

void TGameScreenNewUser::Accept(bool ok) {
  if (!ok) return CloseSelf(nullptr);
  // With no character event yet, the box's text is read instead.
  if (typedName_.empty())
    if (Ref<IWidget> edit = FindWidget("edit_name"))
      typedName_ = edit->GetPropertyValue("text_utf8").AsString();
  const std::string name = TrimBlanks(typedName_);
  if (IsAcceptableName(name) && !NameTaken(owner_ ? owner_->GetUserProfiles() : nullptr, name)) {
    Ref<TParamCollection> result = NewParamCollection();
    result->SetParam("user_name", Value(name));
    return CloseSelf(result.get());
  }
  // The dialog stays open under the query with the typed name kept, so the player can edit it.
  if (owner_) owner_->ShowScreen(kNotUniqueNameScreen, nullptr);
}

}  // namespace kalio
