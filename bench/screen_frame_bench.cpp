// A 1024x768 screen of 300 widgets (pictures still and moving, looping
// animations, texts of which one changes now and then, plain rectangles and
// a panel whose appearance effect plays without end) advanced by 16 ms a
// frame. "dirty" paints only what changed, "full" repaints the whole screen
// every frame; both report frames per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench_scene.h"
#include "widgets/appearance_effects.h"
#include "widgets/resource_widgets.h"

namespace kalio {
namespace {

// The screen size matches the background image and the surface that both paint modes draw into.
constexpr int kScreenW = 1024;
constexpr int kScreenH = 768;
// Each Advance moves game time on by this much, and adds the same amount to the panel's effect
// clock.
constexpr int kFrameMs = 16;
// This is each effect's duration, written into PanelXml's durationtime as well. At 16 ms a frame,
// progress reaches 255 after 30 frames; after 15 frames effectTime_ is 240 and progress is 127.
constexpr int kEffectMs = 480;
// Of the 40 pictures laid over the rest, this many wander about the screen.
// A screen in play moves a handful; with all 40 moving the region's fusing of
// overlapping rectangles spreads one box over most of the screen.
constexpr int kMovingPictures = 12;

// Unlike the other images, this does not call SetHasAlpha(true), so these are the "solid" pictures
// that alternate with the blended gradients.
Ref<bench::TMemoryImage> SolidImage(int w, int h, uint32_t color) {
  Ref<bench::TMemoryImage> image = MakeRef<bench::TMemoryImage>();
  image->surface = MakeRef<TSurface>();
  image->surface->SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image->surface->SetPixel(x, y, color);
  return image;
}

// Alpha rises from left to right and the colour shifts from top to bottom,
// so every blended pixel differs from its neighbours.
Ref<bench::TMemoryImage> GradientImage(int w, int h, uint32_t rgb) {
  Ref<bench::TMemoryImage> image = MakeRef<bench::TMemoryImage>();
  image->surface = MakeRef<TSurface>();
  image->surface->SetSize(w, h);
  image->surface->SetHasAlpha(true);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // max(1, w - 1) avoids a division by zero when w is 1. For w = 48, x = 0 gives alpha 0 and x
      // = 47 gives 255.
      const uint32_t alpha = uint32_t(x * 255 / std::max(1, w - 1));
      const uint32_t shade = uint32_t(y * 127 / std::max(1, h - 1));
      // The shade is added to the whole 24-bit colour and then masked, so it mostly lands in the
      // blue byte; for example 0x208040 + 127 = 0x2080BF.
      image->surface->SetPixel(x, y, alpha << 24 | ((rgb + shade) & 0xFFFFFFu));
    }
  return image;
}

// A strip of frames, each a box whose filled width grows with the frame.
Ref<bench::TMemoryImage> AnimationStrip(int frameW, int frameH, int frames) {
  Ref<bench::TMemoryImage> image = MakeRef<bench::TMemoryImage>();
  image->surface = MakeRef<TSurface>();
  image->surface->SetSize(frameW * frames, frameH);
  image->surface->SetHasAlpha(true);
  // With 48-pixel frames and 8 frames, frame 0 fills 6 columns and frame 7 fills all 48. Each
  // frame is also 0x101010 brighter than the one before, at alpha 0xC0.
  for (int f = 0; f < frames; ++f)
    for (int y = 0; y < frameH; ++y)
      for (int x = 0; x < frameW * (f + 1) / frames; ++x)
        image->surface->SetPixel(f * frameW + x, y, 0xC0000000u | uint32_t(0x3050A0 + f * 0x101010));
  return image;
}

// Fixed-advance glyphs for digits, lower-case letters and space.
Ref<bench::TMemoryImage> Font() {
  // The table includes ':' as well. Every text in the scene uses only these characters.
  const std::string chars = "abcdefghijklmnopqrstuvwxyz0123456789 :";
  constexpr int kGlyphW = 7, kGlyphH = 12;
  Ref<bench::TMemoryImage> font = MakeRef<bench::TMemoryImage>();
  font->lineHeight = kGlyphH;
  font->surface = MakeRef<TSurface>();
  font->surface->SetSize(kGlyphW * int(chars.size()), kGlyphH);
  font->surface->SetHasAlpha(true);
  for (size_t i = 0; i < chars.size(); ++i) {
    TFontSymbol s;
    s.code = uint8_t(chars[i]);
    s.name = std::to_string(s.code);
    // Each glyph is a 7x12 cell in one row, keyed by its byte value.
    s.rect = TRect{int(i) * kGlyphW, 0, int(i + 1) * kGlyphW, kGlyphH};
    s.leftSpacing = 1;
    s.rightSpacing = 1;
    font->glyphs[s.code] = s;
    // The ink covers rows 2 to 10 and all but the outer column on each side; the space glyph is
    // left transparent.
    for (int y = 2; y < kGlyphH - 1; ++y)
      for (int x = s.rect.left + 1; x < s.rect.right - 1; ++x)
        font->surface->SetPixel(x, y, chars[i] == ' ' ? 0u : 0xFFF0F0F0u);
  }
  return font;
}

// For example, Attr("width", 48) gives ` width="48"` with a leading space.
std::string Attr(const char* name, int value) {
  return std::string(" ") + name + "=\"" + std::to_string(value) + "\"";
}

// Returns null if the XML does not parse or the created object is not an IWidget.
Ref<IWidget> Load(const std::string& xml) {
  Ref<IHierStorage> node = CreateStorageFromUTF8(xml);
  Ref<TAbstractObject> object = node ? CreateObjectFromNode(node.get()) : nullptr;
  return Ref<IWidget>(dynamic_cast<IWidget*>(object.get()));
}

// The step is in pixels per frame; w and h are used to bounce off the screen edges.
struct TMover {
  Ref<IWidget> widget;
  double dx, dy;
  int w, h;
};

class TScreenScene {
 public:
  // Resources are registered before Populate creates the widgets that name them. One frame and a
  // full paint follow, so the timed frames start from a screen already drawn.
  TScreenScene() {
    engine_ = MakeRef<bench::TBenchEngine>();
    screen_ = MakeRef<bench::TBenchScreen>();
    screen_->engine = engine_.get();
    surface_ = MakeRef<TSurface>();
    surface_->SetSize(kScreenW, kScreenH);
    MakeResources();
    Ref<TVisualGroupWidget> window = CreateWithParams<TVisualGroupWidget>();
    window->SetName("window");
    window->SetVisible(true);
    screen_->SetWindow(window);
    Populate();
    screen_->Frame(0);
    screen_->PaintAll(surface_.get());
  }
  ~TScreenScene() {
    screen_->window->ClearContent();
    screen_->window->Detach();
  }
  TScreenScene(const TScreenScene&) = delete;
  TScreenScene& operator=(const TScreenScene&) = delete;

  // Counts only widgets that loaded; 300 when every element loads.
  int WidgetCount() const { return count_; }
  int EffectFrames() const { return effectFrames_; }

  // One frame of game time; the effect and the moving pictures are driven
  // here as the effect's time functions and the game's logic would.
  void Advance() {
    ++frame_;
    for (TMover& m : movers_) {
      double x = m.widget->GetAnchorLeft() + m.dx, y = m.widget->GetAnchorTop() + m.dy;
      // On leaving the screen the step is reversed and applied twice, which undoes the move and
      // steps back. From x = 998 with dx 2 and w 48, x becomes 1000; since 1048 > 1024, dx becomes
      // -2 and x becomes 996.
      if (x < 0 || x + m.w > kScreenW) m.dx = -m.dx, x += 2 * m.dx;
      if (y < 0 || y + m.h > kScreenH) m.dy = -m.dy, y += 2 * m.dy;
      m.widget->SetAnchorLeft(x);
      m.widget->SetAnchorTop(y);
    }
    // Every 12th frame one text from texts_ is changed, taking the kept texts in turn.
    if (frame_ % 12 == 0) {
      Ref<IWidget>& text = texts_[size_t(frame_ / 12) % texts_.size()];
      text->SetPropertyValue("text", Value("score " + std::to_string(frame_ * 37 % 100000)));
    }
    // The effect is counted before the restart check, so a frame that restarts the panel is not
    // counted.
    if (panel_->ApplyingEffect()) ++effectFrames_;
    if (!panel_->ApplyingEffect()) {
      // Restart: hide when shown, show when hidden.
      panel_->SetVisible(!panel_->IsVisible());
      effectTime_ = 0;
    } else if (IWidget* effect = panel_->Effects()->GetChild(panel_->EffectName()).get()) {
      effectTime_ += kFrameMs;
      // For a hide, the transparency level falls from 255 to 0 while the effect drifts down by up
      // to 31.875 px; a show runs the other way. At progress 127 a hide sets level 128 and top
      // 15.875.
      const int progress = std::min(255, effectTime_ * 255 / kEffectMs);
      const bool hiding = panel_->EffectName() == "hide_effect";
      effect->SetTransparentLevel(hiding ? 255 - progress : progress);
      effect->SetAnchorTop(hiding ? progress / 8.0 : (255 - progress) / 8.0);
    }
    // The frame is advanced only after all the widget changes are made, so it sees them all.
    screen_->Frame(kFrameMs);
  }
  // Returns a count that BM_ScreenFrame divides by the screen's area to get the share repainted.
  int64_t PaintDirty() { return screen_->PaintDirty(surface_.get()); }
  void PaintAll() { screen_->PaintAll(surface_.get()); }

 private:
  // The image is stored under its own name; a later image with the same name replaces the earlier
  // one.
  void AddResource(const std::string& name, const Ref<bench::TMemoryImage>& image) {
    image->name = name;
    engine_->resources[name] = Ref<IResource>(image.get());
  }
  void MakeResources() {
    AddResource("background", SolidImage(kScreenW, kScreenH, 0xFF304050u));
    // This table must match the one in Populate, which gives the widgets the same sizes as their
    // images.
    const int sizes[][2] = {{48, 48}, {64, 32}, {96, 64}, {128, 96}};
    for (int i = 0; i < 4; ++i) {
      AddResource("solid" + std::to_string(i),
                  SolidImage(sizes[i][0], sizes[i][1], 0xFF000000u | (0x402010u * (i + 1))));
      AddResource("gradient" + std::to_string(i),
                  GradientImage(sizes[i][0], sizes[i][1], 0x208040u + 0x101010u * i));
    }
    AddResource("strip", AnimationStrip(48, 48, 8));
    AddResource("font", Font());
  }
  // Only widgets that load are added to the window and counted.
  Ref<IWidget> Add(const std::string& xml) {
    Ref<IWidget> w = Load(xml);
    if (w) {
      screen_->window->AddWidget(w);
      ++count_;
    }
    return w;
  }
  static std::string Image(const std::string& name, const std::string& resource, int x, int y, int w, int h) {
    return R"(<widget type="image_widget" visible="yes" name=")" + name + R"(" resourcename=")" + resource +
           "\"" + Attr("anchor_left", x) + Attr("anchor_top", y) + Attr("width", w) + Attr("height", h) +
           "/>";
  }
  void Populate() {
    const int sizes[][2] = {{48, 48}, {64, 32}, {96, 64}, {128, 96}};
    // The background is added first, under everything else.
    Add(Image("background", "background", 0, 0, kScreenW, kScreenH));
    // Still pictures over a grid, solid and blended in turn.
    for (int i = 0; i < 100; ++i) {
      const int k = i % 4;
      const std::string res = (i % 2 ? "gradient" : "solid") + std::to_string(k);
      // The pictures form a grid of 10 columns 100 px apart and rows 74 px apart, with each row
      // nudged right by 0, 4 or 8 px. For i = 25 the position is (508, 148).
      Add(Image("still" + std::to_string(i), res, (i % 10) * 100 + (i / 10) % 3 * 4, (i / 10) * 74,
                sizes[k][0], sizes[k][1]));
    }
    for (int i = 0; i < 18; ++i)
      Add(R"(<widget type="rect_widget" visible="yes" name="rect)" + std::to_string(i) + "\"" +
          Attr("anchor_left", 20 + (i % 6) * 165) + Attr("anchor_top", 600 + (i / 6) * 50) +
          Attr("width", 150) + Attr("height", 40) + R"( color="$C0102030"/>)");
    // The strip is 8 frames of 48 px, so 384 wide. Animation times run from 400 to 800 ms and the
    // start delays are staggered, so the loops do not step together.
    for (int i = 0; i < 60; ++i)
      Add(R"(<widget type="animation_widget" visible="yes" name="anim)" + std::to_string(i) +
          R"(" resourcename="strip" resourcewidth="384" framescount="8" animationtime=")" +
          std::to_string(400 + (i % 5) * 100) + R"(" loop="yes")" + Attr("startdelaytime", i * 13 % 200) +
          Attr("anchor_left", 8 + (i % 15) * 68) + Attr("anchor_top", 40 + (i / 15) * 150) +
          Attr("width", 48) + Attr("height", 48) + "/>");
    for (int i = 0; i < 80; ++i) {
      Ref<IWidget> t = Add(R"(<widget type="text_widget" visible="yes" name="text)" + std::to_string(i) +
                           R"(" resourcename="font" text="item )" + std::to_string(i) + "\"" +
                           Attr("anchor_left", 10 + (i % 8) * 126) + Attr("anchor_top", 20 + (i / 8) * 74) +
                           Attr("width", 120) + Attr("height", 16) + "/>");
      // The first text of each row of 8 is kept, 10 in all, for Advance to change.
      if (t && i % 8 == 0) texts_.push_back(t);
    }
    for (int i = 0; i < 40; ++i) {
      const int k = i % 4;
      Ref<IWidget> w = Add(Image("mover" + std::to_string(i), "gradient" + std::to_string(k), (i * 97) % 900,
                                 (i * 61) % 650, sizes[k][0], sizes[k][1]));
      // The first kMovingPictures pictures move. For i = 5, dx is 3 and dy is 1.25.
      if (w && i < kMovingPictures)
        movers_.push_back({w, 1.0 + i % 3, 0.5 + i % 4 * 0.75, sizes[k][0], sizes[k][1]});
    }
    panel_ = Ref<TAppearanceEffectWidget>(dynamic_cast<TAppearanceEffectWidget*>(Load(PanelXml()).get()));
    if (panel_) {
      screen_->window->AddWidget(Ref<IWidget>(panel_.get()));
      ++count_;
    }
  }
  // There are two effects, named hide_effect and show_effect, each with its own snapshot surface
  // widget named by surfaceparamname. The effect name is appended after the shared prefix.
  static std::string PanelXml() {
    const std::string effect = R"(<widget type="func_appearance_effect" durationtime=")" +
                               std::to_string(kEffectMs) + R"(" surfaceparamname="snapshot/surface" name=")";
    return R"(<widget type="appearance_effect_widget" name="panel" visible="yes" anchor_left="380" anchor_top="250">
  <effects><widgets>
    )" + effect +
           R"(hide_effect"><widgets><widget type="surface_widget" name="snapshot" visible="yes"/></widgets></widget>
    )" + effect +
           R"(show_effect"><widgets><widget type="surface_widget" name="snapshot" visible="yes"/></widgets></widget>
  </widgets></effects>
  <widgets>
    <widget type="rect_widget" name="body" visible="yes" width="260" height="180" color="$E0283850"/>
    <widget type="image_widget" name="picture" visible="yes" resourcename="gradient3" anchor_left="16" anchor_top="16"
        width="128" height="96"/>
    <widget type="text_widget" name="caption" visible="yes" resourcename="font" text="new arrivals" anchor_left="16"
        anchor_top="130" width="220" height="16"/>
  </widgets>
</widget>)";
  }

  Ref<bench::TBenchEngine> engine_;
  Ref<bench::TBenchScreen> screen_;
  Ref<TSurface> surface_;
  Ref<TAppearanceEffectWidget> panel_;
  std::vector<TMover> movers_;
  std::vector<Ref<IWidget>> texts_;
  int count_ = 0;
  int frame_ = 0;
  // This is the time in ms since the current effect began; it is reset whenever the panel is
  // toggled.
  int effectTime_ = 0;
  int effectFrames_ = 0;
};

// Each iteration advances one frame and then paints it either in part or in full. Only the dirty
// mode sums the share of the screen it covered.
void BM_ScreenFrame(benchmark::State& state, bool dirty) {
  TScreenScene scene;
  double covered = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    scene.Advance();
    if (dirty)
      covered += double(scene.PaintDirty()) / (double(kScreenW) * kScreenH);
    else
      scene.PaintAll();
    ++frames;
  }
  // kIsRate divides the frame count by elapsed time, giving frames per second.
  state.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
  state.counters["widgets"] = scene.WidgetCount();
  // Frames that found the effect running; near 1 unless it failed to start.
  state.counters["effect_share"] = frames > 0 ? double(scene.EffectFrames()) / double(frames) : 0.0;
  // Share of the screen repainted per frame (1 when painting in full).
  state.counters["dirty_share"] = frames > 0 ? (dirty ? covered / double(frames) : 1.0) : 0.0;
}

BENCHMARK_CAPTURE(BM_ScreenFrame, dirty, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScreenFrame, full, false)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kalio
