/*
 * Maps type names to factories, looked up through the folded form of the name, and builds objects
 * from them. CreateObjectFromString splits "type{params}" and Find picks the record.
 * InitWithParams then runs Create and hands each parameter pair to SetInitParam.
 */
#include "framework/class_registry.h"

#include <stdexcept>

#include "framework/keyed_collection.h"
#include "framework/param_string.h"

namespace kalio {

TClassesRegistry& TClassesRegistry::Instance() {
  static TClassesRegistry registry;
  return registry;
}

void TClassesRegistry::Register(const std::string& name, std::type_index type, ObjectFactory factory,
                                TypeFacts facts) {
  std::string folded = FoldKey(name);
  // Throws before anything is stored, so a rejected name leaves both the map and the records
  // unchanged.
  if (name.empty() || byName_.count(folded))
    throw std::logic_error("class type name registered twice or empty: \"" + name + "\"");
  // The map holds an index, not a pointer, because records_ may reallocate as it grows. Pointers
  // returned by Find also point into records_, so they do not survive a later Register.
  byName_.emplace(std::move(folded), records_.size());
  records_.push_back(ClassRecord{name, type, std::move(factory), std::move(facts)});
}

const ClassRecord* TClassesRegistry::Find(std::string_view name) const {
  auto it = byName_.find(FoldKey(name));
  return it == byName_.end() ? nullptr : &records_[it->second];
}

std::string TClassesRegistry::NameOf(std::type_index type) const {
  // A linear search in registration order, so a class registered under two names answers the
  // first.
  for (const ClassRecord& r : records_)
    if (r.type == type) return r.name;
  return {};
}

std::string GetRegisteredName(const TAbstractObject& object) {
  return TClassesRegistry::Instance().NameOf(std::type_index(typeid(object)));
}

std::string GetRegisteredName(std::type_index type) { return TClassesRegistry::Instance().NameOf(type); }

Ref<TAbstractObject> InitWithParams(TAbstractObject* fresh, const std::string& params) {
  Ref<TAbstractObject> ref(fresh);
  // A null pointer gives an empty Ref without calling Create.
  if (!fresh) return ref;
  fresh->Create();
  if (!params.empty())
    for (auto& [name, value] : ParamPairs(params)) fresh->SetInitParam(name, Value(value));
  return ref;
}

Ref<TAbstractObject> CreateWithParams(const ClassRecord& record, const std::string& params) {
  if (!record.factory) return nullptr;
  return InitWithParams(record.factory(), params);
}

Ref<TAbstractObject> CreateObjectFromString(const std::string& s) {
  std::string type = s;
  std::string params;
  size_t brace = s.find('{');
  if (brace != std::string::npos) {
    type = s.substr(0, brace);
    std::string rest = s.substr(brace + 1);
    // Drops the last character whatever it is. "image{w=4}" gives type "image" and params "w=4";
    // "image{" gives empty params.
    if (!rest.empty()) rest.pop_back();
    params = std::move(rest);
  }
  if (type.empty()) return nullptr;
  const ClassRecord* record = TClassesRegistry::Instance().Find(type);
  if (!record) return nullptr;
  return CreateWithParams(*record, params);
}

}  // namespace kalio
