/*
 * Implements the settings commands and the objects that hold them: each command reads its fields
 * from a storage node in DoLoad, writes them back in DoSave, and acts on the game through its
 * owner in ExecuteCommand. A TCustomSettings reads its command list from an encrypted file with
 * its key, replacing the commands it held, and Execute runs them in collection order.
 * TCustomSettingsCollection::LoadAndApply does both for each setting in turn. Errors in the
 * add-widget and property commands and in reading a file are caught and logged, so the remaining
 * commands and settings still run.
 */
#include "shell/custom_settings.h"

#include <exception>

#include "framework/storage_values.h"
#include "platform/trace_log.h"
#include "shell/game_screen.h"

namespace kalio {

namespace {

// A null owner, an owner without a screen collection, or an unknown name all give null, and every
// caller returns on that.
Ref<IGameScreenSlave> FindScreen(IGameScreenOwner* owner, const std::string& name) {
  TGSCollection* screens = owner ? owner->GetScreens() : nullptr;
  return screens ? screens->Get(Value(name)) : nullptr;
}

// Splits on every backslash and keeps empty parts: "Panel\OK" gives {"Panel", "OK"}, "Panel\"
// gives {"Panel", ""}, and an empty string gives one empty part, which is looked up like any other
// name.
std::vector<std::string> SplitBackslash(const std::string& s) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t pos = s.find('\\', start);
    // When no separator is left, npos as the length takes the rest of the string.
    parts.push_back(s.substr(start, pos == std::string::npos ? std::string::npos : pos - start));
    if (pos == std::string::npos) break;
    start = pos + 1;
  }
  return parts;
}

}  // namespace

void TAbstractSettingsCommand::Create() {
  TPersistObject::Create();
  SetStorageTag("command");
}

void TParamSettingsCommand::ExecuteCommand(IGameScreenOwner* owner) {
  // An empty parameter name skips the command; the value always goes in as a string.
  if (owner && !paramName_.empty()) owner->SetParam(paramName_, Value(value_));
}

void TParamSettingsCommand::DoLoad(IHierStorage* node) {
  TAbstractSettingsCommand::DoLoad(node);
  // Absent attributes read as empty strings.
  paramName_ = ReadString(node, "paramname", "");
  value_ = ReadString(node, "value", "");
}

void TParamSettingsCommand::DoSave(IHierStorage* node) {
  TAbstractSettingsCommand::DoSave(node);
  WriteString(node, "paramname", paramName_, true);
  WriteString(node, "value", value_, true);
}

void TAddWidgetSettingsCommand::ExecuteCommand(IGameScreenOwner* owner) {
  try {
    Ref<IGameScreenSlave> screen = FindScreen(owner, screenName_);
    if (!screen) return;
    // The window is loaded here because settings are applied during TGame::Init, before
    // OnFirstUpdate loads the windows of all screens.
    screen->LoadWindow();
    IWidget* window = screen->GetWindowWidget();
    if (!window || !window->GetChildren()) return;
    Ref<IWidget> parent = window->FindWidget(parentName_);
    // Only a group widget can take a new child; any other parent ends the command quietly.
    auto* group = dynamic_cast<TGroupWidget*>(parent.get());
    if (!group) return;
    // The stored text is parsed as a node; if it does not parse, nothing happens and nothing is
    // logged.
    Ref<IHierStorage> node = CreateStorageFromUTF8(storageString_);
    if (!node) return;
    Ref<TAbstractObject> object = CreateObjectFromNode(node.get());
    Ref<IWidget> widget(dynamic_cast<IWidget*>(object.get()));
    if (!widget) return;
    // A child with the new widget's name is marked dead and removed first, so the new widget
    // replaces it instead of sitting beside it.
    if (Ref<IWidget> old = group->GetChild(widget->GetName())) {
      old->SetDead(true);
      group->GetChildren()->RemoveDead();
    }
    group->AddWidget(widget);
  } catch (const std::exception& e) {
    WriteLog(" TAddWidgetSettingsCommand.ExecuteCommand: Command name = " + GetName() +
             ". Exception: " + e.what());
  }
}

void TAddWidgetSettingsCommand::DoLoad(IHierStorage* node) {
  TAbstractSettingsCommand::DoLoad(node);
  screenName_ = ReadString(node, "gamescreenname", "");
  parentName_ = ReadString(node, "parent_widget_name", "");
  // The definition is the content of a child element, not an attribute, so it is read with
  // GetChildContent; with no such child it is empty.
  storageString_ = node->GetChildCount("storage_string") > 0
                       ? node->GetChildContent("storage_string").AsString()
                       : std::string();
}

void TAddWidgetSettingsCommand::DoSave(IHierStorage* node) {
  TAbstractSettingsCommand::DoSave(node);
  WriteString(node, "gamescreenname", screenName_, true);
  WriteString(node, "parent_widget_name", parentName_, true);
  // An empty definition writes no child, and loading that back gives an empty string again.
  if (!storageString_.empty()) node->SetChildContent("storage_string", storageString_);
}

void TWidgetChangePropertyValueSettingsCommand::ExecuteCommand(IGameScreenOwner* owner) {
  try {
    Ref<IGameScreenSlave> screen = FindScreen(owner, screenName_);
    if (!screen) return;
    screen->LoadWindow();
    Ref<IWidget> widget(screen->GetWindowWidget());
    if (!widget) return;
    // Each part is a child of the widget before it: "Panel\OK" resolves to window, then "Panel",
    // then "OK". A missing link ends the command.
    for (const std::string& part : SplitBackslash(widgetName_)) {
      widget = widget->GetChild(part);
      if (!widget) return;
    }
    widget->SetPropertyValue(paramName_, Value(value_));
  } catch (const std::exception& e) {
    WriteLog(" TWidgetChangePropertyValueSettingsCommand.ExecuteCommand: Command name = " + GetName() +
             ". Exception: " + e.what());
  }
}

void TWidgetChangePropertyValueSettingsCommand::DoLoad(IHierStorage* node) {
  TAbstractSettingsCommand::DoLoad(node);
  screenName_ = ReadString(node, "gamescreenname", "");
  widgetName_ = ReadString(node, "widgetname", "");
  paramName_ = ReadString(node, "paramname", "");
  value_ = ReadString(node, "value", "");
}

void TWidgetChangePropertyValueSettingsCommand::DoSave(IHierStorage* node) {
  TAbstractSettingsCommand::DoSave(node);
  WriteString(node, "gamescreenname", screenName_, true);
  WriteString(node, "widgetname", widgetName_, true);
  WriteString(node, "paramname", paramName_, true);
  WriteString(node, "value", value_, true);
}

void TLoadResourcesSettingsCommand::ExecuteCommand(IGameScreenOwner* owner) {
  // Without an owner or an engine the command does nothing.
  IEngine* engine = owner ? owner->GetEngine() : nullptr;
  if (!engine) return;
  Ref<IHierStorage> node = CreateStorageFromUTF8(storageString_);
  // Text that does not parse is skipped quietly; this command has no try block, so an exception
  // from the engine reaches the caller.
  if (node) engine->LoadResourceDefs(node.get(), groupName_, false);
}

void TLoadResourcesSettingsCommand::DoLoad(IHierStorage* node) {
  TAbstractSettingsCommand::DoLoad(node);
  groupName_ = ReadString(node, "groupname", "");
  storageString_ = node->GetChildCount("storage_string") > 0
                       ? node->GetChildContent("storage_string").AsString()
                       : std::string();
}

void TLoadResourcesSettingsCommand::DoSave(IHierStorage* node) {
  TAbstractSettingsCommand::DoSave(node);
  WriteString(node, "groupname", groupName_, true);
  if (!storageString_.empty()) node->SetChildContent("storage_string", storageString_);
}

void TSettingsCommandCollection::Create() {
  TTypedCreationPersistItemCollection::Create();
  SetStorageTag("commands");
  itemTag_ = "command";
}

void TCustomSettings::Create() {
  TPersistObject::Create();
  SetStorageTag("custom_setting");
  // The collection is created once; LoadCustomSettings refills it from the file.
  commands_ = CreateWithParams<TSettingsCommandCollection>();
}

void TCustomSettings::LoadCustomSettings(IEngine* engine) {
  // Without a file name or an engine nothing is read, and any commands held from before stay in
  // place.
  if (fileName_.empty() || !engine) return;
  try {
    std::string error;
    // The file is read through the engine and decrypted with key_; on a parse failure the parser's
    // message goes into error.
    Ref<IHierStorage> root = CreateStorageFromUTF8(engine->LoadCryptFile(fileName_, key_), &error);
    // Throwing sends the failure to the one catch below. Because Clear comes after this check, a
    // file that does not parse leaves the previous commands in place.
    if (!root) throw std::runtime_error(error.empty() ? "cannot parse the file" : error);
    // Cleared before loading because the collection keeps every item it is given, so a second load
    // would otherwise append duplicates.
    commands_->Clear();
    LoadObjectChild(commands_.get(), root.get(), "commands", 0);
  } catch (const std::exception& e) {
    WriteLog("TCustomSettings.LoadCustomSettings: Error in file " + fileName_ + ". Exception: " + e.what());
  }
}

void TCustomSettings::Execute(IGameScreenOwner* owner) {
  // Commands run in the order they were loaded; items that are not commands are skipped.
  for (int i = 0; i < commands_->Count(); ++i) {
    Ref<TAbstractObject> item = commands_->GetItem(Value(i));
    if (auto* command = dynamic_cast<TAbstractSettingsCommand*>(item.get())) command->ExecuteCommand(owner);
  }
}

void TCustomSettings::DoLoad(IHierStorage* node) {
  TPersistObject::DoLoad(node);
  fileName_ = ReadString(node, "filename", "");
  key_ = ReadString(node, "key", "");
}

void TCustomSettings::DoSave(IHierStorage* node) {
  TPersistObject::DoSave(node);
  WriteString(node, "filename", fileName_, true);
  // An empty key is left out of the saved node.
  if (!key_.empty()) WriteString(node, "key", key_, true);
}

void TCustomSettingsCollection::Create() {
  TStaticCreationPersistItemCollection::Create();
  SetStorageTag("custom_settings");
  itemTag_ = "custom_setting";
  SetItemClass<TCustomSettings>();
}

void TCustomSettingsCollection::LoadAndApply(IEngine* engine, IGameScreenOwner* owner) {
  for (int i = 0; i < Count(); ++i) {
    Ref<TAbstractObject> item = GetItem(Value(i));
    auto* settings = dynamic_cast<TCustomSettings*>(item.get());
    if (!settings) continue;
    // Execute runs even when loading failed; it then runs whatever commands the setting still
    // holds.
    settings->LoadCustomSettings(engine);
    settings->Execute(owner);
  }
}

}  // namespace kalio
