/*
 * Tests the keyed collection templates. Entries keep insertion order under unique keys compared
 * without case, and can be found by key, by index or through a Value that is either an index or a
 * name. The tests check that moves and deletes keep lookups right, that generated keys stay free
 * of collisions, and how the owning, plain-pointer and interface variants treat what they hold. A
 * constant hash shows that lookups compare keys rather than trust hashes.
 */
#include "framework/keyed_collection.h"

#include <gtest/gtest.h>

namespace kalio {
namespace {

// Lists keys in stored order so tests can compare order as a whole.
std::vector<std::string> Keys(const TStringCollection& c) {
  std::vector<std::string> out;
  for (const auto& e : c.Entries()) out.push_back(e.key);
  return out;
}

TEST(KeyedCollection, UniqueCaseInsensitiveKeysInInsertionOrder) {
  TStringCollection c;
  EXPECT_TRUE(c.Add("Beta", "b"));
  EXPECT_TRUE(c.Add("alpha", "a"));
  // A key equal to "Beta" after case folding is refused, and the first value stays.
  EXPECT_FALSE(c.Add("BETA", "dropped"));
  EXPECT_EQ(*c.Find("beta"), "b");
  EXPECT_EQ(Keys(c), (std::vector<std::string>{"Beta", "alpha"}));
  EXPECT_TRUE(c.Insert(0, "gamma", "g"));
  // An index past the end appends: 99 with 3 entries puts "delta" last.
  EXPECT_TRUE(c.Insert(99, "delta", "d"));
  EXPECT_EQ(Keys(c), (std::vector<std::string>{"gamma", "Beta", "alpha", "delta"}));
  EXPECT_EQ(c.IndexOf("ALPHA"), 2);
  EXPECT_EQ(c.Find("missing"), nullptr);
  // At(4) with 4 entries and At(-1) both give nullptr rather than failing.
  EXPECT_EQ(c.At(4), nullptr);
  EXPECT_EQ(c.At(-1), nullptr);
}

TEST(KeyedCollection, LookupByValueKeyIndexOrName) {
  TStringCollection c;
  c.Add("a", "1");
  c.Add("b", "2");
  // An integer Value is an index, so 1 gives the second entry "b" and its value "2"; a string
  // Value is a name matched without case.
  EXPECT_EQ(*c.FindByKey(Value(1)), "2");
  EXPECT_EQ(*c.FindByKey(Value("A")), "1");
  EXPECT_EQ(c.FindByKey(Value(2)), nullptr);
  EXPECT_EQ(c.FindByKey(Value(1.0)), nullptr);  // a float is neither index nor name
  EXPECT_EQ(c.FindByKey(Value::Null()), nullptr);
  EXPECT_TRUE(c.DeleteByKey(Value(0)));
  // After index 0 ("a") was deleted, the name "a" no longer exists.
  EXPECT_FALSE(c.DeleteByKey(Value("a")));
  EXPECT_TRUE(c.DeleteByKey(Value("B")));
  EXPECT_TRUE(c.Empty());
}

TEST(KeyedCollection, DeleteAndMoveKeepLookupsRight) {
  TStringCollection c;
  for (const char* k : {"a", "b", "c", "d"}) c.Add(k, k);
  // Trace: d,a,b,c after the first move; "c" is then at index 3, so moving "a" there removes it
  // (d,b,c) and inserts at 3, giving d,b,c,a.
  EXPECT_TRUE(c.Move("d", Value(0)));
  EXPECT_TRUE(c.Move("a", Value("c")));
  // The moved entry ends up at the target's index.
  EXPECT_EQ(Keys(c), (std::vector<std::string>{"d", "b", "c", "a"}));
  EXPECT_TRUE(c.Delete("b"));
  // Deleting "b" shifts "c" from index 2 to 1, and name lookup must follow the shift.
  EXPECT_EQ(c.IndexOf("c"), 1);
  EXPECT_EQ(*c.Find("c"), "c");
  EXPECT_FALSE(c.Move("zz", Value(0)));
  // A re-added key after deletion goes to the end.
  EXPECT_TRUE(c.Add("B", "again"));
  // After the deletion, d,c,a plus "B" puts the new key at index 3.
  EXPECT_EQ(c.IndexOf("b"), 3);
}

TEST(KeyedCollection, ManyKeysNeverDisplaceEachOther) {
  TKeyedCollection<int> c;
  // 20000 keys, then lookups in upper case, check that case folding holds at scale and no key
  // overwrites another.
  for (int i = 0; i < 20000; ++i) ASSERT_TRUE(c.Add("key" + std::to_string(i), i));
  for (int i = 0; i < 20000; ++i) ASSERT_EQ(*c.Find("KEY" + std::to_string(i)), i);
}

TEST(KeyedCollection, CollidingHashesKeepBothKeys) {
  // Every key hashes to one bucket, so the collection has to tell keys apart by comparing them.
  struct OneBucket {
    size_t operator()(const std::string&) const { return 42; }
  };
  TKeyedCollection<int, OneBucket> c;
  EXPECT_TRUE(c.Add("first", 1));
  EXPECT_TRUE(c.Add("second", 2));
  EXPECT_FALSE(c.Add("SECOND", 3));
  EXPECT_EQ(*c.Find("First"), 1);
  EXPECT_EQ(*c.Find("second"), 2);
  // Deleting one of two colliding keys must leave the other findable.
  EXPECT_TRUE(c.Delete("first"));
  EXPECT_EQ(*c.Find("second"), 2);
  EXPECT_EQ(c.Find("first"), nullptr);
}

TEST(KeyedCollection, OwningAndPlainPointerKinds) {
  TObjectCollection<std::string> owned;
  owned.Add("a", std::make_unique<std::string>("x"));
  EXPECT_FALSE(owned.Add("A", std::make_unique<std::string>("y")));
  EXPECT_EQ(**owned.Find("a"), "x");
  owned.AddGenerated(std::make_unique<std::string>("z"));
  // After AddGenerated there are 2 entries; DeleteAt(0) leaves 1.
  owned.DeleteAt(0);
  EXPECT_EQ(owned.Count(), 1);

  std::string target = "t";
  TPointerCollection<std::string> plain;
  plain.Add("t", &target);
  // Clear on the pointer collection leaves the pointed-to string untouched.
  plain.Clear();
  EXPECT_EQ(target, "t");
}

TEST(KeyedCollection, GeneratedKeys) {
  // An empty key starts at "!", a last character is raised by one ("a" to "b"), and "Z" and "z"
  // get "!" appended.
  EXPECT_EQ(TStringCollection::NextKey(""), "!");
  EXPECT_EQ(TStringCollection::NextKey("a"), "b");
  EXPECT_EQ(TStringCollection::NextKey("Z"), "Z!");
  EXPECT_EQ(TStringCollection::NextKey("z"), "z!");

  TStringCollection c;
  EXPECT_EQ(c.AddGenerated("x"), "!");
  // Each generated key follows the greatest key so far: "!" then "\"".
  EXPECT_EQ(c.AddGenerated("y"), "\"");
  c.Add("Z", "named");  // greater than the generated keys
  c.Add("B", "smaller: does not become the greatest");
  // "Z" is the greatest key and "B" is smaller, so the next generated key is "Z!".
  EXPECT_EQ(c.AddGenerated("z"), "Z!");
  EXPECT_EQ(c.GreatestKey(), "Z!");

  // "`" sorts above "A" when folded, but its successor "a" is the key "A"
  // already in use: generation goes on until a free key turns up.
  TStringCollection d;
  d.Add("A", "1");
  d.Add("`", "2");
  EXPECT_EQ(d.AddGenerated("3"), "b");
  EXPECT_EQ(d.Count(), 3);
}

TEST(KeyedCollection, InterfaceCollectionReleasesOnDelete) {
  // Counts its own destructions through the pointer it is given.
  struct Tracked : TAbstractObject {
    explicit Tracked(int* d) : d_(d) {}
    ~Tracked() override { ++*d_; }
    int* d_;
  };
  int destroyed = 0;
  TInterfaceCollection c;
  c.Add("a", Ref<TAbstractObject>(new Tracked(&destroyed)));
  Ref<TAbstractObject> kept(new Tracked(&destroyed));
  c.Add("b", kept);
  c.Delete("a");
  // Delete dropped the collection's only reference to "a", destroying it.
  EXPECT_EQ(destroyed, 1);
  c.Clear();
  EXPECT_EQ(destroyed, 1);  // still held here
  kept.reset();
  EXPECT_EQ(destroyed, 2);
}

}  // namespace
}  // namespace kalio
