// Parameter strings: items separated by '\' (or another separator), each item
// usually "name=value", where a value may be a brace group "{...}" that holds
// separators of its own (a nested parameter string). Used for creation
// parameters, storage references and many settings.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace kalio {

// The position of the '}' that closes the '{' at openPos (depth counting), or
// std::string::npos when it is never closed.
std::size_t MatchBrace(const std::string& s, std::size_t openPos);

// Splits s (trimmed of spaces and control characters at both ends) at sep.
// The first brace group of an item is protected: separators inside it do not
// split. An unmatched '{' protects nothing. Empty items are dropped; items
// are not trimmed one by one.
std::vector<std::string> SplitParamItems(const std::string& s, char sep);
// SplitParamItems with '\'.
std::vector<std::string> SplitParams(const std::string& s);

// The (name, value) pairs of a parameter string, in order, duplicates kept.
// name: text before the first '=' without trailing blanks; value: text after
// it without leading blanks and without one enclosing pair of braces. Items
// without '=' give no pair.
std::vector<std::pair<std::string, std::string>> ParamPairs(const std::string& s, char sep = '\\');

// The value of the first pair whose name equals name ignoring ASCII case.
bool FindParamValue(const std::string& params, const std::string& name, std::string& value);

// ASCII-only case-insensitive equality (locale-free).
bool AsciiEqualsNoCase(const std::string& a, const std::string& b);

}  // namespace kalio
