/*
 * Reads the shared recipe text form into sections of ordered key/value pairs, and provides the
 * helpers used to read its values: trimming, list splitting, locale-free numbers and colours, and
 * whole-file byte I/O. ParseRecipe walks the text line by line. It strips comments, opens a new
 * section at each header and appends each pair to the section opened last, so lines before any
 * header land in the head section it creates first. Section lookups then scan those pairs, and a
 * later key overrides an earlier one.
 */
#include "recipe_file.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace kalio::content {

std::string Trim(const std::string& text) {
  const char* ws = " \t\r\n";
  const size_t first = text.find_first_not_of(ws);
  if (first == std::string::npos) return {};
  // A non-blank was found, so find_last_not_of cannot be npos and the length is positive: "  ab "
  // gives first 2, last 3, so "ab".
  return text.substr(first, text.find_last_not_of(ws) - first + 1);
}

std::vector<std::string> SplitList(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(separator, start);
    // Each piece is trimmed and empty ones are dropped, so "a, ,b," gives {"a","b"} and an empty
    // text gives no parts.
    std::string part = Trim(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (!part.empty()) parts.push_back(part);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return parts;
}

bool ParseNumber(const std::string& text, double& value) {
  const std::string t = Trim(text);
  if (t.empty()) return false;
  const char* first = t.data();
  // from_chars rejects a leading plus, so it is skipped by hand: "+1.5" reads as 1.5, while "+-1"
  // still fails.
  if (*first == '+') ++first;
  auto [end, ec] = std::from_chars(first, t.data() + t.size(), value);
  // The whole trimmed text must be consumed, so "12px" fails instead of reading 12.
  return ec == std::errc() && end == t.data() + t.size();
}

bool ParseColour(const std::string& text, uint32_t& argb) {
  const std::string t = Trim(text);
  if (t.size() < 2 || (t[0] != '$' && t[0] != '#')) return false;
  const size_t digits = t.size() - 1;
  if (!((t[0] == '$' && digits == 8) || (t[0] == '#' && digits == 6))) return false;
  uint32_t v = 0;
  auto [end, ec] = std::from_chars(t.data() + 1, t.data() + t.size(), v, 16);
  if (ec != std::errc() || end != t.data() + t.size()) return false;
  // "#" adds an opaque alpha: "#FFEEDD" parses to 0xFFEEDD and becomes 0xFFFFEEDD.
  argb = t[0] == '#' ? (0xFF000000u | v) : v;
  return true;
}

const std::string* RecipeSection::Find(const std::string& key) const {
  // Scans from the back so that the last occurrence of a repeated key wins.
  for (auto it = values.rbegin(); it != values.rend(); ++it)
    if (it->first == key) return &it->second;
  return nullptr;
}

std::string RecipeSection::Text(const std::string& key, const std::string& fallback) const {
  const std::string* v = Find(key);
  return v ? *v : fallback;
}

double RecipeSection::Number(const std::string& key, double fallback) const {
  const std::string* v = Find(key);
  if (!v) return fallback;
  double d = 0;
  // A present but non-numeric value throws; only an absent key yields the fallback.
  if (!ParseNumber(*v, d)) throw std::runtime_error("'" + key + "' is not a number: " + *v);
  return d;
}

std::vector<std::string> RecipeSection::All(const std::string& key) const {
  std::vector<std::string> out;
  for (const auto& [k, v] : values)
    if (k == key) out.push_back(v);
  return out;
}

Recipe ParseRecipe(const std::string& text) {
  Recipe recipe;
  // The head section with an empty kind exists before any line is read, so Head() is always valid
  // and keys before the first header have a home.
  recipe.sections.emplace_back();
  int lineNo = 0;
  size_t pos = 0;
  // The <= makes the text after the last newline a line too, even when it is empty; pos then
  // passes size and ends the loop.
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    // A "#" starts a comment only at the start of a line or after a blank,
    // so colours such as "#FFEEDD" stay values.
    for (size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
        const size_t eq = line.find('=');
        // A "#" with nothing but blanks between it and the "=" begins the value, so "colour =
        // #FFEEDD" keeps its value while "x = 1 # note" is cut at the hash.
        if (eq != std::string::npos && eq < i && Trim(line.substr(eq + 1, i - eq - 1)).empty()) continue;
        line.resize(i);
        break;
      }
    }
    line = Trim(line);
    if (line.empty()) continue;
    const std::string where = "line " + std::to_string(lineNo) + ": ";
    if (line.front() == '[') {
      if (line.back() != ']') throw std::runtime_error(where + "unclosed section header");
      const std::string inner = Trim(line.substr(1, line.size() - 2));
      RecipeSection section;
      // The kind is the first word and the trimmed rest is the name: "[layer kick drum]" gives
      // kind "layer" and name "kick drum".
      const size_t space = inner.find_first_of(" \t");
      section.kind = inner.substr(0, space);
      if (space != std::string::npos) section.name = Trim(inner.substr(space));
      if (section.kind.empty()) throw std::runtime_error(where + "empty section header");
      section.line = lineNo;
      recipe.sections.push_back(std::move(section));
      continue;
    }
    const size_t eq = line.find('=');
    if (eq == std::string::npos) throw std::runtime_error(where + "expected key = value");
    std::string key = Trim(line.substr(0, eq));
    if (key.empty()) throw std::runtime_error(where + "missing key");
    // Only ASCII letters are lower-cased, and only in keys; values keep their case.
    for (char& c : key)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // The value is everything after the first "=", so a value may itself contain "=".
    recipe.sections.back().values.emplace_back(key, Trim(line.substr(eq + 1)));
  }
  return recipe;
}

bool ReadFileBytes(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), {});
  // Reaching the end sets eof and fail but not bad, so only a real read error returns false.
  return !in.bad();
}

bool WriteFileBytes(const std::string& path, const void* data, size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(data, 1, size, f) == size;
  // fclose is checked as well, since buffered data may only be written then; a short write or a
  // failed close both give false.
  return std::fclose(f) == 0 && ok;
}

}  // namespace kalio::content
