/*
 * Turns a widget template, XML text with macros, into a new widget, and keeps a group's templates
 * keyed by name. CreateWidget parses the template into a storage tree, creates an object of the
 * tree's type and name, and loads it from that same tree. With macros on and parameters given, the
 * text is expanded and parsed again on each call; otherwise one parse is cached until
 * SetWidgetString replaces the text. Failures are logged and give an empty result, and templates
 * are read and written through DoLoad and DoSave.
 */
#include "widgets/widget_factories.h"

#include "framework/storage_values.h"
#include "platform/trace_log.h"

namespace kalio {

// Replaces each of the five XML special characters with its entity one character at a time; "R&D"
// becomes "R&amp;D".
std::string EscapeXml(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string ExpandXmlMacros(const std::string& text, const IParamCollection* params) {
  // A value pasted raw could close the attribute it stands in or open markup
  // of its own ("a\" visible=\"yes", "<b>", "R&D").
  return ReplaceMacros(text, params, EscapeXml);
}

// TWidgetFactory

void TWidgetFactory::Create() {
  TPersistObject::Create();
  storageTag_ = "widgetfactory";
  usemacros_ = true;
}

// Resetting the cache makes the next call without macros parse the new text.
void TWidgetFactory::SetWidgetString(const std::string& text) {
  widgetstring_ = text;
  cachedstorage_.reset();
}

std::string TWidgetFactory::ExpandMacros(const IParamCollection* params) const {
  return ExpandXmlMacros(widgetstring_, params);
}

void TWidgetFactory::LogFailure(const std::string& message) const {
  WriteLog(" TWidgetFactory.CreateWidget: Widget factory name = " + name_ + ". Exception: " + message);
}

// With macros and parameters, each call parses the expanded text and overwrites the cache;
// otherwise the cached tree is reused. A parse error without a message is logged with a general
// text.
Ref<IWidget> TWidgetFactory::CreateWidget(const IParamCollection* params) {
  std::string error;
  if (usemacros_ && params) {
    cachedstorage_ = CreateStorageFromUTF8(ExpandMacros(params), &error);
    if (!cachedstorage_) {
      LogFailure(error.empty() ? "the template is not well-formed XML" : error);
      return nullptr;
    }
  } else if (!cachedstorage_) {
    cachedstorage_ = CreateStorageFromUTF8(widgetstring_, &error);
    if (!cachedstorage_) {
      LogFailure(error.empty() ? "the template is not well-formed XML" : error);
      return nullptr;
    }
  }
  Ref<IHierStorage> root = cachedstorage_;
  Ref<IWidget> widget;
  try {
    const std::string type = ReadString(root.get(), "type", "");
    // The root element gives the type and the name; Load then fills in the rest from the same
    // tree.
    Ref<TAbstractObject> object = CreateObject(type, ReadString(root.get(), "name", ""));
    widget = Ref<IWidget>(dynamic_cast<IWidget*>(object.get()));
    if (!widget) {
      LogFailure("\"" + type + "\" is not a registered widget type");
      return nullptr;
    }
    if (auto* persist = dynamic_cast<IStoragePersist*>(object.get())) persist->Load(root.get());
  } catch (const std::exception& e) {
    LogFailure(e.what());
    return nullptr;
  }
  // Without macros, parameters are applied after loading through RedefineProperties with the
  // redefinedparams_ list.
  if (!usemacros_) RedefineProperties(params, widget.get(), redefinedparams_, name_);
  // Made at run time: a group that saves its children leaves it out.
  if (auto* persist = dynamic_cast<IPersistObject*>(widget.get())) persist->SetStored(false);
  return widget;
}

void TWidgetFactory::DoLoad(IHierStorage* node) {
  TPersistObject::DoLoad(node);
  SetWidgetString(node->GetChildContent("widgetstring").AsString());
  // Absent means true, matching DoSave, which writes the value only when it is false.
  usemacros_ = ReadBool(node, "usemacros", true);
  redefinedparams_ = ReadString(node, "redefinedparams", "");
}

void TWidgetFactory::DoSave(IHierStorage* node) {
  TPersistObject::DoSave(node);
  // Only values that differ from the defaults are written.
  if (!widgetstring_.empty()) node->SetChildContent("widgetstring", widgetstring_);
  if (!usemacros_) WriteBool(node, "usemacros", false, true);
  if (!redefinedparams_.empty()) WriteString(node, "redefinedparams", redefinedparams_, true);
}

// TWidgetFactoryCollection

void TWidgetFactoryCollection::Create() {
  TTypedCreationPersistItemCollection::Create();
  storageTag_ = "widgetfactories";
  itemTag_ = "widgetfactory";
}

Ref<IWidgetFactory> TWidgetFactoryCollection::GetFactory(const std::string& name) const {
  const Ref<TAbstractObject>* item = items_.Find(name);
  // Null for an unknown name or for an item that is not a factory.
  return item ? Ref<IWidgetFactory>(dynamic_cast<IWidgetFactory*>(item->get())) : nullptr;
}

bool TWidgetFactoryCollection::AddFactory(const Ref<IWidgetFactory>& factory) {
  return factory && AddItemByName(Ref<TAbstractObject>(factory.get()));
}

void TWidgetFactoryCollection::AddItem(const Ref<TAbstractObject>& item) {
  // Loading path: items that are not factories are dropped.
  if (dynamic_cast<IWidgetFactory*>(item.get())) AddItemByName(item);
}

}  // namespace kalio
