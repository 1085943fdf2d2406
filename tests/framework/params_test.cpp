/*
 * Checks parameter collections: named values that match names without regard to case, built from
 * parameter strings, loaded from and saved to storage as "param" children, copied, cloned,
 * expanded as %name% macros, and exposed as properties of property objects through alias lists and
 * redefinition lists. Collections come from CreateWithParams, NewParamCollection or
 * ParamsFromString, and most checks compare a Dump snapshot, so both the order of parameters and
 * the stored spelling of each name matter. Log output is caught with LogCapture and compared word
 * for word.
 */
#include "framework/params.h"

#include <gtest/gtest.h>

#include "framework/log_capture.h"
#include "framework/memory_storage.h"

namespace kalio {
namespace {

using testing_support::MemoryNode;

// Renders each parameter as "name=value" in collection order, so a comparison checks position and
// spelling as well as value.
std::vector<std::string> Dump(const IParamCollection* p) {
  std::vector<std::string> out;
  for (int i = 0; i < p->Count(); ++i)
    out.push_back(p->ParamAt(i)->GetName() + "=" + p->ParamAt(i)->GetValue().AsString());
  return out;
}

TEST(Params, CollectionKeepsFirstSpellingAndDropsDuplicateAdds) {
  // "a" and "A" name one parameter: the entry keeps the first spelling, "a", and takes the later
  // value, "2".
  Ref<TParamCollection> p = CreateWithParams<TParamCollection>("a=1\\A=2\\speed=3");
  EXPECT_EQ(Dump(p.get()), (std::vector<std::string>{"a=2", "speed=3"}));
  // Setting through a differently cased name updates the existing entry in place and does not
  // rename it.
  p->Set("SPEED", Value(4));
  EXPECT_EQ(p->Get("speed"), Value(4));
  EXPECT_EQ(p->ParamAt(1)->GetName(), "speed");
  EXPECT_TRUE(p->Get("absent").IsNull());
  EXPECT_EQ(p->GetParamValue("absent", Value("d")), Value("d"));
  EXPECT_TRUE(p->Has("Speed"));

  Ref<TParam> dup = CreateWithParams<TParam>("name=A");
  dup->SetValue(Value("dropped"));
  // AddParam refuses a name that is already present in any case and leaves the old value, unlike
  // the parameter string, where a later duplicate overwrites.
  EXPECT_FALSE(p->AddParam(Ref<IParam>(dup.get())));
  EXPECT_EQ(p->Get("a"), Value("2"));
  Ref<TParam> fresh = CreateWithParams<TParam>("name=new");
  EXPECT_TRUE(p->AddParam(Ref<IParam>(fresh.get())));
  EXPECT_EQ(p->Count(), 3);

  // "name" names the collection and is a parameter as well.
  Ref<TParamCollection> named = CreateWithParams<TParamCollection>("name=cfg\\x=1");
  // "name" both sets the collection's own name and stays in the list as an ordinary parameter.
  EXPECT_EQ(named->GetName(), "cfg");
  EXPECT_EQ(Dump(named.get()), (std::vector<std::string>{"name=cfg", "x=1"}));
}

TEST(Params, LoadAndSaveAsParamChildren) {
  auto node = MemoryNode::Make("params");
  node->Add("param", {{"name", "Title"}, {"value", "Hello"}});
  node->Add("param", {{"name", "n"}});
  node->Add("param", {{"name", "title"}, {"value", "again"}});
  Ref<TParamCollection> p = NewParamCollection();
  // A "param" child without a value attribute gives an empty value, and the later "title"
  // overwrites the value of "Title" while the first spelling stays.
  p->Load(node.get());
  EXPECT_EQ(Dump(p.get()), (std::vector<std::string>{"Title=again", "n="}));

  p->Set("flag", Value(true));
  p->Set("ratio", Value(0.5));
  auto out = MemoryNode::Make("params");
  p->Save(out.get());
  // The order is Title, n, then flag and ratio in the order they were set; a boolean is written as
  // "yes" and 0.5 as "0.5".
  ASSERT_EQ(out->Children().size(), 4u);
  EXPECT_EQ(out->Children()[2]->Attr("value"), "yes");
  EXPECT_EQ(out->Children()[3]->Attr("value"), "0.5");
  EXPECT_FALSE(out->Children()[0]->Has("type"));
}

TEST(Params, ParamsFromStringCopyAndClone) {
  // Empty or blank input gives no collection, while any non-blank text gives one, even if no item
  // has an "=".
  EXPECT_FALSE(ParamsFromString(""));
  EXPECT_FALSE(ParamsFromString(" \t "));
  Ref<IParamCollection> onlyItem = ParamsFromString("c");
  ASSERT_TRUE(onlyItem);  // an item without "=" still makes a collection
  EXPECT_EQ(onlyItem->Count(), 0);

  Ref<IParamCollection> p = ParamsFromString("a=1\\b={x=2\\y=3}\\c");
  EXPECT_EQ(Dump(p.get()), (std::vector<std::string>{"a=1", "b=x=2\\y=3"}));
  Ref<IParamCollection> target = ParamsFromString("B=old\\z=9");
  // The target's "B" matches the source's "b", so it keeps its spelling and position and takes the
  // new value; the unmatched "a" is appended after z, and z is kept.
  CopyParams(p.get(), target.get());
  EXPECT_EQ(Dump(target.get()), (std::vector<std::string>{"B=x=2\\y=3", "z=9", "a=1"}));
  Ref<IParamCollection> clone = CloneParams(p.get());
  clone->Set("a", Value("changed"));
  EXPECT_EQ(p->Get("a"), Value("1"));
  EXPECT_FALSE(CloneParams(nullptr));
}

// Each parameter, in collection order, makes one pass over the text and replaces %name% with
// case-sensitive matching. With "a=%b%\\b=B", the pass for a turns "[%a%]" into "[%b%]", and the
// later pass for b gives "[B]"; in the reverse order b's pass finds nothing. A pass does not
// rescan what it inserted, so "%x%" with x="%x%%x%" stays "%x%%x%".
TEST(Params, MacroSubstitutionInCollectionOrder) {
  struct Case {
    const char* params;
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"x=5", "%x% and %X%", "5 and %X%"},
      // A later parameter expands what an earlier one inserted ...
      {"a=%b%\\b=B", "[%a%]", "[B]"},
      // ... but not the other way round.
      {"b=B\\a=%b%", "[%a%]", "[%b%]"},
      // A value holding its own macro is not expanded again.
      {"x=%x%%x%", "%x%", "%x%%x%"},
      {"x=1", "%y% %x", "%y% %x"},
      {"x=1", "%x%%x%", "11"},
  };
  for (const Case& c : cases) {
    Ref<IParamCollection> p = ParamsFromString(c.params);
    EXPECT_EQ(ReplaceMacros(c.text, p.get()), c.expected) << c.params << " / " << c.text;
  }
  EXPECT_EQ(ReplaceMacros("%x%", nullptr), "%x%");
}

// Routes property access through the alias list first and then, for the name "fail", throws to
// exercise error logging; anything else goes to the base class, which keeps properties as
// parameters. The callbacks re-enter these overrides, so an alias target is itself resolved
// through aliases.
class TPropBag : public TParamsPropertyObject {
 public:
  void SetPropertyValue(const std::string& name, const Value& value) override {
    Value found;
    // When the name is an alias, every target is written through the callback and the alias itself
    // is not stored.
    if (WriteAlias(aliases, name, value,
                   [this](const std::string& n, const Value& v) { SetPropertyValue(n, v); }))
      return;
    if (name == "fail") throw std::runtime_error("boom");
    TParamsPropertyObject::SetPropertyValue(name, value);
  }
  Value GetPropertyValue(const std::string& name) override {
    Value out;
    if (ReadAlias(
            aliases, name, [this](const std::string& n) { return GetPropertyValue(n); }, out))
      return out;
    return TParamsPropertyObject::GetPropertyValue(name);
  }
  // Parameter string of "alias=target,target..." entries.
  std::string aliases;
};

TEST(Params, ParamsPropertyObjectPropertiesAreParameters) {
  Ref<TPropBag> bag = CreateWithParams<TPropBag>();
  // Properties are parameters: names match without regard to case, "name" also sets the object's
  // name, and a property never set reads as null.
  EXPECT_EQ(bag->GetStorageTag(), "properties");
  bag->SetPropertyValue("color", Value("red"));
  bag->SetPropertyValue("name", Value("bag"));
  EXPECT_EQ(bag->GetPropertyValue("COLOR"), Value("red"));
  EXPECT_EQ(bag->GetName(), "bag");
  EXPECT_TRUE(bag->GetPropertyValue("none").IsNull());

  auto out = MemoryNode::Make("properties");
  bag->Save(out.get());
  ASSERT_EQ(out->Children().size(), 1u);
  // Save adds one child named after the storage tag under the given node, and Load reads the
  // properties back from it.
  EXPECT_EQ(out->Children()[0]->GetNodeName(), "properties");
  Ref<TPropBag> again = CreateWithParams<TPropBag>();
  again->Load(out.get());
  EXPECT_EQ(again->GetPropertyValue("color"), Value("red"));
  EXPECT_EQ(again->GetName(), "bag");
}

TEST(Params, AliasesReadFirstFilledTargetAndWriteAll) {
  Ref<TPropBag> bag = CreateWithParams<TPropBag>();
  bag->aliases = "\\pos=left,top\\self=self,top";
  bag->SetPropertyValue("top", Value("7"));
  // Reading an alias returns the first target that holds a value, so top's "7" is returned while
  // left is unset.
  EXPECT_EQ(bag->GetPropertyValue("pos"), Value("7"));  // left is unset
  bag->SetPropertyValue("left", Value("3"));
  EXPECT_EQ(bag->GetPropertyValue("pos"), Value("3"));
  // Even though "self" lists itself as a target, the read returns and falls through to top's 7.
  EXPECT_EQ(bag->GetPropertyValue("self"), Value("7"));
  bag->SetPropertyValue("pos", Value("9"));
  EXPECT_EQ(bag->GetPropertyValue("left"), Value("9"));
  EXPECT_EQ(bag->GetPropertyValue("top"), Value("9"));
  EXPECT_FALSE(bag->GetParams()->Has("pos"));

  // Without the leading "\" the first alias is not consulted.
  bag->aliases = "pos=left";
  EXPECT_TRUE(bag->GetPropertyValue("pos").IsNull());
}

// Both a read and a write through the alias cycle a to b to a must return; the read yields null.
TEST(Params, AliasCycleStops) {
  Ref<TPropBag> bag = CreateWithParams<TPropBag>();
  bag->aliases = "\\a=b\\b=a";
  EXPECT_TRUE(bag->GetPropertyValue("a").IsNull());
  bag->SetPropertyValue("a", Value(1));  // must return
  SUCCEED();
}

TEST(Params, RedefinitionLists) {
  Ref<TPropBag> bag = CreateWithParams<TPropBag>("name=w");
  bag->SetPropertyValue("src", Value("S"));
  testing_support::LogCapture log;
  // Each "dst=src" entry copies the bag's src property into dst. The throwing "fail" target is
  // logged under the given name, and the list goes on, so dst2 is still set.
  RedefineOwnParams(bag.get(), "dst=src\\fail=src\\dst2=src", "w");
  EXPECT_EQ(bag->GetPropertyValue("dst"), Value("S"));
  EXPECT_EQ(bag->GetPropertyValue("dst2"), Value("S"));
  ASSERT_EQ(log.messages.size(), 1u);
  EXPECT_EQ(log.messages[0],
            "TAbstractWidget.RedefineParams: name=[w]; Property1 = fail; Property2 = src; Err = boom");

  Ref<IParamCollection> tpl = ParamsFromString("p=1");
  // Here each entry is "parameter=property": p from the template collection is written to width, a
  // missing parameter writes an empty string to height, and the failure is logged with the
  // template's name.
  RedefineProperties(tpl.get(), bag.get(), "p=width\\missing=height\\p=fail", "tplname");
  EXPECT_EQ(bag->GetPropertyValue("width"), Value("1"));
  EXPECT_EQ(bag->GetPropertyValue("height"), Value(""));
  ASSERT_EQ(log.messages.size(), 2u);
  EXPECT_EQ(log.messages[1],
            "TWidgetFactory.RedefineProperties: name=[tplname]; Property = fail; Param = p; Err = boom");
}

TEST(Params, ExtraParamsRoundTrip) {
  Ref<IParamCollection> p = LoadExtraParams("a=1\\b=2");
  // Each pair is written with a leading backslash separator.
  EXPECT_EQ(ExtraParamsToString(p.get()), "\\a=1\\b=2");
  EXPECT_EQ(LoadExtraParams("")->Count(), 0);
  p->Set("path", Value("data\\x.xml"));
  Ref<IParamCollection> back = LoadExtraParams(ExtraParamsToString(p.get()));
  // A value holding a backslash, which is also the item separator, survives the round trip whole.
  EXPECT_EQ(back->Get("path"), Value("data\\x.xml"));
}

}  // namespace
}  // namespace kalio
