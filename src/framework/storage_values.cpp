/*
 * Typed attribute readers and writers built on ReadString and WriteString: every value travels as
 * text through the node's ReadValue and WriteValue. Numbers are parsed with the shared parsers of
 * value.cpp (ParseInt32Text, ParseFloatText) and formatted with FormatFloat or FormatHex, so a
 * written value reads back through the matching reader. Enum lists are split with SplitParamItems
 * on '/'.
 */
#include "framework/storage_values.h"

#include <cmath>

#include "framework/param_string.h"
#include "framework/persist_object.h"

namespace kalio {

// An attribute holding an object value does not convert to text, so it also yields def.
std::string ReadString(IHierStorage* node, const std::string& name, const std::string& def) {
  if (!node) return def;
  return node->ReadValue(name, Value(def)).AsString(def);
}

void WriteString(IHierStorage* node, const std::string& name, const std::string& value, bool always) {
  if (!node) return;
  if (always || ReadString(node, name, value) != value) node->WriteValue(name, Value(value));
}

bool ReadBool(IHierStorage* node, const std::string& name, bool def) {
  // The default goes in as its own spelling, so an absent attribute compares as that spelling and
  // lands in the branch that returns def.
  std::string s = ReadString(node, name, def ? "yes" : "no");
  if (!def) return s == "yes" || s == "-1";
  return !(s == "no" || s == "0");
}

void WriteBool(IHierStorage* node, const std::string& name, bool value, bool always) {
  WriteString(node, name, value ? "yes" : "no", always);
}

void SetPropertyBool(IPropertyObject* object, const std::string& name, bool value, bool condition) {
  if (object && condition) object->SetPropertyValue(name, Value(value ? "yes" : "no"));
}

int ReadInt(IHierStorage* node, const std::string& name, int def) {
  if (!node) return def;
  // The read uses an empty default, which ParseInt32Text refuses, so an absent attribute, a blank
  // value or a float text such as "2.5" all return def.
  std::optional<int32_t> v = ParseInt32Text(ReadString(node, name, ""));
  return v ? *v : def;
}

void WriteInt(IHierStorage* node, const std::string& name, int value, bool always) {
  WriteString(node, name, std::to_string(value), always);
}

std::string FormatHex(int value) {
  static const char digits[] = "0123456789ABCDEF";
  uint32_t u = static_cast<uint32_t>(value);
  std::string out = "$00000000";
  // Fills positions 8 down to 1 from the lowest nibble up and leaves the "$" at position 0; for
  // example 255 gives "$000000FF" and -1 gives "$FFFFFFFF".
  for (int i = 8; i >= 1; --i, u >>= 4) out[i] = digits[u & 0xF];
  return out;
}

void WriteHex(IHierStorage* node, const std::string& name, int value, bool always) {
  WriteString(node, name, FormatHex(value), always);
}

double ReadFloat(IHierStorage* node, const std::string& name, double def) {
  if (!node) return def;
  std::optional<double> v = ParseFloatText(ReadString(node, name, ""));
  return v ? *v : def;
}

std::string FormatStorageFloat(double value) {
  if (std::isfinite(value)) {
    // For example 1.23456 scales to 1234.56, rounds to 1235 and becomes 1.235; when value*1000
    // overflows to infinity, the value is kept unrounded.
    double scaled = std::nearbyint(value * 1000.0);
    if (std::isfinite(scaled)) value = scaled / 1000.0;
  }
  return FormatFloat(value);
}

void WriteFloat(IHierStorage* node, const std::string& name, double value, bool always) {
  WriteString(node, name, FormatStorageFloat(value), always);
}

std::vector<std::string> SplitEnumList(const std::string& list) { return SplitParamItems(list, '/'); }

int ReadEnum(IHierStorage* node, const std::string& name, const std::string& list, int defIndex) {
  std::vector<std::string> items = SplitEnumList(list);
  if (defIndex < 0 || defIndex >= static_cast<int>(items.size())) return defIndex;
  const std::string& def = items[static_cast<size_t>(defIndex)];
  std::string s = ReadString(node, name, def);
  // A value equal to the default entry is answered without the scan, so with list "a/b/a" and
  // defIndex 2 the text "a" gives 2, not 0.
  if (s == def) return defIndex;
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i] == s) return static_cast<int>(i);
  return defIndex;
}

void WriteEnum(IHierStorage* node, const std::string& name, const std::string& list, int index) {
  std::vector<std::string> items = SplitEnumList(list);
  if (index < 0 || index >= static_cast<int>(items.size())) return;
  WriteString(node, name, items[static_cast<size_t>(index)], true);
}

}  // namespace kalio
