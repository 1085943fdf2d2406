// Resources for widget tests: an in-memory image that is also a bitmap font
// with fixed-size glyphs, an engine that serves resources by name, and a
// scene (test screen, window group, engine) to put widgets into.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/bitmap_font.h"
#include "framework/log_capture.h"
#include "widgets/fake_engine.h"
#include "widgets/text_widget.h"
#include "widgets/widget_fixture.h"

namespace kalio::testing_support {

using TTestFont = TMemoryImage;

// Glyph i of chars sits at (i * glyphWidth, 0) in a one-row image, filled
// with GlyphColor(i); each glyph is glyphWidth x glyphHeight with the given
// spacing before and after.
inline constexpr uint32_t GlyphColor(int i) { return 0xFF000000u | (0x10u * uint32_t(i + 1)) << 8 | 0x40u; }

inline Ref<TTestFont> MakeFont(const std::string& name, const std::u16string& chars, int glyphWidth = 8,
                               int glyphHeight = 12, int before = 1, int after = 1) {
  Ref<TTestFont> font = MakeRef<TTestFont>();
  font->name = name;
  font->lineHeight = glyphHeight;
  font->surface = MakeRef<TSurface>();
  font->surface->SetSize(std::max(1, glyphWidth * int(chars.size())), glyphHeight);
  font->surface->SetHasAlpha(true);
  for (size_t i = 0; i < chars.size(); ++i) {
    TFontSymbol s;
    s.code = chars[i];
    s.name = std::to_string(chars[i]);
    s.rect = TRect{int(i) * glyphWidth, 0, int(i + 1) * glyphWidth, glyphHeight};
    s.leftSpacing = before;
    s.rightSpacing = after;
    font->glyphs[chars[i]] = s;
    for (int y = 0; y < glyphHeight; ++y)
      for (int x = s.rect.left; x < s.rect.right; ++x) font->surface->SetPixel(x, y, GlyphColor(int(i)));
  }
  return font;
}

// Serves resources by name (the null engine's map) and records sounds.
using TResourceEngine = TFakeEngine;

// A screen with a window group and an engine; widgets added to the window
// have the path "window:/<name>".
struct TResourceScene {
  TResourceScene() {
    engine = MakeRef<TResourceEngine>();
    owner = MakeRef<TTestOwner>();
    owner->engine = engine.get();
    Ref<TVisualGroupWidget> window = CreateWithParams<TVisualGroupWidget>();
    window->SetVisible(true);
    owner->SetWindow(window);
  }
  ~TResourceScene() {
    if (owner->window) owner->window->ClearContent();
  }
  void AddResource(const std::string& name, const Ref<IResource>& resource) {
    engine->resources[name] = resource;
  }
  template <class T>
  Ref<T> Add(const std::string& xml) {
    Ref<T> widget = LoadAs<T>(xml);
    if (widget) owner->window->AddWidget(Ref<IWidget>(widget.get()));
    return widget;
  }

  Ref<TResourceEngine> engine;
  Ref<TTestOwner> owner;
};

}  // namespace kalio::testing_support
