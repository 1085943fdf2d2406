/*
 * Tests the function types that compute into numbered columns of cells: column reducers,
 * arithmetic folding, interval and piecewise lookups, random generators, selectors, complex
 * functions with sub-functions, preparation steps, tracing, expression evaluation, Monte Carlo
 * image sampling and the float handles by which cells refer to objects. Simple cases are built
 * with MakeFunction from a type name, an output count, input columns and an optional starting
 * output value. Richer ones are loaded from XML with LoadFunctionAs, and Bind must link their
 * parameter definitions to cells (a host's cells when a host is given) before Compute or Prepare
 * runs. Results are read back by index with GetOutput or by name through Space().
 */
#include "framework/function_classes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "framework/cell_objects.h"
#include "framework/function_fixture.h"
#include "framework/log_capture.h"
#include "platform/os.h"

namespace kalio {
namespace {

using testing_support::Column;
using testing_support::LoadFunctionAs;
using testing_support::LogCapture;
using testing_support::MakeFunction;

// Stands for an undefined input, so a test can check what each function does with one.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kPi = 3.14159265358979323846;

// One column function computed on one input column: the result in C0[0].
struct ColumnCase {
  const char* type;
  Column input;
  // Compared with C0[0] within 1e-4, which is enough for the rounded sine value 0.70710678.
  double expected;
};

class ColumnFunctions : public ::testing::TestWithParam<ColumnCase> {};

// Worked rows: polinom2 with x = 2, a = 3, b = -1, c = 0.5 gives 4*3 - 2 + 0.5 = 10.5. sin with
// amplitude 2 at t = 250 of period 1000 gives 2*sin(pi/2) = 2, and a phase value of 1 adds pi,
// giving -2. linear_segment from 10 to 20 at t = 3 of span 4 gives 10 + 10*0.75 = 17.5.
TEST_P(ColumnFunctions, ComputeTheirFormula) {
  const ColumnCase& c = GetParam();
  // Every output starts at -777, so a case that expects -777 proves the function left its output
  // alone.
  Ref<TFunction> f = MakeFunction(c.type, 1, {c.input}, -777);
  ASSERT_TRUE(f) << c.type;
  f->Compute();
  EXPECT_NEAR(f->GetOutput(0), c.expected, 1e-4) << c.type;
}

// Each expected value is worked out by hand from the type's formula.
INSTANTIATE_TEST_SUITE_P(
    Table, ColumnFunctions,
    ::testing::Values(
        // Sum of the column.
        ColumnCase{"function_sum", {1, 2, 3.5}, 6.5}, ColumnCase{"function_sum", {-4}, -4},
        // Product.
        ColumnCase{"function_multiply", {2, 3, -0.5}, -3}, ColumnCase{"function_multiply", {7}, 7},
        // Ck[0] - Ck[1] - Ck[2].
        ColumnCase{"function_substr", {10, 3, 2}, 5}, ColumnCase{"function_substr", {4}, 4},
        // Zero divisors skipped: 12 / 3 / 2.
        ColumnCase{"function_division", {12, 0, 3, 0, 2}, 2}, ColumnCase{"function_division", {5}, 5},
        ColumnCase{"function_division", {0, 4}, 0}, ColumnCase{"function_division", {9, 0}, 9},
        // x^2 * a + x * b + c with x = 2, a = 3, b = -1, c = 0.5.
        ColumnCase{"function_polinom2", {2, 3, -1, 0.5}, 10.5},
        ColumnCase{"function_polinom2", {-1, 1, 1, 1}, 1},
        // A * sin(phase + t * 2pi / T) + offsets.
        ColumnCase{"function_sin", {2, 250, 1000}, 2},           // sin(pi/2)
        ColumnCase{"function_sin", {2, 250, 1000, 1}, -2},       // phase pi
        ColumnCase{"function_sin", {2, 0, 1000, 0, 5, 1}, 6},    // offsets 5 + 1
        ColumnCase{"function_sin", {1, 125, 1000}, 0.70710678},  // sin(pi/4)
        ColumnCase{"function_sin", {3, 500, 1000, 0.5}, -3},     // sin(pi/2 + pi)
        ColumnCase{"function_sin", {2, 250, 0}, -777},           // period 0: unchanged
        ColumnCase{"function_sin", {2, 250}, -777},              // too short: unchanged
        // Ck[2], Ck[3], Ck[4] as Ck[0] <, =, > Ck[1].
        ColumnCase{"function_switch", {1, 2, 10, 20, 30}, 10},
        ColumnCase{"function_switch", {2, 2, 10, 20, 30}, 20},
        ColumnCase{"function_switch", {3, 2, 10, 20, 30}, 30},
        ColumnCase{"function_switch", {1, 2, 10, 20}, -777},
        ColumnCase{"function_switch", {kNaN, 2, 10, 20, 30}, -777},
        // from + (to - from) * t / span, or to when span is 0.
        ColumnCase{"function_linear_segment", {10, 20, 3, 4}, 17.5},
        ColumnCase{"function_linear_segment", {10, 20, 3, 0}, 20},
        ColumnCase{"function_linear_segment", {10, 20, 3}, -777}));

TEST(ColumnFunctions, EveryInputColumnHasItsOutput) {
  Ref<TFunction> f = MakeFunction("function_sum", 3, {{1, 2}, {}, {5, 5, 5}});
  f->Compute();
  EXPECT_EQ(f->GetOutput(0), 3);
  EXPECT_EQ(f->GetOutput(1), 0);  // an empty column sums to 0
  EXPECT_EQ(f->GetOutput(2), 15);
  Ref<TFunction> p = MakeFunction("function_multiply", 2, {{}, {4}});
  p->Compute();
  EXPECT_EQ(p->GetOutput(0), 1);  // an empty product is 1
  EXPECT_EQ(p->GetOutput(1), 4);
  // A column without an output cell computes into nothing.
  Ref<TFunction> short_ = MakeFunction("function_sum", 1, {{1}, {2}});
  short_->Compute();
  EXPECT_EQ(short_->GetOutput(0), 1);
  // The second column has no output cell, so nothing is written for it and GetOutput(1) reads 0.
  EXPECT_EQ(short_->GetOutput(1), 0);
}

// operands are folded left to right, and codes[i] picks the operator between the running value and
// operand i + 1. In the table, 0 adds, 1 subtracts, 2 multiplies, 3 divides, 4 keeps the larger, 6
// is mod and 7 is div on truncated values.
struct ArithmeticCase {
  Column operands;
  Column codes;
  double expected;
};

class Arithmetic : public ::testing::TestWithParam<ArithmeticCase> {};

TEST_P(Arithmetic, FoldsTheOperandsLeftToRight) {
  const ArithmeticCase& c = GetParam();
  Ref<TFunction> f = MakeFunction("function_arithmetic", 1, {c.operands, c.codes});
  f->Compute();
  // The tolerance of 1e-5 covers the float rounding of results such as 2.5 and -1.
  EXPECT_NEAR(f->GetOutput(0), c.expected, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Arithmetic,
    ::testing::Values(ArithmeticCase{{10, 3}, {0}, 13}, ArithmeticCase{{10, 3}, {1}, 7},
                      ArithmeticCase{{10, 3}, {2}, 30}, ArithmeticCase{{10, 4}, {3}, 2.5},
                      ArithmeticCase{{10, 0}, {3}, 10},  // zero divisor skipped
                      ArithmeticCase{{10, 30}, {4}, 30}, ArithmeticCase{{10, 3}, {4}, 10},
                      ArithmeticCase{{10, 3}, {5}, 3},
                      // trunc(-7.9) mod trunc(2.5) = -7 mod 2
                      ArithmeticCase{{-7.9, 2.5}, {6}, -1}, ArithmeticCase{{-7.9, 2.5}, {7}, -3},  // -7 div 2
                      ArithmeticCase{{7, 0.5}, {6}, 7},  // trunc(0.5) = 0: skipped
                      ArithmeticCase{{7, 0}, {7}, 7}, ArithmeticCase{{5, 2}, {99}, 5},  // unknown code
                      ArithmeticCase{{5, 2}, {kNaN}, 5},                                // no code at all
                      ArithmeticCase{{5, 2}, {3.9}, 2.5},            // the code is truncated
                      ArithmeticCase{{5, 2}, {}, 7},                 // a missing code reads 0: +
                      ArithmeticCase{{1, 2, 3, 4}, {0, 2, 1}, 5}));  // ((1+2)*3)-4

TEST(Arithmetic, HugeValuesInModAndDivAreDefined) {
  // 1e30 does not fit any integer type: mod and div work in double.
  Ref<TFunction> mod = MakeFunction("function_arithmetic", 1, {{1e30, 7}, {6}});
  mod->Compute();
  const double m = mod->GetOutput(0);
  // The output must be a whole remainder of 1e30 by 7, within [0, 7).
  EXPECT_TRUE(m >= 0 && m < 7 && m == std::trunc(m)) << m;
  Ref<TFunction> div = MakeFunction("function_arithmetic", 1, {{-1e30, 1e-3}, {7}});
  div->Compute();
  EXPECT_FLOAT_EQ(div->GetOutput(0), -1e30f);  // a divisor truncated to 0 is skipped
  // 3e38 + 3e38 exceeds float range, so the output cell holds +infinity.
  Ref<TFunction> inf = MakeFunction("function_arithmetic", 1, {{3e38, 3e38}, {0}});
  inf->Compute();
  EXPECT_EQ(inf->GetOutput(0), std::numeric_limits<float>::infinity());
}

TEST(Arithmetic, GroupsOfOperandAndCodeColumns) {
  // N = 5: groups (C1, C2) and (C3, C4).
  Ref<TFunction> f = MakeFunction("function_arithmetic", 2, {{2, 3}, {2}, {9, 4}, {1}});
  f->Compute();
  // The first group gives 2 * 3 = 6 with code 2, and the second gives 9 - 4 = 5 with code 1.
  EXPECT_EQ(f->GetOutput(0), 6);
  EXPECT_EQ(f->GetOutput(1), 5);
  // N = 1 still makes one group, over a missing column: d = 0.
  Ref<TFunction> none = MakeFunction("function_arithmetic", 1, {}, 42);
  none->Compute();
  // The starting value 42 is overwritten, which shows the single group ran even without columns.
  EXPECT_EQ(none->GetOutput(0), 0);
}

// Interval: thresholds T = [1, 5, 9], values V = [100, 200, 300].
TEST(Interval, FirstThresholdNotBelowTheInputOrTheLastValue) {
  // The result is the value at the first threshold not below the input: 3 picks threshold 5 and
  // gives 200, while 1 picks threshold 1 because 1 is not below 1. Inputs above every threshold,
  // and NaN, give the last value, 300.
  const struct {
    double a;
    double expected;
  } cases[] = {{0, 100}, {1, 100}, {3, 200}, {5, 200}, {7, 300}, {9, 300}, {100, 300}, {kNaN, 300}};
  for (const auto& c : cases) {
    Ref<TFunction> f = MakeFunction("function_interval", 1, {{c.a}, {1, 5, 9}, {100, 200, 300}});
    f->Compute();
    EXPECT_EQ(f->GetOutput(0), c.expected) << c.a;
  }
  // A second input without its columns gives 0.
  Ref<TFunction> f = MakeFunction("function_interval", 2, {{3, 3}, {1, 5, 9}, {100, 200, 300}}, -1);
  f->Compute();
  EXPECT_EQ(f->GetOutput(0), 200);
  // Output 1 is overwritten with 0 despite its starting value of -1.
  EXPECT_EQ(f->GetOutput(1), 0);
}

// Piecewise: X = [0, 10, 20], Y = [0, 100, 50].
TEST(Piecewise, InterpolatesAndBelowTheFirstPointGivesTheLastValue) {
  // Between points the curve interpolates linearly: 15 lies halfway from (10, 100) to (20, 50),
  // giving 75. At or beyond 20 it gives the last Y, 50, and so do -5 and NaN.
  const struct {
    double a;
    double expected;
  } cases[] = {{0, 0}, {5, 50}, {10, 100}, {15, 75}, {20, 50}, {25, 50}, {-5, 50}, {kNaN, 50}};
  for (const auto& c : cases) {
    Ref<TFunction> f = MakeFunction("function_piecewise", 1, {{c.a}, {0, 10, 20}, {0, 100, 50}});
    f->Compute();
    EXPECT_EQ(f->GetOutput(0), c.expected) << c.a;
  }
  // Two curves over the same input; duplicate X values never divide by 0.
  Ref<TFunction> f =
      MakeFunction("function_piecewise", 2, {{10}, {0, 10, 20}, {0, 100, 50}, {10, 10, 10}, {1, 2, 3}});
  f->Compute();
  EXPECT_EQ(f->GetOutput(0), 100);
  // All three X values of the second curve are 10, and input 10 gives its last Y, 3.
  EXPECT_EQ(f->GetOutput(1), 3);
}

TEST(RandomFunctions, StayInTheirRangesAndRepeatWithTheSeed) {
  os::SeedRandom(7);
  // Columns {10, 5} give output 0 in [5, 15), a span of 10 starting at 5; the empty second column
  // leaves output 1 at 0.
  Ref<TFunction> r = MakeFunction("function_random", 2, {{10, 5}, {}});
  std::vector<float> first;
  double sum = 0;
  for (int i = 0; i < 2000; ++i) {
    r->Compute();
    const float v = r->GetOutput(0);
    ASSERT_GE(v, 5);
    ASSERT_LT(v, 15);
    sum += v;
    if (i < 10) first.push_back(v);
    ASSERT_EQ(r->GetOutput(1), 0);  // empty column
  }
  // A uniform value on [5, 15) has a standard deviation of about 2.9, so the mean of 2000 draws
  // varies by about 0.065; 0.3 leaves a wide margin.
  EXPECT_NEAR(sum / 2000, 10, 0.3);
  os::SeedRandom(7);
  for (float v : first) {
    r->Compute();
    EXPECT_EQ(r->GetOutput(0), v);
  }

  // {4, 10} draws whole numbers 0 to 3 and adds 10, so 400 tries must show exactly 10, 11, 12 and
  // 13.
  Ref<TFunction> n = MakeFunction("function_int_random", 1, {{4, 10}});
  std::set<float> seen;
  for (int i = 0; i < 400; ++i) {
    n->Compute();
    seen.insert(n->GetOutput(0));
  }
  EXPECT_EQ(seen, (std::set<float>{10, 11, 12, 13}));
  // Empty or undefined ranges give 0 plus the offsets.
  for (double limit : {0.9, 0.0, -3.0, kNaN}) {
    Ref<TFunction> e = MakeFunction("function_int_random", 1, {{limit, 2}});
    e->Compute();
    EXPECT_EQ(e->GetOutput(0), 2) << limit;
  }
  // Even a limit of 1e30 must give a value in [0, 2^31).
  Ref<TFunction> huge = MakeFunction("function_int_random", 1, {{1e30}});
  huge->Compute();
  EXPECT_GE(huge->GetOutput(0), 0);
  EXPECT_LT(huge->GetOutput(0), 2147483648.0);
}

// A complex function whose sub-functions add 10^i to the parent's cell
// "hits" when they compute: the cell tells which ones ran.
std::string SelectorXml(const std::string& type, const std::string& extraDefs, const std::string& chooser) {
  // The chooser, when given, comes first, so it is sub-function 0 and s0, s1 and s2 become 1, 2
  // and 3.
  std::string subs = chooser;
  // s0, s1 and s2 add 1, 10 and 100 to hits, so each decimal digit of hits counts one
  // sub-function's runs.
  for (int i = 0; i < 3; ++i)
    subs += R"(<function type="function_eval" name="s)" + std::to_string(i) +
            R"(" expression="hits := hits + )" + std::to_string(static_cast<int>(std::pow(10, i))) +
            R"("><paramdefs><paramdef name="hits" col="1"/>
            </paramdefs></function>)";
  // hits is a static cell of the selector in column 1 that the sub-functions bind to by name;
  // extraDefs adds further definitions, such as the index cell.
  return R"(<function type=")" + type +
         R"(" name="sel"><paramdefs><paramdef name="hits" col="1" static="yes"/>)" + extraDefs +
         "</paramdefs><functions>" + subs + "</functions></function>";
}

TEST(Selectors, ComputeOnlyTheSelectedSubFunction) {
  const struct {
    const char* index;
    float hits;
  } cases[] = {{"0", 1}, {"1", 10}, {"2", 100}, {"2.9", 100}, {"3", 0}, {"-1", 0}, {"1e30", 0}};
  for (const auto& c : cases) {
    Ref<TFunction> f = LoadFunctionAs(SelectorXml(
        "function_selector_const",
        std::string(R"(<paramdef name="i" col="2" static="yes" value=")") + c.index + R"("/>)", ""));
    ASSERT_TRUE(f);
    f->Bind(nullptr);
    f->Compute();
    EXPECT_EQ(f->Space()->GetValueByName("hits"), c.hits) << c.index;
  }
}

TEST(Selectors, FuncSelectorAsksSubFunctionZeroWhichIsAlsoChoiceZero) {
  // Sub-function 0 outputs 2 (and adds 1000 when it computes).
  const std::string chooser = R"(<function type="function_eval" name="chooser"
      expression="out := 2; hits := hits + 1000"><paramdefs><paramdef name="out" col="0" static="yes"/>
      <paramdef name="hits" col="1"/></paramdefs></function>)";
  Ref<TFunction> f = LoadFunctionAs(SelectorXml("function_selector_func", "", chooser));
  ASSERT_TRUE(f);
  f->Bind(nullptr);
  f->Compute();
  // The chooser ran, then sub-function 2 (which is "s1": the chooser is 0).
  EXPECT_EQ(f->Space()->GetValueByName("hits"), 1010);

  const std::string zero = R"(<function type="function_eval" name="chooser" expression="hits := hits + 1000">
      <paramdefs><paramdef name="out" col="0" static="yes"/><paramdef name="hits" col="1"/></paramdefs></function>)";
  Ref<TFunction> again = LoadFunctionAs(SelectorXml("function_selector", "", zero));
  again->Bind(nullptr);
  again->Compute();
  EXPECT_EQ(again->Space()->GetValueByName("hits"), 2000);  // chooser, then choice 0: itself

  Ref<TFunction> empty = LoadFunctionAs(R"(<function type="function_selector" name="e"/>)");
  empty->Bind(nullptr);
  empty->Compute();  // no sub-functions: nothing
}

// Both type names create the same class, but TypeName returns the name used when loading, so
// saving keeps that spelling.
TEST(Selectors, TheSecondNameIsKeptWhenSaved) {
  Ref<TFunction> f = LoadFunctionAs(R"(<function type="function_selector_func" name="f"/>)");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->TypeName(), "function_selector_func");
  Ref<TFunction> g = LoadFunctionAs(R"(<function type="function_selector" name="g"/>)");
  EXPECT_EQ(g->TypeName(), "function_selector");
  EXPECT_EQ(typeid(*f.get()), typeid(*g.get()));
}

TEST(Complex, SubFunctionsBindToTheParentsCellsByNameAndPosition) {
  // add sums a and b (2 + 3) into the parent's total. times binds its output to the parent's
  // column 2 through outcol and its input x to total through outname, then multiplies 5 by its own
  // k = 10 to give scaled = 50. That needs add to run before times.
  Ref<TFunction> f = LoadFunctionAs(R"(<function type="function_complex" name="c">
      <paramdefs>
        <paramdef name="total" col="0" static="yes"/>
        <paramdef name="a" col="1" static="yes" value="2"/>
        <paramdef name="b" col="1" static="yes" value="3"/>
        <paramdef name="scaled" col="2" static="yes"/>
      </paramdefs>
      <functions>
        <function type="function_sum" name="add">
          <paramdefs><paramdef name="total" col="0"/><paramdef name="a" col="1"/><paramdef name="b" col="1"/>
          </paramdefs>
        </function>
        <function type="function_multiply" name="times">
          <paramdefs><paramdef name="o" col="0" outcol="2"/><paramdef name="x" col="1" outname="total"/>
            <paramdef name="k" col="1" static="yes" value="10"/></paramdefs>
        </function>
      </functions></function>)");
  ASSERT_TRUE(f);
  f->Bind(nullptr);
  f->Compute();
  EXPECT_EQ(f->Space()->GetValueByName("total"), 5);
  EXPECT_EQ(f->Space()->GetValueByName("scaled"), 50);
  // FindSubFunction ignores case, so "TIMES" finds the second sub-function.
  EXPECT_EQ(f->FindSubFunction("TIMES").get(), static_cast<IFunction*>(f->GetSubFunctions()->At(1)));
}

TEST(Preparation, BeforeAndAfterRunAroundTheTypesOwnPreparation) {
  // The path's end point and length are the host's cells. "before" moves
  // the end point, the segment's preparation measures it, "after" doubles
  // what was measured: 3-4-5 becomes 30-40-50, then 100.
  Ref<TFunction> f = LoadFunctionAs(R"(<function type="path_segment" name="p">
      <paramdefs>
        <paramdef name="x" col="0" static="yes"/><paramdef name="y" col="0" static="yes"/>
        <paramdef name="step" col="1" static="yes"/>
        <paramdef name="x0" col="2" static="yes"/><paramdef name="y0" col="2" static="yes"/>
        <paramdef name="x1" col="2"/><paramdef name="y1" col="2"/>
        <paramdef name="count" col="2" static="yes" value="10"/><paramdef name="length" col="2"/>
      </paramdefs>
      <preparation_function type="function_complex" name="prep">
        <paramdefs><paramdef name="x1" col="1"/><paramdef name="y1" col="1"/><paramdef name="length" col="1"/>
        </paramdefs>
        <functions>
          <function type="function_eval" name="after" expression="length := length * 2">
            <paramdefs><paramdef name="length" col="1"/></paramdefs></function>
          <function type="function_eval" name="before" expression="x1 := 30; y1 := 40">
            <paramdefs><paramdef name="x1" col="1"/><paramdef name="y1" col="1"/></paramdefs></function>
        </functions>
      </preparation_function></function>)");
  // after is listed before before, yet the expected 100 needs before to run first; by position,
  // length would be doubled while still 0, and the result would end at 50.
  ASSERT_TRUE(f);
  // The host defines x1, y1 and length with starting values 3, 4 and 0, and the segment's
  // same-named parameters share those cells after Bind.
  Ref<TComplexFunction> host = CreateWithParams<TComplexFunction>();
  host->Space()->AddDef("x1", 1, -1, true, 3);
  host->Space()->AddDef("y1", 1, -1, true, 4);
  host->Space()->AddDef("length", 1, -1, true, 0);
  host->Bind(nullptr);
  f->Bind(host.get());
  f->Prepare();
  EXPECT_EQ(host->Space()->GetValueByName("x1"), 30);
  EXPECT_EQ(host->Space()->GetValueByName("length"), 100);
}

TEST(Preparation, AFunctionWithoutBeforeOrAfterIsTheBeforeStep) {
  // The preparation function is a plain function_eval with no named steps; its o := 41 must still
  // run on Prepare.
  Ref<TFunction> f = LoadFunctionAs(R"(<function type="function_sum" name="f">
      <paramdefs><paramdef name="v" col="1" static="yes" value="1"/><paramdef name="o" col="0" static="yes"/>
      </paramdefs>
      <preparation_function type="function_eval" name="init" expression="o := 41">
        <paramdefs><paramdef name="o" col="0"/></paramdefs></preparation_function></function>)");
  ASSERT_TRUE(f);
  Ref<TComplexFunction> host = CreateWithParams<TComplexFunction>();
  host->Space()->AddDef("o", 0, 0, true, 0);
  host->Bind(nullptr);
  f->Bind(host.get());
  f->Prepare();
  // o binds to the host's definition, so the assignment is read back as the host's GetValue(0, 0).
  EXPECT_EQ(host->Space()->GetValue(0, 0), 41);
}

TEST(Trace, ComputeWritesOneLineWithEveryCell) {
  // trace="yes" makes Compute log one line: the name, then each cell as name=value in definition
  // order. Here s is the sum 3.14159 + 1234567, printed as 1.235E+06.
  Ref<TFunction> f = LoadFunctionAs(R"(<function type="function_sum" name="tracer" trace="yes">
      <paramdefs><paramdef name="s" col="0" static="yes"/><paramdef name="a" col="1" static="yes" value="3.14159"/>
      <paramdef name="b" col="1" static="yes" value="1234567"/></paramdefs></function>)");
  f->Bind(nullptr);
  LogCapture log;
  f->Compute();
  ASSERT_EQ(log.messages.size(), 1u);
  EXPECT_EQ(log.messages[0], "tracer.Compute: s=1.235E+06; a=3.142; b=1.235E+06; ");
}

TEST(Trace, NumbersInGeneralFormatWithFourDigits) {
  // Four significant digits with trailing zeros dropped, and exponent form from 10^4 upward and
  // below 0.00001: 12346 gives 1.235E+04, 9999.6 rounds up to 1E+04, and 0.00001 stays fixed while
  // 0.000001 becomes 1E-06.
  const struct {
    double v;
    const char* text;
  } cases[] = {{0, "0"},
               {1, "1"},
               {-2.5, "-2.5"},
               {3.14159, "3.142"},
               {1234, "1234"},
               {12346, "1.235E+04"},
               {0.0001, "0.0001"},
               {0.00001, "0.00001"},
               {0.000001, "1E-06"},
               {1e100, "1E+100"},
               {9999.6, "1E+04"},
               {kNaN, "NAN"},
               {-std::numeric_limits<double>::infinity(), "-INF"}};
  for (const auto& c : cases) EXPECT_EQ(FormatTraceNumber(c.v), c.text) << c.v;
}

TEST(Eval, AssignsOutputsAndLogsWhatDoesNotParse) {
  Ref<TEvalFunction> f = LoadFunctionAs<TEvalFunction>(R"(<function type="function_eval" name="e"
      expression="y := x * 2 + 1"><paramdefs><paramdef name="y" col="0" static="yes"/>
      <paramdef name="x" col="1" static="yes" value="3"/></paramdefs></function>)");
  ASSERT_TRUE(f);
  f->Bind(nullptr);
  f->Compute();
  EXPECT_EQ(f->GetOutput(0), 7);
  // Input 0 is x, so the next Compute gives 10 * 2 + 1 = 21.
  f->SetInput(0, 10);
  f->Compute();
  EXPECT_EQ(f->GetOutput(0), 21);

  f->SetExpression("y := (x");
  LogCapture log;
  // Bind parses the new expression again; the failure logs one line and disables the function.
  f->Bind(nullptr);
  EXPECT_FALSE(f->Enabled());
  ASSERT_EQ(log.messages.size(), 1u);
  EXPECT_EQ(log.messages[0].rfind("TEvalFunction.InitParser: Name = e; Expression = y := (x; Err = ", 0), 0u)
      << log.messages[0];
  f->Compute();  // disabled: nothing
  // Bind reset y to 0, and the disabled Compute leaves it there.
  EXPECT_EQ(f->GetOutput(0), 0);
}

// An image of 4 x 3 pixels, all transparent but one.
class TOnePixelImage : public virtual TAbstractObject, public virtual IPixelSource {
 public:
  int PixelWidth() override { return 4; }
  int PixelHeight() override { return 3; }
  // Only pixel (2, 1) has a non-zero alpha byte, so it is the one pixel a threshold above 0 can
  // find.
  uint32_t PixelAt(int x, int y) override { return x == 2 && y == 1 ? 0xC8102030u : 0x00FFFFFFu; }
};

// All seven outputs start at -1 in column 0, so any output left untouched is visible; inputs
// supplies the column-1 definitions.
std::string MonteCarloXml(const std::string& inputs) {
  std::string defs;
  for (const char* out : {"found", "x", "y", "r", "g", "b", "a"})
    defs += std::string(R"(<paramdef name=")") + out + R"(" col="0" static="yes" value="-1"/>)";
  return R"(<function type="function_montecarlo" name="mc"><paramdefs>)" + defs + inputs +
         "</paramdefs></function>";
}

TEST(MonteCarlo, FindsAPixelAboveTheThresholdThroughAHandle) {
  Ref<TAbstractObject> image = MakeRef<TOnePixelImage>();
  // The image goes into the cell-object table, and its float handle is later written into the img
  // input cell.
  const float handle = PutCellObject(image);
  Ref<TFunction> f = LoadFunctionAs(MonteCarloXml(R"(<paramdef name="img" col="1" static="yes"/>
      <paramdef name="threshold" col="1" static="yes" value="200"/>
      <paramdef name="tries" col="1" static="yes" value="500"/>)"));
  f->Bind(nullptr);
  f->SetInput(0, handle);
  f->Compute();
  // The pixel at (2, 1) has components 0x10, 0x20 and 0x30 and alpha 0xC8 = 200, which meets
  // threshold 200. With 500 tries over 12 pixels, the chance of missing it is about (11/12)^500.
  const float expected[] = {1, 2, 1, 0x10, 0x20, 0x30, 0xC8};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(f->GetOutput(i), expected[i]) << i;

  // Above the pixel's alpha nothing is found: C0[0] = 0, the rest stays.
  f->SetInput(1, 201);
  f->SetOutput(1, -1);
  f->Compute();
  EXPECT_EQ(f->GetOutput(0), 0);
  EXPECT_EQ(f->GetOutput(1), -1);

  // A released (stale) handle, a made-up one and a fraction sample nothing.
  ReleaseCellObject(handle);
  for (float bad : {handle, 12345.0f, 0.5f, 0.0f}) {
    f->SetOutput(0, -5);
    f->SetInput(0, bad);
    f->Compute();
    EXPECT_EQ(f->GetOutput(0), -5) << bad;
  }
}

TEST(CellObjects, HandlesAreExactFloatsAndReleasingDropsTheReference) {
  const int before = CellObjectCount();
  Ref<TAbstractObject> image = MakeRef<TOnePixelImage>();
  // Each PutCellObject takes a new reference and gives a new handle, even for the same object, so
  // the count goes from 1 to 3.
  const float a = PutCellObject(image);
  const float b = PutCellObject(image);
  EXPECT_NE(a, b);
  EXPECT_EQ(CellObject(a).get(), image.get());
  EXPECT_EQ(image->RefCount(), 3);
  ReleaseCellObject(a);
  ReleaseCellObject(a);  // twice: nothing more
  EXPECT_FALSE(CellObject(a));
  EXPECT_EQ(image->RefCount(), 2);
  // Negative, NaN, infinite, too-large and fractional handles all find no object.
  for (float junk : {-1.0f, static_cast<float>(kNaN), std::numeric_limits<float>::infinity(), 3e9f, b + 0.5f})
    EXPECT_FALSE(CellObject(junk)) << junk;
  ReleaseCellObject(b);
  // Releasing both handles returns the table to its size before the test.
  EXPECT_EQ(CellObjectCount(), before);
  EXPECT_EQ(PutCellObject(nullptr), 0.0f);
}

TEST(Functions, NonFunctionsAndUnknownTypesAreLeftOutOfCollections) {
  Ref<TComplexFunction> f = LoadFunctionAs<TComplexFunction>(R"(<function type="function_complex" name="c">
      <functions><function type="no_such_type" name="x"/><function type="function_sum" name="a"/>
      <function type="function_complex" name="a"/></functions></function>)");
  ASSERT_TRUE(f);
  // The unknown type is left out, leaving the sum and the complex function, and both named a are
  // kept.
  ASSERT_EQ(f->GetSubFunctions()->Count(), 2);  // duplicate names are kept
  // With two sub-functions named a, FindSubFunction returns the first one, the sum.
  EXPECT_EQ(f->FindSubFunction("a").get(), static_cast<IFunction*>(f->GetSubFunctions()->At(0)));
}

}  // namespace
}  // namespace kalio
