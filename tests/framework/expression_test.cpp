/*
 * Tests TExpression, which parses text into expressions over float variables bound by pointer and
 * evaluates them. A caller binds names with DefineVariable, calls Parse with an error string, and
 * then calls Evaluate; after a failed Parse, IsParsed is false and Evaluate returns NaN. The
 * fixture checks precedence, each built-in function, assignments that write through to the bound
 * floats, defined results for undefined math, exact error messages, and the limits on nesting and
 * length. A seeded soak test feeds in millions of random inputs and requires each one either to
 * parse and evaluate or to be refused with a message.
 */
#include "framework/expression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <set>
#include <string>

namespace kalio {
namespace {

constexpr double kPi = std::numbers::pi;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif
#ifdef NDEBUG
// Only a release build without AddressSanitizer counts as optimised, and only such a build runs
// the full soak count.
constexpr bool kOptimisedBuild = !kSanitized;
#else
constexpr bool kOptimisedBuild = false;
#endif

// Variables x = 3 and y = -2, and an output cell.
class ExpressionTest : public ::testing::Test {
 protected:
  // Binds names to the fixture's own floats, so assignments inside an expression change x, y and
  // out directly and the test can read them afterwards.
  void SetUp() override {
    e.DefineVariable("x", &x);
    e.DefineVariable("y", &y);
    e.DefineVariable("out", &out);
  }
  // A parse failure is reported as a test failure that carries the message, and it yields 0 so the
  // calling test can go on.
  double Eval(const std::string& text) {
    std::string error;
    if (!e.Parse(text, &error)) {
      ADD_FAILURE() << text << ": " << error;
      return 0;
    }
    return e.Evaluate();
  }
  // Returns "<parsed>" when text that should fail is accepted, so the assertion shows a readable
  // mismatch; after a failure it also checks that Evaluate gives NaN.
  std::string ErrorOf(const std::string& text) {
    std::string error;
    if (e.Parse(text, &error)) return "<parsed>";
    EXPECT_FALSE(e.IsParsed());
    EXPECT_TRUE(std::isnan(e.Evaluate()));
    return error;
  }

  TExpression e;
  float x = 3;
  float y = -2;
  float out = 0;
};

TEST_F(ExpressionTest, OperatorsAndPrecedence) {
  // Worked values: 2^3^2 groups to the right as 2^9 = 512. -2^2 negates after the power, giving
  // -4. div and mod truncate toward zero, so -7 div 2 = -3, -7 mod 2 = -1, and 7.9 mod 2.5 is 7
  // mod 2 = 1. A zero divisor, including 0.5 truncated to 0, returns the left operand, and 0/0
  // gives 0. "5--3" is 5 minus -3, not a decrement. Comparisons and logic give 0 or 1, and
  // ";"-separated statements yield the last one's value.
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"1+2*3", 7},
      {"(1+2)*3", 9},
      {"2^3^2", 512},
      {"-2^2", -4},
      {"2^-1", 0.5},
      {"10-4-3", 3},
      {"12/3/2", 2},
      {"7 div 2", 3},
      {"-7 div 2", -3},
      {"-7 mod 2", -1},
      {"7.9 mod 2.5", 1},
      {"5/0", 5},
      {"5 div 0", 5},
      {"5 mod 0.5", 5},
      {"0/0", 0},
      {"3!", 6},
      {"0!", 1},
      {"50%", 0.5},
      {"5--3", 8},
      {"5++3", 8},
      {"- -4", 4},
      {"--4", 4},
      {"+4", 4},
      {"x*y", -6},
      {"X + Y", 1},
      {"1 < 2", 1},
      {"2 <= 2", 1},
      {"3 > 4", 0},
      {"3 >= 4", 0},
      {"1 = 1", 1},
      {"1 <> 1", 0},
      {"x in (1, 2, 3)", 1},
      {"4 in (1, 2)", 0},
      {"1 in ()", 0},
      {"not 0", 1},
      {"not 2", 0},
      {"1 and 0", 0},
      {"1 and 2", 1},
      {"0 or 0", 0},
      {"0 or 3", 1},
      {"1 xor 1", 0},
      {"1 xor 0", 1},
      {"not 1 = 2", 1},
      {"1 + 2 = 3 and 2 > 1", 1},
      {"if(1 > 2, 10, 20)", 20},
      {"if x > 2 then 1 else 0", 1},
      {"if (x > 2) and (y > 0) then 1 else 0", 0},
      {"1 + if(0, 1, 2) * 3", 7},
      {"if(if(1, 0, 1), 5, 6)", 6},
      {"1;2;3", 3},
      {";;4;", 4},
      {".5 + 1e1 + 2.5E-1", 10.75},
  };
  // EXPECT_DOUBLE_EQ allows only a few ulps, so each expected value in the table must be exact in
  // double.
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(Eval(c.text), c.value) << c.text;
}

TEST_F(ExpressionTest, EveryFunctionByName) {
  // round halves to even (2.5 gives 2, 3.5 gives 4, -2.5 gives -2). intpower truncates its
  // exponent, so 2 to the 3.9 is 8. randg(10, 0) is exactly 10. random_int of a limit below 1
  // gives 0. Function names and PI ignore case.
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"exp(0)", 1},          {"sqr(3)", 9},
      {"sqrt(16)", 4},        {"abs(-2)", 2},
      {"round(2.5)", 2},      {"round(3.5)", 4},
      {"round(-2.5)", -2},    {"trunc(-2.7)", -2},
      {"ln(exp(2))", 2},      {"log10(1000)", 3},
      {"logN(2, 8)", 3},      {"power(2, 10)", 1024},
      {"pow(9, 0.5)", 3},     {"intpower(2, 3.9)", 8},
      {"max(1, 5, 3)", 5},    {"min(4, -1)", -1},
      {"max(7)", 7},          {"sin(pi / 2)", 1},
      {"cos(0)", 1},          {"tan(0)", 0},
      {"arcsin(1)", kPi / 2}, {"arccos(1)", 0},
      {"arctan(1)", kPi / 4}, {"arctan2(1, 0)", kPi / 2},
      {"sinh(0)", 0},         {"cosh(0)", 1},
      {"tanh(0)", 0},         {"arcsinh(0)", 0},
      {"arccosh(1)", 0},      {"arctanh(0)", 0},
      {"degtorad(180)", kPi}, {"radtodeg(pi)", 180},
      {"pos(-3)", 0},         {"pos(2)", 2},
      {"randg(10, 0)", 10},   {"random_int(-1)", 0},
      {"random_int(0.5)", 0}, {"PI", kPi},
      {"Sqrt(4)", 2},
  };
  for (const auto& c : cases) EXPECT_NEAR(Eval(c.text), c.value, 1e-12) << c.text;
  // 300 draws from random_int(4) must cover exactly 0 to 3. The chance of missing one value is
  // about 4 * (3/4)^300, far too small to make the test flaky.
  std::set<double> draws;
  for (int i = 0; i < 300; ++i) {
    const double r = Eval("random");
    ASSERT_GE(r, 0);
    ASSERT_LT(r, 1);
    draws.insert(Eval("random_int(4)"));
  }
  EXPECT_EQ(draws, (std::set<double>{0, 1, 2, 3}));
}

TEST_F(ExpressionTest, AssignmentsWriteCellsAndIncrementsChangeThem) {
  // out := x * 2 stores 6, and the statement after the semicolon already sees it, giving 7.
  EXPECT_EQ(Eval("out := x * 2; out + 1"), 7);
  EXPECT_EQ(out, 6);
  // Assignment groups to the right and yields the assigned value: y gets 5 first, and x gets that
  // result.
  EXPECT_EQ(Eval("x := y := 5"), 5);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 5);
  // Postfix forms yield the value before the change and prefix forms the value after it: x goes 5,
  // 6, 7, 6, 5 while the results read 5, 7, 7, 5.
  EXPECT_EQ(Eval("x++"), 5);
  EXPECT_EQ(x, 6);
  EXPECT_EQ(Eval("++x"), 7);
  EXPECT_EQ(Eval("x--"), 7);
  EXPECT_EQ(Eval("--x"), 5);
  EXPECT_EQ(x, 5);
  // Only the chosen branch runs.
  EXPECT_EQ(Eval("if(1, x := 10, y := 20)"), 10);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 5);
  // A value the cell cannot hold becomes what a float holds.
  Eval("out := 0.1");
  // The float cell rounds 0.1, so it is compared with 0.1f rather than 0.1.
  EXPECT_EQ(out, 0.1f);
  Eval("out := 1e300");
  // 1e300 is beyond float range, and the cell stores it as +infinity.
  EXPECT_EQ(out, std::numeric_limits<float>::infinity());
}

TEST_F(ExpressionTest, UndefinedOperationsGiveDefinedValues) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_TRUE(std::isnan(Eval("sqrt(-1)")));
  // The factorial of a negative number is NaN, while 171! exceeds double range and becomes
  // +infinity.
  EXPECT_TRUE(std::isnan(Eval("(0 - 1)!")));
  EXPECT_TRUE(std::isnan(Eval("arcsin(2)")));
  EXPECT_EQ(Eval("171!"), inf);
  EXPECT_EQ(Eval("ln(0)"), -inf);
  EXPECT_EQ(Eval("1e308 * 10"), inf);
  // mod of an infinite operand gives NaN, while div of infinity stays infinite.
  EXPECT_TRUE(std::isnan(Eval("(1e308 * 10) mod 3")));
  EXPECT_EQ(Eval("(1e308 * 10) div 3"), inf);
}

TEST_F(ExpressionTest, NaNIsFalseAndUnequal) {
  // NaN equals nothing and is unequal to everything. As a condition it counts as false, so if
  // takes the else branch and not gives 1.
  EXPECT_EQ(Eval("sqrt(-1) = sqrt(-1)"), 0);
  EXPECT_EQ(Eval("sqrt(-1) <> sqrt(-1)"), 1);
  EXPECT_EQ(Eval("if(sqrt(-1), 1, 2)"), 2);
  EXPECT_EQ(Eval("not sqrt(-1)"), 1);
  EXPECT_EQ(Eval("sqrt(-1) < 1 or sqrt(-1) >= 1"), 0);
}

TEST_F(ExpressionTest, HugeValuesInDivAndMod) {
  // 1e30 mod 7 must still be a whole number in [0, 7). -1e30 div 1e29 is exactly -10. In 1e30 div
  // 0.5, the divisor truncates to 0, so the left operand is returned.
  const double m = Eval("1e30 mod 7");
  EXPECT_TRUE(m >= 0 && m < 7 && m == std::trunc(m)) << m;
  EXPECT_EQ(Eval("-1e30 div 1e29"), -10);
  EXPECT_EQ(Eval("1e30 div 0.5"), 1e30);
}

TEST_F(ExpressionTest, WhatDoesNotParseIsRefusedWithAMessage) {
  // Positions count characters from 1. In "3 := 4" the ':=' starts at 3, in "if(1, 2)" the ')'
  // found where a second ',' belongs is at 8, and in "x-- 3" the number is at 5.
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"", "empty expression"},
      {" ; ", "empty expression"},
      {"1 +", "unexpected the end"},
      {"(1", "expected ')' but found the end"},
      {"foo", "unknown name 'foo' at 1"},
      {"x := ", "unexpected the end"},
      {"3 := 4", "unexpected ':=' at 3"},
      {"pi := 4", "cannot assign to 'pi' at 1"},
      {"random_int()", "random_int takes 1 arguments, not 0 ('random_int' at 1)"},
      {"max()", "max takes at least 1 arguments, not 0 ('max' at 1)"},
      {"1e999", "number '1e999' out of range"},
      {"2 @ 3", "unexpected character at 3"},
      {"if(1, 2)", "expected ',' but found ')' at 8"},
      {"if 1 then 2", "expected 'else' but found the end"},
      {"x y", "unexpected 'y' at 3"},
      {"then", "unexpected 'then' at 1"},
      {"x-- 3", "unexpected a number at 5"},
      {"\xC3\xA9", "unexpected character at 1"},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.text), c.message) << c.text;
}

TEST_F(ExpressionTest, NestingIsBounded) {
  // Builds depth copies of open, then "1", then depth copies of close; for example, nested(2, "(",
  // ")") is "((1))".
  auto nested = [](int depth, const char* open, const char* close) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += open;
    s += "1";
    for (int i = 0; i < depth; ++i) s += close;
    return s;
  };
  EXPECT_EQ(Eval(nested(50, "(", ")")), 1);
  // Each recursive form is refused with the same message: parentheses here, then unary minus, not,
  // right-grouping ^, chained := and function arguments.
  EXPECT_EQ(ErrorOf(nested(10000, "(", ")")), "expression nested too deeply");
  EXPECT_EQ(ErrorOf(nested(10000, "-", "")), "expression nested too deeply");
  EXPECT_EQ(ErrorOf(nested(10000, "not ", "")), "expression nested too deeply");
  EXPECT_EQ(ErrorOf(nested(10000, "2^", "")), "expression nested too deeply");
  EXPECT_EQ(ErrorOf(nested(10000, "x:=", "")), "expression nested too deeply");
  EXPECT_EQ(ErrorOf(nested(10000, "max(", ")")), "expression nested too deeply");
  // 3000 levels of if ... then ... else are already enough to be refused.
  EXPECT_EQ(ErrorOf(nested(3000, "if 1 then ", " else 0")), "expression nested too deeply");
  // Long flat chains do not nest: they evaluate without recursion.
  std::string chain = "0";
  // The chain 0+1+1+... has 20000 additions but no depth, so it must parse and evaluate to 20000.
  for (int i = 0; i < 20000; ++i) chain += "+1";
  EXPECT_EQ(Eval(chain), 20000);
  // One character over kMaxLength is refused, and the message states the limit as 65536.
  EXPECT_EQ(ErrorOf(std::string(TExpression::kMaxLength + 1, ' ')),
            "expression longer than 65536 characters");
}

// A random expression that the grammar accepts: operands that could not
// stand in an operator's place are put in parentheses.
std::string RandomExpression(std::mt19937& gen, int depth) {
  static const char* const kNumbers[] = {"0", "1", "2.5", "7", "1e30", "1e-30", "3e38", ".5", "170", "1e308"};
  static const char* const kVariables[] = {"x", "y", "z"};
  static const char* const kBinary[] = {"+",  "-", "*",  "/", "^",  "div", "mod", "=",
                                        "<>", "<", "<=", ">", ">=", "and", "or",  "xor"};
  static const char* const kFunctions[] = {"sqrt",  "ln",  "exp",     "abs",     "round",
                                           "trunc", "sin", "arccosh", "arctanh", "tan",
                                           "log10", "sqr", "pos",     "degtorad"};
  static const char* const kFunctions2[] = {"power", "intpower", "logN", "arctan2", "randg", "max", "min"};
  // Each list is indexed modulo its own std::size, so adding entries needs no other change.
  auto pick = [&gen](const auto& list) { return std::string(list[gen() % std::size(list)]); };
  auto sub = [&] { return RandomExpression(gen, depth - 1); };
  // At depth 0 only leaves are chosen (a number, a variable, pi or random), so the recursion
  // always ends. Above 0, one of twelve forms is picked, and each sub-expression is built at depth
  // - 1.
  switch (depth <= 0 ? gen() % 3 : gen() % 12) {
    case 0:
      return pick(kNumbers);
    case 1:
      return pick(kVariables);
    case 2:
      return gen() % 2 ? "pi" : "random";
    case 3:
      return "(" + sub() + ")";
    case 4:
      return sub() + " " + pick(kBinary) + " " + sub();
    case 5:
      return (gen() % 2 ? "- " : "+ ") + sub();
    case 6:
      return "(not " + sub() + ")";
    case 7:
      return "(" + sub() + ")" + (gen() % 2 ? "!" : "%");
    case 8:
      return gen() % 2 ? pick(kFunctions) + "(" + sub() + ")"
                       : pick(kFunctions2) + "(" + sub() + ", " + sub() + ")";
    case 9:
      return gen() % 2 ? "if(" + sub() + ", " + sub() + ", " + sub() + ")"
                       : "(if " + sub() + " then " + sub() + " else " + sub() + ")";
    case 10:
      return "(" + pick(kVariables) + " := " + sub() + ")";
    default:
      // Increment and decrement apply only to a variable name, never to a sub-expression.
      return pick(kVariables) + (gen() % 2 ? "++" : "--");
  }
}

// Random token soup and random well-formed expressions, millions of them:
// every one parses or is refused, the well-formed ones parse, and every
// parsed one evaluates without a crash.
TEST(ExpressionSoak, MillionsOfRandomExpressions) {
  // A tenth of them in unoptimised and sanitizer builds, to keep the run
  // to seconds there too.
  constexpr int kCount = kOptimisedBuild ? 3000000 : 300000;
  // Parentheses appear twice in the list so they come up twice as often as other tokens.
  static const char* const kTokens[] = {
      "x",       "y",        "z",      "0",          "1",     "2.5",  "1e30",    "1e-30", "3e38", "-",
      "+",       "*",        "/",      "^",          "div",   "mod",  "(",       ")",     "(",    ")",
      ",",       ";",        ":=",     "=",          "<>",    "<",    "<=",      ">",     ">=",   "!",
      "%",       "++",       "--",     "and",        "or",    "xor",  "not",     "in",    "if",   "then",
      "else",    "pi",       "random", "random_int", "randg", "sqrt", "ln",      "exp",   "max",  "min",
      "arctan2", "intpower", "power",  "round",      "trunc", "logN", "arccosh", "sqr",   "@",    "."};
  // The fixed seed makes every run test the same inputs, so a failure can be reproduced.
  std::mt19937 gen(12345);
  float x = 1, y = -1, z = 0;
  TExpression e;
  e.DefineVariable("x", &x);
  e.DefineVariable("y", &y);
  e.DefineVariable("z", &z);
  int parsed = 0;
  std::string text;
  std::string error;
  for (int i = 0; i < kCount; ++i) {
    // Odd iterations build a well-formed expression, which must parse. Even ones join 1 to 12
    // random tokens, which may parse or be refused, but a refusal must carry a non-empty message.
    const bool wellFormed = i % 2 == 1;
    if (wellFormed) {
      text = RandomExpression(gen, 1 + static_cast<int>(gen() % 4));
    } else {
      text.clear();
      const int length = 1 + static_cast<int>(gen() % 12);
      for (int t = 0; t < length; ++t) {
        text += kTokens[gen() % std::size(kTokens)];
        text += ' ';
      }
    }
    if (e.Parse(text, &error)) {
      ++parsed;
      // The result is ignored; evaluation only has to return.
      e.Evaluate();
    } else {
      ASSERT_FALSE(wellFormed) << text << ": " << error;
      ASSERT_FALSE(error.empty()) << text;
    }
    // Keep the cells from settling on infinities for ever.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) x = 1, y = -1, z = 0;
  }
  // Exactly half the inputs are well formed and all of them parse, so a count above kCount / 2
  // means some token soup parsed as well.
  EXPECT_GT(parsed, kCount / 2);
}

}  // namespace
}  // namespace kalio
