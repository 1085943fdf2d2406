// The one dynamic value type of the program (the "Variant" of definition
// files and properties): empty, null, bool, int, double, string (UTF-8) or an
// object reference. All conversions live in value.cpp, so every property
// setter converts the same way.
//
// Conversion rules (the Try forms answer nothing where a rule says "fails";
// the To forms throw ValueError there, with a message fit for the
// "Err = ..." part of a log line):
// - to string: empty and null give ""; bool gives "yes"/"no" (the file
//   spelling, so it reads back through ReadBool); an int gives its decimal;
//   a double gives FormatFloat (15 significant digits, "." separator); an
//   object fails.
// - to int: bool gives -1/0; a double is rounded halves-to-even; a string is
//   ParseIntText, else a float text rounded halves-to-even; empty, null and
//   objects fail.
// - to double: bool gives -1/0; an int converts; a string is ParseFloatText;
//   empty, null and objects fail.
// - to bool: numbers are true when not zero; a string is "yes"/"-1" (true),
//   "no"/"0" (false), "true"/"false" in any case, else any number text (true
//   when not zero); empty, null and objects fail.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "framework/abstract_object.h"

namespace kalio {

// A failed conversion; what() is the message logged after "Err = ".
class ValueError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Value {
 public:
  enum class Kind { Empty, Null, Bool, Int, Double, String, Object };

  Value() = default;
  Value(bool b) : v_(b) {}
  // Every integer type but bool and char is an int (size_t and long long
  // alike, so that no call is ambiguous).
  template <class I,
            std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char>,
                             int> = 0>
  Value(I i) : v_(static_cast<int64_t>(i)) {}
  Value(double d) : v_(d) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(Ref<TAbstractObject> o) : v_(std::move(o)) {}
  // Any interface reference (a surface, a widget ...) is held as the object.
  template <class T, class = std::enable_if_t<std::is_convertible_v<T*, TAbstractObject*> &&
                                              !std::is_same_v<T, TAbstractObject>>>
  Value(const Ref<T>& o) : v_(Ref<TAbstractObject>(o.get())) {}
  static Value Null() {
    Value v;
    v.v_ = NullTag{};
    return v;
  }

  Kind kind() const { return static_cast<Kind>(v_.index()); }
  static const char* KindName(Kind kind);
  bool IsEmpty() const { return kind() == Kind::Empty; }
  bool IsNull() const { return kind() == Kind::Null; }
  // Empty or null: "no value" for readers with defaults.
  bool IsUnassigned() const { return IsEmpty() || IsNull(); }
  bool IsString() const { return kind() == Kind::String; }
  bool IsObject() const { return kind() == Kind::Object; }

  // Conversions. The Try forms answer nothing when the value does not
  // convert; the As forms fall back to the given default; the To forms
  // throw ValueError.
  std::optional<std::string> TryString() const;
  std::optional<int64_t> TryInt() const;
  std::optional<double> TryDouble() const;
  std::optional<bool> TryBool() const;

  std::string AsString(const std::string& def = {}) const { return TryString().value_or(def); }
  int64_t AsInt(int64_t def = 0) const { return TryInt().value_or(def); }
  double AsDouble(double def = 0) const { return TryDouble().value_or(def); }
  bool AsBool(bool def = false) const { return TryBool().value_or(def); }
  Ref<TAbstractObject> AsObject() const;
  // The object seen through interface I; null when there is none or it
  // does not support I.
  template <class I>
  Ref<I> AsObjectOf() const {
    return Ref<I>(dynamic_cast<I*>(AsObject().get()));
  }

  std::string ToString() const;
  int64_t ToInt64() const;
  // ToInt64 limited to the 32-bit range (ValueError outside it).
  int ToInt() const;
  double ToDouble() const;
  bool ToBool() const;

  // Same kind and same content (1 and 1.0 differ; "1" and 1 differ).
  friend bool operator==(const Value& a, const Value& b);

 private:
  struct NullTag {
    bool operator==(const NullTag&) const = default;
  };
  std::variant<std::monostate, NullTag, bool, int64_t, double, std::string, Ref<TAbstractObject>> v_;
};

// Integer text: optional blanks around, an optional sign, then decimal digits
// or "$" (or "0x") and hexadecimal digits. Hexadecimal of up to 8 digits is a
// 32-bit pattern and wraps into int32 ("$FF000000" is -16777216); longer
// hexadecimal is a 64-bit pattern. Nothing on anything else or on overflow.
std::optional<int64_t> ParseIntText(std::string_view text);
// ParseIntText limited to int32 (hexadecimal of more than 8 digits fails).
std::optional<int32_t> ParseInt32Text(std::string_view text);
// A value read as an integer the way settings and stored numbers are: its
// text through ParseInt32Text. Unlike the property conversion above, a
// float text ("800.6", "1e3") is no integer here and gives nothing.
std::optional<int32_t> WholeNumber(const Value& value);
// Float text, locale-free: every "," is read as "."; blanks around are
// allowed; infinities, NaN and hexadecimal floats are refused.
std::optional<double> ParseFloatText(std::string_view text);
// General format with 15 significant digits and "." as separator: fixed
// notation unless the decimal exponent is below -4 or above 14, then "1.5E20"
// style; no trailing zeros; negative zero is "0".
std::string FormatFloat(double value);

}  // namespace kalio
