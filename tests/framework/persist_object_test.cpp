/*
 * Checks persistent objects: property objects load and save their name, type, the markers
 * _outstorage, template and _object_guid, and their own fields; typed collections create their
 * items by registered type name; free helpers create, load and save objects through storage nodes;
 * and file-backed storage handles out-storage files and templates. TTestItem adds a floating-point
 * "speed" property to the base property object, and TTestCollection keeps such items by name. Each
 * fixture registers the test classes before its tests, and the file fixture clears the storage
 * cache before and after each test so that cached documents do not carry over.
 */
#include "framework/persist_object.h"

#include <gtest/gtest.h>

#include "framework/log_capture.h"
#include "framework/memory_storage.h"
#include "framework/register_classes.h"
#include "framework/storage_fixture.h"
#include "framework/storage_values.h"

namespace kalio {
namespace {

using testing_support::MemoryNode;

// Storage tag "item". "speed" is handled before the base class; a value that fails to convert is
// logged and leaves speed unchanged.
class TTestItem : public TPropertyObject {
 public:
  void Create() override {
    TPropertyObject::Create();
    // Set after the base Create, so it replaces the base class's tag.
    storageTag_ = "item";
  }
  void SetPropertyValue(const std::string& name, const Value& value) override {
    // Only the conversion is guarded. On failure the error is logged and the method returns, so
    // the bad value neither changes speed nor reaches the base class.
    try {
      if (name == "speed") {
        speed = value.ToDouble();
        return;
      }
    } catch (const std::exception& e) {
      LogSetPropertyError("TTestItem", name, e.what());
      return;
    }
    TPropertyObject::SetPropertyValue(name, value);
  }
  Value GetPropertyValue(const std::string& name) override {
    if (name == "speed") return Value(speed);
    return TPropertyObject::GetPropertyValue(name);
  }
  double speed = 1;

 protected:
  void DoLoad(IHierStorage* node) override {
    TPropertyObject::DoLoad(node);
    // The current speed is the default, so a node without the attribute keeps the value; the
    // loading check shows that "2,5" reads as 2.5.
    speed = ReadFloat(node, "speed", speed);
  }
  void DoSave(IHierStorage* node) override {
    TPropertyObject::DoSave(node);
    // The save check shows that 0.1234 is written as "0.123".
    WriteFloat(node, "speed", speed, true);
  }
};

// Loads "item" children under an "items" node; because AddItem goes through AddItemByName, a later
// item whose name matches an earlier one without regard to case is dropped.
class TTestCollection : public TTypedCreationPersistItemCollection {
 public:
  void Create() override {
    TTypedCreationPersistItemCollection::Create();
    storageTag_ = "items";
    itemTag_ = "item";
  }

 protected:
  void AddItem(const Ref<TAbstractObject>& item) override { AddItemByName(item); }
};

void RegisterTestClasses() {
  // The flag makes registration happen once, although SetUp runs before every test.
  static bool done = false;
  if (done) return;
  done = true;
  RegisterObjectClass<TTestItem>("test_item");
  RegisterObjectClass<TTestCollection>("test_collection");
}

class PersistObjectTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterTestClasses(); }
};

TEST_F(PersistObjectTest, LoadReadsMarkersAndName) {
  auto node = MemoryNode::Make("item", {{"name", "first"},
                                        {"_outstorage", "file=x.xml"},
                                        {"template", "yes"},
                                        {"_object_guid", "G-1"},
                                        {"speed", "2,5"}});
  Ref<TTestItem> item = CreateWithParams<TTestItem>();
  EXPECT_EQ(item->TypeName(), "test_item");
  // A new object is stored by default, and TypeName is the registered name.
  EXPECT_TRUE(item->GetStored());
  item->Load(node.get());
  EXPECT_EQ(item->GetName(), "first");
  EXPECT_EQ(item->OutStorage(), "file=x.xml");
  EXPECT_TRUE(item->IsTemplate());
  EXPECT_EQ(item->ObjectGuid(), "G-1");
  EXPECT_EQ(item->speed, 2.5);
}

// The name, type and speed are always written. A marker is written only when it has been set, and
// an empty name is left out.
TEST_F(PersistObjectTest, SaveWritesNameTypeAndOnlySetMarkers) {
  Ref<TTestItem> item = CreateWithParams<TTestItem>("name=n1");
  item->speed = 0.1234;
  auto node = MemoryNode::Make("item");
  item->Save(node.get());
  EXPECT_EQ(node->Attr("name"), "n1");
  EXPECT_EQ(node->Attr("type"), "test_item");
  EXPECT_EQ(node->Attr("speed"), "0.123");
  EXPECT_FALSE(node->Has("_object_guid"));
  EXPECT_FALSE(node->Has("_outstorage"));
  EXPECT_FALSE(node->Has("template"));

  item->SetObjectGuid("G-2");
  item->SetName("");
  auto second = MemoryNode::Make("item");
  item->Save(second.get());
  EXPECT_FALSE(second->Has("name"));
  EXPECT_EQ(second->Attr("_object_guid"), "G-2");
}

TEST_F(PersistObjectTest, PropertyConversionFailureIsLoggedAndKeepsTheValue) {
  Ref<TTestItem> item = CreateWithParams<TTestItem>();
  testing_support::LogCapture log;
  // "fast" fails to convert: the message is logged, and speed keeps its default of 1.
  item->SetPropertyValue("speed", Value("fast"));
  EXPECT_EQ(item->speed, 1);
  ASSERT_EQ(log.messages.size(), 1u);
  EXPECT_EQ(log.messages[0],
            "TTestItem.SetPropertyValue: name=[speed] Err = 'fast' is not a valid floating point value");

  item->SetPropertyValue("speed", Value("3"));
  item->SetPropertyValue("name", Value("renamed"));
  item->SetPropertyValue("_object_guid", Value("G"));
  // An unknown property is ignored without logging and reads as null, so GetPropertyValueDef falls
  // back to its default only for it.
  item->SetPropertyValue("unknown", Value("x"));
  EXPECT_EQ(item->speed, 3);
  EXPECT_EQ(item->GetName(), "renamed");
  EXPECT_EQ(item->ObjectGuid(), "G");
  EXPECT_TRUE(item->GetPropertyValue("unknown").IsNull());
  EXPECT_EQ(item->GetPropertyValueDef("unknown", Value(4)), Value(4));
  EXPECT_EQ(item->GetPropertyValueDef("name", Value(4)), Value("renamed"));
  EXPECT_EQ(log.messages.size(), 1u);
}

TEST_F(PersistObjectTest, TypedCollectionKeepsTheFirstOfDuplicateNames) {
  auto node = MemoryNode::Make("items");
  node->Add("item", {{"name", "a"}, {"type", "test_item"}, {"speed", "1"}});
  node->Add("item", {{"name", "b"}, {"type", "test_item"}, {"speed", "2"}});
  node->Add("item", {{"name", "A"}, {"type", "test_item"}, {"speed", "3"}});
  node->Add("item", {{"name", "c"}, {"type", "no_such_type"}});
  node->Add("other", {{"name", "d"}, {"type", "test_item"}});
  Ref<TAbstractObject> created = CreateObjectFromNode(node.get());
  auto* items = dynamic_cast<TTestCollection*>(created.get());
  // CreateObjectFromNode needs a "type" attribute on the node itself; this node has none.
  ASSERT_EQ(items, nullptr);  // the node has no "type": nothing is created

  Ref<TTestCollection> c = CreateWithParams<TTestCollection>();
  c->Load(node.get());
  // Only "item" children count. "c" has an unregistered type and is skipped, and "A" repeats "a",
  // so the first, with speed 1, stays.
  ASSERT_EQ(c->Count(), 2);
  EXPECT_EQ(dynamic_cast<TTestItem*>(c->GetItem(Value("a")).get())->speed, 1);
  EXPECT_EQ(dynamic_cast<TTestItem*>(c->GetItem(Value(1)).get())->GetName(), "b");
}

TEST_F(PersistObjectTest, SavingSkipsItemsThatAreNotStored) {
  Ref<TTestCollection> c = CreateWithParams<TTestCollection>();
  auto load = MemoryNode::Make("items");
  load->Add("item", {{"name", "kept"}, {"type", "test_item"}});
  load->Add("item", {{"name", "skipped"}, {"type", "test_item"}});
  c->Load(load.get());
  // An item set as not stored is skipped by Save.
  dynamic_cast<TTestItem*>(c->GetItem(Value("skipped")).get())->SetStored(false);
  auto out = MemoryNode::Make("items");
  c->Save(out.get());
  ASSERT_EQ(out->Children().size(), 1u);
  EXPECT_EQ(out->Children()[0]->Attr("name"), "kept");
  EXPECT_EQ(out->Children()[0]->Attr("type"), "test_item");
  // The collection's own node also gets its type attribute, and the reloaded name is found without
  // regard to case.
  EXPECT_EQ(out->Attr("type"), "test_collection");

  // Reloading what was saved gives the same item.
  Ref<TTestCollection> again = CreateWithParams<TTestCollection>();
  again->Load(out.get());
  EXPECT_EQ(again->Count(), 1);
  EXPECT_TRUE(again->Exists("KEPT"));
}

TEST_F(PersistObjectTest, ObjectFunctions) {
  auto node = MemoryNode::Make("root");
  node->Add("item", {{"name", "x"}, {"type", "Test_Item"}, {"speed", "5"}});
  node->Add("item", {{"name", "y"}, {"type", "bogus"}});

  // The type matches without regard to case. An unregistered type, or an index past the last
  // child, gives null.
  Ref<TAbstractObject> x = CreateObjectFromChild(node.get(), "item", 0);
  ASSERT_TRUE(x);
  EXPECT_EQ(dynamic_cast<TTestItem*>(x.get())->speed, 5);
  EXPECT_FALSE(CreateObjectFromChild(node.get(), "item", 1));
  EXPECT_FALSE(CreateObjectFromChild(node.get(), "item", 2));
  EXPECT_FALSE(CreateObjectFromNode(nullptr));
  EXPECT_EQ(CreateObject("test_item{name=init}", "").get() != nullptr, true);
  // A non-empty name argument overrides the name from the "type{params}" spec, and an empty one
  // keeps it.
  EXPECT_EQ(dynamic_cast<INamedObject*>(CreateObject("test_item{name=init}", "given").get())->GetName(),
            "given");
  EXPECT_EQ(dynamic_cast<INamedObject*>(CreateObject("test_item{name=init}", "").get())->GetName(), "init");

  // An empty child name means the storage tag ("item").
  Ref<TTestItem> loaded = CreateWithParams<TTestItem>();
  // This loads into an existing object, so the child's bogus type does not matter.
  EXPECT_TRUE(LoadObjectChild(loaded.get(), node.get(), "", 1));
  EXPECT_EQ(loaded->GetName(), "y");
  EXPECT_FALSE(LoadObjectChild(loaded.get(), node.get(), "", 2));
  EXPECT_FALSE(LoadObject(nullptr, node.get()));
  EXPECT_TRUE(CreateAndLoadClass<TTestItem>(node.get(), "item", 0));
  EXPECT_FALSE(CreateAndLoadClass<TTestItem>(node.get(), "item", 5));

  auto out = MemoryNode::Make("out");
  loaded->SetStored(false);
  // For an object that is not stored, the call reports success but writes nothing.
  EXPECT_TRUE(SaveObjectChild(loaded.get(), out.get(), ""));
  EXPECT_TRUE(out->Children().empty());
  loaded->SetStored(true);
  EXPECT_TRUE(SaveObjectChild(loaded.get(), out.get(), ""));
  ASSERT_EQ(out->Children().size(), 1u);
  EXPECT_EQ(out->Children()[0]->GetNodeName(), "item");
  loaded->SetStorageTag("");
  // With no storage tag and no child name there is no tag to write under, so the call fails.
  EXPECT_FALSE(SaveObjectChild(loaded.get(), out.get(), ""));
}

class PersistFileTest : public testing_support::AppFolderTest {
 protected:
  void SetUp() override {
    AppFolderTest::SetUp();
    RegisterTestClasses();
    ClearStorageCache();
  }
  void TearDown() override {
    ClearStorageCache();
    AppFolderTest::TearDown();
  }
};

TEST_F(PersistFileTest, OutstorageSavesIntoItsFileAndLeavesOnlyMarkers) {
  Ref<IHierStorage> node = CreateStorageFromUTF8("<item name=\"x\" speed=\"4\"/>");
  Ref<TTestItem> item = CreateWithParams<TTestItem>();
  item->Load(node.get());
  item->SetOutStorage("file={data\\ext.xml}");
  Ref<IHierStorageRoot> out = CreateRootStorage("item");
  // The node keeps only the _outstorage marker, and the object's attributes go to the file, here
  // data/ext.xml under the app folder.
  item->Save(out->Root().get());
  EXPECT_EQ(out->GetXmlText(), "<item _outstorage=\"file={data\\ext.xml}\" />\n");
  const std::string written = Get("data/ext.xml");
  EXPECT_NE(written.find("name=\"x\""), std::string::npos) << written;
  EXPECT_NE(written.find("speed=\"4\""), std::string::npos) << written;
}

TEST_F(PersistFileTest, TemplateSaveWritesWhatDiffersFromTheTemplateAndLeavesTheCacheAlone) {
  Put("data/tpl.xml", "<item name=\"shared\" speed=\"2\"/>");
  const std::string ref = "file={data\\tpl.xml}";
  Ref<IHierStorage> node = CreateStorageFromUTF8("<item _outstorage=\"" + ref + "\" template=\"yes\"/>");
  Ref<TTestItem> item = CreateWithParams<TTestItem>();
  item->Load(node.get());
  // With template="yes", the attributes are read from the template file the marker names.
  EXPECT_EQ(item->GetName(), "shared");  // through the template file
  EXPECT_EQ(item->speed, 2);

  item->speed = 3;
  Ref<IHierStorageRoot> out = CreateRootStorage("item");
  item->Save(out->Root().get());
  Ref<IHierStorage> saved = out->Root();
  EXPECT_EQ(saved->ReadValue("speed", Value::Null()), Value("3"));
  EXPECT_EQ(saved->ReadValue("type", Value::Null()), Value("test_item"));
  EXPECT_EQ(saved->ReadValue("_outstorage", Value::Null()), Value(ref));
  EXPECT_EQ(saved->ReadValue("template", Value::Null()), Value("yes"));
  // Only what differs from the template is written, speed, beside the type and both markers; the
  // name equals the template's and is left out.
  EXPECT_EQ(saved->GetValueCount(), 4);  // the name equals the template's
  // The cached template document is as it was loaded.
  EXPECT_EQ(OpenFileStorage(ref)->ReadValue("speed", Value::Null()), Value("2"));

  // A second object on the same template is compared against the same,
  // unchanged copy.
  Ref<TTestItem> other = CreateWithParams<TTestItem>();
  other->Load(node.get());
  // The second load still sees speed 2, so saving the first object did not change the shared
  // template.
  EXPECT_EQ(other->speed, 2);
}

TEST_F(PersistFileTest, DocumentsLoadAndSaveObjectsThroughTheProtocol) {
  // Framework classes are registered before the document calls.
  RegisterFrameworkClasses();
  Ref<IHierStorageRoot> doc = CreateRootStorage("item");
  Ref<TTestItem> item = CreateWithParams<TTestItem>("name=doc");
  item->SetObjectGuid("G-9");
  // SaveObject writes the object into the document's root, and LoadObject reads the name and guid
  // back from it.
  doc->SaveObject(item.get());
  EXPECT_EQ(doc->Root()->ReadValue("_object_guid", Value::Null()), Value("G-9"));
  Ref<TTestItem> back = CreateWithParams<TTestItem>();
  doc->LoadObject(back.get());
  EXPECT_EQ(back->GetName(), "doc");
  EXPECT_EQ(back->ObjectGuid(), "G-9");
}

}  // namespace
}  // namespace kalio
