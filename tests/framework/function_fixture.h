// Functions made for tests: loaded from XML, or created by type with static
// cells given column by column.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/function_classes.h"
#include "framework/hier_storage.h"

namespace kalio::testing_support {

template <class T = TFunction>
Ref<T> LoadFunctionAs(const std::string& xml) {
  Ref<IHierStorage> node = CreateStorageFromUTF8(xml);
  if (!node) return nullptr;
  Ref<TAbstractObject> object = CreateObjectFromNode(node.get());
  return Ref<T>(dynamic_cast<T*>(object.get()));
}

using Column = std::vector<double>;

// A function of the type whose column 0 has `outputs` cells starting at
// `initial` and whose columns 1, 2 ... hold the values given, all static;
// bound to nothing.
template <class T = TFunction>
Ref<T> MakeFunction(const std::string& type, int outputs, const std::vector<Column>& columns,
                    double initial = 0) {
  Ref<TAbstractObject> object = CreateObjectFromString(type);
  Ref<T> f(dynamic_cast<T*>(object.get()));
  if (!f) return nullptr;
  for (int i = 0; i < outputs; ++i) f->Space()->AddDef("out" + std::to_string(i), 0, i, true, initial);
  for (size_t c = 0; c < columns.size(); ++c)
    for (size_t r = 0; r < columns[c].size(); ++r)
      f->Space()->AddDef("c" + std::to_string(c + 1) + "_" + std::to_string(r), static_cast<int>(c + 1),
                         static_cast<int>(r), true, columns[c][r]);
  f->Bind(nullptr);
  return f;
}

}  // namespace kalio::testing_support
