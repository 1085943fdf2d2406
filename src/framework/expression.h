// The arithmetic expressions of "function_eval": a small parser that turns
// the text into a program for a stack machine, and the machine. Variables
// are float cells; assignments (":=") write them.
//
// The evaluator is total. Any text either parses or is refused with a
// message; parsing recurses at most kMaxNesting levels deep; the program has
// no loops and runs without recursion, so any parsed text evaluates in time
// proportional to its length. Every operation is defined for every double,
// NaN and the infinities included.
//
// Grammar, loosest first (names ignore letter case):
//   statements   a; b; c        the value is the last statement's; empty
//                               statements are allowed, at least one is not
//   assignment   v := e         right to left; the value is what the cell holds
//   or, xor      logical: 1 or 0
//   and
//   not          not e
//   comparison   = <> < <= > >=  and  e in (a, b, ...)  (1 when e equals one)
//   additive     + -
//   multiplying  * / div mod
//   signs        - + (prefix);  ++v --v (increment or decrement a variable,
//                the value is the new one; before anything else they are two
//                signs)
//   power        a ^ b          right to left; -2^2 is -4
//   postfix      e!  (factorial of trunc(e): NaN below 0, infinity above 170)
//                e%  (e / 100)   v++ v-- (the value is the old one)
//   primary      numbers (1, 2.5, .5, 1e-3), variables, the constant pi,
//                (e), functions f(a, b), and  if(c, a, b)  or
//                if c then a else b  (only the branch chosen is evaluated)
//
// Truth: a value is true when it is neither 0 nor NaN; comparisons and
// logical operators give 1 or 0, and NaN compares unequal to everything.
// Division: a zero divisor is skipped, as "function_division" skips it:
// a / 0, a div 0 and a mod 0 leave a as it is. div and mod work on trunc of
// both sides (toward zero; mod takes the sign of the left side) in double,
// so huge values are exact and never overflow.
//
// Functions: random() [0, 1), random_int(n) [0, trunc(n)) (0 when n < 1),
// randg(mean, sd) a normal draw, exp, sqr, sqrt, abs, round (halves to
// even), trunc, ln, log10, logN(base, x), power(x, y), pow(x, y),
// intpower(x, n) (x to trunc(n)), max(a, ...), min(a, ...), sin, cos, tan,
// arcsin, arccos, arctan, arctan2(y, x), sinh, cosh, tanh, arcsinh, arccosh,
// arctanh, degtorad, radtodeg, pos(x) (x when it is above 0, else 0).
// Functions without arguments may be written without parentheses.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kalio {

// A whole number drawn uniformly from [0, trunc(limit)) (at most 2^31 - 1
// values); 0 when that range is empty or limit is NaN.
double RandomWholeBelow(double limit);

class TExpression {
 public:
  static constexpr int kMaxNesting = 64;
  // Longer texts are refused (a definition's expression is a line).
  static constexpr size_t kMaxLength = 1 << 16;

  // Forgets the variables and the program.
  void Clear();
  // A variable reading and writing the cell; the first cell given a name
  // keeps it. The cell must outlive the program (Clear before it goes).
  void DefineVariable(const std::string& name, float* cell);
  // Compiles the text; false with a message (and no program) when it does
  // not parse.
  bool Parse(std::string_view text, std::string* error);
  bool IsParsed() const { return parsed_; }
  // Runs the program; NaN without one.
  double Evaluate();

  enum class Op : uint8_t;
  struct Instruction {
    Op op;
    int a = 0;
    double value = 0;
  };

 private:
  friend class TExpressionParser;

  std::unordered_map<std::string, int> names_;
  std::vector<float*> cells_;
  std::vector<Instruction> program_;
  std::vector<double> stack_;
  bool parsed_ = false;
};

}  // namespace kalio
