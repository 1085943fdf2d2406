// A storage node that passes every call to a real node and notes, per XML
// element, which attributes and child elements the loader asked for. The
// checker loads definitions through it and then reports what nobody read:
// an attribute no loader reads is a property the object's type does not
// know (a misspelling, or a leftover of another type).
#pragma once

#include <map>
#include <pugixml.hpp>
#include <set>
#include <string>

#include "framework/hier_storage.h"

namespace kalio::datacheck {

struct ElementReads {
  bool visited = false;
  // Everything below the element was taken as a whole (as XML text), so its
  // parts are not reported one by one.
  bool consumed = false;
  std::set<std::string> attributes;
  std::set<std::string> children;
};

// The notes of one document, keyed by the element of a mirror parse of the
// same text (the checker walks the mirror afterwards).
class ReadLog {
 public:
  ElementReads& At(pugi::xml_node element) { return reads_[element.internal_object()]; }
  const ElementReads* Find(pugi::xml_node element) const {
    auto it = reads_.find(element.internal_object());
    return it == reads_.end() ? nullptr : &it->second;
  }

 private:
  std::map<const void*, ElementReads> reads_;
};

// inner: the node loaders see through the wrapper; mirror: the same element
// in the mirror parse (empty for nodes that came from elsewhere, such as an
// "_outstorage" fallback, which are then not noted).
Ref<IHierStorage> WrapForRecording(Ref<IHierStorage> inner, pugi::xml_node mirror, ReadLog* log);

}  // namespace kalio::datacheck
