/*
 * Compiles formula text into a flat stack program and runs it on doubles. Variables are float
 * cells registered with DefineVariable before Parse, because the parser resolves each name to a
 * cell index once. Evaluate then reads and writes those cells through the stored pointers, so the
 * cells must stay valid while the program is in use. TExpressionParser tokenizes the whole text,
 * descends the grammar, and appends instructions straight into the owner's program, patching the
 * jump targets for if. Evaluate walks the program on a reused stack and answers the last value
 * left.
 */
#include "framework/expression.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>

#include "framework/cell_matrix.h"
#include "platform/os.h"

namespace kalio {

enum class TExpression::Op : uint8_t {
  Const,         // push value
  Load,          // push cell a
  // The pushed value is the float the cell holds after ToCell. So x := 0.1 yields 0.1 rounded to
  // float, not the double that was computed.
  Store,         // cell a := pop; push what the cell holds
  Increment,     // cell a += value; push the new (a >= 0) ...
  IncrementOld,  // ... or the old content
  Pop,
  Negate,
  Not,
  Factorial,
  Percent,
  Add,
  Subtract,
  Multiply,
  Divide,
  IntDivide,
  Modulo,
  Power,
  Equal,
  NotEqual,
  Less,
  LessEqual,
  Greater,
  GreaterEqual,
  And,
  Or,
  Xor,
  In,           // a values and the tested one below them
  Call,         // builtin a with value arguments
  JumpIfFalse,  // pop; jump to a when false
  Jump,
};

namespace {

using Op = TExpression::Op;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// NaN counts as false, as does 0; every other value, infinities included, is true.
bool Truth(double v) { return v != 0 && !std::isnan(v); }
double FromBool(bool b) { return b ? 1.0 : 0.0; }

double RandomNormal(double mean, double sd) {
  // Box-Muller on (0, 1] x [0, 1).
  const double u1 = 1.0 - os::RandomUnit();
  const double u2 = os::RandomUnit();
  return mean + sd * std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
}

// The argument is truncated first. 3.7! is 6, and -0.5! truncates to zero and gives 1. -1! is NaN,
// and anything past 170 is infinity because 171! exceeds the double range.
double Factorial(double x) {
  const double n = std::trunc(x);
  if (std::isnan(n) || n < 0) return kNaN;
  if (n > 170) return kInf;
  double f = 1;
  for (int i = 2; i <= static_cast<int>(n); ++i) f *= i;
  return f;
}

// A zero divisor is skipped: the dividend stays.
double Divide(double a, double b) { return b == 0 ? a : a / b; }
// Both operands are truncated: 7.9 div 2.5 is trunc(7 / 2) = 3. A divisor between -1 and 1
// truncates to 0 and leaves the dividend as it was, so 7.9 div 0.5 is 7.9.
double IntDivide(double a, double b) {
  const double d = std::trunc(b);
  return d == 0 ? a : std::trunc(std::trunc(a) / d);
}
// fmod keeps the dividend's sign, so -7 mod 2 is -1. A divisor that truncates to 0 returns the
// dividend untruncated.
double Modulo(double a, double b) {
  const double d = std::trunc(b);
  return d == 0 ? a : std::fmod(std::trunc(a), d);
}

// ParseCall checks the argument count against minArgs and maxArgs at compile time. Because of
// that, fn may read args[0] up to args[minArgs - 1] without checks.
struct Builtin {
  const char* name;
  int minArgs;
  int maxArgs;  // -1: any number from minArgs
  double (*fn)(const double* args, int count);
};

// n is at least 1 because minArgs of max and min is 1. A comparison with NaN is false, so a
// leading NaN stays and a later one is skipped: max(NaN, 2) is NaN, max(2, NaN) is 2.
double MaxOf(const double* a, int n) {
  double m = a[0];
  for (int i = 1; i < n; ++i) m = a[i] > m ? a[i] : m;
  return m;
}
double MinOf(const double* a, int n) {
  double m = a[0];
  for (int i = 1; i < n; ++i) m = a[i] < m ? a[i] : m;
  return m;
}

const Builtin kBuiltins[] = {
    {"random", 0, 0, [](const double*, int) { return os::RandomUnit(); }},
    {"random_int", 1, 1, [](const double* a, int) { return RandomWholeBelow(a[0]); }},
    {"randg", 2, 2, [](const double* a, int) { return RandomNormal(a[0], a[1]); }},
    {"exp", 1, 1, [](const double* a, int) { return std::exp(a[0]); }},
    {"sqr", 1, 1, [](const double* a, int) { return a[0] * a[0]; }},
    {"sqrt", 1, 1, [](const double* a, int) { return std::sqrt(a[0]); }},
    {"abs", 1, 1, [](const double* a, int) { return std::fabs(a[0]); }},
    {"round", 1, 1, [](const double* a, int) { return std::nearbyint(a[0]); }},
    {"trunc", 1, 1, [](const double* a, int) { return std::trunc(a[0]); }},
    {"ln", 1, 1, [](const double* a, int) { return std::log(a[0]); }},
    {"log10", 1, 1, [](const double* a, int) { return std::log10(a[0]); }},
    {"logN", 2, 2, [](const double* a, int) { return std::log(a[1]) / std::log(a[0]); }},
    {"power", 2, 2, [](const double* a, int) { return std::pow(a[0], a[1]); }},
    {"pow", 2, 2, [](const double* a, int) { return std::pow(a[0], a[1]); }},
    {"intpower", 2, 2, [](const double* a, int) { return std::pow(a[0], std::trunc(a[1])); }},
    {"max", 1, -1, MaxOf},
    {"min", 1, -1, MinOf},
    {"sin", 1, 1, [](const double* a, int) { return std::sin(a[0]); }},
    {"cos", 1, 1, [](const double* a, int) { return std::cos(a[0]); }},
    {"tan", 1, 1, [](const double* a, int) { return std::tan(a[0]); }},
    {"arcsin", 1, 1, [](const double* a, int) { return std::asin(a[0]); }},
    {"arccos", 1, 1, [](const double* a, int) { return std::acos(a[0]); }},
    {"arctan", 1, 1, [](const double* a, int) { return std::atan(a[0]); }},
    {"arctan2", 2, 2, [](const double* a, int) { return std::atan2(a[0], a[1]); }},
    {"sinh", 1, 1, [](const double* a, int) { return std::sinh(a[0]); }},
    {"cosh", 1, 1, [](const double* a, int) { return std::cosh(a[0]); }},
    {"tanh", 1, 1, [](const double* a, int) { return std::tanh(a[0]); }},
    {"arcsinh", 1, 1, [](const double* a, int) { return std::asinh(a[0]); }},
    {"arccosh", 1, 1, [](const double* a, int) { return std::acosh(a[0]); }},
    {"arctanh", 1, 1, [](const double* a, int) { return std::atanh(a[0]); }},
    {"degtorad", 1, 1, [](const double* a, int) { return a[0] * (std::numbers::pi / 180.0); }},
    {"radtodeg", 1, 1, [](const double* a, int) { return a[0] * (180.0 / std::numbers::pi); }},
    {"pos", 1, 1, [](const double* a, int) { return a[0] > 0 ? a[0] : 0.0; }},
};

// Names are compared in lower case.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

int FindBuiltin(const std::string& lower) {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v;
    // Table names are lowered once because tokens arrive lower-cased; without this "logN" could
    // never match. Index i is the kBuiltins row that the Call instruction later runs.
    for (const Builtin& b : kBuiltins) v.push_back(Lower(b.name));
    return v;
  }();
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == lower) return static_cast<int>(i);
  return -1;
}

enum class Tok { End, Number, Name, Symbol };

struct Token {
  Tok kind = Tok::End;
  std::string text;  // a name in lower case; a symbol as written
  double number = 0;
  size_t at = 0;
};

bool IsNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// The limit is truncated. A limit below 1, or NaN, answers 0 without drawing, and limits past the
// int range are capped at INT_MAX.
double RandomWholeBelow(double limit) {
  const double m = std::trunc(limit);
  if (!(m >= 1)) return 0;
  return os::RandomInt(m >= 2147483647.0 ? 2147483647 : static_cast<int>(m));
}

// Recursive descent over the token list, emitting the program as it goes.
// The first failure is kept and from then on every token reads as the end,
// so each rule finishes at once and the descent unwinds by itself.
class TExpressionParser {
 public:
  TExpressionParser(TExpression& owner, std::string_view text) : e_(owner), text_(text) {}

  bool Failed() const { return failed_; }
  const std::string& Error() const { return error_; }

  void Run() {
    Tokenize();
    if (failed_) return;
    bool any = false;
    for (;;) {
      // Empty statements are skipped, so ";;x;" parses as x alone.
      if (IsSymbol(";")) {
        ++pos_;
        continue;
      }
      if (Peek().kind == Tok::End) break;
      // Each statement after the first pops the value of the one before, so the program leaves
      // exactly one value. For example, "a := 1; a + 1" evaluates to 2 and leaves a set to 1.
      if (any) Emit(Op::Pop);
      ParseAssignment();
      any = true;
      if (Peek().kind == Tok::End) break;
      // After a statement, anything but ";" or the end fails, as in "1 2".
      if (!IsSymbol(";")) Fail("unexpected " + Describe(Peek()));
    }
    if (!any) Fail("empty expression");
  }

 private:
  // ---- Tokens ----

  void Tokenize() {
    size_t i = 0;
    while (i < text_.size()) {
      const char c = text_[i];
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        ++i;
        continue;
      }
      Token t;
      t.at = i;
      // A number may start with "." when a digit follows: ".5" is a number, while a lone "." fails
      // as an unexpected character.
      if (IsDigit(c) || (c == '.' && i + 1 < text_.size() && IsDigit(text_[i + 1]))) {
        size_t j = i;
        while (j < text_.size() && IsDigit(text_[j])) ++j;
        if (j < text_.size() && text_[j] == '.') {
          ++j;
          while (j < text_.size() && IsDigit(text_[j])) ++j;
        }
        // The exponent is taken only when digits follow it, so "2e" reads as the number 2 followed
        // by the name "e".
        if (j < text_.size() && (text_[j] == 'e' || text_[j] == 'E')) {
          size_t k = j + 1;
          if (k < text_.size() && (text_[k] == '+' || text_[k] == '-')) ++k;
          if (k < text_.size() && IsDigit(text_[k])) {
            while (k < text_.size() && IsDigit(text_[k])) ++k;
            j = k;
          }
        }
        double v = 0;
        const auto [ptr, ec] = std::from_chars(text_.data() + i, text_.data() + j, v);
        // from_chars refuses a value beyond the double range, such as "1e999", and the whole text
        // then fails.
        if (ec != std::errc() || ptr != text_.data() + j) {
          Fail("number '" + std::string(text_.substr(i, j - i)) + "' out of range");
          return;
        }
        t.kind = Tok::Number;
        t.number = v;
        i = j;
      } else if (IsNameStart(c)) {
        size_t j = i;
        while (j < text_.size() && (IsNameStart(text_[j]) || IsDigit(text_[j]))) ++j;
        t.kind = Tok::Name;
        t.text = Lower(text_.substr(i, j - i));
        i = j;
      } else {
        // Two-character symbols are listed first so that "<=" is not read as "<" followed by "=".
        static constexpr std::string_view kSymbols[] = {":=", "<>", "<=", ">=", "++", "--", "(",
                                                        ")",  ",",  ";",  "+",  "-",  "*",  "/",
                                                        "^",  "=",  "<",  ">",  "!",  "%"};
        const std::string_view* found = nullptr;
        for (const std::string_view& symbol : kSymbols)
          if (text_.substr(i, symbol.size()) == symbol) {
            found = &symbol;
            break;
          }
        if (!found) {
          Fail("unexpected character at " + std::to_string(i + 1));
          return;
        }
        t.kind = Tok::Symbol;
        t.text = *found;
        i += t.text.size();
      }
      tokens_.push_back(std::move(t));
    }
    // The end token carries the text length, so an error at the end can still report a position.
    Token end;
    end.at = text_.size();
    tokens_.push_back(end);
  }

  const Token& Peek(size_t ahead = 0) const {
    // Once the parse has failed, every look-ahead sees end_, which ends each loop of the grammar.
    if (failed_) return end_;
    const size_t i = pos_ + ahead;
    // A look-ahead past the tokens answers the final end token.
    return i < tokens_.size() ? tokens_[i] : tokens_.back();
  }
  bool IsSymbol(const char* s, size_t ahead = 0) const {
    const Token& t = Peek(ahead);
    return t.kind == Tok::Symbol && t.text == s;
  }
  // w in lower case.
  bool IsWord(const char* w, size_t ahead = 0) const {
    const Token& t = Peek(ahead);
    return t.kind == Tok::Name && t.text == w;
  }
  void Expect(const char* s) {
    if (!IsSymbol(s)) Fail(std::string("expected '") + s + "' but found " + Describe(Peek()));
    // Advances even on failure, which does no harm because Peek then answers only end_.
    ++pos_;
  }
  void ExpectWord(const char* w) {
    if (!IsWord(w)) Fail(std::string("expected '") + w + "' but found " + Describe(Peek()));
    ++pos_;
  }
  std::string Describe(const Token& t) const {
    switch (t.kind) {
      case Tok::End:
        return "the end";
      case Tok::Number:
        return "a number at " + std::to_string(t.at + 1);
      default:
        // Quotes the source text over the token's length, so a name is shown as written rather
        // than lower-cased.
        return "'" + std::string(text_.substr(t.at, t.text.size())) + "' at " + std::to_string(t.at + 1);
    }
  }
  void Fail(const std::string& message) {
    // Only the first message is kept; later ones come from the unwinding and would point at the
    // wrong place.
    if (failed_) return;
    failed_ = true;
    error_ = message;
  }

  // ---- Emission ----

  int Emit(Op op, int a = 0, double value = 0) {
    // Answers the new instruction's index, which ParseIf keeps so it can patch the jump target
    // later.
    e_.program_.push_back(TExpression::Instruction{op, a, value});
    return static_cast<int>(e_.program_.size()) - 1;
  }
  int Here() const { return static_cast<int>(e_.program_.size()); }
  // Points the jump at the next instruction still to be emitted.
  void PatchTarget(int at) { e_.program_[size_t(at)].a = Here(); }

  int VariableIndex(const std::string& lower) const {
    auto it = e_.names_.find(lower);
    return it == e_.names_.end() ? -1 : it->second;
  }
  static bool IsKeyword(const std::string& lower) {
    static const char* const kWords[] = {"div", "mod", "and", "or", "xor", "not", "in", "if", "then", "else"};
    for (const char* w : kWords)
      if (lower == w) return true;
    return false;
  }

  // Nesting is bounded: every recursive step passes through one of these.
  class Nest {
   public:
    explicit Nest(TExpressionParser& p) : p_(p) {
      // Failing does not stop the recursion directly; it turns every later token into the end, so
      // no deeper rule starts. The destructor restores depth_ whatever the outcome.
      if (++p_.depth_ > TExpression::kMaxNesting) p_.Fail("expression nested too deeply");
    }
    ~Nest() { --p_.depth_; }
    Nest(const Nest&) = delete;
    Nest& operator=(const Nest&) = delete;

   private:
    TExpressionParser& p_;
  };

  // ---- Grammar ----

  void ParseAssignment() {
    Nest nest(*this);
    // Assignment is right-associative: "a := b := 3" stores 3 into b, then stores b's float value
    // into a.
    if (Peek().kind == Tok::Name && IsSymbol(":=", 1)) {
      const int var = VariableIndex(Peek().text);
      // A name that is not a defined variable cannot be assigned, even the name of a builtin.
      if (var < 0) {
        Fail("cannot assign to " + Describe(Peek()));
        return;
      }
      pos_ += 2;
      ParseAssignment();
      Emit(Op::Store, var);
      return;
    }
    ParseOr();
  }

  void ParseOr() {
    ParseAnd();
    // "or" and "xor" share one level and group left to right: "a or b xor c" is (a or b) xor c.
    for (;;) {
      if (IsWord("or")) {
        ++pos_;
        ParseAnd();
        Emit(Op::Or);
      } else if (IsWord("xor")) {
        ++pos_;
        ParseAnd();
        Emit(Op::Xor);
      } else {
        return;
      }
    }
  }

  void ParseAnd() {
    ParseNot();
    // Both sides are always evaluated, with no short circuit. So an assignment on the right runs
    // even when the left side is false.
    while (IsWord("and")) {
      ++pos_;
      ParseNot();
      Emit(Op::And);
    }
  }

  void ParseNot() {
    if (IsWord("not")) {
      Nest nest(*this);
      ++pos_;
      ParseNot();
      Emit(Op::Not);
      return;
    }
    ParseComparison();
  }

  void ParseComparison() {
    ParseAdditive();
    // Comparisons chain left to right on their 0/1 results: "3 > 2 > 1" becomes 1 > 1, which is 0.
    for (;;) {
      static const std::pair<const char*, Op> kOps[] = {{"=", Op::Equal},   {"<>", Op::NotEqual},
                                                        {"<", Op::Less},    {"<=", Op::LessEqual},
                                                        {">", Op::Greater}, {">=", Op::GreaterEqual}};
      bool matched = false;
      for (const auto& [symbol, op] : kOps)
        if (IsSymbol(symbol)) {
          ++pos_;
          ParseAdditive();
          Emit(op);
          matched = true;
          break;
        }
      if (matched) continue;
      // For "x in (1, 2, 3)", x is already on the stack, the list pushes three values, and In
      // carries the count 3. With "x in ()" the count is 0 and the result is always 0.
      if (IsWord("in")) {
        ++pos_;
        Expect("(");
        Emit(Op::In, ParseListRest());
        continue;
      }
      return;
    }
  }

  void ParseAdditive() {
    ParseMultiplicative();
    for (;;) {
      if (IsSymbol("+") || IsSymbol("++")) {
        // "a ++ b" after a value is a sum with a signed operand.
        ++pos_;
        ParseMultiplicative();
        Emit(Op::Add);
      } else if (IsSymbol("-")) {
        ++pos_;
        ParseMultiplicative();
        Emit(Op::Subtract);
      } else if (IsSymbol("--")) {
        // "a -- b": a minus a negated operand.
        ++pos_;
        ParseMultiplicative();
        Emit(Op::Negate);
        Emit(Op::Subtract);
      } else {
        return;
      }
    }
  }

  void ParseMultiplicative() {
    // Operands are signed terms, so "2 * -3" parses. "div" and "mod" arrive as name tokens, which
    // is why they are tested with IsWord.
    ParseSigned();
    for (;;) {
      Op op;
      if (IsSymbol("*")) {
        op = Op::Multiply;
      } else if (IsSymbol("/")) {
        op = Op::Divide;
      } else if (IsWord("div")) {
        op = Op::IntDivide;
      } else if (IsWord("mod")) {
        op = Op::Modulo;
      } else {
        return;
      }
      ++pos_;
      ParseSigned();
      Emit(op);
    }
  }

  // A sign binds looser than "^": "-2^2" is -(2^2) = -4, because the sign's operand is parsed down
  // through ParsePower.
  void ParseSigned() {
    if (IsSymbol("-") || IsSymbol("+")) {
      Nest nest(*this);
      const bool negate = IsSymbol("-");
      ++pos_;
      ParseSigned();
      if (negate) Emit(Op::Negate);
      return;
    }
    if (IsSymbol("++") || IsSymbol("--")) {
      Nest nest(*this);
      const bool up = IsSymbol("++");
      const Token& next = Peek(1);
      // The name counts as a variable only when no "(" follows it, matching ParsePrimary, where a
      // variable shadows a builtin except before "(".
      const int var = next.kind == Tok::Name && !IsSymbol("(", 2) ? VariableIndex(next.text) : -1;
      if (var >= 0) {
        pos_ += 2;
        Emit(Op::Increment, var, up ? 1.0 : -1.0);
        // Postfix operators after a prefix increment get no variable, so a following "++" is left
        // for ParseAdditive to read as a plus. For example, "++x ++ 1" is the new x plus 1.
        ParsePostfixOperators(-1);
        ParsePowerTail();
        return;
      }
      // Two signs.
      ++pos_;
      ParseSigned();
      // A "+" pair changes nothing, while a "-" pair negates twice: "--5" is 5.
      if (!up) {
        Emit(Op::Negate);
        Emit(Op::Negate);
      }
      return;
    }
    ParsePower();
  }

  void ParsePower() {
    ParsePostfix();
    ParsePowerTail();
  }

  void ParsePowerTail() {
    // Right-associative with a signed exponent: "2^3^2" is 2^9 = 512, and "2^-1" is 0.5.
    if (!IsSymbol("^")) return;
    Nest nest(*this);
    ++pos_;
    ParseSigned();
    Emit(Op::Power);
  }

  // A primary with its postfix operators; answers the variable when the
  // primary was a plain variable.
  int ParsePostfix() {
    const int var = ParsePrimary();
    ParsePostfixOperators(var);
    return var;
  }

  void ParsePostfixOperators(int var) {
    for (;;) {
      if (IsSymbol("!")) {
        ++pos_;
        Emit(Op::Factorial);
      } else if (IsSymbol("%")) {
        ++pos_;
        Emit(Op::Percent);
      } else if ((IsSymbol("++") || IsSymbol("--")) && var >= 0) {
        // v++ and v--: the load just emitted becomes the increment.
        const bool up = IsSymbol("++");
        ++pos_;
        // The Load that ParsePrimary just emitted is the last instruction, so it is replaced in
        // place. For example, "x++" pushes the old x and stores x + 1.
        e_.program_.back() = TExpression::Instruction{Op::IncrementOld, var, up ? 1.0 : -1.0};
        var = -1;
      } else {
        return;
      }
      // After any postfix operator the value is no longer a plain variable, so "x!++" never
      // increments x.
      var = -1;
    }
  }

  int ParsePrimary() {
    const Token t = Peek();
    if (t.kind == Tok::Number) {
      ++pos_;
      Emit(Op::Const, 0, t.number);
      return -1;
    }
    if (IsSymbol("(")) {
      ++pos_;
      ParseAssignment();
      Expect(")");
      return -1;
    }
    // Keywords cannot be variables or calls here. Only "if" starts a primary; a misplaced keyword
    // such as "then" fails.
    if (t.kind != Tok::Name || IsKeyword(t.text)) {
      if (t.text == "if") {
        ParseIf();
      } else {
        Fail("unexpected " + Describe(t));
      }
      return -1;
    }
    const int var = VariableIndex(t.text);
    // A defined variable shadows a builtin, or pi, of the same name unless "(" follows it.
    if (var >= 0 && !IsSymbol("(", 1)) {
      ++pos_;
      Emit(Op::Load, var);
      return var;
    }
    const int fn = FindBuiltin(t.text);
    if (fn >= 0) {
      ++pos_;
      ParseCall(fn, t);
      return -1;
    }
    if (t.text == "pi") {
      ++pos_;
      Emit(Op::Const, 0, std::numbers::pi);
      return -1;
    }
    Fail("unknown name " + Describe(t));
    return -1;
  }

  void ParseCall(int fn, const Token& name) {
    const Builtin& b = kBuiltins[fn];
    int count = 0;
    // A builtin written without parentheses is called with no arguments: "random" works, while
    // "sqrt" alone fails the count check.
    if (IsSymbol("(")) {
      ++pos_;
      count = ParseListRest();
    }
    if (count < b.minArgs || (b.maxArgs >= 0 && count > b.maxArgs))
      Fail(std::string(b.name) + " takes " +
           (b.maxArgs < 0 ? "at least " + std::to_string(b.minArgs)
                          : std::to_string(b.minArgs) +
                                (b.maxArgs != b.minArgs ? " to " + std::to_string(b.maxArgs) : "")) +
           " arguments, not " + std::to_string(count) + " (" + Describe(name) + ")");
    // The argument count goes in the value field, and Evaluate takes that many values from the top
    // of the stack, first argument lowest. The call is emitted even after a failure because Parse
    // then discards the program.
    Emit(Op::Call, fn, count);
  }

  // After "(": expressions separated by "," up to the ")"; answers how
  // many.
  int ParseListRest() {
    int count = 0;
    if (!IsSymbol(")")) {
      for (;;) {
        ParseAssignment();
        ++count;
        if (!IsSymbol(",")) break;
        ++pos_;
      }
    }
    Expect(")");
    return count;
  }

  // if(c, a, b) or if c then a else b: c; jump-if-false L1; a; jump L2;
  // L1: b; L2:
  void ParseIf() {
    Nest nest(*this);
    ++pos_;
    // "if(x > 0, 1, 2)" takes the call form. "if (x) then a else b" has no comma inside its first
    // parentheses, so it takes the keyword form with "(x)" as the condition.
    const bool call = IsSymbol("(") && HasTopLevelComma();
    if (call) {
      ++pos_;
      ParseAssignment();
      Expect(",");
    } else {
      ParseAssignment();
      ExpectWord("then");
    }
    // The targets are unknown here: each jump is emitted with target 0 and patched once the branch
    // after it has been parsed.
    const int toElse = Emit(Op::JumpIfFalse);
    ParseAssignment();
    const int toEnd = Emit(Op::Jump);
    PatchTarget(toElse);
    if (call) {
      Expect(",");
    } else {
      ExpectWord("else");
    }
    ParseAssignment();
    if (call) Expect(")");
    PatchTarget(toEnd);
  }

  // Whether the parentheses opening at the current token hold a "," of
  // their own (the call form of "if").
  bool HasTopLevelComma() const {
    int depth = 0;
    for (size_t i = pos_; i < tokens_.size(); ++i) {
      const Token& t = tokens_[i];
      if (t.kind != Tok::Symbol) continue;
      if (t.text == "(") {
        ++depth;
      } else if (t.text == ")") {
        // Closing the opening parenthesis before any top-level comma means the keyword form.
        // Commas of nested calls, as in "if(max(a, b)) then 1 else 2", sit at depth 2 and do not
        // count.
        if (--depth == 0) return false;
      } else if (t.text == "," && depth == 1) {
        return true;
      }
    }
    return false;
  }

  TExpression& e_;
  std::string_view text_;
  std::vector<Token> tokens_;
  // What Peek answers once the parse has failed.
  const Token end_{};
  size_t pos_ = 0;
  // The current nesting, counted by Nest against TExpression::kMaxNesting.
  int depth_ = 0;
  bool failed_ = false;
  std::string error_;
};

void TExpression::Clear() {
  // Also drops the variables, so they must be defined again before the next Parse.
  names_.clear();
  cells_.clear();
  program_.clear();
  parsed_ = false;
}

void TExpression::DefineVariable(const std::string& name, float* cell) {
  if (name.empty() || !cell) return;
  const std::string lower = Lower(name);
  // A name already defined, in any letter case, keeps its first cell; empty names and null cells
  // are ignored.
  if (names_.count(lower)) return;
  // Load, Store and the increments carry this index, so the order of cells_ must not change while
  // a parsed program uses it.
  names_.emplace(lower, static_cast<int>(cells_.size()));
  cells_.push_back(cell);
}

bool TExpression::Parse(std::string_view text, std::string* error) {
  // The old program and parsed_ are reset first, so after a failed Parse, Evaluate answers NaN.
  program_.clear();
  parsed_ = false;
  if (text.size() > kMaxLength) {
    if (error) *error = "expression longer than " + std::to_string(kMaxLength) + " characters";
    return false;
  }
  TExpressionParser parser(*this, text);
  parser.Run();
  if (parser.Failed()) {
    // The program may hold instructions emitted before the failure.
    program_.clear();
    if (error) *error = parser.Error();
    return false;
  }
  parsed_ = true;
  return true;
}

double TExpression::Evaluate() {
  if (!parsed_) return kNaN;
  // The member stack is reused, and clear keeps its capacity between evaluations.
  std::vector<double>& s = stack_;
  s.clear();
  // The compiler keeps the stack balanced; these keep a slip from ever
  // reading outside it.
  auto pop = [&s]() {
    if (s.empty()) return kNaN;
    const double v = s.back();
    s.pop_back();
    return v;
  };
  auto top = [&s]() -> double& {
    // On an empty stack, top first pushes NaN, so an operand that is missing reads as NaN.
    if (s.empty()) s.push_back(kNaN);
    return s.back();
  };
  const size_t size = program_.size();
  for (size_t pc = 0; pc < size; ++pc) {
    const Instruction& in = program_[pc];
    switch (in.op) {
      case Op::Const:
        s.push_back(in.value);
        break;
      case Op::Load:
        s.push_back(*cells_[size_t(in.a)]);
        break;
      case Op::Store: {
        float* cell = cells_[size_t(in.a)];
        *cell = ToCell(pop());
        s.push_back(*cell);
        break;
      }
      case Op::Increment:
      case Op::IncrementOld: {
        float* cell = cells_[size_t(in.a)];
        const float old = *cell;
        *cell = ToCell(static_cast<double>(old) + in.value);
        // With x at 2, "x++" pushes 2 and "++x" pushes 3; both leave 3 in the cell.
        s.push_back(in.op == Op::Increment ? *cell : old);
        break;
      }
      case Op::Pop:
        pop();
        break;
      case Op::Negate:
        top() = -top();
        break;
      case Op::Not:
        top() = FromBool(!Truth(top()));
        break;
      case Op::Factorial:
        top() = Factorial(top());
        break;
      case Op::Percent:
        top() = top() / 100.0;
        break;
      case Op::JumpIfFalse:
        // pc is set one before the target because the loop's ++pc follows.
        if (!Truth(pop())) pc = size_t(in.a) - 1;
        break;
      case Op::Jump:
        pc = size_t(in.a) - 1;
        break;
      case Op::In: {
        const size_t n = size_t(in.a);
        // If the stack holds fewer values than the list plus the tested one, evaluation stops with
        // NaN.
        if (s.size() < n + 1) return kNaN;
        bool found = false;
        // The tested value sits n places below the top. For x in (1, 2, 3) the stack ends x 1 2 3,
        // and each of the three is compared with x. NaN equals nothing, so "NaN in (NaN)" is 0.
        for (size_t i = 0; i < n; ++i) found = found || s[s.size() - 1 - i] == s[s.size() - 1 - n];
        s.resize(s.size() - n);
        // The list is dropped and the tested value below it is replaced by 1 or 0.
        top() = FromBool(found);
        break;
      }
      case Op::Call: {
        const size_t n = static_cast<size_t>(in.value);
        if (s.size() < n) return kNaN;
        const double* args = s.data() + (s.size() - n);
        // args points at the first argument: for max(4, 9) the stack ends 4 9, so args[0] is 4.
        const double r = kBuiltins[in.a].fn(args, static_cast<int>(n));
        s.resize(s.size() - n);
        s.push_back(r);
        break;
      }
      default: {
        // All remaining operators are binary: b is the right operand taken from the top, and a is
        // the left one below it, overwritten with the result.
        const double b = pop();
        double& a = top();
        switch (in.op) {
          case Op::Add:
            a = a + b;
            break;
          case Op::Subtract:
            a = a - b;
            break;
          case Op::Multiply:
            a = a * b;
            break;
          case Op::Divide:
            a = Divide(a, b);
            break;
          case Op::IntDivide:
            a = IntDivide(a, b);
            break;
          case Op::Modulo:
            a = Modulo(a, b);
            break;
          case Op::Power:
            a = std::pow(a, b);
            break;
          case Op::Equal:
            a = FromBool(a == b);
            break;
          case Op::NotEqual:
            a = FromBool(a != b);
            break;
          case Op::Less:
            a = FromBool(a < b);
            break;
          case Op::LessEqual:
            a = FromBool(a <= b);
            break;
          case Op::Greater:
            a = FromBool(a > b);
            break;
          case Op::GreaterEqual:
            a = FromBool(a >= b);
            break;
          case Op::And:
            a = FromBool(Truth(a) && Truth(b));
            break;
          case Op::Or:
            a = FromBool(Truth(a) || Truth(b));
            break;
          case Op::Xor:
            a = FromBool(Truth(a) != Truth(b));
            break;
          default:
            break;
        }
      }
    }
  }
  // The program's result is the last value on the stack, NaN if it is empty.
  return s.empty() ? kNaN : s.back();
}

}  // namespace kalio
