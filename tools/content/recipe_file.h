// The small text form every content source shares: "key = value" lines,
// "[kind name]" section headers and "#" comments. Numbers are read without
// the locale, so a recipe means the same on every machine.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kalio::content {

struct RecipeSection {
  std::string kind;  // "" for the lines before the first header
  std::string name;
  int line = 0;
  std::vector<std::pair<std::string, std::string>> values;  // in file order, keys lower-case

  // The last value of the key, or nullptr.
  const std::string* Find(const std::string& key) const;
  std::string Text(const std::string& key, const std::string& fallback = "") const;
  // Throws std::runtime_error naming the key when the value is not a number.
  double Number(const std::string& key, double fallback) const;
  // Every value of a key that may repeat (e.g. several "notes" lines).
  std::vector<std::string> All(const std::string& key) const;
};

struct Recipe {
  std::vector<RecipeSection> sections;  // sections[0] is the head (kind "")
  const RecipeSection& Head() const { return sections.front(); }
};

// Throws std::runtime_error with "line N: ..." on a malformed line.
Recipe ParseRecipe(const std::string& text);

// Locale-free number parsing; false when the whole text is not a number.
bool ParseNumber(const std::string& text, double& value);
// "$AARRGGBB" or "#RRGGBB" (opaque) into 0xAARRGGBB.
bool ParseColour(const std::string& text, uint32_t& argb);

std::string Trim(const std::string& text);
std::vector<std::string> SplitList(const std::string& text, char separator);

bool ReadFileBytes(const std::string& path, std::string& out);
bool WriteFileBytes(const std::string& path, const void* data, size_t size);

}  // namespace kalio::content
