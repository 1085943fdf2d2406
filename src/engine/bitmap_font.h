// Bitmap fonts: an image that holds every character, and the table of where
// each character sits in it.
#pragma once

#include <cstdint>
#include <string>

#include "engine/resources.h"

namespace kalio {

// One character: named by its code as decimal text.
class TSymbol : public TPersistObject {
 public:
  void Create() override;
  const TRect& Rect() const { return rect_; }
  uint16_t Code() const { return code_; }
  int LeftSpacing() const { return leftSpacing_; }
  int RightSpacing() const { return rightSpacing_; }
  int Height() const { return rect_.bottom - rect_.top; }
  TFontSymbol ToFontSymbol() const;

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;

 private:
  TRect rect_{};
  uint16_t code_ = 0;
  int leftSpacing_ = 0;
  int rightSpacing_ = 0;
};

// The "symbols" element with one "symbol" child per character.
class TSymbolCollection : public TStaticCreationPersistItemCollection {
 public:
  void Create() override;
  TSymbol* Find(const std::string& name) const;

 protected:
  void AddItem(const Ref<TAbstractObject>& item) override { AddItemByName(item); }
};

class TFontResource : public TImageResource, public virtual IFontResource {
 public:
  void Create() override;
  int GetLineHeight() override { return lineHeight_; }
  bool GetSymbol(const std::string& text, TFontSymbol& symbol) override;
  TSymbolCollection& Symbols() { return *symbols_; }

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;

 private:
  Ref<TSymbolCollection> symbols_;
  int lineHeight_ = 0;
};

// The code of the text's first character (UTF-8; malformed bytes count as
// themselves); false for an empty text.
bool FirstCharacterCode(const std::string& text, uint32_t& code);

}  // namespace kalio
