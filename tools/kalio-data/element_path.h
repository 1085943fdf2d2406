// How findings name an element: the steps from the document's root, each
// element's tag with its "name" in brackets, after the prefix of the place
// the document sits in.
#pragma once

#include <pugixml.hpp>
#include <string>
#include <vector>

namespace kalio::datacheck {

inline std::string ElementPath(const std::string& prefix, pugi::xml_node e) {
  std::vector<std::string> steps;
  for (pugi::xml_node n = e; n && n.type() == pugi::node_element; n = n.parent()) {
    std::string step = n.name();
    const std::string name = n.attribute("name").value();
    if (!name.empty()) step += "[" + name + "]";
    steps.push_back(step);
  }
  std::string path = prefix;
  for (auto it = steps.rbegin(); it != steps.rend(); ++it) path += (path.empty() ? "" : "/") + *it;
  return path;
}

}  // namespace kalio::datacheck
