/*
 * Splits backslash-separated parameter strings into items and name=value pairs while keeping brace
 * groups whole. SplitParamItems does the splitting; ParamPairs cuts each item at '=', and
 * FindParamValue searches those pairs. All case folding and blank tests are ASCII-only.
 */
#include "framework/param_string.h"

namespace kalio {

namespace {

// Any byte at or below space, so tabs and line breaks count as blanks.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string TrimBoth(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool AsciiEqualsNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

std::size_t MatchBrace(const std::string& s, std::size_t openPos) {
  // Counting starts at openPos, which the caller points at a '{'; nested groups such as "{a{b}c}"
  // close at the last '}'.
  int depth = 0;
  for (std::size_t i = openPos; i < s.size(); ++i) {
    if (s[i] == '{') {
      ++depth;
    } else if (s[i] == '}') {
      if (--depth == 0) return i;
    }
  }
  return std::string::npos;
}

std::vector<std::string> SplitParamItems(const std::string& input, char sep) {
  std::vector<std::string> items;
  const std::string s = TrimBoth(input);
  std::size_t start = 0;
  while (start < s.size()) {
    std::size_t sepPos = s.find(sep, start);
    const std::size_t brace = s.find('{', start);
    // A '{' before the next separator opens a protected group: "a={x\y}\b=1" splits into "a={x\y}"
    // and "b=1".
    if (brace != std::string::npos && (sepPos == std::string::npos || brace < sepPos)) {
      const std::size_t close = MatchBrace(s, brace);
      // Only a closed group protects its separators.
      if (close != std::string::npos) sepPos = s.find(sep, close + 1);
    }
    const std::size_t end = sepPos == std::string::npos ? s.size() : sepPos;
    // Two separators in a row, or one at the end, give no empty item.
    if (end > start) items.push_back(s.substr(start, end - start));
    if (sepPos == std::string::npos) break;
    start = sepPos + 1;
  }
  return items;
}

std::vector<std::string> SplitParams(const std::string& s) { return SplitParamItems(s, '\\'); }

std::vector<std::pair<std::string, std::string>> ParamPairs(const std::string& s, char sep) {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const std::string& item : SplitParamItems(s, sep)) {
    const std::size_t eq = item.find('=');
    if (eq == std::string::npos) continue;
    std::size_t nameEnd = eq;
    while (nameEnd > 0 && IsBlank(item[nameEnd - 1])) --nameEnd;
    std::size_t valueStart = eq + 1;
    while (valueStart < item.size() && IsBlank(item[valueStart])) ++valueStart;
    std::string value = item.substr(valueStart);
    // Only one outer pair goes, so "{{x}}" gives "{x}".
    if (value.size() >= 2 && value.front() == '{' && value.back() == '}')
      value = value.substr(1, value.size() - 2);
    // The name keeps any leading blanks; only those before '=' are cut.
    pairs.emplace_back(item.substr(0, nameEnd), std::move(value));
  }
  return pairs;
}

bool FindParamValue(const std::string& params, const std::string& name, std::string& value) {
  // Rebuilds every pair on each call; when a name repeats the first match wins.
  for (auto& [n, v] : ParamPairs(params)) {
    if (AsciiEqualsNoCase(n, name)) {
      value = std::move(v);
      return true;
    }
  }
  return false;
}

}  // namespace kalio
