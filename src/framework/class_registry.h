// The class registry: type names written in definition files mapped to
// classes. Lookup ignores ASCII letter case. Every subsystem registers its
// classes in its Register<Subsystem>Classes(), called from main and from the
// test set-up before any definition file is read.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "framework/abstract_object.h"
#include "framework/value.h"

namespace kalio {

// Allocates an instance; Create and the initial parameters are run by
// CreateWithParams.
using ObjectFactory = std::function<TAbstractObject*()>;

struct ClassRecord {
  std::string name;
  std::type_index type;
  ObjectFactory factory;
};

class TClassesRegistry {
 public:
  static TClassesRegistry& Instance();

  // A name that is already registered (in any letter case) is a start-up
  // error: std::logic_error.
  void Register(const std::string& name, std::type_index type, ObjectFactory factory);
  const ClassRecord* Find(std::string_view name) const;
  // The first name registered for exactly this class, or "".
  std::string NameOf(std::type_index type) const;
  const std::vector<ClassRecord>& Records() const { return records_; }

 private:
  std::vector<ClassRecord> records_;
  std::unordered_map<std::string, size_t> byName_;  // folded name -> record
};

template <class T>
void RegisterObjectClass(const std::string& name) {
  TClassesRegistry::Instance().Register(name, std::type_index(typeid(T)),
                                        []() -> TAbstractObject* { return new T(); });
}
inline void RegisterObjectClass(const std::string& name, std::type_index type, ObjectFactory factory) {
  TClassesRegistry::Instance().Register(name, type, std::move(factory));
}

// The first registered name of the object's own (most derived) class.
std::string GetRegisteredName(const TAbstractObject& object);
std::string GetRegisteredName(std::type_index type);
template <class T>
std::string GetRegisteredName() {
  return GetRegisteredName(std::type_index(typeid(T)));
}

// Runs Create on a freshly allocated object, then SetInitParam(name, value)
// for every pair of the parameter string in order (values as strings).
Ref<TAbstractObject> InitWithParams(TAbstractObject* fresh, const std::string& params);
Ref<TAbstractObject> CreateWithParams(const ClassRecord& record, const std::string& params);
template <class T>
Ref<T> CreateWithParams(const std::string& params = {}) {
  T* fresh = new T();
  Ref<T> ref(fresh);
  InitWithParams(fresh, params);
  return ref;
}

// "type" or "type{params}": the type name is the text before the first "{",
// the parameters the text after it without the last character. Unknown or
// empty type names give nothing, silently.
Ref<TAbstractObject> CreateObjectFromString(const std::string& s);

}  // namespace kalio
