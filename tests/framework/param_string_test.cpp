#include "framework/param_string.h"

#include <gtest/gtest.h>

namespace kalio {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;
using Items = std::vector<std::string>;

struct SplitCase {
  const char* input;
  Items items;
};

TEST(ParamString, SplitItems) {
  const SplitCase cases[] = {
      {"", {}},
      {"   \t ", {}},
      {"a=1\\b=2", {"a=1", "b=2"}},
      // Empty items vanish, items keep inner blanks, the whole string is trimmed.
      {"\\\\a=1\\\\ b = 2 \\", {"a=1", " b = 2 "}},
      {"\\record_table={name=main\\max_records=10}\\x=1",
       {"record_table={name=main\\max_records=10}", "x=1"}},
      // Nested groups are protected as a whole.
      {"a={x={p\\q}\\y=3}\\c", {"a={x={p\\q}\\y=3}", "c"}},
      // Only the first brace group of an item protects its separators.
      {"a={x\\y}{p\\q}\\b", {"a={x\\y}{p", "q}", "b"}},
      // An unmatched '{' protects nothing.
      {"a={x\\y\\b=2", {"a={x", "y", "b=2"}},
      // A '}' without '{' is plain text.
      {"a=}\\b", {"a=}", "b"}},
      // A brace after the separator belongs to the next item.
      {"a=1\\b={c\\d}", {"a=1", "b={c\\d}"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitParams(c.input), c.items) << c.input;
  EXPECT_EQ(SplitParamItems("/copyrect/fillcolor", '/'), (Items{"copyrect", "fillcolor"}));
}

struct PairCase {
  const char* input;
  Pairs pairs;
};

TEST(ParamString, Pairs) {
  const PairCase cases[] = {
      {"a=1\\b={x=2\\y=3}\\c", {{"a", "1"}, {"b", "x=2\\y=3"}}},
      {"   ", {}},
      {"=5", {{"", "5"}}},
      {"name  =   value  \\b=1", {{"name", "value  "}, {"b", "1"}}},
      // Duplicates stay in order.
      {"x=1\\X=2\\x=3", {{"x", "1"}, {"X", "2"}, {"x", "3"}}},
      // Braces are removed once, only when they enclose the whole value.
      {"a={{b}}\\c={d}e\\f={}\\g=", {{"a", "{b}"}, {"c", "{d}e"}, {"f", ""}, {"g", ""}}},
      // The first '=' splits; later ones belong to the value.
      {"a=b=c", {{"a", "b=c"}}},
      {"file={data\\x.xml}\\cryptkey=K", {{"file", "data\\x.xml"}, {"cryptkey", "K"}}},
      // An unbraced backslash path is cut at the separator.
      {"file=data\\x.xml", {{"file", "data"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParamPairs(c.input), c.pairs) << c.input;
}

TEST(ParamString, FindValue) {
  std::string v = "untouched";
  EXPECT_FALSE(FindParamValue("a=1\\b=2", "c", v));
  EXPECT_EQ(v, "untouched");
  EXPECT_TRUE(FindParamValue("File=one\\FILE=two", "file", v));
  EXPECT_EQ(v, "one");
  EXPECT_TRUE(FindParamValue("x\\cryptkey = {k\\y} ", "CRYPTKEY", v));
  EXPECT_EQ(v, "k\\y");
  EXPECT_FALSE(FindParamValue("cryptkey", "cryptkey", v));
  EXPECT_TRUE(FindParamValue("a=\\b=2", "a", v));
  EXPECT_EQ(v, "");
}

}  // namespace
}  // namespace kalio
