#pragma once

#include "framework/keyed_collection.h"
#include "widgets/control_widget.h"

namespace kalio {

class IListBoxControl : public virtual IWidget {
 public:
  // index (int) or key (string); false when there is no such item.
  virtual bool GetString(const Value& indexOrKey, std::string& text) = 0;
  // Appends under key (a generated one when key is empty) and answers the
  // key used; false when the key is taken.
  virtual bool AddString(const std::string& text, const std::string& key, std::string& usedKey) = 0;
  virtual void DeleteString(const Value& indexOrKey) = 0;
  virtual void ClearStrings() = 0;
  virtual void SetItemIndex(int index) = 0;
  virtual int GetItemIndex() = 0;
};

// "ListBoxControl": rows of text stamped with its "text" child, one
// selected, scrolled by keys or by its "button_up" / "button_down"
// children, whose events it receives.
class TListBoxControl : public TControlWidget, public virtual IListBoxControl, public virtual IEventHandler {
 public:
  void SetPropertyValue(const std::string& name, const Value& value) override;
  Value GetPropertyValue(const std::string& name) override;
  void SetOwner(IWidgetOwner* owner) override;
  void Draw(ISurface* surface, int x, int y) override;
  bool OnMouseUp(TPoint point, uint64_t keys, int button) override;
  bool OnDoubleClick(TPoint point, uint64_t keys, int button) override;
  bool HandleKey(uint32_t message, uint64_t key, int64_t flags) override;

  Ref<TAbstractObject> GetWindow() override {
    return Ref<TAbstractObject>(static_cast<IEventHandler*>(this));
  }
  void OnEvent(IWidget* sender, int code, const IParamCollection* params) override;
  Ref<TAbstractObject> GetScreenOwner() override;

  bool GetString(const Value& indexOrKey, std::string& text) override;
  bool AddString(const std::string& text, const std::string& key, std::string& usedKey) override;
  void DeleteString(const Value& indexOrKey) override;
  void ClearStrings() override;
  void SetItemIndex(int index) override;
  int GetItemIndex() override { return itemindex_; }

  int TopIndex() const { return topindex_; }
  int VisibleRows() const { return visiblerows_; }
  int RowHeight() const { return rowheight_; }
  // The row under a point in parent coordinates (maybe past the last
  // item), -1 for none.
  int RowAt(TPoint point);
  void Refresh();

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;

  TKeyedCollection<std::string> items_;
  int topindex_ = 0;
  int itemindex_ = 0;
  int visiblerows_ = 0;
  int contentleft_ = 0;
  int contenttop_ = 0;
  int rowheight_ = 1;
  int color_ = 0;
  int selectedcolor_ = 0;
};

}  // namespace kalio
