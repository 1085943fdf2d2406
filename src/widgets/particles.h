// What the two particle systems share: a particle's look and how it is
// drawn and measured, the emission arithmetic, the limits on particle
// counts, and the cells by name.
//
// A particle is a private copy of its system's (or type's) cells. Column 0
// is its state, read by the system: C0[0] dead (> 0), C0[1] x, C0[2] y (the
// centre, relative to the system), C0[3] image index, C0[4..6] red, green,
// blue, C0[7] alpha; for the "afterglow" style C0[8] trail dx, C0[9] trail
// dy, C0[10] trail density. Column 1 holds its inputs, C1[0] its age in ms.
#pragma once

#include <string>
#include <vector>

#include "engine/surface.h"
#include "framework/cell_matrix.h"
#include "framework/function_classes.h"
#include "widgets/widget_interfaces.h"

namespace kalio {

inline constexpr const char* kParticleDrawModes = "/copyrect/fillcolor";
inline constexpr const char* kParticleBlendModes =
    "/normal/screen/overlay/linearlight/addition/maxopaque/bltfast";
inline constexpr const char* kParticleStyles = "/ordinary/afterglow";
enum ParticleDrawMode { kParticleCopyRect = 0, kParticleFillColor = 1 };

// How far a system may go. Definitions can ask for any rate; these stop a
// system at a number of particles made in one update and alive at once.
// The engine's settings "MaxParticlesPerFrame" and "MaxParticlesPerSystem"
// give them; without an engine (or a usable setting) the defaults hold.
struct TParticleLimits {
  static constexpr int kDefaultPerFrame = 2000;
  static constexpr int kDefaultPerSystem = 10000;
  int perFrame = kDefaultPerFrame;
  int perSystem = kDefaultPerSystem;
};
TParticleLimits ReadParticleLimits(IEngine* engine);

// Counts what one system made in one update against its limits, and logs
// the first time (per system) that a limit stops a particle.
class TParticleBudget {
 public:
  // A new update: nothing made yet.
  void StartFrame(const TParticleLimits& limits) {
    limits_ = limits;
    madeThisFrame_ = 0;
  }
  // Whether one more particle may be made when `alive` are alive; counts it
  // when so.
  bool Take(int alive, const std::string& className, const std::string& name);

 private:
  TParticleLimits limits_;
  int madeThisFrame_ = 0;
  bool logged_ = false;
};

// Emission by rate: the accumulator grows by rate * dt / 1000 and gives its
// whole part. A rate that is negative, NaN or infinite emits nothing, and
// the accumulator never leaves the finite numbers.
int TakeWholeParticles(double& accumulator, double rate, int dt);

struct TParticleLook {
  int drawmode = kParticleFillColor;
  BlendMode blend = BlendMode::Normal;
  // The widget's (or type's) transparency level.
  int level = 255;
  bool afterglow = false;
};

// The afterglow's copies are capped: a trail of a million pixels would
// otherwise draw a million images per particle.
inline constexpr int kMaxTrailCopies = 256;

// Draws the particle from images at the system's drawing origin; an image
// index outside the images draws nothing.
void DrawParticle(ISurface* target, const TCellMatrix& cells, const std::vector<Ref<ISurface>>& images,
                  const TParticleLook& look, int ox, int oy);

struct TImageSize {
  int width = 0;
  int height = 0;
};
// Adds the particle's box (relative to the system; with its trail for the
// afterglow style) to bounds; a particle whose image index is outside sizes
// adds nothing.
void AddParticleBox(const TCellMatrix& cells, const std::vector<TImageSize>& sizes, bool afterglow, bool& any,
                    TRect& bounds);
std::vector<TImageSize> SizesOf(const std::vector<Ref<ISurface>>& images);

// The cell a function declares under that name, or null (no log line: a
// missing name is a function without that feature).
float* NamedCell(TFunction* function, const std::string& name);
// The position a space declares under that name; false when it has none.
bool NamedPosition(IParamSpace* space, const std::string& name, int& col, int& row);

// An image as sampling functions read it from a cell (cell_objects.h): the
// value's surface, or an image resource's; nothing for anything else.
Ref<TAbstractObject> PixelSourceOf(const Value& value);

// The image a system's property "surface" (or "widget") gave: entered in
// the cell table, its handle in the main function's cell "surface".
class TSurfaceCell {
 public:
  TSurfaceCell() = default;
  TSurfaceCell(const TSurfaceCell&) = delete;
  TSurfaceCell& operator=(const TSurfaceCell&) = delete;
  ~TSurfaceCell() { Release(); }
  // "surface" (an image) and "widget" (a widget, its image taken): true
  // when name was one of them.
  bool SetProperty(const std::string& name, const Value& value, TFunction* function);
  // The handle into the function's cell (after binding it).
  void WriteTo(TFunction* function) const;
  void Release();

 private:
  void Set(const Value& image, TFunction* function);
  float handle_ = 0;
};

// Any other property set to a number also reaches the function's cell of
// its name: definitions and game code steer emission through ordinary
// properties. Empty, null, object and text values that are no numbers are
// not forwarded.
void ForwardNumberToCell(TFunction* function, const std::string& name, const Value& value);

// A new particle's cells: a copy of the system's (or type's), "Create"
// computed and its outputs written into column 1 (as many as both have).
TCellMatrix NewParticleCells(const IParamSpace& space, TFunction* create);
// One update by dt: the age C1[0] grows; "Update" takes column 1 as its
// inputs and its outputs become column 0 (as many as both sides have).
void UpdateParticleCells(TCellMatrix& cells, TFunction* update, int dt);

// Fixed steps: dt joins the step accumulator, and onStep(ended) runs for
// every step that ended in the frame, ended being the clock at the step's
// end (the clock itself stays). A frame of several seconds with a step of
// 1 ms must not loop for ever: past kMaxStepsPerUpdate steps the earliest
// are skipped.
inline constexpr int kMaxStepsPerUpdate = 1000;
template <class OnStep>
void RunFixedSteps(int& accumulator, int dt, int step, int clock, OnStep&& onStep) {
  accumulator += dt;
  int steps = accumulator / step;
  if (steps > kMaxStepsPerUpdate) {
    accumulator -= (steps - kMaxStepsPerUpdate) * step;
    steps = kMaxStepsPerUpdate;
  }
  for (int j = 1; j <= steps; ++j) onStep(clock - (accumulator - j * step));
  accumulator -= steps * step;
}

// "drawmode" and "blendingmode" set as numbers or as names of the list.
int ParticleEnumValue(const Value& value, const char* list, int count);

}  // namespace kalio
