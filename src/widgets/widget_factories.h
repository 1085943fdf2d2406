// Widget templates: the XML of one widget with "%name%" macros, expanded with
// the caller's parameters and loaded into a fresh widget.
#pragma once

#include <string>

#include "widgets/widget_interfaces.h"

namespace kalio {

class IWidgetFactory : public virtual INamedObject {
 public:
  virtual std::string GetWidgetString() const = 0;
  // Also drops the cached parse.
  virtual void SetWidgetString(const std::string& text) = 0;
  virtual std::string ExpandMacros(const IParamCollection* params) const = 0;
  // Nothing (and one log line) when the text does not parse or its type is
  // unknown. The widget is not stored with its group.
  virtual Ref<IWidget> CreateWidget(const IParamCollection* params) = 0;
};

// Type name "WidgetFactory", storage tag "widgetfactory".
class TWidgetFactory : public TPersistObject, public virtual IWidgetFactory {
 public:
  void Create() override;
  std::string GetWidgetString() const override { return widgetstring_; }
  void SetWidgetString(const std::string& text) override;
  std::string ExpandMacros(const IParamCollection* params) const override;
  Ref<IWidget> CreateWidget(const IParamCollection* params) override;

  bool UseMacros() const { return usemacros_; }
  void SetUseMacros(bool value) { usemacros_ = value; }
  const std::string& RedefinedParams() const { return redefinedparams_; }
  void SetRedefinedParams(const std::string& list) { redefinedparams_ = list; }
  IHierStorage* CachedStorage() const { return cachedstorage_.get(); }

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;

 private:
  void LogFailure(const std::string& message) const;

  std::string widgetstring_;
  bool usemacros_ = true;
  std::string redefinedparams_;
  Ref<IHierStorage> cachedstorage_;
};

// The templates of one group ("widgetfactories"/"widgetfactory"), keyed by
// name; a later template with a taken name is dropped.
class TWidgetFactoryCollection : public TTypedCreationPersistItemCollection {
 public:
  void Create() override;
  Ref<IWidgetFactory> GetFactory(const std::string& name) const;
  bool AddFactory(const Ref<IWidgetFactory>& factory);

 protected:
  void AddItem(const Ref<TAbstractObject>& item) override;
};

// Macro substitution for XML text: each value is escaped so that it stays
// one attribute value or text run ("&", "<", ">", quotes).
std::string ExpandXmlMacros(const std::string& text, const IParamCollection* params);
std::string EscapeXml(const std::string& text);

}  // namespace kalio
