/*
 * Tests Value, a variant over empty, null, booleans, integers, doubles, strings and object
 * references, using table-driven cases for its text form and its conversions. The Try forms return
 * an empty optional where the To forms throw ValueError. WholeNumber and ParseInt32Text are
 * stricter integer parsers that accept no rounding.
 */
#include "framework/value.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kalio {
namespace {

TEST(ValueTest, ToStringTable) {
  struct Case {
    Value v;
    const char* text;
  };
  // Empty and null both print as nothing, and booleans print as "yes" and "no". Doubles print
  // without trailing zeros (0.1 + 0.2 gives "0.3") and switch to an "E" exponent from 1e15 upward
  // and below 0.0001.
  const Case cases[] = {
      {Value(), ""},
      {Value::Null(), ""},
      {Value(true), "yes"},
      {Value(false), "no"},
      {Value(-42), "-42"},
      {Value(int64_t{5000000000}), "5000000000"},
      {Value(1.5), "1.5"},
      {Value(0.1 + 0.2), "0.3"},
      {Value(-0.0), "0"},
      {Value(2.0), "2"},
      {Value(1234567.891), "1234567.891"},
      {Value(100000000000000.0), "100000000000000"},
      {Value(1e15), "1E15"},
      {Value(0.0001), "0.0001"},
      {Value(0.00001), "1E-5"},
      {Value(-1.25e-7), "-1.25E-7"},
      {Value("text"), "text"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.v.ToString(), c.text) << c.text;
  // An object reference has no text form.
  EXPECT_FALSE(Value(Ref<TAbstractObject>(new TAbstractObject)).TryString());
}

TEST(ValueTest, ToIntTable) {
  struct Case {
    Value v;
    std::optional<int64_t> expected;
  };
  // True converts to -1, and doubles round halves to even: 2.5 gives 2 and 3.5 gives 4. Text is
  // trimmed and may be decimal, comma-decimal, exponent, "$" hex or "0x" hex. Hex of up to eight
  // digits wraps as 32 bits, while longer hex widens to 64 bits.
  const Case cases[] = {
      {Value(true), -1},
      {Value(false), 0},
      {Value(2.5), 2},  // halves to even
      {Value(3.5), 4},
      {Value(-2.5), -2},
      {Value("17"), 17},
      {Value(" -17 "), -17},
      {Value("+8"), 8},
      {Value("$FF"), 255},
      {Value("$ff000000"), -16777216},
      {Value("0x10"), 16},
      {Value("$1FF000000"), int64_t{0x1FF000000}},
      {Value("2,5"), 2},
      {Value("1e3"), 1000},
      {Value("12abc"), std::nullopt},
      {Value("$"), std::nullopt},
      {Value(""), std::nullopt},
      {Value("inf"), std::nullopt},
      {Value("99999999999999999999"), std::nullopt},
      {Value(), std::nullopt},
      {Value::Null(), std::nullopt},
      {Value(std::nan("")), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(c.v.TryInt(), c.expected) << c.v.AsString("<object>");
  EXPECT_EQ(Value().AsInt(7), 7);
}

TEST(ValueTest, ToDoubleTable) {
  struct Case {
    const char* text;
    std::optional<double> expected;
  };
  const Case cases[] = {
      {"1.5", 1.5},   {"1,5", 1.5}, {" -0.25 ", -0.25}, {"+3", 3.0}, {".5", 0.5},
      {"1e2", 100.0}, {"inf", {}},  {"-inf", {}},       {"nan", {}}, {"0x1p3", {}},
      {"1e999", {}},  {"1.5x", {}}, {"", {}},           {"--1", {}}, {"$10", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Value(c.text).TryDouble(), c.expected) << c.text;
  EXPECT_EQ(Value(true).TryDouble(), -1.0);
  EXPECT_EQ(Value(7).TryDouble(), 7.0);
}

TEST(ValueTest, ToBoolTable) {
  struct Case {
    Value v;
    std::optional<bool> expected;
  };
  const Case cases[] = {
      {Value("yes"), true},  {Value("-1"), true},     {Value("no"), false}, {Value("0"), false},
      {Value("TRUE"), true}, {Value("false"), false}, {Value("2"), true},   {Value("0.0"), false},
      {Value("Yes"), {}},    {Value("maybe"), {}},    {Value(""), {}},      {Value(0), false},
      {Value(3), true},      {Value(0.5), true},      {Value(), {}},        {Value::Null(), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.v.TryBool(), c.expected) << c.v.AsString();
}

TEST(ValueTest, ToFormsThrowWithAMessage) {
  try {
    Value("maybe").ToBool();
    FAIL() << "no exception";
  } catch (const ValueError& e) {
    EXPECT_STREQ(e.what(), "'maybe' is not a valid boolean value");
  }
  // 5000000000 does not fit the 32-bit ToInt, which throws, while ToInt64 returns it; "$FFFFFFFF"
  // wraps to -1.
  EXPECT_THROW(Value("5000000000").ToInt(), ValueError);
  EXPECT_EQ(Value("5000000000").ToInt64(), 5000000000);
  EXPECT_THROW(Value::Null().ToDouble(), ValueError);
  EXPECT_EQ(Value("$FFFFFFFF").ToInt(), -1);
}

TEST(ValueTest, HoldsInterfaceReferences) {
  class IThing : public virtual TAbstractObject {};
  class IOther : public virtual TAbstractObject {};
  class TThing : public virtual TAbstractObject, public IThing {};
  Ref<IThing> thing(new TThing);
  Value v(thing);
  EXPECT_TRUE(v.IsObject());
  // AsObjectOf returns the reference only when the held object implements the requested interface;
  // a string gives an empty result.
  EXPECT_EQ(v.AsObjectOf<IThing>(), thing);
  EXPECT_FALSE(v.AsObjectOf<IOther>());
  EXPECT_FALSE(Value("x").AsObjectOf<IThing>());
  // The local ref and the Value each hold one reference; the results of AsObjectOf were
  // temporaries and are already released.
  EXPECT_EQ(thing->RefCount(), 2);
}

TEST(ValueTest, EqualityKeepsKinds) {
  // Integers compare equal across widths and floats across precisions, but an int never equals a
  // double or a string, and empty differs from null.
  EXPECT_EQ(Value(size_t{3}), Value(3));
  EXPECT_EQ(Value(5000000000LL), Value(int64_t{5000000000}));
  EXPECT_EQ(Value(1.5f), Value(1.5));
  EXPECT_EQ(Value("1"), Value("1"));
  EXPECT_FALSE(Value(1) == Value(1.0));
  EXPECT_FALSE(Value(1) == Value("1"));
  EXPECT_FALSE(Value() == Value::Null());
  EXPECT_EQ(Value::Null(), Value::Null());
}

TEST(ValueTest, IntTextParsers) {
  EXPECT_EQ(ParseInt32Text("$FF000000"), -16777216);
  // Leading zeros do not count toward the eight-digit hex limit, so only "$1FF000000", with nine
  // significant digits, fails.
  EXPECT_EQ(ParseInt32Text("$00000000FF"), 255);  // leading zeros do not widen
  EXPECT_EQ(ParseInt32Text("$1FF000000"), std::nullopt);
  EXPECT_EQ(ParseInt32Text("2147483647"), 2147483647);
  EXPECT_EQ(ParseInt32Text("-2147483648"), INT32_MIN);
  EXPECT_EQ(ParseInt32Text("2147483648"), std::nullopt);
  // The minus sign may come before the "$".
  EXPECT_EQ(ParseInt32Text("-$10"), -16);
  EXPECT_EQ(ParseInt32Text("1.0"), std::nullopt);
}

// Settings and stored numbers take integer text only, where the property
// conversion (ToIntTable) rounds a float text.
TEST(ValueTest, WholeNumberTable) {
  struct Case {
    Value v;
    std::optional<int32_t> expected;
  };
  // Only whole-number text or integer values that fit 32 bits are accepted. "800.0", exponents,
  // commas, fractional doubles, booleans and 2 to the 40th all give no value.
  const Case cases[] = {
      {Value("800"), 800},
      {Value(" -7 "), -7},
      {Value("$FF"), 255},
      {Value(640), 640},
      {Value("800.6"), std::nullopt},
      {Value("1e3"), std::nullopt},
      {Value("2,5"), std::nullopt},
      {Value("800.0"), std::nullopt},
      {Value(800.6), std::nullopt},
      {Value(true), std::nullopt},
      {Value(""), std::nullopt},
      {Value(), std::nullopt},
      {Value(int64_t{1} << 40), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(WholeNumber(c.v), c.expected) << c.v.AsString("<object>");
}

}  // namespace
}  // namespace kalio
