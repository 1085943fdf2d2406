/*
 * Tests the helpers that read and write typed values as text attributes of a storage node, using
 * in-memory nodes. A read returns the given default when the attribute is missing, the text does
 * not parse or the node is null. A write whose last flag is false leaves alone an attribute that
 * is absent or already holds the value.
 */
#include "framework/storage_values.h"

#include <gtest/gtest.h>

#include "framework/memory_storage.h"

namespace kalio {
namespace {

using testing_support::MemoryNode;

// A node holding one attribute "v" with the given text.
Ref<MemoryNode> NodeWith(const std::string& value) { return MemoryNode::Make("n", {{"v", value}}); }

TEST(StorageValues, ReadBoolIsExact) {
  struct Case {
    const char* text;
    bool withDefaultFalse;
    bool withDefaultTrue;
  };
  // Only "yes" and "-1" read as true and only "no" and "0" as false, matched exactly. Any other
  // text, including "Yes" and "1", returns the default, which is why each case is checked with
  // both defaults.
  const Case cases[] = {
      {"yes", true, true},  {"-1", true, true},    {"no", false, false}, {"0", false, false},
      {"Yes", false, true}, {"No", false, true},   {"YES", false, true}, {"1", false, true},
      {"", false, true},    {"true", false, true},
  };
  for (const Case& c : cases) {
    auto node = NodeWith(c.text);
    EXPECT_EQ(ReadBool(node.get(), "v", false), c.withDefaultFalse) << c.text;
    EXPECT_EQ(ReadBool(node.get(), "v", true), c.withDefaultTrue) << c.text;
  }
  auto empty = MemoryNode::Make("n");
  EXPECT_FALSE(ReadBool(empty.get(), "v", false));
  EXPECT_TRUE(ReadBool(empty.get(), "v", true));
  EXPECT_TRUE(ReadBool(nullptr, "v", true));
}

TEST(StorageValues, ReadIntDecimalAndDollarHex) {
  struct Case {
    const char* text;
    int expected;
  };
  // "$" marks hex read as 32 bits, so $FF000000 wraps to -16777216. Nine hex digits, a decimal
  // above 2147483647, a fraction or trailing text all give the default 99.
  const Case cases[] = {
      {"12", 12},
      {"-12", -12},
      {"$1F", 31},
      {"$ff", 255},
      {"$FF000000", -16777216},
      {"$FFFFFFFF", -1},
      {"$7FFFFFFF", 2147483647},
      {"$100000000", 99},
      {"2147483648", 99},
      {"12.5", 99},
      {"abc", 99},
      {"", 99},
      {"$", 99},
      {"1 2", 99},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadInt(NodeWith(c.text).get(), "v", 99), c.expected) << c.text;
  EXPECT_EQ(ReadInt(nullptr, "v", 5), 5);
}

TEST(StorageValues, ReadFloatIsLocaleFree) {
  // A comma is read as the decimal point; nan, infinity and hex forms give the default.
  EXPECT_EQ(ReadFloat(NodeWith("1,25").get(), "v", 9), 1.25);
  EXPECT_EQ(ReadFloat(NodeWith("-3.5").get(), "v", 9), -3.5);
  EXPECT_EQ(ReadFloat(NodeWith("1.2.3").get(), "v", 9), 9);
  EXPECT_EQ(ReadFloat(NodeWith("nan").get(), "v", 9), 9);
  EXPECT_EQ(ReadFloat(NodeWith("INF").get(), "v", 9), 9);
  EXPECT_EQ(ReadFloat(NodeWith("0x10").get(), "v", 9), 9);
  EXPECT_EQ(ReadFloat(MemoryNode::Make("n").get(), "v", 9), 9);
}

TEST(StorageValues, WriteFloatRoundsToThousandths) {
  struct Case {
    double value;
    const char* text;
  };
  // Values are rounded to three decimals and trailing zeros are dropped, so 1.23456 becomes
  // "1.235". A result that rounds to zero loses its sign, and very large values switch to an "E"
  // exponent.
  const Case cases[] = {
      {1.23456, "1.235"},
      {2, "2"},
      {1234567.891, "1234567.891"},
      {-0.0004, "0"},
      {-0.0, "0"},
      {0.0005, "0"},
      {0.0015, "0.002"},
      {-2.5, "-2.5"},
      {0.1, "0.1"},
      {1e20, "1E20"},
      {123456789012.345, "123456789012.345"},
  };
  for (const Case& c : cases) {
    auto node = MemoryNode::Make("n");
    WriteFloat(node.get(), "v", c.value, true);
    EXPECT_EQ(node->Attr("v"), c.text) << c.value;
  }
}

TEST(StorageValues, WriteHexAndInt) {
  auto node = MemoryNode::Make("n");
  // Hex is written as "$" and eight uppercase digits, zero included, and reads back through
  // ReadInt to the same int.
  WriteHex(node.get(), "c", static_cast<int>(0xFF00A0B1u), true);
  WriteHex(node.get(), "z", 0, true);
  WriteInt(node.get(), "i", -7, true);
  EXPECT_EQ(node->Attr("c"), "$FF00A0B1");
  EXPECT_EQ(node->Attr("z"), "$00000000");
  EXPECT_EQ(node->Attr("i"), "-7");
  EXPECT_EQ(ReadInt(node.get(), "c", 0), static_cast<int>(0xFF00A0B1u));
}

TEST(StorageValues, WriteStringOnlyWhenDifferentUnlessAlways) {
  auto node = MemoryNode::Make("n", {{"same", "x"}, {"other", "old"}});
  // With the last flag false, an absent attribute is not created and an equal value is not
  // rewritten; the write counter of MemoryNode shows this.
  WriteString(node.get(), "absent", "v", false);
  EXPECT_FALSE(node->Has("absent"));
  WriteString(node.get(), "same", "x", false);
  EXPECT_EQ(node->writes, 2);  // only the two of Make
  WriteString(node.get(), "other", "new", false);
  EXPECT_EQ(node->Attr("other"), "new");
  WriteString(node.get(), "absent", "v", true);
  EXPECT_EQ(node->Attr("absent"), "v");
  WriteBool(node.get(), "b", false, false);
  EXPECT_FALSE(node->Has("b"));
  WriteString(nullptr, "x", "y", true);  // no node: nothing, no crash
}

TEST(StorageValues, ReadEnum) {
  // The enum names are the slash-separated parts, so overlay is index 2 and bltfast index 6.
  const std::string modes = "/normal/screen/overlay/linearlight/addition/maxopaque/bltfast";
  EXPECT_EQ(ReadEnum(NodeWith("overlay").get(), "v", modes, 0), 2);
  EXPECT_EQ(ReadEnum(NodeWith("bogus").get(), "v", modes, 0), 0);
  // Names match with case, so "Overlay" gives the default.
  EXPECT_EQ(ReadEnum(NodeWith("Overlay").get(), "v", modes, 1), 1);
  EXPECT_EQ(ReadEnum(MemoryNode::Make("n").get(), "v", modes, 3), 3);
  // A default outside the list's indices is returned even when the text names a valid entry.
  EXPECT_EQ(ReadEnum(NodeWith("overlay").get(), "v", modes, 7), 7);  // out of range: unchanged
  auto node = MemoryNode::Make("n");
  WriteEnum(node.get(), "v", modes, 6);
  // Index 7 has no name, so nothing is written.
  WriteEnum(node.get(), "w", modes, 7);
  EXPECT_EQ(node->Attr("v"), "bltfast");
  EXPECT_FALSE(node->Has("w"));
}

}  // namespace
}  // namespace kalio
