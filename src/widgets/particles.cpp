/*
 * Helpers shared by the particle widgets: limits read from engine settings, a per-frame and
 * per-system budget, emission rates turned into whole particles, and the drawing and bounding of
 * one particle from its cell matrix. In column 0, rows 1 and 2 hold the centre, row 3 the image
 * index, rows 4 to 6 the colour, row 7 the alpha, and rows 8 to 10 the trail offset and trail
 * density. Column 1 holds the function inputs, with the age in row 0. NewParticleCells fills
 * column 1 from Create, and UpdateParticleCells feeds column 1 to Update and copies its outputs
 * into column 0.
 */
#include "widgets/particles.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/engine_interfaces.h"
#include "engine/resource_interfaces.h"
#include "framework/cell_objects.h"
#include "framework/storage_values.h"
#include "platform/trace_log.h"

namespace kalio {

namespace {

// Particle coordinates are kept within 2^24 pixels of the system, so that
// adding origins, sizes and trail offsets never overflows an int.
constexpr int kFar = 1 << 24;
// Rounds and clamps a coordinate to ±kFar; Byte clamps a channel to 0..255.
int Pixel(double v) { return std::clamp(RoundToInt(v), -kFar, kFar); }
int Byte(double v) { return std::clamp(RoundToInt(v), 0, 255); }

// Reads an engine setting as a positive whole number; a missing engine, a non-number, zero or a
// negative value gives fallback.
int SettingOr(IEngine* engine, const char* name, int fallback) {
  if (!engine) return fallback;
  const std::optional<int32_t> v = WholeNumber(engine->GetParam(name));
  return v && *v > 0 ? *v : fallback;
}

// A surface as sampling functions read it.
class TSurfacePixels : public virtual TAbstractObject, public virtual IPixelSource {
 public:
  explicit TSurfacePixels(Ref<ISurface> surface) : surface_(std::move(surface)) {}
  int PixelWidth() override { return surface_->GetWidth(); }
  int PixelHeight() override { return surface_->GetHeight(); }
  uint32_t PixelAt(int x, int y) override { return surface_->GetPixel(x, y); }

 private:
  Ref<ISurface> surface_;
};

// Grows bounds to include r; the first rect replaces bounds outright, and any records that bounds
// now holds a value.
void Unite(bool& any, TRect& bounds, const TRect& r) {
  if (!any) {
    bounds = r;
    any = true;
    return;
  }
  bounds.left = std::min(bounds.left, r.left);
  bounds.top = std::min(bounds.top, r.top);
  bounds.right = std::max(bounds.right, r.right);
  bounds.bottom = std::max(bounds.bottom, r.bottom);
}

}  // namespace

TParticleLimits ReadParticleLimits(IEngine* engine) {
  TParticleLimits limits;
  limits.perFrame = SettingOr(engine, "MaxParticlesPerFrame", TParticleLimits::kDefaultPerFrame);
  limits.perSystem = SettingOr(engine, "MaxParticlesPerSystem", TParticleLimits::kDefaultPerSystem);
  return limits;
}

// Refuses a particle when this frame has already made perFrame particles or alive has reached
// perSystem. The warning is written only while logged_ is still false. A granted particle counts
// toward the frame.
bool TParticleBudget::Take(int alive, const std::string& className, const std::string& name) {
  const bool perFrame = madeThisFrame_ >= limits_.perFrame;
  if (perFrame || alive >= limits_.perSystem) {
    if (!logged_) {
      logged_ = true;
      WriteLog(className + ".Update: Name = " + name + "; " +
                   (perFrame ? "more than " + std::to_string(limits_.perFrame) + " particles in one update"
                             : "more than " + std::to_string(limits_.perSystem) + " particles alive") +
                   " (MaxParticles" + (perFrame ? "PerFrame" : "PerSystem") + "); the rest are not created",
               LogLevel::Warning);
    }
    return false;
  }
  ++madeThisFrame_;
  return true;
}

// Adds rate particles per second over dt ms and returns the whole part, keeping the fraction for
// later calls. Rate 30 at dt 50 adds 1.5, returns 1 and leaves 0.5. Non-positive, NaN or infinite
// rates add nothing, and a non-finite accumulator restarts at 0.
int TakeWholeParticles(double& accumulator, double rate, int dt) {
  if (!(rate > 0) || !std::isfinite(rate)) rate = 0;
  accumulator += rate * dt / 1000.0;
  if (!std::isfinite(accumulator)) accumulator = 0;
  const double whole = std::trunc(accumulator);
  // Capped at INT_MAX so that the cast stays in range.
  const int n = whole >= INT_MAX ? INT_MAX : static_cast<int>(whole);
  accumulator -= n;
  return n > 0 ? n : 0;
}

void DrawParticle(ISurface* target, const TCellMatrix& cells, const std::vector<Ref<ISurface>>& images,
                  const TParticleLook& look, int ox, int oy) {
  const int index = TruncToInt(cells.Get(0, 3), -1);
  // A negative or out-of-range index, or an empty image slot, draws nothing.
  if (index < 0 || size_t(index) >= images.size() || !images[size_t(index)]) return;
  ISurface* image = images[size_t(index)].get();
  const int w = image->GetWidth();
  const int h = image->GetHeight();
  // The image is centred on the particle's position.
  const int left = ox + Pixel(cells.Get(0, 1)) - w / 2;
  const int top = oy + Pixel(cells.Get(0, 2)) - h / 2;
  const int alpha = Byte(cells.Get(0, 7));
  const uint32_t colour = (uint32_t(alpha) << 24) | (uint32_t(Byte(cells.Get(0, 4))) << 16) |
                          (uint32_t(Byte(cells.Get(0, 5))) << 8) | uint32_t(Byte(cells.Get(0, 6)));
  const TRect source{0, 0, w, h};
  auto stamp = [&](int dx, int dy, int a) {
    const TRect dest{left + dx, top + dy, left + dx + w, top + dy + h};
    // Copy mode blits the image with alpha scaled by look.level/256; other modes fill the image's
    // shape with the particle colour carrying this stamp's alpha.
    if (look.drawmode == kParticleCopyRect) {
      target->Draw(image, source, look.blend, a * look.level / 256, dest);
    } else {
      target->FillColor((colour & 0x00FFFFFFu) | (uint32_t(a) << 24), image, look.blend, look.level, dest,
                        source);
    }
  };
  if (!look.afterglow) {
    stamp(0, 0, alpha);
    return;
  }
  const double dx = cells.Get(0, 8);
  const double dy = cells.Get(0, 9);
  // The trail copy count is the larger trail axis times row 10, rounded: dx 20, dy -5 and density
  // 0.5 give 10.
  const double copies = std::nearbyint(std::max(std::fabs(dx), std::fabs(dy)) * cells.Get(0, 10));
  if (!(copies > 0)) return;  // no trail (or NaN): nothing is drawn
  const int f = copies > kMaxTrailCopies ? kMaxTrailCopies : static_cast<int>(copies);
  const int64_t tx = Pixel(dx);
  const int64_t ty = Pixel(dy);
  // Draws f+1 stamps evenly from the particle (full alpha) to the trail end (alpha 0). With f 10
  // and tx 20, stamp 5 sits at offset 10 with half the alpha. tx*p is computed in 64 bits.
  for (int p = 0; p <= f; ++p)
    stamp(static_cast<int>(tx * p / f), static_cast<int>(ty * p / f), alpha * (f - p) / f);
}

// Adds the particle's image box, centred as in DrawParticle but without an origin, to bounds; with
// afterglow the box shifted to the trail end is added too. An unknown index adds nothing.
void AddParticleBox(const TCellMatrix& cells, const std::vector<TImageSize>& sizes, bool afterglow, bool& any,
                    TRect& bounds) {
  const int index = TruncToInt(cells.Get(0, 3), -1);
  if (index < 0 || size_t(index) >= sizes.size()) return;
  const TImageSize s = sizes[size_t(index)];
  const int left = Pixel(cells.Get(0, 1)) - s.width / 2;
  const int top = Pixel(cells.Get(0, 2)) - s.height / 2;
  const TRect box{left, top, left + s.width, top + s.height};
  Unite(any, bounds, box);
  if (afterglow) {
    const int dx = Pixel(cells.Get(0, 8));
    const int dy = Pixel(cells.Get(0, 9));
    Unite(any, bounds, TRect{box.left + dx, box.top + dy, box.right + dx, box.bottom + dy});
  }
}

// Returns sizes parallel to images so that indices match; a null image gives a default-constructed
// size.
std::vector<TImageSize> SizesOf(const std::vector<Ref<ISurface>>& images) {
  std::vector<TImageSize> sizes;
  sizes.reserve(images.size());
  for (const Ref<ISurface>& image : images)
    sizes.push_back(image ? TImageSize{image->GetWidth(), image->GetHeight()} : TImageSize{});
  return sizes;
}

// Returns the cell of the function's matrix named name, or null when there is no function or no
// such parameter.
float* NamedCell(TFunction* function, const std::string& name) {
  if (!function) return nullptr;
  int col = 0, row = 0;
  return NamedPosition(function->GetParamSpace(), name, col, row) ? function->Space()->Matrix().Cell(col, row)
                                                                  : nullptr;
}

bool NamedPosition(IParamSpace* space, const std::string& name, int& col, int& row) {
  // Only a TParamSpace can be searched; any other space finds nothing.
  auto* concrete = dynamic_cast<TParamSpace*>(space);
  const TParamDef* def = concrete ? concrete->Defs()->Find(name) : nullptr;
  if (!def) return false;
  col = def->col_;
  row = def->row_;
  return true;
}

// Takes a surface, or an image resource's surface, and wraps it for sampling; anything else gives
// null.
Ref<TAbstractObject> PixelSourceOf(const Value& value) {
  Ref<TAbstractObject> object = value.AsObject();
  Ref<ISurface> surface(dynamic_cast<ISurface*>(object.get()));
  if (!surface)
    if (auto* resource = dynamic_cast<IImageResource*>(object.get())) surface = resource->GetSurface();
  if (!surface) return nullptr;
  return MakeRef<TSurfacePixels>(surface);
}

// "widget" stores the widget's CreateImage result, and "surface" stores the value as given. Other
// names return false so that the caller handles them.
bool TSurfaceCell::SetProperty(const std::string& name, const Value& value, TFunction* function) {
  if (name == "widget") {
    Ref<IWidget> widget = value.AsObjectOf<IWidget>();
    Set(widget ? Value(widget->CreateImage()) : Value::Null(), function);
    return true;
  }
  if (name == "surface") {
    Set(value, function);
    return true;
  }
  return false;
}

void TSurfaceCell::Set(const Value& image, TFunction* function) {
  // The previous handle is released before the new one is stored; the handle is then written into
  // the function's "surface" cell.
  Release();
  handle_ = PutCellObject(PixelSourceOf(image));
  WriteTo(function);
}

void TSurfaceCell::WriteTo(TFunction* function) const {
  if (float* cell = NamedCell(function, "surface")) *cell = handle_;
}

void TSurfaceCell::Release() {
  ReleaseCellObject(handle_);
  handle_ = 0;
}

// Objects and non-numeric values are ignored; numbers go into the named cell, if there is one.
void ForwardNumberToCell(TFunction* function, const std::string& name, const Value& value) {
  if (value.IsObject()) return;
  if (std::optional<double> v = value.TryDouble())
    if (float* cell = NamedCell(function, name)) *cell = ToCell(*v);
}

// Starts from a copy of the space's matrix; when create is set, its outputs overwrite column 1, as
// many as fit.
TCellMatrix NewParticleCells(const IParamSpace& space, TFunction* create) {
  TCellMatrix cells = space.CopyMatrix();
  if (create) {
    create->Compute();
    const int n = std::min(create->OutputCount(), cells.ColLength(1));
    for (int i = 0; i < n; ++i) cells.Set(1, i, create->GetOutput(i));
  }
  return cells;
}

void UpdateParticleCells(TCellMatrix& cells, TFunction* update, int dt) {
  // Row 0 of column 1 accumulates the age in ms before Update reads it.
  cells.Set(1, 0, static_cast<double>(cells.Get(1, 0)) + dt);
  if (!update) return;
  // Inputs and outputs are limited to the smaller of the column length and the function's count.
  const int in = std::min(cells.ColLength(1), update->InputCount());
  for (int i = 0; i < in; ++i) update->SetInput(i, cells.Get(1, i));
  update->Prepare();
  update->Compute();
  const int out = std::min(update->OutputCount(), cells.ColLength(0));
  for (int i = 0; i < out; ++i) cells.Set(0, i, update->GetOutput(i));
}

// Accepts a name from the list or an index. A string not in the list falls through to ToInt, and
// an index outside 0..count-1 throws ValueError.
int ParticleEnumValue(const Value& value, const char* list, int count) {
  if (value.IsString()) {
    const std::vector<std::string> names = SplitEnumList(list);
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == value.AsString()) return static_cast<int>(i);
  }
  const int v = value.ToInt();
  if (v < 0 || v >= count) throw ValueError("value " + std::to_string(v) + " out of range");
  return v;
}

}  // namespace kalio
