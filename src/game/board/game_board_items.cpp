// The board's base: the player's bought items, the stations made from
// them, and which station can take a client.
#include <algorithm>

#include "framework/hier_storage.h"
#include "game/board/game_board_base.h"
#include "game/defs/groups_storage.h"

namespace kalio {

namespace {

// Falls back to def both when the item is null and, through the default handed to the lookup, when
// it has no "upgrade_level" parameter.
int UpgradeLevel(const IParamCollection* item, int def) {
  return item ? static_cast<int>(item->GetParamValue("upgrade_level", Value(def)).AsInt(def)) : def;
}

// An object that is not named yields an empty name, so a nameless item is looked up and stored
// under "".
std::string NameOf(TAbstractObject* object) {
  auto* named = dynamic_cast<INamedObject*>(object);
  return named ? named->GetName() : "";
}

// A station type by name. The station types' collection is a persistent
// collection of named parameter objects; its own lookups come with the
// stations.
Ref<IParamsPropertyObject> FindStationType(IStationTypeCollection* types, const std::string& name) {
  auto* collection = dynamic_cast<TPersistCollection*>(types);
  // A types collection of another kind yields null, and then CreateBoughtItem makes nothing.
  return collection ? Supports<IParamsPropertyObject>(collection->GetItem(Value(name))) : nullptr;
}

}  // namespace

// The bought list is replaced by a fresh, empty storage before anything else, so even without a
// profile the board ends with a non-null list. Next the profile's stored text is read into it.
// Last, the level's new items are merged in, and the profile is rewritten only if the merge added
// something.
void TGameBoardControlBase::LoadBoughtItems(const Ref<IGroupsStorage>& newItems) {
  Ref<TGroupsStorage> bought = CreateWithParams<TGroupsStorage>();
  boughtItems_ = bought;
  if (profile_) {
    const std::string text = profile_->GetDataStorage();
    // Empty stored text is not parsed; if parsing yields no node, the list simply stays empty.
    if (Ref<IHierStorage> node = text.empty() ? nullptr : CreateStorageFromUTF8(text))
      LoadObject(bought.get(), node.get());
  }
  // With no new items (a replay, or no level) only the stored purchases remain, and nothing is
  // saved.
  if (!newItems) return;
  bool added = false;
  for (int c = 0; c < newItems->Count(); ++c) {
    Ref<IStorageCategory> category = newItems->GetCategory(Value(c));
    for (int g = 0; category && g < category->Count(); ++g) {
      Ref<IStorageGroup> group = category->GetGroup(Value(g));
      for (int i = 0; group && i < group->Count(); ++i) {
        Ref<IParamCollection> item = group->GetItem(Value(i));
        const std::string itemName = NameOf(item.get());
        // An item already bought under the same category, group and name is skipped, so granting
        // the same level's items again adds no duplicates.
        if (!item || bought->FindItem(category->GetName(), group->GetName(), itemName)) continue;
        bought->AddItem(category->GetName(), group->GetName(), item.get());
        added = true;
      }
    }
  }
  if (added) SaveBoughtItems();
}

// Writes the whole bought list as XML under kBoughtItemsRoot into the profile, which is the text
// LoadBoughtItems reads back; without a profile, a list or a root it does nothing.
void TGameBoardControlBase::SaveBoughtItems() {
  if (!profile_ || !boughtItems_) return;
  Ref<IHierStorageRoot> root = CreateRootStorage(kBoughtItemsRoot);
  if (!root) return;
  SaveObject(boughtItems_.get(), root->Root().get());
  profile_->SetDataStorage(root->GetXmlText());
}

// The station's level is the lower of the bought and placed upgrade levels: bought 3 with placed 2
// gives 2 and the template kStationTemplatePrefix + group + "2". An unbought item yields null
// unless forced.
Ref<IWidget> TGameBoardControlBase::CreateBoughtItem(const std::string& group, const std::string& item,
                                                     const std::string& category, bool force) {
  Ref<IGroupsStorage> locations = salon_ ? salon_->GetLocations() : nullptr;
  if (!locations || !boughtItems_) return nullptr;
  Ref<IParamsPropertyObject> stationType = FindStationType(stationTypes_.get(), group);
  if (!stationType) return nullptr;
  Ref<IParamCollection> placed = locations->FindItem(category, group, item);
  if (!placed) return nullptr;
  // An item not in the bought list counts as level 0, so when forced the level is min(0, placed) =
  // 0 and the level-0 template is used.
  const int bought = UpgradeLevel(boughtItems_->FindItem(category, group, item).get(), 0);
  const int level = std::min(bought, UpgradeLevel(placed.get(), 1));
  Ref<IParamCollection> params = CloneParams(placed.get());
  params->SetParam("name", Value(group + item));
  params->SetParam("upgrade_level", Value(level));
  if (!force && bought <= 0) return nullptr;
  Ref<IWidget> widget =
      CreateFromFactory(kStationTemplatePrefix + group + std::to_string(level), params.get());
  // The station type is set only on widgets that are stations; other widgets are returned without
  // one.
  if (auto* station = dynamic_cast<IStation*>(widget.get())) station->SetStationType(stationType);
  return widget;
}

// Counts the stations of the named type that have a free place and picks the one with the highest
// upgrade level among them. Because the comparison is strict, a tie keeps the earlier station.
// When none match, the result is {0, null}.
std::pair<int, Ref<IStation>> TGameBoardControlBase::FindFreeStation(const std::string& typeName) const {
  int count = 0;
  Ref<IStation> best;
  for (int i = 0; i < stations_->Count(); ++i) {
    Ref<IStation> station = stations_->GetStation(i);
    Ref<IParamsPropertyObject> type = station ? station->GetStationType() : nullptr;
    if (!type || type->GetName() != typeName || !station->HasFreePlace()) continue;
    ++count;
    if (!best || station->GetUpgradeLevel() > best->GetUpgradeLevel()) best = station;
  }
  return {count, best};
}

// A station can serve a client when the client's current service names this station type in
// "station_type_name". A null argument, missing services or an unknown service all give false.
bool TGameBoardControlBase::CanStationServe(IClient* client, IParamsPropertyObject* stationType) {
  if (!client || !stationType || !services_) return false;
  Ref<IService> service = services_->GetService(Value(client->GetCurrentService()));
  return service && service->GetParams()->GetParamValue("station_type_name", Value("")).AsString() ==
                        stationType->GetName();
}

}  // namespace kalio
