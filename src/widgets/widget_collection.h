// The children of a group: owned, keyed by name (letter case ignored),
// kept in ascending depth, loaded from "widgets"/"widget" by type.
#pragma once

#include <string>
#include <vector>

#include "widgets/widget_interfaces.h"

namespace kalio {

class TWidgetCollection : public TTypedCreationPersistItemCollection {
 public:
  void Create() override;
  ~TWidgetCollection() override;

  // The owner handed to every child; a plain back pointer.
  void SetOwnerWidget(IWidgetOwner* owner) { ownerwidget_ = owner; }
  IWidgetOwner* OwnerWidget() const { return ownerwidget_; }
  bool Sorted() const { return sorted_; }
  void SetSorted(bool sorted) { sorted_ = sorted; }
  bool Changed() const { return changed_; }
  void SetChanged(bool changed) { changed_ = changed; }
  bool Updating() const { return updating_; }

  int WidgetCount() const { return items_.Count(); }
  IWidget* WidgetAt(int index) const;
  Ref<IWidget> Find(const std::string& name) const;
  // References to the children in order; safe to iterate while children
  // are added, detached or killed.
  std::vector<Ref<IWidget>> Snapshot() const;

  // Inserts after the last child of lower or equal depth (at the end when
  // not sorted), detaching the widget from a previous owner first. False
  // when its name is taken here.
  bool AddWidget(const Ref<IWidget>& widget);
  // Removes and detaches the child at once (its area is repainted). While
  // an update pass runs, the removal waits for the pass's end.
  bool RemoveWidget(IWidget* widget);
  // Called by a child that detached itself (or moved to another owner).
  void ChildDetached(IWidget* widget);
  // Re-establishes ascending depth with stable adjacent swaps; true when
  // the order changed.
  bool SortByZ();

  // The frame's update of every child, then the removal of dead children
  // and of children that left for another owner.
  void UpdatePass(int dt);
  void RemoveDead();
  // The children's dirty pass; true when a child reported a dirty area.
  bool DirtyPass(bool forceOld, bool forceNew);

 protected:
  void AddItem(const Ref<TAbstractObject>& item) override;

 private:
  // The widget side of each item, kept beside the items in the same order
  // when a widget is added, so that no access has to cast.
  struct TChild {
    TAbstractObject* object;
    IWidget* widget;
  };
  void EraseAt(int index);
  // children_ made to match the items again when they changed behind the
  // collection's back (Delete and Clear of the base class).
  void Sync() const;

  mutable std::vector<TChild> children_;

  bool sorted_ = true;
  bool changed_ = false;
  bool updating_ = false;
  bool sweepPending_ = false;
  IWidgetOwner* ownerwidget_ = nullptr;
};

}  // namespace kalio
