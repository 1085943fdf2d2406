/*
 * Keeps the profile list box in step with the owner's profile collection. OnShow fills it with an
 * optional first line that opens the new-user screen, so profile i sits on line i + Offset().
 * Clicks set selectedName_, and the delete button passes the selected name to the query screen.
 * OnChildClosed acts on the results of the new-user and query screens when they close, and
 * Close(true) makes selectedName_ current and saves.
 */
#include "shell/game_screen_user_profiles.h"

#include "framework/multi_languages.h"
#include "framework/storage_values.h"
#include "shell/user_profile.h"
#include "widgets/list_box_control.h"

namespace kalio {

void TGameScreenUserProfiles::Create() {
  TGameScreen::Create();
  // A created screen has the create line; DoLoad may turn it off, and DoSave writes the key only
  // when it is off.
  createItem_ = true;
}

void TGameScreenUserProfiles::DoLoad(IHierStorage* node) {
  TGameScreen::DoLoad(node);
  createItem_ = ReadBool(node, "add_create_new_user_name_listitem", true);
}

void TGameScreenUserProfiles::DoSave(IHierStorage* node) {
  TGameScreen::DoSave(node);
  if (!createItem_) WriteBool(node, "add_create_new_user_name_listitem", false, true);
}

TListBoxControl* TGameScreenUserProfiles::List() {
  return dynamic_cast<TListBoxControl*>(FindWidget("listbox_profiles").get());
}

std::string TGameScreenUserProfiles::LineText(int line) {
  std::string text;
  if (TListBoxControl* list = List()) list->GetString(Value(line), text);
  return text;
}

void TGameScreenUserProfiles::SaveProfiles() {
  if (!owner_) return;
  if (TUserProfileCollection* profiles = owner_->GetUserProfiles()) profiles->SaveUserProfiles(GetEngine());
}

void TGameScreenUserProfiles::OnShow(const IParamCollection* params) {
  TGameScreen::OnShow(params);
  TListBoxControl* list = List();
  TUserProfileCollection* profiles = owner_ ? owner_->GetUserProfiles() : nullptr;
  if (!list) return;
  list->ClearStrings();
  std::string key;
  // The translated create line always comes first, which is why profile i goes on line i +
  // Offset().
  if (createItem_) list->AddString(Translate("%CreateNewUser%"), "", key);
  Ref<IUserProfile> current = profiles ? profiles->GetCurrent() : nullptr;
  // selectedName_ starts as the current profile, so Close(true) without a click keeps it current.
  selectedName_ = current ? current->GetName() : "";
  for (int i = 0; profiles && i < profiles->Count(); ++i) {
    Ref<IUserProfile> profile = profiles->Get(i);
    list->AddString(profile->GetName(), "", key);
    if (profile == current) list->SetItemIndex(i + Offset());
  }
}

void TGameScreenUserProfiles::Hide() {
  TGameScreen::Hide();
  if (TListBoxControl* list = List()) list->ClearStrings();
}

void TGameScreenUserProfiles::OnEvent(IWidget* sender, int code, const IParamCollection* params) {
  TGameScreen::OnEvent(sender, code, params);
  if (!sender || !owner_) return;
  const std::string name = sender->GetName();
  TListBoxControl* list = List();
  if (name == "listbox_profiles" && list) {
    if (code == kEventListBoxClick) {
      // A click on the create line opens the new-user screen instead of selecting a name.
      if (createItem_ && list->GetItemIndex() == 0)
        owner_->ShowScreen(kNewUserScreen, nullptr);
      else
        selectedName_ = LineText(list->GetItemIndex());
    } else if (code == kEventListBoxDoubleClick) {
      Close(true);
    }
    return;
  }
  if (code != kEventButtonClick) return;
  if (name == "button_ok") return Close(true);
  if (name == "button_cancel") return Close(false);
  if (name == "button_create") {
    owner_->ShowScreen(kNewUserScreen, nullptr);
    return;
  }
  // Delete needs a profile line selected; with the create line or nothing selected it does
  // nothing.
  if (name == "button_delete" && list && list->GetItemIndex() >= Offset()) {
    Ref<TParamCollection> query = NewParamCollection();
    query->SetParam("user_name", Value(LineText(list->GetItemIndex())));
    owner_->ShowScreen(kQueryDeleteScreen, query.get());
  }
}

void TGameScreenUserProfiles::OnChildClosed(const std::string& name, const IParamCollection* params) {
  TGameScreen::OnChildClosed(name, params);
  TUserProfileCollection* profiles = owner_ ? owner_->GetUserProfiles() : nullptr;
  if (!profiles || !params) return;
  if (name == kNewUserScreen && params->Has("user_name")) {
    // A name from the new-user screen is fetched or created, and the list screen closes with it
    // selected.
    selectedName_ = profiles->GetOrCreate(params->Get("user_name").AsString())->GetName();
    return Close(true);
  }
  TListBoxControl* list = List();
  if (name != kQueryDeleteScreen || params->Get("Button").AsString() != "button_yes" || !list) return;
  const int line = list->GetItemIndex();
  if (line < Offset()) return;
  // List lines after the create line follow the collection's order, so line - Offset() is the
  // profile's index; both are removed to stay in step.
  profiles->Delete(line - Offset());
  list->DeleteString(Value(line));
  const int selected = list->GetItemIndex();
  if (selected < Offset()) {
    // No profile left to select: the player must make one before going on.
    selectedName_.clear();
    profiles->SetCurrent("");
    Ref<TParamCollection> necessary = NewParamCollection();
    necessary->SetParam("Necessary", Value(true));
    owner_->ShowScreen(kNewUserScreen, necessary.get());
  } else {
    selectedName_ = LineText(selected);
    if (!profiles->GetCurrent()) profiles->SetCurrent(selectedName_);
  }
  SaveProfiles();
}

void TGameScreenUserProfiles::Close(bool ok) {
  // The screen may be dropped by the game while it hides itself.
  Ref<TAbstractObject> self(this);
  if (ok && owner_) {
    TUserProfileCollection* profiles = owner_->GetUserProfiles();
    Ref<IUserProfile> current = profiles ? profiles->GetCurrent() : nullptr;
    if (current && !owner_->GetParam("ShowHints").IsUnassigned())
      owner_->SetParam("ShowHints", current->GetParams()->GetParamValue("ShowHints", Value("yes")));
    if (profiles) profiles->SetCurrent(selectedName_);
    SaveProfiles();
  }
  CloseSelf(nullptr);
}

}  // namespace kalio
