/*
 * Tests how an animation pool turns a key's parts into candidate template names, and how the pool
 * collection picks a pool by the key's "type" and takes the first template that exists. Pools()
 * loads a collection from markup with a ClientService pool, whose client_type is optional and
 * service mandatory, plus an Icon pool. PoolOfParts builds a bare pool for name tests alone. The
 * reuse tests take widgets, give them back and check what the free list keeps, what is reset and
 * what is dropped.
 */
#include "game/stations/animation_pool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "widgets/widget_fixture.h"

namespace kalio {
namespace {

// A template holding a rect of that name.
std::string Template(const std::string& name) {
  // Every template's rect is named "anim". The take tests still expect the template's name on the
  // taken widget, so that name comes from the pool and not from the rect.
  return R"(<widgetfactory type="WidgetFactory" name=")" + name +
         R"("><widgetstring><widget type="rect_widget" name="anim" width="2" height="2"/></widgetstring>
         </widgetfactory>)";
}

// The pools of a board: the client's service animations by client type
// (optional) and service, with the templates given.
Ref<TAnimationPoolCollection> Pools(const std::vector<std::string>& templates) {
  std::string factories;
  for (const std::string& name : templates) factories += Template(name);
  Ref<IHierStorage> node = CreateStorageFromUTF8(R"(<animation_pools>
      <animation_pool name="ClientService"><properties><param name="client_type" value="no"/>
        <param name="service" value="yes"/></properties>
        <widgetfactories>)" + factories + R"(</widgetfactories></animation_pool>
      <animation_pool name="Icon"><properties><param name="icon" value="yes"/></properties></animation_pool>
    </animation_pools>)");
  Ref<TAnimationPoolCollection> pools = CreateWithParams<TAnimationPoolCollection>();
  LoadObject(pools.get(), node.get());
  return pools;
}

// "type" selects the ClientService pool. Its candidate names are then "lady_makeup", followed by
// "makeup".
const std::string kLadyMakeup = "\\type=ClientService\\client_type=lady\\service=makeup";

// A pool of the given parts ("name=yes" or "name=no", in order).
Ref<TAnimationPool> PoolOfParts(const std::vector<std::pair<std::string, std::string>>& parts) {
  Ref<TAnimationPool> pool = CreateWithParams<TAnimationPool>();
  // Params are set in the given order, and that order decides both how the names are joined and
  // which optional part goes first.
  for (const auto& [name, value] : parts) pool->GetParams()->SetParam(name, Value(value));
  return pool;
}

// Worked case: parts a optional, b optional, c mandatory, with key x, y, z. The full name is
// x_y_z. Dropping the last optional part, b, gives x_z, and then dropping a gives z. A part the
// key lacks still costs a try, so the name can repeat, as in "makeup", "makeup".
TEST(AnimationPool, TemplateNamesDropOptionalPartsFromTheLast) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> parts;
    std::string key;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {{{"client_type", "no"}, {"service", "yes"}},
       "\\client_type=lady\\service=makeup",
       {"lady_makeup", "makeup"}},
      // The last optional part goes first, a mandatory one never.
      {{{"a", "no"}, {"b", "yes"}, {"c", "no"}}, "\\a=x\\b=y\\c=z", {"x_y_z", "x_y", "y"}},
      {{{"a", "no"}, {"b", "no"}, {"c", "yes"}}, "\\a=x\\b=y\\c=z", {"x_y_z", "x_z", "z"}},
      // No more tries than parts: nothing is ever tried under an empty name.
      {{{"a", "no"}, {"b", "no"}}, "\\a=x\\b=y", {"x_y", "x"}},
      {{{"service", "yes"}}, "\\service=makeup", {"makeup"}},
      // A part the key does not give, or gives empty, adds nothing.
      {{{"client_type", "no"}, {"service", "yes"}}, "\\service=makeup", {"makeup", "makeup"}},
      {{{"client_type", "no"}, {"service", "yes"}, {"mood", "yes"}},
       "\\client_type=man\\service=\\mood=happy",
       {"man_happy", "happy"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Ref<TAnimationPool> pool = PoolOfParts(c.parts);
    // ParamsFromString parses the backslash-separated key into the params that TemplateNames
    // reads.
    EXPECT_EQ(pool->TemplateNames(*ParamsFromString(c.key)), c.names);
  }
}

// The order in which templates are listed does not matter. {"makeup", "lady_makeup"} still yields
// lady_makeup, because candidates are tried from the fullest name down. A key without a type, or
// with an unknown type, yields nothing.
TEST(AnimationPool, TakeFindsTheFirstTemplateThatExists) {
  struct Case {
    std::vector<std::string> templates;
    std::string key;
    std::string taken;  // "" for nothing
  };
  const Case cases[] = {
      {{"makeup", "lady_makeup"}, kLadyMakeup, "lady_makeup"},
      {{"makeup"}, kLadyMakeup, "makeup"},
      {{"lady_hair", "hair"}, kLadyMakeup, ""},
      // The pool is found by "type", ignoring letter case as names are.
      {{"makeup"}, "\\type=clientservice\\service=makeup", "makeup"},
      {{"makeup"}, "\\client_type=lady\\service=makeup", ""},
      {{"makeup"}, "\\type=ShopItem\\service=makeup", ""},
      {{"makeup"}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Ref<TAnimationPoolCollection> pools = Pools(c.templates);
    Ref<IWidget> widget = pools->TakeFromPool(c.key);
    EXPECT_EQ(widget ? widget->GetName() : "", c.taken);
  }
}

// The returned object is handed out again after being rewound to time 0 and unpaused. Because the
// take removes it from the free list, a second take has to build a new widget.
TEST(AnimationPool, AGivenBackWidgetComesBackRestartedOnTheNextTake) {
  Ref<TAnimationPoolCollection> pools = Pools({"makeup"});
  Ref<IWidget> first = pools->TakeFromPool(kLadyMakeup);
  ASSERT_TRUE(first);
  first->Update(300);
  first->Pause();
  pools->ReturnToPool(first, kLadyMakeup);
  Ref<IWidget> again = pools->TakeFromPool(kLadyMakeup);
  EXPECT_EQ(again.get(), first.get());
  EXPECT_EQ(again->GetPropertyValue("currenttime").AsInt(), 0);
  EXPECT_FALSE(again->IsPaused());
  // Taken out of the free list: the next take makes a new one.
  Ref<IWidget> other = pools->TakeFromPool(kLadyMakeup);
  ASSERT_TRUE(other);
  EXPECT_NE(other.get(), first.get());
}

// Two makeup widgets go back under one name, but only the first returned, a, is kept. The count of
// 2 is that one plus hair. The next makeup take after a is therefore a new widget, not b.
TEST(AnimationPool, TheFreeListKeepsOneWidgetPerName) {
  Ref<TAnimationPoolCollection> pools = Pools({"makeup", "hair"});
  Ref<IWidget> a = pools->TakeFromPool(kLadyMakeup);
  Ref<IWidget> b = pools->TakeFromPool(kLadyMakeup);
  Ref<IWidget> hair = pools->TakeFromPool("\\type=ClientService\\service=hair");
  pools->ReturnToPool(a, kLadyMakeup);
  pools->ReturnToPool(b, kLadyMakeup);
  pools->ReturnToPool(hair, "\\type=ClientService\\service=hair");
  EXPECT_EQ(pools->GetPool("ClientService")->FreeCount(), 2);
  EXPECT_EQ(pools->TakeFromPool(kLadyMakeup).get(), a.get());
  Ref<IWidget> next = pools->TakeFromPool(kLadyMakeup);
  EXPECT_NE(next.get(), b.get());
  EXPECT_EQ(pools->TakeFromPool("\\type=ClientService\\service=hair").get(), hair.get());
}

// Neither a key naming no existing pool nor a key without a type leaves anything in
// ClientService's free list. A count of 1 means only the test's own reference remains.
TEST(AnimationPool, AWidgetGivenToAPoolThatDoesNotExistIsDropped) {
  Ref<TAnimationPoolCollection> pools = Pools({"makeup"});
  Ref<IWidget> widget = pools->TakeFromPool(kLadyMakeup);
  pools->ReturnToPool(widget, "\\type=WorkerService\\service=makeup");
  pools->ReturnToPool(widget, "\\service=makeup");
  EXPECT_EQ(pools->GetPool("ClientService")->FreeCount(), 0);
  EXPECT_EQ(widget->RefCount(), 1);
}

}  // namespace
}  // namespace kalio
