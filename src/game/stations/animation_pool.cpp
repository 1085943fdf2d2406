/*
 * Pools of reusable animation widgets, grouped by pool name in a collection. A key string is
 * parsed into pairs: its "type" picks the pool, and the pool turns the other pairs into candidate
 * template names and uses the first one it has a factory for. Get hands out a free widget filed
 * under that template's name, or makes a new one and names it after the template. Give restarts a
 * widget and files it under its own name, so only one free widget per template name is kept.
 * Loading a pool replaces its templates.
 */
#include "game/stations/animation_pool.h"

#include "framework/storage_values.h"

namespace kalio {

// TAnimationPool

void TAnimationPool::Create() {
  TParamsPropertyObject::Create();
  storageTag_ = "animation_pool";
  templates_ = CreateWithParams<TWidgetFactoryCollection>();
}

std::vector<std::string> TAnimationPool::TemplateNames(const IParamCollection& key) const {
  const int parts = params_->Count();
  // Each optional part's place among the optional ones, counted from the
  // last (1, 2, ...); 0 for a mandatory part.
  std::vector<int> optionalRank(static_cast<size_t>(parts), 0);
  int optional = 0;
  for (int i = parts - 1; i >= 0; --i) {
    Ref<IParam> part = params_->ParamAt(i);
    if (part && part->GetValue().AsString() == "no") optionalRank[static_cast<size_t>(i)] = ++optional;
  }
  std::vector<std::string> names;
  // At most optional + 1 names, and never more than there are parts; a pool without parts gives no
  // names. In the example, try 0 keeps both parts ("lady_makeup") and try 1 drops client_type
  // ("makeup").
  for (int attempt = 0; attempt <= optional && attempt < parts; ++attempt) {
    std::string name;
    for (int i = parts - 1; i >= 0; --i) {
      const int rank = optionalRank[static_cast<size_t>(i)];
      if (rank != 0 && rank <= attempt) continue;
      Ref<IParam> part = params_->ParamAt(i);
      const std::string value = key.GetParamValue(part->GetName(), Value("")).AsString();
      // A key without a pair for a part, or with an empty value, just leaves the part out, so two
      // tries can give the same name.
      if (value.empty()) continue;
      // Parts are read from last to first and prepended, so the name keeps the pool's order of
      // parts.
      name = name.empty() ? value : value + "_" + name;
    }
    names.push_back(name);
  }
  return names;
}

Ref<IWidgetFactory> TAnimationPool::FindTemplate(const std::string& key) const {
  Ref<IParamCollection> pairs = ParamsFromString(key);
  // A key string that does not parse gives no template.
  return pairs ? FindTemplate(*pairs) : nullptr;
}

Ref<IWidgetFactory> TAnimationPool::FindTemplate(const IParamCollection& key) const {
  for (const std::string& name : TemplateNames(key))
    if (Ref<IWidgetFactory> found = templates_->GetFactory(name)) return found;
  return nullptr;
}

Ref<IWidget> TAnimationPool::Get(const std::string& key) {
  Ref<IParamCollection> pairs = ParamsFromString(key);
  return pairs ? Get(*pairs) : nullptr;
}

Ref<IWidget> TAnimationPool::Get(const IParamCollection& key) {
  Ref<IWidgetFactory> factory = FindTemplate(key);
  if (!factory) return nullptr;
  const std::string name = factory->GetName();
  // The free list is keyed by template name; a free widget is taken out of it, so it is never
  // handed out twice.
  if (Ref<IWidget>* free = free_.Find(name)) {
    Ref<IWidget> widget = *free;
    free_.Delete(name);
    return widget;
  }
  Ref<IWidget> widget = factory->CreateWidget(nullptr);
  // New widgets carry the template's name, under which Give later files them.
  if (widget && widget->GetName() != name) widget->SetName(name);
  return widget;
}

void TAnimationPool::Give(const Ref<IWidget>& widget) {
  // Null widgets and a second widget of a name already free are not kept.
  if (!widget || free_.Exists(widget->GetName())) return;
  // Restarted before it is stored, so the next Get gets the animation from its start.
  widget->Restart();
  free_.Add(widget->GetName(), widget);
}

void TAnimationPool::DoLoad(IHierStorage* node) {
  TParamsPropertyObject::DoLoad(node);
  // Cleared first so that loading replaces the templates instead of adding to them.
  templates_->Clear();
  LoadObjectChild(templates_.get(), node, "widgetfactories", 0);
}

void TAnimationPool::DoSave(IHierStorage* node) {
  TParamsPropertyObject::DoSave(node);
  // The "widgetfactories" element is written only when there are templates.
  if (templates_->Count() > 0) SaveObjectChild(templates_.get(), node, "widgetfactories");
}

// TAnimationPoolCollection

void TAnimationPoolCollection::Create() {
  TStaticCreationPersistItemCollection::Create();
  storageTag_ = "animation_pools";
  itemTag_ = "animation_pool";
  SetItemClass<TAnimationPool>();
}

TAnimationPool* TAnimationPoolCollection::GetPool(const std::string& name) const {
  const Ref<TAbstractObject>* item = items_.Find(name);
  // An item that is not a TAnimationPool gives null.
  return item ? dynamic_cast<TAnimationPool*>(item->get()) : nullptr;
}

TAnimationPool* TAnimationPoolCollection::PoolFor(const IParamCollection* key) const {
  // A key without "type" belongs to no pool.
  if (!key || !key->Has("type")) return nullptr;
  return GetPool(key->Get("type").AsString());
}

Ref<IWidget> TAnimationPoolCollection::TakeFromPool(const std::string& key) {
  // The key is read once, for the pool and for the template.
  Ref<IParamCollection> pairs = ParamsFromString(key);
  TAnimationPool* pool = PoolFor(pairs.get());
  return pool ? pool->Get(*pairs) : nullptr;
}

void TAnimationPoolCollection::ReturnToPool(const Ref<IWidget>& widget, const std::string& key) {
  Ref<IParamCollection> pairs = ParamsFromString(key);
  // Give files the widget under its own name, so the key only picks the pool; a key naming no pool
  // drops the widget.
  if (TAnimationPool* pool = PoolFor(pairs.get())) pool->Give(widget);
}

Ref<IAnimationPoolCollection> NewAnimationPoolCollection() {
  return CreateWithParams<TAnimationPoolCollection>();
}

}  // namespace kalio
