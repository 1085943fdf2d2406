/*
 * Lays out and draws a text widget. UTF-8 text, after language expansion, is kept as UTF-16 in
 * text_, and each unit becomes a TSymbolInfo holding its glyph size and spacing from the font
 * resource. Setters that change the text, font, size or layout options call Relayout, which marks
 * the layout pending and redoes it at once if the font is found; Update and Draw retry while it
 * stays pending. Layout places glyph rects in widget coordinates on one line or on wrapped lines,
 * hides what does not fit and unites the placed rects into textrect_. Draw renders the glyphs once
 * into a cached surface and blits it at that rect's offset.
 */
#include "widgets/text_widget.h"

#include <algorithm>
#include <cmath>

#include "engine/surface.h"
#include "framework/multi_languages.h"
#include "framework/storage_values.h"
#include "platform/text_units.h"
#include "platform/trace_log.h"

namespace kalio {

namespace {

constexpr char16_t kLineFeed = 10;
constexpr char16_t kCarriageReturn = 13;

// Characters after which a multiline text may wrap.
bool IsBreakChar(char16_t c) {
  return c == 0x0020 || c == 0x30FB || c == 0x3001 || c == 0x3002 || c == 0xFF01 || c == 0xFF1A ||
         c == 0xFF1F;
}

// Break characters that vanish at the end of a line.
bool IsDroppedChar(char16_t c) { return c == 0x0020 || c == 0x30FB; }

// UTF-8 encoding of one code point in one to four bytes; e.g. 0xE9 gives 0xC3 0xA9.
void AppendUtf8(uint32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// "%key%" entries of the current language (texts stay as written while no
// language table exists).
std::string ExpandLanguageText(const std::string& utf8) { return Translate(utf8); }

// An empty rect is ignored, so folding rects into a TRect{} start yields the bounds of the
// non-empty ones.
TRect UnionRect(const TRect& a, const TRect& b) {
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return TRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
               std::max(a.bottom, b.bottom)};
}

}  // namespace

std::u16string Utf8ToUtf16(const std::string& text) {
  std::u16string out;
  for (uint32_t unit : platform::Utf8ToUtf16Units(text)) out += static_cast<char16_t>(unit);
  return out;
}

std::string Utf16ToUtf8(const std::u16string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t cp = text[i];
    // A high surrogate followed by a low one becomes one code point, e.g. 0xD83D 0xDE00 gives
    // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, encoded as four bytes; any other unit is encoded
    // on its own.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    AppendUtf8(cp, out);
  }
  return out;
}

// Properties

void TTextWidget::SetPropertyValue(const std::string& name, const Value& value) {
  // Conversion errors are logged here, and the name is then not passed on to TImageWidget.
  try {
    if (name == "text" || name == "text_utf8") {
      // Texts travel as UTF-8 through values, so both names take the same.
      SetText(value.ToString());
      return;
    }
    // Replaces only the stored source text; text_ and the layout stay as they are.
    if (name == "text_original") {
      textOriginal_ = value.ToString();
      return;
    }
    if (name == "multiline" || name == "usefixedwidth") {
      const bool v = value.ToBool();
      bool& field = name == "multiline" ? multiline_ : usefixedwidth_;
      if (v != field) {
        field = v;
        Relayout();
      }
      return;
    }
    if (name == "fixedwidth") {
      const int v = value.ToInt();
      if (v != fixedwidth_) {
        fixedwidth_ = v;
        Relayout();
      }
      return;
    }
    if (name == "textalign" || name == "textvertalign") {
      const std::string v = value.ToString();
      std::string& field = name == "textalign" ? textalign_ : textvertalign_;
      if (v != field) {
        field = v;
        Relayout();
      }
      return;
    }
    // Stored without a relayout; UpdateMultiLine reads it at the next layout.
    if (name == "textlineheight") {
      textlineheight_ = value.ToInt();
      return;
    }
  } catch (const std::exception& e) {
    LogSetPropertyError("TTextWidget", name, e.what());
    return;
  }
  TImageWidget::SetPropertyValue(name, value);
}

Value TTextWidget::GetPropertyValue(const std::string& name) {
  // Returns the expanded text, which differs from "text_original" when a language entry was
  // substituted.
  if (name == "text" || name == "text_utf8") return Value(Utf16ToUtf8(text_));
  if (name == "text_original") return Value(textOriginal_);
  if (name == "multiline") return Value(multiline_);
  if (name == "usefixedwidth") return Value(usefixedwidth_);
  if (name == "fixedwidth") return Value(fixedwidth_);
  if (name == "textalign") return Value(textalign_);
  if (name == "textvertalign") return Value(textvertalign_);
  if (name == "textlineheight") return Value(textlineheight_);
  return TImageWidget::GetPropertyValue(name);
}

// The source is stored even when its expansion equals the current text; only the relayout is
// skipped.
void TTextWidget::SetText(const std::string& utf8) {
  textOriginal_ = utf8;
  std::u16string expanded = Utf8ToUtf16(ExpandLanguageText(utf8));
  if (expanded == text_) return;
  text_ = std::move(expanded);
  Relayout();
}

void TTextWidget::SetResourceName(const std::string& name) {
  if (name == resourcename_) return;
  TImageWidget::SetResourceName(name);
  Relayout();
}

void TTextWidget::SetWidth(int width) {
  // Compared before the base setter, so an unchanged value causes no layout.
  if (width == width_) return;
  TImageWidget::SetWidth(width);
  Relayout();
}

void TTextWidget::SetHeight(int height) {
  if (height == height_) return;
  TImageWidget::SetHeight(height);
  Relayout();
}

void TTextWidget::SetOwner(IWidgetOwner* owner) {
  TImageWidget::SetOwner(owner);
  if (owner) Relayout();
}

void TTextWidget::Invalidate() {
  TImageWidget::Invalidate();
  UpdateSymbolsInfo();
}

// A true change also makes the next Draw re-render the text surface.
void TTextWidget::SetChanged(bool changed) {
  TImageWidget::SetChanged(changed);
  if (changed) layoutchanged_ = true;
}

void TTextWidget::Update(int dt) {
  TImageWidget::Update(dt);
  // The font may be loaded after the widget (resources loaded later).
  if (layoutPending_) Relayout();
}

// UpdateSymbolsInfo clears the pending flag only once a font is found, so without a font Update
// and Draw keep retrying.
void TTextWidget::Relayout() {
  layoutPending_ = true;
  UpdateSymbolsInfo();
}

std::string TTextWidget::PathForLog() { return owner_ ? owner_->GetPath() + "/" + name_ : name_; }

// Layout

int TTextWidget::Advance(const TSymbolInfo& s) const {
  // In fixed-width mode every present glyph takes fixedwidth_, whatever its size and spacing.
  return usefixedwidth_ ? fixedwidth_ : s.width + s.before + s.after;
}

// Rebuilds symbols_ with one entry per UTF-16 unit of text_, with position counting from 1 as
// GetSymbolRect expects. A unit that has no glyph keeps present false and zero sizes, so layout
// skips it; only line feeds and carriage returns are left out of the log.
void TTextWidget::UpdateSymbolsInfo() {
  Ref<IFontResource> font = Supports<IFontResource>(FindResource());
  // Without a font the previous layout stays.
  if (!font) return;
  layoutPending_ = false;
  SetChanged(true);
  geometrychanged_ = true;
  layoutchanged_ = true;
  fontlineheight_ = font->GetLineHeight();
  symbols_.clear();
  symbols_.reserve(text_.size());
  const std::string textUtf8 = Utf16ToUtf8(text_);
  for (size_t i = 0; i < text_.size(); ++i) {
    TSymbolInfo s;
    s.code = text_[i];
    s.position = static_cast<int>(i) + 1;
    std::string ch;
    AppendUtf8(s.code, ch);
    TFontSymbol glyph;
    s.present = font->GetSymbol(ch, glyph);
    if (s.present) {
      s.width = glyph.rect.Width();
      s.height = glyph.rect.Height();
      s.before = glyph.leftSpacing;
      s.after = glyph.rightSpacing;
      s.source = glyph.rect;
    } else if (s.code != kLineFeed && s.code != kCarriageReturn) {
      WriteLog("TTextWidget.UpdateSymbolsInfo - Name = " + PathForLog() + ": Symbol code " +
               std::to_string(s.code) + " not exists in font " + font->GetName() +
               ". Origin = " + textOriginal_ + ". Text = " + textUtf8);
    }
    symbols_.push_back(s);
  }
  if (width_ <= 0) {
    // A widget without width shows nothing (and nothing is out of its
    // bounds worth a log line).
    for (TSymbolInfo& s : symbols_) s.present = false;
  } else if (multiline_) {
    UpdateMultiLine();
  } else {
    UpdateSingleLine();
  }
  // Starts empty, so UnionRect takes the first placed glyph as it is.
  textrect_ = TRect{};
  for (const TSymbolInfo& s : symbols_)
    if (s.present) textrect_ = UnionRect(textrect_, s.rect);
}

// Places symbols first..last inclusive, starting at x and skipping absent ones. Fixed width
// centres each glyph in its cell: with fixedwidth_ 20, a glyph 12 wide sits 4 px into the cell.
// Otherwise the left spacing comes before the glyph and the right spacing after it.
void TTextWidget::PlaceLine(size_t first, size_t last, int x, int y) {
  for (size_t i = first; i <= last && i < symbols_.size(); ++i) {
    TSymbolInfo& s = symbols_[i];
    if (!s.present) continue;
    if (usefixedwidth_) {
      const int gx = x + (fixedwidth_ - s.width) / 2;
      s.rect = TRect{gx, y, gx + s.width, y + s.height};
      x += fixedwidth_;
    } else {
      x += s.before;
      s.rect = TRect{x, y, x + s.width, y + s.height};
      x += s.width + s.after;
    }
  }
}

// Sums advances until the first glyph that would pass width_; that glyph and every symbol after it
// are hidden. Example: width_ 100 with advances of 30 keeps three glyphs (90) and hides the fourth
// (120).
void TTextWidget::UpdateSingleLine() {
  const std::string textUtf8 = Utf16ToUtf8(text_);
  int total = 0;
  for (size_t i = 0; i < symbols_.size(); ++i) {
    TSymbolInfo& s = symbols_[i];
    if (!s.present) continue;
    const int advance = Advance(s);
    if (total + advance > width_) {
      WriteLog("TTextWidget.UpdateSingleLine - Name = " + PathForLog() + ": Text is out of bounds. Count = " +
               std::to_string(symbols_.size() - i) + ". Origin=" + textOriginal_ + ". Text = " + textUtf8);
      for (size_t j = i; j < symbols_.size(); ++j) symbols_[j].present = false;
      break;
    }
    total += advance;
  }
  // Without a font line height, the tallest kept glyph sets the line height used for vertical
  // alignment.
  int lineHeight = fontlineheight_;
  if (lineHeight <= 0) {
    lineHeight = 0;
    for (const TSymbolInfo& s : symbols_)
      if (s.present) lineHeight = std::max(lineHeight, s.height);
  }
  // Right alignment puts the leftover width before the text: 100 - 90 gives x 10, and centre
  // alignment halves it to 5.
  int x = 0;
  if (textalign_ == "right")
    x = width_ - total;
  else if (textalign_ == "center")
    x = (width_ - total) / 2;
  int y = 0;
  if (textvertalign_ == "middle")
    y = (height_ - lineHeight) / 2;
  else if (textvertalign_ == "bottom")
    y = height_ - lineHeight;
  if (!symbols_.empty()) PlaceLine(0, symbols_.size() - 1, x, y);
}

// Cuts the symbols into lines [first, end]. Each pass ends at a line feed, at the last break
// before an overflow, or at the overflowing glyph. Every pass moves first forward by at least one
// symbol, so the loop ends.
void TTextWidget::UpdateMultiLine() {
  const std::string textUtf8 = Utf16ToUtf8(text_);
  // A nonzero textlineheight_ replaces the font's line height as the distance between line tops.
  const int spacing = textlineheight_ != 0 ? textlineheight_ : fontlineheight_;
  const int n = static_cast<int>(symbols_.size());
  int y = 0;
  int lines = 0;
  int first = 0;
  std::vector<std::pair<int, int>> placed;  // first, last index of each line
  while (first < n) {
    int lineWidth = 0;
    int lastBreak = -1;
    int end = -1;
    int overflowAt = -1;
    for (int i = first; i < n; ++i) {
      const char16_t c = symbols_[i].code;
      if (c == kLineFeed) {
        end = i;
        break;
      }
      // A break is recorded before the presence check, so a break character missing from the font
      // still marks a wrap point.
      if (IsBreakChar(c)) lastBreak = i;
      if (!symbols_[i].present) continue;
      lineWidth += Advance(symbols_[i]);
      if (lineWidth > width_) {
        overflowAt = i;
        end = i;
        if (i == lastBreak) {
          // The break that overflows takes the breaks after it (and a line
          // feed right after them) along, so the next line starts on text.
          while (end + 1 < n && IsBreakChar(symbols_[end + 1].code)) ++end;
          if (end + 1 < n && symbols_[end + 1].code == kLineFeed) ++end;
        }
        break;
      }
    }
    if (end < 0) end = n - 1;

    // Example: width_ 100, advances of 20 and the text "abcd efg". The space at 4 is the break,
    // and e overflows at 5 with 120. Taking off e and the space leaves 80, the space is hidden and
    // the line is "abcd"; the next line starts at e.
    if (overflowAt >= 0 && lastBreak >= 0) {
      // Back to the last break: what follows it leaves the line (only what
      // was counted is taken off the width).
      bool wordFollows = false;
      for (int j = end; j >= lastBreak; --j) {
        const TSymbolInfo& s = symbols_[j];
        if (s.present && j <= overflowAt) lineWidth -= Advance(s);
        if (j > lastBreak && !IsBreakChar(s.code) && s.code != kLineFeed) wordFollows = true;
      }
      TSymbolInfo& br = symbols_[lastBreak];
      if (IsDroppedChar(br.code))
        br.present = false;
      else if (br.present)
        lineWidth += Advance(br);
      // When only breaks follow the last one, as when the overflow fell on a break, end stays past
      // them and they close this line.
      if (wordFollows) end = lastBreak;
    } else if (overflowAt >= 0 && end > first) {
      // Example without a break: "abcdefg" at 20 each overflows on f with 120, and trimming from
      // the end drops f, leaving a..e at 100. A single glyph wider than width_ is not trimmed and
      // takes a line of its own.
      WriteLog("TTextWidget.UpdateMultiLine - Name = " + PathForLog() +
               ": Text is breaked in the middle of word" + ". LineFirstPos = " + std::to_string(first + 1) +
               ". LineEndPos = " + std::to_string(end + 1) + ". Origin = " + textOriginal_ +
               ". Text = " + textUtf8);
      while (lineWidth > width_ && end > first) {
        if (symbols_[end].present) lineWidth -= Advance(symbols_[end]);
        --end;
      }
    }

    // Aligned by the width left after the line was cut.
    int x = 0;
    if (textalign_ == "right")
      x = width_ - lineWidth;
    else if (textalign_ == "center")
      x = (width_ - lineWidth) / 2;
    PlaceLine(static_cast<size_t>(first), static_cast<size_t>(end), x, y);
    ++lines;

    first = end + 1;
    y += spacing;
    // Once the next line's top passes height_, the rest is hidden; a single leftover symbol is not
    // logged.
    if (y > height_ && first < n) {
      const int remaining = n - first;
      for (int j = first; j < n; ++j) symbols_[j].present = false;
      if (remaining > 1)
        WriteLog("TTextWidget.UpdateMultiLine - Name = " + PathForLog() +
                 ": Text is out of bounds. Count = " + std::to_string(remaining) +
                 ". Origin = " + textOriginal_ + ". Text = " + textUtf8);
      break;
    }
  }
  // The block is one font line plus spacing for each further line. With height_ 100, a font line
  // of 20 and three lines at 25, the block is 70, so middle shifts by 15 and bottom by 30.
  int shift = 0;
  if (textvertalign_ == "middle")
    shift = (height_ - fontlineheight_ - (lines - 1) * spacing) / 2;
  else if (textvertalign_ == "bottom")
    shift = height_ - fontlineheight_ - (lines - 1) * spacing;
  if (shift != 0)
    for (TSymbolInfo& s : symbols_)
      if (s.present) s.rect = TRect{s.rect.left, s.rect.top + shift, s.rect.right, s.rect.bottom + shift};
}

// Measuring

int TTextWidget::GetTextWidth(const std::u16string& text) {
  // Measures any string with the current font, independent of the layout: glyphs missing from the
  // font add nothing, and fixed width counts each found glyph as fixedwidth_.
  Ref<IFontResource> font = Supports<IFontResource>(FindResource());
  if (!font) return 0;
  int total = 0;
  for (char16_t c : text) {
    std::string ch;
    AppendUtf8(c, ch);
    TFontSymbol glyph;
    if (!font->GetSymbol(ch, glyph)) continue;
    total += usefixedwidth_ ? fixedwidth_ : glyph.rect.Width() + glyph.leftSpacing + glyph.rightSpacing;
  }
  return total;
}

int TTextWidget::GetTextHeight(const std::u16string& text) {
  Ref<IFontResource> font = Supports<IFontResource>(FindResource());
  if (!font) return 0;
  int height = 0;
  for (char16_t c : text) {
    std::string ch;
    AppendUtf8(c, ch);
    TFontSymbol glyph;
    if (font->GetSymbol(ch, glyph)) height = std::max(height, glyph.rect.Height());
  }
  return height;
}

// The rect adds the glyph's side spacing and is moved by the rounded widget origin; absent or
// hidden symbols return false.
bool TTextWidget::GetSymbolRect(int index, TRect& rect) {
  if (index < 1 || index > static_cast<int>(symbols_.size())) return false;
  const TSymbolInfo& s = symbols_[index - 1];
  if (!s.present) return false;
  const int l = RoundHalfEven(GetLeft());
  const int t = RoundHalfEven(GetTop());
  rect = TRect{l + s.rect.left - s.before, t + s.rect.top, l + s.rect.right + s.after, t + s.rect.bottom};
  return true;
}

// Drawing

void TTextWidget::RenderText() {
  // Cleared even when nothing gets drawn; Draw still calls again while no surface exists.
  layoutchanged_ = false;
  const int w = textrect_.Width();
  const int h = textrect_.Height();
  if (w <= 0 || h <= 0) return;
  if (!textsurface_) textsurface_ = Ref<ISurface>(MakeRef<TSurface>().get());
  // Enlarged, never shrunk: a text that changes often keeps its surface.
  if (textsurface_->GetWidth() < w || textsurface_->GetHeight() < h) {
    if (!textsurface_->SetSize(std::max(w, textsurface_->GetWidth()),
                               std::max(h, textsurface_->GetHeight()))) {
      // A surface that cannot be resized is dropped, so this Draw skips and the next one tries
      // again.
      textsurface_.reset();
      return;
    }
  }
  textsurface_->SetHasAlpha(true);
  textsurface_->Clear();
  Ref<IFontResource> font = Supports<IFontResource>(FindResource());
  Ref<ISurface> image = font ? font->GetSurface() : nullptr;
  if (!image) return;
  for (const TSymbolInfo& s : symbols_) {
    if (!s.present) continue;
    // Positions are relative to textrect_'s corner, so the leftmost and topmost glyph edges land
    // at 0.
    const TRect dest{s.rect.left - textrect_.left, s.rect.top - textrect_.top, s.rect.right - textrect_.left,
                     s.rect.bottom - textrect_.top};
    // Glyph cells may overlap their neighbours (an outline, a shadow, a
    // slanted letter): each glyph is blended over the ones before it, so
    // the faint rim of a cell does not wipe out the letter it reaches into.
    // On the cleared surface a glyph alone comes out as it is in the font.
    if (drawmode_ == FillColor)
      textsurface_->FillColor(fillcolor_, image.get(), BlendMode::Normal, 255, dest, s.source);
    else
      textsurface_->Draw(image.get(), s.source, BlendMode::Normal, 255, dest);
  }
}

void TTextWidget::Draw(ISurface* surface, int x, int y) {
  if (!surface) return;
  if (layoutPending_) UpdateSymbolsInfo();
  if (layoutchanged_ || !textsurface_) RenderText();
  if (!textsurface_ || textrect_.IsEmpty()) return;
  // The whole surface is blitted, and it may be larger than textrect_ after an earlier, longer
  // text; RenderText cleared that extra area.
  const TRect source{0, 0, textsurface_->GetWidth(), textsurface_->GetHeight()};
  const TRect dest{x + textrect_.left, y + textrect_.top, x + textrect_.left + source.right,
                   y + textrect_.top + source.bottom};
  surface->Draw(textsurface_.get(), source, static_cast<BlendMode>(blendingmode_), transparentLevel_, dest);
}

// Also covers the placed text, which alignment can put outside the widget's box, e.g. bottom
// alignment of a line taller than height_ gives a negative top.
TRect TTextWidget::GetRect() {
  const TRect box = TImageWidget::GetRect();
  if (textrect_.IsEmpty()) return box;
  const int l = RoundHalfEven(GetLeft());
  const int t = RoundHalfEven(GetTop());
  return UnionRect(box,
                   TRect{textrect_.left + l, textrect_.top + t, textrect_.right + l, textrect_.bottom + t});
}

// Persistence

void TTextWidget::DoLoad(IHierStorage* node) {
  TImageWidget::DoLoad(node);
  fixedwidth_ = ReadInt(node, "fixedwidth", 0);
  // A fixed width of 0 never turns fixed-width mode on.
  usefixedwidth_ = ReadBool(node, "usefixedwidth", false) && fixedwidth_ != 0;
  textalign_ = ReadString(node, "textalign", "left");
  multiline_ = ReadBool(node, "multiline", false);
  textlineheight_ = ReadInt(node, "textlineheight", 0);
  textvertalign_ = ReadString(node, "textvertalign", "top");
  textOriginal_ = ReadString(node, "text", "");
  // Expanded and converted as in SetText, but the layout is redone even when the text is
  // unchanged.
  text_ = Utf8ToUtf16(ExpandLanguageText(textOriginal_));
  symbols_.clear();
  textrect_ = TRect{};
  layoutPending_ = true;
  UpdateSymbolsInfo();
}

// Writes only values that differ from the load defaults; fixedwidth is written only together with
// usefixedwidth, and textlineheight only when positive.
void TTextWidget::DoSave(IHierStorage* node) {
  TImageWidget::DoSave(node);
  if (!textOriginal_.empty()) WriteString(node, "text", textOriginal_, true);
  if (textlineheight_ > 0) WriteInt(node, "textlineheight", textlineheight_, true);
  if (usefixedwidth_) WriteBool(node, "usefixedwidth", true, true);
  if (multiline_) WriteBool(node, "multiline", true, true);
  if (usefixedwidth_) WriteInt(node, "fixedwidth", fixedwidth_, true);
  if (textalign_ != "left") WriteString(node, "textalign", textalign_, true);
  if (textvertalign_ != "top") WriteString(node, "textvertalign", textvertalign_, true);
}

}  // namespace kalio
