/*
 * Keeps a group's children as named items in the base collection's items_ and mirrors them in
 * children_, which holds each item's object pointer beside its IWidget cast so that index lookups
 * need no cast. Sync rebuilds the mirror whenever it no longer matches the items one for one.
 * AddWidget, EraseAt and SortByZ edit both arrays in step. UpdatePass sets updating_ so that
 * removals asked for during the frame only set sweepPending_. It walks a Snapshot of references,
 * and RemoveDead then erases dead children and those that moved to another owner.
 */
#include "widgets/widget_collection.h"

#include <utility>

#include "widgets/widget_classes.h"

namespace kalio {

void TWidgetCollection::Create() {
  TTypedCreationPersistItemCollection::Create();
  storageTag_ = "widgets";
  itemTag_ = "widget";
}

TWidgetCollection::~TWidgetCollection() {
  // Children that outlive the collection (held elsewhere) lose their owner.
  for (const auto& e : items_.Entries())
    if (auto* w = dynamic_cast<TAbstractWidget*>(e.item.get());
        w && ownerwidget_ && w->GetOwner() == ownerwidget_)
      w->DropOwner();
}

// Compares object pointers position by position. For example, after a base-class Delete leaves
// three items beside four children, the sizes differ and the whole mirror is rebuilt, recasting
// each item.
void TWidgetCollection::Sync() const {
  const auto& entries = items_.Entries();
  bool same = children_.size() == entries.size();
  for (size_t i = 0; same && i < entries.size(); ++i) same = children_[i].object == entries[i].item.get();
  if (same) return;
  children_.clear();
  children_.reserve(entries.size());
  for (const auto& e : entries)
    children_.push_back(TChild{e.item.get(), dynamic_cast<IWidget*>(e.item.get())});
}

// The mirror is resynced only when its size or the entry at index disagrees with the items, so the
// usual lookup costs one comparison; an item that is not an IWidget gives null.
IWidget* TWidgetCollection::WidgetAt(int index) const {
  const Ref<TAbstractObject>* item = items_.At(index);
  if (!item) return nullptr;
  const size_t i = static_cast<size_t>(index);
  if (children_.size() != static_cast<size_t>(items_.Count()) || children_[i].object != item->get()) Sync();
  return children_[i].widget;
}

// WidgetAt returns null whenever items_.At finds no item for the index IndexOf gives, so an
// unknown name yields an empty reference.
Ref<IWidget> TWidgetCollection::Find(const std::string& name) const {
  return Ref<IWidget>(WidgetAt(items_.IndexOf(name)));
}

// Resyncs first and skips entries whose widget cast is null; the caller iterates held references,
// so a child erased from the arrays meanwhile stays usable until the vector goes.
std::vector<Ref<IWidget>> TWidgetCollection::Snapshot() const {
  Sync();
  std::vector<Ref<IWidget>> out;
  out.reserve(children_.size());
  for (const TChild& c : children_)
    if (c.widget) out.emplace_back(c.widget);
  return out;
}

bool TWidgetCollection::AddWidget(const Ref<IWidget>& widget) {
  if (!widget) return false;
  const std::string name = widget->GetName();
  // Names are unique here; a duplicate is refused before anything changes.
  if (items_.Exists(name)) return false;
  // A group put below itself would own itself and draw itself for ever.
  if (auto* asOwner = dynamic_cast<IWidgetOwner*>(widget.get())) {
    // Walks up from this collection's owner through each owner that is also a widget; meeting the
    // added widget on that chain means it would end up below itself.
    for (IWidgetOwner* o = ownerwidget_; o;) {
      if (o == asOwner) return false;
      auto* w = dynamic_cast<IWidget*>(o);
      o = w ? w->GetOwner() : nullptr;
    }
  }
  // hold keeps the widget alive while Detach takes it out of its previous owner's collection.
  Ref<IWidget> hold = widget;
  if (widget->GetOwner()) widget->Detach();
  // index starts at the end. With depths 1, 3, 3, 5 and a new child of depth 3, the loop below
  // moves index from 4 to 3, which is after both 3s.
  int index = items_.Count();
  if (sorted_) {
    // After the last child of lower or equal depth: equal depths keep the
    // order in which they came.
    const int z = widget->GetZ();
    while (index > 0 && WidgetAt(index - 1) && WidgetAt(index - 1)->GetZ() > z) --index;
  }
  // Synced before the paired insert so that the same index is valid in items_ and children_.
  Sync();
  TAbstractObject* object = widget.get();
  if (!items_.Insert(index, name, Ref<TAbstractObject>(object))) return false;
  children_.insert(children_.begin() + index, TChild{object, widget.get()});
  widget->SetOwner(ownerwidget_);
  {
    // keep lives only around the call that reports the child's new area.
    TKeepUpdatedFlags keep;
    widget->AddDirtyRects(false, true);
  }
  changed_ = true;
  return true;
}

// Loading path of the base collection: an item that is not an IWidget becomes an empty reference,
// which AddWidget refuses.
void TWidgetCollection::AddItem(const Ref<TAbstractObject>& item) {
  AddWidget(Ref<IWidget>(dynamic_cast<IWidget*>(item.get())));
}

void TWidgetCollection::EraseAt(int index) {
  // hold keeps the item alive past DeleteAt; the mirror entry goes only when the delete succeeds.
  Ref<TAbstractObject> hold;
  if (const Ref<TAbstractObject>* item = items_.At(index)) hold = *item;
  Sync();
  if (items_.DeleteAt(index)) children_.erase(children_.begin() + index);
  changed_ = true;
}

bool TWidgetCollection::RemoveWidget(IWidget* widget) {
  if (!widget) return false;
  for (int i = 0; i < items_.Count(); ++i) {
    if (WidgetAt(i) != widget) continue;
    Ref<IWidget> hold(widget);
    // A child still owned here is detached and comes back through ChildDetached. A child owned
    // elsewhere is erased at once, or left for the sweep while a pass runs.
    if (widget->GetOwner() == ownerwidget_ && ownerwidget_) {
      widget->Detach();  // comes back through ChildDetached
    } else if (updating_) {
      sweepPending_ = true;
    } else {
      EraseAt(i);
    }
    return true;
  }
  return false;
}

void TWidgetCollection::ChildDetached(IWidget* widget) {
  // During the update pass the array stays as it is; the sweep after the
  // pass takes the child out.
  if (updating_) {
    sweepPending_ = true;
    return;
  }
  for (int i = 0; i < items_.Count(); ++i)
    if (WidgetAt(i) == widget) {
      EraseAt(i);
      return;
    }
}

// Bubble sort that swaps only on strictly greater depth, so equal depths keep their order. Each
// swap moves the key in items_ and swaps the mirror entries to match; depths 2, 1 become 1, 2
// after one swap, and the next sweep finds nothing to swap.
bool TWidgetCollection::SortByZ() {
  bool any = false;
  bool swapped = true;
  while (swapped) {
    swapped = false;
    for (int i = 0; i + 1 < items_.Count(); ++i) {
      IWidget* a = WidgetAt(i);
      IWidget* b = WidgetAt(i + 1);
      if (a && b && a->GetZ() > b->GetZ()) {
        items_.Move(items_.KeyAt(i + 1), Value(i));
        std::swap(children_[size_t(i)], children_[size_t(i) + 1]);
        swapped = true;
        any = true;
      }
    }
  }
  if (any) changed_ = true;
  return any;
}

void TWidgetCollection::UpdatePass(int dt) {
  // Restoring the previous state lets a nested pass leave the sweep to the outermost one.
  const bool wasUpdating = updating_;
  updating_ = true;
  for (const Ref<IWidget>& w : Snapshot())
    if (w->GetOwner() == ownerwidget_ && !w->IsPaused() && !w->IsDead() && !w->IsUpdated())
      w->UpdateScaled(dt);
  updating_ = wasUpdating;
  if (!updating_) RemoveDead();
}

void TWidgetCollection::RemoveDead() {
  // Walks backwards so erasing i does not shift indices still to visit; the bound check covers a
  // count that shrank during the loop.
  for (int i = items_.Count() - 1; i >= 0; --i) {
    if (i >= items_.Count()) continue;
    Ref<IWidget> w(WidgetAt(i));
    if (!w) continue;
    if (w->IsDead()) {
      // Its last area is repainted.
      w->AddDirtyRects(true, false);
      // Erased before Detach, so the ChildDetached callback finds nothing left to remove.
      EraseAt(i);
      if (ownerwidget_ && w->GetOwner() == ownerwidget_) w->Detach();
    } else if (w->GetOwner() != ownerwidget_) {
      // It left for another owner (or none) during the pass.
      EraseAt(i);
    }
  }
  sweepPending_ = false;
}

bool TWidgetCollection::DirtyPass(bool forceOld, bool forceNew) {
  // Depth order is restored before the children report their areas.
  if (sorted_) SortByZ();
  bool any = false;
  for (const Ref<IWidget>& w : Snapshot()) {
    if (!w->IsVisible() && !w->WasVisible()) {
      // A child hidden now and last frame reports no area; its updated flag is cleared unless
      // TKeepUpdatedFlags is active.
      if (!TKeepUpdatedFlags::Active()) w->SetUpdated(false);
      continue;
    }
    w->AddDirtyRects(forceOld, forceNew);
    if (w->IsDirty()) any = true;
  }
  if (any) changed_ = true;
  return any;
}

}  // namespace kalio
