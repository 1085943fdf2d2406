/*
 * Decodes UTF-8 into code points, giving U+FFFD for each malformed sequence, then splits each code
 * point into UTF-16 units held one per uint32_t; Utf8ToUtf16Units chains the two.
 */
#include "platform/text_units.h"

namespace kalio::platform {

std::vector<uint32_t> Utf8CodePoints(std::string_view utf8) {
  std::vector<uint32_t> out;
  size_t i = 0;
  while (i < utf8.size()) {
    auto lead = static_cast<unsigned char>(utf8[i]);
    uint32_t c = 0;
    int extra = 0;
    uint32_t least = 0;
    if (lead < 0x80) {
      c = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      c = lead & 0x1Fu;
      extra = 1;
      least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      c = lead & 0x0Fu;
      extra = 2;
      least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      c = lead & 0x07u;
      extra = 3;
      least = 0x10000;
    } else {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // All continuation bytes must lie inside the text: a three-byte lead at i needs size at least
    // i+3, so truncated text gives U+FFFD.
    bool ok = i + static_cast<size_t>(extra) < utf8.size();
    for (int k = 1; ok && k <= extra; ++k) {
      auto b = static_cast<unsigned char>(utf8[i + static_cast<size_t>(k)]);
      if ((b & 0xC0) != 0x80) {
        ok = false;
      } else {
        c = (c << 6) | (b & 0x3Fu);
      }
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    if (!ok || c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      out.push_back(0xFFFD);
      // Only the lead byte is skipped, so the bytes after it are decoded again from the next
      // position.
      ++i;
      continue;
    }
    out.push_back(c);
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

void AppendUtf16Units(uint32_t codePoint, std::vector<uint32_t>& out) {
  if (codePoint >= 0x10000) {
    // Example: U+1F600 less 0x10000 is 0xF600; its top bits 0x3D give 0xD83D and its low ten bits
    // 0x200 give 0xDE00.
    codePoint -= 0x10000;
    out.push_back(0xD800 + (codePoint >> 10));
    out.push_back(0xDC00 + (codePoint & 0x3FF));
  } else {
    out.push_back(codePoint);
  }
}

std::vector<uint32_t> Utf8ToUtf16Units(std::string_view utf8) {
  std::vector<uint32_t> out;
  for (uint32_t c : Utf8CodePoints(utf8)) AppendUtf16Units(c, out);
  return out;
}

}  // namespace kalio::platform
