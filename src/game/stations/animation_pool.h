// The animation pool: the animations that stations, workers, clients and
// shop items show over and over are made once from a template and, when
// they are no longer shown, wait in a free list until the next use.
//
// A key is a parameter string: "type" names the pool, the other pairs give
// the parts of a template name. Each pool lists its parts in order; a part
// whose value is "no" is optional and is dropped, from the last one
// forwards, until a template of the resulting name exists:
// "\type=ClientService\client_type=lady\service=makeup" tries
// "lady_makeup" before "makeup".
#pragma once

#include <string>
#include <vector>

#include "framework/keyed_collection.h"
#include "framework/params.h"
#include "game/game_interfaces.h"
#include "widgets/widget_factories.h"

namespace kalio {

// Element "animation_pool": the key parts as parameters ("properties"),
// the templates ("widgetfactories").
class TAnimationPool : public TParamsPropertyObject {
 public:
  // The pools the game asks for.
  static constexpr const char* kClientService = "ClientService";
  static constexpr const char* kWorkerService = "WorkerService";
  static constexpr const char* kShopItem = "ShopItem";
  static constexpr const char* kShopItemContour = "ShopItemContour";
  static constexpr const char* kIcon = "Icon";
  static constexpr const char* kClientMove = "ClientMove";
  static constexpr const char* kClientStationMood = "ClientStationMood";

  void Create() override;

  // The template names the key's pairs try, in order: every part first,
  // then one optional part fewer at a time, the last one first. Empty
  // values contribute nothing; one try per part at most.
  std::vector<std::string> TemplateNames(const IParamCollection& key) const;
  // The first of those names that is a template; nothing for a key without
  // pairs or without a match.
  Ref<IWidgetFactory> FindTemplate(const std::string& key) const;
  Ref<IWidgetFactory> FindTemplate(const IParamCollection& key) const;
  // A free widget of the template's name, else a new one made from the
  // template and named after it.
  Ref<IWidget> Get(const std::string& key);
  Ref<IWidget> Get(const IParamCollection& key);
  // Restarted and kept for the next Get when no free widget has its name
  // yet; otherwise dropped.
  void Give(const Ref<IWidget>& widget);

  TWidgetFactoryCollection* GetTemplates() const { return templates_.get(); }
  int FreeCount() const { return free_.Count(); }

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;

 private:
  Ref<TWidgetFactoryCollection> templates_;
  TKeyedCollection<Ref<IWidget>> free_;
};

// Element "animation_pools", items "animation_pool", keyed by pool name.
class TAnimationPoolCollection : public TStaticCreationPersistItemCollection,
                                 public virtual IAnimationPoolCollection {
 public:
  void Create() override;
  Ref<IWidget> TakeFromPool(const std::string& key) override;
  void ReturnToPool(const Ref<IWidget>& widget, const std::string& key) override;
  // The pool the key's "type" names; nothing without one.
  TAnimationPool* PoolFor(const IParamCollection* key) const;
  TAnimationPool* GetPool(const std::string& name) const;

 protected:
  void AddItem(const Ref<TAbstractObject>& item) override { AddItemByName(item); }
};

}  // namespace kalio
