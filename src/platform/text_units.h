// UTF-8 text as the UTF-16 units that character messages carry, one message
// per unit (characters beyond the basic plane give a surrogate pair).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace kalio::platform {

// Code points of UTF-8 text; a malformed sequence gives U+FFFD and decoding
// goes on after its first byte.
std::vector<uint32_t> Utf8CodePoints(std::string_view utf8);
// UTF-16 units of one code point appended to out.
void AppendUtf16Units(uint32_t codePoint, std::vector<uint32_t>& out);
std::vector<uint32_t> Utf8ToUtf16Units(std::string_view utf8);

}  // namespace kalio::platform
