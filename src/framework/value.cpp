/*
 * Text parsing and formatting for numbers, plus every conversion of Value. Integer text goes
 * through ParseIntImpl: blanks and sign first, then ParseMagnitude for decimal or hexadecimal
 * digits, then a range check or a 32-bit wrap. Float text goes through ParseFloatText, which
 * normalizes the separator and then calls from_chars, and FormatFloat builds fixed or E notation
 * from a 15-digit scientific rendering. The Try conversions switch on the variant index and reuse
 * these parsers; the To forms wrap them and throw ValueError with a message built by Quoted.
 */
#include "framework/value.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace kalio {

namespace {

// Every control byte and the space count as blanks; bytes from 0x80 up, such as UTF-8 sequences,
// do not.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Digits of an integer text after the sign; hexDigits answers how many
// hexadecimal digits were read (0 for decimal).
std::optional<uint64_t> ParseMagnitude(std::string_view s, int& hexDigits) {
  hexDigits = 0;
  int base = 10;
  if (!s.empty() && s.front() == '$') {
    base = 16;
    s.remove_prefix(1);
  } else if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  if (s.empty()) return std::nullopt;
  uint64_t out = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out, base);
  // The whole remainder must be digits of the base, because from_chars would otherwise stop early,
  // as on "12ab" in decimal.
  if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
  if (base == 16) {
    // Leading zeros do not count towards the width of the pattern.
    size_t first = s.find_first_not_of('0');
    // For example "$000000FF" counts 2 digits and "$0000" counts 1, so zero-padded 32-bit patterns
    // stay on the 32-bit path.
    hexDigits = first == std::string_view::npos ? 1 : static_cast<int>(s.size() - first);
  }
  return out;
}

std::optional<int64_t> ParseIntImpl(std::string_view text, bool only32) {
  std::string_view s = TrimBlanks(text);
  bool negative = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  int hexDigits = 0;
  std::optional<uint64_t> mag = ParseMagnitude(s, hexDigits);
  if (!mag) return std::nullopt;
  int64_t value;
  if (hexDigits > 0) {
    if (hexDigits <= 8) {
      // Up to 8 hex digits are sign-extended from 32 bits, so "$FFFFFFFF" becomes -1 even in the
      // 64-bit parser.
      value = static_cast<int32_t>(static_cast<uint32_t>(*mag));
    } else {
      if (only32) return std::nullopt;
      value = static_cast<int64_t>(*mag);
    }
    // A minus sign negates the bit pattern modulo 2^64, so "-$1" is -1; the 32-bit form then wraps
    // back into int32, so "-$80000000" stays -2147483648.
    if (negative) value = static_cast<int64_t>(0 - static_cast<uint64_t>(value));
    if (only32) value = static_cast<int32_t>(static_cast<uint32_t>(value));
    return value;
  }
  // A negative magnitude may be one larger than the positive limit, so "-2147483648" fits int32
  // while "2147483648" does not.
  const uint64_t limit = only32 ? (negative ? 2147483648ull : 2147483647ull)
                                : (negative ? 9223372036854775808ull : 9223372036854775807ull);
  if (*mag > limit) return std::nullopt;
  if (negative) return static_cast<int64_t>(0 - *mag);
  return static_cast<int64_t>(*mag);
}

std::optional<int64_t> RoundToInt64(double d) {
  if (!std::isfinite(d)) return std::nullopt;
  // nearbyint rounds in the current rounding mode, which is halves to even by default: 2.5 gives 2
  // and 3.5 gives 4.
  d = std::nearbyint(d);
  // 2^63 is exactly representable as a double but not as an int64, so the upper bound is
  // exclusive.
  if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) return std::nullopt;
  return static_cast<int64_t>(d);
}

std::string Quoted(const Value& v) {
  if (v.IsString()) {
    // Appended: GCC 12 warns falsely (-Wrestrict) about a literal put in
    // front of a string.
    std::string quoted(1, '\'');
    quoted += v.AsString();
    quoted += '\'';
    return quoted;
  }
  // Values other than strings are named by their kind only, never by their content.
  return std::string("a value of kind ") + Value::KindName(v.kind());
}

}  // namespace

std::optional<int64_t> ParseIntText(std::string_view text) { return ParseIntImpl(text, false); }

std::optional<int32_t> ParseInt32Text(std::string_view text) {
  std::optional<int64_t> v = ParseIntImpl(text, true);
  if (!v) return std::nullopt;
  // ParseIntImpl with only32 already keeps the value inside int32, so this cast loses nothing.
  return static_cast<int32_t>(*v);
}

std::optional<int32_t> WholeNumber(const Value& value) {
  // Empty and null read as "", which gives nothing; an object has no text and gives nothing too.
  std::optional<std::string> text = value.TryString();
  return text ? ParseInt32Text(*text) : std::nullopt;
}

std::optional<double> ParseFloatText(std::string_view text) {
  std::string t(TrimBlanks(text));
  // The "," is replaced before the sign check, so "1,5" reads as 1.5 and "1,000" as 1.0.
  for (char& c : t)
    if (c == ',') c = '.';
  if (t.empty()) return std::nullopt;
  const char* first = t.data();
  const char* last = t.data() + t.size();
  bool negative = false;
  if (*first == '+' || *first == '-') {
    negative = *first == '-';
    ++first;
  }
  // from_chars would take "inf", "nan" and a second sign; only digits or a
  // point may start the number.
  if (first == last || !((*first >= '0' && *first <= '9') || *first == '.')) return std::nullopt;
  double out = 0;
  auto [ptr, ec] = std::from_chars(first, last, out, std::chars_format::general);
  if (ec != std::errc() || ptr != last || !std::isfinite(out)) return std::nullopt;
  // The sign is applied after from_chars, so "-0" answers negative zero.
  return negative ? -out : out;
}

std::string FormatFloat(double value) {
  if (!std::isfinite(value)) return std::isnan(value) ? "NAN" : (value > 0 ? "INF" : "-INF");
  if (value == 0) return "0";
  char buf[64];
  // A precision of 14 after the point gives 15 significant digits, for example
  // "1.23450000000000e+03" for 1234.5.
  auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
  if (ec != std::errc()) return "0";
  // buf: [-]d.dddddddddddddde[+-]xx
  std::string_view sci(buf, static_cast<size_t>(ptr - buf));
  bool negative = sci.front() == '-';
  if (negative) sci.remove_prefix(1);
  size_t e = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e))
    if (c != '.') digits += c;
  // The exponent text after 'e' keeps its sign; once the trailing zeros are stripped next, 1234.5
  // leaves digits "12345" and exponent 3.
  int exponent = std::atoi(std::string(sci.substr(e + 1)).c_str());
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out = negative ? "-" : "";
  // E notation is used when the exponent leaves the range -4..14: 1e20 gives "1E20" and 1.5e-7
  // gives "1.5E-7".
  if (exponent < -4 || exponent > 14) {
    // Appended piece by piece (see Quoted).
    out += digits[0];
    if (digits.size() > 1) {
      out += '.';
      out.append(digits, 1);
    }
    out += 'E';
    out += std::to_string(exponent);
    return out;
  }
  // Small magnitudes get leading zeros: 0.00123 has exponent -3, so two zeros follow "0." and the
  // result is "0.00123".
  if (exponent < 0) {
    out += "0.";
    out.append(static_cast<size_t>(-exponent - 1), '0');
    out += digits;
    return out;
  }
  // intLen digits go before the point and are padded with zeros when fewer digits remain: 1234.5
  // gives "1234" + "." + "5", and 1.2e5 gives "120000".
  size_t intLen = static_cast<size_t>(exponent) + 1;
  if (digits.size() <= intLen) {
    out += digits + std::string(intLen - digits.size(), '0');
  } else {
    out += digits.substr(0, intLen) + "." + digits.substr(intLen);
  }
  return out;
}

const char* Value::KindName(Kind kind) {
  switch (kind) {
    case Kind::Empty:
      return "empty";
    case Kind::Null:
      return "null";
    case Kind::Bool:
      return "boolean";
    case Kind::Int:
      return "integer";
    case Kind::Double:
      return "float";
    case Kind::String:
      return "string";
    case Kind::Object:
      return "object";
  }
  return "unknown";
}

std::optional<std::string> Value::TryString() const {
  switch (kind()) {
    case Kind::Empty:
    case Kind::Null:
      return std::string();
    case Kind::Bool:
      return std::get<bool>(v_) ? std::string("yes") : std::string("no");
    case Kind::Int:
      return std::to_string(std::get<int64_t>(v_));
    case Kind::Double:
      return FormatFloat(std::get<double>(v_));
    case Kind::String:
      return std::get<std::string>(v_);
    case Kind::Object:
      return std::nullopt;
  }
  return std::nullopt;
}

std::optional<int64_t> Value::TryInt() const {
  switch (kind()) {
    case Kind::Bool:
      // True is -1, matching the "-1" spelling that ReadBool accepts.
      return std::get<bool>(v_) ? -1 : 0;
    case Kind::Int:
      return std::get<int64_t>(v_);
    case Kind::Double:
      return RoundToInt64(std::get<double>(v_));
    case Kind::String: {
      const std::string& s = std::get<std::string>(v_);
      // Integer text is tried first, so large integers keep their full precision; only then is a
      // float text such as "2.5" rounded, here to 2.
      if (std::optional<int64_t> i = ParseIntText(s)) return i;
      if (std::optional<double> d = ParseFloatText(s)) return RoundToInt64(*d);
      return std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

std::optional<double> Value::TryDouble() const {
  switch (kind()) {
    case Kind::Bool:
      return std::get<bool>(v_) ? -1.0 : 0.0;
    case Kind::Int:
      return static_cast<double>(std::get<int64_t>(v_));
    case Kind::Double:
      return std::get<double>(v_);
    case Kind::String:
      return ParseFloatText(std::get<std::string>(v_));
    default:
      return std::nullopt;
  }
}

std::optional<bool> Value::TryBool() const {
  switch (kind()) {
    case Kind::Bool:
      return std::get<bool>(v_);
    case Kind::Int:
      return std::get<int64_t>(v_) != 0;
    case Kind::Double:
      return std::get<double>(v_) != 0.0;
    case Kind::String: {
      const std::string& s = std::get<std::string>(v_);
      // The exact file spellings are checked before the case-free words and the numeric fallbacks,
      // so "00" or "0.0" still end as false through parsing.
      if (s == "yes" || s == "-1") return true;
      if (s == "no" || s == "0") return false;
      if (EqualsNoCase(s, "true")) return true;
      if (EqualsNoCase(s, "false")) return false;
      if (std::optional<int64_t> i = ParseIntText(s)) return *i != 0;
      if (std::optional<double> d = ParseFloatText(s)) return *d != 0.0;
      return std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

Ref<TAbstractObject> Value::AsObject() const {
  if (kind() == Kind::Object) return std::get<Ref<TAbstractObject>>(v_);
  return nullptr;
}

std::string Value::ToString() const {
  if (std::optional<std::string> s = TryString()) return *s;
  throw ValueError(Quoted(*this) + " cannot be converted to a string");
}

int64_t Value::ToInt64() const {
  if (std::optional<int64_t> i = TryInt()) return *i;
  throw ValueError(Quoted(*this) + " is not a valid integer value");
}

int Value::ToInt() const {
  int64_t i = ToInt64();
  // A double or a float text is rounded first, so 2147483647.4 passes and 2147483647.6 throws.
  if (i < INT32_MIN || i > INT32_MAX) throw ValueError(Quoted(*this) + " is out of the integer range");
  return static_cast<int>(i);
}

double Value::ToDouble() const {
  if (std::optional<double> d = TryDouble()) return *d;
  throw ValueError(Quoted(*this) + " is not a valid floating point value");
}

bool Value::ToBool() const {
  if (std::optional<bool> b = TryBool()) return *b;
  throw ValueError(Quoted(*this) + " is not a valid boolean value");
}

// The variants are compared directly, so the kinds must match before the contents are compared.
bool operator==(const Value& a, const Value& b) { return a.v_ == b.v_; }

}  // namespace kalio
