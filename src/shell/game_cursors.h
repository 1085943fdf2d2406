// Mouse cursors drawn as widgets: each cursor is a widget with a hot spot,
// and the collection knows the default cursor and the current one.
#pragma once

#include <string>

#include "framework/persist_object.h"
#include "widgets/widget_interfaces.h"

namespace kalio {

class ICursor : public virtual INamedObject {
 public:
  virtual Ref<IWidget> GetWidget() const = 0;
  // Also hides the widget: only the game draws it, at the pointer.
  virtual void SetWidget(const Ref<IWidget>& widget) = 0;
  virtual TPoint GetHotspot() const = 0;
  virtual void SetHotspot(TPoint point) = 0;
};

// Element "cursor": "name", "hotspotx", "hotspoty", child "widget".
class TCursor : public TPersistObject, public virtual ICursor {
 public:
  void Create() override;
  Ref<IWidget> GetWidget() const override { return widget_; }
  void SetWidget(const Ref<IWidget>& widget) override;
  TPoint GetHotspot() const override { return hotspot_; }
  void SetHotspot(TPoint point) override { hotspot_ = point; }

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;

 private:
  Ref<IWidget> widget_;
  TPoint hotspot_{};
};

// Elements "cursors"/"cursor" with "default_cursor_name".
class TCursorCollection : public TStaticCreationPersistItemCollection {
 public:
  void Create() override;
  Ref<ICursor> Get(const Value& key) const;
  bool Add(const Ref<ICursor>& cursor);
  Ref<ICursor> GetCurrent() const { return current_; }
  // False (current unchanged) when there is no cursor of that name.
  bool SetCurrent(const std::string& name);
  const std::string& GetDefaultName() const { return defaultName_; }
  void SetDefaultName(const std::string& name) { defaultName_ = name; }

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;
  void AddItem(const Ref<TAbstractObject>& item) override { AddItemByName(item); }

 private:
  std::string defaultName_;
  Ref<ICursor> current_;
};

}  // namespace kalio
