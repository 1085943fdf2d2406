// Parameters: named values in ordered collections keyed by name (letter case
// ignored, first spelling kept), parameter objects, the parameter-string
// functions, macro substitution, redefinition lists, aliases and extra
// parameters.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "framework/persist_object.h"

namespace kalio {

class IParam : public virtual INamedObject {
 public:
  virtual Value GetValue() const = 0;
  virtual void SetValue(const Value& value) = 0;
};

// Storage tag "param": attributes "name", "type" and "value".
class TParam : public TPersistObject, public virtual IParam {
 public:
  void Create() override;
  Value GetValue() const override { return value_; }
  void SetValue(const Value& value) override { value_ = value; }

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;

 private:
  Value value_;
};

class IParamCollection : public virtual ICollection {
 public:
  // By index or name; nothing when absent.
  virtual Ref<IParam> GetItem(const Value& key) const = 0;
  // Inserts under the parameter's own name; false (dropped) when taken.
  virtual bool AddParam(const Ref<IParam>& param) = 0;
  // Replaces the value of an existing parameter (its spelling stays) or
  // adds a new one at the end.
  virtual void SetParam(const std::string& name, const Value& value) = 0;
  virtual Value GetParamValue(const std::string& name, const Value& def) const = 0;

  // Short forms: Null when absent.
  Value Get(const std::string& name) const { return GetParamValue(name, Value::Null()); }
  void Set(const std::string& name, const Value& value) { SetParam(name, value); }
  bool Has(const std::string& name) const { return Exists(name); }
  // The parameter at index i (nothing out of range).
  Ref<IParam> ParamAt(int i) const { return GetItem(Value(i)); }
};

// Storage tag "params", items "param".
class TParamCollection : public TPersistCollection, public virtual IParamCollection {
 public:
  void Create() override;
  Ref<IParam> GetItem(const Value& key) const override;
  bool AddParam(const Ref<IParam>& param) override;
  void SetParam(const std::string& name, const Value& value) override;
  Value GetParamValue(const std::string& name, const Value& def) const override;
  // "name" names the collection; every pair (that one too) becomes a
  // parameter.
  void SetInitParam(const std::string& name, const Value& value) override;

  // The collection and the interface both have these; one meaning.
  int Count() const override { return TPersistCollection::Count(); }
  bool Delete(const Value& key) override { return TPersistCollection::Delete(key); }
  int IndexOf(const std::string& name) const override { return TPersistCollection::IndexOf(name); }
  bool Exists(const std::string& name) const override { return TPersistCollection::Exists(name); }
  void Clear() override { TPersistCollection::Clear(); }

 protected:
  // "name" and "value" of the child through SetParam.
  void LoadItem(IHierStorage* node) override;
  // "name" and "value" only.
  bool SaveItem(TAbstractObject* item, IHierStorage* node) override;
};

class IParamsPropertyObject : public virtual IPropertyObject {
 public:
  virtual Ref<IParamCollection> GetParams() const = 0;
};

// A property object whose unknown properties are parameters; storage tag
// "properties", parameters in the child "properties".
class TParamsPropertyObject : public TPropertyObject, public virtual IParamsPropertyObject {
 public:
  void Create() override;
  // The inherited result, replaced by the parameter of that name if any.
  Value GetPropertyValue(const std::string& name) override;
  // The parameter is set, then the inherited setter runs.
  void SetPropertyValue(const std::string& name, const Value& value) override;
  Ref<IParamCollection> GetParams() const override { return params_; }

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;
  Ref<TParamCollection> params_;
};

class IPersistParamsObject : public virtual INamedObject {
 public:
  virtual Value GetParam(const std::string& name) const = 0;
  virtual Value GetParamDef(const std::string& name, const Value& def) const = 0;
  virtual void SetParam(const std::string& name, const Value& value) = 0;
  virtual Ref<IParamCollection> GetParams() const = 0;
};

// A persist object with parameters in the child "params".
class TPersistParamsObject : public TPersistObject, public virtual IPersistParamsObject {
 public:
  void Create() override;
  Value GetParam(const std::string& name) const override { return params_->Get(name); }
  Value GetParamDef(const std::string& name, const Value& def) const override {
    return params_->GetParamValue(name, def);
  }
  void SetParam(const std::string& name, const Value& value) override { params_->SetParam(name, value); }
  Ref<IParamCollection> GetParams() const override { return params_; }

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;
  Ref<TParamCollection> params_;
};

Ref<TParamCollection> NewParamCollection();
// The pairs of s as a new collection (values as strings, later duplicates
// win); nothing when s has no items.
Ref<IParamCollection> ParamsFromString(const std::string& s);
void CopyParams(const IParamCollection* source, IParamCollection* target);
Ref<IParamCollection> CloneParams(const IParamCollection* source);

// Replaces "%name%" by the value of each parameter, one parameter after the
// other in collection order (exact letter case). A value is not searched for
// the macro it replaced, but later parameters see it.
// Each value may pass through encode before it is pasted (XML templates
// escape it).
std::string ReplaceMacros(const std::string& text, const IParamCollection* params,
                          const std::function<std::string(const std::string&)>& encode = nullptr);

// A widget's own "redefinedparams": for each pair left=right, property right
// is read and written to property left of the same object. Failures are
// logged with objectName and the next pair runs.
void RedefineOwnParams(IPropertyObject* object, const std::string& list, const std::string& objectName);
// A template's "redefinedparams": for each pair left=right the template
// parameter left (empty when absent) is written to property right of the
// created object.
void RedefineProperties(const IParamCollection* templateParams, IPropertyObject* target,
                        const std::string& list, const std::string& templateName);

// Aliases ("\alias=target1,target2\alias2=target3"). The list is consulted
// only when it contains "\" + name + "=". Reading takes the first target
// (other than the alias itself) whose value is neither empty, Null nor an
// empty string; writing writes every target. Both answer false when name is
// not an alias. A chain that leads back to an alias being resolved
// (a -> b -> a) stops at a fixed depth instead of recursing for ever.
using PropertyReader = std::function<Value(const std::string&)>;
using PropertyWriter = std::function<void(const std::string&, const Value&)>;
bool ReadAlias(const std::string& aliases, const std::string& name, const PropertyReader& read, Value& out);
bool WriteAlias(const std::string& aliases, const std::string& name, const Value& value,
                const PropertyWriter& write);
std::vector<std::string> AliasTargets(const std::string& aliases, const std::string& name);

// "extraparams": a parameter string loaded into a collection (an empty one
// for an empty string) and written back as "\name=value" per parameter. A
// value holding "\" or wrapped in braces is written in a brace group of its
// own so that it reads back unchanged.
Ref<IParamCollection> LoadExtraParams(const std::string& text);
std::string ExtraParamsToString(const IParamCollection* params);

}  // namespace kalio
