// Custom settings: files named by the game definition whose commands patch
// the loaded game: a game parameter, a widget added to a screen, a widget's
// property, or extra resource definitions.
#pragma once

#include <string>

#include "framework/persist_object.h"
#include "widgets/control_widget.h"

namespace kalio {

// Element "command", created by its "type".
class TAbstractSettingsCommand : public TPersistObject {
 public:
  void Create() override;
  virtual void ExecuteCommand(IGameScreenOwner* owner) = 0;
};

// "param_command": the game's SetParam(paramname, value).
class TParamSettingsCommand : public TAbstractSettingsCommand {
 public:
  void ExecuteCommand(IGameScreenOwner* owner) override;

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;

 private:
  std::string paramName_;
  std::string value_;
};

// "add_widget_command": a widget built from "storage_string" replaces the
// child of the same name under "parent_widget_name" of a screen's window.
class TAddWidgetSettingsCommand : public TAbstractSettingsCommand {
 public:
  void ExecuteCommand(IGameScreenOwner* owner) override;

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;

 private:
  std::string screenName_;
  std::string parentName_;
  std::string storageString_;
};

// "widget_change_property_value_command": "widgetname" is a "\"-separated
// chain of children from the screen's window.
class TWidgetChangePropertyValueSettingsCommand : public TAbstractSettingsCommand {
 public:
  void ExecuteCommand(IGameScreenOwner* owner) override;

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;

 private:
  std::string screenName_;
  std::string widgetName_;
  std::string paramName_;
  std::string value_;
};

// "load_resource_command": resource definitions from "storage_string" as
// the group "groupname".
class TLoadResourcesSettingsCommand : public TAbstractSettingsCommand {
 public:
  void ExecuteCommand(IGameScreenOwner* owner) override;

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;

 private:
  std::string groupName_;
  std::string storageString_;
};

// Elements "commands"/"command".
class TSettingsCommandCollection : public TTypedCreationPersistItemCollection {
 public:
  void Create() override;

 protected:
  // Commands need no unique names: every one is kept, in order.
  void AddItem(const Ref<TAbstractObject>& item) override { items_.AddGenerated(item); }
};

// Element "custom_setting": "name", "filename", "key"; the commands come from
// the file, not from the game definition.
class TCustomSettings : public TPersistObject {
 public:
  void Create() override;
  void LoadCustomSettings(IEngine* engine);
  void Execute(IGameScreenOwner* owner);
  TSettingsCommandCollection* Commands() const { return commands_.get(); }

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;

 private:
  std::string fileName_;
  std::string key_;
  Ref<TSettingsCommandCollection> commands_;
};

// Elements "custom_settings"/"custom_setting".
class TCustomSettingsCollection : public TStaticCreationPersistItemCollection {
 public:
  void Create() override;
  // Each setting in order: its file is read, then its commands run.
  void LoadAndApply(IEngine* engine, IGameScreenOwner* owner);

 protected:
  void AddItem(const Ref<TAbstractObject>& item) override { AddItemByName(item); }
};

}  // namespace kalio
