/*
 * Defines the button control: properties from a definition pick an action, and hover and enabled
 * pick which state image is shown. Update tracks hover and calls UpdateState, which maps enabled
 * and hover to a State; SetState then swaps the visible image child and the highlighter.
 * OnMouseDown opens a press through BeginPress, and OnMouseUp closes it through EndPress, which
 * runs RunAction and then refreshes the state. SetOwner forces the first image layout and the
 * image check.
 */
#include "widgets/button_control.h"

#include <algorithm>
#include <cctype>

#include "engine/resource_interfaces.h"
#include "framework/storage_values.h"

namespace kalio {

namespace {

// Lower-cases byte by byte; each char goes through unsigned char so bytes above 127 never reach
// std::tolower as negative values.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

}  // namespace

void TButtonControl::SetPropertyValue(const std::string& name, const Value& value) {
  // A failed conversion is logged and swallowed here, so it never reaches the base; names not
  // matched fall through to TControlWidget.
  try {
    // Stored as given, without the lowering DoLoad applies; RunAction compares against lower-case
    // names.
    if (name == "actiontype") return void(actiontype_ = value.ToString());
    if (name == "GSParams") return void(gsparams_ = value.ToString());
    if (name == "gamescreenname") return void(gamescreenname_ = value.ToString());
    if (name == "url") return void(url_ = value.ToString());
    if (name == "file_to_run") return void(fileToRun_ = value.ToString());
    if (name == "props_to_change") return void(propsToChange_ = value.ToString());
    if (name == "check_images") return void(checkImages_ = value.ToBool());
    if (name == "highlighted") {
      highlighted_ = value.ToBool();
      // Re-applies the highlighter at once, so it follows the current state and stays hidden while
      // disabled.
      ShowHighlighter();
      return;
    }
  } catch (const std::exception& e) {
    LogSetPropertyError("TButtonControl", name, e.what());
    return;
  }
  TControlWidget::SetPropertyValue(name, value);
}

Value TButtonControl::GetPropertyValue(const std::string& name) {
  if (name == "actiontype") return Value(actiontype_);
  if (name == "GSParams") return Value(gsparams_);
  if (name == "gamescreenname") return Value(gamescreenname_);
  if (name == "url") return Value(url_);
  if (name == "file_to_run") return Value(fileToRun_);
  if (name == "props_to_change") return Value(propsToChange_);
  if (name == "check_images") return Value(checkImages_);
  if (name == "highlighted") return Value(highlighted_);
  return TControlWidget::GetPropertyValue(name);
}

void TButtonControl::DoLoad(IHierStorage* node) {
  TControlWidget::DoLoad(node);
  // Definitions write the action in any case; it is compared in lower case.
  actiontype_ = Lower(ReadString(node, "actiontype", ""));
  gsparams_ = ReadString(node, "GSParams", "");
  gamescreenname_ = ReadString(node, "gamescreenname", "");
  url_ = ReadString(node, "url", "");
  fileToRun_ = ReadString(node, "file_to_run", "");
  propsToChange_ = ReadString(node, "props_to_change", "");
}

void TButtonControl::DoSave(IHierStorage* node) {
  TControlWidget::DoSave(node);
  // Empty strings are left out; DoLoad reads a missing key as empty, so they survive the round
  // trip. check_images and highlighted are not saved.
  if (!actiontype_.empty()) WriteString(node, "actiontype", actiontype_, true);
  if (!gsparams_.empty()) WriteString(node, "GSParams", gsparams_, true);
  if (!gamescreenname_.empty()) WriteString(node, "gamescreenname", gamescreenname_, true);
  if (!url_.empty()) WriteString(node, "url", url_, true);
  if (!fileToRun_.empty()) WriteString(node, "file_to_run", fileToRun_, true);
  if (!propsToChange_.empty()) WriteString(node, "props_to_change", propsToChange_, true);
}

void TButtonControl::SetOwner(IWidgetOwner* owner) {
  TControlWidget::SetOwner(owner);
  // Unset differs from every state UpdateState picks, so the SetState below cannot return early
  // and always lays out the images for the new owner.
  checkImages_ = true;
  state_ = Unset;
  UpdateState();
}

void TButtonControl::SetEnabled(bool enabled) {
  TControlWidget::SetEnabled(enabled);
  UpdateState();
}

// Disabled wins over hover: enabled and under the cursor gives Selected, and enabled elsewhere
// gives Normal.
void TButtonControl::UpdateState() { SetState(enabled_ ? (hover_ ? Selected : Normal) : Disabled); }

void TButtonControl::SetState(int state) {
  if (state == state_) return;
  state_ = state;
  ShowChild("image_normal", false);
  ShowChild("image_selected", false);
  ShowChild("image_disabled", false);
  // Falls back to image_normal when the state's own image child is missing, e.g. Selected with no
  // "image_selected"; Unset leaves all three hidden.
  if (state == Selected && GetChild("image_selected"))
    ShowChild("image_selected", true);
  else if (state == Disabled && GetChild("image_disabled"))
    ShowChild("image_disabled", true);
  else if (state != Unset)
    ShowChild("image_normal", true);
  ShowHighlighter();
  SetChanged(true);
}

void TButtonControl::ShowHighlighter() { ShowChild("highlighter", state_ != Disabled && highlighted_); }

bool TButtonControl::CheckImages() {
  // Without an owner or engine the check answers false, so Update stops checking.
  IEngine* engine = owner_ ? owner_->GetEngine() : nullptr;
  if (!engine) return false;
  for (const Ref<IWidget>& child : widgets_->Snapshot()) {
    const Value name = child->GetPropertyValue("resourcename");
    const std::string resname = name.AsString();
    if (resname.empty()) continue;
    Ref<IResource> res = engine->GetResource(resname);
    auto* image = dynamic_cast<IImageResource*>(res.get());
    // Only an image resource smaller than 1 in both width and height counts as empty; children
    // with no resourcename or a non-image resource are skipped.
    if (image && image->GetWidth() < 1 && image->GetHeight() < 1) {
      SetVisible(false);
      return true;
    }
  }
  return false;
}

void TButtonControl::Update(int dt) {
  // The check repeats on every Update while it keeps hiding the button and ends after the first
  // pass that finds no empty image; nothing here shows the button again.
  if (checkImages_ && !CheckImages()) checkImages_ = false;
  TControlWidget::Update(dt);
  const bool over = CursorOver();
  if (over != hover_) {
    hover_ = over;
    UpdateState();
    SetChanged(true);
  }
}

bool TButtonControl::OnMouseDown(TPoint point, uint64_t keys, int button) {
  TControlWidget::OnMouseDown(point, keys, button);
  return BeginPress(button);
}

bool TButtonControl::OnMouseUp(TPoint point, uint64_t, int button) {
  // The action runs before UpdateState so the images follow whatever the action changed.
  return EndPress(point, button, [this] {
    RunAction();
    UpdateState();
  });
}

void TButtonControl::RunAction() {
  // Built lazily, only for the screen actions; an empty GSParams passes null.
  auto params = [this]() { return gsparams_.empty() ? nullptr : ParamsFromString(gsparams_); };
  // Owner, window as IEventHandler and its screen owner as IGameScreenOwner must all exist, else
  // nothing happens and no click event is sent; showgamescreen without a gamescreenname also does
  // nothing.
  if (actiontype_ == "closegamescreen" || actiontype_ == "showgamescreen") {
    if (!owner_) return;
    Ref<TAbstractObject> handler = owner_->GetWindow();
    auto* h = dynamic_cast<IEventHandler*>(handler.get());
    Ref<TAbstractObject> screenOwner = h ? h->GetScreenOwner() : nullptr;
    auto* so = dynamic_cast<IGameScreenOwner*>(screenOwner.get());
    if (!so) return;
    Ref<IParamCollection> p = params();
    if (actiontype_ == "closegamescreen") {
      Ref<TAbstractObject> screen = owner_->GetGameScreen();
      so->HideScreen(screen.get(), p.get());
    } else if (!gamescreenname_.empty()) {
      so->ShowScreen(gamescreenname_, p.get());
    }
    return;
  }
  if (actiontype_ == "url" || actiontype_ == "run_file") {
    // Only through the engine, whose OpenURL/OpenFile accept nothing but
    // safe targets: a definition must not start arbitrary programs.
    IEngine* engine = owner_ ? owner_->GetEngine() : nullptr;
    if (!engine) return;
    if (actiontype_ == "url")
      engine->OpenURL(url_);
    else
      engine->OpenFile(fileToRun_);
    return;
  }
  if (actiontype_ == "change_props") {
    Ref<IParamCollection> pairs = ParamsFromString(propsToChange_);
    if (!pairs) return;
    // Each pair goes through this button's own SetPropertyValue, reaching the names above or the
    // base; a null parse applies nothing.
    for (int i = 0; i < pairs->Count(); ++i)
      if (Ref<IParam> pair = pairs->ParamAt(i)) SetPropertyValue(pair->GetName(), pair->GetValue());
    return;
  }
  // Any other action, an empty one included, only reports the click.
  SendEvent(kEventButtonClick);
}

}  // namespace kalio
