/*
 * Reads and writes the game definition's cursors and keeps which cursor is current. Each cursor
 * loads its hot spot and its one child widget, and the widget is hidden as soon as it is set. The
 * collection keys its items by name, so a cursor can be made current only by a name it already
 * holds, and it stores the default cursor's name alongside.
 */
#include "shell/game_cursors.h"

#include "framework/storage_values.h"

namespace kalio {

void TCursor::Create() {
  TPersistObject::Create();
  SetStorageTag("cursor");
}

void TCursor::SetWidget(const Ref<IWidget>& widget) {
  widget_ = widget;
  if (widget_) widget_->SetVisible(false);
}

void TCursor::DoLoad(IHierStorage* node) {
  TPersistObject::DoLoad(node);
  hotspot_.x = ReadInt(node, "hotspotx", 0);
  hotspot_.y = ReadInt(node, "hotspoty", 0);
  Ref<TAbstractObject> object = CreateObjectFromChild(node, "widget", 0);
  // A missing child, or one that is not a widget, leaves the cursor with a null widget.
  SetWidget(Ref<IWidget>(dynamic_cast<IWidget*>(object.get())));
}

void TCursor::DoSave(IHierStorage* node) {
  TPersistObject::DoSave(node);
  // Loading defaults both coordinates to 0, so a (0, 0) hot spot is written as nothing and still
  // reads back the same.
  if (hotspot_.x != 0 || hotspot_.y != 0) {
    WriteInt(node, "hotspotx", hotspot_.x, true);
    WriteInt(node, "hotspoty", hotspot_.y, true);
  }
  if (widget_) SaveObjectChild(widget_.get(), node, "widget");
}

void TCursorCollection::Create() {
  TStaticCreationPersistItemCollection::Create();
  SetStorageTag("cursors");
  itemTag_ = "cursor";
  SetItemClass<TCursor>();
}

Ref<ICursor> TCursorCollection::Get(const Value& key) const {
  Ref<TAbstractObject> item = GetItem(key);
  return Ref<ICursor>(dynamic_cast<ICursor*>(item.get()));
}

bool TCursorCollection::Add(const Ref<ICursor>& cursor) {
  // A null cursor is refused before the item store is touched.
  return cursor && items_.Add(cursor->GetName(), Ref<TAbstractObject>(cursor.get()));
}

bool TCursorCollection::SetCurrent(const std::string& name) {
  Ref<ICursor> cursor = Get(Value(name));
  if (!cursor) return false;
  current_ = cursor;
  return true;
}

void TCursorCollection::DoLoad(IHierStorage* node) {
  TStaticCreationPersistItemCollection::DoLoad(node);
  defaultName_ = ReadString(node, "default_cursor_name", "");
}

void TCursorCollection::DoSave(IHierStorage* node) {
  TStaticCreationPersistItemCollection::DoSave(node);
  WriteString(node, "default_cursor_name", defaultName_, true);
}

}  // namespace kalio
