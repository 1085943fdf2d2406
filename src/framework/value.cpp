#include "framework/value.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace kalio {

namespace {

std::optional<int64_t> ParseInt(const std::string& s) {
  if (s.empty()) return std::nullopt;
  int64_t out = 0;
  const char* first = s.data();
  const char* last = s.data() + s.size();
  if (*first == '+') ++first;
  auto [ptr, ec] = std::from_chars(first, last, out);
  if (ec != std::errc() || ptr != last) return std::nullopt;
  return out;
}

std::optional<double> ParseDouble(const std::string& s) {
  std::string t = s;
  for (char& c : t)
    if (c == ',') c = '.';
  if (t.empty()) return std::nullopt;
  double out = 0;
  const char* first = t.data();
  if (*first == '+') ++first;
  auto [ptr, ec] = std::from_chars(first, t.data() + t.size(), out, std::chars_format::general);
  if (ec != std::errc() || ptr != t.data() + t.size() || !std::isfinite(out)) return std::nullopt;
  return out;
}

}  // namespace

std::optional<std::string> Value::TryString() const {
  switch (kind()) {
    case Kind::Empty:
    case Kind::Null:
      return std::string();
    case Kind::Bool:
      return std::get<bool>(v_) ? std::string("yes") : std::string("no");
    case Kind::Int:
      return std::to_string(std::get<int64_t>(v_));
    case Kind::Double: {
      char buf[64];
      auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, std::get<double>(v_));
      if (ec != std::errc()) return std::nullopt;
      return std::string(buf, ptr);
    }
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
      return std::get<bool>(v_) ? -1 : 0;
    case Kind::Int:
      return std::get<int64_t>(v_);
    case Kind::Double: {
      double d = std::nearbyint(std::get<double>(v_));
      if (!(d >= -9.2e18 && d <= 9.2e18)) return std::nullopt;
      return static_cast<int64_t>(d);
    }
    case Kind::String:
      return ParseInt(std::get<std::string>(v_));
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
      return ParseDouble(std::get<std::string>(v_));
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
      if (s == "yes" || s == "-1") return true;
      if (s == "no" || s == "0") return false;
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

bool operator==(const Value& a, const Value& b) { return a.v_ == b.v_; }

}  // namespace kalio
