// "text_widget": text set in a bitmap font. The text is laid out (one line or
// broken into lines at break characters) whenever something it depends on
// changes, rendered once into a surface of its own, and drawn with one blend
// of that surface.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "widgets/resource_widgets.h"

namespace kalio {

// One character of the text and where it was placed.
struct TSymbolInfo {
  uint16_t code = 0;
  int position = 0;  // 1-based index in the text
  TRect rect{};      // widget-local, after layout
  int before = 0;
  int after = 0;
  bool present = false;  // the font has the glyph and the glyph is placed
  int width = 0;
  int height = 0;
  TRect source{};  // the glyph in the font image
};

// UTF-8 <-> UTF-16; malformed UTF-8 decodes to U+FFFD, a lone surrogate
// encodes as its own three bytes.
std::u16string Utf8ToUtf16(const std::string& text);
std::string Utf16ToUtf8(const std::u16string& text);

class TTextWidget : public TImageWidget {
 public:
  void SetPropertyValue(const std::string& name, const Value& value) override;
  Value GetPropertyValue(const std::string& name) override;
  void SetOwner(IWidgetOwner* owner) override;
  void Invalidate() override;
  void SetChanged(bool changed) override;
  void SetWidth(int width) override;
  void SetHeight(int height) override;
  void Update(int dt) override;
  void Draw(ISurface* surface, int x, int y) override;
  TRect GetRect() override;
  void SetResourceName(const std::string& name) override;

  // Sets "text" (expanded through the language tables).
  void SetText(const std::string& utf8);
  const std::u16string& Text() const { return text_; }
  const std::string& TextOriginal() const { return textOriginal_; }
  const std::vector<TSymbolInfo>& Symbols() const { return symbols_; }
  const TRect& TextRect() const { return textrect_; }
  int FontLineHeight() const { return fontlineheight_; }

  // Measures with the current font: the sum of the advances and the
  // largest glyph height of the characters the font has.
  int GetTextWidth(const std::u16string& text);
  int GetTextHeight(const std::u16string& text);
  // The box of a placed character (1-based) with its spacing, in parent
  // coordinates; false when out of range or not placed.
  bool GetSymbolRect(int index, TRect& rect);

  // Lays the text out again with the current font (nothing changes while
  // the font is missing).
  void UpdateSymbolsInfo();

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;
  int Advance(const TSymbolInfo& s) const;
  void UpdateSingleLine();
  void UpdateMultiLine();
  void PlaceLine(size_t first, size_t last, int x, int y);
  void RenderText();
  // Relayout now when the widget is set up (has a font), later otherwise.
  void Relayout();
  std::string PathForLog();

  std::u16string text_;
  int fixedwidth_ = 0;
  bool usefixedwidth_ = false;
  std::string textalign_ = "left";
  bool multiline_ = false;
  int textlineheight_ = 0;
  std::string textvertalign_ = "top";
  TRect textrect_{};
  Ref<ISurface> textsurface_;
  bool layoutchanged_ = false;
  std::string textOriginal_;
  int fontlineheight_ = 0;
  std::vector<TSymbolInfo> symbols_;
  // A layout is owed (the font was missing, or nothing was laid out yet).
  bool layoutPending_ = true;
};

}  // namespace kalio
