// The one dynamic value type of the program (the "Variant" of definition
// files and properties): empty, null, bool, int, double, string (UTF-8) or an
// object reference. All conversions live in value.cpp.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "framework/abstract_object.h"

namespace kalio {

class Value {
 public:
  enum class Kind { Empty, Null, Bool, Int, Double, String, Object };

  Value() = default;
  Value(bool b) : v_(b) {}
  Value(int i) : v_(static_cast<int64_t>(i)) {}
  Value(int64_t i) : v_(i) {}
  Value(double d) : v_(d) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(Ref<TAbstractObject> o) : v_(std::move(o)) {}
  static Value Null() {
    Value v;
    v.v_ = NullTag{};
    return v;
  }

  Kind kind() const { return static_cast<Kind>(v_.index()); }
  bool IsEmpty() const { return kind() == Kind::Empty; }
  bool IsNull() const { return kind() == Kind::Null; }
  // Empty or null: "no value" for readers with defaults.
  bool IsUnassigned() const { return IsEmpty() || IsNull(); }
  bool IsString() const { return kind() == Kind::String; }

  // Conversions. The Try forms answer nothing when the value does not
  // convert; the plain forms fall back to the given default.
  std::optional<std::string> TryString() const;
  std::optional<int64_t> TryInt() const;
  std::optional<double> TryDouble() const;
  std::optional<bool> TryBool() const;

  std::string AsString(const std::string& def = {}) const { return TryString().value_or(def); }
  int64_t AsInt(int64_t def = 0) const { return TryInt().value_or(def); }
  double AsDouble(double def = 0) const { return TryDouble().value_or(def); }
  bool AsBool(bool def = false) const { return TryBool().value_or(def); }
  Ref<TAbstractObject> AsObject() const;

  friend bool operator==(const Value& a, const Value& b);

 private:
  struct NullTag {
    bool operator==(const NullTag&) const = default;
  };
  std::variant<std::monostate, NullTag, bool, int64_t, double, std::string, Ref<TAbstractObject>> v_;
};

}  // namespace kalio
