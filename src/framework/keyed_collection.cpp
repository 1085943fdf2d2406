/*
 * Upper-cases ASCII letters to form comparison keys; every other byte, UTF-8 included, passes
 * through unchanged.
 */
#include "framework/keyed_collection.h"

namespace kalio {

std::string FoldKey(std::string_view key) {
  std::string out(key);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// Gives the same answer as FoldKey(a) == FoldKey(b) without building folded copies; keys of
// different lengths fail at once.
bool KeysEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

}  // namespace kalio
