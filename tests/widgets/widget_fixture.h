// The widget tests' screen (the shared scene owner) and helpers to load,
// save and compare widgets.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scene_owner.h"
#include "widgets/widget_classes.h"

namespace kalio::testing_support {

// The widget tests' screen.
using TTestOwner = TSceneOwner;

// A widget created and loaded from one XML element.
inline Ref<IWidget> LoadWidget(const std::string& xml) {
  Ref<IHierStorage> node = CreateStorageFromUTF8(xml);
  if (!node) return nullptr;
  Ref<TAbstractObject> object = CreateObjectFromNode(node.get());
  return Ref<IWidget>(dynamic_cast<IWidget*>(object.get()));
}

template <class T>
Ref<T> LoadAs(const std::string& xml) {
  Ref<IWidget> w = LoadWidget(xml);
  return Ref<T>(dynamic_cast<T*>(w.get()));
}

// The widget saved into a fresh "widget" element, as XML text.
inline std::string SaveWidgetXml(IWidget* widget) {
  Ref<IHierStorageRoot> root = CreateRootStorage("widget");
  auto* persist = dynamic_cast<IStoragePersist*>(widget);
  if (!root || !persist) return "";
  persist->Save(root->Root().get());
  return root->Root()->GetXml();
}

inline bool Covers(const std::vector<TRect>& rects, const TRect& area) {
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) {
      bool in = false;
      for (const TRect& r : rects) in = in || (r.left <= x && x < r.right && r.top <= y && y < r.bottom);
      if (!in) return false;
    }
  return true;
}

}  // namespace kalio::testing_support
