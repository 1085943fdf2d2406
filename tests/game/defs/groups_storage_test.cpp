// Group storage: category -> group -> item -> parameters.
#include "game/defs/groups_storage.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/hier_storage.h"

namespace kalio {
namespace {

const char* kBought =
    R"(<user_storage><group name="station_types"><item_type name="dress"><item name="0">)"
    R"(<param name="upgrade_level" value="2"/></item><item name="1"><param name="upgrade_level")"
    R"( value="1"/></item></item_type></group><group name="workers"><item_type name="main">)"
    R"(<item name="0"/></item_type></group></user_storage>)";

// Loads a storage from XML text; the node made by CreateStorageFromUTF8 is held only for the Load
// call.
Ref<TGroupsStorage> Load(const std::string& xml) {
  Ref<TGroupsStorage> storage = CreateWithParams<TGroupsStorage>();
  storage->Load(CreateStorageFromUTF8(xml).get());
  return storage;
}

// Saves under a fresh root named user_storage, so the outer tag of the result is always that,
// whatever root the loaded text had.
std::string Save(TGroupsStorage* storage) {
  Ref<IHierStorageRoot> root = CreateRootStorage("user_storage");
  storage->Save(root->Root().get());
  return root->Root()->GetXml();
}

TEST(GroupsStorage, FindsByNameAtEveryLevelWhateverTheCase) {
  Ref<TGroupsStorage> storage = Load(kBought);
  // Each case gives a path and the expected upgrade_level: "" when the item exists without that
  // parameter (the default Value("") comes back), "-" when FindItem finds nothing at some level.
  const struct {
    const char *category, *group, *item;
    const char* level;  // "upgrade_level", "-" for no item
  } cases[] = {
      {"station_types", "dress", "0", "2"}, {"STATION_TYPES", "Dress", "1", "1"},
      {"workers", "main", "0", ""},         {"station_types", "dress", "2", "-"},
      {"station_types", "shoes", "0", "-"}, {"tools", "dress", "0", "-"},
  };
  for (const auto& c : cases) {
    // Lookups ignore case at each level: STATION_TYPES/Dress/1 finds the item stored under
    // station_types/dress.
    Ref<IParamCollection> item = storage->FindItem(c.category, c.group, c.item);
    EXPECT_EQ(item ? item->GetParamValue("upgrade_level", Value("")).AsString() : "-", c.level)
        << c.category << "/" << c.group << "/" << c.item;
  }
  // FindGroup ignores case like FindItem; couch is no group under workers.
  EXPECT_TRUE(storage->FindGroup("workers", "MAIN"));
  EXPECT_FALSE(storage->FindGroup("workers", "couch"));
  // Loading then saving gives back the input text exactly, item order included.
  EXPECT_EQ(Save(storage.get()), kBought);
}

TEST(GroupsStorage, AddItemCreatesWhatIsMissingAndSetsTheParameters) {
  Ref<TGroupsStorage> storage = CreateWithParams<TGroupsStorage>();
  Ref<TParamCollection> item = NewParamCollection();
  item->SetName("0");
  item->Set("upgrade_level", Value(3));
  // On an empty storage AddItem creates the category and the group before adding the item, and
  // returns true.
  EXPECT_TRUE(storage->AddItem("station_types", "dress", item.get()));
  ASSERT_TRUE(storage->FindItem("station_types", "dress", "0"));
  EXPECT_EQ(storage->FindItem("station_types", "dress", "0")->Get("upgrade_level").AsInt(), 3);
  // An unnamed collection is named by its parameter "name"; an item already
  // there takes the new values and keeps the others.
  Ref<TParamCollection> more = NewParamCollection();
  more->Set("name", Value("0"));
  more->Set("posx", Value(120));
  EXPECT_TRUE(storage->AddItem("STATION_TYPES", "dress", more.get()));
  // Still one category: STATION_TYPES matched station_types, so no second category was made.
  ASSERT_EQ(storage->Count(), 1);
  Ref<IParamCollection> merged = storage->FindItem("station_types", "dress", "0");
  EXPECT_EQ(merged->Get("upgrade_level").AsInt(), 3);
  EXPECT_EQ(merged->Get("posx").AsInt(), 120);
  // A null item is refused with false.
  EXPECT_FALSE(storage->AddItem("station_types", "dress", nullptr));
}

TEST(GroupsStorage, ARepeatedNameAddsToTheFirst) {
  // Two group elements whose names differ only in letter case.
  Ref<TGroupsStorage> storage = Load(
      R"(<s><group name="tools"><item_type name="coffee"><item name="0"><param name="a" value="1"/></item>)"
      R"(</item_type></group><group name="Tools"><item_type name="coffee"><item name="0"><param name="b")"
      R"( value="2"/></item></item_type><item_type name="booklet"/></group></s>)");
  // The second group element merges into the first: one category, item 0 holding both a and b, and
  // booklet added as a group even though it has no items.
  ASSERT_EQ(storage->Count(), 1);
  Ref<IParamCollection> item = storage->FindItem("tools", "coffee", "0");
  ASSERT_TRUE(item);
  EXPECT_EQ(item->Get("a").AsString() + item->Get("b").AsString(), "12");
  EXPECT_TRUE(storage->FindGroup("tools", "booklet"));
}

}  // namespace
}  // namespace kalio
