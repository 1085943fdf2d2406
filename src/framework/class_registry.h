// The class registry: type names written in definition files mapped to
// classes. Lookup ignores ASCII letter case. Every subsystem registers its
// classes in its registration files only (Register<Subsystem>Classes() and
// one file per family), called from main and from the test set-up before any
// definition file is read.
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

// What a type's code asks the data for by a fixed name, declared where the
// type is registered so that the data checker learns it from the registry
// and a new type cannot be left out of the checks. Every member has an
// initializer, so that a registration naming some of them by designated
// initializers is warning-free.
struct TypeFacts {
  // Templates the type creates through its owner chain (a screen: through
  // its window): an enclosing group must hold them.
  std::vector<std::string> templates = {};
  // Screens the type shows by name: a game using the type must have them.
  std::vector<std::string> screens = {};
  // Screens the type names but copes without: it only reacts to them, or
  // opens them only when they exist.
  std::vector<std::string> optionalScreens = {};
  // A control that only shows something: it takes no input, so it needs
  // neither enabled="yes" nor mousestop="yes".
  bool displayOnly = false;
};

struct ClassRecord {
  std::string name;
  std::type_index type;
  ObjectFactory factory;
  TypeFacts facts;
};

class TClassesRegistry {
 public:
  static TClassesRegistry& Instance();

  // A name that is already registered (in any letter case) is a start-up
  // error: std::logic_error.
  void Register(const std::string& name, std::type_index type, ObjectFactory factory, TypeFacts facts = {});
  const ClassRecord* Find(std::string_view name) const;
  // The first name registered for exactly this class, or "".
  std::string NameOf(std::type_index type) const;
  const std::vector<ClassRecord>& Records() const { return records_; }

 private:
  std::vector<ClassRecord> records_;
  std::unordered_map<std::string, size_t> byName_;  // folded name -> record
};

template <class T>
void RegisterObjectClass(const std::string& name, TypeFacts facts = {}) {
  TClassesRegistry::Instance().Register(
      name, std::type_index(typeid(T)), []() -> TAbstractObject* { return new T(); }, std::move(facts));
}
inline void RegisterObjectClass(const std::string& name, std::type_index type, ObjectFactory factory,
                                TypeFacts facts = {}) {
  TClassesRegistry::Instance().Register(name, type, std::move(factory), std::move(facts));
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
