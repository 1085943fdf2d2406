/*
 * Loads and saves a bitmap font's character table through hierarchical storage, and finds a
 * character's entry from the first character of a text. Each TSymbol reads its code, its rectangle
 * (left, top, width, height) and its two spacings. TSymbolCollection files each symbol by its
 * name. TFontResource loads its image through the base class, then the "symbols" child, then sets
 * the line height to the tallest symbol. GetSymbol decodes the first UTF-8 character and looks up
 * the code's decimal text as a name, so a symbol is found only when it is named by its decimal
 * code.
 */
#include "engine/bitmap_font.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "framework/storage_values.h"
#include "platform/trace_log.h"

namespace kalio {

namespace {

// A definition integer; the attribute missing or empty reads as 0, anything
// else that is not a decimal integer is a conversion error.
int ReadSymbolInt(IHierStorage* node, const char* name) {
  // A missing attribute and an empty one both come back as "", so both read as 0 before any
  // conversion.
  std::string text = ReadString(node, name, "");
  if (text.empty()) return 0;
  int value = 0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  // The '+' is skipped because from_chars accepts only '-'. "+12" reads as 12. A lone "+" leaves
  // first == last and throws, and so do "12a" (end stops short of last) and any text outside the
  // int range.
  if (*first == '+') ++first;
  auto [end, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || end != last || first == last)
    throw std::runtime_error("'" + text + "' is not a valid integer value");
  return value;
}

}  // namespace

// Decodes only the first character, by its lead byte: 110xxxxx starts a two-byte sequence,
// 1110xxxx a three-byte one and 11110xxx a four-byte one. Any other byte, including a lone
// continuation byte, is its own code. Example: "é" as C3 A9 gives (0x03 << 6) | 0x29 = 233.
bool FirstCharacterCode(const std::string& text, uint32_t& code) {
  if (text.empty()) return false;
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  const unsigned char lead = s[0];
  code = lead;
  int extra = 0;
  uint32_t value = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    value = lead & 0x1Fu;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    value = lead & 0x0Fu;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    value = lead & 0x07u;
  } else {
    return true;
  }
  // When the text is too short for the sequence, or a following byte is not 10xxxxxx, code keeps
  // the lead byte's value and the function still returns true.
  if (n <= static_cast<size_t>(extra)) return true;
  for (int i = 1; i <= extra; ++i) {
    if ((s[i] & 0xC0) != 0x80) return true;
    value = (value << 6) | (s[i] & 0x3Fu);
  }
  code = value;
  return true;
}

// TSymbol

void TSymbol::Create() {
  TPersistObject::Create();
  SetStorageTag("symbol");
}

TFontSymbol TSymbol::ToFontSymbol() const {
  TFontSymbol s;
  s.name = name_;
  s.rect = rect_;
  s.code = code_;
  s.leftSpacing = leftSpacing_;
  s.rightSpacing = rightSpacing_;
  return s;
}

void TSymbol::DoLoad(IHierStorage* node) {
  TPersistObject::DoLoad(node);
  try {
    int code = ReadSymbolInt(node, "scancode");
    // code_ holds 16 bits, so negative or larger values throw and are logged. Fields read before a
    // throw keep their new values; fields after it keep their old ones.
    if (code < 0 || code > 0xFFFF)
      throw std::runtime_error("scancode " + std::to_string(code) + " out of range");
    code_ = static_cast<uint16_t>(code);
    int left = ReadSymbolInt(node, "left");
    int top = ReadSymbolInt(node, "top");
    int width = ReadSymbolInt(node, "width");
    int height = ReadSymbolInt(node, "height");
    // The rectangle is kept as edges; DoSave turns it back into width and height as right − left
    // and bottom − top.
    rect_ = TRect{left, top, left + width, top + height};
    leftSpacing_ = ReadSymbolInt(node, "wleft");
    rightSpacing_ = ReadSymbolInt(node, "wright");
    // The table is looked up by name; a name that is not the code is almost
    // always a typing error in the definition, but the symbol stays usable
    // under its name.
    if (name_ != std::to_string(code_)) WriteLog("TSymbol.Load: ScanCode <> Symbol");
  } catch (const std::exception& e) {
    WriteLog(std::string("TSymbol.Load: Err = ") + e.what());
  }
}

void TSymbol::DoSave(IHierStorage* node) {
  if (!name_.empty()) WriteString(node, "name", name_, true);
  WriteInt(node, "scancode", code_, true);
  WriteInt(node, "left", rect_.left, true);
  WriteInt(node, "top", rect_.top, true);
  WriteInt(node, "width", rect_.right - rect_.left, true);
  WriteInt(node, "height", rect_.bottom - rect_.top, true);
  WriteInt(node, "wleft", leftSpacing_, true);
  WriteInt(node, "wright", rightSpacing_, true);
}

// TSymbolCollection

void TSymbolCollection::Create() {
  TStaticCreationPersistItemCollection::Create();
  SetStorageTag("symbols");
  // With this tag and item class, each "symbol" child loads as a TSymbol, and AddItem then files
  // it under its name.
  itemTag_ = "symbol";
  SetItemClass<TSymbol>();
}

TSymbol* TSymbolCollection::Find(const std::string& name) const {
  const Ref<TAbstractObject>* item = items_.Find(name);
  // dynamic_cast gives null for an item that is not a TSymbol, the same result as for a missing
  // name.
  return item ? dynamic_cast<TSymbol*>(item->get()) : nullptr;
}

// TFontResource

void TFontResource::Create() {
  TImageResource::Create();
  symbols_ = CreateWithParams<TSymbolCollection>();
}

void TFontResource::DoLoad(IHierStorage* node) {
  TImageResource::DoLoad(node);
  // Cleared first so that a reload keeps no symbols from the earlier definition.
  symbols_->Clear();
  LoadObjectChild(symbols_.get(), node, "symbols", 0);
  // A font with no symbols ends with a line height of 0.
  lineHeight_ = 0;
  for (const auto& e : symbols_->Items().Entries())
    if (auto* symbol = dynamic_cast<TSymbol*>(e.item.get()))
      lineHeight_ = std::max(lineHeight_, symbol->Height());
}

void TFontResource::DoSave(IHierStorage* node) {
  TImageResource::DoSave(node);
  SaveObjectChild(symbols_.get(), node, "symbols");
}

bool TFontResource::GetSymbol(const std::string& text, TFontSymbol& symbol) {
  uint32_t code = 0;
  if (!FirstCharacterCode(text, code)) return false;
  // "A" (65) is looked up under the name "65". An empty text or an unknown name returns false and
  // leaves symbol unchanged.
  TSymbol* found = symbols_->Find(std::to_string(code));
  if (!found) return false;
  symbol = found->ToFontSymbol();
  return true;
}

}  // namespace kalio
