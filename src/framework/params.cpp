/*
 * Holds named parameters and the helpers that move them between strings, collections and property
 * objects. TParamCollection keeps IParam items keyed by name and makes a TParam when a name it
 * lacks is set; the two property-object classes carry such a collection and load and save it as a
 * child element. The string helpers read parameter strings into collections and write them back,
 * expand %name% macros, and copy properties by redefinition lists. Alias reads and writes re-enter
 * the owner's property access, with one shared depth counter limiting how deep.
 */
#include "framework/params.h"

#include <functional>

#include "framework/param_string.h"
#include "framework/storage_values.h"
#include "platform/trace_log.h"

namespace kalio {

// TParam

void TParam::Create() {
  TPersistObject::Create();
  storageTag_ = "param";
}

void TParam::DoLoad(IHierStorage* node) {
  TPersistObject::DoLoad(node);
  // The value comes back as text whatever type it had, since DoSave writes AsString.
  value_ = Value(ReadString(node, "value", ""));
}

void TParam::DoSave(IHierStorage* node) {
  TPersistObject::DoSave(node);
  WriteString(node, "value", value_.AsString(), true);
}

// TParamCollection

void TParamCollection::Create() {
  TPersistCollection::Create();
  storageTag_ = "params";
  itemTag_ = "param";
}

Ref<IParam> TParamCollection::GetItem(const Value& key) const {
  const Ref<TAbstractObject>* item = items_.FindByKey(key);
  // A missing key and an item that is not an IParam both give null.
  return item ? Ref<IParam>(dynamic_cast<IParam*>(item->get())) : nullptr;
}

bool TParamCollection::AddParam(const Ref<IParam>& param) {
  if (!param) return false;
  // The key is the parameter's own name; items_.Add decides what a duplicate name does, and its
  // answer is returned.
  return items_.Add(param->GetName(), Ref<TAbstractObject>(param.get()));
}

void TParamCollection::SetParam(const std::string& name, const Value& value) {
  if (Ref<TAbstractObject>* item = items_.Find(name)) {
    // An existing parameter is updated in place, keeping its object.
    if (auto* param = dynamic_cast<IParam*>(item->get())) {
      param->SetValue(value);
      return;
    }
    // Something that is not a parameter holds the name: it is replaced.
    items_.Delete(name);
  }
  // A new TParam is named and valued before it is added under the same name.
  Ref<TParam> param = CreateWithParams<TParam>();
  param->SetName(name);
  param->SetValue(value);
  items_.Add(name, Ref<TAbstractObject>(param.get()));
}

Value TParamCollection::GetParamValue(const std::string& name, const Value& def) const {
  const Ref<TAbstractObject>* item = items_.Find(name);
  if (!item) return def;
  auto* param = dynamic_cast<IParam*>(item->get());
  // def comes back both for a missing name and for a non-parameter item.
  return param ? param->GetValue() : def;
}

void TParamCollection::SetInitParam(const std::string& name, const Value& value) {
  // Creation parameters go to the base and also into the collection as ordinary parameters.
  TPersistCollection::SetInitParam(name, value);
  SetParam(name, value);
}

void TParamCollection::LoadItem(IHierStorage* node) {
  // Each stored item passes through SetParam, so a name repeated in the file keeps its last value.
  SetParam(ReadString(node, "name", ""), Value(ReadString(node, "value", "")));
}

bool TParamCollection::SaveItem(TAbstractObject* item, IHierStorage* node) {
  auto* param = dynamic_cast<IParam*>(item);
  // Items that are not parameters are reported as not saved.
  if (!param) return false;
  WriteString(node, "name", param->GetName(), true);
  WriteString(node, "value", param->GetValue().AsString(), true);
  return true;
}

Ref<TParamCollection> NewParamCollection() { return CreateWithParams<TParamCollection>(); }

// TParamsPropertyObject

void TParamsPropertyObject::Create() {
  TPropertyObject::Create();
  storageTag_ = "properties";
  params_ = NewParamCollection();
}

Value TParamsPropertyObject::GetPropertyValue(const std::string& name) {
  Value v = TPropertyObject::GetPropertyValue(name);
  // A parameter of that name overrides whatever the base property gave.
  if (params_->Exists(name)) v = params_->Get(name);
  return v;
}

void TParamsPropertyObject::SetPropertyValue(const std::string& name, const Value& value) {
  // The collection is written first, so it holds the value even when the base setter throws.
  params_->SetParam(name, value);
  TPropertyObject::SetPropertyValue(name, value);
}

void TParamsPropertyObject::DoLoad(IHierStorage* node) {
  TPropertyObject::DoLoad(node);
  // Reads the first "properties" child, the element DoSave adds.
  LoadObjectChild(params_.get(), node, "properties", 0);
}

void TParamsPropertyObject::DoSave(IHierStorage* node) {
  TPropertyObject::DoSave(node);
  Ref<IHierStorage> child = node->AddChild("properties");
  // Nothing is written when AddChild gives no child.
  if (child) params_->Save(child.get());
}

// TPersistParamsObject

void TPersistParamsObject::Create() {
  TPersistObject::Create();
  params_ = NewParamCollection();
}

void TPersistParamsObject::DoLoad(IHierStorage* node) {
  TPersistObject::DoLoad(node);
  // Load and save both use the collection's storage tag, "params", as the child element name.
  LoadObjectChild(params_.get(), node, params_->GetStorageTag(), 0);
}

void TPersistParamsObject::DoSave(IHierStorage* node) {
  TPersistObject::DoSave(node);
  Ref<IHierStorage> child = node->AddChild(params_->GetStorageTag());
  if (child) params_->Save(child.get());
}

// Parameter-string functions

Ref<IParamCollection> ParamsFromString(const std::string& s) {
  // Text with no items gives null rather than an empty collection; LoadExtraParams turns that into
  // an empty one.
  if (SplitParams(s).empty()) return nullptr;
  Ref<TParamCollection> params = NewParamCollection();
  // Items without '=' are skipped, and a repeated name keeps its last value because SetParam
  // overwrites.
  for (auto& [name, value] : ParamPairs(s)) params->SetParam(name, Value(value));
  return params;
}

void CopyParams(const IParamCollection* source, IParamCollection* target) {
  if (!source || !target) return;
  const int count = source->Count();
  for (int i = 0; i < count; ++i)
    if (Ref<IParam> p = source->ParamAt(i)) target->SetParam(p->GetName(), p->GetValue());
}

Ref<IParamCollection> CloneParams(const IParamCollection* source) {
  if (!source) return nullptr;
  Ref<TParamCollection> copy = NewParamCollection();
  CopyParams(source, copy.get());
  return copy;
}

std::string ReplaceMacros(const std::string& text, const IParamCollection* params,
                          const std::function<std::string(const std::string&)>& encode) {
  if (!params) return text;
  std::string out = text;
  const int count = params->Count();
  // The loop ends early once no '%' is left, as no macro can match then.
  for (int i = 0; i < count && out.find('%') != std::string::npos; ++i) {
    Ref<IParam> p = params->ParamAt(i);
    if (!p) continue;
    const std::string macro = "%" + p->GetName() + "%";
    // encode, when given, applies to the value only, never to the macro name.
    const std::string value = encode ? encode(p->GetValue().AsString()) : p->GetValue().AsString();
    size_t pos = 0;
    while ((pos = out.find(macro, pos)) != std::string::npos) {
      out.replace(pos, macro.size(), value);
      // The search resumes after the inserted value, so it is not expanded by its own macro again;
      // later parameters still scan the whole text, values included.
      pos += value.size();
    }
  }
  return out;
}

// Redefinition lists

void RedefineOwnParams(IPropertyObject* object, const std::string& list, const std::string& objectName) {
  if (!object || list.empty()) return;
  for (const auto& [left, right] : ParamPairs(list)) {
    try {
      // Each pair "left=right" copies property right into property left, e.g. "Width=Height";
      // pairs run in order, so a later pair sees earlier copies.
      object->SetPropertyValue(left, object->GetPropertyValue(right));
    } catch (const std::exception& e) {
      WriteLog("TAbstractWidget.RedefineParams: name=[" + objectName + "]" + "; Property1 = " + left +
               "; Property2 = " + right + "; Err = " + e.what());
    }
  }
}

void RedefineProperties(const IParamCollection* templateParams, IPropertyObject* target,
                        const std::string& list, const std::string& templateName) {
  if (!target || list.empty()) return;
  for (const auto& [left, right] : ParamPairs(list)) {
    try {
      // The direction is reversed here: left names a template parameter, right the target
      // property; no template or no such parameter gives an empty string.
      Value v = templateParams ? templateParams->GetParamValue(left, Value("")) : Value("");
      target->SetPropertyValue(right, v);
    } catch (const std::exception& e) {
      WriteLog("TWidgetFactory.RedefineProperties: name=[" + templateName + "]" + "; Property = " + right +
               "; Param = " + left + "; Err = " + e.what());
    }
  }
}

// Aliases

namespace {

// Alias resolution re-enters the owner's property access; a cycle a -> b -> a
// would recurse without end. Single-threaded by design (all loading and
// property access run on the main thread).
constexpr int kMaxAliasDepth = 8;
int aliasDepth = 0;

// Decrements on every exit, a throwing read or write included, so the counter stays balanced.
struct AliasDepthGuard {
  AliasDepthGuard() { ++aliasDepth; }
  ~AliasDepthGuard() { --aliasDepth; }
  AliasDepthGuard(const AliasDepthGuard&) = delete;
  AliasDepthGuard& operator=(const AliasDepthGuard&) = delete;
};

// An unassigned value or an empty string counts as no value, so the next target is tried.
bool ValueIsBlank(const Value& v) { return v.IsUnassigned() || (v.IsString() && v.AsString().empty()); }

}  // namespace

std::vector<std::string> AliasTargets(const std::string& aliases, const std::string& name) {
  std::vector<std::string> targets;
  // An exact-case test for "\name=" runs first; only strings that pass it are parsed.
  if (name.empty() || aliases.find("\\" + name + "=") == std::string::npos) return targets;
  std::string list;
  if (!FindParamValue(aliases, name, list)) return targets;
  size_t start = 0;
  // Comma-separated targets: "a,b,,c" gives a, b and c; empty pieces are dropped, and pieces are
  // not trimmed.
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    size_t end = comma == std::string::npos ? list.size() : comma;
    if (end > start) targets.push_back(list.substr(start, end - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return targets;
}

bool ReadAlias(const std::string& aliases, const std::string& name, const PropertyReader& read, Value& out) {
  std::vector<std::string> targets = AliasTargets(aliases, name);
  if (targets.empty()) return false;
  out = Value::Null();
  // At the depth limit the alias is still claimed but reads as Null, which ends a cycle such as a
  // -> b -> a.
  if (aliasDepth >= kMaxAliasDepth) return true;
  AliasDepthGuard guard;
  for (const std::string& target : targets) {
    // A target naming the alias itself is skipped; the first non-blank value wins.
    if (target == name) continue;
    Value v = read(target);
    if (!ValueIsBlank(v)) {
      out = v;
      break;
    }
  }
  return true;
}

bool WriteAlias(const std::string& aliases, const std::string& name, const Value& value,
                const PropertyWriter& write) {
  std::vector<std::string> targets = AliasTargets(aliases, name);
  if (targets.empty()) return false;
  // At the limit the write is claimed but dropped.
  if (aliasDepth >= kMaxAliasDepth) return true;
  AliasDepthGuard guard;
  for (const std::string& target : targets)
    if (target != name) write(target, value);
  return true;
}

// Extra parameters

Ref<IParamCollection> LoadExtraParams(const std::string& text) {
  Ref<IParamCollection> params = ParamsFromString(text);
  // Never null, even for empty text.
  if (!params) params = NewParamCollection();
  return params;
}

std::string ExtraParamsToString(const IParamCollection* params) {
  std::string out;
  if (!params) return out;
  const int count = params->Count();
  for (int i = 0; i < count; ++i)
    if (Ref<IParam> p = params->ParamAt(i)) {
      std::string value = p->GetValue().AsString();
      // A value holding the separator, or wrapped in braces itself, would
      // not read back as it was: it gets a brace group of its own.
      if (value.find('\\') != std::string::npos ||
          (value.size() >= 2 && value.front() == '{' && value.back() == '}'))
        value = "{" + value + "}";
      // Each pair opens with the separator: name x with value a\b gives "\x={a\b}", which
      // ParamPairs reads back as a\b.
      out += "\\" + p->GetName() + "=" + value;
    }
  return out;
}

}  // namespace kalio
