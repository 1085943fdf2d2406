/*
 * Tests the process-wide overlay table, whose entries are keyed by object guid and hold parameters
 * that replace the attributes a persisted object reads during Load, found through the node's
 * "_object_guid" attribute. An overlay value equal to the node's own value is removed from the
 * overlay, while a differing one stays and wins. Nested objects sharing a guid each read their own
 * node and the shared overlay. The table also loads and saves itself as named "params" children,
 * matching names without case. Each test resets the table on both sides because it is global.
 */
#include "framework/global_overlays.h"

#include <gtest/gtest.h>

#include "framework/memory_storage.h"
#include "framework/storage_values.h"

namespace kalio {
namespace {

using testing_support::MemoryNode;

// Resets in SetUp and TearDown so that overlays made by one test never reach the next or any later
// suite.
class OverlayTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetGlobalOverlays(); }
  void TearDown() override { ResetGlobalOverlays(); }
};

// Reads "top" and "left" in its Load, and loads a nested child of its own
// kind, as a widget group does with its children.
class TPlaced : public TPersistObject {
 public:
  std::string top, left;
  Ref<TPlaced> child;

 protected:
  // The child is loaded before "top" and "left" are read, so the outer read comes after a nested
  // load with the same guid; the nested-guid test depends on this order.
  void DoLoad(IHierStorage* node) override {
    TPersistObject::DoLoad(node);
    if (node->GetChildCount("child") > 0) {
      child = CreateWithParams<TPlaced>();
      LoadObjectChild(child.get(), node, "child", 0);
    }
    top = ReadString(node, "top", "");
    left = ReadString(node, "left", "");
  }
};

TEST_F(OverlayTest, EqualValuesLeaveTheOverlayDifferentOnesStay) {
  Ref<IReplaceableObjectParamCollection> overlay = GlobalOverlays().GetOrCreateOverlay("G1", true);
  overlay->Set("top", Value("10"));
  overlay->Set("left", Value("99"));
  // Make writes each of the three attributes once, so writes starts at 3; the later check of 3
  // shows that Load wrote nothing back to the node.
  auto node = MemoryNode::Make("w", {{"top", "10"}, {"left", "5"}, {"_object_guid", "G1"}});

  Ref<TPlaced> w = CreateWithParams<TPlaced>();
  w->Load(node.get());
  EXPECT_EQ(w->top, "10");
  EXPECT_EQ(w->left, "99");
  // "top" was 10 in both the overlay and the node, so it left the overlay; "left" was 99 against
  // 5, so it stayed and was the value read.
  EXPECT_FALSE(overlay->Has("top"));
  EXPECT_TRUE(overlay->Has("left"));
  // The stored node itself is never changed.
  EXPECT_EQ(node->Attr("left"), "5");
  EXPECT_EQ(node->writes, 3);
}

TEST_F(OverlayTest, ObjectsWithoutAnOverlayReadTheirNode) {
  // An overlay under another guid must not affect G1; passing false to GetOrCreateOverlay only
  // looks the overlay up, and the final check shows that no G1 overlay was created.
  GlobalOverlays().GetOrCreateOverlay("other", true)->Set("top", Value("1"));
  auto node = MemoryNode::Make("w", {{"top", "10"}, {"_object_guid", "G1"}});
  Ref<TPlaced> w = CreateWithParams<TPlaced>();
  w->Load(node.get());
  EXPECT_EQ(w->top, "10");
  EXPECT_FALSE(GlobalOverlays().GetOrCreateOverlay("G1", false));
}

TEST_F(OverlayTest, NestedLoadsWithTheSameGuidEachReadTheirOwnNode) {
  GlobalOverlays().GetOrCreateOverlay("G", true)->Set("left", Value("L"));
  auto outer = MemoryNode::Make("w", {{"_object_guid", "G"}, {"top", "outer"}});
  outer->Add("child", {{"_object_guid", "G"}, {"top", "inner"}});
  Ref<TPlaced> w = CreateWithParams<TPlaced>();
  w->Load(outer.get());
  ASSERT_TRUE(w->child);
  EXPECT_EQ(w->child->top, "inner");
  // The outer object reads its own attributes after the child has loaded.
  EXPECT_EQ(w->top, "outer");
  // Both levels get "L": the overlay applies to every object with guid G, while "top" stays per
  // node.
  EXPECT_EQ(w->left, "L");
  EXPECT_EQ(w->child->left, "L");
}

TEST_F(OverlayTest, TableLoadsAndSavesOverlaysByName) {
  auto node = MemoryNode::Make("global_replaceable_object_params");
  auto a = node->Add("params", {{"name", "GUID-A"}});
  a->Add("param", {{"name", "top"}, {"value", "3"}});
  node->Add("params", {{"name", "guid-a"}});  // same name: dropped
  node->Add("params", {{"name", "GUID-B"}});
  GlobalOverlays().Load(node.get());
  // "guid-a" differs from "GUID-A" only in case, so it is dropped and leaves 2 entries; the lookup
  // with "guid-A" still finds the first.
  EXPECT_EQ(GlobalOverlays().Count(), 2);
  Ref<IReplaceableObjectParamCollection> got = GlobalOverlays().GetOverlay(Value("guid-A"));
  ASSERT_TRUE(got);
  EXPECT_EQ(got->Get("top"), Value("3"));

  auto out = MemoryNode::Make("global_replaceable_object_params");
  GlobalOverlays().Save(out.get());
  ASSERT_EQ(out->Children().size(), 2u);
  // Save writes the spelling that was loaded first, together with its single param.
  EXPECT_EQ(out->Children()[0]->Attr("name"), "GUID-A");
  ASSERT_EQ(out->Children()[0]->Children().size(), 1u);
  EXPECT_EQ(out->Children()[0]->Children()[0]->Attr("value"), "3");
}

}  // namespace
}  // namespace kalio
