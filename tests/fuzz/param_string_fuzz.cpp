// Fuzz target: parameter strings as they come from data files.
#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/param_string.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string s(reinterpret_cast<const char*>(data), size);
  const auto items = kalio::SplitParams(s);
  for (const auto& item : items)
    if (item.empty()) __builtin_trap();  // empty items are dropped
  const auto pairs = kalio::ParamPairs(s);
  if (pairs.size() > items.size()) __builtin_trap();
  std::string value;
  for (const auto& [name, v] : pairs) {
    // The first pair of a name is what FindParamValue answers.
    if (!kalio::FindParamValue(s, name, value)) __builtin_trap();
    kalio::ParamPairs(v);  // values are parameter strings in their own right
  }
  kalio::SplitParamItems(s, '/');
  const std::size_t open = s.find('{');
  if (open != std::string::npos) {
    const std::size_t close = kalio::MatchBrace(s, open);
    if (close != std::string::npos && s[close] != '}') __builtin_trap();
  }
  return 0;
}
